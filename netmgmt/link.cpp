// Link, status and radio: the link test and cache, the status record, and the radio
// functions that go through the vendor extras object.
#include <cstring>

#include "common/control_mode.h"
#include "common/status_codes.h"
#include "netmgmt/adapter.h"
#include "netmgmt/adapter_device.h"
#include "netmgmt/common_library.h"
#include "netmgmt/ip_settings.h"
#include "netmgmt/library_state.h"
#include "netmgmt/link_state.h"
#include "netmgmt/network_type.h"
#include "netmgmt/vdlannet.h"
#include "platform/ndis/records.h"
#include "platform/text/text.h"

namespace vdlan {

namespace {

using namespace platform::ndis;

// The record is cleared first, so a short answer leaves the remaining fields zero, and both
// callers refuse a dsConfig of 0.
bool queryConfiguration(const AdapterDevice& device, Configuration& config) {
    config = Configuration{};
    uint32_t length = sizeof config;
    return device.QueryOid(kOid80211Configuration, &config, &length) == 0;
}

// The driver answers with a signed dBm value in 32 bits, so the bits are taken as they are:
// 0xFFFFFFC4 becomes -60. On failure rssi keeps its old value.
bool queryRssi(const AdapterDevice& device, int32_t& rssi) {
    uint32_t value = 0;
    if (!device.QueryU32(kOid80211Rssi, value)) return false;
    rssi = int32_t(value);
    return true;
}

// The SSID the adapter reports into a 33-byte field; false when it cannot be read or its
// length is out of range (or 32 in ad hoc mode, where the driver fills the field).
bool querySsid(const AdapterDevice& device, char* out, bool adhoc) {
    Ssid ssid{};
    uint32_t length = sizeof ssid;
    // The length comes from the driver and is bounded before the copy: 32 bytes and the terminator
    // just fill the 33-byte field. On false, out is untouched.
    if (device.QueryOid(kOid80211Ssid, &ssid, &length) != 0 || ssid.length > 32) return false;
    if (adhoc && ssid.length == 32) return false;
    std::memcpy(out, ssid.ssid, ssid.length);
    out[ssid.length] = '\0';
    return true;
}

// The counter's low 32 bits, read with the width that worked last (4 bytes, else 8).
bool queryCounter(const AdapterDevice& device, uint32_t oid, uint32_t& width, uint32_t& out) {
    uint64_t value = 0;
    uint32_t length = width;
    if (device.QueryOid(oid, &value, &length) != 0) return false;
    out = uint32_t(value);
    return true;
}

bool isIntel() { return vendorOf(state().vendor) == Vendor::Intel; }

// Fills the record in stages and returns at the first reading it cannot do without, so a failed
// call leaves the later fields of status as StatusCheck cleared them. A call that gets through
// returns the IP reader's status unless the link is down.
uint32_t queryStatus(STATUS_RECORD& status, IP_INFO& ip) {
    LibraryState& s = state();
    const AdapterDevice device(s.adapter);
    if (device.failed()) return kErrDeviceOpen;

    // The sent counter settles the width: 4 bytes first, then 8, and the received counter is asked
    // with the one that worked. A received counter that fails is passed over and stays 0.
    uint32_t width = 4;
    if (!queryCounter(device, kOidGenXmitOk, width, status.framesSent)) {
        width = 8;
        if (!queryCounter(device, kOidGenXmitOk, width, status.framesSent)) return kErrDeviceOpen;
    }
    queryCounter(device, kOidGenRcvOk, width, status.framesReceived);

    if (isIntel()) {
        if (s.extras && s.extras->GetSignal(&status.rssi) != kSuccess) return kErrDeviceOpen;
    } else if (!queryRssi(device, status.rssi)) {
        return kErrDeviceOpen;
    }
    if (!device.GetNetworkType(&status.networkType)) return kErrNotLinked;
    // A driver that cannot answer the configuration only costs the channel, which stays 0, while
    // an answered frequency of 0 means no link.
    if (Configuration config; queryConfiguration(device, config)) {
        if (config.dsConfig == 0) return kErrNotLinked;
        status.channel = channelOf(config.dsConfig, status.networkType);
    }
    uint32_t speed = 0;
    if (!device.QueryU32(kOidGenLinkSpeed, speed)) return kErrDeviceOpen;
    // The OID counts in units of 100 bit/s, so the division gives kbit/s: 540000 becomes 54000 for
    // a 54 Mbit/s link.
    status.linkSpeed = speed / 10;

    if (!s.extras) return kErrNoAdapter;
    uint32_t encryption = 0;
    if (const uint32_t error = s.extras->GetEncryptionStatus(device, &encryption)) return error;
    // Settling on kSecurityNone here also keeps StatusCheck from asking the back-end, which it
    // does only for secured links.
    if (encryption == 1) status.securityState = kSecurityNone;

    bool autoAddress = false;
    // A failed read does not end the call: the link tests below still run and may replace the
    // status with kErrNotLinked.
    uint32_t result = readIpSettings(s.adapter, ip, autoAddress);
    // An empty address is tested first. The automatic private state needs both DHCP and the
    // stack's flag, so a fixed address counts as kAddressOk whatever the flag says.
    status.addressState = ip.address[0] == 0 ? kAddressNone : ip.dhcp && autoAddress ? kAddressAutoPrivate : kAddressOk;

    // Sets the cache flag that the test below and StatusCheck use: an ad hoc network without a
    // media connection keeps its result here, and an ad hoc link is not passed on to the back-end.
    if (device.IsAdhoc()) {
        s.link.adhoc = 1;
        if (status.securityState == kSecurityNone) status.securityState = kSecurityUnknown;
    }
    status.connected = device.IsConnected();
    if (!status.connected && s.link.adhoc == 0) result = kErrNotLinked;
    return result;
}

bool isDemoAdapter() { return state().demo; }

}  // namespace

// Channels lie 5 MHz apart from the band's base: 5180000 kHz gives (5180 - 5000) / 5 = 36, and
// 2437000 gives (2437 - 2407) / 5 = 6. Channel 14 is off that raster, as the formula would make
// 2484 channel 15, so it is answered before the formula is reached.
uint32_t channelOf(uint32_t dsConfigKhz, uint32_t networkType) {
    const uint32_t mhz = dsConfigKhz / 1000;
    if (networkType == kNetwork11a) return (mhz - 5000) / 5;
    if (mhz == 2484) return 14;
    if (mhz >= 2407 && mhz < 2484) return (mhz - 2407) / 5;
    return mhz;
}

// A media connection settles the test at once. Without one, only an ad hoc network can still
// count, and only if the radio is on and its SSID is that of the applied profile. Some failing
// paths leave *adhocState at 1, so it has a meaning only when the return is 1.
uint32_t CheckLink(const char* adapter, uint32_t* adhocState) {
    const AdapterDevice device(adapter);
    if (device.failed()) return 0;
    if (device.IsConnected()) {
        *adhocState = 0;
        return 1;
    }
    if (*adhocState == 0) return 0;
    LibraryState& s = state();
    uint32_t on = 0;
    if (!s.extras || s.extras->GetRadioStatus(&on) != kSuccess) return 0;
    *adhocState = 0;
    if (!on) return 0;
    uint32_t type = 0;
    if (!device.GetNetworkType(&type) || !device.IsAdhoc()) return 0;
    // Loads the cache, whose SSID is compared below. The check argument must be 0 here: with 1,
    // QueryLinkState would call CheckLink again and the two could recurse without end.
    if (QueryLinkState(adapter, 0) == kErrNotLinked) return 0;
    BASICPROFILE_INFO applied{};
    if (commonLibrary().GetAppliedProfile(&applied) != kSuccess) return 0;
    if (std::strcmp(s.link.ssid, std::string(platform::fieldText(applied.ssid)).c_str()) != 0) return 0;
    *adhocState = 1;
    return 1;
}

// Works on the shared cache in place, one query after another. A reading that fails the call
// clears valid but keeps the fields already written, so valid has to be tested before the rest is
// used.
uint32_t QueryLinkState(const char* adapter, uint32_t check) {
    LinkCache& link = state().link;
    std::memset(link.bssid, 0, sizeof link.bssid);
    const AdapterDevice device(adapter);
    if (device.failed()) return kErrDeviceOpen;
    if (check) {
        link.valid = 0;
        uint32_t adhoc = 1;
        if (!CheckLink(adapter, &adhoc)) return kErrNotLinked;
    }
    link.valid = 1;
    const auto failed = [&] {
        link.valid = 0;
        return kErrNotLinked;
    };
    link.adhoc = device.IsAdhoc();
    if (!device.GetNetworkType(&link.networkType)) return failed();
    if (isIntel()) {
        if (state().extras && state().extras->GetSignal(&link.rssi) != kSuccess) return failed();
    } else if (!queryRssi(device, link.rssi)) {
        return failed();
    }
    Configuration config;
    // Stricter than queryStatus: here a configuration that cannot be read fails the refresh as
    // well.
    if (!queryConfiguration(device, config) || config.dsConfig == 0) return failed();
    link.channel = channelOf(config.dsConfig, link.networkType);
    uint32_t length = sizeof link.bssid;
    // Not tested: the BSSID was cleared above, and a failed query leaves it so.
    static_cast<void>(device.QueryOid(kOid80211Bssid, link.bssid, &length));
    std::memset(link.ssid, 0, sizeof link.ssid);
    if (!querySsid(device, link.ssid, link.adhoc != 0)) return failed();
    // Reported as kErrDeviceOpen, not kErrNotLinked: CheckLink stops only on the latter and can
    // still compare the SSID read above.
    if (!device.QueryU32(kOid80211EncryptionStatus, link.encryption)) {
        link.valid = 0;
        return kErrDeviceOpen;
    }
    return kSuccess;
}

}  // namespace vdlan

using namespace vdlan;

// The driver queries come first. The back-end is asked only for a secured, connected
// infrastructure link, and its status then replaces the result. The adapter argument has no name
// because the current adapter in the state is used.
VDLANNET_API uint32_t StatusCheck(const char*, STATUS_RECORD* status, IP_INFO* ip) {
    if (!status || !ip) return kErrBadArgument;
    LibraryState& s = state();
    *status = STATUS_RECORD{};
    uint32_t result = queryStatus(*status, *ip);
    if (result == kSuccess && status->securityState != kSecurityNone && s.link.adhoc == 0 && status->connected &&
        s.backend && s.backend->Initialized()) {
        result = s.backend->GetStatus(status);
        // The result stays kErrVendorNoAdapter; the rebuild logs its own failure.
        if (result == kErrVendorNoAdapter) static_cast<void>(ReinitializeAdapter(s.adapter, s.vendor, s.controlMode));
        if (status->securityState == kSecurityInvalid) status->securityState = kSecurityUnknown;
    }
    netLog().Warn("2-3: Get Current Status. [0x%x]", result);
    if (status->addressState != kAddressOk) {
        const char* name = status->addressState == kAddressNone          ? "IP_NULL"
                           : status->addressState == kAddressAutoPrivate ? "IP_APIPA"
                                                                         : "???";
        netLog().Warn(" notify %s [%d]", name, status->addressState);
    }
    if (result != kSuccess) netLog().Error("!--- Failed to get current status. [0x%x]", result);
    return result;
}

// adhoc starts at 1 so that an ad hoc network still waiting for peers counts as linked. A null or
// empty adapter is answered as off.
VDLANNET_API uint32_t LinkCheck(const char* adapter) {
    if (adapter && adapter[0] != '\0') {
        uint32_t adhoc = 1;
        if (CheckLink(adapter, &adhoc) == 1) return 1;
    }
    netLog().Warn("2-4: Get Link Status. link=OFF.");
    return 0;
}

VDLANNET_API uint32_t SignalCheck(const char* adapter, int32_t* rssi) {
    if (!adapter || !rssi) return kErrBadArgument;
    if (isDemoAdapter()) return kSuccess;
    uint32_t result;
    {
        const AdapterDevice device(adapter);
        if (device.failed()) {
            result = kErrDeviceOpen;
        } else {
            result = 1;
            uint32_t adhoc = 1;
            if (!CheckLink(adapter, &adhoc)) result = kErrNotLinked;
            int32_t value = 0;
            if (isIntel()) {
                if (state().extras) {
                    result = state().extras->GetSignal(&value);
                    if (result == kSuccess) *rssi = value;
                }
            } else if (queryRssi(device, value)) {
                result = kSuccess;
                *rssi = value;
            }
        }
    }
    netLog().Warn("2-4: Get Signal. [0x%x] RSSI=%d.", result, *rssi);
    if (result != kSuccess) netLog().Error("!--- Failed to get signal.[0x%x]", result);
    return result;
}

VDLANNET_API uint32_t GetCurrentSsid(char* ssid, uint32_t* adhoc) {
    if (!ssid || !adhoc) return kErrBadArgument;
    LibraryState& s = state();
    // CheckLink may refresh the cache and set valid again; otherwise the cache stays invalid after
    // this call.
    s.link.valid = 0;
    const uint32_t result = [&] {
        const AdapterDevice device(s.adapter);
        if (device.failed()) return kErrDeviceOpen;
        *adhoc = device.IsAdhoc();
        uint32_t adhocLink = 1;
        if (!CheckLink(s.adapter, &adhocLink)) return kErrNotLinked;
        uint32_t type = 0;
        // Passing false lets a name of 32 characters through even in ad hoc mode, so ssid must
        // have room for 33 bytes. The type is asked only as a test and is not returned.
        if (!querySsid(device, ssid, false) || !device.GetNetworkType(&type)) return kErrNotLinked;
        return kSuccess;
    }();
    if (result == kSuccess) netLog().Warn("current ssid.[%s]", ssid);
    else netLog().Error("!--- Cannot get current ssid.[0x%x]", result);
    return result;
}

VDLANNET_API uint32_t GetCurrentRate(uint32_t* rate) {
    if (!rate) return kErrBadArgument;
    if (state().demo) {
        *rate = 1;
        return kSuccess;
    }
    *rate = 0;
    uint32_t result = kSuccess;
    {
        const AdapterDevice device(state().adapter);
        uint32_t speed = 0;
        if (device.failed()) result = kErrDeviceOpen;
        else if (device.QueryU32(kOidGenLinkSpeed, speed)) *rate = speed / 10;
    }
    netLog().Warn("6-2: Get Current Rate. [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- Failed to get current rate. [0x%x]", result);
    return result;
}

VDLANNET_API uint32_t RadioCheck(const char*) {
    LibraryState& s = state();
    if (s.demo) return 1;
    uint32_t on = 0;
    // The return value carries the radio flag on success and the status code on failure, so a
    // nonzero answer alone does not mean that the radio is on.
    const uint32_t status = s.extras ? s.extras->GetRadioStatus(&on) : kErrNoAdapter;
    if (status != kSuccess) {
        netLog().Error("!--- Failed to get radio status. [0x%x]", status);
        return status;
    }
    if (!on) netLog().Warn("2-6: Get Radio Status. radio=OFF.");
    return on;
}

VDLANNET_API uint32_t RadioHwCheck(const char*) {
    LibraryState& s = state();
    uint32_t on = 0;
    const uint32_t status = s.extras ? s.extras->GetRadioHwStatus(&on, 1) : kErrNoAdapter;
    if (status != kSuccess) {
        netLog().Error("!--- Failed to get radio-switch status. [0x%x]", status);
        return status;
    }
    netLog().Warn(on ? "2-7: Get Radio HW-switch Status. radio=ON." : "2-7: Get Radio HW-switch Status. radio=OFF.");
    return on;
}

VDLANNET_API uint32_t GetVendorRadioMode(const char*, uint32_t, uint32_t* supported, uint32_t* current) {
    if (!supported || !current) return kErrBadArgument;
    LibraryState& s = state();
    if (s.demo) {
        *supported = *current = kMode11a | kMode11b | kMode11g;
        return kSuccess;
    }
    const uint32_t result = s.extras ? s.extras->GetRadioMode(supported, current) : kErrNoAdapter;
    netLog().Warn("2-8: Get current network type. support=%x current=%x", *supported, *current);
    if (result != kSuccess) netLog().Error("!--- failed to get radiomode. [0x%x]", result);
    return result;
}

VDLANNET_API uint32_t SetVendorRadioMode(const char*, uint32_t, uint32_t mode, uint32_t flag) {
    LibraryState& s = state();
    const uint32_t result = s.extras ? s.extras->SetRadioMode(mode, flag) : kErrNoAdapter;
    netLog().Warn("2-9: Set netowork type [0x%x].", result);
    if (result != kSuccess) netLog().Error("!--- failed to change network type. [0x%x]", result);
    return result;
}

VDLANNET_API uint32_t RadioChange(uint32_t on) {
    LibraryState& s = state();
    const uint32_t result = s.extras ? s.extras->RadioChange(on) : kErrNoAdapter;
    netLog().Warn("2-12: Radio change to [0x%x].", on);
    if (result != kSuccess) netLog().Error("!--- failed to change radio. [0x%x]", result);
    return result;
}

// The answer is written by the extras object alone; without one it stays as the caller set it.
VDLANNET_API uint32_t Get5gSupportInfo(uint32_t* answer) {
    if (!answer) return kErrBadArgument;
    LibraryState& s = state();
    const uint32_t result = s.extras ? s.extras->Get5gSupport(answer) : kErrNoAdapter;
    netLog().Warn("Get 5g supported status. [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- Failed to get 5g support mode. [0x%x]", result);
    return result;
}
