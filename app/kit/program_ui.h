#pragma once
// What the logic of a window asks of its program: resource strings by id and the message box.
// Both programs give their own; tests give fakes.
#include <QString>

#include <cstdint>

namespace vdkit {

// Resource strings by id; a missing one is empty. Formats carry %1, %2, ... placeholders.
class IStrings {
public:
    virtual ~IStrings() = default;
    virtual QString text(uint32_t id) const = 0;
};

// The program's message box: shows text with a type (buttons and icon, the mb:: numbers of
// message_dialog.h), answers the button id.
class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    virtual int show(const QString& text, unsigned type) = 0;
};

}  // namespace vdkit
