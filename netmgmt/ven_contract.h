#pragma once
// The contract of the chip back-ends (vdchip00, vdchip01, vdchip02): plain functions whose
// names begin with "Ven", bound by name, and the records that cross it. The layouts cross
// library and process boundaries (little-endian, no padding but what is spelled out).
#include <cstddef>
#include <cstdint>

#include "common/profile_records.h"

extern "C" {
using VenInitializeFn = uint32_t (*)(const char* adapter, uint32_t vendor, uint32_t controlMode);
using VenReleaseFn = uint32_t (*)();
using VenGetStatusFn = uint32_t (*)(struct STATUS_RECORD* status);
using VenWriteProfileFn = uint32_t (*)(uint32_t count, const BASICPROFILE_INFO* basics, const EAP_INFO* exts);
using VenActiveProfileFn = uint32_t (*)(const BASICPROFILE_INFO* basic, const EAP_INFO* ext);
using VenReActiveProfileFn = uint32_t (*)(const BASICPROFILE_INFO* basic, const EAP_INFO* ext);
using VenAddProfileFn = uint32_t (*)(uint32_t position, const BASICPROFILE_INFO* basic, const EAP_INFO* ext);
using VenRemoveProfileFn = uint32_t (*)(const BASICPROFILE_INFO* basic, const EAP_INFO* ext);
using VenIsSsoInstallFn = uint32_t (*)();
using VenIsSimInstallFn = uint32_t (*)();
using VenChangeConfigFn = uint32_t (*)(uint32_t command, uint32_t size, void* data);
using VenGetPacListFn = uint32_t (*)(uint32_t* count, PAC_ENTRY* entries);
using VenWriteInfologFn = uint32_t (*)();
}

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
    uint32_t addressState;   // AddressState
};
static_assert(sizeof(STATUS_RECORD) == 36);
static_assert(offsetof(STATUS_RECORD, rssi) == 8);
static_assert(offsetof(STATUS_RECORD, securityState) == 20);
static_assert(offsetof(STATUS_RECORD, addressState) == 32);

namespace vdlan {

enum SecurityState : uint32_t {
    kSecurityUnknown = 0,
    kSecurityNone = 1,           // also: not connected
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
