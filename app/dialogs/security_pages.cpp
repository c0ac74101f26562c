/*
 * Runs three pages that edit one profile's records in the book directly. CSecurityPage::Show fills
 * the lists, loads the WEP or EAP page when the record calls for it, and then runs the handler of
 * an authentication change, so that controls and record agree. That handler passes on to the
 * encryption handler, which ends by telling the host. Validate reads the controls once more and
 * calls the matching page's Validate with 0 as next, so that its failures are reported. Show must
 * run before the handlers, because they work on the profile id it keeps.
 */
#include "app/dialogs/security_pages.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "app/dialogs/dialog_help.h"
#include "app/dialogs/security_choices.h"
#include "app/main/small_controls.h"

namespace vddialogs {

namespace {

constexpr int kStoredKeyMask = 10, kStoredWepMask = 12;

// Makes the page's choice lists and secret edits in place of the plain ones.
vdkit::WidgetFactory securityFactory(const IStrings& strings, std::initializer_list<unsigned> combos,
                                     std::initializer_list<unsigned> secrets) {
    // The lists are copied into vectors because an initializer_list's array dies with the call
    // that passed it. The strings are held by reference and must outlive the factory.
    return [&strings, combos = std::vector<unsigned>(combos),
            secrets = std::vector<unsigned>(secrets)](const QString& className, const QString& name,
                                                      QWidget* parent) -> QWidget* {
        // A name that is no number gives 0, which none of the pages lists, so such a widget falls
        // through to the null answer and is made the plain way.
        const unsigned id = name.toUInt();
        if (className == QLatin1String("QComboBox") && std::ranges::count(combos, id) > 0)
            return new CItemDataCombo(strings, parent);
        if (className == QLatin1String("QLineEdit") && std::ranges::count(secrets, id) > 0)
            return new vdmain::CSecretEdit(parent);
        return nullptr;
    };
}

// Authentications that always use 802.1X, or never may.
bool forces8021x(uint32_t authentication) {
    // The pre-shared key codes are in this list too, so their profiles also carry ieee8021x = 1.
    // Code that is about to use the EAP page must therefore rule them out first, with keyShown or
    // IsPskAuthCode.
    switch (authentication) {
    case kAuthWpa:
    case kAuthWpaPsk:
    case kAuthWpa2:
    case kAuthWpa2Psk:
    case kAuthWpaAuto:
    case kAuthWpaPskAuto: return true;
    default: return false;
    }
}

}  // namespace

// WEP keys page.

CWepKeyPage::CWepKeyPage(const ProfilePageEnv& env, QWidget* parent)
    : CProfilePage(env, kDialog, parent, securityFactory(env.context.strings, {}, {1285, 1286, 1287, 1288})) {
    // The limit does two jobs: it bounds the edits, and in SaveWepForm the value 32 selects the
    // message for a key of wrong length.
    limit_ = book().vendor == 2 ? 32 : 26;
    radios_ = new QButtonGroup(this);
    for (int k = 0; k < 4; ++k) {
        // The button id is the slot index, so idClicked delivers a value that can go straight into
        // default_.
        if (auto* radio = find<QAbstractButton>(kFirstRadio + unsigned(k))) radios_->addButton(radio, k);
        if (auto* edit = key(k)) {
            limitBytes(edit, int(limit_));
            // textChanged, unlike textEdited, also reports changes made by the program, so filling
            // an edit in Load can run OnKeyChange too.
            connect(edit, &QLineEdit::textChanged, this, [this, k] { OnKeyChange(k); });
        }
        if (auto* kind = find<QLabel>(kFirstKind + unsigned(k))) kind->setTextFormat(Qt::PlainText);
    }
    connect(radios_, &QButtonGroup::idClicked, this, [this](int k) { default_ = k; });
    new CDialogHelp(this, kDialog, env.context.help,
                    [this](int controlId) { return WepKeyHelpContext(book().vendor, controlId); });
}

vdmain::CSecretEdit* CWepKeyPage::key(int slot) const { return find<vdmain::CSecretEdit>(kFirstKey + unsigned(slot)); }

// Also called with kNoDefaultKey, which matches no button id and so clears every radio. An
// exclusive group refuses to uncheck its checked button, hence the switch to non-exclusive around
// the loop. setChecked does not raise idClicked, so default_ is set by hand.
void CWepKeyPage::setDefault(int slot) {
    default_ = slot;
    radios_->setExclusive(false);
    for (QAbstractButton* radio : radios_->buttons()) radio->setChecked(radios_->id(radio) == slot);
    radios_->setExclusive(true);
}

void CWepKeyPage::Load(uint32_t id) {
    const EAP_INFO* ext = book().security(id);
    if (!ext) return;
    default_ = kNoDefaultKey;
    for (int k = 0; k < 4; ++k) {
        // Every stored key stays masked, also one that fails its check.
        if (auto* edit = key(k)) edit->SetSecret(slotText(ext->keys[k]), kStoredWepMask, '*');
        // Goes by the recorded length, not the text: a slot whose length was set to 0 cannot be
        // chosen even if its text is still there.
        if (QAbstractButton* radio = radios_->button(k)) radio->setEnabled(ext->keys[k].length != 0);
    }
    // Has to come last, because OnKeyChange may have moved the default while the edits were being
    // filled.
    setDefault(loadedDefaultKey(*ext));
}

void CWepKeyPage::OnKeyChange(int slot) {
    vdmain::CSecretEdit* edit = key(slot);
    if (!edit) return;
    const std::string text = edit->GetSecret();
    // Stays 0 for a stored key the user has not touched, so the label does not give away the
    // length of a masked key.
    uint32_t length = 0;
    if (!edit->IsUnchanged() && IsSingleByteText(text)) length = GetWepKeyLength(text, book().vendor);
    setText(kFirstKind + unsigned(slot), GetWepKeyLengthText(env_.context.strings, length));
    QAbstractButton* radio = radios_->button(slot);
    if (!radio) return;
    if (text.empty()) {
        // Disabled before the search below, so that the emptied slot cannot be found again. With
        // keys in slots 0, 1 and 2 and default 1, emptying slot 1 makes 0 the default; with no
        // other key left it becomes kNoDefaultKey.
        radio->setEnabled(false);
        if (default_ == slot) {
            int first = kNoDefaultKey;
            for (int k = 0; k < 4 && first < 0; ++k)
                if (radios_->button(k) && radios_->button(k)->isEnabled()) first = k;
            setDefault(first);
        }
    } else {
        radio->setEnabled(true);
        // The first key entered becomes the default without a click; later ones leave the choice
        // alone.
        if (default_ == kNoDefaultKey) setDefault(slot);
    }
}

WepForm CWepKeyPage::form() const {
    WepForm f;
    for (int k = 0; k < 4; ++k)
        if (auto* edit = key(k)) f.keys[size_t(k)] = edit->GetSecret();
    f.defaultKey = default_;
    return f;
}

bool CWepKeyPage::Validate(uint32_t id, uint32_t next) {
    EAP_INFO* ext = book().security(id);
    if (!ext) return true;
    const uint32_t message = SaveWepForm(form(), *ext, book().vendor, limit_);
    // Going back to the security page is allowed with faulty keys. SaveWepForm has already written
    // them to the record, so the unfinished input is kept.
    if (message == 0 || next == kPageSecurity) return true;
    return fail(message);
}

// EAP page.

CProfileEapPage::CProfileEapPage(const ProfilePageEnv& env, QWidget* parent)
    : CProfilePage(env, kDialog, parent, securityFactory(env.context.strings, {kType}, {})),
      eapEnv_{env.resources, env.context, {}, {}, {}} {
    types_ = find<CItemDataCombo>(kType);
    editEap = [this](CEapSettings& m, uint32_t type) { return EditEap(m, type, eapEnv_, this); };
    // activated is raised by the user's choice only, so Load has to call UpdateVisibility itself.
    if (types_) connect(types_, &QComboBox::activated, this, [this] { UpdateVisibility(); });
    onClicked(kSettings, [this] { OnSettings(); });
}

// Built afresh from the book on each call, so edits reach it only once they are in the record, and
// changes to it are lost without CopyTo.
CEapSettings CProfileEapPage::model(uint32_t id) const {
    CEapSettings m;
    m.FromEditor(book(), id, env_.context.api);
    return m;
}

bool CProfileEapPage::selectedType(uint32_t& type) const { return types_ && types_->GetSelData(type) >= 0; }

void CProfileEapPage::Load(uint32_t id) {
    const EAP_INFO* ext = book().security(id);
    if (!ext || !types_) return;
    const CEapSettings m = model(id);
    types_->FillEapTypes(env_.context, m, true);
    // A stored type that the list does not offer leaves nothing selected; selectedType then fails
    // until the user picks one.
    if (types_->SelectData(ext->eap.eapType) < 0) types_->setCurrentIndex(-1);
    setChecked(kMachine, ext->eap.machineAuth != 0);
    setChecked(kGuest, ext->eap.guestAuth != 0);
    UpdateVisibility();
    id_ = id;
}

void CProfileEapPage::UpdateVisibility() {
    const CProfileBook& b = book();
    uint32_t type = 0;
    const bool chosen = selectedType(type);
    setShown(kMachine, b.controlMode != 1);
    setEnabled(kMachine, !(b.vendor == 2 && chosen && (type == kEapLeap || type == kEapFast)));
    setShown(kGuest, b.controlMode == 0);
}

void CProfileEapPage::OnSettings() {
    uint32_t type = 0;
    if (!selectedType(type)) {
        fail(kMsgNoEapType);
        return;
    }
    EAP_INFO* ext = book().security(id_);
    if (!ext) return;
    CEapSettings m = model(id_);
    // The sheet edits a copy. With any result but 1 the copy is dropped and the record stays as it
    // was.
    if (editEap(m, type) != 1) return;
    m.CopyTo(*ext);
    env_.host.RefreshIcons(false, id_);
}

bool CProfileEapPage::Validate(uint32_t id, uint32_t next) {
    // On the way back to the security page an open choice is no obstacle: silent short-circuits
    // the calls of fail below, and the page is left without a message.
    const bool silent = next == kPageSecurity;
    EAP_INFO* ext = book().security(id);
    if (!ext) return true;
    uint32_t type = 0;
    if (!selectedType(type)) return silent || fail(kMsgNoEapType);
    // Both flags go into the record before model(id) reads the book. They stay there even if the
    // type check then fails, while CopyTo is reached only by settings that pass.
    ext->eap.machineAuth = checked(kMachine) ? 1 : 0;
    ext->eap.guestAuth = checked(kGuest) ? 1 : 0;
    CEapSettings m = model(id);
    if (!m.CheckAsType(type)) return silent || fail(kMsgEapIncomplete);
    m.CopyTo(*ext);
    return true;
}

// Security page.

CSecurityPage::CSecurityPage(const ProfilePageEnv& env, CWepKeyPage& wep, CProfileEapPage& eap, QWidget* parent)
    : CProfilePage(env, kDialog, parent, securityFactory(env.context.strings, {kAuthentication, kEncryption}, {kKey})),
      wep_(wep),
      eap_(eap) {
    auth_ = find<CItemDataCombo>(kAuthentication);
    enc_ = find<CItemDataCombo>(kEncryption);
    key_ = find<vdmain::CSecretEdit>(kKey);
    // The longest accepted key, 64 hexadecimal digits, just fits.
    limitBytes(key_, kNetworkKeyBytes);
    if (auth_) connect(auth_, &QComboBox::activated, this, [this] { OnAuthenticationChange(); });
    if (enc_) connect(enc_, &QComboBox::activated, this, [this] { OnEncryptionChange(); });
    onClicked(k8021x, [this] { On8021x(); });
}

// Looks up the profile of id_, not one passed in, so Show must set id_ before it calls showKey or
// keyShown.
bool CSecurityPage::adhoc() const {
    const BASICPROFILE_INFO* basic = book().basic(id_);
    return basic && basic->adhoc != 0;
}

bool CSecurityPage::keyShown(uint32_t authentication) const { return !adhoc() && IsPskAuthCode(authentication); }

void CSecurityPage::showKey(uint32_t authentication) {
    const bool shown = keyShown(authentication);
    for (unsigned id : {unsigned(kKey), unsigned(kKeyCaption), unsigned(kKeyHint)}) setShown(id, shown);
}

void CSecurityPage::Show(uint32_t id) {
    CProfileBook& b = book();
    BASICPROFILE_INFO* basic = b.basic(id);
    EAP_INFO* ext = b.security(id);
    if (!basic || !ext || !auth_ || !enc_) return;
    // Only another profile resets the remembered family. Showing the same one again keeps it, so a
    // later change is still compared with the family the keys belong to.
    if (id != id_) {
        id_ = id;
        previousFamily_ = basic->authentication;
    }
    const bool isAdhoc = basic->adhoc != 0;
    auth_->FillAuthModes(env_.context, b.controlMode, isAdhoc, false);
    uint32_t authentication = basic->authentication;
    if (auth_->SelectData(authentication) < 0) {
        auth_->setCurrentIndex(-1);
        // Only serves to fill the encryption list. With nothing selected, the closing
        // OnAuthenticationChange returns early and the record keeps its value.
        authentication = kAuthOpen;
    }
    enc_->FillEncryptions(authentication, b.controlMode, isAdhoc);
    if (enc_->SelectData(basic->encryption) < 0) enc_->setCurrentIndex(-1);
    setChecked(k8021x, ext->eap.ieee8021x != 0);
    setEnabled(k8021x, !isAdhoc && !forces8021x(authentication) && authentication != kAuthWpaNone);
    setShown(k8021x, !isAdhoc && basic->encryption != kEncNone);
    showKey(authentication);
    const bool shown = keyShown(authentication);
    // At most one of the two pages is loaded, as their tests of ieee8021x exclude each other. A
    // pre-shared key profile has the flag set as well, hence the extra test of shown for the EAP
    // page.
    if (basic->encryption == kEncWep && ext->eap.ieee8021x == 0) wep_.Load(id);
    if (ext->eap.ieee8021x != 0 && !shown) eap_.Load(id);
    if (shown && key_) {
        const KEY_SLOT* slot = defaultSlot(*ext);
        key_->SetSecret(slot ? slotText(*slot) : std::string(), kStoredKeyMask, '*');
    }
    // Brings the record in line with the controls, so merely showing a profile can change it: an
    // infrastructure WPA profile stored with ieee8021x = 0 gets 1 here.
    OnAuthenticationChange();
}

void CSecurityPage::OnAuthenticationChange() {
    CProfileBook& b = book();
    BASICPROFILE_INFO* basic = b.basic(id_);
    EAP_INFO* ext = b.security(id_);
    uint32_t authentication = 0;
    if (!basic || !ext || auth_->GetSelData(authentication) < 0) return;
    const bool isAdhoc = basic->adhoc != 0;
    uint32_t encryption = 0;
    // Read before the refill, which replaces the entries the selection refers to.
    const bool hadEncryption = enc_->GetSelData(encryption) >= 0;
    enc_->FillEncryptions(authentication, b.controlMode, isAdhoc);
    if (hadEncryption && enc_->SelectData(encryption) < 0) {
        const bool second = authentication == kAuthOpen || authentication == kAuthAutoSwitch ||
                            authentication == kAuthWpa || authentication == kAuthWpaPsk ||
                            authentication == kAuthWpa2 || authentication == kAuthWpa2Psk;
        // The former encryption is not offered any more. These authentications fall to the second
        // entry if there is one, the others to the first.
        enc_->setCurrentIndex(second && enc_->count() > 1 ? 1 : 0);
    }
    // Enabled first and then restricted, so that a lock left by the previous authentication does
    // not linger.
    setEnabled(k8021x, !isAdhoc);
    if (forces8021x(authentication)) {
        setChecked(k8021x, true);
        setEnabled(k8021x, false);
    } else if (authentication == kAuthWpaNone) {
        setEnabled(k8021x, false);
    }
    // previousFamily_ moves only when keys are cleared. From Open to WPA nothing happens, as WPA
    // is in neither family; going on to WPA-PSK is still compared with Open, and the WEP keys are
    // cleared.
    if (KeyFamilyChanges(previousFamily_, authentication)) {
        ClearKeys(*ext);
        if (key_) key_->SetSecret({});
        previousFamily_ = authentication;
    }
    basic->authentication = authentication;
    ext->eap.ieee8021x = checked(k8021x) ? 1 : 0;
    showKey(authentication);
    OnEncryptionChange();
}

void CSecurityPage::OnEncryptionChange() {
    BASICPROFILE_INFO* basic = book().basic(id_);
    EAP_INFO* ext = book().security(id_);
    if (!basic || !ext) return;
    uint32_t encryption = 0;
    if (enc_->GetSelData(encryption) >= 0) {
        basic->encryption = encryption;
        // A notice only: the result is ignored, and the choice of no encryption stands in the
        // record.
        if (encryption == kEncNone) fail(kMsgEncryptionNone);
    }
    const bool without = basic->adhoc != 0 || basic->encryption == kEncNone;
    // Must precede the read of the box below, or a box about to be hidden would still store 802.1X
    // as on.
    if (without) setChecked(k8021x, false);
    setShown(k8021x, !without);
    uint32_t authentication = 0;
    if (auth_->GetSelData(authentication) >= 0) basic->authentication = authentication;
    ext->eap.ieee8021x = checked(k8021x) ? 1 : 0;
    env_.host.UpdateSecurityItems(id_);
}

void CSecurityPage::On8021x() {
    CProfileBook& b = book();
    BASICPROFILE_INFO* basic = b.basic(id_);
    EAP_INFO* ext = b.security(id_);
    if (!basic || !ext) return;
    const bool on = checked(k8021x);
    ext->eap.ieee8021x = on ? 1 : 0;
    const bool isAdhoc = basic->adhoc != 0;
    // SelectData raises no activated signal, so OnAuthenticationChange does not run; record and
    // encryption list are therefore updated here. Turning 802.1X off later does not bring Shared
    // back, because the record holds Open by then.
    if (on && b.vendor == 1 && basic->authentication == kAuthShared) {
        auth_->FillAuthModes(env_.context, b.controlMode, isAdhoc, true);
        basic->authentication = kAuthOpen;
        auth_->SelectData(kAuthOpen);
        enc_->FillEncryptions(kAuthOpen, b.controlMode, isAdhoc);
        enc_->SelectData(basic->encryption);
    } else if (!on) {
        auth_->FillAuthModes(env_.context, b.controlMode, isAdhoc, false);
        auth_->SelectData(basic->authentication);
    }
    env_.host.UpdateSecurityItems(id_);
}

bool CSecurityPage::Validate(uint32_t id, uint32_t next) {
    CProfileBook& b = book();
    BASICPROFILE_INFO* basic = b.basic(id);
    EAP_INFO* ext = b.security(id);
    if (!basic || !ext) return true;
    uint32_t authentication = 0;
    if (auth_->GetSelData(authentication) < 0) return fail(kMsgNoAuthentication);
    basic->authentication = authentication;
    // Drops an EAP type left from an earlier authentication, since a pre-shared key profile uses
    // none.
    if (IsPskAuthCode(authentication)) ext->eap.eapType = kEapNone;
    uint32_t encryption = 0;
    if (enc_->GetSelData(encryption) < 0) return fail(kMsgNoEncryption);
    basic->encryption = encryption;
    if (checked(k8021x)) {
        if (encryption == kEncNone) return fail(kMsg8021xWithoutEncryption);
        ext->eap.ieee8021x = 1;
    } else {
        ext->eap.ieee8021x = 0;
    }
    if (IsPskAuthCode(authentication) || authentication == kAuthWpaNone) {
        if (IsPskAuthCode(authentication)) {
            const std::string key = key_ ? key_->GetSecret() : std::string();
            if (const uint32_t message = CheckNetworkKey(key)) return fail(message);
            // Puts the key in slot 0 and makes that the default, so the slot check below finds it.
            // For kAuthWpaNone no key is read here, and the check looks at what the record already
            // holds.
            StoreNetworkKey(*ext, key);
        }
        const KEY_SLOT* slot = defaultSlot(*ext);
        if (!slot || slotText(*slot).empty()) return fail(kMsgDefaultSlotEmpty);
        // Returning here keeps pre-shared key profiles, whose 802.1X box is forced on, out of the
        // EAP check below.
        return true;
    }
    if (ext->eap.ieee8021x != 0) {
        // When the user is going to the EAP page itself, its check is left until that page is
        // validated.
        if (next != kPageEap && !eap_.Validate(id, 0)) return false;
        // Only the lengths are cleared, the texts stay; the WEP page then shows these slots as not
        // selectable.
        for (KEY_SLOT& slot : ext->keys) slot.length = 0;
    } else if ((encryption == kEncWep || encryption == kEncCkip) && next != kPageWep) {
        if (!wep_.Validate(id, 0)) return false;
    }
    return true;
}

}  // namespace vddialogs
