#pragma once
// The machine folder: all machine-wide state lives below it.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>

#include "platform/core/error.h"
#include "platform/core/export.h"

namespace platform {

// $VERADYN_MACHINE, or /var/lib/veradyn when it is unset. Read at each call so
// that a test can point a process at a machine of its own.
VDPLATFORM_API std::filesystem::path machineFolder();

// A folder below the machine folder ("registry", "run/pipe", ...), each missing level
// created with exactly the given mode, whatever the umask. Answers 0 or a host error.
[[nodiscard]] VDPLATFORM_API HostError ensureFolder(const std::filesystem::path& folder, unsigned mode = 0755);

// A folder that only the calling user may use: created 0700 when missing, refused
// (kErrorAccessDenied) when another user owns it or others may write it.
[[nodiscard]] VDPLATFORM_API HostError ensurePrivateFolder(const std::filesystem::path& folder);

// A folder that every user may add entries to but only an entry's owner may remove or
// replace (mode 1777, like /tmp), created when missing.
[[nodiscard]] VDPLATFORM_API HostError ensureSharedFolder(const std::filesystem::path& folder);

// The calling user's own folder area/<uid> (run/sync, tmp, ...); out is set on success.
// The area (0755) and the folders in it are made by an administrator's process: the machine's
// set-up (makeUserFolders), or the process of a user who may write the area. Any other user
// only uses the folder made for it (kErrorAccessDenied while there is none), so that no
// ordinary user can make a folder that stands where another user's belongs. A folder that is
// not the caller's own, or that others may use, is refused (kErrorAccessDenied).
[[nodiscard]] VDPLATFORM_API HostError ensureUserFolder(const std::filesystem::path& area, std::filesystem::path& out);

// An area that holds one folder per user (registry/users holds a hive per user): made 0755
// when missing, never a link; one that others may add to is closed (0755) by its owner.
[[nodiscard]] VDPLATFORM_API HostError ensureUserArea(const std::filesystem::path& area);

// The areas below the machine folder that hold one folder per user.
inline constexpr const char* kUserAreas[] = {"run/sync", "run/mapping", "run/windows", "run/events", "tmp"};

// The machine's set-up for one user: every area of kUserAreas, and uid's folder in each, owned
// by uid with mode 0700. Needs a process that may write the areas (and, for a uid other than its
// own, may give folders away: root). A folder of uid's name that is not uid's own is refused.
[[nodiscard]] VDPLATFORM_API HostError makeUserFolders(uid_t uid);

}  // namespace platform
