#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/core/error.h"
#include "platform/core/machine.h"
#include "platform/device/device.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "platform/wzc/wzcsapi.h"
#include "sim/machine/json.h"
#include "sim/machine/machine.h"
#include "sim/vdsim/vdsim.h"

namespace vdsim {

namespace {

using platform::registry::Hive;
using platform::registry::Key;

constexpr const char* kControl = "SYSTEM\\CurrentControlSet\\Control\\";
constexpr const char* kServices = "SYSTEM\\CurrentControlSet\\Services\\";
constexpr size_t kPhraseLength = 30;

// Writes values into keys, keeping the first failure.
class Writer {
public:
    // A failed create still hands back its Key, so callers go on without a check. The create's
    // error was kept before those of later writes to that key, so status() names the cause and not
    // what followed from it.
    Key key(const std::string& path) {
        Key k;
        keep(Key::create(Hive::LocalMachine, path, k));
        return k;
    }
    void text(const Key& k, std::string_view name, std::string_view value) { keep(k.setString(name, value)); }
    void dword(const Key& k, std::string_view name, uint32_t value) { keep(k.setDword(name, value)); }
    void expand(const Key& k, std::string_view name, std::string_view value) {
        // setValue takes raw bytes, so the closing NUL has to be added here.
        std::vector<uint8_t> data(value.begin(), value.end());
        data.push_back(0);
        keep(k.setValue(name, platform::registry::REG_EXPAND_SZ, data));
    }
    // An empty list is stored as one NUL, as the machine's software empties one.
    void multi(const Key& k, std::string_view name, std::initializer_list<std::string_view> strings) {
        std::vector<uint8_t> data;
        for (auto s : strings) {
            data.insert(data.end(), s.begin(), s.end());
            data.push_back(0);
        }
        data.push_back(0);
        if (strings.size() == 0) data.resize(1);
        keep(k.setValue(name, platform::registry::REG_MULTI_SZ, data));
    }
    platform::HostError status() const { return status_; }

private:
    // A HostError tests true when it holds an error, so once one is stored, later results are
    // dropped.
    void keep(platform::HostError err) {
        if (!status_) status_ = err;
    }
    platform::HostError status_;
};

std::string lower(std::string s) {
    // The cast matters: tolower is undefined for the negative values a plain char can have.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The keys written here refer to each other and must agree: the Enum key names the driver key and
// the service, the connection names the Enum key by its instance ID, and the network keys are
// found by the adapter's GUID. Errors are left in w for writeRegistry.
void writeAdapter(Writer& w, const sim::Adapter& a) {
    const std::string netClass(platform::device::kNetClass);
    char ids[64];
    // The three IDs grow from general to specific, each copied into a string before the buffer is
    // used again. Vendor 0x12AB and device 0x34 give PCI\VEN_12AB&DEV_0034; the subsystem adds 8
    // hex digits and a revision of 1 adds &REV_01.
    std::snprintf(ids, sizeof ids, "PCI\\VEN_%04X&DEV_%04X", a.vendorId, a.deviceId);
    const std::string vendorDevice = ids;
    std::snprintf(ids, sizeof ids, "&SUBSYS_%08X", a.subsystem);
    const std::string withSubsystem = vendorDevice + ids;
    std::snprintf(ids, sizeof ids, "&REV_%02X", a.revision);
    const std::string withRevision = withSubsystem + ids;

    const Key driver = w.key(std::string(kControl) + "Class\\" + a.driverKey());
    w.text(driver, "NetCfgInstanceId", a.guid);
    w.text(driver, "DriverDesc", a.description);
    w.text(driver, "ProviderName", a.driver.company);
    w.text(driver, "DriverVersion", sim::versionText(a.driver.version));
    // The driver key holds the shortest ID in lower case, while HardwareID below keeps upper case,
    // so comparing the two must ignore case.
    w.text(driver, "MatchingDeviceId", lower(vendorDevice));
    w.text(driver, "ComponentId", lower(vendorDevice));
    w.dword(driver, "Characteristics", 0x84);  // a physical adapter with its own properties
    w.text(driver, "BusType", "5");            // PCI

    const Key connection = w.key(std::string(kControl) + "Network\\" + netClass + "\\" + a.guid + "\\Connection");
    w.text(connection, "Name", a.connectionName);
    w.text(connection, "PnPInstanceID", a.pnpInstanceId());
    w.dword(connection, "MediaSubType", a.wireless ? 2 : 1);
    w.dword(connection, "ShowIcon", 0);
    w.dword(connection, "IpCheckingEnabled", 1);

    const Key device = w.key("SYSTEM\\CurrentControlSet\\Enum\\" + a.pnpInstanceId());
    w.text(device, "DeviceDesc", a.description);
    w.text(device, "Service", a.driver.service);
    w.text(device, "Driver", a.driverKey());
    w.text(device, "ClassGUID", netClass);
    w.text(device, "Class", "Net");
    w.text(device, "Mfg", a.driver.company);
    // The most specific ID comes first, the order in which Windows ranks hardware IDs.
    w.multi(device, "HardwareID", {withRevision, withSubsystem, vendorDevice});
    w.dword(device, "ConfigFlags", 0);

    // Named by the service and not by the adapter, so adapters with the same driver service write
    // to the same key.
    const Key service = w.key(std::string(kServices) + a.driver.service);
    w.expand(service, "ImagePath", "system32\\DRIVERS\\" + a.driver.file);
    w.text(service, "DisplayName", a.description);
    w.text(service, "Group", "NDIS");
    w.dword(service, "Type", 1);  // kernel driver
    w.dword(service, "Start", 3);
    w.dword(service, "ErrorControl", 1);

    // Describes an adapter set to DHCP that has no lease yet: its addresses are zero and its
    // gateways and name servers empty.
    const Key tcpip = w.key(std::string(kServices) + "Tcpip\\Parameters\\Interfaces\\" + a.guid);
    w.dword(tcpip, "EnableDHCP", 1);
    w.dword(tcpip, "AddressType", 0);
    w.multi(tcpip, "IPAddress", {"0.0.0.0"});
    w.multi(tcpip, "SubnetMask", {"0.0.0.0"});
    w.multi(tcpip, "DefaultGateway", {});
    w.text(tcpip, "NameServer", "");
    w.text(tcpip, "Domain", "");
    w.text(tcpip, "DhcpIpAddress", "0.0.0.0");
    w.text(tcpip, "DhcpSubnetMask", "255.0.0.0");
    w.text(tcpip, "DhcpDefaultGateway", "");
    w.text(tcpip, "DhcpNameServer", "");

    const Key netbt = w.key(std::string(kServices) + "NetBT\\Parameters\\Interfaces\\Tcpip_" + a.guid);
    w.multi(netbt, "NameServerList", {});
    w.dword(netbt, "NetbiosOptions", 0);

    // Only a wireless adapter gets its own key for WZC.
    if (a.wireless) {
        const Key wzc = w.key(std::string(wzc::kInterfacesKey) + "\\" + a.guid);
        w.dword(wzc, "ControlFlags", wzc::kControlsAdapter);
    }
}

platform::HostError writeCipherPhrase(const std::filesystem::path& etc) {
    // Printable ASCII without the space: 94 characters, drawn without bias from a CSPRNG.
    std::string phrase;
    // Each draw gives 64 bytes, of which about 47 are usable on average, so one round is mostly
    // enough for the 30 characters. A short read or an unlucky draw just leads to another round.
    while (phrase.size() < kPhraseLength) {
        uint8_t bytes[64];
        const ssize_t n = ::getrandom(bytes, sizeof bytes, 0);
        // A signal can interrupt the call before it yields bytes, which is no failure. Other
        // errors return before a file is written.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return platform::fromErrno(errno);
        // 188 is twice 94, so each character comes from exactly two byte values: 0 and 94 both
        // give '!', 93 and 187 both give '~'. Bytes from 188 up are dropped; keeping them would
        // give the first 68 characters a third chance and skew the phrase.
        for (ssize_t i = 0; i < n && phrase.size() < kPhraseLength; ++i)
            if (bytes[i] < 188) phrase += char(0x21 + bytes[i] % 94);
    }
    // Every process of the installation reads the phrase (the profile store's cipher is keyed
    // by it), so it is 0644 in an etc/ that only the machine's owner may write, as a
    // system-wide configuration file is; it is not a per-user secret.
    return sim::replaceFile(etc / "cipher.phrase", phrase, 0644);
}

// Copies every file of from into the system folder, keeping its mode.
uint32_t copyStandIns(const std::filesystem::path& from, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(from, ec)) {
        error = "no stand-ins at " + from.string();
        return platform::kErrorPathNotFound.code();
    }
    // copy_file makes no folders, so system must exist before this runs.
    const auto system = platform::machineFolder() / "system";
    for (const auto& file : std::filesystem::directory_iterator(from, ec)) {
        // Subfolders are passed over, not descended into.
        if (!file.is_regular_file(ec)) continue;
        std::filesystem::copy_file(file.path(), system / file.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing, ec);
        // The first failed copy ends the run; files copied before it stay.
        if (ec) {
            error = "copying " + file.path().string() + ": " + ec.message();
            return (platform::fromErrno(ec.value())).code();
        }
    }
    // A folder that cannot be opened yields an empty iteration, so its error shows up only here,
    // after the loop.
    if (ec) {
        error = "reading " + from.string() + ": " + ec.message();
        return (platform::fromErrno(ec.value())).code();
    }
    return platform::kErrorSuccess.code();
}

platform::HostError touch(const std::filesystem::path& file) {
    // Without O_TRUNC an existing file keeps its content, so two adapters naming the same driver
    // file do no harm. A new file is empty.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return platform::fromErrno(errno);
    ::close(fd);
    return platform::kErrorSuccess;
}

}  // namespace

platform::HostError writeRegistry(const sim::Hardware& hardware) {
    platform::registry::Transaction transaction(Hive::LocalMachine);
    if (transaction.status()) return transaction.status();
    Writer w;
    const Key netClass = w.key(std::string(kControl) + "Class\\" + std::string(platform::device::kNetClass));
    w.text(netClass, "Class", "Net");
    for (const auto& a : hardware.adapters) writeAdapter(w, a);

    const Key wzcService = w.key(std::string(kServices) + "WZCSVC");
    // Holds the machine folder's path as it is now, unlike the drivers' relative system32 path, so
    // it does not follow if the folder is moved.
    w.text(wzcService, "ImagePath", (platform::machineFolder() / "system" / kWzcServiceProgram).string());
    w.text(wzcService, "DisplayName", "Wireless Zero Configuration");
    w.text(wzcService, "ObjectName", "LocalSystem");
    w.dword(wzcService, "Type", 0x20);  // a shared service process
    w.dword(wzcService, "Start", 2);    // automatic
    w.dword(wzcService, "ErrorControl", 1);
    // Called only so that the key exists; no value is written through it here.
    w.key("SOFTWARE\\Microsoft\\WZCSVC\\Parameters\\Interfaces");
    // The logon chain's key, without a GinaDLL: the logon uses its own library.
    w.key("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon");

    // The maker's service, a stand-in in the system folder.
    const Key makerService = w.key(std::string(kServices) + kMakerService);
    w.text(makerService, "ImagePath", (platform::machineFolder() / "system" / kMakerServiceProgram).string());
    w.text(makerService, "DisplayName", "Veradynite Service");
    w.text(makerService, "ObjectName", "LocalSystem");
    w.dword(makerService, "Type", 0x10);  // a service process of its own
    w.dword(makerService, "Start", 2);
    w.dword(makerService, "ErrorControl", 1);
    // The one check for all writes above: commit is reached only if every one of them succeeded.
    if (w.status()) return w.status();
    return transaction.commit();
}

platform::HostError makeUserAreas(uid_t uid) {
    // The hive is created only once the user's folders have been made.
    if (const platform::HostError err = platform::makeUserFolders(uid)) return err;
    return platform::registry::createUserHive(uid);
}

// A sibling of the program folder: programs in /opt/x/bin give /opt/x/sim-system.
std::filesystem::path defaultStandIns() { return platform::programFolder().parent_path() / "sim-system"; }

uint32_t initMachine(const sim::Hardware& hardware, const std::string& hardwareText,
                     const std::filesystem::path& standIns, const std::vector<uid_t>& users, std::string& error) {
    const auto machine = platform::machineFolder();
    std::error_code ec;
    // A run that failed earlier leaves what it made but no hardware.json, so this check lets it be
    // started again.
    if (std::filesystem::exists(sim::hardwarePath(), ec)) {
        error = machine.string() + " already holds a machine";
        return platform::kErrorAlreadyExists.code();
    }
    // Gives 0 on success and leaves error alone; otherwise it fills error and gives the code,
    // which the callers' if then returns.
    const auto step = [&](platform::HostError err, const std::string& what) {
        if (err) error = what + " failed with error " + std::to_string(err.code());
        return err.code();
    };
    if (uint32_t err = step(platform::ensureFolder(machine), "making " + machine.string())) return err;
    if (uint32_t err = step(sim::createAir(), "making run/air")) return err;
    if (uint32_t err = step(platform::ensureFolder(platform::device::driverFolder()), "making system/drivers"))
        return err;
    for (const auto& a : hardware.adapters)
        if (uint32_t err = step(touch(platform::device::driverFolder() / a.driver.file), "making " + a.driver.file))
            return err;
    // Needs no step(): it returns a plain code and writes its own error text.
    if (uint32_t err = copyStandIns(standIns, error)) return err;
    // The WZC service's preferred lists hold keys: its account's alone.
    if (uint32_t err = step(platform::ensurePrivateFolder(machine / "etc" / "wzc"), "making etc/wzc")) return err;
    if (uint32_t err = step(platform::ensureFolder(machine / "certs"), "making certs")) return err;
    // The cipher phrase goes directly into this folder, so it has to be there first.
    if (uint32_t err = step(platform::ensureFolder(machine / "etc"), "making etc")) return err;
    if (uint32_t err = step(writeCipherPhrase(machine / "etc"), "writing etc/cipher.phrase")) return err;
    if (uint32_t err = step(writeRegistry(hardware), "writing the registry")) return err;
    // The per-user areas are the set-up's: no ordinary user can make one for another.
    if (uint32_t err = step(makeUserAreas(::geteuid()), "making the areas of uid " + std::to_string(::geteuid())))
        return err;
    // The list is taken as given: a uid named twice, or the caller's own, passes through
    // makeUserAreas again.
    for (const uid_t uid : users)
        if (uint32_t err = step(makeUserAreas(uid), "making the areas of uid " + std::to_string(uid))) return err;
    // hardware.json last: its presence marks a finished machine.
    return step(sim::replaceFile(sim::hardwarePath(), hardwareText, 0644), "writing hardware.json");
}

}  // namespace vdsim
