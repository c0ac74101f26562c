/*
 * Translates profile records into the Intel profile layout, and the Intel library's codes back
 * into the values the back-end reports. ConvertProfile fills the common fields first, then takes
 * one path for the secrets: the pre-shared key, convertEap for the other 802.1X profiles, or
 * convertWepKeys for WEP-style keys; the CCX option bits come last because convertEap assigns the
 * same field. The other public functions are independent lookups for connection state, signal,
 * rates, bands and status texts. No state is kept between calls: results go into the caller's
 * record or the return value.
 */
#include "chips/intel/conversion.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "netmgmt/ven_contract.h"
#include "platform/text/text.h"

namespace vdchip01 {

namespace {

using intel::INTEL_WLAN_PROFILE;
using namespace vdlan;

// Copies the text of a source field into a record field, cut to fit and NUL-terminated.
template <size_t N>
uint32_t copyText(char (&to)[N], std::span<const char> from, size_t limit = SIZE_MAX) {
    // strnlen keeps the read inside a source field that has no terminator, and N - 1 leaves room
    // for the terminator written below.
    const size_t n = std::min({strnlen(from.data(), from.size()), limit, N - 1});
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
    // The count is what was copied after the cut, so a length field filled from it agrees with the
    // stored text.
    return uint32_t(n);
}

// Calls that pass a char array and its size choose this overload, since decay to a pointer beats
// conversion to a span. Their third argument is therefore the source size, not the limit.
template <size_t M>
uint32_t copyText(char (&to)[M], const char* from, size_t fromSize, size_t limit = SIZE_MAX) {
    return copyText(to, std::span(from, fromSize), limit);
}

// A certificate identity: its bytes up to its length (20 when that is 0), none when its first
// word is 0; never more than the identity holds.
template <size_t N>
void copyCertificate(const CERT_ID& id, uint8_t (&to)[N], uint32_t& length) {
    // The word is copied out rather than read through a cast, so the hash needs no particular
    // alignment. When it is 0, the target and its length stay as the caller had them.
    uint32_t first = 0;
    std::memcpy(&first, id.hash, sizeof first);
    if (first == 0) return;
    const uint32_t n = id.length == 0 ? 20 : id.length;
    std::memcpy(to, id.hash, std::min<size_t>({n, sizeof id.hash, N}));
    length = n;
}

// Sources 1 and 4 share a mode, as do 2 and 5; credentialPrompt is what tells 1 and 4 apart. An
// unlisted source passes through unchanged in both functions.
uint32_t credentialMode(uint32_t source) {
    switch (source) {
    case 1:
    case 4: return 1;
    case 2:
    case 5: return 0;
    case 3: return 2;
    default: return source;
    }
}

// The second value matters for source 4 alone: with 2 the prompt is 1, with anything else 0. Only
// the PEAP-GTC case of convertEap supplies a real one; the other callers pass 0.
uint32_t credentialPrompt(uint32_t source, uint32_t second) {
    switch (source) {
    case 1: return 3;
    case 4: return second == 2 ? 1 : 0;
    case 2:
    case 3:
    case 5: return 0;
    default: return source;
    }
}

// A value without a case of its own, open authentication included, becomes 1. MapConnectionState
// reads this same numbering back.
uint32_t authenticationOf(uint32_t auth) {
    switch (auth) {
    case vdlan::kAuthShared: return 2;
    case vdlan::kAuthWpa: return 3;
    case vdlan::kAuthWpaPsk: return 4;
    case vdlan::kAuthWpa2: return 5;
    case vdlan::kAuthWpa2Psk: return 6;
    default: return 1;
    }
}

// The longer WEP key is 13 characters as text or 26 as hex digits, so both spellings count as
// long.
bool longWep(uint32_t length) { return length == 13 || length == 26; }

// The key length only splits WEP and CKIP into a short and a long code: WEP with 26 hex digits
// gives 3, with 10 gives 2. A length of 0, used when no key slot is named, counts as short.
uint32_t encryptionOf(uint32_t encryption, uint32_t keyLength) {
    switch (encryption) {
    case vdlan::kEncWep: return longWep(keyLength) ? 3 : 2;
    case vdlan::kEncNone: return 1;
    case vdlan::kEncAes: return 7;
    case vdlan::kEncCkip: return longWep(keyLength) ? 5 : 4;
    default: return 6;
    }
}

// User name, password and domain of the password types.
template <class Data>
void copyCredentials(const Data& d, INTEL_WLAN_PROFILE& p) {
    copyText(p.userName, d.userName, sizeof d.userName);
    p.passwordLength = copyText(p.password, d.password, sizeof d.password);
    copyText(p.domain, d.domain, sizeof d.domain);
}

// Fills the EAP part of the profile from the union member that eapType selects. Fields a type does
// not use are left alone, so they keep what the caller put there.
void convertEap(const EAP_INFO& ext, INTEL_WLAN_PROFILE& p) {
    const EAP_TYPE_DATA& d = ext.eap.typeData;
    const uint32_t type = ext.eap.eapType;
    const uint32_t source = d.tls.source;  // the same word in every type's layout
    // Both flags always get the same value: 1 for TLS, TTLS and the PEAP types, 0 for LEAP, FAST,
    // SIM and an unknown type.
    p.validateServer = p.innerAuthentication = (type == vdlan::kEapTls || type == vdlan::kEapPeapMschapv2 ||
                                                type == vdlan::kEapPeapTls || type == vdlan::kEapTtls ||
                                                type == vdlan::kEapPeapGtc)
                                                   ? 1
                                                   : 0;
    auto modes = [&](uint32_t second) {
        p.credentialMode = credentialMode(source);
        p.credentialPrompt = credentialPrompt(source, second);
    };
    switch (type) {
    case vdlan::kEapTls:
        p.eapType = 3;
        modes(0);
        // The client certificate is taken over for source 2 only; with any other source the
        // profile's certificate fields stay untouched.
        if (source == 2) copyCertificate(d.tls.client.id, p.clientCertificate, p.clientCertificateLength);
        copyCertificate(d.tls.root.id, p.rootCertificate, p.rootCertificateLength);
        copyText(p.userName, d.tls.userName, sizeof d.tls.userName);
        copyText(p.server, d.tls.server, sizeof d.tls.server);
        break;
    case vdlan::kEapPeapMschapv2:
    case vdlan::kEapTtls: {
        // The two layouts agree on every field that is read here.
        const PEAP_MSCHAPV2_DATA& m = d.peapMschapv2;
        p.eapType = type == vdlan::kEapTtls ? 4 : 5;
        p.innerType = 4;
        modes(0);
        copyCredentials(m, p);
        copyText(p.server, m.server, sizeof m.server);
        copyText(p.secondText, m.secondText, sizeof m.secondText);
        copyCertificate(m.root.id, p.rootCertificate, p.rootCertificateLength);
        break;
    }
    case vdlan::kEapPeapTls:
        p.eapType = 5;
        p.innerType = 7;
        modes(0);
        if (source == 2) copyCertificate(d.peapTls.client, p.clientCertificate, p.clientCertificateLength);
        copyCertificate(d.peapTls.root.id, p.rootCertificate, p.rootCertificateLength);
        copyText(p.userName, d.peapTls.userName, sizeof d.peapTls.userName);
        copyText(p.secondText, d.peapTls.secondText, sizeof d.peapTls.secondText);
        copyText(p.server, d.peapTls.server, sizeof d.peapTls.server);
        break;
    case vdlan::kEapLeap:
        p.eapType = 2;
        p.innerType = 0;
        modes(0);
        copyCredentials(d.leap, p);
        // The two values differ in bit 0x80 alone, which carries typeOption. This is an
        // assignment, so option bits set earlier would be lost.
        p.options = d.leap.typeOption ? 0xFF : 0x7F;
        break;
    case vdlan::kEapFast: {
        const EAP_FAST_DATA& f = d.fast;
        p.eapType = 7;
        p.innerType = 0;
        modes(0);
        copyCredentials(f, p);
        // The identifier is copied as raw bytes, with the size taken from the destination, so the
        // source array must be at least that long. Its length decides below whether the two texts
        // are copied as well.
        std::memcpy(p.pacAid, f.pac.aid, sizeof p.pacAid);
        p.pacAidLength = f.pac.aidLength;
        if (f.pac.aidLength) {
            copyText(p.pacText1, f.pac.text1, sizeof f.pac.text1);
            copyText(p.pacText2, f.pac.text2, sizeof f.pac.text2);
        }
        p.options = 0x7F;
        p.pacLess = f.pacLess;
        if (f.typeOption) p.options = 0xFF;
        break;
    }
    case vdlan::kEapPeapGtc: {
        const PEAP_GTC_DATA& g = d.peapGtc;
        p.eapType = 5;
        p.innerType = 6;
        // Here typeOption feeds the prompt choice: source 4 with typeOption 2 yields mode 1 and
        // prompt 1.
        modes(g.typeOption);
        copyCredentials(g, p);
        copyText(p.server, g.server, sizeof g.server);
        copyText(p.secondText, g.secondText, sizeof g.secondText);
        copyCertificate(g.root.id, p.rootCertificate, p.rootCertificateLength);
        p.options = 0x7F;
        break;
    }
    case vdlan::kEapSim: p.eapType = 6; break;
    default: break;  // no EAP type chosen
    }
}

// The default key's length picks the format for all four slots, while each slot is cut to its own
// length. With 10 or 26 they are stored as hex, with 5 or 13 as text; any other length, including
// 0, stores no keys.
void convertWepKeys(const EAP_INFO& ext, uint32_t length, INTEL_WLAN_PROFILE& p) {
    if (length == 10 || length == 26) {
        p.wepFormat = 0;
        for (size_t i = 0; i < 4; ++i)
            p.hexKeyLengths[i] = copyText(p.hexKeys[i], ext.keys[i].key, sizeof ext.keys[i].key, ext.keys[i].length);
    } else if (length == 5 || length == 13) {
        p.wepFormat = 1;
        for (size_t i = 0; i < 4; ++i)
            p.textKeyLengths[i] = copyText(p.textKeys[i], ext.keys[i].key, sizeof ext.keys[i].key, ext.keys[i].length);
    }
}

}  // namespace

// Expects p to hold defaults already, because the branches not taken leave their fields unset;
// ieee8021x, for example, is written only when it is on.
void ConvertProfile(const BASICPROFILE_INFO& b, const EAP_INFO& e, const CcxOptions& ccx, INTEL_WLAN_PROFILE& p) {
    copyText(p.name, b.name, sizeof b.name);
    copyText(p.ssid, b.ssid, sizeof b.ssid);
    p.networkMode = b.adhoc ? 2 : 1;
    p.authentication = authenticationOf(b.authentication);
    p.options = 0;
    // A default key index outside the four slots names no slot.
    const KEY_SLOT* slot = e.defaultKey < 4 ? &e.keys[e.defaultKey] : nullptr;
    const uint32_t length = slot ? slot->length : 0;
    p.encryption = encryptionOf(b.encryption, length);
    const bool wepAuth = b.authentication == vdlan::kAuthOpen || b.authentication == vdlan::kAuthShared;
    if (wepAuth && b.encryption != vdlan::kEncNone && slot) {
        // Slots count from 0 in the source and from 1 in the Intel profile, so slot 2 is stored as
        // 3.
        p.defaultKey = uint16_t(e.defaultKey + 1);
        p.defaultKeyLength = copyText(p.defaultKeyText, slot->key, sizeof slot->key, slot->length);
    }
    p.enabled = 1;
    p.autoConnect = b.manual ? 0 : 1;

    if (e.eap.ieee8021x) {
        p.ieee8021x = 1;
        // The pre-shared key is reached only inside the 802.1X branch, so such a profile needs
        // that flag set for its key to be copied.
        const bool psk = b.authentication == vdlan::kAuthWpaPsk || b.authentication == vdlan::kAuthWpa2Psk ||
                         b.authentication == vdlan::kAuthWpaPskAuto;
        if (psk) {
            // The pre-shared key is always in slot 0, whatever defaultKey says. A length of
            // exactly 64 means hex digits of the key itself; any other length is treated as a
            // passphrase.
            const KEY_SLOT& key = e.keys[0];
            if (key.length == 64) {
                p.pskFormat = 0;
                copyText(p.pskHex, key.key, sizeof key.key, 64);
                p.pskHexLength = 64;
            } else {
                p.pskFormat = 1;
                p.passphraseLength = copyText(p.passphrase, key.key, sizeof key.key, key.length);
            }
        } else {
            convertEap(e, p);
        }
    } else if (wepAuth && b.encryption != vdlan::kEncNone) {
        convertWepKeys(e, length, p);
    }

    if (ccx.ccx) {
        // ORed in after convertEap so that its 0x80 bit survives: LEAP with typeOption and mixed
        // cell ends as 0xFF | 0x200 = 0x2FF.
        p.options |= 0x7F;
        if (ccx.mixedCell) p.options |= 0x200;
        if (ccx.radioManagement) p.options |= 0x100;
    }
}

// Undoes the numbering of encryptionOf and authenticationOf, with short and long keys falling
// together again. Unknown codes are reported as 0xFFFFFFFF.
void MapConnectionState(const intel::MUROC_CURRENT_PROFILE& profile, uint32_t status,
                        const intel::MUROC_ADAPTER_INFORMATION& info, CONNECTION_DETAILS& d) {
    bool open = false;
    switch (profile.encryption) {
    case 1:
        d.encryption = 1;
        d.securityState = kSecurityNone;
        open = true;
        break;
    case 2:
    case 3: d.encryption = 0; break;
    case 4:
    case 5: d.encryption = 9; break;
    case 6: d.encryption = 4; break;
    case 7: d.encryption = 6; break;
    default: d.encryption = 0xFFFFFFFF;
    }
    switch (profile.authentication) {
    case 1: d.authMode = 0; break;
    case 2: d.authMode = 1; break;
    case 3:
    case 7: d.authMode = 3; break;
    case 4: d.authMode = 4; break;
    case 5: d.authMode = 6; break;
    case 6: d.authMode = 7; break;
    default: d.authMode = 0xFFFFFFFF;
    }
    const bool psk = profile.authentication == 4 || profile.authentication == 6;
    if (status == intel::kConnected && info.addressKnown && psk) {
        const std::string_view address(info.address, strnlen(info.address, sizeof info.address));
        if (!platform::equalNoCase(address.substr(0, 7), "169.254")) status = 4;
    }
    // Without encryption the security state was settled in the first switch and must not be
    // overwritten below.
    if (open) return;
    if (profile.ieee8021x || psk) d.securityState = status == 4 ? kSecurityAuthenticated : kSecurityAuthenticating;
    else d.securityState = kSecurityEncrypted;
}

// Levels 3 to 7 rise in steps of 20; everything else, above 7 as well as below 3, reads as 10.
int32_t SignalQuality(uint32_t level) {
    switch (level) {
    case 3: return 20;
    case 4: return 40;
    case 5: return 60;
    case 6: return 80;
    case 7: return 100;
    default: return 10;
    }
}

// Bit 8 has no rate, so the table names its bits instead of using the index. Mask 0x5 gives 1000
// and 5500 with a count of 2. Up to twelve entries are written, and those past rateCount keep
// their old contents.
void FillRates(uint32_t mask, CONNECTION_DETAILS& d) {
    static constexpr struct {
        uint32_t bit, kbps;
    } kRates[] = {{0, 1000},  {1, 2000},  {2, 5500},  {3, 6000},   {4, 9000},   {5, 11000},
                  {6, 12000}, {7, 18000}, {9, 24000}, {10, 36000}, {11, 48000}, {12, 54000}};
    uint32_t n = 0;
    for (const auto& r : kRates)
        if (mask & (1u << r.bit)) d.rates[n++] = r.kbps;
    d.rateCount = n;
}

uint32_t RadioModeOfBand(uint32_t band) {
    if (band == intel::kBandA) return 0x001;
    if (band == intel::kBandBG) return 0x110;
    return 0x111;
}

// The full mode is tested first because it also has bit 0 set and would otherwise pass for band A.
// The three modes RadioModeOfBand produces map back to the bands they came from.
uint32_t BandOfRadioMode(uint32_t mode) {
    if (mode == 0x111) return intel::kBandAll;
    return (mode & 1) ? intel::kBandA : intel::kBandBG;
}

// Only the low byte counts, so 0x010C is looked up as 12 and answers 1; an unlisted revision
// answers 2.
uint32_t FiveGhzAnswer(uint16_t revision) {
    switch (revision & 0xFF) {
    case 10:
    case 15: return 0;
    case 12:
    case 18: return 1;
    default: return 2;
    }
}

// The views point at string literals and stay valid for the whole run. An unlisted status gives an
// empty view whose data pointer is null, so test for empty before passing it on as a C string.
std::string_view StatusText(uint32_t status) {
    switch (status) {
    case 0x00043A1F:
    case 0x80046220:
    case 0x80046221:
    case 0x80046222: return "User cancelled credentials prompt.";
    case 0x00046A1E:
    case 0x00046A59:
    case 0x8004121C: return "Failed to start .1x authentication.";
    case 0x8004120A: return "Failed to stop .1x authentication";
    case 0x8004120B:
    case 0x8004120C: return "Failed to set leap rogue ap information in NIC.";
    case 0x8004120D: return "Failed to set CMin and CMax status in NIC.";
    case 0x8004120E: return "Failed to set TPC status in NIC.";
    case 0x8004120F: return "Failed to set AP assisted roaming status in NIC.";
    case 0x80041210: return "Failed to set QOS status in NIC.";
    case 0x80041211: return "Failed to set CCKM status in NIC.";
    case 0x80041212: return "Failed to set Radio Measurement status in NIC.";
    case 0x80041213:
    case 0x80041214: return "Failed to set Mixed Cell status in NIC.";
    case 0x80041215: return "Failed to set encryption level in NIC";
    case 0x80041216: return "Failed to set authentication mode in NIC";
    case 0x80041217: return "Failed to set WEP key in NIC";
    case 0x8004121A: return "Failed to set .1x information.";
    case 0x8004121B: return "Failed to enable WPA in .1x.";
    case 0x8004121D:
    case 0x80041223: return "Authentication retry limit reached.";
    case 0x80043208: return "Failed to set profile ready state";
    case 0x80043218: return "Failed to set profile information in the NIC";
    case 0x80043298: return "Function error!";
    case 0x80043299: return "Profile not found!";
    case 0x8004329F: return "Profile no more data";
    case 0x800432A2: return "Password do not match!";
    case 0x800432B0: return "Already initialized.";
    case 0x800432B1: return "Invalid Parameter!";
    case 0x800432B2: return "Invalid Data!";
    case 0x80043A9D: return "Profile database in use!";
    case 0x80043AA0: return "Profile already exists.";
    case 0x80044219: return "Failed to set TCP/IP information in registry";
    default: return {};
    }
}

}  // namespace vdchip01
