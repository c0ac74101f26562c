#pragma once
// The contract of the chip back-ends (vdchip00, vdchip01, vdchip02): plain functions whose
// names begin with "Ven", bound by name, the vendor extras that the back-ends export beside
// them, and the records that cross it. The layouts cross library and process boundaries
// (little-endian, no padding but what is spelled out). A back-end includes this header, so
// its definitions are checked against the declarations that the binding takes its types from.
#include <cstddef>
#include <cstdint>

#include "common/profile_records.h"
#include "netmgmt/connection_details.h"

// The adapter status of StatusCheck; a back-end's VenGetStatus writes securityState only.
struct STATUS_RECORD {
    uint32_t connected;
    uint32_t linkSpeed;  // kbit/s
    int32_t rssi;        // dBm
    uint32_t framesSent;
    uint32_t framesReceived;
    uint32_t securityState;  // SecurityState
    uint32_t networkType;    // 0 unknown, 1 802.11b, 2 802.11g, 3 802.11a
    uint32_t channel;
    uint32_t addressState;  // AddressState
};
static_assert(sizeof(STATUS_RECORD) == 36);
static_assert(offsetof(STATUS_RECORD, rssi) == 8);
static_assert(offsetof(STATUS_RECORD, securityState) == 20);
static_assert(offsetof(STATUS_RECORD, addressState) == 32);

namespace vdlan {

enum SecurityState : uint32_t {
    kSecurityUnknown = 0,
    kSecurityNone = 1,  // also: not connected
    kSecurityEncrypted = 2,
    kSecurityAuthenticating = 3,
    kSecurityAuthenticated = 4,  // encrypted and the client authenticated
};
// What a back-end that cannot tell may write; read as unknown.
inline constexpr uint32_t kSecurityInvalid = 0xFFFFFFFF;

enum AddressState : uint32_t { kAddressOk = 0, kAddressAutoPrivate = 1, kAddressNone = 2 };

// VenChangeConfig commands. A back-end answers a command it does not know with 0.
enum VenConfigCommand : uint32_t {
    kConfigCcx = 0,          // CCX_OPTION, 12 bytes
    kConfigUtility = 1,      // u32 1
    kConfigWzcControl = 3,   // VEN_ADAPTER_CONFIG with the WZC control flag
    kConfigControlMode = 5,  // VEN_ADAPTER_CONFIG with control mode and vendor
};

}  // namespace vdlan

// The data of commands 3 and 5: the adapter widened to UTF-16, NUL-terminated, zero-filled.
struct VEN_ADAPTER_CONFIG {
    char16_t adapter[40];
    uint32_t value1;  // command 3: the WZC control flag; command 5: the control mode
    uint32_t value2;  // command 3: 0; command 5: the vendor number
};
static_assert(sizeof(VEN_ADAPTER_CONFIG) == 88);
static_assert(offsetof(VEN_ADAPTER_CONFIG, value1) == 80);
static_assert(offsetof(VEN_ADAPTER_CONFIG, value2) == 84);

// The radio switch that the extras objects send through the service back-end's
// SvcEnableAdapter.
struct SVC_ADAPTER_ENABLE {
    char16_t adapter[40];
    uint32_t on;
};
static_assert(sizeof(SVC_ADAPTER_ENABLE) == 84);
static_assert(offsetof(SVC_ADAPTER_ENABLE, on) == 80);

// The record of SvcParamAdapter. The value's v bytes (text: and its NUL) start at offset 356;
// the record travels as v + 359 bytes.
struct SVC_ADAPTER_PARAM {
    char16_t adapter[40];
    uint32_t word1;  // set by the caller
    uint32_t word2;
    char16_t name[130];  // NUL-terminated
    uint32_t valueType;  // 1 text, 4 number
    uint32_t valueLength;
    uint8_t value[4];
};
static_assert(offsetof(SVC_ADAPTER_PARAM, word1) == 80);
static_assert(offsetof(SVC_ADAPTER_PARAM, name) == 88);
static_assert(offsetof(SVC_ADAPTER_PARAM, valueType) == 348);
static_assert(offsetof(SVC_ADAPTER_PARAM, valueLength) == 352);
static_assert(offsetof(SVC_ADAPTER_PARAM, value) == 356);

namespace vdlan {
inline constexpr uint32_t kAdapterParamFixed = 359;
}

extern "C" {

// The contract, in the table's slot order. VenWriteInfolog is optional.
uint32_t VenInitialize(const char* adapter, uint32_t vendor, uint32_t controlMode);
uint32_t VenRelease();
uint32_t VenGetStatus(STATUS_RECORD* status);
uint32_t VenWriteProfile(uint32_t count, const BASICPROFILE_INFO* basics, const EAP_INFO* exts);
uint32_t VenActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext);
uint32_t VenReActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext);
uint32_t VenAddProfile(uint32_t position, const BASICPROFILE_INFO* basic, const EAP_INFO* ext);
uint32_t VenRemoveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext);
uint32_t VenIsSsoInstall();
uint32_t VenIsSimInstall();
uint32_t VenChangeConfig(uint32_t command, uint32_t size, void* data);
uint32_t VenGetPacList(uint32_t* count, PAC_ENTRY* entries);
uint32_t VenWriteInfolog();
// Exported beside the contract; the table does not bind it.
uint32_t VenSetUserInfo(const void* user, const void* password);

// The service extras of vdchip00, bound by every vendor extras object.
uint32_t SvcEnableAdapter(const SVC_ADAPTER_ENABLE* record);
uint32_t SvcParamAdapter(const SVC_ADAPTER_PARAM* record);

// The Intel extras of vdchip01.
uint32_t IntelFuncInitialize(const char* adapter);
uint32_t IntelGetRadioStatus(uint32_t* on);
uint32_t IntelGetRadioHwStatus(uint32_t* on, uint32_t flag);
uint32_t IntelChangeRf(uint32_t on);
uint32_t IntelGetDetailInfo(CONNECTION_DETAILS* details);
uint32_t IntelSetRadioBand(uint32_t mode);
uint32_t IntelGetRadioBand(uint32_t* mode);
uint32_t IntelGetAssociate(uint32_t* value);
uint32_t IntelAddExcludeList(const BASICPROFILE_INFO* basic);
uint32_t IntelGet5gSupport(uint32_t* answer);
uint32_t IntelGetSignalParam(int32_t* rssi);
uint32_t IntelGetAPI();

// The Atheros extras of vdchip02.
uint32_t AtherosGetDetailInfo(CONNECTION_DETAILS* details);
uint32_t AtherosGetActiveProfileName(char* name);
uint32_t AtherosActiveDefaultProfile(uint32_t unused);

}  // extern "C"

using VenInitializeFn = decltype(&VenInitialize);
using VenReleaseFn = decltype(&VenRelease);
using VenGetStatusFn = decltype(&VenGetStatus);
using VenWriteProfileFn = decltype(&VenWriteProfile);
using VenActiveProfileFn = decltype(&VenActiveProfile);
using VenReActiveProfileFn = decltype(&VenReActiveProfile);
using VenAddProfileFn = decltype(&VenAddProfile);
using VenRemoveProfileFn = decltype(&VenRemoveProfile);
using VenIsSsoInstallFn = decltype(&VenIsSsoInstall);
using VenIsSimInstallFn = decltype(&VenIsSimInstall);
using VenChangeConfigFn = decltype(&VenChangeConfig);
using VenGetPacListFn = decltype(&VenGetPacList);
using VenWriteInfologFn = decltype(&VenWriteInfolog);

// The bound entries, in slot order. The first twelve are required; VenWriteInfolog is optional.
struct VEN_TABLE {
    VenInitializeFn VenInitialize;
    VenReleaseFn VenRelease;
    VenGetStatusFn VenGetStatus;
    VenWriteProfileFn VenWriteProfile;
    VenActiveProfileFn VenActiveProfile;
    VenReActiveProfileFn VenReActiveProfile;
    VenAddProfileFn VenAddProfile;
    VenRemoveProfileFn VenRemoveProfile;
    VenIsSsoInstallFn VenIsSsoInstall;
    VenIsSimInstallFn VenIsSimInstall;
    VenChangeConfigFn VenChangeConfig;
    VenGetPacListFn VenGetPacList;
    VenWriteInfologFn VenWriteInfolog;
};
