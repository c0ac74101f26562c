/*
 * Finds network adapters by joining the enumerated devices with the table of known hardware and
 * with registry keys for connections, device instances and services. The braced GUID is the common
 * thread: listAdapters cuts it from a device's interface path, and readConnection follows it to
 * the connection and device keys that decide whether and in which list the adapter appears. The
 * switching, vendor and driver functions take such a GUID and look the adapter up afresh. Two
 * calls in a row can therefore see different devices, which callers must expect.
 */
#include "device/adapters.h"

#include <cstring>
#include <span>

#include "device/hardware_ids.h"
#include "device/registry_paths.h"
#include "platform/core/error.h"
#include "platform/device/guid.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"

namespace vdlandev {

using vdlan::kSuccess;

namespace {

using platform::device::Device;
using platform::device::Scope;
using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;

// The GUID after the path's last backslash; empty when there is none or it is no GUID.
std::string_view guidOfPath(std::string_view path) {
    // For a path ending in "\{...}" the part after the backslash is tested as a GUID. The result
    // is a view into path and must not outlive it.
    const size_t slash = path.rfind('\\');
    if (slash == std::string_view::npos) return {};
    const std::string_view guid = path.substr(slash + 1);
    return platform::isBracedGuid(guid) ? guid : std::string_view();
}

// A REG_SZ or REG_EXPAND_SZ value cut into a field of size bytes (its NUL included).
bool readText(const Key& key, std::string_view name, std::span<char> field) {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (key.readValue(name, type, data) != platform::kErrorSuccess) return false;
    if (type != platform::registry::REG_SZ && type != platform::registry::REG_EXPAND_SZ) return false;
    // Registry strings need not end in a NUL. Without one, find gives npos and substr takes all
    // the bytes; with one, the text ends at the first. Variables in a REG_EXPAND_SZ value stay
    // unexpanded.
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    platform::copyToField(field, text.substr(0, text.find('\0')));
    return true;
}

// size counts the NUL, so 39 holds exactly a braced GUID: 32 digits, 4 hyphens and 2 braces make
// 38 characters. A missing value and an empty one both come back as an empty string.
std::string readText(const Key& key, std::string_view name, size_t size) {
    std::vector<char> field(size);
    if (!readText(key, name, field)) return {};
    return std::string(platform::fieldText(field));
}

}  // namespace

// Fills detail step by step, so false doesn't mean that detail is untouched: the media type and
// connection name may be set already when the device key turns out to be missing.
bool readConnection(std::string_view guid, ADAPTER_DETAIL& detail) {
    if (!platform::isBracedGuid(guid)) return false;
    Key network;
    if (Key::open(Hive::LocalMachine, networkClassKey(), Access::Read, network)) return false;
    std::string name;
    bool found = false;
    // The key name must equal guid exactly, case included. Once found is set, the condition stops
    // before enumSubKey runs again, so name still holds the match for the next open.
    for (uint32_t i = 0; !found && network.enumSubKey(i, name) == platform::kErrorSuccess; ++i) found = name == guid;
    if (!found) return false;
    Key connection;
    if (network.openSubKey(name + "\\Connection", Access::Read, connection)) {
        detail.mediaType = kMediaNoConnection;
        return false;
    }
    uint32_t media = 0;
    connection.readDword("MediaSubType", media);
    // Any media value besides wired and wireless is folded into kMediaOther, which neither the
    // wired nor the wireless list accepts.
    detail.mediaType = media == kMediaWired || media == kMediaWireless ? media : kMediaOther;
    readText(connection, "Name", detail.connectionName);
    readText(connection, "PnPInstanceID", std::span(detail.pnpInstanceId, 257));
    connection.readDword("ShowIcon", detail.showIcon);
    connection.readDword("IpCheckingEnabled", detail.ipCheckingEnabled);

    const std::string_view pnp = platform::fieldText(detail.pnpInstanceId);
    Key device;
    // An empty instance id would make the path name the Enum key itself instead of a device, so it
    // is refused before the open.
    if (pnp.empty() || Key::open(Hive::LocalMachine, std::string(kEnum) + std::string(pnp), Access::Read, device))
        return false;
    readText(device, "DeviceDesc", detail.deviceDescription);
    return true;
}

ERROR_CODE listAdapters(uint32_t type, Scope scope, uint32_t& count, ADAPTER_ENTRY* entries) {
    std::vector<Device> devices;
    // The capacity must be saved before count is reset, as both use the same variable. With room
    // for 2 and 3 matching adapters, two are stored, count ends at 2 and the third is dropped
    // without an error.
    const uint32_t capacity = entries ? count : 0;
    count = 0;
    if (const platform::HostError err = platform::device::enumerate(scope, devices)) return vdlan::hostStatus(err);
    for (const Device& d : devices) {
        const auto row = lookUp(d.interfacePath);
        if (type == kListKnown && !row) continue;
        const std::string_view guid = guidOfPath(d.interfacePath);
        if (guid.empty()) continue;
        ADAPTER_DETAIL detail{};
        // An adapter without a readable connection or device key is left out of every list type,
        // kListAll included.
        if (!readConnection(guid, detail)) continue;
        if ((type == kListWireless && detail.mediaType != kMediaWireless) ||
            (type == kListWired && detail.mediaType != kMediaWired))
            continue;
        if (capacity == 0) {
            ++count;
        } else if (count < capacity) {
            ADAPTER_ENTRY& e = entries[count++];
            std::memset(&e, 0, sizeof e);
            platform::copyToField(e.name, platform::toUpper(guid));
            e.vendorType = row ? row->vendorType : kVendorOther;
        }
    }
    return kSuccess;
}

// Counts first, then fills. An adapter that appears between the two walks is dropped because the
// first count is the capacity. If the second enumeration fails, count is 0 and out ends up empty.
ERROR_CODE listAdapters(uint32_t type, Scope scope, std::vector<ADAPTER_ENTRY>& out) {
    out.clear();
    uint32_t count = 0;
    if (const ERROR_CODE err = listAdapters(type, scope, count, nullptr)) return err;
    out.resize(count);
    if (count == 0) return kSuccess;
    const ERROR_CODE err = listAdapters(type, scope, count, out.data());
    out.resize(count);  // adapters may have gone between the two walks
    return err;
}

uint32_t setAdapterEnabled(std::string_view guid, bool enable) {
    if (!platform::isBracedGuid(guid)) return 1;
    std::vector<Device> devices;
    // Enabling searches all devices, because one that is switched off may not be among the present
    // ones; disabling needs only those present.
    if (platform::device::enumerate(enable ? Scope::All : Scope::Present, devices)) return 1;
    for (const Device& d : devices) {
        Key driver;
        if (Key::open(Hive::LocalMachine, std::string(kControl) + "Class\\" + d.driverKey, Access::All, driver))
            continue;
        // The match goes through the driver's class key and not the interface path. The first
        // device with this id settles the answer.
        if (readText(driver, "NetCfgInstanceId", 39) != guid) continue;
        // A change that the machine refuses is a failure, not a success.
        return platform::device::setEnabled(d.instanceId, enable) == platform::kErrorSuccess ? 0 : 1;
    }
    return 1;
}

// kSuccess also covers the case that no device matches. A caller that must tell the difference
// sets vendorType to 0 beforehand.
ERROR_CODE vendorInfo(std::string_view guid, Scope scope, uint32_t& vendorType, uint32_t& flags) {
    std::vector<Device> devices;
    if (const platform::HostError err = platform::device::enumerate(scope, devices)) return vdlan::hostStatus(err);
    for (const Device& d : devices) {
        // guidOfPath is empty for a path without a GUID, so an empty guid would match such a
        // device; the second test rules that out.
        if (guidOfPath(d.interfacePath) != guid || guid.empty()) continue;
        if (const auto row = lookUp(d.interfacePath)) {
            vendorType = row->vendorType;
            flags = row->flags;
        } else {
            vendorType = kVendorOther;
        }
        return kSuccess;
    }
    return kSuccess;
}

// Follows the keys from the connection to the device instance, from there to its service, and
// takes the file name from the service's ImagePath.
std::optional<std::filesystem::path> driverFileOf(std::string_view guid) {
    if (!platform::isBracedGuid(guid)) return std::nullopt;
    Key connection, device, service;
    if (Key::open(Hive::LocalMachine, connectionKey(guid), Access::Read, connection)) return std::nullopt;
    const std::string pnp = readText(connection, "PnPInstanceID", 257);
    if (pnp.empty() || Key::open(Hive::LocalMachine, std::string(kEnum) + pnp, Access::Read, device))
        return std::nullopt;
    const std::string name = readText(device, "Service", 40);
    // A backslash in the service name would lead to a deeper key than a service's own, so such a
    // name is refused.
    if (name.empty() || name.find('\\') != std::string::npos ||
        Key::open(Hive::LocalMachine, std::string(kServices) + name, Access::Read, service))
        return std::nullopt;
    const std::string image = readText(service, "ImagePath", 260);
    // Only the last part of the path counts: "a\b\c.sys" gives "c.sys", and a value without a
    // backslash is used whole.
    const std::string file = image.substr(image.rfind('\\') == std::string::npos ? 0 : image.rfind('\\') + 1);
    // The driver is a file of the drivers' folder, never a path elsewhere.
    if (file.empty() || file == "." || file == ".." || file.find('/') != std::string::npos) return std::nullopt;
    return platform::device::driverFolder() / file;
}

// out is written only after the version was read, so a failure leaves it as it was.
uint32_t readVersion(const std::filesystem::path& file, VERSION_INFO& out) {
    platform::device::FileVersion v;
    if (platform::device::fileVersion(file, v)) return 1;
    out.major = v.major;
    out.minor = v.minor;
    out.build = v.build;
    out.revision = v.revision;
    platform::copyToField(out.companyName, platform::toUtf16(v.company));
    const platform::LocalTime local = platform::toLocalTime(v.lastWrite);
    // tm counts years from 1900 and months from 0: 124 and 2 become 2024 and 3. SYSTEMTIME puts
    // the day of the week before the day of the month.
    out.lastWrite = SYSTEMTIME{uint16_t(local.tm.tm_year + 1900), uint16_t(local.tm.tm_mon + 1),
                               uint16_t(local.tm.tm_wday),        uint16_t(local.tm.tm_mday),
                               uint16_t(local.tm.tm_hour),        uint16_t(local.tm.tm_min),
                               uint16_t(local.tm.tm_sec),         uint16_t(local.millisecond)};
    out.reserved = 0;
    return 0;
}

ERROR_CODE setIndicator(std::string_view guid, uint32_t show) {
    if (!platform::isBracedGuid(guid)) return vdlan::kErrRegOpen;
    Key connection;
    if (Key::open(Hive::LocalMachine, connectionKey(guid), Access::All, connection)) return vdlan::kErrRegOpen;
    return vdlan::hostStatus(connection.setDword("ShowIcon", show));
}

// Only the second switch decides the answer.
ERROR_CODE reloadDriver(std::string_view guid) {
    if (!platform::isBracedGuid(guid)) return vdlan::kErrBadArgument;
    // A device that is disabled already is only started again.
    static_cast<void>(setAdapterEnabled(guid, false));
    return setAdapterEnabled(guid, true) ? vdlan::kErrDeviceOpen : kSuccess;
}

}  // namespace vdlandev
