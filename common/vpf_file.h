#pragma once
// The profile file format and the file class that reads and writes it.
//
// Layout (little-endian): 36-byte signature, u32 imported flag (offset 36), u32 reserved,
// then the body enciphered as a whole. Body plaintext: u32 n, u32 32, the password field
// (32 bytes, NUL-terminated when shorter), u32 n x 1080, the n record pairs, u32 0.
//
// What must stay true:
// - Nothing is read beyond the body: every count, size and length taken from a file is
//   checked against what the file holds, and a damaged file answers kErrNotProfileFile.
// - A body is whole: its pairs' length word is n x 1080 and a zero word follows the pairs.
// - A pair's record size field may hold 1080 or, from older builds, 120; either way the
//   next pair follows 1080 bytes on. Its security record is copied with the length at
//   basic +112 (at most 960), the rest zero.
// - Texts read from a file end inside their fields.
// - A file is written to a temporary file beside the target and renamed into place.
//
// Internal to the library; visible for the library's tests and fuzz target.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/export.h"
#include "common/profile_records.h"
#include "common/secret_bytes.h"
#include "common/status_codes.h"
#include "platform/core/fd.h"

namespace vdlan {

inline constexpr std::string_view kVpfSignature{"Veradynite vpfFile Version 02.00.00\x1A", 36};
inline constexpr std::size_t kVpfHeadSize = 44;
inline constexpr std::size_t kVpfFlagOffset = 36;
inline constexpr std::size_t kVpfPasswordField = 32;
inline constexpr std::size_t kVpfBodyHead = 44;  // n, 32, the password, the pairs' length
inline constexpr uint32_t kOldRecordSize = 120;  // the record size field of older builds
// A larger file is not a profile file (tens of thousands of profiles).
inline constexpr std::size_t kVpfMaxFileSize = 64u << 20;

using ProfilePairs = std::vector<PROFILE_PAIR, WipingAllocator<PROFILE_PAIR>>;

// A deciphered body.
struct VpfBody {
    std::array<char, kVpfPasswordField> password{};
    ProfilePairs pairs;
    ~VpfBody() { wipeMemory(password.data(), password.size()); }

    // Byte for byte up to the field's first NUL or its end.
    bool passwordMatches(const char* given) const;
};

// Parses a deciphered body; out is complete only on success.
VDLANCMN_API ERROR_CODE parseVpfBody(std::span<const uint8_t> plain, VpfBody& out);
// Checks a whole file's head, deciphers and parses its body.
VDLANCMN_API ERROR_CODE readVpfImage(std::span<const uint8_t> file, uint32_t& imported, VpfBody& out);
// The whole file for these pairs and password (at most 32 characters).
VDLANCMN_API ERROR_CODE buildVpfImage(std::span<const PROFILE_PAIR> pairs, std::string_view password,
                                      std::vector<uint8_t>& out);

class CVpfFile {
public:
    // Opens an existing regular file, exclusively among this system's processes (a file
    // that another one holds open: kErrFileOpen).
    [[nodiscard]] ERROR_CODE Open(const char* path, bool write, platform::HostError* hostError = nullptr);
    // The file's length, the signature, the imported flag and the reserved word.
    [[nodiscard]] ERROR_CODE ReadHead();
    [[nodiscard]] ERROR_CODE ReadBody(VpfBody& out);
    // Sets the imported flag to 1.
    [[nodiscard]] ERROR_CODE MarkImported();
    uint32_t Imported() const { return imported_; }

    // Writes image to a temporary file beside path and renames it over path. *created: the
    // temporary file was made, so a failure came while writing it into place.
    [[nodiscard]] static ERROR_CODE Write(const char* path, std::span<const uint8_t> image,
                                          platform::HostError* hostError = nullptr, bool* created = nullptr);

private:
    platform::UniqueFd fd_;
    uint64_t length_ = 0;
    uint32_t imported_ = 0;
    uint32_t reserved_ = 0;
};

}  // namespace vdlan
