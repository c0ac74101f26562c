#pragma once
// The scan entries handed to the programs. The layouts cross the library boundary.
#include <cstddef>
#include <cstdint>

// One band of a network: the strongest BSS of one network type.
struct BAND_RECORD {
    uint8_t bssid[6];
    uint8_t zero[2];
    uint32_t networkType;  // 0 empty record, 1 802.11b, 2 802.11g, 3 802.11a
    uint32_t channel;
    int32_t rssi;  // dBm
};
static_assert(sizeof(BAND_RECORD) == 20);
static_assert(offsetof(BAND_RECORD, networkType) == 8);
static_assert(offsetof(BAND_RECORD, channel) == 12);
static_assert(offsetof(BAND_RECORD, rssi) == 16);

struct NETWORK_ENTRY {
    char ssid[33];  // empty for a network that hides its name
    uint8_t zero[3];
    uint32_t adhoc;
    uint32_t privacy;
    BAND_RECORD band[3];  // band[0] the strongest
};
static_assert(sizeof(NETWORK_ENTRY) == 104);
static_assert(offsetof(NETWORK_ENTRY, adhoc) == 36);
static_assert(offsetof(NETWORK_ENTRY, privacy) == 40);
static_assert(offsetof(NETWORK_ENTRY, band) == 44);
