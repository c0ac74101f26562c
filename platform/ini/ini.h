#pragma once
// Reading private profile (.ini) files with the host's rules.
//
// - "[name]" opens a section; the name is the text between '[' and the last ']'. A line
//   that starts with '[' but has no ']' is an ordinary line.
// - "key=value": key and value trimmed of blanks and tabs; a value wrapped in matching
//   quotes (' or ") loses them. A line without '=' is a key without a value: it makes its
//   section exist and is listed, but reading it gives the default.
// - Lines starting with ';' and empty lines count for nothing; lines before the first
//   section belong to none.
// - Sections and keys compare without ASCII case; where a name repeats, the first wins.
// - A missing or unreadable file reads as empty.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/export.h"

namespace platform::ini {

// One file, parsed once, for reading several keys.
class VDPLATFORM_API IniFile {
public:
    IniFile() = default;
    static IniFile load(const std::filesystem::path& file);
    static IniFile parse(std::string_view text);

    // GetPrivateProfileString.
    std::string getString(std::string_view section, std::string_view key, std::string_view fallback) const;
    // GetPrivateProfileInt: an optional sign and the leading decimal digits ("12abc" is 12,
    // "abc" is 0), in 32-bit arithmetic that wraps; a missing or empty value gives fallback.
    int32_t getInt(std::string_view section, std::string_view key, int32_t fallback) const;
    // GetPrivateProfileSection answers any text: the section has a key line.
    bool hasSection(std::string_view section) const;
    // Key names of a section in file order, and the section names in file order.
    std::vector<std::string> keys(std::string_view section) const;
    std::vector<std::string> sections() const;

private:
    struct Entry {
        std::string key;
        std::optional<std::string> value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const Section* find(std::string_view section) const;
    std::vector<Section> sections_;
};

// One look-up each, reading the file every time.
VDPLATFORM_API std::string getPrivateProfileString(std::string_view section, std::string_view key,
                                                   std::string_view fallback, const std::filesystem::path& file);
VDPLATFORM_API int32_t getPrivateProfileInt(std::string_view section, std::string_view key, int32_t fallback,
                                            const std::filesystem::path& file);
VDPLATFORM_API bool sectionExists(std::string_view section, const std::filesystem::path& file);

}  // namespace platform::ini
