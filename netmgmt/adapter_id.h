#pragma once
// The adapter names that may become part of a registry path: a braced GUID string,
// {8-4-4-4-12 hex digits}. Anything else (a "\" that would descend into another key, an
// empty or over-long name) names no adapter key.
#include <string_view>

namespace vdlan {

inline bool isAdapterId(std::string_view name) {
    constexpr std::string_view kForm = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
    if (name.size() != kForm.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (kForm[i] != 'x') {
            if (c != kForm[i]) return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

}  // namespace vdlan
