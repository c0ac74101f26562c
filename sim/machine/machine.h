#pragma once
// The machine's world and state on disk, shared by every process of the machine.
//
//   <machine>/hardware.json        the world (adapters, networks in range); vdsim changes it
//   <machine>/run/air/state.json   the state that the machine's software changes
//   <machine>/run/air/lock         flock: shared while reading both, exclusive while changing
//
// What must stay true:
// - Every question reads both files afresh, so the next question after a change sees it; what
//   they say is parsed again only when their bytes changed.
// - Both are read as plain files only: a link or a pipe in their place is refused, never waited on.
// - run/air/ is 01777 like /tmp: any user may create a file there, none may remove or replace
//   another's. The state is one file that every user's software changes (a device node that
//   any user may open), so it is 0666 and changed in place under the exclusive lock; the lock
//   file needs no write access and is 0644. Nothing secret is kept there (model.h).
// - hardware.json is replaced whole (written beside, then renamed), so a reader never sees half.
// - A machine without hardware.json has no simulated hardware: no adapters, no networks.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/core/error.h"
#include "platform/core/fd.h"
#include "sim/machine/export.h"
#include "sim/machine/model.h"

namespace sim {

VDSIM_API std::filesystem::path hardwarePath();
VDSIM_API std::filesystem::path statePath();

// The world and the state as they are now. 0, or kErrorInvalidData for a damaged file.
VDSIM_API platform::HostError readWorld(World& out);
// The same, shared with every other reader of this process until the files change.
VDSIM_API platform::HostError currentWorld(std::shared_ptr<const World>& out);

// Runs change on the current world under the exclusive lock and writes back what it changed.
// change answers 0 to keep its changes or an error to drop them; that error is the result.
VDSIM_API platform::HostError updateWorld(const std::function<platform::HostError(World&)>& change);

// Makes run/air/ with an empty state (vdsim init).
VDSIM_API platform::HostError createAir();

// Reads a file of the machine's state whole: a missing file is empty text with found false;
// anything but a plain file in its place (a link, a pipe) is kErrorAccessDenied.
VDSIM_API platform::HostError readStateFile(const std::filesystem::path& path, std::string& text, bool& found);

// Opens a store kept in a folder private to its owner: makes the folder, takes its lock file
// (shared, or exclusive to write) into lock, and reads the store's file whole (found false
// when there is none yet). The lock is held for as long as lock lives.
VDSIM_API platform::HostError openPrivateStore(const std::filesystem::path& folder, const std::filesystem::path& file,
                                               bool write, platform::UniqueFd& lock, std::string& text, bool& found);

// Writes text to path atomically with the given mode.
VDSIM_API platform::HostError replaceFile(const std::filesystem::path& path, std::string_view text, unsigned mode);

}  // namespace sim
