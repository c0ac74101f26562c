#pragma once
// The machine's hardware, behind the device, ndis and netcfg facilities. Those facilities keep
// the rules (scopes, handles, argument checks); what the hardware answers comes from the one
// Hardware object of the process. The machine's hardware library binds it when it is loaded:
// a process that links that library has it from the start, any other loads it on first use
// from the machine's system folder (kHardwareLibrary). A machine without it has no hardware.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/error.h"
#include "platform/core/export.h"

namespace platform::device {

inline constexpr std::string_view kHardwareLibrary = "libvdhardware.so";

// An installed network device.
struct DeviceNode {
    std::string instanceId;   // "PCI\VEN_...\<location>"
    std::string driverKey;    // "{4D36E972-...}\NNNN", below Control\Class
    std::string adapterGuid;  // braced, upper case
    bool plugged = false;     // physically there
    bool enabled = false;     // its driver is started (meaningful while plugged)
};

// The version information that a file of the machine carries.
struct VersionInfo {
    uint16_t major = 0, minor = 0, build = 0, revision = 0;
    std::string company;
};

class VDPLATFORM_API Hardware {
public:
    virtual ~Hardware() = default;

    // Every installed network device, in the machine's order.
    virtual HostError devices(std::vector<DeviceNode>& out) = 0;
    // kErrorDevNotExist for an instance id that names no device.
    virtual HostError setEnabled(std::string_view instanceId, bool enable) = 0;
    // name: relative to the machine folder, "/"-separated. kErrorResourceTypeNotFound when the
    // file carries none.
    virtual HostError fileVersion(std::string_view name, VersionInfo& out) = 0;

    // Opens the adapter's device: 0 with its canonical GUID; kErrorFileNotFound for no adapter
    // that is present, kErrorNotReady while its driver is not ready.
    virtual HostError openAdapter(std::string_view guid, std::string& canonical) = 0;
    // One NDIS query into buffer; length is the bytes written, or with kErrorMoreData the
    // bytes needed. Other errors as platform::ndis::Device::query says.
    virtual HostError query(std::string_view adapter, uint32_t oid, std::span<uint8_t> buffer, uint32_t& length) = 0;
    virtual HostError set(std::string_view adapter, uint32_t oid, std::span<const uint8_t> data) = 0;
};

// Binds the process's hardware (the hardware library does this as it loads).
VDPLATFORM_API void bindHardware(Hardware* hardware);
// The bound hardware, loading the machine's hardware library when none is; null for none.
VDPLATFORM_API Hardware* hardware();

}  // namespace platform::device
