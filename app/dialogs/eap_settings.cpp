// The EAP settings model: conversion, effective mode, source availability and the checks per type.
#include "app/dialogs/eap_settings.h"

#include <algorithm>
#include <cstring>

#include "app/dialogs/profile_wizard.h"

namespace vddialogs {

namespace {

// Reads, converts and checks the raw byte block that holds the settings of one EAP type. The type
// number inside the block selects a row of byte offsets here, and fields are reached through that
// row, where an empty optional means the type lacks the field. Init, directly or through
// FromEditor or FromWizard, must supply the block together with the control mode, vendor and
// sign-on state. GetEffectiveMode combines these with the type, and its result steers both
// IsSourceAvailable and the validators. ConvertToType carries over the fields two types share.
const EapFieldMap kFields[9] = {
    {},
    // 1 EAP-TLS
    {.source = 20, .userName = 128, .server = 292, .client = 24, .clientOption = 124, .root = 192},
    // 2 PEAP-MSCHAP-V2
    {.source = 20,
     .userName = 24,
     .password = 88,
     .domain = 152,
     .server = 336,
     .secondText = 172,
     .root = 236,
     .typeOption = 596},
    // 3 PEAP-TLS
    {.source = 20, .userName = 128, .server = 356, .secondText = 192, .client = 24, .clientOption = 124, .root = 256},
    // 4 EAP-TTLS
    {.source = 20, .userName = 24, .password = 88, .domain = 152, .server = 336, .secondText = 172, .root = 236},
    // 5 LEAP
    {.source = 20, .userName = 24, .password = 88, .domain = 152, .typeOption = 172},
    // 6 EAP-FAST
    {.source = 20, .userName = 24, .password = 88, .domain = 152, .typeOption = 376, .pac = 176, .pacLess = 172},
    // 7 PEAP-GTC
    {.source = 20,
     .userName = 28,
     .password = 92,
     .domain = 156,
     .server = 340,
     .secondText = 176,
     .root = 240,
     .typeOption = 24},
    // 8 EAP-SIM
    {.userName = 28, .typeOption = 24},
};

// The range belonging to the type, cleared on conversion; the offsets in kFields fall inside it.
// The type number at 12 and the other bytes before 20 lie outside and survive.
constexpr uint32_t kTypeDataBegin = 20, kTypeDataEnd = 616, kTypeOffset = 12;

// These two types use sources 1 and 2; the password types use 3 to 5.
bool isCertType(uint32_t type) { return type == kEapTls || type == kEapPeapTls; }

// Copies only if both types have the field, otherwise the target stays zero. A user name goes from
// offset 128 in EAP-TLS to 24 in LEAP.
void copyText(std::span<const uint8_t> from, std::optional<uint32_t> fromOffset, std::span<uint8_t> to,
              std::optional<uint32_t> toOffset, uint32_t size) {
    if (fromOffset && toOffset) writeText(to, *toOffset, size, readText(from, *fromOffset, size));
}

// For identities and flags, where zero bytes are part of the value and must not end the copy as
// they would in text.
void copyBytes(std::span<const uint8_t> from, std::optional<uint32_t> fromOffset, std::span<uint8_t> to,
               std::optional<uint32_t> toOffset, uint32_t size) {
    if (fromOffset && toOffset) std::memcpy(to.data() + *toOffset, from.data() + *fromOffset, size);
}

}  // namespace

// Unknown types get the empty row, so callers must test an offset before using it unless the type
// is certain to have the field.
const EapFieldMap& eapFields(uint32_t type) { return type <= kEapSim ? kFields[type] : kFields[0]; }

// Gives 0 when the four bytes do not fit in the block. memcpy avoids any demand on the alignment
// of offset.
uint32_t readU32(std::span<const uint8_t> block, uint32_t offset) {
    uint32_t value = 0;
    if (offset + 4 <= block.size()) std::memcpy(&value, block.data() + offset, 4);
    return value;
}

void writeU32(std::span<uint8_t> block, uint32_t offset, uint32_t value) {
    if (offset + 4 <= block.size()) std::memcpy(block.data() + offset, &value, 4);
}

// Reads at most size - 1 bytes, so a field without a closing zero still ends inside its bounds: a
// 20-byte field gives up to 19.
std::string readText(std::span<const uint8_t> block, uint32_t offset, uint32_t size) {
    if (offset + size > block.size() || size == 0) return {};
    const char* begin = reinterpret_cast<const char*>(block.data() + offset);
    return std::string(begin, strnlen(begin, size - 1));
}

// Clears the whole field first, so no tail of a longer old text remains, and keeps the last byte
// zero: 25 bytes into a field of 20 store 19. text must not point into the same field, as it would
// be cleared before the copy.
void writeText(std::span<uint8_t> block, uint32_t offset, uint32_t size, std::string_view text) {
    if (offset + size > block.size() || size == 0) return;
    std::memset(block.data() + offset, 0, size);
    std::memcpy(block.data() + offset, text.data(), std::min<size_t>(text.size(), size - 1));
}

// Only length bytes of the hash count, capped at the array because a stored length can exceed it.
// Two identities of length 0 are equal whatever their hashes hold.
bool certIdEquals(const CERT_ID& a, const CERT_ID& b) {
    if (a.length != b.length) return false;
    return std::memcmp(a.hash, b.hash, std::min<size_t>(a.length, sizeof a.hash)) == 0;
}

// Looks at the first four hash elements and ignores the length, so an identity with a zero hash is
// empty even if its length is set.
bool certIdEmpty(const CERT_ID& id) { return id.hash[0] == 0 && id.hash[1] == 0 && id.hash[2] == 0 && id.hash[3] == 0; }

// Lengths that cannot be used as stored become 20: one larger than the hash array, or 0 beside a
// hash that is not empty. Length 0 with an empty hash stays 0, meaning nothing to look up.
uint32_t certLookupLength(const CERT_ID& id) {
    if (id.length > sizeof id.hash) return 20;
    if (id.length == 0) return certIdEmpty(id) ? 0 : 20;
    return id.length;
}

int showMessage(const SecurityContext& context, uint32_t id) {
    return context.box.show(context.strings.text(id), vdmain::mb::kOk);
}

// wzcLacks_ is reset on each call and can become 1 only in control mode 0, so values from an
// earlier profile do not linger.
void CEapSettings::Init(std::span<const uint8_t, sizeof(EAP_BLOCK)> block, uint32_t controlMode, uint32_t vendor,
                        uint32_t ssoInstalled, const BASICPROFILE_INFO& basic, ISecurityApi& api) {
    Copy(block);
    controlMode_ = controlMode;
    vendor_ = vendor;
    sso_ = ssoInstalled;
    kind_ = basic.kind;
    wzcLacks_ = 0;
    if (controlMode != 0) return;
    // WPA looks at bit 0 of the answer and WPA2 at bit 1. With an answer of 2, a WPA2 profile sets
    // wzcLacks_ and so takes the vendor as its mode, while a WPA profile stays in mode 0 for types
    // 1 to 3.
    switch (basic.authentication) {
    case kAuthWpa:
    case kAuthWpaPsk: wzcLacks_ = api.IsInvalidProfile(3) & 1; break;
    case kAuthWpa2:
    case kAuthWpa2Psk: wzcLacks_ = (api.IsInvalidProfile(3) & 2) != 0 ? 1 : 0; break;
    default: break;
    }
}

// Returns false and leaves the settings untouched if the book lacks either part of the profile.
bool CEapSettings::FromEditor(CProfileBook& book, uint32_t id, ISecurityApi& api) {
    BASICPROFILE_INFO* basic = book.basic(id);
    EAP_INFO* ext = book.security(id);
    if (!basic || !ext) return false;
    Init(eapBlockOf(*ext), book.controlMode, book.vendor, book.sso, *basic, api);
    return true;
}

// eapBlockOf needs an object it may modify, hence the local copy. Init copies the bytes, so the
// local may end with this call.
void CEapSettings::FromWizard(const CProfileWizard& wizard, ISecurityApi& api) {
    EAP_INFO ext = wizard.ext();
    Init(eapBlockOf(ext), wizard.ControlMode(), wizard.Vendor(), wizard.SsoInstalled(), wizard.basic(), api);
}

// Leaves the settings converted, whatever the result. Without messages the check is silent and
// takes an empty user name where it would otherwise ask.
bool CEapSettings::CheckAsType(uint32_t type) {
    Copy(ConvertToType(type));
    return Validate(nullptr);
}

void CEapSettings::CopyTo(EAP_INFO& ext) const { std::copy(block_.begin(), block_.end(), eapBlockOf(ext).begin()); }

// A view and not a copy: writes go into ext, which must outlive the span.
std::span<uint8_t, sizeof(EAP_BLOCK)> eapBlockOf(EAP_INFO& ext) {
    return std::span<uint8_t, sizeof(EAP_BLOCK)>(reinterpret_cast<uint8_t*>(&ext.eap), sizeof(EAP_BLOCK));
}

void CEapSettings::Copy(std::span<const uint8_t, sizeof(EAP_BLOCK)> block) {
    std::copy(block.begin(), block.end(), block_.begin());
}

// Returns the converted bytes and leaves the object as it was. Converting to the current type
// changes nothing, so no field is lost.
EapBlockBytes CEapSettings::ConvertToType(uint32_t type) const {
    EapBlockBytes out = block_;
    const uint32_t current = GetEapType();
    if (type == current) return out;
    std::fill(out.begin() + kTypeDataBegin, out.begin() + kTypeDataEnd, 0);
    writeU32(out, kTypeOffset, type);
    // An unknown old type has no offsets to copy from, so the result is the new type number with
    // its data zeroed.
    if (current < kEapTls || current > kEapSim) return out;

    const EapFieldMap& from = eapFields(current);
    const EapFieldMap& to = eapFields(type);
    if (to.source) {
        const uint32_t source = from.source ? readU32(block_, *from.source) : 0;
        // A source is kept if the new type belongs to the same family: EAP-TLS source 2 stays 2 in
        // PEAP-TLS but becomes 0 in LEAP, and LEAP source 5 stays 5 in PEAP-GTC. Whether the mode
        // permits it is left to IsSourceAvailable.
        const bool kept = isCertType(type) ? (source == 1 || source == 2) : (source >= 3 && source <= 5);
        writeU32(out, *to.source, kept ? source : 0);
    }
    copyText(block_, from.userName, out, to.userName, kUserNameSize);
    copyText(block_, from.password, out, to.password, kPasswordSize);
    copyText(block_, from.domain, out, to.domain, kDomainSize);
    copyText(block_, from.server, out, to.server, kServerSize);
    copyText(block_, from.secondText, out, to.secondText, kSecondTextSize);
    copyBytes(block_, from.client, out, to.client, sizeof(CERT_ID));
    copyBytes(block_, from.clientOption, out, to.clientOption, 4);
    copyBytes(block_, from.root, out, to.root, sizeof(CERT_ID));
    // typeOption carries over between LEAP, at 172, and EAP-FAST, at 376. For other pairs it stays
    // 0.
    const bool leapFast = (current == kEapLeap && type == kEapFast) || (current == kEapFast && type == kEapLeap);
    if (leapFast) copyBytes(block_, from.typeOption, out, to.typeOption, 4);
    if (type == kEapFast) writeU32(out, *to.pacLess, 1);  // the PAC stays empty
    return out;
}

// EAP-TTLS to EAP-SIM take the vendor number as their mode, and so does any type when wzcLacks_ is
// set. With control mode 0 and vendor 1, EAP-TLS has mode 0 but LEAP has mode 1, so a conversion
// can change the mode.
uint32_t CEapSettings::GetEffectiveMode() const {
    const uint32_t type = GetEapType();
    return wzcLacks_ != 0 || (type >= kEapTtls && type <= kEapSim) ? vendor_ : controlMode_;
}

// Types outside 1 to 7 pass, as EAP-SIM has no source. For the password types a source of 0, which
// a conversion between families leaves, is refused.
bool CEapSettings::IsSourceAvailable(uint32_t source) const {
    const uint32_t type = GetEapType();
    if (type < kEapTls || type > kEapPeapGtc) return true;
    const uint32_t mode = GetEffectiveMode();
    const bool sso = sso_ != 0;
    if (isCertType(type)) return source == 2 || (source == 1 && mode <= 1);
    switch (source) {
    case 3: return type == kEapPeapMschapv2 ? sso : mode != 0 && sso;
    // Source 4 for PEAP-MSCHAP-V2 needs mode 0 or 1 and for EAP-TTLS exactly 1; the remaining
    // types accept any mode but 0.
    case 4: return type == kEapPeapMschapv2 ? mode <= 1 : type == kEapTtls ? mode == 1 : mode != 0;
    case 5: return type == kEapPeapMschapv2 ? mode == 1 || mode == 2 : type == kEapPeapGtc ? mode == 1 : mode != 0;
    default: return false;
    }
}

bool CEapSettings::fail(const SecurityContext* messages, uint32_t id) const {
    if (messages) showMessage(*messages, id);
    return false;
}

// Only an explicit No refuses; other answers let the empty name pass.
bool CEapSettings::askEmptyUserName(const SecurityContext* messages) const {
    if (!messages) return true;
    const int answer = messages->box.show(messages->strings.text(kAskEmptyUserName),
                                          vdmain::mb::kYesNo | vdmain::mb::kIconQuestion);
    return answer != vdmain::mb::kIdNo;
}

// For a type outside 1 to 8 the result depends on the caller: true with messages, false for a
// silent check.
bool CEapSettings::Validate(const SecurityContext* messages) const {
    switch (GetEapType()) {
    case kEapTls: return ValidateTls(messages);
    case kEapPeapMschapv2: return ValidatePeapMschapV2(messages);
    case kEapPeapTls: return ValidatePeapTls(messages);
    case kEapTtls: return ValidateVendorPassword(messages, true);
    case kEapLeap:
    case kEapFast: return ValidateVendorPassword(messages, false);
    case kEapPeapGtc: return ValidatePeapGtc(messages);
    case kEapSim: return ValidateSim(messages);
    default: return messages != nullptr;
    }
}

namespace {

// Reads the block through one type's offsets. Apart from source(), the methods use an offset
// without testing it, so call them only for types that have the field. It holds references and
// must not outlive the block.
struct Fields {
    const EapBlockBytes& block;
    const EapFieldMap& map;
    uint32_t source() const { return map.source ? readU32(block, *map.source) : 0; }
    bool userEmpty() const { return readText(block, *map.userName, kUserNameSize).empty(); }
    bool passwordEmpty() const { return readText(block, *map.password, kPasswordSize).empty(); }
    // 707 without a user name, 714 without a password, else 0.
    uint32_t missingCredential() const {
        if (userEmpty()) return kMsgUserNameEmpty;
        return passwordEmpty() ? uint32_t(kMsgPasswordEmpty) : 0;
    }
    bool secondEmpty() const { return readText(block, *map.secondText, kSecondTextSize).empty(); }
    bool rootNotChecked() const { return readCert(block, *map.root).length == kRootNotChecked; }
    bool noClient() const { return certIdEmpty(readCert(block, *map.client)); }
};

}  // namespace

// Modes other than 1 and 2 need just an available source. Otherwise the root must be checked, and
// source 2 also needs a client certificate; an empty user name is a question, not an error.
bool CEapSettings::ValidateTls(const SecurityContext* m) const {
    const Fields f{block_, eapFields(kEapTls)};
    if (!IsSourceAvailable(f.source())) return fail(m, kMsgSourceUnavailable);
    const uint32_t mode = GetEffectiveMode();
    if (mode == 0 || mode > 2) return true;
    if (f.rootNotChecked()) return fail(m, kMsgRootNotChecked);
    if (f.source() != 2) return true;
    if (f.noClient()) return fail(m, kMsgNoClientCert);
    if (f.userEmpty()) return askEmptyUserName(m);
    return true;
}

// Typed credentials and the second text are demanded for source 5 alone, but the root must be
// checked for each source in modes 1 and 2.
bool CEapSettings::ValidatePeapMschapV2(const SecurityContext* m) const {
    const Fields f{block_, eapFields(kEapPeapMschapv2)};
    if (!IsSourceAvailable(f.source())) return fail(m, kMsgSourceUnavailable);
    const uint32_t mode = GetEffectiveMode();
    if (mode == 0 || mode > 2) return true;
    if (f.source() == 5) {
        if (const uint32_t missing = f.missingCredential()) return fail(m, missing);
        if (f.secondEmpty()) return fail(m, kMsgSecondEmpty);
    }
    if (f.rootNotChecked()) return fail(m, kMsgRootNotChecked);
    return true;
}

bool CEapSettings::ValidatePeapTls(const SecurityContext* m) const {
    const Fields f{block_, eapFields(kEapPeapTls)};
    if (!IsSourceAvailable(f.source())) return fail(m, kMsgSourceUnavailable);
    const uint32_t mode = GetEffectiveMode();
    if (mode != 1 && mode != 2) return true;
    if (f.rootNotChecked()) return fail(m, kMsgRootNotChecked);
    if (f.source() != 2) return true;
    if (f.noClient()) return fail(m, kMsgNoClientCert);
    // Mode 2 insists on the user name because Save stores it as the second text as well; the
    // second text is therefore not tested by itself. Mode 1 wants its own second text and merely
    // asks about an empty user name.
    if (mode == 2) return f.userEmpty() ? fail(m, kMsgUserNameEmpty) : true;
    if (f.secondEmpty()) return fail(m, kMsgSecondEmpty);
    if (f.userEmpty()) return askEmptyUserName(m);
    return true;
}

// EAP-TTLS, LEAP and EAP-FAST: only vendor modes carry them; stored credentials must be given.
bool CEapSettings::ValidateVendorPassword(const SecurityContext* m, bool needsSecondText) const {
    const Fields f{block_, eapFields(GetEapType())};
    if (!IsSourceAvailable(f.source())) return fail(m, kMsgSourceUnavailable);
    const uint32_t mode = GetEffectiveMode();
    if (mode == 0) return fail(m, kMsgModeUnsupported);
    // Sources 3 and 4 are done here, since the page takes no typed credentials for them.
    if (mode > 2 || f.source() != 5) return true;
    if (const uint32_t missing = f.missingCredential()) return fail(m, missing);
    if (needsSecondText && f.secondEmpty()) return fail(m, kMsgSecondEmpty);
    return true;
}

bool CEapSettings::ValidatePeapGtc(const SecurityContext* m) const {
    const Fields f{block_, eapFields(kEapPeapGtc)};
    if (!IsSourceAvailable(f.source())) return fail(m, kMsgSourceUnavailable);
    const uint32_t mode = GetEffectiveMode();
    if (mode == 0) return fail(m, kMsgModeUnsupported);
    if (mode > 2) return true;
    // Mode 1 demands credentials and second text for source 5 only. In mode 2 source 5 has already
    // been refused as unavailable, so 3 and 4 get this far: 4 needs a user name, and both need the
    // second text.
    if (mode == 1) {
        if (f.source() != 5) return true;
        if (const uint32_t missing = f.missingCredential()) return fail(m, missing);
    } else if (f.source() == 4 && f.userEmpty()) {
        return fail(m, kMsgUserNameEmpty);
    }
    if (f.secondEmpty()) return fail(m, kMsgSecondEmpty);
    return true;
}

// There is no source to check for this type. Modes 0 and 2 are refused, and in mode 1 the user
// name is required only when the option is set.
bool CEapSettings::ValidateSim(const SecurityContext* m) const {
    const Fields f{block_, eapFields(kEapSim)};
    const uint32_t mode = GetEffectiveMode();
    if (mode == 0 || mode == 2) return fail(m, kMsgModeUnsupported);
    if (mode == 1 && readU32(block_, *f.map.typeOption) != 0 && f.userEmpty()) return fail(m, kMsgUserNameEmpty);
    return true;
}

}  // namespace vddialogs
