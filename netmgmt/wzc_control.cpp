// WZC control, the checks before a function is offered, and the logon chain.
#include "netmgmt/wzc_control.h"

#include <string>

#include "common/control_mode.h"
#include "common/status_codes.h"
#include "netmgmt/adapter_id.h"
#include "netmgmt/common_library.h"
#include "netmgmt/device_library.h"
#include "netmgmt/library_state.h"
#include "netmgmt/vdlannet.h"
#include "netmgmt/wzc_level.h"
#include "platform/core/error.h"
#include "platform/service/service.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"
#include "platform/wzc/wzcsapi.h"

namespace vdlan {

namespace {

using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;
namespace svc = platform::service;

constexpr std::string_view kWzcParameters = wzc::kParametersKey;
constexpr std::string_view kWzcInterfaces = wzc::kInterfacesKey;
constexpr const char* kWinlogon = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr const char* kProgramKey = "Software\\KORVINE\\Veradynite\\V2.0";
constexpr const char* kWzcService = "WZCSVC";
constexpr uint32_t kWzcControls = wzc::kControlsAdapter;

constexpr const char* kOurGina = "VdGinaEx.dll";
constexpr const char* kIntelGina = "IWPDGINA.dll";
constexpr const char* kAtherosGina = "ATHGINA.dll";

bool isOurs(std::string_view gina) {
    return platform::equalNoCase(gina, kOurGina) || platform::equalNoCase(gina, kIntelGina) ||
           platform::equalNoCase(gina, kAtherosGina);
}

// Every value but ControlFlags.
void clearValues(const Key& key) {
    std::string name;
    for (uint32_t index = 0; key.enumValue(index, name) == platform::kErrorSuccess;) {
        if (platform::equalNoCase(name, "ControlFlags")) ++index;
        else if (key.deleteValue(name) != platform::kErrorSuccess) ++index;
    }
}

// A text of at most 127 bytes; empty when missing.
std::string readGina(const Key& key, std::string_view name) {
    std::string text;
    if (key.readString(name, text) != platform::kErrorSuccess) return {};
    if (text.size() > 127) text.resize(127);
    return text;
}

// The chain's names are stored as text without the terminating NUL.
platform::HostError writeGina(const Key& key, std::string_view name, std::string_view library) {
    return key.setValue(name, platform::registry::REG_SZ,
                        {reinterpret_cast<const uint8_t*>(library.data()), library.size()});
}

bool registerOn(const Key& winlogon, const Key& program, uint32_t controlMode) {
    const std::string current = readGina(winlogon, "GinaDLL");
    const std::string foreign = !current.empty() && !isOurs(current) ? current : std::string();
    if (writeGina(winlogon, "GinaDLL", kOurGina) != platform::kErrorSuccess) {
        netLog().Error("!--- Failed to Register Gina.");
        return false;
    }
    std::string chained;
    switch (controlModeOf(controlMode)) {
    case ControlMode::Wzc: chained = foreign; break;
    case ControlMode::Intel: chained = kIntelGina; break;
    case ControlMode::Atheros:
    case ControlMode::Other: chained = kAtherosGina; break;
    }
    // A foreign library that an earlier call put behind ours stays there.
    if (chained.empty()) {
        const std::string before = readGina(program, "ChainGinaDLL");
        if (!before.empty() && !isOurs(before)) chained = before;
    }
    if (chained.empty()) {
        static_cast<void>(program.deleteValue("ChainGinaDLL"));  // nothing chained: a stale entry is never read
    } else if (writeGina(program, "ChainGinaDLL", chained) != platform::kErrorSuccess) {
        netLog().Error("!--- Failed to Register Gina.");
        return false;
    }
    return true;
}

void registerOff(const Key& winlogon, const Key& program) {
    bool restored = false;
    if (const std::string old = readGina(program, "OldGinaDLL"); !old.empty()) {
        if (winlogon.setString("GinaDLL", old) == platform::kErrorSuccess) restored = true;
        else netLog().Error("!--- Failed to Repare Gina.");
    }
    static_cast<void>(program.deleteValue("ChainGinaDLL"));  // only read while our library is registered
    // Only our own entry is taken out; a library someone else put there stays.
    if (!restored && platform::equalNoCase(readGina(winlogon, "GinaDLL"), kOurGina))
        static_cast<void>(winlogon.deleteValue("GinaDLL"));  // left in place: the logon falls back as without it
}

bool serviceInstalled(const char* name) {
    svc::Manager manager;
    if (svc::Manager::open(svc::Access::All, manager) != platform::kErrorSuccess) return false;
    svc::Service service;
    return manager.openService(name, svc::Access::All, service) == platform::kErrorSuccess;
}

}  // namespace

CWzcSetting::CWzcSetting(const char* adapter, bool write) {
    if (!adapter || !isAdapterId(adapter)) return;
    const std::string path = std::string(kWzcInterfaces) + "\\" + adapter;
    const platform::HostError error = Key::open(Hive::LocalMachine, path, write ? Access::All : Access::Read, key_);
    if (error == platform::kErrorFileNotFound) {
        Key parameters, interfaces;
        if (Key::open(Hive::LocalMachine, kWzcParameters, Access::All, parameters) != platform::kErrorSuccess ||
            parameters.createSubKey("Interfaces", interfaces) != platform::kErrorSuccess ||
            interfaces.createSubKey(adapter, key_) != platform::kErrorSuccess)
            key_ = Key{};
    }
    if (!key_.valid()) return;
    uint32_t layout = 0;
    if (key_.readDword("LayoutVersion", layout) == platform::kErrorSuccess && layout >= 8) error_ = kErrWzcLayout;
}

CWzcSetting::~CWzcSetting() {
    // Every commit is already durable: what the flush could still tell is no longer asked.
    if (key_.valid() && key_.writable()) static_cast<void>(key_.flush());
}

uint32_t CWzcSetting::IsWzcControlled(bool write, uint32_t* flag) const {
    uint32_t value = kWzcControls;
    uint32_t type = 0, size = sizeof value;
    if (key_.queryValue("ControlFlags", &type, &value, &size) != platform::kErrorSuccess) value = kWzcControls;
    if (!write) {
        *flag = (value & kWzcControls) ? 1 : 0;
        return kSuccess;
    }
    value = *flag ? value | kWzcControls : value & ~kWzcControls;
    return key_.setDword("ControlFlags", value) == platform::kErrorSuccess ? kSuccess : kErrRegWrite;
}

uint32_t CWzcSetting::ClearWzcInterfaceValues() {
    if (key_.valid()) clearValues(key_);
    Key interfaces;
    if (Key::open(Hive::LocalMachine, kWzcInterfaces, Access::All, interfaces) != platform::kErrorSuccess)
        return kErrRegOpen;
    clearValues(interfaces);
    return kSuccess;
}

uint32_t IsWzcServiceRunning() {
    svc::Manager manager;
    if (svc::Manager::open(svc::Access::Query, manager) != platform::kErrorSuccess) return kErrServiceManager;
    svc::Service service;
    svc::ServiceStatus status;
    if (manager.openService(kWzcService, svc::Access::Query, service) != platform::kErrorSuccess ||
        service.query(status) != platform::kErrorSuccess)
        return kErrServiceManager;
    return status.state == svc::SERVICE_RUNNING ? kSuccess : kErrWzcNotRunning;
}

uint32_t StartWzcService(const char* adapter, bool start, bool stop, bool clear, uint32_t* running) {
    svc::Manager manager;
    svc::Service service;
    svc::ServiceStatus status;
    if (svc::Manager::open(svc::Access::All, manager) != platform::kErrorSuccess ||
        manager.openService(kWzcService, svc::Access::All, service) != platform::kErrorSuccess ||
        service.query(status) != platform::kErrorSuccess)
        return kErrServiceStart;
    const bool isRunning = status.state == svc::SERVICE_RUNNING;
    if (running) *running = isRunning ? 1 : 0;
    if (stop && isRunning) {
        static_cast<void>(service.stop(0));  // the polling below tells whether it stopped
        for (int i = 0; i < 30; ++i) {
            if (service.query(status) == platform::kErrorSuccess && status.state == svc::SERVICE_STOPPED) break;
            platform::clock().sleep(500);
        }
    }
    // Values that cannot be cleared stay; the service is started all the same.
    if (clear) static_cast<void>(CWzcSetting(adapter, true).ClearWzcInterfaceValues());
    if (!start) return kSuccess;
    const platform::HostError error = service.start();
    platform::clock().sleep(15000);
    // A service that runs already is what was asked for; any other refusal is a failure.
    return error == platform::kErrorSuccess || error == platform::kErrorServiceAlreadyRunning ? kSuccess
                                                                                              : kErrServiceStart;
}

bool RegisterGina(bool on, uint32_t controlMode) {
    Key winlogon, program;
    if (Key::open(Hive::LocalMachine, kWinlogon, Access::All, winlogon) != platform::kErrorSuccess) {
        netLog().Error("!--- Failed to Access Gina registry.");
        return false;
    }
    if (Key::open(Hive::LocalMachine, kProgramKey, Access::All, program) != platform::kErrorSuccess) {
        netLog().Error("!--- Failed to Access Program registry.");
        return false;
    }
    if (on) return registerOn(winlogon, program, controlMode);
    registerOff(winlogon, program);
    return true;
}

}  // namespace vdlan

using namespace vdlan;

VDLANNET_API uint32_t IsWzcMode(const char* adapter) {
    if (state().demo) return 1;
    uint32_t flag = 1;
    const CWzcSetting setting(adapter, false);
    // A read cannot fail: an unreadable value counts as controlled.
    if (setting.Error() == 0 && setting.opened()) static_cast<void>(setting.IsWzcControlled(false, &flag));
    netLog().Warn("3-1: WZC mode? [%d]", flag);
    if (flag == 0) netLog().Error("!--- WZC service is NOT control adapter.");
    return flag;
}

VDLANNET_API uint32_t SetWzcMode(const char* adapter, uint32_t flag) {
    if (!adapter) return kErrBadArgument;
    ADAPTER_DETAIL detail{};
    uint32_t result = GetAdapterInfo(adapter, &detail);
    if (result == kSuccess) {
        const LibraryState& s = state();
        if (!s.backend) {
            result = kErrNoAdapter;
        } else {
            VEN_ADAPTER_CONFIG record{};
            platform::copyToField(record.adapter, platform::toUtf16(platform::fieldText(s.adapter)));
            record.value1 = flag;
            result = s.backend->ChangeConfig(kConfigWzcControl, sizeof record, &record);
            if (result == kSuccess && detail.present) ReloadAdapter(adapter, s.vendor);
        }
    }
    netLog().Warn("3-2: set WZC control flag. [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- failed to set WZC control flag.[0x%x]", result);
    return result;
}

VDLANNET_API uint32_t StartWzc(const char* adapter) {
    if (!adapter) return kErrBadArgument;
    const CWzcSetting setting(adapter, false);
    const uint32_t result = StartWzcService(adapter, true, false, false, nullptr);
    netLog().Warn("3-3: Start WZC service [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- failed to start WZC. [0x%x]", result);
    return result;
}

VDLANNET_API uint32_t IsWzcRunning() {
    if (state().demo) return 1;
    const CWzcSetting setting(state().adapter, false);
    const uint32_t running = setting.Error() == 0 && IsWzcServiceRunning() == kSuccess ? 1 : 0;
    netLog().Warn("3-4: running WZC? [%d]", running);
    if (!running) netLog().Error("!--- WZC is NOT running.");
    return running;
}

VDLANNET_API uint32_t GetWzcLevel() {
    const uint32_t level = readWzcLevel();
    netLog().Warn("3-5: Get WZC version. [0x%x]", kSuccess);
    return level;
}

VDLANNET_API uint32_t CheckFunction(uint32_t vendorMode) {
    uint32_t result = kSuccess;
    if (commonLibrary().GetSwitchMode() == 0) {
        result = kErrSwitchedOff;
    } else if (controlModeOf(vendorMode) == ControlMode::Wzc) {
        if (IsWzcMode(state().adapter) == 0) {
            result = kErrWzcNotControlling;
        } else if (CWzcSetting(state().adapter, false).Error() != 0) {
            result = kErrServiceManager;
        } else {
            result = IsWzcServiceRunning();
        }
    }
    netLog().Warn("2-15: check function? [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- function is not available.[0x%x]", result);
    return result;
}

VDLANNET_API uint32_t CheckVendorInstall(uint32_t) {
    if (GetIniInt("WLAN", "DisableVendorTool", 0) != 0) return 0;
    const char* tool = nullptr;
    switch (vendorOf(state().vendor)) {
    case Vendor::Intel: tool = "S24EventMonitor"; break;
    case Vendor::Atheros: tool = "ACS"; break;
    case Vendor::Other: break;
    }
    if (tool && serviceInstalled(tool)) {
        netLog().Warn("2-11: Is another app installed. [INSTALLED]");
        return 1;
    }
    netLog().Warn("2-11: Is another app installed. [NOT-installed]");
    return 0;
}

VDLANNET_API uint32_t IsSsoInstall() { return commonLibrary().GetSSOState() == 2 ? 1 : 0; }

VDLANNET_API uint32_t IsSimInstall() {
    netLog().Warn("5-10: Is SIM-modules installed. [NOT-installed]");
    return 0;
}

VDLANNET_API uint32_t SetUserInfo() { return 0; }
