#pragma once
// Reading and writing small files that other processes or users may have placed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/error.h"
#include "platform/core/export.h"

namespace platform {

// Reads a plain file whole, at most limit bytes, into out; false when it is no plain file or
// cannot be read. Opened without waiting, so that a pipe in the file's place never holds the
// reader; followLinks false refuses a link in the file's place.
VDPLATFORM_API bool readPlainFile(const std::filesystem::path& path, std::string& out, size_t limit, bool followLinks);

// Writes a file whole under a temporary name of its own, flushes it and renames it into place,
// so that readers see the old content or the new one, never a part. Answers 0 or a host error.
[[nodiscard]] VDPLATFORM_API HostError writeFileAtomically(const std::filesystem::path& path, std::string_view content,
                                                           unsigned mode);

}  // namespace platform
