#pragma once
// The machine's adapters as their drivers answer them. Loading the machine's library binds
// them as the process's hardware (platform/device/hardware.h).
#include "sim/machine/export.h"
#include "sim/machine/model.h"

namespace sim {

// NDIS_802_11_BSSID_LIST of what the adapter hears now: one NDIS_WLAN_BSSID_EX per network
// with the elements its beacon carries.
VDSIM_API Bytes bssidList(const World& world, const Adapter& adapter);

}  // namespace sim
