/*
 * Parses ini text into an ordered list of sections, each with its ordered entries, and answers
 * look-ups by scanning those lists. Repeated names are all stored; the rule that the first wins
 * comes from the scans, which stop at the first match. The free functions at the end load the
 * file, ask one question and drop the result.
 */
#include "platform/ini/ini.h"

#include "platform/core/file.h"
#include "platform/text/text.h"

namespace platform::ini {

namespace {

// '\r' counts as a blank, so files with CRLF line ends parse like those with LF.
std::string_view trim(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string_view unquote(std::string_view value) {
    // The size test keeps a lone quote from matching itself as both ends. Only one pair is
    // removed.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Unsigned arithmetic makes overflow wrap instead of being undefined: "4294967295" gives -1. For
// "-5" the digits give 5, and 0u - 5 converts to -5.
int32_t parseInt(std::string_view text) {
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) at = 1;
    uint32_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) value = value * 10 + uint32_t(text[at] - '0');
    return int32_t(negative ? 0u - value : value);
}

}  // namespace

IniFile IniFile::load(const std::filesystem::path& file) {
    std::string text;
    if (!readPlainFile(file, text, std::string().max_size(), true)) return {};
    return parse(text);
}

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    // A UTF-8 byte order mark would otherwise hide the '[' of a section on the first line.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    Section* current = nullptr;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        // The last line may lack its '\n'; then the whole rest is consumed, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            if (const size_t close = line.rfind(']'); close != std::string_view::npos) {
                // Growing sections_ may move its elements, so current is replaced in the same step
                // and the old pointer is not used again. The name is not trimmed: "[ a ]" is named
                // " a ".
                current = &ini.sections_.emplace_back(Section{std::string(line.substr(1, close - 1)), {}});
                continue;
            }
        }
        if (!current) continue;
        // The first '=' splits the line: "a=b=c" is key "a" with value "b=c".
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            current->entries.push_back({std::string(line), std::nullopt});
        } else {
            current->entries.push_back(
                {std::string(trim(line.substr(0, equals))), std::string(trim(line.substr(equals + 1)))});
        }
    }
    return ini;
}

const IniFile::Section* IniFile::find(std::string_view section) const {
    for (const Section& s : sections_)
        if (equalNoCase(s.name, section)) return &s;
    return nullptr;
}

std::string IniFile::getString(std::string_view section, std::string_view key, std::string_view fallback) const {
    if (const Section* s = find(section)) {
        for (const Entry& e : s->entries)
            if (equalNoCase(e.key, key)) return std::string(e.value ? unquote(*e.value) : fallback);
    }
    return std::string(fallback);
}

int32_t IniFile::getInt(std::string_view section, std::string_view key, int32_t fallback) const {
    // An empty string stands for a missing key here, so a value written as "" also gives the
    // fallback.
    const std::string text = getString(section, key, "");
    return text.empty() ? fallback : parseInt(text);
}

bool IniFile::hasSection(std::string_view section) const {
    // Only the first section of that name counts, even when it is empty and a later one has keys.
    const Section* s = find(section);
    return s && !s->entries.empty();
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
    std::vector<std::string> out;
    if (const Section* s = find(section)) {
        for (const Entry& e : s->entries) out.push_back(e.key);
    }
    return out;
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> out;
    // Lists a section only if find would reach it, so later repeats in any case are left out.
    for (const Section& s : sections_)
        if (find(s.name) == &s) out.push_back(s.name);
    return out;
}

std::string getPrivateProfileString(std::string_view section, std::string_view key, std::string_view fallback,
                                    const std::filesystem::path& file) {
    return IniFile::load(file).getString(section, key, fallback);
}

int32_t getPrivateProfileInt(std::string_view section, std::string_view key, int32_t fallback,
                             const std::filesystem::path& file) {
    return IniFile::load(file).getInt(section, key, fallback);
}

bool sectionExists(std::string_view section, const std::filesystem::path& file) {
    return IniFile::load(file).hasSection(section);
}

}  // namespace platform::ini
