/*
 * Answers device questions from the one Hardware object of the process. Listing and status fetch
 * the node list anew on each call, so a change of state shows in the next call and nothing is
 * cached here. Without hardware, listing succeeds with no devices, while enabling a device reports
 * that it does not exist.
 */
#include "platform/device/device.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <utility>

#include "platform/core/error.h"
#include "platform/core/machine.h"
#include "platform/device/hardware.h"
#include "platform/text/text.h"

namespace platform::device {

namespace {

// With instance id "PCI\VEN_8086\3", the interface path becomes "\\?\PCI#VEN_8086#3#", then the
// lower-case class GUID, "\" and the adapter GUID as the node spells it. instanceId itself keeps
// its backslashes, as nodeStatus compares against that form.
Device deviceOf(const DeviceNode& n) {
    Device d;
    d.instanceId = n.instanceId;
    d.driverKey = n.driverKey;
    d.adapterGuid = n.adapterGuid;
    std::string path = d.instanceId;
    for (char& c : path)
        if (c == '\\') c = '#';
    // Interface classes appear in lower case in device paths.
    std::string interfaceClass(kNdisLanInterfaceClass);
    for (char& c : interfaceClass) c = char(std::tolower(static_cast<unsigned char>(c)));
    d.interfacePath = "\\\\?\\" + path + "#" + interfaceClass + "\\" + n.adapterGuid;
    return d;
}

HostError nodes(std::vector<DeviceNode>& out) {
    out.clear();
    Hardware* h = hardware();
    return h ? h->devices(out) : kErrorSuccess;
}

}  // namespace

HostError enumerate(Scope scope, std::vector<Device>& out) {
    out.clear();
    std::vector<DeviceNode> all;
    if (HostError err = nodes(all)) return err;
    for (const auto& n : all)
        if (scope == Scope::All || (n.plugged && n.enabled)) out.push_back(deviceOf(n));
    return kErrorSuccess;
}

HostError setEnabled(std::string_view instanceId, bool enable) {
    Hardware* h = hardware();
    return h ? h->setEnabled(instanceId, enable) : kErrorDevNotExist;
}

HostError nodeStatus(std::string_view instanceId, uint32_t& status, uint32_t& problem) {
    std::vector<DeviceNode> all;
    if (HostError err = nodes(all)) return err;
    for (const auto& n : all) {
        if (n.instanceId != instanceId) continue;
        // An unplugged device is an error, but a plugged and disabled one succeeds and reports its
        // state through problem.
        if (!n.plugged) return kErrorDevNotExist;
        if (n.enabled) {
            status = kDnDriverLoaded | kDnStarted | kDnDisableable | kDnNtEnumerator | kDnNtDriver;
            problem = 0;
        } else {
            status = kDnHasProblem | kDnDisableable | kDnNtEnumerator | kDnNtDriver;
            problem = kProblemDisabled;
        }
        return kErrorSuccess;
    }
    return kErrorDevNotExist;
}

std::filesystem::path driverFolder() { return machineFolder() / "system" / "drivers"; }

HostError fileVersion(const std::filesystem::path& file, FileVersion& out) {
    out = FileVersion{};
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return fromErrno(errno);
    if (!S_ISREG(st.st_mode)) return kErrorAccessDenied;
    // Set before the hardware is asked, so lastWrite is valid even when no version information is
    // found. FileTime counts 100 ns steps: 1.5 s after the Unix epoch adds 15000000.
    out.lastWrite = FileTime::from(kUnixEpochAsFileTime + uint64_t(st.st_mtim.tv_sec) * 10000000ULL +
                                   uint64_t(st.st_mtim.tv_nsec) / 100);
    Hardware* h = hardware();
    if (!h) return kErrorResourceTypeNotFound;
    // Both paths are made absolute and normal first, because lexically_relative compares only
    // their text. With machine folder /m, "/m/system/x/../drivers/a.sys" gives
    // "system/drivers/a.sys", the form that Hardware::fileVersion takes.
    const auto machine = std::filesystem::absolute(machineFolder()).lexically_normal();
    const auto relative = std::filesystem::absolute(file).lexically_normal().lexically_relative(machine);
    VersionInfo v;
    if (HostError err = h->fileVersion(relative.generic_string(), v)) return err;
    out.major = v.major;
    out.minor = v.minor;
    out.build = v.build;
    out.revision = v.revision;
    out.company = std::move(v.company);
    return kErrorSuccess;
}

}  // namespace platform::device
