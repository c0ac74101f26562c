#pragma once
// The library's per-process state and the routines its locks are made with.
// Internal to the library.
#include <string>
#include <string_view>

#include "common/log_file.h"
#include "platform/sync/sync.h"

namespace vdlan {

// The library's log "vdlancmn".
CLogFile& libraryLog();

// The log of silent imports; off until the start configures it.
class CLogSilentImport;
CLogSilentImport& silentImportLog();

// Closes the profile mutex's handle; the next use opens it again.
void closeProfileMutex();

// The handle of the profile mutex "vdlancmn"; borrowed by every CProfileSync.
const platform::NamedMutex& profileMutex();

// A named mutex that only the calling user's processes can open (so the mutex is per
// user, as are the profile store and the logs' writers): created not owned, or opened
// when it exists. An invalid handle when neither works; every wait on it then fails.
platform::NamedMutex createSharedMutex(std::string_view name);

// "WLANLOG:" and the path upper-cased, each separator turned into ':' and each blank into '?'.
std::string logMutexName(std::string_view path);

}  // namespace vdlan
