#pragma once
// How the machine's WZC holds a profile: a record pair as one network configuration, and a
// configuration back as a record pair, for the interface version of the machine's library.
// The machine's own account of WZC, apart from any reader of it: a reader's fault shows
// against it instead of being repeated by it.
#include <cstdint>

#include "common/profile_records.h"
#include "platform/wzc/wzcsapi.h"

namespace wzc {

// The interface version that the machine's WZC library has (2 to 5; 5 when it names none).
uint32_t machineVersion();

// The configuration of a record pair. A network carries its SSID, mode, privacy and
// authentication and one key: a WPA pre-shared key as its 32 derived bytes, a WEP key as its
// bytes (marked kConfigHexKey when given as hex digits); the rest of the pair has no place.
ConfigHead configurationOf(uint32_t version, const BASICPROFILE_INFO& basic, const EAP_INFO& eap);

// The record pair of a configuration, into zeroed records; false for one that no profile can
// stand for (shared-key authentication without encryption).
bool recordsOf(uint32_t version, const ConfigHead& config, BASICPROFILE_INFO& basic, EAP_INFO& eap);

}  // namespace wzc
