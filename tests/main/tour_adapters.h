#pragma once
// The adapters of a tour's simulated machine, as the adapter menus name them.
#include <vector>

#include "app/main/frame_commands.h"
#include "sim/machine/machine.h"

namespace vdtour {

// In the order the machine's world lists them; none when the world cannot be read.
inline std::vector<vdmain::AdapterName> machineAdapters() {
    sim::World world;
    if (sim::readWorld(world) != platform::kErrorSuccess) return {};
    std::vector<vdmain::AdapterName> out;
    for (const sim::Adapter& a : world.hardware.adapters)
        if (world.present(a)) out.push_back({a.guid, a.description});
    return out;
}

}  // namespace vdtour
