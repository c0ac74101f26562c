// The adapter the process works on: listing and describing adapters, the initialisation
// that binds the back-end and builds the vendor extras object, and demo mode.
#include "netmgmt/adapter.h"

#include <cstring>
#include <vector>

#include "common/control_mode.h"
#include "common/status_codes.h"
#include "netmgmt/adapter_device.h"
#include "netmgmt/common_library.h"
#include "netmgmt/device_library.h"
#include "netmgmt/library_state.h"
#include "netmgmt/profile_rewrite.h"
#include "netmgmt/vdlannet.h"
#include "netmgmt/wzc_level.h"
#include "platform/device/device.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"

namespace vdlan {

namespace {

// The name of the virtual adapter of demo mode begins with this byte, which no GUID has.
constexpr uint8_t kDemoAdapterMark = 0xBA;

// Gives a new extras object its libraries by vendor and mode. A failure of the object's own
// load of the Intel library is the only one that counts.
uint32_t buildExtras(const char* adapter, uint32_t vendor, uint32_t mode) {
    // An extras object already in place is kept as it is, so a caller that wants a new one resets
    // s.extras first, as initialize does. Both callers load the back-end beforehand, because its
    // module is handed to the new object.
    LibraryState& s = state();
    if (s.extras) return kSuccess;
    auto extras = makeVendorExtras(vendor);
    const platform::Module* tableModule = s.backend ? s.backend->GetModule() : nullptr;
    const bool wzc = controlModeOf(mode) == ControlMode::Wzc;
    bool bind = false;
    // Only Intel's own load can end the build early; s.extras then stays empty. Atheros binds
    // extras functions outside WZC mode only, and Other binds them in neither mode.
    switch (vendorOf(vendor)) {
    case Vendor::Intel:
        if (wzc) {
            if (const uint32_t status = extras->LoadBackend()) return status;
        } else {
            extras->SetBackend(tableModule);
        }
        bind = true;
        break;
    case Vendor::Atheros:
        // In WZC mode the back-end's module serves as the service library; otherwise it is set as
        // the back-end and the service library is loaded beside it.
        if (wzc) {
            extras->SetServiceModule(tableModule);
        } else {
            extras->SetBackend(tableModule);
            // Without its service library the object answers kErrNoAdapter where it needs one.
            static_cast<void>(extras->LoadServiceModule());
        }
        bind = !wzc;
        break;
    case Vendor::Other:
        if (wzc) extras->SetServiceModule(tableModule);
        else static_cast<void>(extras->LoadServiceModule());  // as for Atheros above
        break;
    }
    // The object gets its adapter and mode before its functions are bound, and reaches s.extras
    // only after both steps.
    extras->Init(adapter, mode);
    // An extras function that could not be bound answers kErrNoAdapter when called.
    if (bind) static_cast<void>(extras->BindExtras(mode));
    s.extras = std::move(extras);
    return kSuccess;
}

// Serves the first adapter as well as a later change of adapter or mode. A repeated run in the
// same mode keeps the back-end and loads it again, while a changed mode replaces it; the extras
// object is dropped either way. s.initialized, s.controlMode and s.vendor are written only after
// the load and the extras build succeed, so after an early return they still describe the run
// before.
uint32_t initialize(const char* adapter, uint32_t vendor, uint32_t mode) {
    LibraryState& s = state();
    setCurrentAdapter(adapter);
    const bool again = s.initialized;
    bool modeChanged = false;
    if (again) {
        if (mode != s.controlMode) {
            // The old back-end must be told before the reset below, and only if it ran in WZC
            // mode. s.controlMode still holds the old mode here, while the notice carries the new
            // one.
            if (controlModeOf(s.controlMode) == ControlMode::Wzc) NotifyControlMode(mode, vendor);
            s.backend.reset();
            modeChanged = true;
        }
        s.extras.reset();
    }
    if (!s.backend) {
        s.backend = std::make_unique<CVenTable>();
        if (controlModeOf(mode) == ControlMode::Wzc && !CheckWzcLevel()) return kErrWzcUnsupported;
    }
    if (const uint32_t status = s.backend->Load(adapter, vendor, mode)) return status;
    if (const uint32_t status = buildExtras(adapter, vendor, mode)) return status;

    uint32_t ccx[3] = {};
    // Not tested: options that cannot be read go out as zeros.
    static_cast<void>(commonLibrary().GetCiscoCompatiExt(ccx));
    // A refusal of these options does not undo the initialisation: the state below is still
    // recorded, but the status is returned and the profiles are not rewritten.
    uint32_t result = s.backend->ChangeConfig(kConfigCcx, sizeof ccx, ccx);

    s.initialized = true;
    s.controlMode = mode;
    s.vendor = vendor;
    s.listLevel = uint32_t(GetIniInt("WLAN", "ListLevel", 0));
    // Not tested: without an applied profile the last activated one stays as it was.
    static_cast<void>(commonLibrary().GetAppliedProfile(&s.lastProfile));

    // Profiles are rewritten only on a repeated run whose options were taken. After a change into
    // WZC mode the new back-end is first sent control mode 0. The status of the rewrite then
    // becomes the result.
    if (result == kSuccess && again) {
        if (modeChanged && controlModeOf(mode) == ControlMode::Wzc) NotifyControlMode(0, vendor);
        result = ReplaceAllProfiles();
        netLog().Info("replace profiles in Initialize Adapter");
    }
    return result;
}

// The text fields are copied into std::string because %s needs a terminator, which a string view
// does not promise. Each copy lives until its Warn call has returned.
void logDetail(const ADAPTER_DETAIL& d) {
    CLogFile& log = netLog();
    log.Warn("     MediaType [%d]", d.mediaType);
    log.Warn("     Status    [%d]", d.present);
    log.Warn("     Device    [%s]", std::string(platform::fieldText(d.deviceDescription)).c_str());
    log.Warn("     Connection[%s]", std::string(platform::fieldText(d.connectionName)).c_str());
    const uint8_t* m = d.macAddress;
    log.Warn("     MacAddr   [%02x:%02x:%02x:%02x:%02x:%02x]", m[0], m[1], m[2], m[3], m[4], m[5]);
    log.Warn("     PnP ID    [%s]", std::string(platform::fieldText(d.pnpInstanceId)).c_str());
    log.Warn("     Indicator [%d]", d.showIcon);
    log.Warn("     LimitCheck[%d]", d.ipCheckingEnabled);
}

void describeDemoAdapter(ADAPTER_DETAIL& d) {
    // Clears whatever a failed GetAdapterDetail may have left, so fields not set below are zero.
    d = ADAPTER_DETAIL{};
    d.mediaType = 2;
    d.present = 1;
    platform::copyToField(d.deviceDescription, "Vitrual Adapter");
    platform::copyToField(d.connectionName, "Vitrual Connection");
    const uint8_t mac[6] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    std::memcpy(d.macAddress, mac, sizeof mac);
}

// The node status of the device whose instance id is the detail's PnP id. 0 without writing
// the outputs when no device has it.
uint32_t nodeStatusOf(const ADAPTER_DETAIL& detail, uint32_t* status, uint32_t* problem) {
    std::vector<platform::device::Device> devices;
    if (const platform::HostError error = platform::device::enumerate(platform::device::Scope::All, devices))
        return vdlan::hostStatus(error);
    const std::string_view pnpId = platform::fieldText(detail.pnpInstanceId);
    for (const auto& device : devices) {
        if (device.instanceId != pnpId) continue;
        // Both values go to locals first, so a failed query leaves the caller's outputs as they
        // were.
        uint32_t s = 0, p = 0;
        if (const platform::HostError error = platform::device::nodeStatus(device.instanceId, s, p))
            return vdlan::hostStatus(error);
        *status = s;
        *problem = p;
        return kSuccess;
    }
    return kSuccess;
}

}  // namespace

void NotifyControlMode(uint32_t controlMode, uint32_t vendor) {
    const LibraryState& s = state();
    if (!s.backend) return;
    VEN_ADAPTER_CONFIG record{};
    // The adapter name comes from the library state, not from the caller, and is widened to UTF-16
    // for the record.
    platform::copyToField(record.adapter, platform::toUtf16(platform::fieldText(s.adapter)));
    record.value1 = controlMode;
    record.value2 = vendor;
    // A notice only: nothing here depends on whether the back-end took it.
    static_cast<void>(s.backend->ChangeConfig(kConfigControlMode, sizeof record, &record));
}

// Load alone decides the result: the status of the extras build is not passed on, nor is the
// answer of CheckWzcLevel, which initialize treats as an error. A null adapter is refused before
// the release, so the present binding survives it.
uint32_t ReinitializeAdapter(const char* adapter, uint32_t vendor, uint32_t controlMode) {
    uint32_t result = kErrBadArgument;
    if (adapter) {
        releaseBackend();
        state().backend = std::make_unique<CVenTable>();
        if (controlModeOf(controlMode) == ControlMode::Wzc) CheckWzcLevel();
        result = state().backend->Load(adapter, vendor, controlMode);
        if (result == kSuccess) buildExtras(adapter, vendor, controlMode);
    }
    netLog().Warn("[RE]Initialize Adapter [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- failed to [RE]initialize adapter. [0x%x]", result);
    return result;
}

}  // namespace vdlan

using namespace vdlan;

VDLANNET_API uint32_t InitializeAdapter(const char* adapter, uint32_t vendor, uint32_t controlMode) {
    if (!adapter) return kErrBadArgument;
    LibraryState& s = state();
    // Demo mode loads nothing and leaves s.initialized alone; only the vendor and mode are
    // recorded.
    if (s.demo) {
        s.vendor = vendor;
        s.controlMode = controlMode;
        return kSuccess;
    }
    const uint32_t result = initialize(adapter, vendor, controlMode);
    netLog().Warn("5-1: Initialize Adapter [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- failed to initialize adapter. [0x%x]", result);
    return result;
}

// Both arguments are ignored. Clearing initialized makes the next InitializeAdapter a first run,
// which compares no modes and rewrites no profiles.
VDLANNET_API uint32_t ReleaseAdapter(const char*, uint32_t) {
    releaseBackend();
    state().initialized = false;
    netLog().Warn("5-2: Release adapter");
    return kSuccess;
}

VDLANNET_API uint32_t ScanAdapter(uint32_t* count, ADAPTER_ENTRY* list) {
    const int32_t type = GetIniInt("Display", "Adapter", 0);
    if (type != 0 && type != 1) return kErrBadArgument;
    if (!count) return kErrBadArgument;
    // Without a list only the number is asked for, whatever *count says.
    if (!list) *count = 0;
    // A count other than zero implies a list here, because the line above zeroes the count when
    // there is none.
    if (*count != 0) list[0] = ADAPTER_ENTRY{};
    const uint32_t result = deviceLibrary().GetAdapterList(uint32_t(type), count, list);
    // Demo mode starts only when the search succeeded, found nothing and the ini setting allows
    // it. The count becomes 1 even in a call without a list, so a caller that asks for the number
    // first knows to come back with one entry. That entry gets vendor type 3, the number
    // GetVendorNumber also gives in demo mode.
    if (result == kSuccess && *count == 0 && GetIniInt("Display", "Demo", 0) != 0) {
        state().demo = true;
        *count = 1;
        if (list) {
            list[0].vendorType = 3;
            list[0].name[0] = char(kDemoAdapterMark);
        }
    }
    netLog().Warn("1-1: Search Adapter. [0x%x]", result);
    if (result == kSuccess) netLog().Info("Adapter Count. = %d", *count);
    else netLog().Error("!--- Failed to search adapter. [0x%x]", result);
    return result;
}

// Asking for details also makes the adapter the current one, but only when the device library
// knows it. The probe of the device then overwrites present, so an adapter can be fully described
// and still have present 0. The demo record is used only after a failed lookup.
VDLANNET_API uint32_t GetAdapterInfo(const char* adapter, ADAPTER_DETAIL* detail) {
    if (!adapter || !detail) return kErrBadArgument;
    *detail = ADAPTER_DETAIL{};
    uint32_t result = deviceLibrary().GetAdapterDetail(adapter, detail);
    if (result == kSuccess) {
        setCurrentAdapter(adapter);
        const AdapterDevice device(adapter);
        detail->present = device.failed() ? 0 : 1;
        // A MAC address that cannot be read stays zero.
        if (!device.failed()) static_cast<void>(device.GetMacAddress(detail->macAddress));
    } else if (state().demo) {
        describeDemoAdapter(*detail);
        result = kSuccess;
    }
    netLog().Warn("1-2: Get Information of Adapter. [0x%x]", result);
    logDetail(*detail);
    if (result != kSuccess) netLog().Error("!--- Failed to get adapter information.[0x%x]", result);
    return result;
}

// A known adapter is looked up again by its PnP id in nodeStatusOf; the demo zeros serve only when
// the first lookup fails. Callers should preset both outputs, since a failure or an id that
// matches no device leaves them unchanged, and they are logged either way.
VDLANNET_API uint32_t GetDeviceStatus(const char* adapter, uint32_t* status, uint32_t* problem) {
    if (!adapter || !status || !problem) return kErrBadArgument;
    ADAPTER_DETAIL detail{};
    uint32_t result = deviceLibrary().GetAdapterDetail(adapter, &detail);
    if (result != kSuccess) {
        if (state().demo) {
            *status = 0;
            *problem = 0;
            result = kSuccess;
        }
    } else {
        result = nodeStatusOf(detail, status, problem);
    }
    netLog().Warn("1-2-1: Get Status of Adapter. [0x%x]", result);
    netLog().Warn("     Status    [%d]", *status);
    netLog().Warn("     Problem   [%d]", *problem);
    if (result != kSuccess) netLog().Error("!--- Failed to get adapter status.[0x%x]", result);
    return result;
}

VDLANNET_API uint32_t SetIndicator(const char* adapter, uint32_t on) {
    if (!adapter) return kErrBadArgument;
    uint32_t result = deviceLibrary().SetAdapterIndicator(adapter, on);
    // The device library is called in demo mode too; only its failure is turned into success.
    if (result != kSuccess && state().demo) result = kSuccess;
    netLog().Warn("1-3: Set Indicator of Adapter. [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- Failed to set adapter indicator. [0x%x]", result);
    return result;
}

// An Atheros adapter is disabled and enabled again a second apart, so the call blocks its thread
// for that time; other vendors go through ReloadDriver. There is no demo case here, so a failure
// is reported in demo mode as well.
VDLANNET_API uint32_t ReloadAdapter(const char* adapter, uint32_t vendor) {
    if (!adapter) return kErrBadArgument;
    uint32_t result;
    if (vendorOf(vendor) == Vendor::Atheros) {
        // Only enabling again decides the result.
        static_cast<void>(deviceLibrary().SetAdapterEnable(adapter, 0));
        platform::clock().sleep(1000);
        result = deviceLibrary().SetAdapterEnable(adapter, 1);
    } else {
        result = deviceLibrary().ReloadDriver(adapter);
    }
    netLog().Warn("1-4: Reload Adapter driver. [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- Failed to reload adapter. [0x%x]", result);
    return result;
}

VDLANNET_API uint32_t GetVendorNumber(const char* adapter, uint32_t* vendor) {
    if (!adapter || !vendor) return kErrBadArgument;
    // Only there to receive the call's third output; the value is dropped.
    uint32_t flags = 0;
    uint32_t result = deviceLibrary().GetVendoerInfo(adapter, vendor, &flags);
    if (result != kSuccess && state().demo) {
        result = kSuccess;
        *vendor = 3;
    }
    netLog().Warn("1-5: Get Adapter internal Number. [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- Failed to get adapter internal number. [0x%x]", result);
    return result;
}

VDLANNET_API uint32_t GetDriverVersion(const char* adapter, VERSION_INFO* version) {
    if (!adapter || !version) return kErrBadArgument;
    *version = VERSION_INFO{};
    const uint32_t result = deviceLibrary().GetVerInfoByGuid(adapter, version);
    // In demo mode a failed read counts as success and returns before the log lines.
    if (result != kSuccess && state().demo) return kSuccess;
    netLog().Warn("1-6: Get Driver Version. [0x%x]", result);
    netLog().Warn("     Version [v%d.%d.%d.%d]", version->major, version->minor, version->build, version->revision);
    if (result != kSuccess) netLog().Error("!--- Failed to get driver version. [0x%x]", result);
    return result;
}

// The command, size and data reach the back-end unexamined, so the caller must match them:
// initialize, for example, sends 12 bytes, three 32-bit values, with kConfigCcx. Without a
// back-end the answer is kErrNoAdapter.
VDLANNET_API uint32_t ChangeConfig(uint32_t command, uint32_t size, void* data) {
    const CVenTable* table = state().backend.get();
    const uint32_t result = table ? table->ChangeConfig(command, size, data) : kErrNoAdapter;
    netLog().Warn("5-11: Change Configuration. [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- Failed to change configuration. cmd=%d [%d]", command, result);
    return result;
}
