#pragma once
// The 802.11 network type in use, as STATUS_RECORD, CONNECTION_DETAILS and BAND_RECORD carry
// it in a u32 field. Code that decides by it switches over NetworkType(field), with every case
// and no default; what lies outside the set is handled after the switch.
#include <cstdint>

enum NetworkType : uint32_t {
    kNetworkUnknown = 0,  // also: an empty band record
    kNetwork11b = 1,
    kNetwork11g = 2,
    kNetwork11a = 3,
    kNetworkSuperG = 4,  // named only by the information report
    kNetworkSuperA = 5,
};
