#pragma once
// Statuses as the user reads them: the program's message for what failed, the status in
// hexadecimal, and on request the resource text that explains the status
// (0xD00g00nn -> string 10000 + 100 x (g - 1) + nn). Every such text is logged as an error.
#include <cstdint>

#include <QString>

#include "app/kit/message_dialog.h"
#include "app/kit/program_ui.h"

class CLogFile;

namespace vdmain {

// The kit's message-box numbers and the program's strings and box, by their names here.
namespace mb = vdkit::mb;
using vdkit::IMessageBox;
using vdkit::IStrings;

// format with its %1 put in, in one pass (a "%1" inside the argument stays as it is).
QString formatText(const QString& format, const QString& argument);

class CErrorPresenter {
public:
    CErrorPresenter(const IStrings& strings, IMessageBox& box, CLogFile& log)
        : strings_(strings), box_(box), log_(log) {}

    // The status's own text, or empty for a value outside the scheme or a missing string.
    QString ErrorCodeToText(uint32_t status) const;
    // String id with the status's low 16 bits, then "(0x%04x)" of the whole status unless it is
    // 0; logged; with detail, two line breaks and the status's text when it has one.
    QString FormatErrorMessage(uint32_t status, uint32_t id, bool withDetail) const;
    int ShowErrorMessage(uint32_t status, uint32_t id, unsigned type = mb::kOk, bool withDetail = false);
    // A text of its own in a box.
    int ShowText(const QString& text, unsigned type);

    const IStrings& strings() const { return strings_; }

private:
    const IStrings& strings_;
    IMessageBox& box_;
    CLogFile& log_;
};

}  // namespace vdmain
