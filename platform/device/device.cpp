#include "platform/device/device.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>

#include "platform/core/error.h"
#include "platform/core/machine.h"
#include "platform/text/text.h"
#include "sim/machine/machine.h"

namespace platform::device {

namespace {

Device deviceOf(const sim::Adapter& a) {
    Device d;
    d.instanceId = a.pnpInstanceId();
    d.driverKey = a.driverKey();
    d.adapterGuid = a.guid;
    std::string path = d.instanceId;
    for (char& c : path)
        if (c == '\\') c = '#';
    // Interface classes appear in lower case in device paths.
    std::string interfaceClass(kNdisLanInterfaceClass);
    for (char& c : interfaceClass) c = char(std::tolower(static_cast<unsigned char>(c)));
    d.interfacePath = "\\\\?\\" + path + "#" + interfaceClass + "\\" + a.guid;
    return d;
}

const sim::Adapter* byInstanceId(const sim::Hardware& h, std::string_view instanceId) {
    for (const auto& a : h.adapters)
        if (a.pnpInstanceId() == instanceId) return &a;
    return nullptr;
}

}  // namespace

uint32_t enumerate(Scope scope, std::vector<Device>& out) {
    out.clear();
    sim::World world;
    if (uint32_t err = sim::readWorld(world)) return err;
    for (const auto& a : world.hardware.adapters)
        if (scope == Scope::All || world.present(a)) out.push_back(deviceOf(a));
    return kErrorSuccess;
}

uint32_t setEnabled(std::string_view instanceId, bool enable) {
    return sim::updateWorld([&](sim::World& w) -> uint32_t {
        const sim::Adapter* a = byInstanceId(w.hardware, instanceId);
        if (!a) return kErrorDevNotExist;
        sim::AdapterState& s = w.state.adapter(a->guid);
        s.enabled = enable;
        if (!enable) {
            // A driver that stops forgets what it was told; the next start begins afresh.
            s.applied = sim::Applied{};
            s.ssid.clear();
            s.bssid.reset();
        }
        return kErrorSuccess;
    });
}

uint32_t nodeStatus(std::string_view instanceId, uint32_t& status, uint32_t& problem) {
    sim::World world;
    if (uint32_t err = sim::readWorld(world)) return err;
    const sim::Adapter* a = byInstanceId(world.hardware, instanceId);
    if (!a || !a->present) return kErrorDevNotExist;
    if (world.enabled(*a)) {
        status = kDnDriverLoaded | kDnStarted | kDnDisableable | kDnNtEnumerator | kDnNtDriver;
        problem = 0;
    } else {
        status = kDnHasProblem | kDnDisableable | kDnNtEnumerator | kDnNtDriver;
        problem = kProblemDisabled;
    }
    return kErrorSuccess;
}

std::filesystem::path driverFolder() { return machineFolder() / "system" / "drivers"; }

uint32_t fileVersion(const std::filesystem::path& file, FileVersion& out) {
    out = FileVersion{};
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return fromErrno(errno);
    if (!S_ISREG(st.st_mode)) return kErrorAccessDenied;
    out.lastWrite = FileTime::from(kUnixEpochAsFileTime + uint64_t(st.st_mtim.tv_sec) * 10000000ULL +
                                   uint64_t(st.st_mtim.tv_nsec) / 100);

    sim::World world;
    if (uint32_t err = sim::readWorld(world)) return err;
    const auto machine = std::filesystem::absolute(machineFolder()).lexically_normal();
    const auto relative = std::filesystem::absolute(file).lexically_normal().lexically_relative(machine);
    const std::string name = relative.generic_string();
    const auto found = [&](const sim::Version& v, const std::string& company) {
        out.major = v.major;
        out.minor = v.minor;
        out.build = v.build;
        out.revision = v.revision;
        out.company = company;
        return kErrorSuccess;
    };
    for (const auto& a : world.hardware.adapters)
        if (name == "system/drivers/" + a.driver.file) return found(a.driver.version, a.driver.company);
    if (name == sim::kWzcLibrary) return found(world.hardware.wzc.version, "");
    for (const auto& f : world.hardware.files)
        if (name == f.path) return found(f.version, f.company);
    return kErrorResourceTypeNotFound;
}

}  // namespace platform::device
