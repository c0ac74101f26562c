/*
 * Turns an adapter's status check into its tray state, with the address judged before the signal,
 * and names the states for log lines.
 */
#include "agent/tray_state.h"

namespace vdagent {

vdkit::TRAY_STATUS linkedTrayState(SignalRule rule, const std::optional<LinkedStatus>& status) {
    using namespace vdkit;
    if (!status) return rule == SignalRule::Poll ? kTrayLinkedMedium : kTrayLinkedWeak;
    if (status->addressState != 0) return kTrayNoAddress;
    // The strong limit is the lowest RSSI still strong; the weak limit the highest still medium.
    const int32_t strongFrom = rule == SignalRule::Poll ? -68 : -67;
    const int32_t mediumFrom = rule == SignalRule::Poll ? -81 : -80;
    // At -68 the poll answers strong but the refresh medium; at -81 the poll still answers medium
    // and the refresh weak. The strong limit is tested first because such a value also passes the
    // medium one.
    if (status->rssi >= strongFrom) return kTrayLinkedStrong;
    if (status->rssi >= mediumFrom) return kTrayLinkedMedium;
    return kTrayLinkedWeak;
}

const char* trayStateName(vdkit::TRAY_STATUS state) {
    switch (state) {
    case vdkit::kTrayLinkedStrong: return "con3";
    case vdkit::kTrayLinkedMedium: return "con2";
    case vdkit::kTrayLinkedWeak: return "con1";
    case vdkit::kTrayRadioOff: return "off";
    case vdkit::kTrayNotLinked: return "NoLink";
    case vdkit::kTrayNoAddress: return "warn";
    default: return "?";
    }
}

}  // namespace vdagent
