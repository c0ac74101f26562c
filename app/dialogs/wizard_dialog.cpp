// The add-profile wizard's window and pages.
#include "app/dialogs/wizard_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "app/dialogs/dialog_help.h"
#include "app/dialogs/eap_pages.h"
#include "app/dialogs/profile_pages.h"
#include "app/dialogs/security_choices.h"
#include "app/dialogs/state_image_list.h"
#include "app/kit/bitmap_button.h"
#include "app/kit/message_dialog.h"
#include "app/kit/resource_package.h"
#include "common/log_file.h"
#include "platform/text/text.h"

namespace vddialogs {

namespace {

constexpr unsigned kButtonStrip = 233;
// Limits in characters on what Save takes from the SSID, key and name edits. The byte limits are
// separate and are set on the edits with limitBytes.
constexpr int kSsidRead = 33, kKeyRead = 65, kNameRead = 32;
constexpr uint32_t kCaptionWep = 320, kCaptionPsk = 321, kKeyLabelWep = 340, kKeyLabelPsk = 341, kHintPsk = 337,
                   kHintWepShort = 338, kHintWepLong = 339;

constexpr unsigned kPagePattern = 225;
constexpr unsigned kCaption = 1143;
constexpr uint32_t kStrFirstSymbol = 5001;
// Decodes a record field with the local 8-bit encoding. The length is passed along, so the text
// needs no terminating zero.
QString fromField(std::span<const char> field) {
    const std::string_view text = platform::fieldText(field);
    return QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
}
// Like the helpers below, accepts null, because find() answers null for a control that the layout
// does not have.
void setChecked(QAbstractButton* button, bool on) {
    if (button) button->setChecked(on);
}
bool checked(const QAbstractButton* button) { return button && button->isChecked(); }
void setShown(QWidget* widget, bool on) {
    if (widget) widget->setVisible(on);
}
void setLabel(QLabel* label, const QString& text) {
    if (label) label->setText(text);
}
// No combo and no selection both give nullopt, so a selected entry whose code is 0 stays distinct
// from having no selection.
std::optional<uint32_t> selection(const CItemDataCombo* combo) {
    uint32_t code = 0;
    if (!combo || combo->GetSelData(code) < 0) return std::nullopt;
    return code;
}

// A region with its corners rounded by 20 x 20.
QRegion roundedRegion(const QRect& rect) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), 10, 10);
    return QRegion(path.toFillPolygon().toPolygon());
}

}  // namespace

// Pages.

void CWizardPage::resizeEvent(QResizeEvent* event) {
    CSettingPage::resizeEvent(event);
    // A mask does not scale with its widget, so it is made anew from the current rectangle at each
    // resize.
    setMask(roundedRegion(rect()));
}

void CWizardPage::keyPressEvent(QKeyEvent* event) {
    // A key for which leaveKeyToHolder answers true does not reach the base class's handler.
    if (!leaveKeyToHolder(event)) CSettingPage::keyPressEvent(event);
}

CWizardPage::CWizardPage(unsigned dialogId, CProfileWizard& wizard, const WizardEnv& env, QWidget* parent)
    : CSettingPage(parent), wizard_(wizard), env_(env) {
    // Makes the page an embedded child instead of a window of its own.
    setWindowFlags(Qt::Widget);
    setDialogHelpId(this, dialogId);
    const IStrings& strings = env.context.strings;
    // The controls exist once this call is done, so the derived pages can look them up with find()
    // in their own initialisers and constructors. The factory supplies special classes for the
    // combos, the caption and the symbol list, and answers nullptr for the rest.
    env.resources.loadDialog(dialogId, this,
                             [&](const QString& className, const QString& name, QWidget* p) -> QWidget* {
                                 if (className == QLatin1String("QComboBox")) return new CItemDataCombo(strings, p);
                                 if (className == QLatin1String("QLabel") && name.toUInt() == kCaption)
                                     return new vdmain::CSmoothLabel(p);
                                 // The control number alone is not enough, since numbers repeat
                                 // between pages: 1034 is a check box on the EAP page and a list
                                 // on the summary page. So the dialog number is compared too.
                                 if (className == QLatin1String("QListWidget") &&
                                     name.toUInt() == CWizardNamePage::kIcons && dialogId == CWizardNamePage::kDialog)
                                     return new CStateImageListCtrl(p);
                                 return nullptr;
                             });
    setPageLook(*this, env.resources, kPagePattern);
    // Plain text only: SSIDs and names are outside text.
    for (QLabel* label : findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
}

CWizardNetTypePage::CWizardNetTypePage(CProfileWizard& wizard, const WizardEnv& env, QWidget* parent)
    : CWizardPage(kDialog, wizard, env, parent) {
    // Preset here because the frame shows this page without Load when it is the start page or is
    // reached with Next. Load runs when Back leads here.
    setChecked(find<QRadioButton>(kInfrastructure), true);
}

void CWizardNetTypePage::Load() {
    const bool adhoc = wizard_.basic().adhoc != 0;
    setChecked(find<QRadioButton>(adhoc ? kAdhoc : kInfrastructure), true);
}

// Only the ad hoc button is read, so a page with neither button checked is saved as
// infrastructure.
bool CWizardNetTypePage::Save() { return wizard_.SaveNetType(checked(find<QRadioButton>(kAdhoc))); }

CWizardSsidPage::CWizardSsidPage(CProfileWizard& wizard, const WizardEnv& env, QWidget* parent)
    : CWizardPage(kDialog, wizard, env, parent) {}

void CWizardSsidPage::Load() {
    auto* edit = find<QLineEdit>(kSsid);
    if (!edit) return;
    // Set on each Load, because the network type may have changed since the last visit: ad hoc
    // allows 31 bytes, infrastructure the full 32 of an SSID.
    limitBytes(edit, wizard_.basic().adhoc != 0 ? 31 : 32);
    // With an empty SSID in the record, text already in the edit stays.
    if (wizard_.basic().ssid[0] != 0) edit->setText(fromField(wizard_.basic().ssid));
    edit->setFocus();
}

bool CWizardSsidPage::Save() {
    auto* edit = find<QLineEdit>(kSsid);
    // Without the edit an empty string goes to SaveSsid, which decides whether that is acceptable.
    const bool saved = wizard_.SaveSsid(edit ? recordText(edit->text().left(kSsidRead)) : std::string());
    if (!saved && edit) edit->setFocus();
    return saved;
}

CWizardSecurityPage::CWizardSecurityPage(CProfileWizard& wizard, const WizardEnv& env, QWidget* parent)
    : CWizardPage(kDialog, wizard, env, parent),
      auth_(find<CItemDataCombo>(kAuthentication)),
      enc_(find<CItemDataCombo>(kEncryption)) {
    if (auth_) connect(auth_, &QComboBox::currentIndexChanged, this, [this] { OnAuthenticationChange(); });
}

void CWizardSecurityPage::Load() {
    if (!auth_ || !enc_) return;
    const BASICPROFILE_INFO& basic = wizard_.basic();
    // Filling and selecting would otherwise run OnAuthenticationChange on half-filled lists. It is
    // called once at the end instead.
    const QSignalBlocker quiet(auth_);
    auth_->FillAuthModes(env_.context, wizard_.ControlMode(), basic.adhoc != 0, false);
    enc_->FillEncryptions(basic.authentication, wizard_.ControlMode(), basic.adhoc != 0);
    // The stored mode may be missing from the list; the first entry is taken then. The encryptions
    // above were filled for the stored mode, so the closing call to OnAuthenticationChange fills
    // them again for the mode really selected.
    if (auth_->SelectData(basic.authentication) < 0 && auth_->count() > 0) auth_->setCurrentIndex(0);
    if (enc_->SelectData(basic.encryption) < 0 && enc_->count() > 0) enc_->setCurrentIndex(0);
    auth_->setFocus();
    OnAuthenticationChange();
}

void CWizardSecurityPage::OnAuthenticationChange() {
    const std::optional<uint32_t> auth = selection(auth_);
    if (!auth || !enc_) return;
    // Read before the refill, which replaces the entries. The encryption chosen so far is kept if
    // the new authentication offers it too.
    const std::optional<uint32_t> before = selection(enc_);
    enc_->FillEncryptions(*auth, wizard_.ControlMode(), wizard_.basic().adhoc != 0);
    if (before && enc_->SelectData(*before) >= 0) return;
    // For these modes the second entry is the default encryption, for the others the first.
    const bool second = *auth == kAuthOpen || *auth == kAuthAutoSwitch || *auth == kAuthWpa || *auth == kAuthWpaPsk ||
                        *auth == kAuthWpa2 || *auth == kAuthWpa2Psk;
    const int position = second ? 1 : 0;
    // Keeps the default inside the list: with three entries position 1 stays 1, with one entry it
    // becomes 0, and with an empty list the result is -1, which means no selection.
    enc_->setCurrentIndex(position < enc_->count() ? position : enc_->count() - 1);
}

bool CWizardSecurityPage::Save() { return wizard_.SaveSecurity(selection(auth_), selection(enc_)); }

CWizard8021xPage::CWizard8021xPage(CProfileWizard& wizard, const WizardEnv& env, QWidget* parent)
    : CWizardPage(kDialog, wizard, env, parent) {
    // A starting state for the radio buttons; Load replaces it with the record's setting.
    setChecked(find<QRadioButton>(kDoNotUse), true);
}

void CWizard8021xPage::Load() {
    auto* radio = find<QRadioButton>(wizard_.ext().eap.ieee8021x != 0 ? kUse : kDoNotUse);
    setChecked(radio, true);
    if (radio) radio->setFocus();
}

bool CWizard8021xPage::Save() {
    // Stays empty when neither button is checked, so Save8021x can tell a missing choice from a
    // choice of no.
    std::optional<bool> use;
    if (checked(find<QRadioButton>(kUse))) use = true;
    else if (checked(find<QRadioButton>(kDoNotUse))) use = false;
    return wizard_.Save8021x(use);
}

CWizardKeyPage::CWizardKeyPage(CProfileWizard& wizard, const WizardEnv& env, QWidget* parent)
    : CWizardPage(kDialog, wizard, env, parent) {
    if (auto* spin = find<QSpinBox>(kIndex)) {
        // WEP has four key slots, counted from 1 on this page.
        spin->setRange(1, 4);
        spin->setValue(1);
    }
    if (auto* edit = find<QLineEdit>(kKey)) {
        edit->setEchoMode(QLineEdit::Password);
        // Keeps the key length text in step with each change of the edit.
        connect(edit, &QLineEdit::textChanged, this, [this] { OnKeyChange(); });
    }
}

void CWizardKeyPage::Load() {
    // Must be set before the rest of Load: the labels below and OnKeyChange depend on it. It is
    // asked again on each visit because the security page may have changed the kind of key.
    psk_ = wizard_.KeyPageIsPsk();
    const uint32_t vendor = wizard_.Vendor();
    setLabel(find<QLabel>(kCaption), text(psk_ ? kCaptionPsk : kCaptionWep));
    setLabel(find<QLabel>(kKeyLabel), text(psk_ ? kKeyLabelPsk : kKeyLabelWep));
    // A PSK has one hint for all vendors. For WEP, vendors 1 and 3 get the short hint and the
    // others the long one; vendor 2 with WEP, for example, shows kHintWepLong.
    setLabel(find<QLabel>(kHint), text(psk_ ? kHintPsk : vendor == 1 || vendor == 3 ? kHintWepShort : kHintWepLong));
    // The key index and the length text concern WEP keys only, so they are hidden for a PSK.
    for (unsigned id : {kIndexLabel, kIndex, kLength}) setShown(find<QWidget>(id), !psk_);
    if (auto* edit = find<QLineEdit>(kKey)) {
        limitBytes(edit, int(wizard_.KeyLimit()));
        edit->setFocus();
    }
    // Called directly because the text may be unchanged while the kind of key or the vendor is
    // not; textChanged would not fire then.
    OnKeyChange();
}

// Describes the length of the typed WEP key, measured for the current vendor. A PSK, or a key that
// is not single-byte text, leaves the description empty, which also clears an older one.
void CWizardKeyPage::OnKeyChange() {
    auto* edit = find<QLineEdit>(kKey);
    QString description;
    if (edit && !psk_) {
        const std::string key = recordText(edit->text());
        if (IsSingleByteText(key))
            description = GetWepKeyLengthText(env_.context.strings, GetWepKeyLength(key, wizard_.Vendor()));
    }
    setLabel(find<QLabel>(kLength), description);
}

bool CWizardKeyPage::Save() {
    auto* edit = find<QLineEdit>(kKey);
    auto* spin = find<QSpinBox>(kIndex);
    // The cut to 65 counts characters and comes before the conversion to record text. Without the
    // spin box the key index is 1.
    const bool saved = wizard_.SaveKey(edit ? recordText(edit->text().left(kKeyRead)) : std::string(),
                                       spin ? spin->value() : 1);
    if (!saved && edit) edit->setFocus();
    return saved;
}

CWizardEapPage::CWizardEapPage(CProfileWizard& wizard, const WizardEnv& env, QWidget* parent)
    : CWizardPage(kDialog, wizard, env, parent), type_(find<CItemDataCombo>(kType)) {
    setChecked(find<QCheckBox>(kAsComputer), false);
    // The type decides whether the computer check box is enabled, so each change of it runs
    // ApplyVisibility.
    if (type_) connect(type_, &QComboBox::currentIndexChanged, this, [this] { ApplyVisibility(); });
    if (auto* settings = find<QAbstractButton>(kSettings))
        connect(settings, &QAbstractButton::clicked, this, [this] { OnSettings(); });
}

std::optional<uint32_t> CWizardEapPage::selectedType() const { return selection(type_); }

void CWizardEapPage::Load() {
    // A temporary model made from the wizard's data; here it only serves to fill the type list.
    CEapSettings model;
    model.FromWizard(wizard_, env_.context.api);
    if (type_) {
        // Holds back ApplyVisibility while the list is built. It runs once at the end of Load,
        // when a type is selected.
        const QSignalBlocker quiet(type_);
        type_->FillEapTypes(env_.context, model, false);
        if (type_->SelectData(wizard_.ext().eap.eapType) < 0 && type_->count() > 0) type_->setCurrentIndex(0);
        type_->setFocus();
    }
    setChecked(find<QCheckBox>(kAsComputer), wizard_.ext().eap.machineAuth != 0);
    setChecked(find<QCheckBox>(kAsGuest), wizard_.ext().eap.guestAuth != 0);
    ApplyVisibility();
}

// Applies the control mode, the vendor and the selected type to the two check boxes. In mode 0
// both are shown, in mode 1 neither, and in other modes only the computer one. With vendor 2, LEAP
// and EAP-FAST disable the computer box; with no type selected it stays enabled.
void CWizardEapPage::ApplyVisibility() {
    const uint32_t mode = wizard_.ControlMode();
    const std::optional<uint32_t> type = selectedType();
    if (auto* computer = find<QCheckBox>(kAsComputer)) {
        computer->setVisible(mode != 1);
        computer->setEnabled(!(wizard_.Vendor() == 2 && type && (*type == kEapLeap || *type == kEapFast)));
    }
    setShown(find<QCheckBox>(kAsGuest), mode == 0);
}

void CWizardEapPage::OnSettings() {
    const std::optional<uint32_t> type = selectedType();
    if (!type) {
        showMessage(env_.context, kWizMsgEapTypeNone);
        return;
    }
    // Made anew for each opening, so the sheet starts from what the wizard holds now, including
    // settings accepted in an earlier opening.
    CEapSettings model;
    model.FromWizard(wizard_, env_.context.api);
    // An editor put in with setEditor replaces the real sheet and must answer with the same result
    // codes.
    const int result = editor_ ? editor_(model, *type)
                               : EditEap(model, *type, EapPageEnv{env_.resources, env_.context, {}, {}, {}}, this);
    // Only result 1 brings the edited settings into the wizard's record; with other results the
    // copy is skipped.
    if (result == 1) model.CopyTo(wizard_.ext());
}

bool CWizardEapPage::Save() {
    auto* computer = find<QCheckBox>(kAsComputer);
    auto* guest = find<QCheckBox>(kAsGuest);
    return wizard_.SaveEap(selectedType(), checked(computer), checked(guest));
}

CWizardNamePage::CWizardNamePage(CProfileWizard& wizard, const WizardEnv& env, QWidget* parent)
    : CWizardPage(kDialog, wizard, env, parent), icons_(find<CStateImageListCtrl>(kIcons)) {
    limitBytes(find<QLineEdit>(kName), kNameBytes);
    // The text of symbol i has the string number 5001 + i, so symbol 2 uses 5003. The list keeps
    // the address of env.symbols, which must therefore outlive this page; the text function is
    // used only during Fill.
    if (icons_)
        icons_->Fill(env.symbols,
                     [&strings = env.context.strings](int i) { return strings.text(kStrFirstSymbol + i); });
    // Uses clicked, not toggled, so that setChecked in Load does not bring up the message.
    if (auto* automatic = find<QCheckBox>(kAutomatic))
        connect(automatic, &QCheckBox::clicked, this, [this] { OnAutomatic(); });
}

void CWizardNamePage::Load() {
    const BASICPROFILE_INFO& basic = wizard_.basic();
    auto* edit = find<QLineEdit>(kName);
    if (edit) edit->setText(fromField(basic.name));
    // A symbol is preselected only while none has the focus, so the user's pick survives going
    // back and returning. The preselection is symbol 1 for ad hoc and 0 for infrastructure; a list
    // too short for it is left without one.
    if (icons_ && icons_->focusedItem() < 0) {
        const int icon = basic.adhoc != 0 ? 1 : 0;
        if (icon < icons_->count()) icons_->focusItem(icon);
    }
    // The record stores the opposite of the check box: manual 0 means ticked.
    setChecked(find<QCheckBox>(kAutomatic), basic.manual == 0);
    if (auto* shared = find<QCheckBox>(kShared)) {
        const bool enabled = wizard_.ShareAllowed();
        shared->setEnabled(enabled);
        shared->setVisible(basic.adhoc == 0);
        // A shared profile shows a tick only where sharing is allowed, so a disabled box is not
        // left ticked.
        shared->setChecked(enabled && basic.kind == kKindShared);
    }
    if (edit) edit->setFocus();
}

// Informs about automatic connection to a network without encryption. It appears on ticking, not
// on unticking, and the tick stays.
void CWizardNamePage::OnAutomatic() {
    if (checked(find<QCheckBox>(kAutomatic)) && wizard_.basic().encryption == kEncNone)
        showMessage(env_.context, kWizMsgOpenAutomaticTick);
}

bool CWizardNamePage::Save() {
    auto* edit = find<QLineEdit>(kName);
    std::optional<uint32_t> icon;
    // Stays empty when no symbol has the focus, leaving the decision to SaveName.
    if (icons_ && icons_->focusedItem() >= 0) icon = uint32_t(icons_->focusedItem());
    auto* shared = find<QCheckBox>(kShared);
    // The tick alone does not count. Load hides the box for ad hoc without clearing it for that
    // reason, so the network type is checked here as well.
    const bool share = shared && shared->isChecked() && shared->isEnabled() && wizard_.basic().adhoc == 0;
    const bool saved = wizard_.SaveName(edit ? recordText(edit->text().left(kNameRead)) : std::string(), icon,
                                        checked(find<QCheckBox>(kAutomatic)), share);
    if (!saved && edit) edit->setFocus();
    return saved;
}

CWizardSummaryPage::CWizardSummaryPage(CProfileWizard& wizard, const WizardEnv& env, QWidget* parent)
    : CWizardPage(kDialog, wizard, env, parent) {}

void CWizardSummaryPage::Show() {
    auto* list = find<QListWidget>(kList);
    if (!list) return;
    // The page can be shown several times in a run; without this the lines of the earlier visit
    // would remain above the new ones.
    list->clear();
    for (const QString& line : wizard_.SummaryLines()) list->addItem(line);
}

// The frame.

CProfileWizardDlg::CProfileWizardDlg(CProfileWizard& wizard, const WizardEnv& env, CLogFile& log, QWidget* parent)
    : QDialog(parent), wizard_(wizard), env_(env), log_(log) {
    new CDialogHelp(this, kDialog, env.context.help);
    const vdkit::WidgetFactory buttons = [this](const QString&, const QString& name, QWidget* p) -> QWidget* {
        const unsigned id = name.toUInt();
        // Only Cancel, Back and Next become bitmap buttons; nullptr is the answer for the other
        // controls.
        if (id != kCancel && id != kBack && id != kNext) return nullptr;
        auto* button = new vdkit::CBitmapButtonEx(env_.resources, kButtonStrip, QSize(99, 22), vdkit::kMaskColour,
                                                  vdkit::CBitmapButtonEx::Caption::Smooth, p);
        button->setTextStyle(true);
        return button;
    };
    QWidget* content = env.resources.loadDialog(kDialog, this, buttons);
    placeholder_ = content ? content->findChild<QWidget*>(QString::number(kPlaceholder)) : nullptr;
    // The pages need a parent even when the layout has no placeholder.
    if (!placeholder_) placeholder_ = new QWidget(this);
    auto* stack = new QGridLayout(placeholder_);
    stack->setContentsMargins(0, 0, 0, 0);
    // The position in this array is the page index used by showPage, OnNext and page(), so the
    // order must match the page numbers of the wizard logic. The pages are children of the
    // placeholder, and Qt deletes them with it.
    pages_ = {new CWizardNetTypePage(wizard, env, placeholder_),  new CWizardSsidPage(wizard, env, placeholder_),
              new CWizardSecurityPage(wizard, env, placeholder_), new CWizard8021xPage(wizard, env, placeholder_),
              new CWizardKeyPage(wizard, env, placeholder_),      new CWizardEapPage(wizard, env, placeholder_),
              new CWizardNamePage(wizard, env, placeholder_),     new CWizardSummaryPage(wizard, env, placeholder_)};
    for (CWizardPage* page : pages_) {
        // All pages share one grid cell and so get the same place and size; showPage leaves one of
        // them visible.
        stack->addWidget(page, 0, 0);
        page->hide();
    }
    const std::pair<unsigned, uint32_t> texts[] = {{kBack, kWizStrBack},
                                                   {kNext, kWizStrNext},
                                                   {kCancel, kWizStrCancel}};
    for (auto [id, string] : texts) {
        if (QAbstractButton* b = button(id)) b->setText(env.context.strings.text(string));
    }
    for (unsigned id : {kBack, kCancel}) {
        // Push buttons in a dialog are auto-default by themselves, so a focused Back or Cancel
        // would take Enter away from Next.
        if (auto* push = qobject_cast<QPushButton*>(button(id))) push->setAutoDefault(false);
    }
    if (auto* next = qobject_cast<QPushButton*>(button(kNext))) {
        next->setAutoDefault(false);
        next->setDefault(true);
        connect(next, &QAbstractButton::clicked, this, [this] { OnNext(); });
    }
    if (QAbstractButton* back = button(kBack)) connect(back, &QAbstractButton::clicked, this, [this] { OnBack(); });
    if (QAbstractButton* cancel = button(kCancel)) connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

CProfileWizardDlg::~CProfileWizardDlg() = default;

QAbstractButton* CProfileWizardDlg::button(unsigned id) const {
    return findChild<QAbstractButton*>(QString::number(id));
}

CWizardPage* CProfileWizardDlg::shownPage() const {
    for (CWizardPage* page : pages_)
        if (page->isVisibleTo(placeholder_)) return page;
    return nullptr;
}

bool CProfileWizardDlg::Prepare(int item, bool sharedEditable, uint32_t controlMode, uint32_t vendor) {
    if (!wizard_.InitFromItem(item)) return false;
    // Must come before showPage, because the pages' Load asks the wizard for the control mode and
    // the vendor.
    wizard_.SetMode(controlMode, vendor, sharedEditable);
    const uint32_t first = wizard_.Open();
    // The network type page is shown as it is; the others are loaded from the scan's records.
    showPage(first, first != kWizPageNetType);
    return true;
}

bool CProfileWizardDlg::Run(int item, bool sharedEditable, uint32_t controlMode, uint32_t vendor) {
    // Leaves the busy section in its destructor, so that it ends on every way out of Run,
    // including a refused Prepare. A null section is skipped.
    struct Busy {
        vdkit::ModalSection* section;
        explicit Busy(vdkit::ModalSection* s) : section(s) {
            if (section) section->enter();
        }
        ~Busy() {
            if (section) section->leave();
        }
    } busy(env_.busy);
    if (!Prepare(item, sharedEditable, controlMode, vendor)) return false;
    log_.Info("Wizard Open");
    const int result = exec();
    log_.Info("Wizard Close(%d)", result);
    return result == QDialog::Accepted;
}

// Makes one page visible; index must be below kWizPageCount, as it is not checked here. With load
// false the controls keep what they show.
void CProfileWizardDlg::showPage(uint32_t index, bool load) {
    for (CWizardPage* page : pages_) page->hide();
    CWizardPage* page = pages_[index];
    page->show();
    page->raise();
    // Runs after the page is shown, since several pages move the focus to one of their controls in
    // Load.
    if (load) page->Load();
    updateButtons();
}

// Takes both states from the wizard, so it must run after the wizard has moved to the new page.
void CProfileWizardDlg::updateButtons() {
    if (QAbstractButton* back = button(kBack)) back->setEnabled(wizard_.BackEnabled());
    if (QAbstractButton* next = button(kNext)) next->setText(env_.context.strings.text(wizard_.NextLabel()));
}

void CProfileWizardDlg::OnNext() {
    const uint32_t current = wizard_.CurrentPage();
    // The summary page has nothing to save and counts as saved. On the other pages Save writes the
    // records first, because Next works from them and from this result.
    const bool saved = current == kWizPageSummary || pages_[current]->Save();
    const CProfileWizard::Step step = wizard_.Next(saved);
    switch (step.kind) {
    case CProfileWizard::Step::Kind::Stay: return;
    // Calls done directly, because accept() is overridden to do nothing and would leave the dialog
    // open.
    case CProfileWizard::Step::Kind::Finished: done(QDialog::Accepted); return;
    case CProfileWizard::Step::Kind::Show: showPage(step.page, step.page != kWizPageNetType); return;
    }
}

// Saves nothing from the page being left. The earlier page is loaded again from the work records.
void CProfileWizardDlg::OnBack() { showPage(wizard_.Back(), true); }

}  // namespace vddialogs
