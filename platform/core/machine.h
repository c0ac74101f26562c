#pragma once
// The machine folder: all machine-wide state lives below it.
#include <cstdint>
#include <filesystem>

#include "platform/core/export.h"

namespace platform {

// $VERADYN_MACHINE, or /var/lib/veradyn when it is unset. Read at each call so
// that a test can point a process at a machine of its own.
VDPLATFORM_API std::filesystem::path machineFolder();

// A folder below the machine folder ("registry", "run/pipe", ...), created with
// the given mode for each missing level. Answers 0 or a host error.
VDPLATFORM_API uint32_t ensureFolder(const std::filesystem::path& folder, unsigned mode = 0755);

// A folder that only the calling user may use: created 0700 when missing, refused
// (kErrorAccessDenied) when another user owns it or others may write it.
VDPLATFORM_API uint32_t ensurePrivateFolder(const std::filesystem::path& folder);

}  // namespace platform
