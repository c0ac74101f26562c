/*
 * Serves device, version, query and set requests for the machine's adapters, and binds the object
 * that does so when the library loads. Readers take one snapshot from currentWorld() and build the
 * whole reply from it: the BSSID list through a cache kept per world, other OIDs through answer().
 * Changes run inside updateWorld(), where change() edits what the adapter was told. The link
 * itself is never stored; linkOf() works it out again on later queries, so a successful set
 * request does not mean that the adapter joined anything.
 */
#include "sim/machine/driver.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>

#include "platform/core/error.h"
#include "platform/core/immortal.h"
#include "platform/device/hardware.h"
#include "platform/ndis/records.h"
#include "sim/machine/air.h"
#include "sim/machine/machine.h"

// The machine's adapters as their drivers answer: the device list, the OID table, the
// beacons of the networks heard and the set requests that change what an adapter joins.
namespace sim {

using namespace platform;
using namespace platform::ndis;

namespace {

// Rates in 500 kbit/s units; the top bit marks a basic rate.
constexpr uint8_t kRatesB[] = {0x82, 0x84, 0x8B, 0x96};
// With 12 entries this is the one table longer than the 8 rates that the basic rates element
// takes; the rest goes into element 50.
constexpr uint8_t kRatesG[] = {0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24, 0x30, 0x48, 0x60, 0x6C};
constexpr uint8_t kRatesA[] = {0x8C, 0x12, 0x98, 0x24, 0xB0, 0x48, 0x60, 0x6C};
constexpr uint32_t kBeaconPeriod = 100;
constexpr uint32_t kTxPowerMilliwatts = 100;

std::span<const uint8_t> ratesOf(Band band) {
    switch (band) {
    case Band::B: return kRatesB;
    case Band::G: return kRatesG;
    case Band::A: return kRatesA;
    }
    return {};
}

// The type numbers are those NDIS uses for 802.11 networks, not the Band values themselves.
uint32_t networkTypeOf(Band band) {
    switch (band) {
    case Band::B: return kNetworkTypeDs;
    case Band::G: return kNetworkTypeOfdm24;
    case Band::A: return kNetworkTypeOfdm5;
    }
    return kNetworkTypeFh;
}

// The band an adapter reports while it is joined to nothing.
Band idleBand(const sim::Adapter& a) {
    if (a.hasBand(Band::G)) return Band::G;
    if (a.hasBand(Band::B)) return Band::B;
    return Band::A;
}

// In 100 bit/s, as OID_GEN_LINK_SPEED counts.
uint32_t linkSpeedOf(Band band) { return band == Band::B ? 110000 : 540000; }

// Appends the value's bytes as they lie in memory, padding included, so T must be a plain
// structure or number. Records that go out this way start zeroed, so unset fields read as 0.
template <typename T>
void put(Bytes& out, const T& value) {
    const size_t at = out.size();
    out.resize(at + sizeof value);
    std::memcpy(out.data() + at, &value, sizeof value);
}

void putU32(Bytes& out, uint32_t v) { put(out, v); }

// Writes an 802.11 element: id, length, body. The length is a single byte, so a body may hold at
// most 255 bytes.
void element(Bytes& out, uint8_t id, std::span<const uint8_t> body) {
    out.push_back(id);
    out.push_back(uint8_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

// The suite numbers of 802.11, which mean the same under the WPA and the RSN OUI.
uint8_t suiteOf(sim::Cipher c) {
    switch (c) {
    case sim::Cipher::None: return 0;
    case sim::Cipher::Wep40: return 1;
    case sim::Cipher::Tkip: return 2;
    case sim::Cipher::Ccmp: return 4;
    case sim::Cipher::Wep104: return 5;
    }
    return 0;
}

// The RSN or WPA element of a WPA network; empty for any other.
Bytes securityElement(const sim::Network& n) {
    using sim::Auth;
    const bool rsn = n.auth == Auth::Wpa2 || n.auth == Auth::Wpa2Psk;
    const bool wpa = n.auth == Auth::Wpa || n.auth == Auth::WpaPsk || n.auth == Auth::WpaNone;
    if (!rsn && !wpa) return {};
    // The bytes are 00-0F-AC for RSN and 00-50-F2 for WPA. Each suite below is this OUI followed
    // by a type byte.
    const uint8_t oui[3] = {0x00, uint8_t(rsn ? 0x0F : 0x50), uint8_t(rsn ? 0xAC : 0xF2)};
    // Key management 1 is 802.1X and 2 is a pre-shared key; WPA-None has neither and gets 0.
    const uint8_t akm = (n.auth == Auth::Wpa || n.auth == Auth::Wpa2) ? 1 : n.auth == Auth::WpaNone ? 0 : 2;
    Bytes body;
    if (wpa) body.insert(body.end(), {0x00, 0x50, 0xF2, 0x01});  // the WPA element's OUI and type
    body.insert(body.end(), {0x01, 0x00});                       // version 1
    body.insert(body.end(), oui, oui + 3);
    body.push_back(suiteOf(n.cipher));  // group cipher
    // A little-endian count of one suite, here for the pairwise list and again below for key
    // management.
    body.insert(body.end(), {0x01, 0x00});
    body.insert(body.end(), oui, oui + 3);
    body.push_back(suiteOf(n.cipher));  // the one pairwise cipher
    body.insert(body.end(), {0x01, 0x00});
    body.insert(body.end(), oui, oui + 3);
    body.push_back(akm);
    if (rsn) body.insert(body.end(), {0x00, 0x00});  // RSN capabilities
    Bytes out;
    // Element 48 is RSN; WPA travels in the vendor element 221, which is why its body begins with
    // an OUI and type. The bodies come to 20 bytes for RSN and 22 for WPA.
    element(out, rsn ? 48 : 221, body);
    return out;
}

// The elements of a beacon: fixed fields, then SSID, rates, DS set, IBSS set, extended
// rates, the security element, the Cisco element and whatever hardware.json adds.
Bytes beaconElements(const sim::Network& n) {
    Bytes out;
    // The fixed part comes before the elements, so a reader of this block must skip
    // sizeof(FixedIes) bytes to reach the SSID element.
    FixedIes fixed{};
    fixed.beaconInterval = uint16_t(kBeaconPeriod);
    // Bit 0x0001 marks an access point, 0x0002 an ad hoc network and 0x0010 encryption: an
    // encrypted access point has 0x0011.
    fixed.capabilities = uint16_t((n.adhoc ? 0x0002 : 0x0001) | (n.cipher != sim::Cipher::None ? 0x0010 : 0));
    put(out, fixed);
    // A hidden network still sends the SSID element, but with length 0.
    const std::string_view ssid = n.hidden ? std::string_view() : std::string_view(n.ssid);
    element(out, 0, std::span(reinterpret_cast<const uint8_t*>(ssid.data()), ssid.size()));
    const auto rates = ratesOf(n.type);
    // At most 8 rates fit here: band G puts 8 in this element and its other 4 in element 50 below,
    // while bands A and B need no second element.
    element(out, 1, rates.first(std::min<size_t>(rates.size(), 8)));
    const uint8_t channel = uint8_t(n.channel);
    element(out, 3, std::span(&channel, 1));
    if (n.adhoc) {
        const uint8_t atim[2] = {0, 0};
        element(out, 6, atim);
    }
    if (rates.size() > 8) element(out, 50, rates.subspan(8));
    const Bytes security = securityElement(n);
    out.insert(out.end(), security.begin(), security.end());
    if (n.ccx) {
        const uint8_t aironet[10] = {};
        element(out, 133, aironet);
    }
    out.insert(out.end(), n.extraIes.begin(), n.extraIes.end());
    return out;
}

Configuration configurationOf(uint32_t channel, Band band) {
    Configuration c{};
    c.length = sizeof c;
    c.beaconPeriod = kBeaconPeriod;
    // NDIS counts this frequency in kHz: channel 6 gives 2437000. Channel 0 means no channel and
    // leaves the field 0.
    if (channel) c.dsConfig = sim::frequencyMHz(channel, band) * 1000;
    return c;
}

void bssidEntry(Bytes& out, const sim::Network& n) {
    const Bytes ies = beaconElements(n);
    WlanBssidEx e{};
    // The entry is rounded up to a multiple of 4 so that the next one starts aligned: a sum of 161
    // becomes 164, and 160 stays 160.
    const uint32_t size = uint32_t((offsetof(WlanBssidEx, ies) + ies.size() + 3) & ~size_t(3));
    // A fault set for the network changes only the length that the entry claims. The bytes
    // appended below still follow the computed size, so the buffer stays well formed while a
    // reader meets the wrong number.
    e.length = n.fault.entryLength.value_or(size);
    std::memcpy(e.macAddress, n.bssid.data(), 6);
    if (!n.hidden) {
        e.ssid.length = uint32_t(n.ssid.size());
        std::memcpy(e.ssid.ssid, n.ssid.data(), n.ssid.size());
    }
    // Applied after the real SSID is copied, so the false length wins while the name's bytes stay
    // in place, for hidden networks as well.
    if (n.fault.ssidLength) e.ssid.length = *n.fault.ssidLength;
    e.privacy = n.cipher != sim::Cipher::None ? 1 : 0;
    e.rssi = n.signal;
    e.networkTypeInUse = networkTypeOf(n.type);
    e.configuration = configurationOf(n.channel, n.type);
    e.infrastructureMode = n.adhoc ? kIbss : kInfrastructure;
    const auto rates = ratesOf(n.type);
    // Bands with fewer rates than the array has places leave the remaining places 0.
    std::copy(rates.begin(), rates.end(), e.supportedRates);
    e.ieLength = uint32_t(ies.size());
    const size_t start = out.size();
    // Only the part before ies is copied from the structure; the elements follow directly and take
    // the place of its trailing member.
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&e),
               reinterpret_cast<const uint8_t*>(&e) + offsetof(WlanBssidEx, ies));
    out.insert(out.end(), ies.begin(), ies.end());
    // Fills the rounding gap with zeros, so the entry takes exactly size bytes.
    out.resize(start + size, 0);
}

}  // namespace

// The list starts with its entry count, then the entries follow one after another. With nothing
// heard it is just a 4-byte zero, not an error.
Bytes bssidList(const World& world, const Adapter& adapter) {
    const auto around = sim::heard(world, adapter);
    Bytes out;
    putU32(out, uint32_t(around.size()));
    for (const sim::Network* n : around) bssidEntry(out, *n);
    return out;
}

namespace {

Bytes associationInformation(const sim::Link& link) {
    // The link must be Associated: for the other kinds network is null. answer() tests connected()
    // before it calls this.
    const sim::Network& n = *link.network;
    Bytes request;
    element(request, 0, std::span(reinterpret_cast<const uint8_t*>(n.ssid.data()), n.ssid.size()));
    const auto rates = ratesOf(n.type);
    element(request, 1, rates.first(std::min<size_t>(rates.size(), 8)));
    if (rates.size() > 8) element(request, 50, rates.subspan(8));
    const Bytes security = securityElement(n);
    request.insert(request.end(), security.begin(), security.end());
    Bytes response;
    element(response, 1, rates.first(std::min<size_t>(rates.size(), 8)));
    if (rates.size() > 8) element(response, 50, rates.subspan(8));

    AssociationInformation info{};
    info.length = sizeof info;
    // The three flags declare that the capabilities, listen interval and current AP address filled
    // in below are valid.
    info.availableRequestFixedIes = 1 | 2 | 4;
    info.requestFixedIes.capabilities = uint16_t(0x0001 | (n.cipher != sim::Cipher::None ? 0x0010 : 0));
    info.requestFixedIes.listenInterval = 10;
    std::memcpy(info.requestFixedIes.currentApAddress, n.bssid.data(), 6);
    info.requestIeLength = uint32_t(request.size());
    info.offsetRequestIes = sizeof info;
    info.availableResponseFixedIes = 1 | 2 | 4;
    info.responseFixedIes.capabilities = info.requestFixedIes.capabilities;
    info.responseFixedIes.associationId = 0xC001;
    info.responseIeLength = uint32_t(response.size());
    // Offsets count from the start of the record. The response elements lie right behind the
    // request ones, so 30 request bytes put them at sizeof info + 30; the append order below must
    // match.
    info.offsetResponseIes = uint32_t(sizeof info + request.size());
    Bytes out;
    put(out, info);
    out.insert(out.end(), request.begin(), request.end());
    out.insert(out.end(), response.begin(), response.end());
    return out;
}

sim::Encryption reportedEncryption(const sim::Applied& a) {
    using sim::Encryption;
    // Either a pre-shared key or an EAP method counts as having a key, since no handshake is
    // played out that would deliver one.
    const bool pairwise = a.pmk || !a.eapMethod.empty();
    switch (a.encryption) {
    case Encryption::Wep:
        // change() stores only the plain modes, so a missing key is worked out here on each query:
        // WEP with an empty transmit slot and no EAP reads as WepKeyAbsent, even if another slot
        // holds a key.
        return a.wepKeys[a.wepTransmit & 3] || !a.eapMethod.empty() ? Encryption::Wep : Encryption::WepKeyAbsent;
    case Encryption::Tkip: return pairwise ? Encryption::Tkip : Encryption::TkipKeyAbsent;
    case Encryption::Aes: return pairwise ? Encryption::Aes : Encryption::AesKeyAbsent;
    case Encryption::Disabled:
    case Encryption::WepKeyAbsent:
    case Encryption::NotSupported:
    case Encryption::TkipKeyAbsent:
    case Encryption::AesKeyAbsent: return a.encryption;
    }
    return a.encryption;
}

Bytes u32Answer(uint32_t v) {
    Bytes out;
    putU32(out, v);
    return out;
}

// Drivers differ in how wide they count. Any width but 8 gives the low 32 bits, so a counter of
// 4294967297 reads as 1.
Bytes counterAnswer(uint64_t value, uint32_t width) {
    Bytes out;
    if (width == 8) put(out, value);
    else putU32(out, uint32_t(value));
    return out;
}

// The answers of an Atheros driver to its private OIDs; kErrorNotSupported for the others.
platform::HostError atherosAnswer(const sim::World& world, const sim::Adapter& a, uint32_t oid, Bytes& out) {
    if (a.vendorId != kAtherosVendorId || !a.wireless) return kErrorNotSupported;
    switch (oid) {
    case kOidAthRadio: {
        const sim::AdapterState* s = world.state.adapter(a.guid);
        // The stored setting wins once there is one; until then the adapter's own default from the
        // hardware description holds.
        const bool radio = s && s->radio ? *s->radio : a.radio;
        // Bit 0 says the software turned the radio off and bit 1 that the hardware switch did: 0
        // is fully on, 3 is off both ways.
        out = u32Answer((radio ? 0u : 1u) | (a.hardwareSwitch ? 0u : 2u));
        return platform::kErrorSuccess;
    }
    case kOidAth5gSupport: out = u32Answer(a.hasBand(Band::A) ? 4 : 0); return platform::kErrorSuccess;
    case kOidAthTxPower: out = u32Answer(world.radioOn(a) ? kTxPowerMilliwatts : 0); return platform::kErrorSuccess;
    case kOidAthFlags: out.assign(12, 0); return platform::kErrorSuccess;
    }
    const sim::Link link = sim::linkOf(world, a);
    if (!link.connected()) return kErrorGenFailure;
    switch (oid) {
    // Turns units of 100 bit/s into Mbit/s: 110000 becomes 11 and 540000 becomes 54.
    case kOidAthLinkSpeed: out = u32Answer(linkSpeedOf(link.type) / 10000); return platform::kErrorSuccess;
    case kOidAthQuality:
        // Maps -100 to 0 and -50 to 100, with everything outside clamped: -60 gives 80 and -30
        // stays at 100.
        out = u32Answer(uint32_t(std::clamp(2 * (link.network->signal + 100), 0, 100)));
        return platform::kErrorSuccess;
    }
    return kErrorNotSupported;
}

// The answer to one query, or an error.
platform::HostError answer(const sim::World& world, const sim::Adapter& a, uint32_t oid, Bytes& out) {
    // An adapter that nobody has configured has no stored state; it is answered from the defaults
    // instead of failing.
    static const sim::AdapterState kFresh;
    const sim::AdapterState* found = world.state.adapter(a.guid);
    const sim::AdapterState& s = found ? *found : kFresh;
    // Worked out only for the OIDs that need it: joining a PSK network derives its key.
    std::optional<sim::Link> joined;
    const auto linkNow = [&]() -> const sim::Link& {
        // The link is computed on first use and then kept for this query, so connection status and
        // speed come from the same result.
        if (!joined) joined = sim::linkOf(world, a);
        return *joined;
    };
    switch (oid) {
    case kOidGenHardwareStatus: out = u32Answer(kHardwareStatusReady); return platform::kErrorSuccess;
    case kOidGenMediaInUse: out = u32Answer(kMedium8023); return platform::kErrorSuccess;
    case kOidGenPhysicalMedium:
        out = u32Answer(a.wireless ? kPhysicalMediumWirelessLan : kPhysicalMediumUnspecified);
        return platform::kErrorSuccess;
    case kOidGenMediaConnectStatus:
        // A wired adapter is connected when its cable is in; the link is worked out for wireless
        // ones only.
        out = u32Answer((a.wireless ? linkNow().connected() : a.cable) ? kMediaConnected : kMediaDisconnected);
        return platform::kErrorSuccess;
    case kOidGenLinkSpeed:
        // An adapter that is not connected reports speed 0 and no error. A wired one with its
        // cable in reports 1000000, which is 100 Mbit/s.
        out = u32Answer(a.wireless ? (linkNow().connected() ? linkSpeedOf(linkNow().type) : 0)
                                   : (a.cable ? 1000000 : 0));
        return platform::kErrorSuccess;
    case kOidGenXmitOk: out = counterAnswer(s.counters.sent, a.counterWidth); return platform::kErrorSuccess;
    case kOidGenRcvOk: out = counterAnswer(s.counters.received, a.counterWidth); return platform::kErrorSuccess;
    case kOidGenXmitError: out = counterAnswer(s.counters.sendErrors, a.counterWidth); return platform::kErrorSuccess;
    case kOidGenRcvError: out = counterAnswer(s.counters.receiveErrors, a.counterWidth); return platform::kErrorSuccess;
    case kOidGenRcvNoBuffer: out = counterAnswer(s.counters.noBuffer, a.counterWidth); return platform::kErrorSuccess;
    case kOid8023RcvErrorAlignment:
        out = counterAnswer(s.counters.alignment, a.counterWidth);
        return platform::kErrorSuccess;
    case kOid8023PermanentAddress:
    case kOid8023CurrentAddress: out.assign(a.mac.begin(), a.mac.end()); return platform::kErrorSuccess;
    }
    // OIDs with the top byte 0xFF are private to a vendor, so they are sent off before the 802.11
    // ones. atherosAnswer() turns away other vendors' adapters and wired ones itself.
    if ((oid & 0xFF000000) == 0xFF000000) return atherosAnswer(world, a, oid, out);
    if (!a.wireless) return kErrorNotSupported;
    switch (oid) {
    case kOid80211InfrastructureMode: out = u32Answer(s.applied.infrastructure); return platform::kErrorSuccess;
    case kOid80211AuthenticationMode: out = u32Answer(uint32_t(s.applied.auth)); return platform::kErrorSuccess;
    case kOid80211EncryptionStatus:
        out = u32Answer(uint32_t(reportedEncryption(s.applied)));
        return platform::kErrorSuccess;
    case kOid80211NetworkTypesSupported:
        // The count comes first, then one number per band, in the order the adapter lists them.
        putU32(out, uint32_t(a.bands.size()));
        for (Band b : a.bands) putU32(out, networkTypeOf(b));
        return platform::kErrorSuccess;
    case kOid80211TxPowerLevel:
        out = u32Answer(world.radioOn(a) ? kTxPowerMilliwatts : 0);
        return platform::kErrorSuccess;
    case kOid80211BssidList: return kErrorNotSupported;  // answered from the kept list (below)
    }
    // From here on each answer may need the link, so it is worked out now; the OIDs above are
    // spared that cost.
    const sim::Link& link = linkNow();
    // Wider than connected(): an adapter alone on its own ad hoc network counts as linked and
    // reports its BSSID and SSID, while the media status still says disconnected.
    const bool linked = link.kind != sim::Link::Kind::None;
    switch (oid) {
    case kOid80211Bssid:
        if (!linked) return kErrorGenFailure;
        out.assign(link.bssid.begin(), link.bssid.end());
        return platform::kErrorSuccess;
    case kOid80211Ssid: {
        Ssid ssid{};
        if (linked) {
            ssid.length = uint32_t(link.ssid.size());
            std::memcpy(ssid.ssid, link.ssid.data(), link.ssid.size());
        }
        // Without a link this succeeds with length 0, unlike the BSSID query above, which fails.
        put(out, ssid);
        return platform::kErrorSuccess;
    }
    case kOid80211NetworkTypeInUse:
        out = u32Answer(networkTypeOf(linked ? link.type : idleBand(a)));
        return platform::kErrorSuccess;
    case kOid80211Rssi:
        // An adapter alone on its ad hoc network hears nobody and has no network pointer, so the
        // test must be connected() and not linked.
        if (!link.connected()) return kErrorGenFailure;
        put(out, link.network->signal);
        return platform::kErrorSuccess;
    case kOid80211SupportedRates: {
        const auto rates = ratesOf(linked ? link.type : idleBand(a));
        // The zeros come first because the copy needs the space to exist; the longest table has 12
        // rates, so at least 4 zeros remain at the end.
        out.assign(16, 0);
        std::copy(rates.begin(), rates.end(), out.begin());
        return platform::kErrorSuccess;
    }
    case kOid80211Configuration:
        // Without a link the channel is 0, and configurationOf() then ignores the band and leaves
        // the frequency 0.
        put(out, configurationOf(linked ? link.channel : 0, link.type));
        return platform::kErrorSuccess;
    case kOid80211AssociationInformation:
        if (!link.connected()) return kErrorGenFailure;
        out = associationInformation(link);
        return platform::kErrorSuccess;
    }
    return kErrorNotSupported;
}

// Copies the record's fixed part (all of it, or up to its key material) when the buffer holds it.
template <typename T>
bool fits(const void* buffer, uint32_t length, T& out, size_t fixed = sizeof(T)) {
    // Checks only that the fixed part is there. When a record carries key material, the caller
    // must still compare the lengths stated inside it with the real one.
    if (!buffer || length < fixed) return false;
    std::memcpy(&out, buffer, fixed);
    return true;
}

// Applies one set request to the adapter's state.
platform::HostError change(sim::AdapterState& s, uint32_t oid, const uint8_t* data, uint32_t length) {
    sim::Applied& a = s.applied;
    uint32_t value = 0;
    switch (oid) {
    case kOid80211Ssid: {
        Ssid ssid{};
        // The stated length is checked before the assign below, which reads that many bytes.
        // Length 0 is valid and empties the SSID, after which linkOf() finds no link.
        if (!fits(data, length, ssid) || ssid.length > 32) return kErrorInvalidParameter;
        s.ssid.assign(reinterpret_cast<const char*>(ssid.ssid), ssid.length);
        return platform::kErrorSuccess;
    }
    case kOid80211Bssid: {
        sim::Mac bssid{};
        if (length < 6) return kErrorInvalidParameter;
        std::memcpy(bssid.data(), data, 6);
        // FF-FF-FF-FF-FF-FF stands for any access point and is stored as no BSSID, so linkOf()
        // chooses by signal alone.
        const bool any = std::all_of(bssid.begin(), bssid.end(), [](uint8_t b) { return b == 0xFF; });
        s.bssid = any ? std::nullopt : std::optional(bssid);
        return platform::kErrorSuccess;
    }
    case kOid80211InfrastructureMode:
        // The mode has to be set before keys, BSSID and SSID, because this case clears them all.
        // Authentication and encryption stay as they were.
        if (!fits(data, length, value) || value > kAutoUnknown) return kErrorInvalidParameter;
        // A change of mode leaves the network and forgets every key, as NDIS asks of drivers.
        a.infrastructure = value;
        a.wepKeys = {};
        a.pmk.reset();
        s.ssid.clear();
        s.bssid.reset();
        return platform::kErrorSuccess;
    case kOid80211AuthenticationMode:
        if (!fits(data, length, value) || value > uint32_t(sim::AuthMode::Wpa2Psk)) return kErrorInvalidParameter;
        a.auth = sim::AuthMode(value);
        return platform::kErrorSuccess;
    case kOid80211EncryptionStatus:
        if (!fits(data, length, value)) return kErrorInvalidParameter;
        // The "key absent" values are results that only a query reports; software may set just
        // these four.
        if (value != uint32_t(sim::Encryption::Wep) && value != uint32_t(sim::Encryption::Disabled) &&
            value != uint32_t(sim::Encryption::Tkip) && value != uint32_t(sim::Encryption::Aes))
            return kErrorInvalidParameter;
        a.encryption = sim::Encryption(value);
        return platform::kErrorSuccess;
    case kOid80211AddWep: {
        Wep wep{};
        if (!fits(data, length, wep, offsetof(Wep, keyMaterial))) return kErrorInvalidParameter;
        // The top bit is a flag, not part of the index: 0x80000002 means slot 2, also to be used
        // for sending.
        const uint32_t slot = wep.keyIndex & 0x7FFFFFFF;
        // The record's own length must lie within the buffer and cover the key. Otherwise the
        // digest below would read beyond the data.
        if (slot > 3 || (wep.keyLength != 5 && wep.keyLength != 13 && wep.keyLength != 16) || wep.length > length ||
            wep.length < offsetof(Wep, keyMaterial) + wep.keyLength)
            return kErrorInvalidParameter;
        // Only the digest is kept, which is enough for accepts() to compare; the key itself does
        // not enter the state.
        a.wepKeys[slot] = sim::digestOf(std::span(data + offsetof(Wep, keyMaterial), wep.keyLength));
        if (wep.keyIndex & 0x80000000u) a.wepTransmit = slot;
        return platform::kErrorSuccess;
    }
    case kOid80211RemoveWep:
        // The range test leaves out only the top bit, so after it value & 3 is exactly the slot
        // that was asked for.
        if (!fits(data, length, value) || (value & 0x7FFFFFFF) > 3) return kErrorInvalidParameter;
        a.wepKeys[value & 3].reset();
        return platform::kErrorSuccess;
    case kOid80211AddKey: {
        Key key{};
        if (!fits(data, length, key, offsetof(Key, keyMaterial))) return kErrorInvalidParameter;
        const uint32_t slot = key.keyIndex & 0xFF;
        // Both lengths are checked before the span is formed, so material always lies inside data.
        if (key.length > length || key.length < offsetof(Key, keyMaterial) + key.keyLength || slot > 3)
            return kErrorInvalidParameter;
        const std::span material(data + offsetof(Key, keyMaterial), key.keyLength);
        // A 32-byte key stands for the pre-shared key (the machine has no four-way handshake);
        // 5 and 13 bytes are WEP keys.
        if (key.keyLength == 32) {
            // The slot does not matter here: there is a single pre-shared key, and a new one
            // replaces the old.
            a.pmk = sim::digestOf(material);
        } else if (key.keyLength == 5 || key.keyLength == 13) {
            a.wepKeys[slot] = sim::digestOf(material);
            if (key.keyIndex & 0x80000000u) a.wepTransmit = slot;
        } else {
            return kErrorInvalidParameter;
        }
        return platform::kErrorSuccess;
    }
    case kOid80211RemoveKey: {
        RemoveKey key{};
        if (!fits(data, length, key) || (key.keyIndex & 0xFF) > 3) return kErrorInvalidParameter;
        // This flag marks a pairwise key, which here is the pre-shared key; without it the index
        // names a WEP slot.
        if (key.keyIndex & 0x40000000u) a.pmk.reset();
        else a.wepKeys[key.keyIndex & 3].reset();
        return platform::kErrorSuccess;
    }
    case kOid80211Disassociate:
        // Only the target is cleared. Keys and modes stay, so setting the SSID again is enough to
        // rejoin.
        s.ssid.clear();
        s.bssid.reset();
        return platform::kErrorSuccess;
    case kOid80211BssidListScan: return platform::kErrorSuccess;  // the list is always the air as it is now
    }
    return kErrorNotSupported;
}

// A set request that an Atheros driver takes through a query: only the radio is known.
platform::HostError atherosRequest(const std::string& guid, std::span<const uint8_t> buffer) {
    AthRequest request{};
    uint32_t on = 0;
    // The buffer must hold the header and the 4-byte value behind it, both of which are copied out
    // below.
    if (buffer.size() < sizeof request + sizeof on) return kErrorInvalidParameter;
    std::memcpy(&request, buffer.data(), sizeof request);
    if (request.code != kOidAthRadio || request.length != sizeof on) return kErrorNotSupported;
    std::memcpy(&on, buffer.data() + sizeof request, sizeof on);
    return sim::updateWorld([&](sim::World& w) -> platform::HostError {
        const sim::Adapter* a = w.hardware.adapter(guid);
        if (!a || !w.present(*a)) return kErrorGenFailure;
        if (a->vendorId != kAtherosVendorId) return kErrorNotSupported;
        // Any nonzero value turns the radio on. The setting is stored even while the hardware
        // switch is off, which is reported separately.
        w.state.adapter(guid).radio = on != 0;
        return platform::kErrorSuccess;
    });
}

// The hardware of the machine, bound for every process that loads this library.
class MachineHardware final : public device::Hardware {
public:
    // Lists absent adapters too, with their presence as a flag, so a caller has to look at it. The
    // output is cleared first and stays empty if the world cannot be read.
    platform::HostError devices(std::vector<device::DeviceNode>& out) override {
        out.clear();
        std::shared_ptr<const World> world;
        if (platform::HostError err = currentWorld(world)) return err;
        for (const auto& a : world->hardware.adapters)
            out.push_back({a.pnpInstanceId(), a.driverKey(), a.guid, a.present, world->enabled(a)});
        return kErrorSuccess;
    }

    platform::HostError setEnabled(std::string_view instanceId, bool enable) override {
        return updateWorld([&](World& w) -> platform::HostError {
            const auto a = std::find_if(w.hardware.adapters.begin(), w.hardware.adapters.end(),
                                        [&](const Adapter& x) { return x.pnpInstanceId() == instanceId; });
            if (a == w.hardware.adapters.end()) return kErrorDevNotExist;
            AdapterState& s = w.state.adapter(a->guid);
            // Enabling changes nothing but this flag. Disabling also wipes the applied settings
            // and the target below, but leaves the radio setting and the counters alone.
            s.enabled = enable;
            if (!enable) {
                // A driver that stops forgets what it was told; the next start begins afresh.
                s.applied = Applied{};
                s.ssid.clear();
                s.bssid.reset();
            }
            return kErrorSuccess;
        });
    }

    platform::HostError fileVersion(std::string_view name, device::VersionInfo& out) override {
        std::shared_ptr<const World> world;
        if (platform::HostError err = currentWorld(world)) return err;
        // The searches below run in a fixed order: adapter drivers, the WZC library, then the
        // extra files. The first match wins, so an extra file with a driver's path is never
        // reached.
        const auto found = [&](const Version& v, const std::string& company) {
            out = {v.major, v.minor, v.build, v.revision, company};
            return kErrorSuccess;
        };
        for (const auto& a : world->hardware.adapters)
            if (name == "system/drivers/" + a.driver.file) return found(a.driver.version, a.driver.company);
        if (name == kWzcLibrary) return found(world->hardware.wzc.version, "");
        for (const auto& f : world->hardware.files)
            if (name == f.path) return found(f.version, f.company);
        return kErrorResourceTypeNotFound;
    }

    platform::HostError openAdapter(std::string_view guid, std::string& canonical) override {
        std::shared_ptr<const World> world;
        if (platform::HostError err = currentWorld(world)) return err;
        const Adapter* a = world->hardware.adapter(guid);
        if (!a || !world->present(*a)) return kErrorFileNotFound;
        const AdapterState* s = world->state.adapter(a->guid);
        // A positive count is how many opens still fail: with 2, two calls get kErrorNotReady and
        // the third succeeds. A negative count is never lowered, so every open fails.
        if (s && s->notReadyOpens != 0) {
            const std::string name = a->guid;
            updateWorld([&](World& w) {
                int32_t& left = w.state.adapter(name).notReadyOpens;
                // Looked at again inside the update, because another opener may have used up the
                // count since the snapshot was taken; it must not fall below 0.
                if (left > 0) --left;
                return platform::kErrorSuccess;
            });
            return kErrorNotReady;
        }
        // Hands back the GUID as the hardware description spells it, whatever spelling the lookup
        // accepted.
        canonical = a->guid;
        return kErrorSuccess;
    }

    platform::HostError query(std::string_view adapter, uint32_t oid, std::span<uint8_t> buffer,
                              uint32_t& length) override {
        // This query changes the state instead of reading it, so it branches off before a snapshot
        // is taken. It writes no reply and leaves length as it was.
        if (oid == kOidAthRequest) return atherosRequest(std::string(adapter), buffer);
        std::shared_ptr<const World> world;
        if (platform::HostError err = currentWorld(world)) return err;
        const Adapter* a = world->hardware.adapter(adapter);
        if (!a || !world->present(*a)) return kErrorGenFailure;
        Bytes built;
        std::shared_ptr<const Bytes> kept;
        // Only wireless adapters take this path. A wired one goes to answer(), which reports
        // kErrorNotSupported.
        if (oid == kOid80211BssidList && a->wireless) {
            kept = listOf(world, *a);
        } else if (platform::HostError err = answer(*world, *a, oid, built)) {
            return err;
        }
        const Bytes& out = kept ? *kept : built;
        // Nothing is copied when the reply does not fit; length tells how much is needed. A
        // 1500-byte list and a 1024-byte buffer give kErrorMoreData with length 1500.
        if (out.size() > buffer.size()) {
            length = uint32_t(out.size());
            return kErrorMoreData;
        }
        std::copy(out.begin(), out.end(), buffer.begin());
        length = uint32_t(out.size());
        return kErrorSuccess;
    }

    platform::HostError set(std::string_view adapter, uint32_t oid, std::span<const uint8_t> data) override {
        return updateWorld([&](World& w) -> platform::HostError {
            const Adapter* a = w.hardware.adapter(adapter);
            if (!a || !w.present(*a)) return kErrorGenFailure;
            // Every OID that change() knows concerns 802.11, so a wired adapter is refused before
            // its state is touched.
            if (!a->wireless) return kErrorNotSupported;
            return change(w.state.adapter(a->guid), oid, data.data(), uint32_t(data.size()));
        });
    }

private:
    // The BSSID list of an adapter, built once for each world it is asked of: a query that
    // is answered "more data" and asked again costs no second build.
    std::shared_ptr<const Bytes> listOf(const std::shared_ptr<const World>& world, const Adapter& a) {
        const std::lock_guard guard(listsLock_);
        // Worlds are compared by address. Holding listsWorld_ keeps the old world alive, so a new
        // one cannot turn up at the same address and be mistaken for it.
        if (listsWorld_ != world) {
            lists_.clear();
            listsWorld_ = world;
        }
        auto& list = lists_[a.guid];
        // Built under the lock, so threads that ask together wait for one build. The shared
        // pointer lets a caller go on copying its list even if another thread clears the map
        // meanwhile.
        if (!list) list = std::make_shared<const Bytes>(bssidList(*world, a));
        return list;
    }

    // Guards listsWorld_ and lists_ together, since the lists are valid only for that world.
    std::mutex listsLock_;
    std::shared_ptr<const World> listsWorld_;
    std::map<std::string, std::shared_ptr<const Bytes>> lists_;
};

// Never destroyed: another library's threads and destructors may still ask while the
// process exits.
MachineHardware& machineHardware() {
    // Constructed on first use, so it is ready whenever the binding below asks for it during
    // loading.
    static platform::Immortal<MachineHardware> hardware;
    return hardware.get();
}

// Loading this library binds its hardware for the process.
const bool kBound = (device::bindHardware(&machineHardware()), true);

}  // namespace

}  // namespace sim
