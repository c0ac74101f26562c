// The TCP/IP settings exports and their registry form: addresses as dotted text, one per
// text value or one per string of a multi-string, DNS servers joined by a comma.
#include "netmgmt/tcpip_setting.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/status_codes.h"
#include "netmgmt/adapter_id.h"
#include "netmgmt/library_state.h"
#include "netmgmt/vdlannet.h"
#include "platform/device/device.h"
#include "platform/netcfg/netcfg.h"
#include "platform/text/text.h"

namespace vdlan {

namespace {

using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;
using Address = uint8_t[4];

// The adapter id is appended directly to both prefixes: here it is a subkey's whole name, below it
// is the part after Tcpip_.
constexpr const char* kTcpipInterfaces = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";
constexpr const char* kNetbtInterfaces = "SYSTEM\\CurrentControlSet\\Services\\NetBT\\Parameters\\Interfaces\\Tcpip_";
constexpr std::string_view kNetworkClass = platform::device::kNetworkClassKey;

// Dotted text into an address; anything else leaves it empty.
void parseAddress(std::string_view text, Address& out) {
    std::memset(out, 0, 4);
    const std::string copy(text);
    unsigned a, b, c, d;
    char tail;
    if (std::sscanf(copy.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4) return;
    if (a > 255 || b > 255 || c > 255 || d > 255) return;
    out[0] = uint8_t(a), out[1] = uint8_t(b), out[2] = uint8_t(c), out[3] = uint8_t(d);
}

std::string addressText(const Address& a) {
    // The longest text has 15 characters, which with the NUL fills the array exactly.
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
    return text;
}

bool isZero(const Address& a) { return a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] == 0; }

// The strings of a multi-string value (none when it cannot be read).
std::vector<std::string> readMulti(const Key& key, std::string_view name) {
    std::vector<std::string> strings;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    // The type is not examined, so a plain text value reads as a list of one string.
    if (key.readValue(name, type, data) != platform::kErrorSuccess) return strings;
    std::string current;
    for (const uint8_t byte : data) {
        if (byte != 0) {
            current += char(byte);
        } else {
            // An empty string closes the list. A value that holds just one zero byte, as empty()
            // writes it, therefore reads as no strings.
            if (current.empty()) break;
            strings.push_back(current);
            current.clear();
        }
    }
    // Keeps a last string that was stored without its NUL.
    if (!current.empty()) strings.push_back(current);
    return strings;
}

void readText(const Key& key, std::string_view name, Address& out) {
    std::string text;
    // A value that cannot be read leaves out untouched; Read relies on this, having zeroed the
    // whole record beforehand.
    if (key.readString(name, text) == platform::kErrorSuccess) parseAddress(text, out);
}

void readFirst(const Key& key, std::string_view name, Address& out) {
    const auto strings = readMulti(key, name);
    if (!strings.empty()) parseAddress(strings[0], out);
}

void readPair(const Key& key, std::string_view name, Address& first, Address& second) {
    const auto strings = readMulti(key, name);
    if (strings.size() > 0) parseAddress(strings[0], first);
    if (strings.size() > 1) parseAddress(strings[1], second);
}

// "a,b": the first server before the comma, the second after it.
void readCommaPair(const Key& key, std::string_view name, Address& first, Address& second) {
    std::string text;
    if (key.readString(name, text) != platform::kErrorSuccess) return;
    const auto comma = text.find(',');
    // Without a comma, comma is npos and substr takes the whole text, so a single server is read
    // as the first.
    parseAddress(text.substr(0, comma), first);
    if (comma != std::string::npos) parseAddress(text.substr(comma + 1), second);
}

[[nodiscard]] platform::HostError writeText(const Key& key, std::string_view name, std::string_view text) {
    return key.setString(name, text);
}

// Strings, each with its NUL, and the closing NUL.
[[nodiscard]] platform::HostError writeMulti(const Key& key, std::string_view name,
                                             const std::vector<std::string>& strings) {
    std::vector<uint8_t> data;
    for (const auto& s : strings) {
        data.insert(data.end(), s.begin(), s.end());
        data.push_back(0);
    }
    data.push_back(0);
    return key.setValue(name, platform::registry::REG_MULTI_SZ, data);
}

// Emptying leaves a one-byte zero value of the value's type.
[[nodiscard]] platform::HostError empty(const Key& key, std::string_view name, uint32_t type) {
    const uint8_t zero = 0;
    return key.setValue(name, type, std::span(&zero, 1));
}

// The PnP instance id of the adapter's connection; false when the adapter is unknown.
bool pnpInstanceIdOf(const char* adapter, std::string& id) {
    Key network;
    if (Key::open(Hive::LocalMachine, kNetworkClass, Access::Read, network) != platform::kErrorSuccess) return false;
    std::string name;
    for (uint32_t index = 0; network.enumSubKey(index, name) == platform::kErrorSuccess; ++index) {
        // The comparison is exact, so the adapter id must have the same case as the key's name.
        if (name.size() > 256 || name != adapter) continue;
        Key connection;
        if (network.openSubKey(name + "\\Connection", Access::Read, connection) != platform::kErrorSuccess)
            return false;
        // An adapter without this value still counts as known: the id is empty and the result
        // true.
        if (connection.readString("PnPInstanceID", id) != platform::kErrorSuccess) id.clear();
        if (id.size() >= 128) id.resize(127);
        return true;
    }
    return false;
}

// Turns the adapter's TCP/IP path off and on again; any failure ends it quietly.
void rebindPath(const std::string& pnpId) {
    platform::netcfg::WriteLock lock;
    if (platform::netcfg::WriteLock::acquire(5, "IPaddrSetup", lock) != platform::kErrorSuccess) return;
    std::vector<std::string> tokens;
    if (platform::netcfg::bindingPaths(platform::netcfg::kTcpip, tokens) != platform::kErrorSuccess) return;
    for (const auto& token : tokens) {
        // A path token names the bound components in order, separated by '>'. What follows the
        // first separator must equal the adapter's instance id, ignoring case.
        const auto sep = token.find('>');
        if (sep == std::string::npos || !platform::equalNoCase(std::string_view(token).substr(sep + 1), pnpId))
            continue;
        // Off and on are applied separately, so that the path is taken down in between and the two
        // changes do not merge into none. Each step runs only if the one before it succeeded.
        if (lock.setEnabled(token, false) == platform::kErrorSuccess && lock.apply() == platform::kErrorSuccess &&
            lock.setEnabled(token, true) == platform::kErrorSuccess)
            static_cast<void>(lock.apply());
        // Only the first path that matches the adapter is handled.
        return;
    }
}

}  // namespace

CTcpipSetting::CTcpipSetting(const char* adapter, bool write) {
    const Access access = write ? Access::All : Access::Read;
    // A std::string cannot be built from a null pointer, hence the replacement. The id is checked
    // before it becomes part of the two key paths.
    const std::string guid = adapter ? adapter : "";
    if (!isAdapterId(guid)) {
        failure_ = 1;
        return;
    }
    // Both keys are needed: the addresses and DNS servers are under the first, the WINS servers
    // under the second. If either fails to open, Read and Write refuse with kErrRegOpen.
    if (Key::open(Hive::LocalMachine, kTcpipInterfaces + guid, access, tcpip_) != platform::kErrorSuccess) failure_ = 1;
    if (Key::open(Hive::LocalMachine, kNetbtInterfaces + guid, access, netbt_) != platform::kErrorSuccess) failure_ = 1;
}

uint32_t CTcpipSetting::Read(bool withDhcp, IP_INFO& ip) {
    ip = IP_INFO{};
    if (failed()) return kErrRegOpen;
    uint32_t dhcp = 0;
    // A missing or unreadable EnableDHCP counts as a fixed address.
    if (tcpip_.readDword("EnableDHCP", dhcp) == platform::kErrorSuccess && dhcp != 0) {
        ip.dhcp = 1;
        // Without withDhcp the caller learns only that DHCP is on: address, mask and gateway stay
        // zero.
        if (withDhcp) {
            uint32_t addressType = 0;
            // A nonzero AddressType means that Windows chose the address itself. No gateway is
            // read then, so it stays zero.
            if (tcpip_.readDword("AddressType", addressType) == platform::kErrorSuccess && addressType != 0) {
                readText(tcpip_, "IPAutoConfigurationAddress", ip.address);
                readText(tcpip_, "IPAutoConfigurationMask", ip.mask);
                autoAddress_ = 1;
            } else {
                readText(tcpip_, "DhcpIpAddress", ip.address);
                readText(tcpip_, "DhcpSubnetMask", ip.mask);
                readText(tcpip_, "DhcpDefaultGateway", ip.gateway);
            }
        }
    } else {
        readFirst(tcpip_, "IPAddress", ip.address);
        readFirst(tcpip_, "SubnetMask", ip.mask);
        readFirst(tcpip_, "DefaultGateway", ip.gateway);
    }

    readCommaPair(tcpip_, "NameServer", ip.dns1, ip.dns2);
    if (ip.dns1[0] == 0 && ip.dhcp) {
        ip.dnsAuto = 1;
        if (withDhcp) readCommaPair(tcpip_, "DhcpNameServer", ip.dns1, ip.dns2);
    }
    // WINS follows the same rule as DNS, but its values are multi-strings under the NetBT key.
    readPair(netbt_, "NameServerList", ip.wins1, ip.wins2);
    if (ip.wins1[0] == 0 && ip.dhcp) {
        ip.winsAuto = 1;
        if (withDhcp) readPair(netbt_, "DhcpNameServerList", ip.wins1, ip.wins2);
    }
    return kSuccess;
}

uint32_t CTcpipSetting::Write(const IP_INFO& ip) {
    using platform::registry::REG_MULTI_SZ;
    using platform::registry::REG_SZ;
    if (failed()) return kErrRegOpen;
    // A failed write does not end the method. The remaining values are still written, nothing is
    // rolled back, and an error result can mean that part of the settings has changed.
    uint32_t result = kSuccess;
    if (tcpip_.setDword("EnableDHCP", ip.dhcp) != platform::kErrorSuccess) result = kErrRegWrite;
    if (ip.dhcp) {
        // With DHCP on, the server's answers take the place of these values: failures go unreported.
        static_cast<void>(empty(tcpip_, "DefaultGateway", REG_MULTI_SZ));
        // Must come before the name server step below, which may store servers entered by hand
        // although DHCP is on.
        static_cast<void>(empty(tcpip_, "NameServer", REG_SZ));
        static_cast<void>(empty(netbt_, "NameServerList", REG_MULTI_SZ));
        static_cast<void>(writeMulti(tcpip_, "IPAddress", {"0.0.0.0"}));
        static_cast<void>(writeMulti(tcpip_, "SubnetMask", {"0.0.0.0"}));
    } else {
        if (writeMulti(tcpip_, "IPAddress", {addressText(ip.address)}) != platform::kErrorSuccess)
            result = kErrRegWrite;
        if (writeMulti(tcpip_, "SubnetMask", {addressText(ip.mask)}) != platform::kErrorSuccess) result = kErrRegWrite;
        // No gateway is stored as an emptied value, not as the text 0.0.0.0.
        const platform::HostError gateway = isZero(ip.gateway)
                                                ? empty(tcpip_, "DefaultGateway", REG_MULTI_SZ)
                                                : writeMulti(tcpip_, "DefaultGateway", {addressText(ip.gateway)});
        if (gateway != platform::kErrorSuccess) result = kErrRegWrite;
    }

    // The name servers' failures go unreported: the address settings above decide the result.
    if (ip.dnsAuto || isZero(ip.dns1)) {
        static_cast<void>(empty(tcpip_, "NameServer", REG_SZ));
    } else {
        const std::string second = ip.dns2[0] == 0 ? "" : addressText(ip.dns2);
        static_cast<void>(writeText(tcpip_, "NameServer", addressText(ip.dns1) + "," + second));
    }
    if (ip.winsAuto || isZero(ip.wins1)) {
        static_cast<void>(empty(netbt_, "NameServerList", REG_MULTI_SZ));
    } else {
        // A second WINS server whose first octet is 0 is left out, so the list has one or two
        // strings.
        std::vector<std::string> servers{addressText(ip.wins1)};
        if (ip.wins2[0] != 0) servers.push_back(addressText(ip.wins2));
        static_cast<void>(writeMulti(netbt_, "NameServerList", servers));
    }
    return result;
}

uint32_t RebindTcpip(const char* adapter) {
    std::string pnpId;
    if (!pnpInstanceIdOf(adapter, pnpId)) return kErrRegWrite;
    // rebindPath reports nothing, so success here means that the adapter was found, not that its
    // path was rebound.
    rebindPath(pnpId);
    return kSuccess;
}

}  // namespace vdlan

using namespace vdlan;

VDLANNET_API uint32_t GetIpInfo(const char* adapter, uint32_t withDhcp, IP_INFO* ip) {
    if (!adapter || !ip) return kErrBadArgument;
    CTcpipSetting setting(adapter, false);
    // Read zeroes the caller's record before anything else, so a failed call hands back zeros and
    // not old content.
    uint32_t result = setting.Read(withDhcp != 0, *ip);
    // In demo mode a failed read is answered with a record that has all three automatic flags set
    // and no addresses.
    if (result != kSuccess && state().demo) {
        *ip = IP_INFO{};
        ip->dhcp = ip->dnsAuto = ip->winsAuto = 1;
        result = kSuccess;
    }
    netLog().Warn("4-1: Get TCP/IP address. [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- Failed to get tcp/ip address.");
    return result;
}

VDLANNET_API uint32_t SetIpInfo(const char* adapter, const IP_INFO* ip) {
    if (!adapter || !ip) return kErrBadArgument;
    CTcpipSetting setting(adapter, true);
    // Only stores the values in the registry; the rebinding of the adapter's TCP/IP path is a
    // separate call, UpdateIp.
    uint32_t result = setting.Write(*ip);
    // Demo mode still attempts the write, but a failure is returned and logged as success.
    if (result != kSuccess && state().demo) result = kSuccess;
    netLog().Warn("4-2: Modify TCP/IP address setting. [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- Failed to modify tcp/ip address.");
    return result;
}

VDLANNET_API uint32_t UpdateIp(const char* adapter) {
    if (!adapter) return kErrBadArgument;
    uint32_t result = RebindTcpip(adapter);
    if (result != kSuccess && state().demo) result = kSuccess;
    netLog().Warn("4-3: Update TCP/IP address. [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- Failed to rebind tcp/ip address.");
    return result;
}
