/*
 * Turns the driver's BSSID list into network entries for the caller, and the beacon elements of
 * one chosen network into a profile's security settings. A scan goes through queryBssidList,
 * entriesOf, convert, the merge and handOut; the profile path goes from the same list through
 * findTarget and parseSecurity to makeTargetProfile. entriesOf has to come first: its minimum
 * entry length is what allows the later reads at fixed offsets. ScanNetwork also refreshes the
 * link cache in the library state, which the merge then both reads and updates.
 */
#include "netmgmt/scan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/control_mode.h"
#include "common/status_codes.h"
#include "netmgmt/adapter_device.h"
#include "netmgmt/link_state.h"
#include "netmgmt/network_type.h"
#include "netmgmt/vdlannet.h"
#include "platform/core/error.h"
#include "platform/ndis/records.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"

namespace vdlan::scan {

namespace {

using platform::ndis::WlanBssidEx;

// The fields of the short entry form that every entry has; the extended form adds the
// longer rate set, the element length and the elements.
constexpr size_t kShortEntry = 104;
constexpr size_t kExtendedEntry = sizeof(WlanBssidEx);
constexpr size_t kIes = offsetof(WlanBssidEx, ies);

// The driver's placeholder in place of a network.
constexpr uint8_t kFillerSsid[32] = {0x06, 0x1D, 0x02, 0x16, 0x12, 0x1F, 0x1D, 0x0C, 0x0F, 0x0A, 0x12,
                                     0x1C, 0x14, 0x16, 0x1D, 0x1E, 0x19, 0x0B, 0x0D, 0x05, 0x16, 0x01,
                                     0x1A, 0x06, 0x0C, 0x11, 0x1C, 0x14, 0x16, 0x17, 0x06, 0x0D};

// Copied bytewise because an entry may start at any alignment in the buffer. The caller must know
// that four bytes lie behind the offset.
uint32_t u32At(std::span<const uint8_t> bytes, size_t offset) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}
uint16_t u16At(std::span<const uint8_t> bytes, size_t offset) {
    return uint16_t(bytes[offset] | (bytes[offset + 1] << 8));
}

bool isFiller(const NETWORK_ENTRY& n) { return std::memcmp(n.ssid, kFillerSsid, sizeof kFillerSsid) == 0; }
bool sameSsid(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// What a cipher suite that the profiles have no value for gives.
constexpr uint32_t kEncUnknown = 2;

// Suites 1 and 5 are WEP with a 40-bit and a 104-bit key, hence the key lengths of 5 and 13 bytes.
// known tells an unmapped suite apart, so that parseSuites can fall back on the group cipher.
void mapCipher(uint8_t suite, EAP_INFO& ext, uint32_t& encryption, bool& known) {
    known = true;
    switch (suite) {
    case 1:
        encryption = kEncWep;
        ext.keys[0].length = 5;
        return;
    case 5:
        encryption = kEncWep;
        ext.keys[0].length = 13;
        return;
    case 2: encryption = kEncTkip; return;
    case 4: encryption = kEncAes; return;
    default:
        encryption = kEncUnknown;
        known = false;
        return;
    }
}

// The suites shared by the RSN and WPA elements, from the group cipher on: group(4),
// pairwise count(2), pairwise suites, AKM count(2), AKM suites. False when the body is too
// short for a field that is read.
bool parseSuites(std::span<const uint8_t> body, bool rsn, BASICPROFILE_INFO& basic, EAP_INFO& ext) {
    if (body.size() < 6) return false;
    const uint8_t group = body[3];
    const uint16_t pairwiseCount = u16At(body, 4);
    // With one pairwise suite the AKM count stands at 6 + 4 = 10, its first suite at 12 and that
    // suite's type at 15, so 16 bytes are needed.
    const size_t akmAt = 6 + size_t(pairwiseCount) * 4;
    if (body.size() < akmAt + 2) return false;
    const uint16_t akmCount = u16At(body, akmAt);
    if (akmCount > 0 && body.size() < akmAt + 6) return false;

    uint32_t encryption = kEncUnknown;
    bool known = false;
    // Only the first pairwise suite counts. Its type is byte 9, which the length check on akmAt
    // has covered, since one suite already puts akmAt at 10.
    if (pairwiseCount > 0) mapCipher(body[9], ext, encryption, known);
    // An RSN pairwise suite may say to use the group cipher, so the group suite is tried when the
    // pairwise one maps to nothing. A WPA element keeps kEncUnknown in that case.
    if (rsn && !known) mapCipher(group, ext, encryption, known);
    basic.encryption = encryption;

    const uint8_t akm = akmCount > 0 ? body[akmAt + 5] : 0;
    if (akm == 1) {
        basic.authentication = rsn ? kAuthWpa2 : kAuthWpa;
        ext.eap.ieee8021x = 1;
    } else if (akm == 2) {
        basic.authentication = rsn ? kAuthWpa2Psk : kAuthWpaPsk;
        ext.eap.ieee8021x = 1;
        ext.keys[0].length = 8;
    } else {
        basic.authentication = kAuthOpen;
    }
    return true;
}

void parseRsn(std::span<const uint8_t> body, BASICPROFILE_INFO& basic, EAP_INFO& ext) {
    static constexpr uint8_t kOui[3] = {0x00, 0x0F, 0xAC};
    // The body is the version, two bytes, and then the group suite; cutting off the version puts
    // the group suite at offset 0, where parseSuites expects it.
    if (body.size() < 6 || u16At(body, 0) != 1 || std::memcmp(body.data() + 2, kOui, 3) != 0) return;
    parseSuites(body.subspan(2), true, basic, ext);
}

void parseWpa(std::span<const uint8_t> body, BASICPROFILE_INFO& basic, EAP_INFO& ext) {
    static constexpr uint8_t kOui[3] = {0x00, 0x50, 0xF2};
    // Element 221 is shared by all vendors, so the OUI and type 1 must match before this is read
    // as WPA. They and the version take six bytes, and the group suite follows.
    if (body.size() < 10 || std::memcmp(body.data(), kOui, 3) != 0 || body[3] != 1 || u16At(body, 4) != 1 ||
        std::memcmp(body.data() + 6, kOui, 3) != 0)
        return;
    parseSuites(body.subspan(6), false, basic, ext);
}

}  // namespace

// The spans view the caller's buffer and are good only while that buffer is neither changed nor
// freed.
std::vector<std::span<const uint8_t>> entriesOf(std::span<const uint8_t> list) {
    std::vector<std::span<const uint8_t>> entries;
    if (list.size() < 4) return entries;
    const uint32_t items = u32At(list, 0);
    size_t offset = 4;
    for (uint32_t i = 0; i < items; ++i) {
        // offset never passes the list's end, so this subtraction cannot wrap, while offset +
        // length could.
        if (list.size() - offset < 4) break;
        const uint32_t length = u32At(list, offset);
        // The lower bound covers the fixed fields read later and keeps the loop moving. A list of
        // 212 bytes that names three entries of 104 gives two: 4 + 104 + 104 uses it up.
        if (length < kShortEntry || length > list.size() - offset) break;
        entries.push_back(list.subspan(offset, length));
        offset += length;
    }
    return entries;
}

std::span<const uint8_t> ssidOf(std::span<const uint8_t> entry) {
    const uint32_t length = u32At(entry, offsetof(WlanBssidEx, ssid));
    if (length > 32) return {};
    return entry.subspan(offsetof(WlanBssidEx, ssid) + 4, length);
}

uint32_t infrastructureOf(std::span<const uint8_t> entry) {
    return u32At(entry, offsetof(WlanBssidEx, infrastructureMode));
}

std::optional<NETWORK_ENTRY> convert(std::span<const uint8_t> entry) {
    using namespace platform::ndis;
    const uint32_t inUse = u32At(entry, offsetof(WlanBssidEx, networkTypeInUse));
    if (inUse == kNetworkTypeFh) return std::nullopt;
    if (u32At(entry, offsetof(WlanBssidEx, ssid)) > 32) return std::nullopt;
    NETWORK_ENTRY n{};
    BAND_RECORD& b = n.band[0];
    b.networkType = inUse == kNetworkTypeDs ? kNetwork11b : inUse == kNetworkTypeOfdm24 ? kNetwork11g : kNetwork11a;
    const auto ssid = ssidOf(entry);
    // The field has 33 zeroed bytes and the SSID at most 32, so the text always ends in a NUL.
    std::memcpy(n.ssid, ssid.data(), ssid.size());
    std::memcpy(b.bssid, entry.data() + offsetof(WlanBssidEx, macAddress), 6);
    const uint32_t dsConfig = u32At(entry, offsetof(WlanBssidEx, configuration) + offsetof(Configuration, dsConfig));
    b.channel = channelOf(dsConfig, b.networkType);
    b.rssi = int32_t(u32At(entry, offsetof(WlanBssidEx, rssi)));
    n.adhoc = infrastructureOf(entry) == kIbss ? 1 : 0;
    n.privacy = u32At(entry, offsetof(WlanBssidEx, privacy)) != 0 ? 1 : 0;
    return n;
}

void mergeBand(BAND_RECORD (&bands)[3], const BAND_RECORD& b, bool current, LinkCache& link) {
    if (current) std::memcpy(link.bssid, bands[0].bssid, sizeof link.bssid);
    for (size_t i = 0; i < 3; ++i) {
        if (bands[i].rssi < b.rssi) {
            if (bands[i].networkType == b.networkType || bands[i].networkType == kNetworkUnknown) {
                bands[i] = b;
                return;
            }
            // b takes slot i; what it displaces moves down, past a slot of b's own type.
            BAND_RECORD displaced = bands[i];
            // An 11a BSS at -40 merged into 11g at -50 and two empty records takes slot 0; 11g
            // moves to slot 1 and an empty record to slot 2.
            bands[i] = b;
            for (size_t j = i + 1; j < 3; ++j)
                if (bands[j].networkType != b.networkType) std::swap(bands[j], displaced);
            return;
        }
        // The record in place is of b's type and at least as strong, so b adds nothing.
        if (bands[i].networkType == b.networkType) return;
        // An empty record has rssi 0, which is not below a negative dBm value, so a usual BSS
        // reaches it here and not in the branch above.
        if (bands[i].networkType == kNetworkUnknown) {
            bands[i] = b;
            return;
        }
    }
}

void mergeNetwork(std::vector<NETWORK_ENTRY>& list, const NETWORK_ENTRY& n, uint32_t listLevel, LinkCache& link) {
    if (listLevel == 0 && !list.empty()) {
        if (isFiller(n)) return;
        for (NETWORK_ENTRY& e : list) {
            // Name, mode and privacy together identify a network: an open and a protected one of
            // the same name stay two entries.
            if (!sameSsid(e.ssid, n.ssid) || e.adhoc != n.adhoc || e.privacy != n.privacy) continue;
            const bool current = sameSsid(e.ssid, link.ssid);
            if (current) link.privacy = n.privacy;
            mergeBand(e.band, n.band[0], current, link);
            return;
        }
    }
    // The new entry goes before the first strictly weaker one, so of equals the earlier stays
    // ahead: -50 put into -40, -50, -70 lands third.
    const auto weaker = std::find_if(list.begin(), list.end(),
                                     [&](const NETWORK_ENTRY& e) { return e.band[0].rssi < n.band[0].rssi; });
    list.insert(weaker, n);
}

void putCurrentFirst(std::vector<NETWORK_ENTRY>& list, LinkCache& link) {
    if (!link.valid) return;
    const auto found = std::find_if(list.begin(), list.end(), [&](const NETWORK_ENTRY& e) {
        return sameSsid(e.ssid, link.ssid) && e.adhoc == link.adhoc;
    });
    if (found != list.end()) {
        link.privacy = found->privacy;
        // Moves the one entry and keeps the order of the others: a, b, c with c connected becomes
        // c, a, b.
        std::rotate(list.begin(), found, found + 1);
        return;
    }
    // A cache without a name cannot describe a network, so it is marked invalid and no entry is
    // added.
    if (link.ssid[0] == '\0') {
        link.valid = 0;
        return;
    }
    // Not in the driver's list: described from the cache, with the signal last read.
    NETWORK_ENTRY n{};
    std::memcpy(n.ssid, link.ssid, sizeof n.ssid);
    n.adhoc = link.adhoc;
    n.privacy = link.privacy;
    std::memcpy(n.band[0].bssid, link.bssid, sizeof link.bssid);
    n.band[0].networkType = link.networkType;
    n.band[0].channel = link.channel;
    n.band[0].rssi = link.rssi;
    list.insert(list.begin(), n);
}

void parseSecurity(std::span<const uint8_t> entry, BASICPROFILE_INFO& basic, EAP_INFO& ext) {
    if (entry.size() < kExtendedEntry) return;
    const size_t declared = u32At(entry, offsetof(WlanBssidEx, ieLength));
    // The declared length is cut to the bytes present. The size check above keeps the subtraction
    // from wrapping.
    const auto ies = entry.subspan(kIes, std::min(declared, entry.size() - kIes));
    if (ies.size() < sizeof(platform::ndis::FixedIes)) return;
    // Bit 0x10 is the 802.11 privacy capability. When it is set, encryption keeps the caller's
    // value until an element below replaces it.
    if ((ies[offsetof(platform::ndis::FixedIes, capabilities)] & 0x10) == 0) basic.encryption = kEncNone;
    auto rest = ies.subspan(sizeof(platform::ndis::FixedIes));
    while (rest.size() >= 2) {
        const uint8_t id = rest[0];
        const size_t length = rest[1];
        if (length > rest.size() - 2) break;
        const auto body = rest.subspan(2, length);
        // Elements apply in beacon order and overwrite each other, so with well-formed RSN and WPA
        // elements in one beacon the later one decides authentication and encryption.
        switch (id) {
        case 48: parseRsn(body, basic, ext); break;
        case 221: parseWpa(body, basic, ext); break;
        case 133: ext.eap.ieee8021x = 1; break;
        default: break;
        }
        rest = rest.subspan(2 + length);
    }
}

std::optional<std::span<const uint8_t>> findTarget(const std::vector<std::span<const uint8_t>>& entries,
                                                   std::span<const uint8_t> ssid, bool adhoc) {
    using namespace platform::ndis;
    for (const auto& entry : entries) {
        const auto s = ssidOf(entry);
        // ssidOf gives an empty span for a bad length too; without this check such an entry would
        // match a search for a hidden network.
        if (u32At(entry, offsetof(WlanBssidEx, ssid)) > 32) continue;
        if (!std::equal(s.begin(), s.end(), ssid.begin(), ssid.end())) continue;
        const uint32_t mode = infrastructureOf(entry);
        // Only the opposite mode rules an entry out; a mode value that is neither of the two fits
        // both searches.
        if (adhoc ? mode == kInfrastructure : mode == kIbss) continue;
        return entry;
    }
    return std::nullopt;
}

uint32_t makeTargetProfile(bool found, uint32_t controlMode, BASICPROFILE_INFO& basic, EAP_INFO& ext) {
    uint32_t code;
    // The order of these tests matters. parseSuites sets ieee8021x for WPA and for pre-shared keys
    // as well, so those must be recognised by their authentication before the flag alone is taken
    // to mean LEAP.
    if (!found) {
        code = 1;
    } else if (basic.authentication == kAuthWpa || basic.authentication == kAuthWpa2) {
        code = 2;
    } else if (basic.authentication == kAuthWpaPsk || basic.authentication == kAuthWpa2Psk) {
        code = 3;
    } else if (ext.eap.ieee8021x) {
        basic.authentication = kAuthOpen;
        basic.encryption = kEncWep;
        ext.eap.eapType = kEapLeap;
        code = 4;
    } else if (basic.encryption == kEncNone) {
        basic.authentication = kAuthOpen;
        basic.manual = 1;
        code = 0;
    } else {
        // Protected, but with no WPA, RSN or 802.1X sign: taken as WEP. The key length is an
        // assumption, as nothing parsed here tells it.
        basic.encryption = kEncWep;
        ext.keys[0].length = 5;
        if (basic.adhoc) basic.authentication = kAuthOpen;
        code = 5;
    }
    if (controlModeOf(controlMode) == ControlMode::Atheros) {
        // Widens the single methods to the automatic ones. The code is already settled: a WPA2-PSK
        // network still returns 3, though its record now says kAuthWpaPskAuto with
        // kEncTkipAesAuto.
        switch (Authentication(basic.authentication)) {
        case kAuthOpen:
        case kAuthShared: basic.authentication = basic.adhoc ? kAuthOpen : kAuthAutoSwitch; break;
        case kAuthWpa:
        case kAuthWpa2:
            basic.authentication = kAuthWpaAuto;
            basic.encryption = kEncTkipAesAuto;
            break;
        case kAuthWpaPsk:
        case kAuthWpa2Psk:
            basic.authentication = kAuthWpaPskAuto;
            basic.encryption = kEncTkipAesAuto;
            break;
        case kAuthAutoSwitch:
        case kAuthWpaNone:
        case kAuthWpaAuto:
        case kAuthWpaPskAuto: break;
        }
    }
    basic.icon = basic.adhoc ? 1 : 0;
    basic.newProfile = 1;
    basic.kind = 2;
    basic.securitySize = sizeof(EAP_INFO);
    basic.recordSize = sizeof(BASICPROFILE_INFO) + sizeof(EAP_INFO);
    platform::copyToField(basic.name, platform::fieldText(basic.ssid));
    // Must follow every change above, since the flags are worked out from the finished records.
    basic.modeChkFlags = modeCheckFlags(basic, ext);
    return code;
}

uint32_t queryBssidList(const char* adapter, std::vector<uint8_t>& list) {
    constexpr uint32_t kStep = 2160, kLimit = 108000;
    if (!state().hasAdapter()) setCurrentAdapter(adapter);
    const AdapterDevice device(adapter);
    if (device.failed()) return kErrOutOfMemory;
    uint32_t size = kStep;
    int waits = 0;
    for (;;) {
        list.assign(size, 0);
        uint32_t length = size;
        const uint32_t error = device.QueryOid(platform::ndis::kOid80211BssidList, list.data(), &length);
        // Both errors are taken as a buffer too small. Sizes run 2160, 4320 and so on up to
        // 105840; the next step reaches kLimit and gives up with the driver's error.
        if (error == hostStatus(platform::kErrorMoreData) || error == hostStatus(platform::kErrorGenFailure)) {
            size += kStep;
            if (size >= kLimit) return error;
            continue;
        }
        if (error != 0) return kErrDeviceOpen;
        list.resize(length);
        // An empty list is asked for again after a second, six times at most, and the seventh
        // answer is accepted as it is. The buffer size reached so far is kept.
        if (!entriesOf(list).empty() || waits == 6) break;
        platform::clock().sleep(1000);
        ++waits;
    }
    for (const auto& entry : entriesOf(list)) {
        const auto n = convert(entry);
        netLog().Warn("     ch:%3d [%s] ", n ? n->band[0].channel : 0, n ? n->ssid : "");
    }
    return kSuccess;
}

}  // namespace vdlan::scan

using namespace vdlan;
using namespace vdlan::scan;

namespace {

// The array the caller frees with free(); null when there is nothing to hand out.
uint32_t handOut(const std::vector<NETWORK_ENTRY>& list, uint32_t* count, NETWORK_ENTRY** out) {
    *count = 0;
    *out = nullptr;
    if (list.empty()) return kSuccess;
    auto* array = static_cast<NETWORK_ENTRY*>(std::malloc(list.size() * sizeof(NETWORK_ENTRY)));
    if (!array) return kErrOutOfMemory;
    std::memcpy(array, list.data(), list.size() * sizeof(NETWORK_ENTRY));
    *out = array;
    *count = uint32_t(list.size());
    return kSuccess;
}

// Whether the scan lists a converted entry: an empty SSID only at list level 2.
bool listed(const NETWORK_ENTRY& n, uint32_t listLevel) { return listLevel == 2 || n.ssid[0] != '\0'; }

}  // namespace

VDLANNET_API uint32_t ScanNetwork(const char* adapter, uint32_t countOnly, uint32_t* count, NETWORK_ENTRY** list) {
    if (!adapter || !count || (!countOnly && !list)) return kErrBadArgument;
    // Every path hands back a count and, when a list was asked for, a pointer the caller may free.
    *count = 0;
    if (!countOnly) *list = nullptr;
    LibraryState& s = state();
    if (s.demo) return kSuccess;
    std::vector<uint8_t> driverList;
    uint32_t result = queryBssidList(adapter, driverList);
    const auto entries = result == kSuccess ? entriesOf(driverList) : std::vector<std::span<const uint8_t>>();
    // Counts the driver's entries before conversion, filtering and merging, so it can be higher
    // than the length of the list a full scan returns.
    if (countOnly) {
        *count = uint32_t(entries.size());
    } else if (!entries.empty()) {
        // Cleared before the refresh so that the previous network's name cannot match in the merge
        // if the refresh fills in nothing.
        std::memset(s.link.ssid, 0, sizeof s.link.ssid);
        s.link.adhoc = s.link.privacy = s.link.networkType = s.link.channel = s.link.encryption = 0;
        // The cache's valid flag tells: a refresh that fails past the device's open (which the
        // list read has just done) marks it invalid.
        static_cast<void>(QueryLinkState(s.adapter, 1));
        std::vector<NETWORK_ENTRY> networks;
        // One more than the driver's entries, for the connected network that putCurrentFirst may
        // add.
        networks.reserve(entries.size() + 1);
        for (const auto& entry : entries) {
            const auto n = convert(entry);
            if (n && listed(*n, s.listLevel)) mergeNetwork(networks, *n, s.listLevel, s.link);
        }
        // Has to follow the last merge, because mergeNetwork inserts by strength and could put
        // another network ahead.
        putCurrentFirst(networks, s.link);
        result = handOut(networks, count, list);
    }
    netLog().Warn("2-1: Search Network. [0x%x] %d-networks detected.", result, *count);
    if (result != kSuccess) netLog().Error("!--- Failed to search wireless network. [0x%x]", result);
    return result;
}

VDLANNET_API uint32_t ScanTargetNetwork(const char* adapter, const char* ssid, uint32_t, uint32_t* count,
                                        NETWORK_ENTRY** list) {
    if (!adapter || !ssid || !count || !list) return kErrBadArgument;
    *count = 0;
    *list = nullptr;
    if (state().demo) return kSuccess;
    std::vector<uint8_t> driverList;
    uint32_t result = queryBssidList(adapter, driverList);
    if (result == kSuccess) {
        std::vector<NETWORK_ENTRY> networks;
        for (const auto& entry : entriesOf(driverList)) {
            const auto n = convert(entry);
            // Nothing is merged here: each matching BSS becomes its own entry with only band[0]
            // filled, strongest first. An empty ssid finds hidden networks only at list level 2.
            if (!n || !listed(*n, state().listLevel) || std::strcmp(n->ssid, ssid) != 0) continue;
            const auto weaker = std::find_if(networks.begin(), networks.end(),
                                             [&](const NETWORK_ENTRY& e) { return e.band[0].rssi < n->band[0].rssi; });
            networks.insert(weaker, *n);
        }
        for (const auto& n : networks) netLog().Warn("     [%s] ", n.ssid);
        result = handOut(networks, count, list);
    }
    if (result != kSuccess) netLog().Error("!--- Failed to search wireless network. [0x%x]", result);
    return result;
}

// basic is input and output: its SSID and ad hoc flag choose the network, and the records are
// completed in place. A failed query is only logged; like demo mode or a missing adapter, it ends
// in code 1.
VDLANNET_API uint32_t ScanTargetDetails(BASICPROFILE_INFO* basic, EAP_INFO* ext) {
    if (!basic || !ext) return kErrBadArgument;
    LibraryState& s = state();
    bool found = false;
    if (!s.demo && s.hasAdapter()) {
        std::vector<uint8_t> driverList;
        if (const uint32_t status = queryBssidList(s.adapter, driverList)) {
            netLog().Error("!--- Failed to search Target network. [0x%x]", status);
        } else {
            const auto entries = entriesOf(driverList);
            const auto text = platform::fieldText(basic->ssid);
            const std::span<const uint8_t> ssid(reinterpret_cast<const uint8_t*>(text.data()), text.size());
            if (const auto entry = findTarget(entries, ssid, basic->adhoc != 0)) {
                parseSecurity(*entry, *basic, *ext);
                found = true;
            } else if (const auto hidden = findTarget(entries, {}, basic->adhoc != 0)) {
                // A hidden network of the right mode may or may not be the wanted one, so its
                // security is filled in but found stays false and the code is 1.
                parseSecurity(*hidden, *basic, *ext);
            }
        }
    }
    return makeTargetProfile(found, s.controlMode, *basic, *ext);
}
