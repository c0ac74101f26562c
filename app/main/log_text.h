#pragma once
// Outside text (SSIDs, profile and adapter names) as it may stand in a log line: control
// characters and the backslash are written as escapes, so a name can never end a line or
// forge the next one.
#include <string>
#include <string_view>

namespace vdmain {

inline std::string logText(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace vdmain
