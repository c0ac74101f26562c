/*
 * Translates between this system's profile records and the client library's values, without
 * calling the library except to assign strings. ConvertProfile resets the key and password fields
 * of the prepared data, then fills in one kind of security: WEP keys, a pre-shared key, or an EAP
 * method through convertEap. Logon credentials are read only when a method needs them. The
 * remaining functions split PAC names and map error, connection and encryption values, each with a
 * result for unknown input.
 */
#include "chips/atheros/conversion.h"

#include <algorithm>
#include <cstring>

#include "common/secret_bytes.h"

namespace vdchip02 {

namespace {

using wcapi::WC_PROFILE_DATA;
using wcapi::WuStrBase;
using namespace vdlan;

constexpr char kUpperHex[] = "0123456789ABCDEF";

// Returns a view into the record, not a copy, so it is valid only as long as the record. The array
// size bounds the search when no NUL is present.
template <size_t N>
std::string_view fieldText(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

void appendHex(std::string& out, uint8_t byte) {
    out += kUpperHex[byte >> 4];
    out += kUpperHex[byte & 15];
}

// Binds the library's assign function so that fields can be set from views. Assigning an empty
// view is how the code clears a string.
struct Writer {
    const TextFunctions& t;
    void operator()(WuStrBase& s, std::string_view v) const { t.assign(&s, v.data(), uint32_t(v.size())); }
};

// Pre-shared-key modes are also counted as WPA below, but ConvertProfile keeps them out of 802.1X.
bool pskAuthentication(uint32_t a) { return a == kAuthWpaPsk || a == kAuthWpa2Psk || a == kAuthWpaPskAuto; }
bool wpaAuthentication(uint32_t a) {
    return a == kAuthWpa || a == kAuthWpa2 || a == kAuthWpaAuto || pskAuthentication(a);
}

// User, password (with its bits) and domain of PEAP-MSCHAP-V2 and EAP-TTLS, whose layouts agree.
template <class Data>
void convertPassworded(const Data& d, uint32_t source, LogonCredentials& logon, const Writer& set, WC_PROFILE_DATA& p) {
    // Source 3 selects the logon credentials; their text then becomes the identity in place of the
    // record's own second text.
    p.logonCredentials = source == 3;
    set(p.userName, fieldText(d.userName));
    const std::string_view password = fieldText(d.password);
    set(p.password, password);
    // The length is stored in bits, 8 per character: a password of 6 characters gives 48.
    p.passwordBits = uint32_t(password.size() * 8);
    set(p.further, fieldText(d.domain));
    set(p.identity, p.logonCredentials ? logon.Text() : fieldText(d.secondText));
    set(p.serverCertificate, CertificateHex(d.root.id));
}

// Serves both LEAP and EAP-FAST, which keep their password in the LEAP fields. Here the identity
// comes from the user name even when logon credentials are selected.
template <class Data>
void convertLeap(const Data& d, uint32_t source, const Writer& set, WC_PROFILE_DATA& p) {
    p.logonCredentials = source == 3;
    set(p.identity, fieldText(d.userName));
    const std::string_view password = fieldText(d.password);
    set(p.leapPassword, password);
    p.leapPasswordBits = uint32_t(password.size() * 8);
    set(p.further, fieldText(d.domain));
    p.leapFlags[0] = 0;
    p.leapFlags[1] = source == 4;
    p.leapFlags[2] = 1;
    p.leapFlags[3] = 0;
}

// "text1 text2 AID-in-hex" of a profile's PAC, the id in its stored length.
std::string pacReference(const PAC_ENTRY& pac) {
    std::string out(fieldText(pac.text1));
    out += ' ';
    out += fieldText(pac.text2);
    out += ' ';
    // The stored length is capped at the array size, so a record with too large a length cannot
    // cause a read past the id.
    for (uint32_t i = 0; i < std::min<uint32_t>(pac.aidLength, sizeof pac.aid); ++i) appendHex(out, pac.aid[i]);
    return out;
}

// Sets the method pair and the fields belonging to one EAP type. An unknown type changes nothing,
// so the prepared defaults remain.
void convertEap(const EAP_INFO& ext, LogonCredentials& logon, const Writer& set, WC_PROFILE_DATA& p) {
    const EAP_TYPE_DATA& d = ext.eap.typeData;
    const uint32_t source = d.tls.source;  // the same word in every type's layout
    switch (ext.eap.eapType) {
    case kEapTls:
        p.securityMethod = 4, p.innerMethod = 1;
        p.logonCredentials = 1;
        set(p.clientCertificate, CertificateHex(d.tls.client.id));
        set(p.serverCertificate, CertificateHex(d.tls.root.id));
        set(p.further, fieldText(d.tls.server));
        set(p.identity, fieldText(d.tls.userName));
        break;
    case kEapPeapMschapv2:
        p.securityMethod = 3, p.innerMethod = 0;
        convertPassworded(d.peapMschapv2, source, logon, set, p);
        break;
    case kEapPeapTls:
        p.securityMethod = 3, p.innerMethod = 1;
        set(p.clientCertificate, CertificateHex(d.peapTls.client));
        set(p.further, fieldText(d.peapTls.server));
        set(p.identity, fieldText(d.peapTls.userName));
        break;
    case kEapTtls:
        p.securityMethod = 5, p.innerMethod = 0;
        convertPassworded(d.ttls, source, logon, set, p);
        break;
    case kEapLeap:
        p.securityMethod = 1, p.innerMethod = 0;
        convertLeap(d.leap, source, set, p);
        break;
    case kEapFast:
        p.securityMethod = 8, p.innerMethod = 0;
        convertLeap(d.fast, source, set, p);
        p.pacLess = d.fast.pacLess != 0;
        // Without a PAC id the reference is not written and keeps its prepared value.
        if (d.fast.pac.aidLength) set(p.pacReference, pacReference(d.fast.pac));
        break;
    case kEapPeapGtc: {
        const PEAP_GTC_DATA& g = d.peapGtc;
        p.securityMethod = 2, p.innerMethod = 2;
        p.logonCredentials = source == 3;
        p.gtcToken = g.typeOption == 2;
        // For GTC the logon text replaces the user name, whereas the other password methods put it
        // in the identity.
        if (source != 3) {
            set(p.userName, fieldText(g.userName));
            set(p.password, fieldText(g.password));
            p.passwordBits = uint32_t(fieldText(g.password).size() * 8);
        } else {
            set(p.userName, logon.Text());
            p.passwordBits = 0;  // the password stays empty
        }
        set(p.further, fieldText(g.domain));
        set(p.identity, fieldText(g.secondText));
        set(p.serverCertificate, CertificateHex(g.root.id));
        break;
    }
    default: break;
    }
}

}  // namespace

// Wipes the whole record, whether or not it was ever read.
LogonCredentials::~LogonCredentials() { wipeMemory(record_.data(), record_.size()); }

// The reader runs at most once, because the flag is set before the call and stays set even if the
// reader throws. The returned view points into the record and ends with this object.
std::string_view LogonCredentials::Text() {
    if (!read_) {
        read_ = true;
        if (reader_) reader_(record_);
        // Forces a terminator in case the reader filled the record completely.
        record_.back() = 0;
    }
    const char* text = reinterpret_cast<const char*>(record_.data());
    return std::string_view(text, strnlen(text, record_.size()));
}

// A hash whose first four bytes are 0 means no certificate, whatever follows. With a stored length
// of 0 and a hash that is present, 20 bytes become 40 characters.
std::string CertificateHex(const CERT_ID& id) {
    uint32_t first = 0;
    std::memcpy(&first, id.hash, sizeof first);
    if (first == 0) return {};
    const size_t n = std::min<size_t>(id.length == 0 ? 20 : id.length, sizeof id.hash);
    std::string out;
    for (size_t i = 0; i < n; ++i) appendHex(out, id.hash[i]);
    return out;
}

// Fields not assigned here keep what the library prepared, so p must come from the default profile
// data. Text is copied out through the assign function.
void ConvertProfile(const BASICPROFILE_INFO& b, const EAP_INFO& e, const CcxOptions& ccx, const TextFunctions& text,
                    LogonCredentials& logon, WC_PROFILE_DATA& p) {
    const Writer set{text};
    set(p.name, fieldText(b.name));
    set(p.ssid, fieldText(b.ssid));
    p.infrastructure = b.adhoc == 0 ? 1 : 0;
    if (b.adhoc) {
        p.adhocWord120 = 0;
        p.adhocByte148 = 0;
        p.adhocWord140 = 1;
        p.adhocBands = 31;
    }

    const uint32_t auth = b.authentication;
    p.encrypted = b.encryption != kEncNone;
    p.wpa = wpaAuthentication(auth);
    // Pre-shared-key modes are never marked as 802.1X, even though their records carry the
    // ieee8021x flag to reach the key branch below.
    p.ieee8021x = e.eap.ieee8021x != 0 && !pskAuthentication(auth);
    // Stands for no WEP key selected; only the WEP branch replaces it.
    p.defaultKey = -1;
    // All secrets are cleared before a branch is chosen, so nothing from the prepared data remains
    // in the fields that branch does not use.
    for (auto& key : p.wepKeys) {
        set(key.text, {});
        key.bits = 0;
    }
    set(p.psk, {});
    p.pskBits = 0;
    set(p.cleared, {});
    p.clearedBits = 0;
    set(p.password, {});
    p.passwordBits = 0;
    set(p.leapPassword, {});
    p.leapPasswordBits = 0;

    // Static WEP applies only without 802.1X; with it, a WEP profile goes through the EAP branch.
    if (b.encryption == kEncWep && e.eap.ieee8021x == 0) {
        p.wepMode = 3;
        // The record counts keys from 0 and the library field from 1, so index 0 is stored as 1.
        p.defaultKey = int32_t(e.defaultKey + 1);
        // An index beyond the four slots is not used to read the array; its length counts as 0.
        const uint32_t slotLength = e.defaultKey < 4 ? e.keys[e.defaultKey].length : 0;
        p.hexKey = slotLength == 10 || slotLength == 26 || slotLength == 32;
        // The length of the default key decides the format for all four. A key of 13 characters
        // has 8 bits each, giving 104; its hex form of 26 characters has 4 bits each, also giving
        // 104.
        const uint32_t bitsPerCharacter = slotLength == 5 || slotLength == 13 || slotLength == 16 ? 8 : 4;
        for (size_t i = 0; i < 4; ++i) {
            const std::string_view key = fieldText(e.keys[i].key);
            set(p.wepKeys[i].text, key);
            p.wepKeys[i].bits = uint32_t(key.size()) * bitsPerCharacter;
        }
        p.securityMethod = 7;
    } else if (e.eap.ieee8021x != 0 && pskAuthentication(auth)) {
        // The stored length is limited to the field size before it is used to read the key.
        const uint32_t length = std::min<uint32_t>(e.keys[0].length, sizeof e.keys[0].key);
        p.hexKey = length == 64;
        set(p.psk, std::string_view(e.keys[0].key, strnlen(e.keys[0].key, length)));
        // A key of 64 characters is taken as hex, giving 64 * 4 = 256 bits. Any other length is a
        // passphrase at 8 bits per character, so 10 characters give 80.
        p.pskBits = length * (length == 64 ? 4 : 8);
        p.securityMethod = 7;
    } else if (e.eap.ieee8021x != 0) {
        p.machineAuth = e.eap.machineAuth != 0;
        convertEap(e, logon, set, p);
    }
    // Mixed cell needs both options to be set; on its own it has no effect.
    p.ccxMixedCell = ccx.ccx && ccx.mixedCell;
}

// Splits at the first and the last space, so text2 may itself contain spaces: "a b c 01FF" gives
// "a", "b c" and the id bytes 01 FF. With no space at all, the whole name is tried as the id.
void ParsePacName(std::string_view name, PAC_ENTRY& entry) {
    // Clears whatever the caller's entry held, so parts missing from the name come out empty.
    entry = PAC_ENTRY{};
    const size_t first = name.find(' '), last = name.rfind(' ');
    // Keeps at most 64 characters and adds a NUL, so each target needs room for 65 bytes.
    auto copy = [](char* to, std::string_view from) {
        from = from.substr(0, 64);
        std::memcpy(to, from.data(), from.size());
        to[from.size()] = '\0';
    };
    std::string_view aid = name;
    if (first != std::string_view::npos) {
        if (first != 0) copy(entry.text1, name.substr(0, first));
        // With a single space the rest serves twice: "a 01FF" gives text2 "01FF" and also the id
        // 01 FF.
        if (last != 0)
            copy(entry.text2, first == last ? name.substr(first + 1) : name.substr(first + 1, last - first - 1));
        aid = name.substr(last + 1);
    }
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    uint32_t n = 0;
    // Reads two digits per byte and stops at the first pair that is not hex or when the id is
    // full. An odd digit at the end is dropped, so "0A1F2" yields 0A 1F and a length of 2.
    for (size_t i = 0; i + 1 < aid.size() && n < sizeof entry.aid; i += 2) {
        const int hi = digit(aid[i]), lo = digit(aid[i + 1]);
        if (hi < 0 || lo < 0) break;
        entry.aid[n++] = uint8_t(hi << 4 | lo);
    }
    entry.aidLength = n;
}

// The views refer to string literals, so they stay valid and may be kept. Unknown values get a
// general text instead of an empty result.
std::string_view ErrorText(uint32_t value) {
    switch (value) {
    case 1: return "invalid pointer passed";
    case 2: return "invalid (string) format";
    case 3: return "reach the end of list, queue, array, file etc...";
    case 4: return "wrong parameter value passed.";
    case 5: return "wrong index to array.";
    case 6: return "wrong string length.";
    case 7: return "reach the top of list, queue, array, file etc...";
    case 8: return "not enough memory to complete operation.";
    case 253: return "if APS active, can not activate profile.";
    case 254: return "not supported, mostly for OID.";
    case 255: return "feature not implemented.";
    case 256: return "storage error: general.";
    case 257: return "storage error: read.";
    case 258: return "storage error: write.";
    case 259: return "storage error: empty.";
    case 260: return "storage error: delete.";
    case 261: return "storage error: find duplicates.";
    case 514: return "pac import error: internal error.";
    case 515: return "pac import error: file read.";
    case 516: return "pac import error: unrecognized format.";
    case 517: return "pac import error: file corrupted.";
    case 518: return "pac import error: wrong password, or datacorrupted.";
    case 519: return "pac import error: password required.";
    case 520: return "";
    case 521: return "pac import error: already extists.";
    case 0xFF01: return "general communication error, utility or driver involved.";
    case 0xFF02: return "hardware communication error, OS involved";
    case 0xFF03: return "hardware change - need reboot.";
    case 0xFF04: return "system does not have information about item requested.";
    case 0x10000001: return "generic validation failure.";
    case 0xFFFFFFFF: return "internal or general error.";
    default: return "undefined error.";
    }
}

// Several codes share a state: 701 and the DHCP codes all give 4 and differ only in the log text.
// Unknown codes count as state 1, the same as disconnected.
StatusAnswer StatusOfConnection(uint32_t code) {
    switch (code) {
    case 500: return {1, "AtherosStatus: Disconnected."};
    case 501: return {2, "AtherosStatus: Connected."};
    case 502:
    case 503: return {3, "AtherosStatus: Authentication in progress."};
    case 701: return {4, "AtherosStatus: Authenticated."};
    case 702:
    case 703:
    case 704:
    case 705:
    case 901: return {4, "AtherosStatus: DHCP progress."};
    default: return {1, "AtherosStatus: disabled."};
    }
}

// Several link values fold into one result, for example 2 and 3 both give 6. Unknown values give
// -1, which GetDetailInfo passes on as 0xFFFFFFFF.
int32_t EncryptionOfLink(uint32_t value) {
    switch (value) {
    case 0: return 1;
    case 1: return 0;
    case 2:
    case 3: return 6;
    case 4:
    case 7: return 9;
    case 5: return 4;
    default: return -1;
    }
}

}  // namespace vdchip02
