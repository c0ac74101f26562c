#pragma once
// Statuses as the user reads them: the program's message for what failed, the status in
// hexadecimal, and on request the resource text that explains the status
// (0xD00g00nn -> string 10000 + 100 x (g - 1) + nn). Every such text is logged as an error.
#include <cstdint>

#include <QString>

class CLogFile;

namespace vdmain {

// Message box types and answers, numbered as the system numbers them.
namespace mb {
inline constexpr unsigned kOk = 0, kYesNo = 4;
inline constexpr unsigned kIconHand = 0x10, kIconQuestion = 0x20, kIconExclamation = 0x30;
inline constexpr int kIdOk = 1, kIdYes = 6, kIdNo = 7;
}  // namespace mb

// Resource strings by id; a missing one is empty. Formats carry %1, %2, ... placeholders.
class IStrings {
public:
    virtual ~IStrings() = default;
    virtual QString text(uint32_t id) const = 0;
};

// The program's message box: shows text with a type (buttons and icon), answers the button id.
class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    virtual int show(const QString& text, unsigned type) = 0;
};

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
