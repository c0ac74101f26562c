#pragma once
// The tray state (TRAY_STATUS 500 to 505) of a linked adapter, from its status check. The poll
// and the refresh after a device removal draw their signal limits one dBm apart, and a failed
// check counts as medium in the poll and weak in the refresh.
#include <cstdint>
#include <optional>

#include "app/kit/agent_messages.h"

namespace vdagent {

enum class SignalRule { Poll, Refresh };

// status: none when the status check failed; otherwise its RSSI and address state.
struct LinkedStatus {
    int32_t rssi = 0;
    uint32_t addressState = 0;  // nonzero: the address is not usable
};
vdkit::TRAY_STATUS linkedTrayState(SignalRule rule, const std::optional<LinkedStatus>& status);

// The name of a state in log lines: "con3", "con2", "con1", "off", "NoLink", "warn" or "?".
const char* trayStateName(vdkit::TRAY_STATUS state);

}  // namespace vdagent
