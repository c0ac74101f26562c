// The add-profile wizard's logic.
#include "app/dialogs/profile_wizard.h"
#include "common/status_codes.h"

#include <cstring>

#include "app/dialogs/security_choices.h"
#include "app/dialogs/security_page_rules.h"
#include "app/main/log_text.h"
#include "common/log_file.h"
#include "platform/core/error.h"
#include "platform/text/text.h"

namespace vddialogs {

namespace {

constexpr uint32_t kLockWait = 10000;
constexpr size_t kSsidLimit = 32, kAdhocSsidLimit = 31, kNameLimit = 32;
constexpr uint32_t kPskLimit = 64;

// kAuthWpaNone is not counted here, although an ad hoc profile with it also takes a pre-shared
// key; KeyPageIsPsk handles that case.
bool isPsk(uint32_t authentication) {
    return authentication == kAuthWpaPsk || authentication == kAuthWpa2Psk || authentication == kAuthWpaPskAuto;
}
bool isEnterprise(uint32_t authentication) {
    return authentication == kAuthWpa || authentication == kAuthWpa2 || authentication == kAuthWpaAuto;
}
// The profile lock for a scope.
class Locked {
public:
    // Waiting for the lock can time out, so whoever must not go on without it asks held()
    // afterwards.
    explicit Locked(IWizardApi& api) : api_(api), held_(api.LockProfiles(kLockWait)) {}
    ~Locked() { api_.UnlockProfiles(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    bool held() const { return held_; }

private:
    IWizardApi& api_;
    bool held_;
};

}  // namespace

// Works out the page before the given one from the choices made so far, not from a history of
// visits. It must therefore mirror the forward routes chosen by the save methods.
uint32_t previousPage(uint32_t page, const BASICPROFILE_INFO& basic, const EAP_INFO& ext) {
    const bool infrastructure = basic.adhoc == 0;
    switch (WizardPage(page)) {
    // The first page is its own predecessor.
    case kWizPageNetType:
    case kWizPageSsid: return kWizPageNetType;
    case kWizPageSecurity: return kWizPageSsid;
    case kWizPage8021x: return kWizPageSecurity;
    // Ad hoc and pre-shared key profiles never pass the 802.1x page on their way to the key page.
    case kWizPageKey: return infrastructure && !isPsk(basic.authentication) ? kWizPage8021x : kWizPageSecurity;
    case kWizPageEap: return infrastructure && isEnterprise(basic.authentication) ? kWizPageSecurity : kWizPage8021x;
    case kWizPageName:
        if (basic.encryption == kEncNone) return kWizPageSecurity;
        // The flag alone is not enough, because SaveSecurity sets ieee8021x for pre-shared keys
        // too. WEP with 802.1x goes back to the EAP page, WPA-PSK to the key page.
        return ext.eap.ieee8021x != 0 && !isPsk(basic.authentication) ? kWizPageEap : kWizPageKey;
    case kWizPageSummary: return kWizPageName;
    case kWizPageCount: break;
    }
    return kWizPageNetType;
}

CProfileWizard::CProfileWizard(const Parts& parts)
    : api_(parts.api), host_(parts.host), context_(parts.context), log_(parts.log) {}

void CProfileWizard::tell(uint32_t id) { showMessage(context_, id); }

// Fills in defaults and picks the page the wizard starts on; Open has to follow, as it turns
// start_ into the current page. The result is false only when the scanned network's SSID is
// already taken.
bool CProfileWizard::InitFromItem(int item) {
    ext_.eap.ieee8021x = 0;
    basic_.authentication = kAuthOpen;
    basic_.encryption = kEncWep;
    basic_.kind = kKindPersonal;
    const std::optional<NETWORK_ENTRY> entry = host_.ScanEntry(item);
    if (!entry) {
        // Without a scanned network the user starts from the first page with the defaults above.
        start_ = kWizPageNetType;
        return true;
    }
    const std::string ssid(platform::fieldText(entry->ssid));
    if (api_.SsidDuplicateCheck(0, ssid.c_str(), entry->adhoc) != 0) {
        tell(kWizMsgSsidTaken);
        return false;
    }
    if (ssid.empty()) {
        start_ = kWizPageSsid;
    } else {
        platform::copyToField(basic_.ssid, ssid);
        start_ = kWizPageSecurity;
    }
    basic_.adhoc = entry->adhoc != 0 ? 1 : 0;
    // An ad hoc profile starts out as manual, an infrastructure one as automatic; the name page
    // can change this.
    basic_.manual = basic_.adhoc;
    // Called once the SSID and network type are filled in. Results 2 and 3 move the start on to
    // the EAP or key page, and other results keep the page chosen above.
    switch (api_.ScanTargetDetails(&basic_, &ext_)) {
    case 2: start_ = kWizPageEap; break;
    case 3: start_ = kWizPageKey; break;
    default: break;
    }
    return true;
}

// Has to be called before Open, which reads the vendor to decide whether to ask about SIM support.
void CProfileWizard::SetMode(uint32_t controlMode, uint32_t vendor, bool sharedEditable) {
    controlMode_ = controlMode;
    vendor_ = vendor;
    sharedEditable_ = sharedEditable;
}

uint32_t CProfileWizard::Open() {
    sim_ = vendor_ == 1 ? context_.api.IsSimInstall() : 0;
    sso_ = api_.IsSsoInstall();
    backEnabled_ = false;
    switch (start_) {
    case kWizPageSsid: current_ = kWizPageSsid, previous_ = kWizPageNetType; break;
    case kWizPageSecurity:
        // This start skips the SSID page, which would otherwise propose the SSID as the profile
        // name.
        platform::copyToField(basic_.name, platform::fieldText(basic_.ssid));
        current_ = kWizPageSecurity, previous_ = kWizPageSsid;
        break;
    case kWizPageKey: current_ = kWizPageKey, previous_ = kWizPageSecurity; break;
    case kWizPageEap: current_ = kWizPageEap, previous_ = kWizPage8021x; break;
    default:
        current_ = kWizPageNetType, previous_ = kWizPageNetType;
        next_ = kWizPageSsid;
        break;
    }
    return current_;
}

// The page's save method runs first: its result arrives as saved, and it has already put the
// following page into next_. An empty Step means the wizard stays where it is.
CProfileWizard::Step CProfileWizard::Next(bool saved) {
    if (!saved) return {};
    if (current_ == kWizPageSummary) {
        if (!AddProfile()) return {};
        return {Step::Kind::Finished, current_};
    }
    if (current_ == kWizPageSsid) {
        // Settings found for an earlier SSID must not carry over, so they are zeroed before the
        // scan is asked about the new one.
        basic_.authentication = 0;
        basic_.encryption = 0;
        ext_.eap.ieee8021x = 0;
        static_cast<void>(api_.ScanTargetDetails(&basic_, &ext_));  // only what it fills in counts here
    }
    previous_ = current_;
    backEnabled_ = true;
    current_ = next_;
    return {Step::Kind::Show, current_};
}

uint32_t CProfileWizard::Back() {
    current_ = previous_;
    // Worked out from the page now shown, so repeated Back presses walk the route one page at a
    // time.
    previous_ = previousPage(current_, basic_, ext_);
    // Going back ends at the first page, or at the page a scanned network started on: a wizard
    // opened on the key page cannot step back to the security page it skipped.
    if (current_ == kWizPageNetType || (current_ >= kWizPageSecurity && current_ <= kWizPageEap && current_ == start_))
        backEnabled_ = false;
    return current_;
}

bool CProfileWizard::SaveNetType(bool adhoc) {
    // Changing the network type discards the whole basic record, since SSID and security were
    // chosen for the other type. Confirming the same type keeps them.
    if ((basic_.adhoc != 0) != adhoc) basic_ = {};
    basic_.adhoc = adhoc ? 1 : 0;
    basic_.manual = basic_.adhoc;
    next_ = kWizPageSsid;
    return true;
}

bool CProfileWizard::SaveSsid(std::string_view ssid) {
    if (ssid.empty()) {
        tell(kWizMsgSsidEmpty);
        return false;
    }
    // A 32-byte SSID is accepted for infrastructure but refused for ad hoc, which stops at 31.
    if (ssid.size() > (basic_.adhoc != 0 ? kAdhocSsidLimit : kSsidLimit)) {
        tell(kWizMsgSsidLong);
        return false;
    }
    const std::string text(ssid);
    if (api_.SsidDuplicateCheck(0, text.c_str(), basic_.adhoc) != 0) {
        tell(kWizMsgSsidTaken);
        return false;
    }
    if (!IsSingleByteText(ssid)) {
        tell(kWizMsgSsidDoubleByte);
        return false;
    }
    // Reached only when all checks have passed. Clearing first keeps the tail of a longer earlier
    // name out of the fields.
    std::memset(basic_.ssid, 0, sizeof basic_.ssid);
    std::memset(basic_.name, 0, sizeof basic_.name);
    platform::copyToField(basic_.ssid, ssid);
    platform::copyToField(basic_.name, ssid);
    next_ = kWizPageSecurity;
    return true;
}

void CProfileWizard::clearKeys() {
    ext_.defaultKey = 0;
    std::memset(ext_.keys, 0, sizeof ext_.keys);
    ext_.reserved = 0;
}

// Stores the chosen pair and derives the next page from it. An empty optional means nothing is
// selected in that list.
bool CProfileWizard::SaveSecurity(std::optional<uint32_t> authentication, std::optional<uint32_t> encryption) {
    if (!authentication) {
        tell(kWizMsgNoAuthentication);
        return false;
    }
    if (!encryption) {
        tell(kWizMsgNoEncryption);
        return false;
    }
    const uint32_t auth = *authentication, enc = *encryption;
    basic_.authentication = auth;
    switch (auth) {
    case kAuthOpen:
    case kAuthShared:
    case kAuthAutoSwitch:
    // These leave ieee8021x alone; for open, shared and auto switch on an infrastructure network,
    // the 802.1x page decides it.
    case kAuthWpaNone: break;
    case kAuthWpa:
    case kAuthWpa2:
    case kAuthWpaAuto: ext_.eap.ieee8021x = 1; break;
    case kAuthWpaPsk:
    case kAuthWpa2Psk:
    case kAuthWpaPskAuto:
        // A pre-shared key is recorded as 802.1x on with no EAP type. Code that asks whether EAP
        // is in use must therefore also rule out the pre-shared key modes.
        ext_.eap.ieee8021x = 1;
        ext_.eap.eapType = kEapNone;
        break;
    default: tell(kWizMsgUnhandledCode); return false;
    }
    switch (enc) {
    case kEncWep:
    case kEncTkip:
    case kEncAes:
    case kEncTkipAesAuto:
    case kEncCkip: basic_.encryption = enc; break;
    case kEncNone:
        basic_.encryption = enc;
        // Must come after the authentication switch, which may just have turned 802.1x on. Without
        // encryption neither it nor stored keys apply.
        ext_.eap.ieee8021x = 0;
        clearKeys();
        break;
    default: tell(kWizMsgUnhandledCode); return false;
    }

    // kWizPageCount stands for "no page found". It survives for pairs without a route, such as an
    // ad hoc network with WPA enterprise authentication, and these are refused below.
    uint32_t next = kWizPageCount;
    if (enc == kEncNone) {
        next = kWizPageName;
    } else if (basic_.adhoc == 0) {
        if (auth == kAuthOpen || auth == kAuthShared || auth == kAuthAutoSwitch) next = kWizPage8021x;
        else if (isEnterprise(auth)) next = kWizPageEap;
        else if (isPsk(auth)) next = kWizPageKey;
    } else if (auth == kAuthOpen || auth == kAuthShared) {
        next = kWizPageKey;
    } else if (auth == kAuthWpaNone) {
        ext_.eap.ieee8021x = 1;
        next = kWizPageKey;
    }
    if (next == kWizPageCount) {
        tell(kWizMsgNoNextPage);
        return false;
    }
    next_ = next;
    // A warning only: the choice has been accepted, and the wizard goes on to the name page.
    if (enc == kEncNone) tell(kWizMsgNoEncryptionWarning);
    return true;
}

bool CProfileWizard::Save8021x(std::optional<bool> use) {
    if (!use) return true;
    if (*use) {
        ext_.eap.ieee8021x = 1;
        // For vendor 1, shared authentication is not kept together with 802.1x and becomes open.
        if (basic_.authentication == kAuthShared && vendor_ == 1) basic_.authentication = kAuthOpen;
        next_ = kWizPageEap;
    } else {
        ext_.eap.ieee8021x = 0;
        next_ = kWizPageKey;
    }
    return true;
}

bool CProfileWizard::KeyPageIsPsk() const {
    return basic_.adhoc == 0 ? isPsk(basic_.authentication) : basic_.authentication == kAuthWpaNone;
}

uint32_t CProfileWizard::KeyLimit() const {
    if (KeyPageIsPsk()) return kPskLimit;
    // SaveKey compares this limit with 26 to choose its error text, so a further limit needs a
    // matching message there.
    return vendor_ == 1 || vendor_ == 3 ? 26 : 32;
}

bool CProfileWizard::SaveKey(std::string_view key, int index) {
    const bool psk = KeyPageIsPsk();
    const uint32_t limit = KeyLimit();
    if (key.empty()) {
        tell(psk ? kWizMsgPskEmpty : kWizMsgWepKeyEmpty);
        return false;
    }
    if (key.size() > limit) {
        tell(kWizMsgKeyLong);
        return false;
    }
    if (!IsSingleByteText(key)) {
        tell(kWizMsgKeyDoubleByte);
        return false;
    }
    // A WEP key fills just one slot, so keys from an earlier visit to the page are wiped first.
    for (KEY_SLOT& slot : ext_.keys) slot = {};
    if (psk) {
        // The one rule of pre-shared keys, with this page's messages.
        if (CheckNetworkKey(key) != 0) {
            // At exactly 64 characters the length is right, so the digits must be at fault. A
            // 5-character key gets the length message.
            tell(key.size() == kPskLimit ? kWizMsgPskNotHex : kWizMsgPskLength);
            return false;
        }
        StoreNetworkKey(ext_, key);
    } else {
        if (GetWepKeyLength(std::string(key), vendor_) == 0) {
            tell(limit == 26 ? kWizMsgWepKeyInvalid26 : kWizMsgWepKeyInvalid32);
            return false;
        }
        if (index < 1 || index > 4) {
            context_.box.show(context_.strings.text(kWizMsgKeyIndex).arg(1).arg(4), vdmain::mb::kOk);
            return false;
        }
        // The page counts keys from 1 to 4 and the record from 0 to 3: key 2 is stored in slot 1,
        // which also becomes the default key.
        const auto slot = uint32_t(index - 1);
        ext_.defaultKey = slot;
        platform::copyToField(ext_.keys[slot].key, key);
        ext_.keys[slot].length = uint32_t(key.size());
    }
    next_ = kWizPageName;
    return true;
}

// Builds a model from the wizard's current records, checks it as the chosen type and copies it
// back only if it is valid.
bool CProfileWizard::SaveEap(std::optional<uint32_t> type, bool asComputer, bool asGuest) {
    if (!type) {
        tell(kWizMsgNoAuthentication);
        return false;
    }
    CEapSettings model;
    model.FromWizard(*this, context_.api);
    if (!model.CheckAsType(*type)) {
        tell(kMsgEapInvalid);
        return false;
    }
    model.CopyTo(ext_);
    // Set after CopyTo, so the page's two choices win over whatever the model copied.
    ext_.eap.machineAuth = asComputer ? 1 : 0;
    ext_.eap.guestAuth = asGuest ? 1 : 0;
    next_ = kWizPageName;
    return true;
}

bool CProfileWizard::ShareAllowed() {
    if (!sharedEditable_) return false;
    // The call takes pointers it could write through, so it gets copies and the question cannot
    // alter the wizard's records.
    BASICPROFILE_INFO basic = basic_;
    EAP_INFO ext = ext_;
    return api_.IsShareProfilePossible(&basic, &ext) != 0;
}

bool CProfileWizard::SaveName(std::string_view name, std::optional<uint32_t> icon, bool automatic, bool shared) {
    if (name.empty()) {
        tell(kWizMsgNameEmpty);
        return false;
    }
    // The stored field holds 32 bytes: a longer name would be cut.
    if (name.size() > kNameLimit) {
        tell(kWizMsgNameLong);
        return false;
    }
    const std::string text(name);
    if (api_.ProfileDuplicateCheck(0, text.c_str()) != 0) {
        tell(kWizMsgNameTaken);
        return false;
    }
    std::memset(basic_.name, 0, sizeof basic_.name);
    platform::copyToField(basic_.name, name);
    if (!icon) {
        tell(kWizMsgNoIcon);
        return false;
    }
    basic_.icon = *icon;
    // The page asks for automatic connection while the record stores the opposite.
    basic_.manual = automatic ? 0 : 1;

    uint32_t count = 0;
    {
        // The inner scope releases the lock before a message can appear, so other users of the
        // store do not wait on the user. A timeout here is only logged, since this step just
        // counts.
        Locked lock(api_);
        if (!lock.held()) log_.Error("Get CurrentProfileCount Timeout");
        basic_.kind = shared ? kKindShared : kKindPersonal;
        count = api_.GetProfileNum(0, basic_.kind);
        log_.Debug(shared ? "Current Share ProfileCount=%d" : "Current User ProfileCount=%d", int(count));
    }
    // The count does not include the new profile: with a maximum of 8, seven existing ones leave
    // room and eight do not. Only the chosen kind is counted.
    if (count >= host_.MaxItems()) {
        tell(shared ? kWizMsgSharedFull : kWizMsgPersonalFull);
        return false;
    }
    next_ = kWizPageSummary;
    if (basic_.encryption == kEncNone && basic_.manual == 0) tell(kWizMsgOpenAutomatic);
    return true;
}

bool CProfileWizard::lockedWrite(BASICPROFILE_INFO& basic, EAP_INFO& ext) {
    const std::string name = vdmain::logText(platform::fieldText(basic.name));
    uint32_t status = 0;
    {
        Locked lock(api_);
        if (!lock.held()) {
            // Another process may be changing the store: nothing is written.
            log_.Error("Add Profile(%s) Timeout", name.c_str());
            // Expressed as a host status so that a timeout and a failed write share the error path
            // below, which runs after the lock is released.
            status = vdlan::hostStatus(platform::kErrorWaitTimeout);
        } else {
            log_.Debug("Add Profile(%s)", name.c_str());
            status = api_.SetAllProfileInfo(0, 1, 1, basic.kind, &basic, &ext);
        }
    }
    if (status != 0) {
        host_.ShowErrorMessage(status, kWizMsgWriteFailed);
        return false;
    }
    log_.Info("Addition of profile \"%s\".", name.c_str());
    return true;
}

// Completes the record, switches to vendor mode if the profile needs it and writes it. Work is
// done on copies, so a refused or failed attempt leaves no converted values in the wizard and can
// be repeated from the summary.
bool CProfileWizard::AddProfile() {
    basic_.newProfile = 1;
    basic_.securitySize = sizeof(EAP_INFO);
    basic_.recordSize = sizeof(PROFILE_PAIR);
    // No wizard page asks for IP settings, so a new profile starts with everything automatic.
    ext_.ip.dhcp = 1;
    ext_.ip.dnsAuto = 1;
    ext_.ip.winsAuto = 1;
    BASICPROFILE_INFO basic = basic_;
    EAP_INFO ext = ext_;
    basic.modeChkFlags = api_.SelectModeChkFlg(&basic, &ext);

    bool switched = false;
    // Asked only in control mode 0, when the profile's flags do not fit that mode. Declining the
    // switch ends the attempt with nothing written.
    if (controlMode_ == 0 && api_.IsInvalidProfile2(basic.modeChkFlags, 0, vendor_) != 0) {
        if (!ConfirmVendorOperation(context_, context_.strings.text(kWizMsgWzcLacks), kWizAskVendorMode)) return false;
        if (const uint32_t status = host_.ShiftToVendorMode(); status != 0) {
            host_.ShowErrorMessage(status, kWizMsgModeSwitchFailed);
            log_.Error("Control Mode Conversion Error.");
            return false;
        }
        log_.Info("control mode is changed to Vendor.");
        switched = true;
        api_.ConvertProfile(&basic, &ext, vendor_, vendor_);
        // The conversion may have changed the fields these flags are derived from, so they are
        // computed again.
        basic.modeChkFlags = api_.SelectModeChkFlg(&basic, &ext);
    }
    // controlMode_ still holds the old mode after a switch, so the vendor is passed in its place.
    if (host_.CheckFunctionDialog(switched ? vendor_ : controlMode_) != 0) return false;
    if (controlMode_ != 0) {
        if (const uint32_t status = host_.InitializeAdapter(host_.CurrentControlMode()); status != 0) {
            host_.ShowErrorMessage(status, kWizMsgModeSwitchFailed);
            return false;
        }
    }
    // The write comes last, so a refusal in any step above adds no profile.
    if (!lockedWrite(basic, ext)) return false;
    // Keeps the flags and any conversion of the basic record once they are really stored.
    basic_ = basic;
    return true;
}

std::vector<QString> CProfileWizard::SummaryLines() const {
    const IStrings& s = context_.strings;
    const auto field = [](std::span<const char> text) {
        const std::string_view view = platform::fieldText(text);
        // The length is passed along because a field filled to its last byte has no terminating
        // zero.
        return QString::fromLocal8Bit(view.data(), qsizetype(view.size()));
    };
    std::vector<QString> lines;
    lines.push_back(s.text(248) + field(basic_.name));
    lines.push_back(s.text(249) + s.text(basic_.kind == kKindShared ? 169 : 170));
    lines.push_back(s.text(basic_.adhoc != 0 ? 194 : 193));
    lines.push_back(s.text(195) + field(basic_.ssid));
    lines.push_back(s.text(196));
    switch (basic_.authentication) {
    case kAuthOpen: lines.push_back(s.text(197)); break;
    case kAuthShared: lines.push_back(s.text(198)); break;
    case kAuthWpa: lines.push_back(s.text(199)); break;
    case kAuthWpaPsk: lines.push_back(s.text(200)); break;
    case kAuthWpaNone: lines.push_back(s.text(201)); break;
    case kAuthWpa2: lines.push_back(s.text(205)); break;
    case kAuthWpa2Psk: lines.push_back(s.text(206)); break;
    case kAuthWpaAuto: lines.push_back(s.text(203)); break;
    case kAuthWpaPskAuto: lines.push_back(s.text(204)); break;
    // A code without a text of its own, such as kAuthAutoSwitch, adds no line.
    default: break;
    }
    switch (basic_.encryption) {
    case kEncWep: lines.push_back(s.text(202)); break;
    case kEncNone: lines.push_back(s.text(213)); break;
    case kEncTkip: lines.push_back(s.text(214)); break;
    case kEncAes: lines.push_back(s.text(216)); break;
    case kEncTkipAesAuto: lines.push_back(s.text(217)); break;
    case kEncCkip: lines.push_back(s.text(215)); break;
    default: break;
    }
    // Pre-shared key profiles carry the 802.1x flag as well, so they are excluded here; otherwise
    // the summary would list EAP settings they do not have.
    if (basic_.adhoc == 0 && !isPsk(basic_.authentication)) {
        if (ext_.eap.ieee8021x != 0) {
            lines.push_back(s.text(229));
            lines.push_back(s.text(230));
            // The texts follow the order of the EAP types from 232 on: kEapTls takes 232 and the
            // next code 233. A type outside the range gets no line.
            if (ext_.eap.eapType >= kEapTls && ext_.eap.eapType <= kEapSim)
                lines.push_back(s.text(232 + ext_.eap.eapType - kEapTls));
            lines.push_back(s.text(ext_.eap.machineAuth != 0 ? 242 : 243));
            lines.push_back(s.text(ext_.eap.guestAuth != 0 ? 244 : 245));
        } else if (basic_.encryption != kEncNone) {
            lines.push_back(s.text(229));
            lines.push_back(s.text(231));
        }
    }
    return lines;
}

}  // namespace vddialogs
