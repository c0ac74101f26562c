#pragma once
// Text as the records hold it: byte fields in the "ANSI" code page (UTF-8 here),
// NUL-terminated inside the field, and UTF-16LE fields of char16_t.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/export.h"

namespace platform {

// Invalid sequences become U+FFFD.
VDPLATFORM_API std::u16string toUtf16(std::string_view utf8);
VDPLATFORM_API std::string toUtf8(std::u16string_view utf16);

// The text of a field: its bytes up to the first NUL, or the whole field without one.
inline std::string_view fieldText(std::span<const char> field) {
    std::string_view all(field.data(), field.size());
    return all.substr(0, all.find('\0'));
}
inline std::u16string_view fieldText(std::span<const char16_t> field) {
    std::u16string_view all(field.data(), field.size());
    return all.substr(0, all.find(u'\0'));
}

// Copies text into a fixed field, cut to leave room for the NUL, the rest zeroed.
// Answers false when the text had to be cut. A cut never splits a UTF-8 sequence.
VDPLATFORM_API bool copyToField(std::span<char> field, std::string_view text);
VDPLATFORM_API bool copyToField(std::span<char16_t> field, std::u16string_view text);

// Byte-exact equality of two fields' texts (case matters).
inline bool sameText(std::span<const char> a, std::span<const char> b) { return fieldText(a) == fieldText(b); }

// ASCII case-insensitive comparison and upper-casing, as names of keys and sections use.
VDPLATFORM_API int compareNoCase(std::string_view a, std::string_view b);
inline bool equalNoCase(std::string_view a, std::string_view b) { return compareNoCase(a, b) == 0; }
VDPLATFORM_API std::string toUpper(std::string_view text);

}  // namespace platform
