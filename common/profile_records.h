#pragma once
// A profile: the basic record and the security record, 120 + 960 bytes, exchanged
// whole between every library, the programs, the profile files and the service's pipes.
// The layouts are binary formats (little-endian, no padding but what is spelled out).
#include <cstddef>
#include <cstdint>

#include "common/export.h"

// IP settings of a profile, and the record of GetIpInfo/SetIpInfo.
// An address whose first byte is 0 counts as empty.
struct IP_INFO {
    uint32_t dhcp;  // obtain the address automatically
    uint8_t address[4], mask[4], gateway[4];
    uint32_t dnsAuto;
    uint8_t dns1[4], dns2[4];
    uint32_t winsAuto;
    uint8_t wins1[4], wins2[4];
    uint32_t reserved;
};
static_assert(sizeof(IP_INFO) == 44);
static_assert(offsetof(IP_INFO, address) == 4);
static_assert(offsetof(IP_INFO, mask) == 8);
static_assert(offsetof(IP_INFO, gateway) == 12);
static_assert(offsetof(IP_INFO, dnsAuto) == 16);
static_assert(offsetof(IP_INFO, dns1) == 20);
static_assert(offsetof(IP_INFO, dns2) == 24);
static_assert(offsetof(IP_INFO, winsAuto) == 28);
static_assert(offsetof(IP_INFO, wins1) == 32);
static_assert(offsetof(IP_INFO, wins2) == 36);
static_assert(offsetof(IP_INFO, reserved) == 40);

// A WEP key, or in slot 0 the pre-shared key. Length 0: the slot is empty.
struct KEY_SLOT {
    uint32_t length;
    char key[68];
};
static_assert(sizeof(KEY_SLOT) == 72);
static_assert(offsetof(KEY_SLOT, key) == 4);

// A certificate in a store: its SHA-1 hash in the first 20 bytes. Length 20 for a
// chosen certificate; 0 with a zero hash for none; 0xFFFFFFFF in a root identity
// means that the server's certificate is not checked.
struct CERT_ID {
    uint8_t hash[32];
    uint32_t length;
};
static_assert(sizeof(CERT_ID) == 36);
static_assert(offsetof(CERT_ID, length) == 32);

// A certificate identity at the start of a 100-byte slot; the rest stays 0.
struct CERT_SLOT {
    CERT_ID id;
    uint8_t unused[64];
};
static_assert(sizeof(CERT_SLOT) == 100);

// One EAP-FAST PAC, as the back-ends list them and as a profile keeps it.
struct PAC_ENTRY {
    uint8_t aid[64];
    uint32_t aidLength;
    char text1[65];
    char text2[65];
    uint8_t padding[2];
};
static_assert(sizeof(PAC_ENTRY) == 200);
static_assert(offsetof(PAC_ENTRY, aidLength) == 64);
static_assert(offsetof(PAC_ENTRY, text1) == 68);
static_assert(offsetof(PAC_ENTRY, text2) == 133);
static_assert(offsetof(PAC_ENTRY, padding) == 198);

// The 596 bytes of EAP type data, one layout per EAP type. Bytes a type does not
// use stay 0. Offsets in the asserts are those of the whole EAP_INFO record.
struct EAP_TLS_DATA {  // type 1
    uint32_t source;
    CERT_SLOT client;
    uint32_t clientOption;
    char userName[64];
    CERT_SLOT root;
    char server[257];
    uint8_t unused[67];
};
struct PEAP_MSCHAPV2_DATA {  // type 2
    uint32_t source;
    char userName[64];
    char password[64];
    char domain[20];
    char secondText[64];
    CERT_SLOT root;
    char server[257];
    uint8_t padding[3];
    uint32_t typeOption;
    uint8_t unused[16];
};
struct PEAP_TLS_DATA {  // type 3
    uint32_t source;
    CERT_ID client;
    CERT_ID issuer;  // of the client certificate; shares the client's 100-byte slot
    uint8_t slotRest[28];
    uint32_t clientOption;
    char userName[64];
    char secondText[64];
    CERT_SLOT root;
    char server[257];
    uint8_t unused[3];
};
struct EAP_TTLS_DATA {  // type 4
    uint32_t source;
    char userName[64];
    char password[64];
    char domain[20];
    char secondText[64];
    CERT_SLOT root;
    char server[257];
    uint8_t unused[23];
};
struct LEAP_DATA {  // type 5
    uint32_t source;
    char userName[64];
    char password[64];
    char domain[20];
    uint32_t typeOption;
    uint8_t unused[440];
};
struct EAP_FAST_DATA {  // type 6
    uint32_t source;
    char userName[64];
    char password[64];
    char domain[20];
    uint32_t pacLess;
    PAC_ENTRY pac;
    uint32_t typeOption;
    uint8_t unused[236];
};
struct PEAP_GTC_DATA {  // type 7
    uint32_t source;
    uint32_t typeOption;
    char userName[64];
    char password[64];
    char domain[20];
    char secondText[64];
    CERT_SLOT root;
    char server[257];
    uint8_t unused[19];
};
struct EAP_SIM_DATA {  // type 8: no credential source
    uint32_t unused0;
    uint32_t typeOption;
    char userName[64];
    uint8_t unused[524];
};

union EAP_TYPE_DATA {
    uint8_t raw[596];
    EAP_TLS_DATA tls;
    PEAP_MSCHAPV2_DATA peapMschapv2;
    PEAP_TLS_DATA peapTls;
    EAP_TTLS_DATA ttls;
    LEAP_DATA leap;
    EAP_FAST_DATA fast;
    PEAP_GTC_DATA peapGtc;
    EAP_SIM_DATA sim;
};
static_assert(sizeof(EAP_TYPE_DATA) == 596);
static_assert(sizeof(EAP_TLS_DATA) == 596 && sizeof(PEAP_MSCHAPV2_DATA) == 596 && sizeof(PEAP_TLS_DATA) == 596 &&
              sizeof(EAP_TTLS_DATA) == 596 && sizeof(LEAP_DATA) == 596 && sizeof(EAP_FAST_DATA) == 596 &&
              sizeof(PEAP_GTC_DATA) == 596 && sizeof(EAP_SIM_DATA) == 596);

// The IEEE 802.1X/EAP block, record bytes 340 to 959. The EAP dialogs work on a copy of it.
struct EAP_BLOCK {
    uint32_t ieee8021x;       // 802.1X on
    uint32_t machineAuth;     // authenticate as computer
    uint32_t guestAuth;       // authenticate as guest
    uint32_t eapType;         // 1 to 8, 0 when none is chosen
    uint32_t typeDataLength;  // 596
    EAP_TYPE_DATA typeData;
    uint32_t trailing;  // kept with the block, not interpreted
};
static_assert(sizeof(EAP_BLOCK) == 620);
static_assert(offsetof(EAP_BLOCK, eapType) == 12);
static_assert(offsetof(EAP_BLOCK, typeDataLength) == 16);
static_assert(offsetof(EAP_BLOCK, typeData) == 20);
static_assert(offsetof(EAP_BLOCK, trailing) == 616);

// The security record.
struct EAP_INFO {
    IP_INFO ip;
    uint32_t defaultKey;  // 0 to 3: the WEP key slot that is transmitted with
    KEY_SLOT keys[4];
    uint32_t reserved;  // kept and copied, not interpreted
    EAP_BLOCK eap;
};
static_assert(sizeof(EAP_INFO) == 960);
static_assert(offsetof(EAP_INFO, defaultKey) == 44);
static_assert(offsetof(EAP_INFO, keys) == 48);
static_assert(offsetof(EAP_INFO, keys[3]) == 48 + 3 * 72);
static_assert(offsetof(EAP_INFO, reserved) == 336);
static_assert(offsetof(EAP_INFO, eap) == 340);
static_assert(offsetof(EAP_INFO, eap.ieee8021x) == 340);
static_assert(offsetof(EAP_INFO, eap.machineAuth) == 344);
static_assert(offsetof(EAP_INFO, eap.guestAuth) == 348);
static_assert(offsetof(EAP_INFO, eap.eapType) == 352);
static_assert(offsetof(EAP_INFO, eap.typeDataLength) == 356);
static_assert(offsetof(EAP_INFO, eap.typeData) == 360);
static_assert(offsetof(EAP_INFO, eap.trailing) == 956);

static_assert(offsetof(EAP_INFO, eap.typeData.tls.source) == 360);
static_assert(offsetof(EAP_INFO, eap.typeData.tls.client) == 364);
static_assert(offsetof(EAP_INFO, eap.typeData.tls.clientOption) == 464);
static_assert(offsetof(EAP_INFO, eap.typeData.tls.userName) == 468);
static_assert(offsetof(EAP_INFO, eap.typeData.tls.root) == 532);
static_assert(offsetof(EAP_INFO, eap.typeData.tls.root.id.length) == 564);
static_assert(offsetof(EAP_INFO, eap.typeData.tls.server) == 632);

static_assert(offsetof(EAP_INFO, eap.typeData.peapMschapv2.userName) == 364);
static_assert(offsetof(EAP_INFO, eap.typeData.peapMschapv2.password) == 428);
static_assert(offsetof(EAP_INFO, eap.typeData.peapMschapv2.domain) == 492);
static_assert(offsetof(EAP_INFO, eap.typeData.peapMschapv2.secondText) == 512);
static_assert(offsetof(EAP_INFO, eap.typeData.peapMschapv2.root) == 576);
static_assert(offsetof(EAP_INFO, eap.typeData.peapMschapv2.root.id.length) == 608);
static_assert(offsetof(EAP_INFO, eap.typeData.peapMschapv2.server) == 676);
static_assert(offsetof(EAP_INFO, eap.typeData.peapMschapv2.typeOption) == 936);

static_assert(offsetof(EAP_INFO, eap.typeData.peapTls.client) == 364);
static_assert(offsetof(EAP_INFO, eap.typeData.peapTls.issuer) == 400);
static_assert(offsetof(EAP_INFO, eap.typeData.peapTls.issuer.length) == 432);
static_assert(offsetof(EAP_INFO, eap.typeData.peapTls.clientOption) == 464);
static_assert(offsetof(EAP_INFO, eap.typeData.peapTls.userName) == 468);
static_assert(offsetof(EAP_INFO, eap.typeData.peapTls.secondText) == 532);
static_assert(offsetof(EAP_INFO, eap.typeData.peapTls.root) == 596);
static_assert(offsetof(EAP_INFO, eap.typeData.peapTls.root.id.length) == 628);
static_assert(offsetof(EAP_INFO, eap.typeData.peapTls.server) == 696);

static_assert(offsetof(EAP_INFO, eap.typeData.ttls.userName) == 364);
static_assert(offsetof(EAP_INFO, eap.typeData.ttls.password) == 428);
static_assert(offsetof(EAP_INFO, eap.typeData.ttls.domain) == 492);
static_assert(offsetof(EAP_INFO, eap.typeData.ttls.secondText) == 512);
static_assert(offsetof(EAP_INFO, eap.typeData.ttls.root) == 576);
static_assert(offsetof(EAP_INFO, eap.typeData.ttls.server) == 676);

static_assert(offsetof(EAP_INFO, eap.typeData.leap.userName) == 364);
static_assert(offsetof(EAP_INFO, eap.typeData.leap.password) == 428);
static_assert(offsetof(EAP_INFO, eap.typeData.leap.domain) == 492);
static_assert(offsetof(EAP_INFO, eap.typeData.leap.typeOption) == 512);

static_assert(offsetof(EAP_INFO, eap.typeData.fast.userName) == 364);
static_assert(offsetof(EAP_INFO, eap.typeData.fast.password) == 428);
static_assert(offsetof(EAP_INFO, eap.typeData.fast.domain) == 492);
static_assert(offsetof(EAP_INFO, eap.typeData.fast.pacLess) == 512);
static_assert(offsetof(EAP_INFO, eap.typeData.fast.pac) == 516);
static_assert(offsetof(EAP_INFO, eap.typeData.fast.typeOption) == 716);

static_assert(offsetof(EAP_INFO, eap.typeData.peapGtc.typeOption) == 364);
static_assert(offsetof(EAP_INFO, eap.typeData.peapGtc.userName) == 368);
static_assert(offsetof(EAP_INFO, eap.typeData.peapGtc.password) == 432);
static_assert(offsetof(EAP_INFO, eap.typeData.peapGtc.domain) == 496);
static_assert(offsetof(EAP_INFO, eap.typeData.peapGtc.secondText) == 516);
static_assert(offsetof(EAP_INFO, eap.typeData.peapGtc.root) == 580);
static_assert(offsetof(EAP_INFO, eap.typeData.peapGtc.server) == 680);

static_assert(offsetof(EAP_INFO, eap.typeData.sim.typeOption) == 364);
static_assert(offsetof(EAP_INFO, eap.typeData.sim.userName) == 368);

// The basic record.
struct BASICPROFILE_INFO {
    uint32_t recordSize;    // 1080, the size of the record pair
    uint32_t modeChkFlags;  // modeCheckFlags() plus the store's duplicate marks
    uint32_t profileId;     // 0 until the profile is stored
    char name[36];          // at most 32 characters and the NUL
    uint32_t icon;
    uint32_t newProfile;  // 1 in every profile the system creates; nothing reads it
    uint32_t kind;
    char ssid[36];
    uint32_t adhoc;  // 0 infrastructure, 1 IBSS
    uint32_t authentication;
    uint32_t encryption;
    uint32_t manual;        // nonzero: never applied automatically
    uint32_t securitySize;  // 960
    uint32_t reserved;
};
static_assert(sizeof(BASICPROFILE_INFO) == 120);
static_assert(offsetof(BASICPROFILE_INFO, modeChkFlags) == 4);
static_assert(offsetof(BASICPROFILE_INFO, profileId) == 8);
static_assert(offsetof(BASICPROFILE_INFO, name) == 12);
static_assert(offsetof(BASICPROFILE_INFO, icon) == 48);
static_assert(offsetof(BASICPROFILE_INFO, newProfile) == 52);
static_assert(offsetof(BASICPROFILE_INFO, kind) == 56);
static_assert(offsetof(BASICPROFILE_INFO, ssid) == 60);
static_assert(offsetof(BASICPROFILE_INFO, adhoc) == 96);
static_assert(offsetof(BASICPROFILE_INFO, authentication) == 100);
static_assert(offsetof(BASICPROFILE_INFO, encryption) == 104);
static_assert(offsetof(BASICPROFILE_INFO, manual) == 108);
static_assert(offsetof(BASICPROFILE_INFO, securitySize) == 112);
static_assert(offsetof(BASICPROFILE_INFO, reserved) == 116);

// The record pair of the profile files. Arrays of profiles across function
// boundaries are two parallel arrays instead (all basic records, then all security records).
struct PROFILE_PAIR {
    BASICPROFILE_INFO basic;
    EAP_INFO ext;
};
static_assert(sizeof(PROFILE_PAIR) == 1080);
static_assert(offsetof(PROFILE_PAIR, ext) == 120);

namespace vdlan {

inline constexpr uint32_t kRecordPairSize = sizeof(PROFILE_PAIR);
inline constexpr uint32_t kSecurityRecordSize = sizeof(EAP_INFO);
inline constexpr uint32_t kEapTypeDataSize = sizeof(EAP_TYPE_DATA);
inline constexpr uint32_t kCertUnchecked = 0xFFFFFFFF;  // CERT_ID::length of a root that is not checked

// Profile ids: bits 12 to 15 name the store.
inline constexpr uint32_t kIdStoreMask = 0xF000;
inline constexpr uint32_t kIdMachineStore = 0x1000;  // shared and local profiles, 0x1001 onwards
inline constexpr uint32_t kIdUserStore = 0x2000;     // personal profiles, 0x2001 onwards
inline constexpr uint32_t kIdNumberMask = 0x0FFF;
// The store an id belongs to: 0x1 in bits 12 to 15 is the machine store, anything else the user's.
constexpr bool inMachineStore(uint32_t profileId) { return (profileId & kIdStoreMask) == kIdMachineStore; }

enum ProfileKind : uint32_t {
    kKindShared = 1,    // every user's; written by administrators; machine store
    kKindPersonal = 2,  // one user's; user store
    kKindLocal = 3,     // machine store
};

// NDIS 802.11 authentication modes, and the two automatic ones of the system.
enum Authentication : uint32_t {
    kAuthOpen = 0,
    kAuthShared = 1,
    kAuthAutoSwitch = 2,  // open or shared key
    kAuthWpa = 3,
    kAuthWpaPsk = 4,
    kAuthWpaNone = 5,  // ad hoc
    kAuthWpa2 = 6,
    kAuthWpa2Psk = 7,
    kAuthWpaAuto = 100,     // WPA or WPA2
    kAuthWpaPskAuto = 101,  // WPA-PSK or WPA2-PSK
};

// NDIS 802.11 encryption status values in use, and the two of the system.
enum Encryption : uint32_t {
    kEncWep = 0,
    kEncNone = 1,
    kEncTkip = 4,
    kEncAes = 6,
    kEncTkipAesAuto = 8,
    kEncCkip = 9,
};

enum EapType : uint32_t {
    kEapNone = 0,
    kEapTls = 1,
    kEapPeapMschapv2 = 2,
    kEapPeapTls = 3,
    kEapTtls = 4,
    kEapLeap = 5,
    kEapFast = 6,
    kEapPeapGtc = 7,
    kEapSim = 8,
};

// Credential sources of EAP types 1 to 7: 1 and 2 for the certificate types,
// 3 to 5 for the password types.
enum CredentialSource : uint32_t {
    kSourceNone = 0,
    kSourceSmartCard = 1,
    kSourceCertificate = 2,  // a client certificate, which must then be chosen
    kSourceLogonUser = 3,    // needs the single sign-on component
    kSourceUserInput = 4,
    kSourceStatic = 5,  // the stored user name and password
};

// Mode-check flags at BASICPROFILE_INFO::modeChkFlags: which back-ends can carry a profile.
enum ModeCheckFlag : uint32_t {
    kChkWpa = 0x0001,            // WPA family authentication
    kChkWpa2 = 0x0002,           // WPA2 family authentication
    kChkLongKey = 0x0010,        // a 16- or 32-character key, carried only by the Atheros back-end
    kChkVendorEap = 0x0100,      // CKIP, or EAP-TTLS, LEAP, EAP-FAST or PEAP-GTC
    kChkPeapTlsOrSim = 0x0200,   // PEAP-TLS or EAP-SIM
    kChkSource = 0x0400,         // a credential source the Atheros back-end cannot use
    kChkCertificate = 0x0800,    // unchecked server or missing client certificate: WZC only
    kChkDuplicateSsid = 0x1000,  // a personal profile with a shared profile's SSID and ad hoc flag
    kChkDuplicateName = 0x2000,  // a personal profile with a shared profile's name
};
inline constexpr uint32_t kChkComputed = 0x0FFF;  // the bits modeCheckFlags answers
inline constexpr uint32_t kChkDuplicateMarks = kChkDuplicateSsid | kChkDuplicateName;

// An 802.1X profile: 802.1X on and an authentication without a pre-shared key.
VDLANCMN_API bool is8021xProfile(const BASICPROFILE_INFO& basic, const EAP_INFO& ext);

// The mode-check flags 0x0001 to 0x0800 of a profile; the duplicate marks are not
// part of the answer. Pure: the records are not changed.
VDLANCMN_API uint32_t modeCheckFlags(const BASICPROFILE_INFO& basic, const EAP_INFO& ext);

}  // namespace vdlan
