/*
 * Turns a 32-bit status into the text a user reads, and shows it in a message box. ErrorCodeToText
 * looks up the explanation, FormatErrorMessage joins it to the caller's message and logs, and
 * ShowErrorMessage passes the result to the box and returns the box's answer.
 */
#include "app/main/error_presentation.h"

#include <string>

#include "app/main/log_text.h"
#include "common/log_file.h"
#include "common/status_codes.h"

namespace vdmain {

QString formatText(const QString& format, const QString& argument) {
    // QString::arg warns about a format without a placeholder; such a format stays as it is.
    if (!format.contains(QLatin1String("%1"))) return format;
    return format.arg(argument);
}

QString CErrorPresenter::ErrorCodeToText(uint32_t status) const {
    const uint32_t id = vdlan::messageNumber(status);
    return id == 0 ? QString() : strings_.text(id);
}

QString CErrorPresenter::FormatErrorMessage(uint32_t status, uint32_t id, bool withDetail) const {
    QString text = formatText(strings_.text(id), QString::number(vdlan::statusNumber(status)));
    // Four digits are a minimum: status 5 gives "(0x0005)", and a larger one prints in full.
    if (status != 0) text += QString::asprintf("(0x%04x)", status);
    // Logged before the explanation is added, so the log never holds that part.
    log_.Error("%s", logText(text.toStdString()).c_str());
    if (withDetail) {
        const QString detail = ErrorCodeToText(status);
        if (!detail.isEmpty()) return text + QLatin1String("\n\n") + detail;
    }
    return text;
}

int CErrorPresenter::ShowErrorMessage(uint32_t status, uint32_t id, unsigned type, bool withDetail) {
    return box_.show(FormatErrorMessage(status, id, withDetail), type);
}

int CErrorPresenter::ShowText(const QString& text, unsigned type) { return box_.show(text, type); }

}  // namespace vdmain
