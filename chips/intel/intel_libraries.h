#pragma once
// Our header of the chip maker's two libraries as the Intel back-end uses them: the adapter
// library MurocApi (bound by ordinal; its vd_ordinal_table names the function of each) and the profile store PfMgrApi
// (the class CProfileMgr with its profile record INTEL_WLAN_PROFILE). Only what the back-end reads or writes is laid
// out; the rest of each record is the maker's and stays opaque.
//
// The records cross the library boundary (little-endian, no padding but what is spelled out).
#include <cstddef>
#include <cstdint>

namespace intel {

// ---- MurocApi

inline constexpr const char* kAdapterLibrary = "MurocApi.dll";
inline constexpr uint32_t kApiVersion = 0x000B0000;
// The numeric setting that the back-end switches on at initialisation.
inline constexpr uint32_t kSettingAutoProfiles = 411;

enum Ordinal : uint32_t {
    kOrdApplyProfile = 2,
    kOrdStopConnection = 10,
    kOrdGetApiVersion = 23,
    kOrdGetAdapterList = 27,
    kOrdGetCurrentProfile = 33,
    kOrdGetAssociationState = 34,
    kOrdGetConnectionStatus = 36,
    kOrdGetSetting = 39,
    kOrdGetTxPowerLevels = 43,
    kOrdGetTxPower = 44,
    kOrdGetAdapterInformation = 49,
    kOrdGetHardwareRevision = 50,
    kOrdGetRadioSwitch = 61,
    kOrdGetBand = 72,
    kOrdGetRadioState = 75,
    kOrdGetReadyForProfile = 76,
    kOrdGetRegistration = 77,
    kOrdGetSignal = 82,
    kOrdGetSupportedRates = 88,
    kOrdGetCurrentRate = 94,
    kOrdRegister = 114,
    kOrdSetSetting = 130,
    kOrdSetBand = 145,
    kOrdSetRadioState = 148,
    kOrdSetReadyForProfile = 149,
};

// Association states that count as associated.
inline constexpr uint32_t kAssociated = 1, kAssociatedRoaming = 5;
// Connection status: connected.
inline constexpr uint32_t kConnected = 1;
// Bands of ordinals 72 and 145: 802.11a, 802.11b/g, all three.
inline constexpr uint32_t kBandA = 1, kBandBG = 5, kBandAll = 8;

// One adapter of the list that ordinal 27 hands out (the library keeps the list).
struct MUROC_ADAPTER_ENTRY {
    uint32_t handle;
    uint8_t reserved1[6];
    char guid[40];  // the adapter's GUID text, braced
    uint8_t reserved2[1190];
};
static_assert(sizeof(MUROC_ADAPTER_ENTRY) == 1240);
static_assert(offsetof(MUROC_ADAPTER_ENTRY, guid) == 10);

struct MUROC_ADAPTER_LIST {
    uint32_t count;
    MUROC_ADAPTER_ENTRY entries[1];  // count of them
};
static_assert(offsetof(MUROC_ADAPTER_LIST, entries) == 4);

// The profile in use (ordinal 33). Encryption and authentication in the library's numbering.
struct MUROC_CURRENT_PROFILE {
    uint8_t reserved1[4];
    char name[64];
    char ssid[52];
    uint32_t ieee8021x;  // nonzero: 802.1X in use
    uint8_t reserved2[4];
    uint32_t encryption;
    uint32_t authentication;
    uint8_t reserved3[8];
};
static_assert(sizeof(MUROC_CURRENT_PROFILE) == 144);
static_assert(offsetof(MUROC_CURRENT_PROFILE, ssid) == 68);
static_assert(offsetof(MUROC_CURRENT_PROFILE, ieee8021x) == 120);
static_assert(offsetof(MUROC_CURRENT_PROFILE, encryption) == 128);
static_assert(offsetof(MUROC_CURRENT_PROFILE, authentication) == 132);

// The adapter information (ordinal 49).
struct MUROC_ADAPTER_INFORMATION {
    uint32_t addressKnown;  // nonzero when the adapter has an address
    uint8_t reserved1[2420];
    char address[16];  // dotted text
    uint8_t reserved2[1208];
};
static_assert(sizeof(MUROC_ADAPTER_INFORMATION) == 3648);
static_assert(offsetof(MUROC_ADAPTER_INFORMATION, address) == 2424);

// The hardware revision (ordinal 50).
struct MUROC_HW_REVISION {
    uint8_t reserved1[16];
    uint16_t revision;
    uint8_t reserved2[6];
};
static_assert(sizeof(MUROC_HW_REVISION) == 24);
static_assert(offsetof(MUROC_HW_REVISION, revision) == 16);

// The signal (ordinal 82).
struct MUROC_SIGNAL {
    uint32_t level;      // 3 to 7
    uint32_t parameter;  // the RSSI, dBm
    uint32_t reserved[5];
};
static_assert(sizeof(MUROC_SIGNAL) == 28);

// The transmit power levels (ordinal 43).
struct MUROC_TX_POWER_LEVELS {
    uint32_t count;
    uint32_t values[5];
};
static_assert(sizeof(MUROC_TX_POWER_LEVELS) == 24);

struct INTEL_WLAN_PROFILE;

// The functions behind the ordinals. 0 is success unless a comment says otherwise.
using MurocGetApiVersionFn = uint32_t (*)(uint32_t* version);
using MurocGetAdapterListFn = uint32_t (*)(const MUROC_ADAPTER_LIST** list);
using MurocGetSettingFn = uint32_t (*)(uint32_t id, uint32_t* value);  // negative: failure
using MurocSetSettingFn = uint32_t (*)(uint32_t id, uint32_t value);
using MurocGetValueFn = uint32_t (*)(uint32_t handle, uint32_t* value);  // 34: negative is failure
using MurocSetValueFn = uint32_t (*)(uint32_t handle, uint32_t value);
using MurocGetSignalFn = uint32_t (*)(uint32_t handle, MUROC_SIGNAL* signal);
using MurocGetTxPowerLevelsFn = uint32_t (*)(uint32_t handle, MUROC_TX_POWER_LEVELS* levels);
using MurocGetAdapterInformationFn = uint32_t (*)(uint32_t handle, MUROC_ADAPTER_INFORMATION* info);
using MurocGetCurrentProfileFn = uint32_t (*)(uint32_t handle, MUROC_CURRENT_PROFILE* profile);
using MurocApplyProfileFn = uint32_t (*)(uint32_t handle, const INTEL_WLAN_PROFILE* profile, uint32_t all, uint32_t,
                                         uint32_t);
using MurocStopConnectionFn = uint32_t (*)(uint32_t handle);
using MurocRegisterFn = uint32_t (*)(uint32_t handle, uint32_t, uint32_t);
using MurocGetHardwareRevisionFn = uint32_t (*)(uint32_t handle, MUROC_HW_REVISION* revision);  // negative: failure

// A negative result, where the library's functions answer one for failure.
constexpr bool failedSigned(uint32_t result) { return int32_t(result) < 0; }

// ---- PfMgrApi

inline constexpr const char* kProfileLibrary = "PfMgrApi.dll";

enum PfStatus : uint32_t {
    kPfSuccess = 0x00043297,
    kPfFunctionError = 0x80043298,
    kPfProfileNotFound = 0x80043299,
    kPfNoMoreData = 0x8004329F,
    kPfExcludeExists = 0x800432AB,
    kPfExcludeAbsent = 0x800432AC,
    kPfInvalidParameter = 0x800432B1,
    kPfDatabaseInUse = 0x80043A9D,
    kPfProfileExists = 0x80043AA0,
};

inline constexpr uint32_t kNameBufferSize = 255;
inline constexpr uint32_t kExcludeBufferSize = 33;
inline constexpr uint32_t kPacAidSize = 64;
inline constexpr uint32_t kPacTextSize = 65;
inline constexpr uint32_t kOpenTimeout = 3000;

// The store's profile. Offsets are the record's; the back-end writes these fields after
// SetDefaults and leaves the rest as SetDefaults made it.
struct INTEL_WLAN_PROFILE {
    uint32_t header;
    char name[64];
    char ssid[36];
    uint8_t reserved1[40];
    uint32_t networkMode;  // 1 infrastructure, 2 ad hoc
    uint32_t reserved2;
    uint32_t authentication;  // 1 open, 2 shared, 3 WPA, 4 WPA-PSK, 5 WPA2, 6 WPA2-PSK
    uint32_t options;         // Cisco option bits
    uint32_t encryption;      // 1 none, 2/3 WEP 64/128, 4/5 CKIP 64/128, 6 TKIP, 7 AES
    uint16_t defaultKey;      // 1 to 4
    char defaultKeyText[34];
    uint32_t enabled;
    uint32_t credentialMode;  // M1
    uint32_t reserved3;
    uint32_t credentialPrompt;  // M2
    uint32_t ieee8021x;
    uint32_t eapType;  // 2 LEAP, 3 TLS, 4 TTLS, 5 PEAP, 6 SIM, 7 FAST
    char userName[60];
    char password[64];
    uint8_t reserved4[36];
    uint8_t clientCertificate[60];
    uint32_t clientCertificateLength;
    uint8_t rootCertificate[60];
    uint32_t rootCertificateLength;
    uint32_t validateServer;
    char server[64];
    uint32_t innerAuthentication;
    uint32_t innerType;  // 4 MSCHAPv2, 6 GTC, 7 TLS
    char secondText[64];
    uint32_t pskFormat;  // 0 hex digits, 1 pass phrase
    char pskHex[65];
    uint8_t reserved5[235];
    char passphrase[64];
    uint8_t reserved6[1100];
    char pacText1[65];
    char pacText2[65];
    uint8_t reserved7[64];
    uint8_t pacAid[18];
    uint32_t pacAidLength;
    uint32_t pacLess;
    uint8_t reserved8[300];
    uint32_t applyFlags;
    uint8_t reserved9[208];
    uint32_t wepFormat;  // 0 hex digits, 1 characters
    char hexKeys[4][27];
    char textKeys[4][64];
    uint8_t reserved10[58];
    char domain[50];
    uint32_t passwordLength;
    uint32_t reserved11;
    uint32_t passphraseLength;
    uint32_t pskHexLength;
    uint32_t hexKeyLengths[4];
    uint32_t textKeyLengths[4];
    uint32_t defaultKeyLength;
    uint32_t autoConnect;  // 0: only applied by hand
};
static_assert(sizeof(INTEL_WLAN_PROFILE) == 3384);
static_assert(offsetof(INTEL_WLAN_PROFILE, name) == 4);
static_assert(offsetof(INTEL_WLAN_PROFILE, ssid) == 68);
static_assert(offsetof(INTEL_WLAN_PROFILE, networkMode) == 144);
static_assert(offsetof(INTEL_WLAN_PROFILE, authentication) == 152);
static_assert(offsetof(INTEL_WLAN_PROFILE, options) == 156);
static_assert(offsetof(INTEL_WLAN_PROFILE, encryption) == 160);
static_assert(offsetof(INTEL_WLAN_PROFILE, defaultKey) == 164);
static_assert(offsetof(INTEL_WLAN_PROFILE, defaultKeyText) == 166);
static_assert(offsetof(INTEL_WLAN_PROFILE, enabled) == 200);
static_assert(offsetof(INTEL_WLAN_PROFILE, credentialMode) == 204);
static_assert(offsetof(INTEL_WLAN_PROFILE, credentialPrompt) == 212);
static_assert(offsetof(INTEL_WLAN_PROFILE, ieee8021x) == 216);
static_assert(offsetof(INTEL_WLAN_PROFILE, eapType) == 220);
static_assert(offsetof(INTEL_WLAN_PROFILE, userName) == 224);
static_assert(offsetof(INTEL_WLAN_PROFILE, password) == 284);
static_assert(offsetof(INTEL_WLAN_PROFILE, clientCertificate) == 384);
static_assert(offsetof(INTEL_WLAN_PROFILE, clientCertificateLength) == 444);
static_assert(offsetof(INTEL_WLAN_PROFILE, rootCertificate) == 448);
static_assert(offsetof(INTEL_WLAN_PROFILE, rootCertificateLength) == 508);
static_assert(offsetof(INTEL_WLAN_PROFILE, validateServer) == 512);
static_assert(offsetof(INTEL_WLAN_PROFILE, server) == 516);
static_assert(offsetof(INTEL_WLAN_PROFILE, innerAuthentication) == 580);
static_assert(offsetof(INTEL_WLAN_PROFILE, innerType) == 584);
static_assert(offsetof(INTEL_WLAN_PROFILE, secondText) == 588);
static_assert(offsetof(INTEL_WLAN_PROFILE, pskFormat) == 652);
static_assert(offsetof(INTEL_WLAN_PROFILE, pskHex) == 656);
static_assert(offsetof(INTEL_WLAN_PROFILE, passphrase) == 956);
static_assert(offsetof(INTEL_WLAN_PROFILE, pacText1) == 2120);
static_assert(offsetof(INTEL_WLAN_PROFILE, pacText2) == 2185);
static_assert(offsetof(INTEL_WLAN_PROFILE, pacAid) == 2314);
static_assert(offsetof(INTEL_WLAN_PROFILE, pacAidLength) == 2332);
static_assert(offsetof(INTEL_WLAN_PROFILE, pacLess) == 2336);
static_assert(offsetof(INTEL_WLAN_PROFILE, applyFlags) == 2640);
static_assert(offsetof(INTEL_WLAN_PROFILE, wepFormat) == 2852);
static_assert(offsetof(INTEL_WLAN_PROFILE, hexKeys) == 2856);
static_assert(offsetof(INTEL_WLAN_PROFILE, textKeys) == 2964);
static_assert(offsetof(INTEL_WLAN_PROFILE, domain) == 3278);
static_assert(offsetof(INTEL_WLAN_PROFILE, passwordLength) == 3328);
static_assert(offsetof(INTEL_WLAN_PROFILE, passphraseLength) == 3336);
static_assert(offsetof(INTEL_WLAN_PROFILE, pskHexLength) == 3340);
static_assert(offsetof(INTEL_WLAN_PROFILE, hexKeyLengths) == 3344);
static_assert(offsetof(INTEL_WLAN_PROFILE, textKeyLengths) == 3360);
static_assert(offsetof(INTEL_WLAN_PROFILE, defaultKeyLength) == 3376);
static_assert(offsetof(INTEL_WLAN_PROFILE, autoConnect) == 3380);

// The profile store. Every method answers a PfStatus; kPfSuccess is success. A manager is
// made and destroyed through the library's two factory functions, since a class cannot be
// imported from a library that is loaded at run time: its methods are reached through its
// table of virtual functions.
class CProfileMgr {
public:
    virtual uint32_t Open(uint32_t timeout) = 0;
    virtual uint32_t Close() = 0;
    virtual uint32_t SetDefaults(INTEL_WLAN_PROFILE& profile) = 0;
    virtual uint32_t Save(const INTEL_WLAN_PROFILE& profile, uint32_t scope) = 0;
    virtual uint32_t Delete(const char* name, uint32_t scope, uint32_t flag) = 0;
    virtual uint32_t GetFirstProfile(char* name, uint32_t size, uint32_t scope) = 0;
    virtual uint32_t GetNextProfile(char* name, uint32_t size, uint32_t scope) = 0;
    virtual uint32_t GetProfileToApply(const char* name, INTEL_WLAN_PROFILE& profile, uint32_t scope) = 0;
    virtual uint32_t AddToExcludeList(const char* ssid, uint32_t scope) = 0;
    virtual uint32_t RemoveFromExcludeList(const char* ssid, uint32_t scope) = 0;
    virtual uint32_t GetFirstExcludeEntry(char* ssid, uint32_t size) = 0;
    virtual uint32_t GetNextExcludeEntry(char* ssid, uint32_t size) = 0;
    virtual uint32_t GetPacCount(int32_t* count, uint32_t type) = 0;
    virtual uint32_t GetFirstPac(uint8_t* aid, uint32_t& aidLength, char* text1, uint32_t size1, char* text2,
                                 uint32_t size2, uint32_t type) = 0;
    virtual uint32_t GetNextPac(uint8_t* aid, uint32_t& aidLength, char* text1, uint32_t size1, char* text2,
                                uint32_t size2, uint32_t type) = 0;

protected:
    ~CProfileMgr() = default;  // destroyed by the library that made it
};

inline constexpr const char* kCreateProfileMgr = "PfMgrCreateProfileMgr";
inline constexpr const char* kDestroyProfileMgr = "PfMgrDestroyProfileMgr";
using PfMgrCreateFn = CProfileMgr* (*)();
using PfMgrDestroyFn = void (*)(CProfileMgr*);

}  // namespace intel
