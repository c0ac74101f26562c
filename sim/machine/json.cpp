/*
 * Converts the machine's hardware description and its saved state between structs and JSON text. A
 * public parse call hands its text and a reader lambda to the parse template, which turns anything
 * the readers throw into an error code and a message. The readers fill in defaults, then check
 * ranges and the rules that tie fields together, throwing at the first one broken. The writers use
 * the same name tables and hex forms as the readers, and leave out some fields that hold their
 * defaults. The only shared data is constant, so calls do not depend on one another.
 */
#include "sim/machine/json.h"

#include <charconv>
#include <cstdio>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/core/error.h"
#include "platform/device/guid.h"
#include "platform/text/text.h"
#include "sim/machine/air.h"

namespace sim {

using nlohmann::json;

namespace {

// A description that does not hold: parse() catches it and reports its text.
struct Invalid : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One row pairs an enum value with its JSON spelling. byName and nameOf search the same table in
// opposite directions, so a new enum value needs just one new row to be both read and written.
template <typename E>
struct Names {
    E value;
    const char* name;
};

constexpr Names<Band> kBands[] = {{Band::B, "b"}, {Band::G, "g"}, {Band::A, "a"}};
constexpr Names<Auth> kAuths[] = {{Auth::Open, "open"},       {Auth::Shared, "shared"}, {Auth::Wpa, "wpa"},
                                  {Auth::WpaPsk, "wpa-psk"},  {Auth::Wpa2, "wpa2"},     {Auth::Wpa2Psk, "wpa2-psk"},
                                  {Auth::WpaNone, "wpa-none"}};
constexpr Names<Cipher> kCiphers[] = {{Cipher::None, "none"},
                                      {Cipher::Wep40, "wep40"},
                                      {Cipher::Wep104, "wep104"},
                                      {Cipher::Tkip, "tkip"},
                                      {Cipher::Ccmp, "ccmp"}};

// The match is exact and case-sensitive, so "WPA2" is refused where "wpa2" is known. The what
// argument only serves to make the error message readable.
template <typename E, size_t N>
E byName(const Names<E> (&names)[N], const std::string& text, const char* what) {
    for (const auto& n : names)
        if (text == n.name) return n.value;
    throw Invalid(std::string("unknown ") + what + " \"" + text + "\"");
}

template <typename E, size_t N>
const char* nameOf(const Names<E> (&names)[N], E value) {
    for (const auto& n : names)
        if (n.value == value) return n.name;
    // Reached only by a value that has no row in the table. The text can be written out, but
    // byName would refuse it when read back.
    return "?";
}

// A missing key and an explicit null both give the fallback. A value of the wrong JSON type is not
// replaced by the fallback: the library throws, and parse() reports it.
template <typename T>
T get(const json& j, const char* key, T fallback) {
    const auto it = j.find(key);
    return it == j.end() || it->is_null() ? fallback : it->get<T>();
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Empty text counts as hex, which lets an absent extraIes become an empty byte list. An odd number
// of digits does not, so fromHex can read text[i + 1] without a bounds check.
bool isHex(std::string_view text) {
    for (char c : text)
        if (hexDigit(c) < 0) return false;
    return text.size() % 2 == 0;
}

Bytes fromHex(std::string_view text, const char* what) {
    if (!isHex(text)) throw Invalid(std::string(what) + " is not hex");
    Bytes out;
    for (size_t i = 0; i < text.size(); i += 2) out.push_back(uint8_t(hexDigit(text[i]) * 16 + hexDigit(text[i + 1])));
    return out;
}

std::string toHex(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// The digit limit is what makes the callers' narrowing casts lossless: 4 digits fit uint16_t and 2
// fit uint8_t. The value has to be a JSON string, not a number.
uint32_t hexNumber(const json& j, const char* key, unsigned maxDigits) {
    const std::string text = j.at(key).get<std::string>();
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // from_chars stops at the first character it cannot use, so the end pointer must reach the end
    // of the text. "0x10" fails here because parsing stops at the x.
    if (text.empty() || text.size() > maxDigits || ec != std::errc() || end != text.data() + text.size())
        throw Invalid(std::string("pci.") + key + " is not a hex number of up to " + std::to_string(maxDigits) +
                      " digits");
    return value;
}

// Pads with zeros to at least the given width, in upper case: 0x2A with 4 digits gives "002A". A
// larger value is not cut, and a uint32_t needs at most 8 digits, well within the buffer.
std::string hexText(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

Version parseVersion(const std::string& text) {
    Version v;
    unsigned parts[4];
    char tail;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4)
        throw Invalid("version \"" + text + "\" is not a.b.c.d");
    // Each part is stored in 16 bits, so a larger one would silently wrap in the casts below:
    // 65536 would become 0.
    for (unsigned p : parts)
        if (p > 0xFFFF) throw Invalid("version \"" + text + "\" has a part above 65535");
    v.major = uint16_t(parts[0]);
    v.minor = uint16_t(parts[1]);
    v.build = uint16_t(parts[2]);
    v.revision = uint16_t(parts[3]);
    return v;
}

}  // namespace

std::string versionText(const Version& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.build) + "." +
           std::to_string(v.revision);
}

namespace {

// The key is required: at() throws when it is absent, and parse() reports that like any other
// failure.
Mac mac(const json& j, const char* key) {
    Mac out{};
    if (!parseMac(j.at(key).get<std::string>(), out)) throw Invalid(std::string(key) + " is not a MAC address");
    return out;
}

// WEP keys as people write them: 5, 13 or 16 characters, or 10, 26 or 32 hex digits.
Bytes wepKey(const std::string& text) {
    // Length decides between the two forms, and the two sets of lengths do not overlap. Ten hex
    // digits become 5 bytes, while "abcde" is kept as its 5 characters. Sixteen characters are
    // taken as text even if they all happen to be hex digits.
    if ((text.size() == 10 || text.size() == 26 || text.size() == 32) && isHex(text)) return fromHex(text, "WEP key");
    if (text.size() == 5 || text.size() == 13 || text.size() == 16) return Bytes(text.begin(), text.end());
    throw Invalid("WEP key \"" + text + "\" is not 5, 13 or 16 characters or 10, 26 or 32 hex digits");
}

Network readNetwork(const json& j) {
    Network n;
    n.ssid = get<std::string>(j, "ssid", "");
    // The limit counts bytes, not characters, so an SSID with multi-byte UTF-8 letters reaches it
    // sooner.
    if (n.ssid.size() > 32) throw Invalid("SSID \"" + n.ssid + "\" is longer than 32 bytes");
    n.hidden = get(j, "hidden", false);
    n.bssid = mac(j, "bssid");
    n.type = byName(kBands, get<std::string>(j, "type", "g"), "network type");
    // The default channel depends on the band, so type has to be read first. A 5 GHz network
    // without a channel gets 36, the others 6, and the check below then covers given and default
    // channels alike.
    n.channel = get<uint32_t>(j, "channel", n.type == Band::A ? 36 : 6);
    if (!channelInBand(n.channel, n.type))
        throw Invalid("channel " + std::to_string(n.channel) + " is not in its band");
    n.signal = get<int32_t>(j, "signal", -60);
    n.adhoc = get(j, "adhoc", false);
    n.auth = byName(kAuths, get<std::string>(j, "auth", "open"), "authentication");
    n.cipher = byName(kCiphers, get<std::string>(j, "cipher", "none"), "cipher");
    n.ccx = get(j, "ccx", false);
    n.passphrase = get<std::string>(j, "passphrase", "");
    if (const auto keys = j.find("wepKeys"); keys != j.end()) {
        if (!keys->is_array() || keys->size() > 4) throw Invalid("wepKeys is not a list of up to 4 keys");
        // A null entry leaves its slot empty but still takes up a position, so [null, "abcde"]
        // puts the key in slot 1.
        for (size_t i = 0; i < keys->size(); ++i)
            if (!(*keys)[i].is_null()) n.wepKeys[i] = wepKey((*keys)[i].get<std::string>());
    }
    if (const auto eap = j.find("eap"); eap != j.end()) {
        n.eap.method = get<std::string>(*eap, "method", "");
        n.eap.identity = get<std::string>(*eap, "identity", "");
        n.eap.password = get<std::string>(*eap, "password", "");
    }
    n.extraIes = fromHex(get<std::string>(j, "extraIes", ""), "extraIes");
    // Both lengths stay unset unless given, so an explicit 0 differs from no fault at all. They
    // are taken as they stand, without being compared with the real SSID.
    if (const auto fault = j.find("fault"); fault != j.end()) {
        if (fault->contains("entryLength")) n.fault.entryLength = fault->at("entryLength").get<uint32_t>();
        if (fault->contains("ssidLength")) n.fault.ssidLength = fault->at("ssidLength").get<uint32_t>();
    }

    // The checks from here on compare fields with each other, so they run after everything has
    // been read. WPA-None counts as pre-shared here because it too needs a passphrase.
    const bool psk = n.auth == Auth::WpaPsk || n.auth == Auth::Wpa2Psk || n.auth == Auth::WpaNone;
    const bool wpa = psk || n.auth == Auth::Wpa || n.auth == Auth::Wpa2;
    const bool wep = n.cipher == Cipher::Wep40 || n.cipher == Cipher::Wep104;
    if (wpa && n.cipher != Cipher::Tkip && n.cipher != Cipher::Ccmp)
        throw Invalid("network \"" + n.ssid + "\": WPA needs cipher tkip or ccmp");
    if (!wpa && (n.cipher == Cipher::Tkip || n.cipher == Cipher::Ccmp))
        throw Invalid("network \"" + n.ssid + "\": tkip and ccmp need a WPA authentication");
    if (n.auth == Auth::Shared && !wep) throw Invalid("network \"" + n.ssid + "\": shared key needs a WEP cipher");
    // 64 characters are accepted only when all are hex digits; a shorter passphrase may hold any
    // characters. For example, 64 letters "z" are refused while 63 of them pass.
    if (psk && !((n.passphrase.size() >= 8 && n.passphrase.size() <= 63) ||
                 (n.passphrase.size() == 64 && isHex(n.passphrase))))
        throw Invalid("network \"" + n.ssid + "\": a pre-shared key is 8 to 63 characters or 64 hex digits");
    if ((n.auth == Auth::Wpa || n.auth == Auth::Wpa2) && n.eap.method.empty())
        throw Invalid("network \"" + n.ssid + "\": 802.1X needs eap.method");
    // A WEP network with an EAP method needs no static keys, and any it lists are not measured
    // against the cipher. Otherwise at least one slot must be filled and each filled one must fit:
    // 5 bytes for wep40, 13 for wep104. A 16-byte key gets through wepKey but is refused here.
    if (wep && n.eap.method.empty()) {
        const size_t size = n.cipher == Cipher::Wep40 ? 5 : 13;
        bool any = false;
        for (const auto& k : n.wepKeys) {
            if (k.empty()) continue;
            if (k.size() != size) throw Invalid("network \"" + n.ssid + "\": a WEP key does not fit its cipher");
            any = true;
        }
        if (!any) throw Invalid("network \"" + n.ssid + "\": WEP needs wepKeys or eap");
    }
    if (n.adhoc && (n.auth != Auth::Open && n.auth != Auth::Shared && n.auth != Auth::WpaNone))
        throw Invalid("network \"" + n.ssid + "\": an ad hoc network is open, shared or wpa-none");
    return n;
}

// Flags and optional parts appear only when set, because readNetwork supplies the same defaults
// for what is left out.
json writeNetwork(const Network& n) {
    json j{{"ssid", n.ssid},
           {"bssid", macText(n.bssid)},
           {"channel", n.channel},
           {"type", nameOf(kBands, n.type)},
           {"signal", n.signal},
           {"auth", nameOf(kAuths, n.auth)},
           {"cipher", nameOf(kCiphers, n.cipher)}};
    if (n.hidden) j["hidden"] = true;
    if (n.adhoc) j["adhoc"] = true;
    if (n.ccx) j["ccx"] = true;
    if (!n.passphrase.empty()) j["passphrase"] = n.passphrase;
    bool anyKey = false;
    json keys = json::array();
    for (const auto& k : n.wepKeys) {
        anyKey = anyKey || !k.empty();
        // Empty slots are written as null to keep the others at their index. Keys go out as hex
        // however they were typed: "abcde" becomes "6162636465", whose 10 digits wepKey turns back
        // into the same 5 bytes.
        keys.push_back(k.empty() ? json(nullptr) : json(toHex(k)));
    }
    if (anyKey) j["wepKeys"] = keys;
    if (!n.eap.method.empty())
        j["eap"] = {{"method", n.eap.method}, {"identity", n.eap.identity}, {"password", n.eap.password}};
    if (!n.extraIes.empty()) j["extraIes"] = toHex(n.extraIes);
    if (n.fault.entryLength || n.fault.ssidLength) {
        json f = json::object();
        if (n.fault.entryLength) f["entryLength"] = *n.fault.entryLength;
        if (n.fault.ssidLength) f["ssidLength"] = *n.fault.ssidLength;
        j["fault"] = f;
    }
    return j;
}

// The index is the adapter's position in the list, counted from 0. It serves only to give location
// and classIndex defaults that differ between neighbours.
Adapter readAdapter(const json& j, size_t index) {
    Adapter a;
    a.guid = j.at("guid").get<std::string>();
    if (!platform::isBracedGuid(a.guid)) throw Invalid("adapter guid \"" + a.guid + "\" is not a braced GUID");
    // One spelling in upper case lets parseHardware find duplicates by plain comparison, even when
    // the description mixes cases.
    a.guid = platform::toUpper(a.guid);
    const json& pci = j.at("pci");
    a.vendorId = uint16_t(hexNumber(pci, "vendor", 4));
    a.deviceId = uint16_t(hexNumber(pci, "device", 4));
    a.subsystem = hexNumber(pci, "subsystem", 8);
    a.revision = uint8_t(pci.contains("revision") ? hexNumber(pci, "revision", 2) : 0);
    // Only the low four bits of the index are used, so that the suffix stays one digit: adapter 0
    // ends in E0, adapter 10 in EA, and adapter 16 in E0 again.
    a.location = get<std::string>(j, "location", "4&1A2B3C4D&0&00E" + hexText(uint32_t(index & 15), 1));
    if (a.location.empty() || a.location.find_first_of("\\/") != std::string::npos)
        throw Invalid("adapter location \"" + a.location + "\" is empty or holds a separator");
    a.classIndex = get<uint32_t>(j, "classIndex", uint32_t(index + 1));
    if (a.classIndex > 9999) throw Invalid("adapter classIndex is above 9999");
    a.description = get<std::string>(j, "description", "Network Adapter");
    a.connectionName = get<std::string>(j, "connection", "Network Connection");
    a.mac = mac(j, "mac");
    a.wireless = get(j, "wireless", true);
    a.cable = get(j, "cable", false);
    a.present = get(j, "present", true);
    a.enabled = get(j, "enabled", true);
    a.radio = get(j, "radio", true);
    a.hardwareSwitch = get(j, "hardwareSwitch", true);
    if (const auto bands = j.find("bands"); bands != j.end()) {
        // A given list replaces the bands the struct starts with instead of adding to them.
        // Without the key those initial bands stay.
        a.bands.clear();
        for (const auto& b : *bands) a.bands.push_back(byName(kBands, b.get<std::string>(), "band"));
    }
    a.counterWidth = get<uint32_t>(j, "counterWidth", 4);
    if (a.counterWidth != 4 && a.counterWidth != 8) throw Invalid("counterWidth is 4 or 8");
    a.adhocChannel = get<uint32_t>(j, "adhocChannel", 11);
    if (!channelInBand(a.adhocChannel, Band::G)) throw Invalid("adhocChannel is not a 2.4 GHz channel");
    const json& d = j.at("driver");
    a.driver.service = d.at("service").get<std::string>();
    a.driver.file = d.at("file").get<std::string>();
    // Both names must be single path components: a separator, "." or ".." would make them point to
    // another directory when joined to a path.
    for (const std::string* name : {&a.driver.service, &a.driver.file})
        if (name->empty() || name->find_first_of("\\/") != std::string::npos || *name == "." || *name == "..")
            throw Invalid("driver name \"" + *name + "\" is empty or not a plain name");
    a.driver.version = parseVersion(get<std::string>(d, "version", "1.0.0.0"));
    a.driver.company = get<std::string>(d, "company", "");
    return a;
}

// Every field is written, defaults included. The hex widths equal the digit limits readAdapter
// passes to hexNumber, so the PCI numbers can be read again.
json writeAdapter(const Adapter& a) {
    json bands = json::array();
    for (Band b : a.bands) bands.push_back(nameOf(kBands, b));
    return json{{"guid", a.guid},
                {"pci",
                 {{"vendor", hexText(a.vendorId, 4)},
                  {"device", hexText(a.deviceId, 4)},
                  {"subsystem", hexText(a.subsystem, 8)},
                  {"revision", hexText(a.revision, 2)}}},
                {"location", a.location},
                {"classIndex", a.classIndex},
                {"description", a.description},
                {"connection", a.connectionName},
                {"mac", macText(a.mac)},
                {"wireless", a.wireless},
                {"cable", a.cable},
                {"present", a.present},
                {"enabled", a.enabled},
                {"radio", a.radio},
                {"hardwareSwitch", a.hardwareSwitch},
                {"bands", bands},
                {"counterWidth", a.counterWidth},
                {"adhocChannel", a.adhocChannel},
                {"driver",
                 {{"service", a.driver.service},
                  {"file", a.driver.file},
                  {"version", versionText(a.driver.version)},
                  {"company", a.driver.company}}}};
}

// Absent and null both mean no digest. Anything else must be exactly 64 hex digits, that is 32
// bytes; the size check comes before the copy because the target has a fixed size.
std::optional<Digest> digestIn(const json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || it->is_null()) return std::nullopt;
    const Bytes bytes = fromHex(it->get<std::string>(), key);
    if (bytes.size() != 32) throw Invalid(std::string(key) + " is not a digest");
    Digest d;
    std::copy(bytes.begin(), bytes.end(), d.begin());
    return d;
}

json digestOut(const std::optional<Digest>& d) { return d ? json(toHex(*d)) : json(nullptr); }

AdapterState readAdapterState(const json& j) {
    AdapterState s;
    // enabled, radio and bssid stay unset when absent, which is not the same as false or zero.
    // writeAdapterState keeps the difference by writing them only when they hold a value.
    if (j.contains("enabled")) s.enabled = j.at("enabled").get<bool>();
    if (j.contains("radio")) s.radio = j.at("radio").get<bool>();
    s.notReadyOpens = get<int32_t>(j, "notReadyOpens", 0);
    s.ssid = get<std::string>(j, "ssid", "");
    if (j.contains("bssid")) s.bssid = mac(j, "bssid");
    if (const auto ap = j.find("applied"); ap != j.end()) {
        Applied& a = s.applied;
        a.infrastructure = get<uint32_t>(*ap, "infrastructure", 1);
        a.auth = AuthMode(get<uint32_t>(*ap, "auth", 0));
        a.encryption = Encryption(get<uint32_t>(*ap, "encryption", 1));
        if (const auto keys = ap->find("wepKeys"); keys != ap->end())
            for (size_t i = 0; i < 4 && i < keys->size(); ++i) {
                // digestIn looks a value up by key, so each array element is wrapped in a small
                // object to reuse its handling of null and of the length.
                const json slot{{"k", (*keys)[i]}};
                a.wepKeys[i] = digestIn(slot, "k");
            }
        // The mask keeps the index within the four key slots: a stored 5 becomes 1.
        a.wepTransmit = get<uint32_t>(*ap, "wepTransmit", 0) & 3;
        a.pmk = digestIn(*ap, "pmk");
        a.eapMethod = get<std::string>(*ap, "eapMethod", "");
        a.eapIdentity = get<std::string>(*ap, "eapIdentity", "");
        a.eapPassword = digestIn(*ap, "eapPassword");
    }
    if (const auto c = j.find("counters"); c != j.end()) {
        Counters& k = s.counters;
        k.sent = get<uint64_t>(*c, "sent", 0);
        k.received = get<uint64_t>(*c, "received", 0);
        k.sendErrors = get<uint64_t>(*c, "sendErrors", 0);
        k.receiveErrors = get<uint64_t>(*c, "receiveErrors", 0);
        k.noBuffer = get<uint64_t>(*c, "noBuffer", 0);
        k.alignment = get<uint64_t>(*c, "alignment", 0);
    }
    return s;
}

json writeAdapterState(const AdapterState& s) {
    json j = json::object();
    if (s.enabled) j["enabled"] = *s.enabled;
    if (s.radio) j["radio"] = *s.radio;
    if (s.notReadyOpens) j["notReadyOpens"] = s.notReadyOpens;
    if (!s.ssid.empty()) j["ssid"] = s.ssid;
    if (s.bssid) j["bssid"] = macText(*s.bssid);
    const Applied& a = s.applied;
    json keys = json::array();
    // Empty slots become null, so each digest returns to its own index when read.
    for (const auto& k : a.wepKeys) keys.push_back(digestOut(k));
    j["applied"] = {{"infrastructure", a.infrastructure},
                    {"auth", uint32_t(a.auth)},
                    {"encryption", uint32_t(a.encryption)},
                    {"wepKeys", keys},
                    {"wepTransmit", a.wepTransmit},
                    {"pmk", digestOut(a.pmk)},
                    {"eapMethod", a.eapMethod},
                    {"eapIdentity", a.eapIdentity},
                    {"eapPassword", digestOut(a.eapPassword)}};
    const Counters& k = s.counters;
    j["counters"] = {{"sent", k.sent},
                     {"received", k.received},
                     {"sendErrors", k.sendErrors},
                     {"receiveErrors", k.receiveErrors},
                     {"noBuffer", k.noBuffer},
                     {"alignment", k.alignment}};
    return j;
}

// The reader's result reaches out only once it has returned, so a failed parse leaves the caller's
// object as it was. The error pointer may be null, and its string is not touched on success.
template <typename T, typename Fn>
platform::HostError parse(std::string_view text, T& out, std::string* error, Fn&& fn) {
    try {
        out = fn(json::parse(text));
        return platform::kErrorSuccess;
    } catch (const std::exception& e) {  // json's own errors and Invalid
        if (error) *error = e.what();
        return platform::kErrorInvalidData;
    }
}

}  // namespace

// Takes six pairs of hex digits separated by ":" or "-", in either case. Pair i starts at
// character i * 3, so the last one occupies 15 and 16. Bytes are stored as they are read, so out
// may be partly overwritten when the result is false.
bool parseMac(std::string_view text, Mac& out) {
    if (text.size() != 17) return false;
    for (size_t i = 0; i < 6; ++i) {
        const int hi = hexDigit(text[i * 3]), lo = hexDigit(text[i * 3 + 1]);
        // The last pair has no separator after it; the i < 5 test also keeps the read from going
        // past the 17 characters.
        if (hi < 0 || lo < 0 || (i < 5 && text[i * 3 + 2] != ':' && text[i * 3 + 2] != '-')) return false;
        out[i] = uint8_t(hi * 16 + lo);
    }
    return true;
}

std::string macText(const Mac& m) {
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
    return text;
}

platform::HostError parseNetwork(std::string_view text, Network& out, std::string* error) {
    return parse(text, out, error, [](const json& j) { return readNetwork(j); });
}

platform::HostError parseHardware(std::string_view text, Hardware& out, std::string* error) {
    return parse(text, out, error, [](const json& j) {
        Hardware h;
        std::set<std::string> guids;
        std::set<Mac> bssids;
        for (const auto& a : get(j, "adapters", json::array())) {
            // The size is taken before the new element is added, so the first adapter gets index
            // 0.
            h.adapters.push_back(readAdapter(a, h.adapters.size()));
            if (!guids.insert(h.adapters.back().guid).second)
                throw Invalid("adapter " + h.adapters.back().guid + " is listed twice");
        }
        for (const auto& n : get(j, "networks", json::array())) {
            h.networks.push_back(readNetwork(n));
            // Networks are told apart by BSSID alone, so several may share one SSID. MAC addresses
            // are compared as bytes, so case and separator style do not matter.
            if (!bssids.insert(h.networks.back().bssid).second)
                throw Invalid("BSSID " + macText(h.networks.back().bssid) + " is listed twice");
        }
        if (const auto w = j.find("wzc"); w != j.end()) {
            // The struct's own version serves as the default. It passes through text so that given
            // and default values take the same path.
            h.wzc.version = parseVersion(get<std::string>(*w, "version", versionText(h.wzc.version)));
            h.wzc.running = get(*w, "running", true);
            h.wzc.refusesFullQuery = get(*w, "refusesFullQuery", false);
        }
        for (const auto& f : get(j, "files", json::array()))
            h.files.push_back({f.at("path").get<std::string>(), parseVersion(f.at("version").get<std::string>()),
                               get<std::string>(f, "company", "")});
        return h;
    });
}

platform::HostError parseState(std::string_view text, State& out, std::string* error) {
    return parse(text, out, error, [](const json& j) {
        State s;
        // The copy needs a name: items() only refers to the object it walks, and a temporary would
        // be gone before the loop ran.
        const json adapters = get(j, "adapters", json::object());
        for (const auto& [guid, a] : adapters.items()) s.adapters.emplace_back(guid, readAdapterState(a));
        return s;
    });
}

// Strings must be valid UTF-8, because the library's dump throws on others and, unlike in the
// parse functions, nothing here catches it.
std::string dumpHardware(const Hardware& h) {
    json adapters = json::array(), networks = json::array(), files = json::array();
    for (const auto& a : h.adapters) adapters.push_back(writeAdapter(a));
    for (const auto& n : h.networks) networks.push_back(writeNetwork(n));
    for (const auto& f : h.files)
        files.push_back({{"path", f.path}, {"version", versionText(f.version)}, {"company", f.company}});
    json j{{"adapters", adapters},
           {"networks", networks},
           {"wzc", {{"version", versionText(h.wzc.version)}, {"running", h.wzc.running}}}};
    if (h.wzc.refusesFullQuery) j["wzc"]["refusesFullQuery"] = true;
    if (!h.files.empty()) j["files"] = files;
    return j.dump(2) + "\n";
}

std::string dumpState(const State& s) {
    json adapters = json::object();
    // The GUID is the object key, so if the list held one GUID twice, the later entry would
    // replace the earlier one.
    for (const auto& [guid, a] : s.adapters) adapters[guid] = writeAdapterState(a);
    return json{{"adapters", adapters}}.dump(2) + "\n";
}

std::string hexText(std::span<const uint8_t> bytes) { return toHex(bytes); }

// Accepts the lower-case form that hexText writes and refuses upper case, unlike fromHex. Empty
// text is valid and gives no bytes. out is cleared only after the check, so a refusal leaves it
// unchanged.
bool parseHexText(std::string_view hex, Bytes& out) {
    if (hex.size() % 2 || hex.find_first_not_of("0123456789abcdef") != std::string_view::npos) return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) out.push_back(uint8_t(hexDigit(hex[i]) << 4 | hexDigit(hex[i + 1])));
    return true;
}

// Here the content decides the form, not the length as in wepKey. "6162" gives the two bytes 0x61
// and 0x62, while "61zz" drops the byte already decoded and returns its four characters. The loop
// works on whole pairs, so a last character without a partner is not looked at.
Bytes keyBytes(std::string_view text) {
    Bytes out;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return Bytes(text.begin(), text.end());
        out.push_back(uint8_t(hi << 4 | lo));
    }
    return out;
}

}  // namespace sim
