#pragma once
// The machine's world and state on disk, shared by every process of the machine.
//
//   <machine>/hardware.json        the world (adapters, networks in range); vdsim changes it
//   <machine>/run/air/state.json   the state that the machine's software changes
//   <machine>/run/air/lock         flock: shared while reading both, exclusive while changing
//
// What must stay true:
// - Every question reads both files afresh, so the next question after a change sees it.
// - A file is replaced whole (written beside, then renamed), so a reader never sees half.
// - run/air/ is 0777 and its files 0666: the simulated adapters answer every user of the
//   machine, as a device node that any user may open. Nothing secret is kept there (model.h).
// - A machine without hardware.json has no simulated hardware: no adapters, no networks.
#include <cstdint>
#include <filesystem>
#include <functional>

#include "sim/machine/export.h"
#include "sim/machine/model.h"

namespace sim {

VDSIM_API std::filesystem::path hardwarePath();
VDSIM_API std::filesystem::path statePath();

// The world and the state as they are now. 0, or kErrorInvalidData for a damaged file.
VDSIM_API uint32_t readWorld(World& out);

// Runs change on the current world under the exclusive lock and writes back what it changed.
// change answers 0 to keep its changes or an error to drop them; that error is the result.
VDSIM_API uint32_t updateWorld(const std::function<uint32_t(World&)>& change);

// Makes run/air/ with an empty state (vdsim init).
VDSIM_API uint32_t createAir();

// Writes text to path atomically with the given mode.
VDSIM_API uint32_t replaceFile(const std::filesystem::path& path, std::string_view text, unsigned mode);

}  // namespace sim
