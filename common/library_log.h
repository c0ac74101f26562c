#pragma once
// The library's own log, "vdlancmn". Internal to the library.
namespace vdlan {

// An error line of the library log.
void logLibraryError(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vdlan
