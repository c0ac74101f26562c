// The choice lists of the security pages and their shared checks.
#include "app/dialogs/security_choices.h"

#include <algorithm>
#include <cctype>

#include "app/dialogs/eap_settings.h"

namespace vddialogs {

namespace {
constexpr unsigned kIconInformation = 0x40;
}  // namespace

// Ad hoc is tested first and overrides the control mode. Mode 2 has a fixed list of automatic
// codes, a mode above 2 yields an empty list, and only modes 0 and 1 reach the vendor and WZC
// tests below.
std::vector<Choice> authModeChoices(const SecurityContext& context, uint32_t controlMode, bool adhoc, bool omitShared) {
    if (adhoc) return {{150, kAuthOpen}};
    if (controlMode == 2) return {{152, kAuthAutoSwitch}, {157, kAuthWpaAuto}, {158, kAuthWpaPskAuto}};
    if (controlMode > 2) return {};
    bool wpa = true, wpa2 = true;
    if (!context.vendorModeUsable) {
        // Asked only when vendor mode is unusable; otherwise both families stay on offer. An
        // answer of 2 keeps WPA (153, 155) and drops WPA2 (154, 156).
        const uint32_t lacks = context.api.IsInvalidProfile(3);
        wpa = (lacks & 1) == 0;
        wpa2 = (lacks & 2) == 0;
    }
    std::vector<Choice> out{{150, kAuthOpen}};
    // Shared is left out only when the caller asks for it and the holder's vendor is 1; either
    // condition alone keeps it.
    if (!(omitShared && context.holderVendor == 1)) out.push_back({151, kAuthShared});
    if (wpa) out.insert(out.end(), {{153, kAuthWpa}, {155, kAuthWpaPsk}});
    if (wpa2) out.insert(out.end(), {{154, kAuthWpa2}, {156, kAuthWpa2Psk}});
    return out;
}

// The answer depends on the authentication already chosen, so the list has to be refilled when
// that changes. A pair that does not fit gives an empty list: kAuthWpaAuto has an entry in control
// mode 2 and none in mode 1. CKIP appears only in mode 1.
std::vector<Choice> encryptionChoices(uint32_t authentication, uint32_t controlMode, bool adhoc) {
    const Choice none{256, kEncNone}, wep{255, kEncWep}, tkip{257, kEncTkip}, ckip{258, kEncCkip}, aes{259, kEncAes},
        automatic{260, kEncTkipAesAuto};
    if (adhoc) {
        if (authentication == kAuthOpen || authentication == kAuthShared) return {none, wep};
        if (authentication == kAuthWpaNone) return {tkip, aes};
        return {};
    }
    switch (authentication) {
    case kAuthOpen: return controlMode == 1 ? std::vector{none, wep, ckip} : std::vector{none, wep};
    case kAuthShared: return controlMode == 1 ? std::vector{wep, ckip} : std::vector{wep};
    case kAuthAutoSwitch: return controlMode == 2 ? std::vector{none, wep} : std::vector<Choice>{};
    case kAuthWpa:
    case kAuthWpaPsk:
    case kAuthWpa2:
    case kAuthWpa2Psk: return {tkip, aes};
    case kAuthWpaAuto:
    case kAuthWpaPskAuto: return controlMode == 2 ? std::vector{automatic} : std::vector<Choice>{};
    default: return {};
    }
}

// The restriction needs both the flag and a shared profile. Without vendor mode such a profile
// gets 364 alone; with it the list is 364, 363, 366, 362. The SIM component is queried only for an
// unrestricted list in vendor mode.
std::vector<Choice> eapTypeChoices(const SecurityContext& context, const CEapSettings& model, bool restrictShared) {
    const bool restricted = restrictShared && model.GetProfileKind() == kKindShared;
    std::vector<Choice> out;
    if (restricted) out = {{364, kEapPeapMschapv2}};
    else out = {{361, kEapTls}, {364, kEapPeapMschapv2}, {365, kEapPeapTls}};
    if (!context.vendorModeUsable) return out;
    out.insert(out.end(), {{363, kEapPeapGtc}, {366, kEapLeap}});
    if (restricted) {
        out.push_back({362, kEapTtls});
        return out;
    }
    out.insert(out.end(), {{367, kEapFast}, {362, kEapTtls}});
    if (context.api.IsSimInstall() != 0) out.push_back({368, kEapSim});
    return out;
}

// The EAP type picks the candidates, then the model drops those it does not have available,
// keeping their order. A type without a case, such as kEapSim, gives an empty list.
std::vector<Choice> credentialSourceChoices(const CEapSettings& model) {
    std::vector<Choice> all;
    switch (model.GetEapType()) {
    case kEapTls:
    case kEapPeapTls: all = {{651, 1}, {652, 2}}; break;
    case kEapPeapMschapv2:
    case kEapTtls:
    case kEapLeap:
    case kEapFast:
    case kEapPeapGtc: all = {{654, 3}, {655, 4}, {656, 5}}; break;
    default: break;
    }
    std::vector<Choice> out;
    std::copy_if(all.begin(), all.end(), std::back_inserter(out),
                 [&](const Choice& c) { return model.IsSourceAvailable(c.code); });
    return out;
}

// Labels are cut to 256 characters. The entry is appended, so its index is the new count less one:
// the third entry answers 2.
int CItemDataCombo::AddItem(uint32_t stringId, uint32_t code) {
    addItem(strings_.text(stringId).left(256), QVariant::fromValue(code));
    return count() - 1;
}

// Index 0 is a real selection, so callers must compare the answer with -1 and not test it for
// zero.
int CItemDataCombo::GetSelData(uint32_t& code) const {
    const int index = currentIndex();
    if (index >= 0) code = itemData(index).toUInt();
    return index;
}

int CItemDataCombo::SelectData(uint32_t code) {
    for (int i = 0; i < count(); ++i) {
        if (itemData(i).toUInt() == code) {
            setCurrentIndex(i);
            return i;
        }
    }
    return -1;
}

void CItemDataCombo::fill(const std::vector<Choice>& choices) {
    clear();
    for (const Choice& choice : choices) AddItem(choice.stringId, choice.code);
    // Qt selects the first entry added to an empty combo box. Without this reset that entry would
    // pass for the user's choice. The index changes on the way, so connected slots can run during
    // a fill; callers restore a stored code with SelectData afterwards.
    setCurrentIndex(-1);
}

void CItemDataCombo::FillAuthModes(const SecurityContext& context, uint32_t controlMode, bool adhoc, bool omitShared) {
    fill(authModeChoices(context, controlMode, adhoc, omitShared));
}

void CItemDataCombo::FillEncryptions(uint32_t authentication, uint32_t controlMode, bool adhoc) {
    fill(encryptionChoices(authentication, controlMode, adhoc));
}

void CItemDataCombo::FillEapTypes(const SecurityContext& context, const CEapSettings& model, bool restrictShared) {
    fill(eapTypeChoices(context, model, restrictShared));
}

void CItemDataCombo::FillCredentialSources(const CEapSettings& model) { fill(credentialSourceChoices(model)); }

// Lengths 5, 13 and 16 are accepted as plain characters, whatever they are; 10, 26 and 32 must be
// all hex digits. A 26-character text holding a "g" gives 0, as does any other length, including
// an empty text. The size counts bytes, so double-byte text needs its own check.
uint32_t GetWepKeyLength(std::string text, uint32_t vendor) {
    // Works on the by-value copy, so the caller's key keeps its case. The unsigned char parameter
    // matters because std::tolower is undefined for negative values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    uint32_t length = 0;
    switch (text.size()) {
    case 5:
    case 13:
    case 16: length = uint32_t(text.size()); break;
    case 10:
    case 26:
    case 32:
        if (text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) length = uint32_t(text.size());
        break;
    default: break;
    }
    // Lengths 16 and 32 count only for vendor 2: 32 hex digits give 32 there and 0 for vendor 3.
    if (vendor != 2 && (length == 16 || length == 32)) return 0;
    return length;
}

uint32_t wepKeyLengthTextId(uint32_t length) {
    switch (length) {
    case 5: return 351;
    case 13: return 352;
    case 16: return 353;
    case 10: return 354;
    case 26: return 355;
    case 32: return 356;
    default: return 0;
    }
}

QString GetWepKeyLengthText(const IStrings& strings, uint32_t length) {
    // A rejected key has length 0, which maps to id 0 and gives an empty text without a string
    // lookup. Length 13 gives string 352.
    const uint32_t id = wepKeyLengthTextId(length);
    return id == 0 ? QString() : strings.text(id);
}

// kAuthWpaNone is not in this set, so a caller that handles ad hoc WPA-None must test for it
// separately.
bool IsPskAuthCode(uint32_t authentication) {
    return authentication == kAuthWpaPsk || authentication == kAuthWpa2Psk || authentication == kAuthWpaPskAuto;
}

bool IsSingleByteText(std::string_view text) {
    // Decoding uses the system's local encoding, so the result depends on the locale. Two letters
    // and one double-byte character are 4 bytes but 3 UTF-16 units, so the check fails. Empty text
    // passes.
    const QString wide = QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
    return size_t(wide.size()) == text.size();
}

bool ConfirmVendorOperation(const SecurityContext& context, const QString& text, uint32_t questionId) {
    return ConfirmVendorOperation(context.strings, context.box, context.vendorModeUsable, text, questionId);
}

bool ConfirmVendorOperation(const IStrings& strings, IMessageBox& box, bool vendorModeUsable, const QString& text,
                            uint32_t questionId) {
    namespace mb = vdmain::mb;
    // Without vendor mode there is nothing to decide: the text is shown alone with an OK button,
    // and the question id is not used.
    if (!vendorModeUsable) {
        box.show(text, mb::kOk | kIconInformation);
        return false;
    }
    const QString question = strings.text(questionId == 0 ? 2720 : questionId);
    // The question is joined to the text with no separator, so any space or line break must come
    // from the strings themselves. Every answer but Yes counts as a refusal.
    return box.show(text + question, mb::kYesNo | mb::kIconQuestion) == mb::kIdYes;
}

}  // namespace vddialogs
