/*
 * Converts between UTF-8 and UTF-16 by way of single code points, cuts text to fit fixed-size
 * fields, and compares or upper-cases text by its ASCII letters alone. Malformed input is no
 * error: the converters put U+FFFD in its place and go on.
 */
#include "platform/text/text.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[i], advancing i.
char32_t decodeUtf8(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    // Needs i < text.size(). One byte is consumed even when it is invalid, so the loop in
    // toUtf16() moves forward on any input.
    const unsigned char lead = byte(i++);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t cp = 0;
    // The smallest code point that needs this length; a lower result is an overlong form, such as
    // C0 80 for 0.
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
        min = 0x10000;
    } else return kReplacement;
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed and is decoded next: E2 41 gives U+FFFD and then 'A'.
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return kReplacement;
        // E2 82 AC goes from 0x02 over 0x82 to 0x20AC, six bits at a time.
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

void encodeUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input, since no byte yields more than one unit.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = decodeUtf8(utf8, i);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, split into 0x3D and 0x200: D83D DE00.
            out += char16_t(0xD800 + ((cp - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

std::string toUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            // Consumes the second half too; without ++i it would come round again as a lone
            // surrogate.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        encodeUtf8(cp, out);
    }
    return out;
}

bool copyToField(std::span<char> field, std::string_view text) {
    if (field.empty()) return text.empty();
    // One place is kept for the terminator. "aé" is three bytes: in a field of three, n starts at
    // 2, inside the é, and steps back to 1.
    size_t n = std::min(text.size(), field.size() - 1);
    const bool whole = n == text.size();
    // Step back over continuation bytes so that a cut keeps whole characters.
    if (!whole)
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(field.data(), text.data(), n);
    // Clears the whole rest, so that nothing of an earlier, longer text stays in the field.
    std::fill(field.begin() + std::ptrdiff_t(n), field.end(), '\0');
    return whole;
}

bool copyToField(std::span<char16_t> field, std::u16string_view text) {
    if (field.empty()) return text.empty();
    size_t n = std::min(text.size(), field.size() - 1);
    const bool whole = n == text.size();
    if (!whole && n > 0 && text[n] >= 0xDC00 && text[n] <= 0xDFFF) --n;  // keep surrogate pairs whole
    std::copy_n(text.begin(), n, field.begin());
    std::fill(field.begin() + std::ptrdiff_t(n), field.end(), u'\0');
    return whole;
}

int compareNoCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
        const auto ca = static_cast<unsigned char>(lower(a[i]));
        const auto cb = static_cast<unsigned char>(lower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Bytes of multi-byte UTF-8 characters are all 0x80 or above and pass unchanged.
std::string toUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

}  // namespace platform
