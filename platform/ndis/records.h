#pragma once
// The NDIS 5.1 object identifiers and records that adapters answer, byte for byte as a
// 32-bit driver lays them out (little-endian, 4-byte ULONGs, the 64-bit key RSC 8-aligned).
#include <cstddef>
#include <cstdint>

namespace platform::ndis {

enum Oid : uint32_t {
    kOidGenHardwareStatus = 0x00010102,
    kOidGenMediaInUse = 0x00010104,
    kOidGenLinkSpeed = 0x00010107,
    kOidGenMediaConnectStatus = 0x00010114,
    kOidGenPhysicalMedium = 0x00010202,
    kOidGenXmitOk = 0x00020101,
    kOidGenRcvOk = 0x00020102,
    kOidGenXmitError = 0x00020103,
    kOidGenRcvError = 0x00020104,
    kOidGenRcvNoBuffer = 0x00020105,
    kOid8023PermanentAddress = 0x01010101,
    kOid8023CurrentAddress = 0x01010102,
    kOid8023RcvErrorAlignment = 0x01020101,
    kOid80211Bssid = 0x0D010101,
    kOid80211Ssid = 0x0D010102,
    kOid80211InfrastructureMode = 0x0D010108,
    kOid80211AddWep = 0x0D010113,
    kOid80211RemoveWep = 0x0D010114,
    kOid80211Disassociate = 0x0D010115,
    kOid80211AuthenticationMode = 0x0D010118,
    kOid80211BssidListScan = 0x0D01011A,
    kOid80211EncryptionStatus = 0x0D01011B,
    kOid80211AddKey = 0x0D01011D,
    kOid80211RemoveKey = 0x0D01011E,
    kOid80211AssociationInformation = 0x0D01011F,
    kOid80211NetworkTypesSupported = 0x0D010203,
    kOid80211NetworkTypeInUse = 0x0D010204,
    kOid80211TxPowerLevel = 0x0D010205,
    kOid80211Rssi = 0x0D010206,
    kOid80211SupportedRates = 0x0D01020E,
    kOid80211Configuration = 0x0D010211,
    kOid80211BssidList = 0x0D010217,
};

// The private OIDs of the Atheros drivers (PCI vendor 0x168C); other adapters answer them
// kErrorNotSupported.
enum AtherosOid : uint32_t {
    kOidAthLinkSpeed = 0xFF000009,  // u32 Mbit/s
    kOidAthTxPower = 0xFF000023,    // u32 mW
    kOidAthQuality = 0xFF00002A,    // u32 percent
    kOidAthFlags = 0xFF00002C,      // 12 bytes; bit 0 of the second word: the Cisco extensions in use
    kOidAth5gSupport = 0xFF10000F,  // u32; bit 2: 802.11a
    kOidAthRequest = 0xFF220000,    // an AthRequest in the query's buffer
    kOidAthRadio = 0xFF300000,      // u32; bit 0 radio off, bit 1 radio switch off
};
inline constexpr uint16_t kAtherosVendorId = 0x168C;

// A set request carried by a query of kOidAthRequest; n data bytes follow the header.
struct AthRequest {
    uint32_t one;     // 1
    uint32_t code;    // the OID that is set (kOidAthRadio: u32 on)
    uint32_t dataAt;  // where the data lies, as a 32-bit driver reads it; not used here
    uint32_t length;  // n
    uint8_t reserved[8];
};
static_assert(sizeof(AthRequest) == 24);

enum : uint32_t { kHardwareStatusReady = 0 };
enum : uint32_t { kMedium8023 = 0 };
enum : uint32_t { kMediaConnected = 0, kMediaDisconnected = 1 };
enum : uint32_t { kPhysicalMediumUnspecified = 0, kPhysicalMediumWirelessLan = 1 };
enum : uint32_t { kNetworkTypeFh = 0, kNetworkTypeDs = 1, kNetworkTypeOfdm5 = 2, kNetworkTypeOfdm24 = 3 };
enum : uint32_t { kIbss = 0, kInfrastructure = 1, kAutoUnknown = 2 };
// Authentication modes and encryption states share sim's numbering (sim::AuthMode, sim::Encryption).

struct Ssid {
    uint32_t length;
    uint8_t ssid[32];
};
static_assert(sizeof(Ssid) == 36);

struct ConfigurationFh {
    uint32_t length, hopPattern, hopSet, dwellTime;
};
struct Configuration {
    uint32_t length;        // 32
    uint32_t beaconPeriod;  // Kusec
    uint32_t atimWindow;    // Kusec
    uint32_t dsConfig;      // kHz
    ConfigurationFh fhConfig;
};
static_assert(sizeof(Configuration) == 32);
static_assert(offsetof(Configuration, dsConfig) == 12);

// One entry of the BSSID list, extended form; the information elements follow at ies.
struct WlanBssidEx {
    uint32_t length;  // of the whole entry, elements included
    uint8_t macAddress[6];
    uint8_t reserved[2];
    Ssid ssid;
    uint32_t privacy;
    int32_t rssi;  // dBm
    uint32_t networkTypeInUse;
    Configuration configuration;
    uint32_t infrastructureMode;
    uint8_t supportedRates[16];
    uint32_t ieLength;
    uint8_t ies[1];
};
static_assert(offsetof(WlanBssidEx, ssid) == 12);
static_assert(offsetof(WlanBssidEx, privacy) == 48);
static_assert(offsetof(WlanBssidEx, rssi) == 52);
static_assert(offsetof(WlanBssidEx, configuration) == 60);
static_assert(offsetof(WlanBssidEx, infrastructureMode) == 92);
static_assert(offsetof(WlanBssidEx, supportedRates) == 96);
static_assert(offsetof(WlanBssidEx, ieLength) == 112);
static_assert(offsetof(WlanBssidEx, ies) == 116);
static_assert(sizeof(WlanBssidEx) == 120);

// The fixed fields that open every entry's elements (as in a beacon).
struct FixedIes {
    uint8_t timestamp[8];
    uint16_t beaconInterval;
    uint16_t capabilities;  // 0x0001 ESS, 0x0002 IBSS, 0x0010 privacy
};
static_assert(sizeof(FixedIes) == 12);

struct BssidListEx {
    uint32_t numberOfItems;
    // then the entries, each stepped by its length
};
static_assert(sizeof(BssidListEx) == 4);

struct Wep {
    uint32_t length;    // of the whole record
    uint32_t keyIndex;  // bit 31: the transmit key; bits 0-7: the slot
    uint32_t keyLength;
    uint8_t keyMaterial[1];
};
static_assert(offsetof(Wep, keyMaterial) == 12);

struct Key {
    uint32_t length;
    uint32_t keyIndex;  // bit 31 transmit, bit 30 pairwise, bit 29 RSC given; bits 0-7 the slot
    uint32_t keyLength;
    uint8_t bssid[6];
    uint8_t padding[6];
    uint64_t keyRsc;
    uint8_t keyMaterial[1];
};
static_assert(offsetof(Key, bssid) == 12);
static_assert(offsetof(Key, keyRsc) == 24);
static_assert(offsetof(Key, keyMaterial) == 32);

struct RemoveKey {
    uint32_t length;
    uint32_t keyIndex;
    uint8_t bssid[6];
};
static_assert(offsetof(RemoveKey, bssid) == 8);

#pragma pack(push, 2)
struct AiRequestFixedIes {
    uint16_t capabilities;
    uint16_t listenInterval;
    uint8_t currentApAddress[6];
};
struct AiResponseFixedIes {
    uint16_t capabilities;
    uint16_t statusCode;
    uint16_t associationId;
};
#pragma pack(pop)
struct AssociationInformation {
    uint32_t length;
    uint16_t availableRequestFixedIes;  // 1 capabilities, 2 listen interval, 4 current AP address
    AiRequestFixedIes requestFixedIes;
    uint32_t requestIeLength;
    uint32_t offsetRequestIes;           // from the record's start
    uint16_t availableResponseFixedIes;  // 1 capabilities, 2 status code, 4 association id
    AiResponseFixedIes responseFixedIes;
    uint32_t responseIeLength;
    uint32_t offsetResponseIes;
};
static_assert(offsetof(AssociationInformation, requestFixedIes) == 6);
static_assert(offsetof(AssociationInformation, requestIeLength) == 16);
static_assert(offsetof(AssociationInformation, availableResponseFixedIes) == 24);
static_assert(offsetof(AssociationInformation, responseFixedIes) == 26);
static_assert(offsetof(AssociationInformation, responseIeLength) == 32);
static_assert(sizeof(AssociationInformation) == 40);

}  // namespace platform::ndis
