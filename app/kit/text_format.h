// Resource texts are formats with the placeholders %1, %2, ...; whatever comes from outside (a
// network's name, a profile's name, a file name) is only ever an argument. All arguments are put in
// by one call, so a "%2" inside an argument stays as it is.
#pragma once

#include <QString>

#include <concepts>

namespace vdkit {

namespace detail {
inline QString formatArgument(const QString& text) { return text; }
inline QString formatArgument(const char* text) { return QString::fromUtf8(text); }
template <std::integral Number>
QString formatArgument(Number number) {
    return QString::number(number);
}
}  // namespace detail

template <typename... Args>
QString formatText(const QString& format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return format;
    } else {
        return format.arg(detail::formatArgument(args)...);
    }
}

// A hexadecimal number of at least `digits` digits, lower case, for texts such as "(0x%1)".
inline QString hexNumber(quint32 value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0'));
}

}  // namespace vdkit
