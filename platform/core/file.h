#pragma once
// Inside the layer only: reading small files that other processes or users may have placed.
#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

// Reads a plain file whole, at most limit bytes, into out; false when it is no plain file or
// cannot be read. Opened without waiting, so that a pipe in the file's place never holds the
// reader; followLinks false refuses a link in the file's place.
bool readPlainFile(const std::filesystem::path& path, std::string& out, size_t limit, bool followLinks);

}  // namespace platform
