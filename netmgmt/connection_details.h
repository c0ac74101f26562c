#pragma once
// The connection details record of the vendor extras, which crosses the library boundary.
#include <cstddef>
#include <cstdint>

// The connection as the main program's status dialog shows it. The caller zeroes it; a value
// that could not be read is -1 in a 32-bit field and 0xFF in the first byte of a byte field.
struct CONNECTION_DETAILS {
    uint32_t adhoc;   // 1 IBSS; read only when 0 on entry
    int32_t rssi;     // dBm
    int32_t quality;  // percent
    uint8_t mac[6];   // read only when its first byte is 0 on entry
    uint8_t zero1[2];
    uint32_t networkType;  // 1 802.11b, 2 802.11g, 3 802.11a
    uint32_t frequency;    // MHz
    uint8_t bssid[6];
    uint8_t zero2[2];
    uint32_t rateCount;  // read only when 0 on entry
    uint32_t rates[16];  // kbit/s
    uint32_t linkSpeed;  // kbit/s
    uint32_t txLevelCount;
    uint32_t txLevels[16];
    int32_t txPower;  // mW (Intel: as its library gives it)
    uint32_t authMode;
    uint32_t encryption;
    uint32_t backendField;  // left to the back-end's detail function
    uint32_t securityState;
    int32_t vendorFlag1;
    int32_t vendorFlag2;
    uint8_t version[4];  // major, minor, build, one more; first byte 0xFF: none
};
static_assert(sizeof(CONNECTION_DETAILS) == 208);
static_assert(offsetof(CONNECTION_DETAILS, mac) == 12);
static_assert(offsetof(CONNECTION_DETAILS, networkType) == 20);
static_assert(offsetof(CONNECTION_DETAILS, bssid) == 28);
static_assert(offsetof(CONNECTION_DETAILS, rateCount) == 36);
static_assert(offsetof(CONNECTION_DETAILS, linkSpeed) == 104);
static_assert(offsetof(CONNECTION_DETAILS, txLevels) == 112);
static_assert(offsetof(CONNECTION_DETAILS, txPower) == 176);
static_assert(offsetof(CONNECTION_DETAILS, encryption) == 184);
static_assert(offsetof(CONNECTION_DETAILS, securityState) == 192);
static_assert(offsetof(CONNECTION_DETAILS, version) == 204);
