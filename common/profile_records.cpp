/*
 * Derives from a profile's two records the bits that tell which back-ends can carry it.
 * modeCheckFlags first judges authentication, encryption and key lengths, and goes on only when
 * is8021xProfile accepts the records. It then takes the EAP type and credential source and hands
 * them to the helpers that decide the source and certificate bits. Nothing here keeps state or
 * changes a record.
 */
#include "common/profile_records.h"

#include <cstring>

namespace vdlan {
namespace {

// Copied out because the hash is a byte array, not a uint32_t. The callers take a zero word as no
// client certificate chosen.
uint32_t firstWord(const CERT_ID& id) {
    uint32_t word;
    std::memcpy(&word, id.hash, sizeof word);
    return word;
}

bool hasLongKey(const EAP_INFO& ext) {
    for (const KEY_SLOT& slot : ext.keys)
        if (slot.length == 16 || slot.length == 32) return true;
    return false;
}

// The certificate rules of an 802.1X profile: set when only WZC can carry it.
bool wzcOnlyCertificate(uint32_t type, uint32_t source, const EAP_TYPE_DATA& data) {
    switch (EapType(type)) {
    case kEapTls:
        return data.tls.root.id.length == kCertUnchecked ||
               (source == kSourceCertificate && firstWord(data.tls.client.id) == 0);
    case kEapPeapMschapv2: return data.peapMschapv2.root.id.length == kCertUnchecked;
    case kEapPeapTls:
        return data.peapTls.root.id.length == kCertUnchecked ||
               (source == kSourceCertificate &&
                (data.peapTls.secondText[0] == '\0' || firstWord(data.peapTls.client) == 0));
    case kEapNone:
    case kEapTtls:
    case kEapLeap:
    case kEapFast:
    case kEapPeapGtc:
    case kEapSim: break;
    }
    return false;
}

// The flagged source depends on the type: source 4 sets the flag for EAP-TTLS but not for
// PEAP-GTC, where source 5 does.
bool sourceFlag(uint32_t type, uint32_t source) {
    switch (EapType(type)) {
    case kEapLeap:
    case kEapFast: return false;
    case kEapPeapGtc: return source == kSourceStatic;
    case kEapTls:
    case kEapPeapTls: return source == kSourceUserInput || source == kSourceSmartCard;
    case kEapNone:
    case kEapPeapMschapv2:
    case kEapTtls:
    case kEapSim: break;
    }
    return source == kSourceUserInput;
}

}  // namespace

bool is8021xProfile(const BASICPROFILE_INFO& basic, const EAP_INFO& ext) {
    const uint32_t auth = basic.authentication;
    return ext.eap.ieee8021x != 0 && auth != kAuthWpaPsk && auth != kAuthWpa2Psk && auth != kAuthWpaPskAuto;
}

uint32_t modeCheckFlags(const BASICPROFILE_INFO& basic, const EAP_INFO& ext) {
    uint32_t flags = 0;
    const uint32_t auth = basic.authentication;
    const uint32_t enc = basic.encryption;
    // The automatic modes 100 and 101 count as WPA here and do not set the WPA2 bit.
    if (auth == kAuthWpa || auth == kAuthWpaPsk || auth == kAuthWpaAuto || auth == kAuthWpaPskAuto) flags |= kChkWpa;
    if (auth == kAuthWpa2 || auth == kAuthWpa2Psk) flags |= kChkWpa2;
    // Limited to WEP and CKIP, so a 16-character pre-shared key in slot 0 does not set this bit.
    if ((enc == kEncWep || enc == kEncCkip) && hasLongKey(ext)) flags |= kChkLongKey;
    if (enc == kEncCkip) flags |= kChkVendorEap;
    // EAP data left in a profile with 802.1X off or a pre-shared key must not add bits.
    if (!is8021xProfile(basic, ext)) return flags;

    // EAP-SIM has no credential source, so its first word is not read as one.
    const uint32_t type = ext.eap.eapType;
    // Every type from 1 to 7 keeps its credential source in the first word of its data.
    const uint32_t source = (type >= kEapTls && type <= kEapPeapGtc) ? ext.eap.typeData.tls.source : kSourceNone;
    if (type == kEapTtls || type == kEapLeap || type == kEapFast || type == kEapPeapGtc) flags |= kChkVendorEap;
    if (type == kEapPeapTls || type == kEapSim) flags |= kChkPeapTlsOrSim;
    if (sourceFlag(type, source)) flags |= kChkSource;
    if (wzcOnlyCertificate(type, source, ext.eap.typeData)) flags |= kChkCertificate;
    // Example: WPA2 with AES and EAP-TLS, source 2, a chosen client certificate and an unchecked
    // root gives 0x0002 | 0x0800 = 0x0802.
    return flags;
}

}  // namespace vdlan
