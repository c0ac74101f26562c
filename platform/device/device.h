#pragma once
// The machine's network devices, as the device-setup interface shows them: the device
// interfaces of the NDIS LAN class, their driver keys, enabling and disabling, node status.
// Answered by the machine's hardware (hardware.h); the registry keys that describe the same
// devices are written when the machine is set up.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/error.h"
#include "platform/core/export.h"
#include "platform/time/clock.h"

namespace platform::device {

inline constexpr std::string_view kNdisLanInterfaceClass = "{AD498944-762F-11D0-8DCB-00C04FC3358C}";
// The network adapters' class key, whose subkeys are the adapters' GUIDs (each with its
// Connection key), and the class GUID itself.
inline constexpr std::string_view kNetworkClassKey =
    "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
inline constexpr std::string_view kNetClass = kNetworkClassKey.substr(kNetworkClassKey.size() - 38);
static_assert(kNetClass.front() == '{');

enum class Scope {
    Present,  // DIGCF_PRESENT: plugged in and enabled
    All,      // every installed device, present or not
};

struct Device {
    // "\\?\PCI#VEN_8086&DEV_4222&SUBSYS_...&REV_02#<location>#{ad498944-...}\{ADAPTER-GUID}":
    // the PnP id with "#" for "\", the interface class, and the adapter's GUID after the last "\".
    std::string interfacePath;
    std::string instanceId;  // CM_Get_Device_ID: "PCI\VEN_...\<location>"
    std::string driverKey;   // SPDRP_DRIVER: "{4D36E972-...}\NNNN", below Control\Class
    std::string adapterGuid;
};

// The devices of the scope, in the machine's order. 0, or the machine's error.
[[nodiscard]] VDPLATFORM_API HostError enumerate(Scope scope, std::vector<Device>& out);

// SetupDiChangeState with DICS_ENABLE or DICS_DISABLE. 0; kErrorDevNotExist for a device the
// machine does not have. A disabled device leaves the present set and cannot be opened.
[[nodiscard]] VDPLATFORM_API HostError setEnabled(std::string_view instanceId, bool enable);

// CM_Get_DevNode_Status of the device with this instance id (exact compare).
// kErrorDevNotExist when no such device is present.
[[nodiscard]] VDPLATFORM_API HostError nodeStatus(std::string_view instanceId, uint32_t& status, uint32_t& problem);

enum : uint32_t {
    kDnDriverLoaded = 0x00000002,
    kDnStarted = 0x00000008,
    kDnHasProblem = 0x00000400,
    kDnDisableable = 0x00002000,
    kDnNtEnumerator = 0x00800000,
    kDnNtDriver = 0x01000000,
};
enum : uint32_t { kProblemDisabled = 22 };  // CM_PROB_DISABLED

// The fixed version information of a file, and its company name.
struct FileVersion {
    uint16_t major = 0, minor = 0, build = 0, revision = 0;
    std::string company;
    FileTime lastWrite{};  // of the file itself
};

// Files here carry no version resources; the machine's description says what each would
// carry: the adapters' drivers (system/drivers/<file>), the WZC interface library
// (system/libwzcsapi.so, which Module::locate("wzcsapi.dll") names) and hardware.json's "files". 0; kErrorFileNotFound
// when the file does not exist; kErrorResourceTypeNotFound when it has no version information.
[[nodiscard]] VDPLATFORM_API HostError fileVersion(const std::filesystem::path& file, FileVersion& out);

// Where the machine keeps the drivers' files.
VDPLATFORM_API std::filesystem::path driverFolder();

}  // namespace platform::device
