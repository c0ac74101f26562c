#pragma once
// Our header of the chip maker's client library wcapi and its logon extension VdGinaEx, as the
// Atheros back-end uses them. The library hands out objects with virtual operations, reached
// from the API object of WcLoadAPI(nullptr); text crosses in the library's string WuStrBase,
// whose storage only the library's exported functions touch. Only what the back-end reads or
// writes of the profile data is laid out; the rest is the maker's and stays opaque.
//
// Every operation answers 0 on success, else one of the library's error values (kWc*).
#include <cstddef>
#include <cstdint>

namespace wcapi {

inline constexpr const char* kClientLibrary = "wcapi.dll";
inline constexpr const char* kLogonExtension = "VdGinaEx.dll";
// The logon extension's entry (by ordinal) and the record it fills; the text at its start
// is the logon credential the back-end uses.
inline constexpr uint32_t kLogonOrdinal = 1;
inline constexpr size_t kLogonRecordSize = 796;
using LogonCredentialsFn = uint32_t (*)(uint8_t* record);

// Error values of the library.
inline constexpr uint32_t kWcInvalidPointer = 1;
inline constexpr uint32_t kWcEndOfList = 3;
inline constexpr uint32_t kWcWrongParameter = 4;
inline constexpr uint32_t kWcNotSupported = 254;
inline constexpr uint32_t kWcStorageGeneral = 256;
inline constexpr uint32_t kWcStorageWrite = 258;
inline constexpr uint32_t kWcStorageDuplicate = 261;
inline constexpr uint32_t kWcGeneral = 0xFFFFFFFF;

// Connection codes of the adapter.
inline constexpr uint32_t kWcDisconnected = 500;
inline constexpr uint32_t kWcConnected = 501;
inline constexpr uint32_t kWcAuthenticating = 502;
inline constexpr uint32_t kWcAuthenticated = 701;
inline constexpr uint32_t kWcDisabled = 100;

// Link encryption values of the status record.
inline constexpr uint32_t kWcCipherNone = 0, kWcCipherWep = 1, kWcCipherAes = 2, kWcCipherCkip = 4, kWcCipherTkip = 5;

// Modes of SetActiveProfile.
inline constexpr uint32_t kActivateNormal = 0, kActivateDisabled = 2;

// The library's text: single-byte characters, NUL-terminated, in storage the library owns.
// The pointer is kept as bytes so that the record stays 4-byte aligned.
struct WuStrBase {
    uint32_t length;
    uint32_t capacity;
    uint8_t storage[8];
};
static_assert(sizeof(WuStrBase) == 16 && alignof(WuStrBase) == 4);

// The string functions the library exports, by these names.
extern "C" {
using WuStrBaseInitFn = void (*)(WuStrBase* s);
using WuStrBaseAssignFn = void (*)(WuStrBase* s, const char* text, uint32_t length);  // wipes the old text
using WuStrBaseTextFn = const char* (*)(const WuStrBase* s);                          // never null
using WuStrBaseFreeFn = void (*)(WuStrBase* s);                                       // wipes the text
}
inline constexpr const char* kWuStrBaseInit = "WuStrBaseInit";
inline constexpr const char* kWuStrBaseAssign = "WuStrBaseAssign";
inline constexpr const char* kWuStrBaseText = "WuStrBaseText";
inline constexpr const char* kWuStrBaseFree = "WuStrBaseFree";

// One profile's data, as GetDefaultProfileData hands it out and SetData takes it.
struct WC_PROFILE_DATA {
    WuStrBase name;
    WuStrBase ssid;
    uint8_t reserved1[84];
    uint32_t infrastructure;  // 1 infrastructure, 0 ad hoc
    uint32_t adhocWord120;
    uint8_t reserved2[12];
    uint32_t adhocBands;    // 31
    uint32_t adhocWord140;  // 1
    uint8_t reserved3[4];
    uint8_t adhocByte148;
    uint8_t reserved4[83];
    uint8_t ccxMixedCell;
    uint8_t encrypted;
    uint8_t wpa;
    uint8_t ieee8021x;
    int32_t defaultKey;  // 1 to 4, -1 none
    uint8_t hexKey;
    uint8_t reserved5[3];
    struct WepKey {
        WuStrBase text;
        uint32_t bits;
    } wepKeys[4];
    WuStrBase psk;
    uint32_t pskBits;
    WuStrBase cleared;
    uint32_t clearedBits;
    uint32_t securityMethod;  // 7 WEP or pre-shared key; EAP methods below
    uint32_t innerMethod;
    WuStrBase userName;
    WuStrBase password;
    uint32_t passwordBits;
    uint8_t reserved6[16];
    uint8_t logonCredentials;
    uint8_t reserved7[3];
    WuStrBase further;
    WuStrBase identity;
    WuStrBase leapPassword;
    uint32_t leapPasswordBits;
    WuStrBase clientCertificate;  // hash, upper-case hex
    WuStrBase serverCertificate;
    uint32_t gtcToken;
    uint8_t leapFlags[4];
    uint8_t reserved8[4];
    WuStrBase pacReference;
    uint8_t pacLess;
    uint8_t machineAuth;
    uint8_t reserved9[18];
    uint32_t wepMode;  // 3 for WEP
    uint8_t reserved10[12];
};
static_assert(sizeof(WC_PROFILE_DATA) == 576);
static_assert(offsetof(WC_PROFILE_DATA, ssid) == 16);
static_assert(offsetof(WC_PROFILE_DATA, infrastructure) == 116);
static_assert(offsetof(WC_PROFILE_DATA, adhocWord120) == 120);
static_assert(offsetof(WC_PROFILE_DATA, adhocBands) == 136);
static_assert(offsetof(WC_PROFILE_DATA, adhocWord140) == 140);
static_assert(offsetof(WC_PROFILE_DATA, adhocByte148) == 148);
static_assert(offsetof(WC_PROFILE_DATA, ccxMixedCell) == 232);
static_assert(offsetof(WC_PROFILE_DATA, ieee8021x) == 235);
static_assert(offsetof(WC_PROFILE_DATA, defaultKey) == 236);
static_assert(offsetof(WC_PROFILE_DATA, hexKey) == 240);
static_assert(offsetof(WC_PROFILE_DATA, wepKeys) == 244);
static_assert(offsetof(WC_PROFILE_DATA, wepKeys[1]) == 264);
static_assert(offsetof(WC_PROFILE_DATA, wepKeys[3].bits) == 320);
static_assert(offsetof(WC_PROFILE_DATA, psk) == 324);
static_assert(offsetof(WC_PROFILE_DATA, pskBits) == 340);
static_assert(offsetof(WC_PROFILE_DATA, cleared) == 344);
static_assert(offsetof(WC_PROFILE_DATA, clearedBits) == 360);
static_assert(offsetof(WC_PROFILE_DATA, securityMethod) == 364);
static_assert(offsetof(WC_PROFILE_DATA, innerMethod) == 368);
static_assert(offsetof(WC_PROFILE_DATA, userName) == 372);
static_assert(offsetof(WC_PROFILE_DATA, password) == 388);
static_assert(offsetof(WC_PROFILE_DATA, passwordBits) == 404);
static_assert(offsetof(WC_PROFILE_DATA, logonCredentials) == 424);
static_assert(offsetof(WC_PROFILE_DATA, further) == 428);
static_assert(offsetof(WC_PROFILE_DATA, identity) == 444);
static_assert(offsetof(WC_PROFILE_DATA, leapPassword) == 460);
static_assert(offsetof(WC_PROFILE_DATA, leapPasswordBits) == 476);
static_assert(offsetof(WC_PROFILE_DATA, clientCertificate) == 480);
static_assert(offsetof(WC_PROFILE_DATA, serverCertificate) == 496);
static_assert(offsetof(WC_PROFILE_DATA, gtcToken) == 512);
static_assert(offsetof(WC_PROFILE_DATA, leapFlags) == 516);
static_assert(offsetof(WC_PROFILE_DATA, pacReference) == 524);
static_assert(offsetof(WC_PROFILE_DATA, pacLess) == 540);
static_assert(offsetof(WC_PROFILE_DATA, machineAuth) == 541);
static_assert(offsetof(WC_PROFILE_DATA, wepMode) == 560);

// The link's status record.
struct WC_LINK_STATUS {
    uint32_t supported;   // 0: the adapter cannot answer the query
    uint32_t encryption;  // kWcCipher*
    uint8_t reserved[24];
};
static_assert(sizeof(WC_LINK_STATUS) == 32);

// Objects handed out by Get*/Create*/Open* with an out pointer are the caller's until
// Release; those answered by value stay their owner's.
class IWcProfile {
public:
    virtual uint32_t GetName(WuStrBase* name) = 0;
    virtual uint32_t SetData(const WC_PROFILE_DATA* data) = 0;
    virtual void Release() = 0;

protected:
    ~IWcProfile() = default;
};

class IWcProfileStore {
public:
    virtual uint32_t GetProfileCount(uint32_t* count) = 0;
    virtual uint32_t RefreshFromStorage() = 0;
    virtual uint32_t GetFirstProfile(IWcProfile** profile) = 0;
    virtual uint32_t GetNextProfile(IWcProfile** profile) = 0;
    virtual uint32_t GetProfileByName(const WuStrBase* name, IWcProfile** profile) = 0;
    virtual uint32_t CreateProfile(const WuStrBase* name, IWcProfile** profile) = 0;
    // The data of a new profile; handed back with ReleaseProfileData, which wipes it.
    virtual uint32_t GetDefaultProfileData(WC_PROFILE_DATA** data) = 0;
    virtual void ReleaseProfileData(WC_PROFILE_DATA* data) = 0;
    virtual uint32_t DeleteProfile(IWcProfile* profile) = 0;

protected:
    ~IWcProfileStore() = default;
};

class IWcProfileControl {
public:
    virtual uint32_t GetActiveProfileName(WuStrBase* name) = 0;
    virtual uint32_t SetActiveProfile(IWcProfile* profile, uint32_t mode) = 0;
    virtual uint32_t GetProfileDisableStatus(IWcProfile* profile, uint32_t* disabled) = 0;

protected:
    ~IWcProfileControl() = default;
};

class IWcLinkState {
public:
    virtual uint32_t GetConnectionState(uint32_t* state) = 0;  // 1 connected
    virtual uint32_t GetCurrentSsid(WuStrBase* ssid) = 0;
    virtual uint32_t GetStatus(WC_LINK_STATUS* status) = 0;
    virtual uint32_t SetOid(uint32_t oid, void* data, uint32_t length) = 0;

protected:
    ~IWcLinkState() = default;
};

class IWcAdapter {
public:
    virtual IWcProfileControl* GetProfileControl() = 0;
    virtual IWcLinkState* GetLinkState() = 0;
    virtual uint32_t GetConnectionStatus(uint32_t* code) = 0;  // kWc* connection codes
    virtual void Release() = 0;

protected:
    ~IWcAdapter() = default;
};

class IWcAdapterManager {
public:
    virtual uint32_t GetAdapterCount(uint32_t* count) = 0;
    virtual uint32_t GetAdapter(uint32_t index, IWcAdapter** adapter) = 0;

protected:
    ~IWcAdapterManager() = default;
};

class IWcPacStore {
public:
    virtual uint32_t GetPACCount(uint32_t* count) = 0;
    virtual uint32_t GetFirstPACName(WuStrBase* name) = 0;
    virtual uint32_t GetNextPACName(WuStrBase* name) = 0;
    virtual void Close() = 0;  // also frees the object

protected:
    ~IWcPacStore() = default;
};

class IWcUtilities {
public:
    virtual uint32_t OpenFastPACStore(IWcPacStore** store) = 0;

protected:
    ~IWcUtilities() = default;
};

// A manager the back-end only needs to be there.
class IWcManager {
protected:
    ~IWcManager() = default;
};

class IWcApi {
public:
    virtual IWcAdapterManager* GetAdapterManager() = 0;
    virtual IWcProfileStore* GetProfileStore() = 0;
    virtual IWcUtilities* GetUtilities() = 0;
    virtual IWcManager* GetEventManager() = 0;
    virtual IWcManager* GetPolicyManager() = 0;
    virtual IWcManager* GetDiagnosticsManager() = 0;
    virtual uint32_t GetLastError() = 0;
    virtual void Release() = 0;

protected:
    ~IWcApi() = default;
};

extern "C" {
using WcLoadAPIFn = IWcApi* (*)(void* reserved);
}
inline constexpr const char* kWcLoadAPI = "WcLoadAPI";

}  // namespace wcapi
