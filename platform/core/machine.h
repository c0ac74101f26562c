#pragma once
// The machine folder: all machine-wide state lives below it.
#include <cstdint>
#include <filesystem>

#include "platform/core/export.h"

namespace platform {

// $VERADYN_MACHINE, or /var/lib/veradyn when it is unset. Read at each call so
// that a test can point a process at a machine of its own.
VDPLATFORM_API std::filesystem::path machineFolder();

// A folder below the machine folder ("registry", "run/pipe", ...), each missing level
// created with exactly the given mode, whatever the umask. Answers 0 or a host error.
VDPLATFORM_API uint32_t ensureFolder(const std::filesystem::path& folder, unsigned mode = 0755);

// A folder that only the calling user may use: created 0700 when missing, refused
// (kErrorAccessDenied) when another user owns it or others may write it.
VDPLATFORM_API uint32_t ensurePrivateFolder(const std::filesystem::path& folder);

// A folder that every user may add entries to but only an entry's owner may remove or
// replace (mode 1777, like /tmp), created when missing.
VDPLATFORM_API uint32_t ensureSharedFolder(const std::filesystem::path& folder);

// The calling user's private folder area/<uid> (run/sync, tmp, ...) in a shared area
// (ensureSharedFolder), so that no user can remove or replace another's. out is set on success.
VDPLATFORM_API uint32_t ensureUserFolder(const std::filesystem::path& area, std::filesystem::path& out);

}  // namespace platform
