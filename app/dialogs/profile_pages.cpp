/*
 * Builds the profile manager's pages from packaged dialog layouts and moves values between their
 * widgets and the manager's records. Widgets are looked up by numeric resource id through helpers
 * of the base page, which tolerate a control that is absent. Loading copies a record into the
 * widgets; saving hands their values to a rule function that checks and stores them, and a message
 * id other than 0 is shown to the user. The general page's click handlers act on the profile given
 * to the last Load, so Load has to come first. Moving, removing, importing and exporting profiles
 * end in calls to the host, which also supplies the book of profiles.
 */
#include "app/dialogs/profile_pages.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include "app/dialogs/dialog_help.h"
#include "app/dialogs/ip_address_ctrl.h"
#include "app/dialogs/state_image_list.h"
#include "platform/text/text.h"

namespace vddialogs {

namespace {

constexpr unsigned kPagePattern = 195;
constexpr uint32_t kRootCaptionColour = 0xAABF55;
constexpr uint32_t kStrInfrastructure = 193, kStrAdhoc = 194, kStrFirstSymbol = 5001;

// Refuses any text whose stored form would be longer than the field allows.
class ByteLimit final : public QValidator {
public:
    ByteLimit(int bytes, QObject* parent) : QValidator(parent), bytes_(bytes) {}
    // Answers Invalid instead of Intermediate, so the line edit drops typing or pasting that
    // passes the limit. Bytes are counted, not characters: in a double-byte code page 16 two-byte
    // characters already fill a 32-byte field.
    State validate(QString& input, int&) const override {
        return recordText(input).size() <= size_t(bytes_) ? Acceptable : Invalid;
    }

private:
    int bytes_;
};

}  // namespace

void loadProfileSymbols(const vdkit::ResourcePackage& resources, vdmain::CBitmapGroupList& symbols) {
    constexpr uint32_t kPerSymbol = 4;
    symbols.LoadGroups(resources, 5001, kPerSymbol);
    if (symbols.GetGroupCount() > 0) return;
    for (unsigned id = 5301;; ++id) {
        const QIcon icon = resources.icon(id);
        if (icon.isNull()) break;
        const QImage image = icon.pixmap(80, 80).toImage();
        // One icon fills all four images of its group, so group arithmetic stays the same as for
        // real symbols: starting from an empty list, icon 5302 takes images 4 to 7.
        for (uint32_t i = 0; i < kPerSymbol; ++i) symbols.append(image);
    }
    symbols.setPerGroup(kPerSymbol);
}

void limitBytes(QLineEdit* edit, int bytes) {
    if (!edit) return;
    // setValidator does not delete the validator it replaces. The network name page sets a limit
    // at each Show, so old ones would pile up as children of the edit.
    delete edit->validator();
    edit->setValidator(new ByteLimit(bytes, edit));
}

// Uses the local 8-bit encoding, the same one the pages decode with when loading. The byte limit
// and the saved text both pass through here, so they agree on the length.
std::string recordText(const QString& text) { return text.toLocal8Bit().toStdString(); }

// Only a reference to env is kept, so it must outlive the page. The layout is loaded here, before
// a derived constructor's body runs, which is why those bodies can already look up and connect
// controls.
CProfilePage::CProfilePage(const ProfilePageEnv& env, unsigned dialogId, QWidget* parent,
                           const vdkit::WidgetFactory& factory)
    : CSettingPage(parent), env_(env) {
    setWindowFlags(Qt::Widget);
    setDialogHelpId(this, dialogId);
    env.resources.loadDialog(dialogId, this, factory);
    setPageLook(*this, env.resources, kPagePattern);
}

void setPageLook(vdmain::CSettingPage& page, const vdkit::ResourcePackage& resources, unsigned pattern) {
    // The package's patterns are light, so the text keeps the platform's colour.
    page.SetBackground(resources.image(pattern));
}

bool leaveKeyToHolder(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    // Return is the main key and Enter the one on the keypad. An ignored key event is offered to
    // the parent widget.
    case Qt::Key_Return:
    case Qt::Key_Enter: event->ignore(); return true;
    default: return false;
    }
}

QWidget* CProfilePage::control(unsigned id) const { return find<QWidget>(id); }

void CProfilePage::keyPressEvent(QKeyEvent* event) {
    if (!leaveKeyToHolder(event)) CSettingPage::keyPressEvent(event);
}

// Returns false so that a save can end in "message == 0 || fail(message)" and report and refuse in
// one expression.
bool CProfilePage::fail(uint32_t message) const {
    showMessage(env_.context, message);
    return false;
}

void CProfilePage::onClicked(unsigned id, const std::function<void()>& handler) {
    // Qt emits clicked for user action but not for setChecked, so loading a page does not run its
    // handlers. With the page as context, the connection ends when the page is destroyed.
    if (auto* button = find<QAbstractButton>(id)) connect(button, &QAbstractButton::clicked, this, handler);
}

void CProfilePage::setShown(unsigned id, bool shown) {
    if (QWidget* w = control(id)) w->setVisible(shown);
}

void CProfilePage::setEnabled(unsigned id, bool enabled) {
    if (QWidget* w = control(id)) w->setEnabled(enabled);
}

// An absent control reads as unchecked.
bool CProfilePage::checked(unsigned id) const {
    auto* box = find<QAbstractButton>(id);
    return box && box->isChecked();
}

void CProfilePage::setChecked(unsigned id, bool on) {
    if (auto* box = find<QAbstractButton>(id)) box->setChecked(on);
}

QString CProfilePage::text(unsigned id) const {
    if (auto* edit = find<QLineEdit>(id)) return edit->text();
    if (auto* label = find<QLabel>(id)) return label->text();
    return {};
}

void CProfilePage::setText(unsigned id, const QString& text) {
    if (auto* edit = find<QLineEdit>(id)) edit->setText(text);
    else if (auto* label = find<QLabel>(id)) label->setText(text);
}

// General page.

CProfileGeneralPage::CProfileGeneralPage(const ProfilePageEnv& env, QWidget* parent)
    : CProfilePage(env, kDialog, parent, [](const QString& className, const QString& name, QWidget* p) -> QWidget* {
          // The icon list must be created as this class, or the typed lookup in the constructor
          // body would find nothing and the page would have no icons.
          if (className == QLatin1String("QListWidget") && name.toUInt() == kIcons) return new CStateImageListCtrl(p);
          return nullptr;
      }) {
    limitBytes(find<QLineEdit>(kName), kNameBytes);
    icons_ = find<CStateImageListCtrl>(kIcons);
    // Symbol i is named by string 5001 + i, so the third symbol takes string 5003.
    if (icons_)
        icons_->Fill(env.symbols,
                     [&strings = env.context.strings](int i) { return strings.text(kStrFirstSymbol + i); });
    setShown(kLocal, false);
    onClicked(kRemove, [this] { OnRemove(); });
    onClicked(kShared, [this] { OnShared(); });
}

// The id is kept even when no record is found, in which case the widgets stay as they were; the
// handlers look the record up again before acting.
void CProfileGeneralPage::Load(uint32_t id) {
    id_ = id;
    const BASICPROFILE_INFO* basic = book().basic(id);
    if (!basic) return;
    setText(kName, QString::fromLocal8Bit(platform::fieldText(basic->name)));
    if (icons_) icons_->focusItem(int(basic->icon));
    // The record stores the opposite of the check: manual 0 shows as automatic.
    setChecked(kAutomatic, basic->manual == 0);
    const ShareChecks checks = shareChecks(book(), env_.host.store(), id);
    setChecked(kShared, checks.sharedOn);
    setChecked(kLocal, checks.localOn);
    setEnabled(kShared, checks.sharedEnabled);
    setEnabled(kLocal, checks.localEnabled);
    setShown(kShared, checks.visible);
    setShown(kLocal, false);
}

GeneralForm CProfileGeneralPage::form() const {
    return {recordText(text(kName)), icons_ ? icons_->focusedItem() : -1, checked(kAutomatic), checked(kShared),
            checked(kLocal)};
}

// Stores what the widgets show now, so id must be the profile they were loaded from.
bool CProfileGeneralPage::Save(uint32_t id) {
    const uint32_t message = SaveGeneral(book(), id, form());
    return message == 0 || fail(message);
}

void CProfileGeneralPage::OnRemove() {
    const BASICPROFILE_INFO* basic = book().basic(id_);
    if (!basic) return;
    // Read before Remove, after which the record pointer must not be used.
    const uint32_t kind = basic->kind;
    book().Remove(id_);
    env_.host.SetModified();
    env_.host.ProfileRemoved(kind);
}

// Moves the profile between the personal and shared lists. The check has already changed when this
// runs, so it holds the state the user wants.
void CProfileGeneralPage::OnShared() {
    CProfileBook& b = book();
    BASICPROFILE_INFO* basic = b.basic(id_);
    EAP_INFO* ext = b.security(id_);
    if (!basic || !ext) return;
    const bool on = checked(kShared);
    const uint32_t kind = basic->kind;
    // Ticking a personal profile moves it to shared, and unticking a shared or local one moves it
    // to personal. Any other pairing of check and kind is already as wanted and does nothing.
    const bool toShared = on && kind == kKindPersonal;
    const bool toPersonal = !on && (kind == kKindShared || kind == kKindLocal);
    if (!toShared && !toPersonal) return;
    // A refused move puts the check back.
    auto refuse = [&](uint32_t message) {
        // toPersonal means the box was ticked before the click, so its value is the state to
        // restore: a refused move to shared unticks the box again.
        setChecked(kShared, toPersonal);
        if (message != 0) fail(message);
    };
    ProfileOrder& from = toShared ? b.personal : b.shared;
    ProfileOrder& to = toShared ? b.shared : b.personal;
    // Only the receiving list has to have room.
    if (uint32_t(to.size()) >= b.maxItems) return refuse(toShared ? kMsgSharedFull : kMsgPersonalFull);
    if (toShared && env_.host.store().IsShareProfilePossible(basic, ext) == 0) return refuse(kMsgCannotShare);
    // Saving comes before the move, so an invalid name or icon leaves both lists untouched. Save
    // has shown its own message, hence the 0.
    if (!Save(id_)) return refuse(0);
    // The id is appended first and the receiving list then put in order, each list by its own
    // rule.
    std::erase(from, id_);
    to.push_back(id_);
    if (toShared) MoveKind3Last(to, b.basics);
    else MoveAdhocLast(to, b.basics);
    env_.host.RebuildAndSelect(id_);
}

// Network name page.

CSsidPage::CSsidPage(const ProfilePageEnv& env, QWidget* parent) : CProfilePage(env, kDialog, parent) {}

void CSsidPage::Show(uint32_t id) {
    const BASICPROFILE_INFO* basic = book().basic(id);
    if (!basic) return;
    const bool adhoc = basic->adhoc != 0;
    // The limit depends on the network type and is renewed for each profile: 31 bytes for ad hoc,
    // 32 otherwise.
    limitBytes(find<QLineEdit>(kSsid), adhoc ? kAdhocSsidBytes : kSsidBytes);
    setText(kSsid, QString::fromLocal8Bit(platform::fieldText(basic->ssid)));
    setText(kType, env_.context.strings.text(adhoc ? kStrAdhoc : kStrInfrastructure));
}

bool CSsidPage::Validate(uint32_t id) {
    const uint32_t message = ValidateSsid(book(), id, recordText(text(kSsid)));
    return message == 0 || fail(message);
}

// IP settings page.

CIpSettingsPage::CIpSettingsPage(const ProfilePageEnv& env, QWidget* parent)
    : CProfilePage(env, kDialog, parent, [](const QString& className, const QString& name, QWidget* p) -> QWidget* {
          // The layout describes the address fields as plain widgets, so they are told apart by id
          // and created as address controls.
          if (className != QLatin1String("QWidget")) return nullptr;
          switch (name.toUInt()) {
          case kAddress:
          case kMask:
          case kGateway:
          case kDns1:
          case kDns2:
          case kWins1:
          case kWins2: return new CIpAddressCtrlEx(p);
          default: return nullptr;
          }
      }) {
    if (auto* mask = address(kMask)) mask->setLinked(address(kAddress));
    onClicked(kDhcp, [this] { OnDhcp(); });
    onClicked(kDnsAuto, [this] { OnDnsAuto(); });
    onClicked(kWinsAuto, [this] { OnWinsAuto(); });
}

CIpAddressCtrlEx* CIpSettingsPage::address(unsigned id) const { return find<CIpAddressCtrlEx>(id); }

void CIpSettingsPage::showField(unsigned id, const IpField& value) {
    if (auto* a = address(id)) a->setValue(value);
}

// Disabling a field also empties it. Callers that show a value must therefore enable or disable
// first.
void CIpSettingsPage::enableField(unsigned id, bool on) {
    QWidget* field = control(id);
    if (!field) return;
    field->setEnabled(on);
    if (!on) {
        if (auto* a = address(id)) a->clear();
    }
    // A label's buddy may be the field itself or a widget inside it, and both cases have to grey
    // out with the field.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->buddy() == field || (label->buddy() && field->isAncestorOf(label->buddy()))) label->setEnabled(on);
}

void CIpSettingsPage::enableServers(unsigned first, unsigned second, bool on) {
    enableField(first, on);
    enableField(second, on);
}

void CIpSettingsPage::Load(const IP_INFO& ip) {
    const IpForm f = LoadIpForm(ip);
    setEnabled(kDhcp, true);
    setChecked(kDhcp, f.dhcp);
    for (auto [id, value] : {std::pair{kAddress, f.address}, {kMask, f.mask}, {kGateway, f.gateway}}) {
        // State before value: the other order would let a disabled field wipe what was just shown.
        enableField(id, !f.dhcp);
        showField(id, value);
    }
    // Automatic DNS and WINS can be chosen only while DHCP is on.
    setEnabled(kDnsAuto, f.dhcp);
    setEnabled(kWinsAuto, f.dhcp);
    setChecked(kDnsAuto, f.dnsAuto);
    enableServers(kDns1, kDns2, !f.dnsAuto);
    showField(kDns1, f.dns1);
    showField(kDns2, f.dns2);
    setChecked(kWinsAuto, f.winsAuto);
    enableServers(kWins1, kWins2, !f.winsAuto);
    showField(kWins1, f.wins1);
    showField(kWins2, f.wins2);
}

void CIpSettingsPage::OnDhcp() {
    const bool on = checked(kDhcp);
    for (unsigned id : {kAddress, kMask, kGateway}) enableField(id, !on);
    setEnabled(kDnsAuto, on);
    setEnabled(kWinsAuto, on);
    // Without DHCP the servers must be typed in. Unticking the two checks here emits no click, so
    // their fields are enabled explicitly. Switching DHCP on leaves both checks and the server
    // fields as they are.
    if (!on) {
        setChecked(kDnsAuto, false);
        setChecked(kWinsAuto, false);
        enableServers(kDns1, kDns2, true);
        enableServers(kWins1, kWins2, true);
    }
}

void CIpSettingsPage::OnDnsAuto() { enableServers(kDns1, kDns2, !checked(kDnsAuto)); }

void CIpSettingsPage::OnWinsAuto() { enableServers(kWins1, kWins2, !checked(kWinsAuto)); }

IpForm CIpSettingsPage::form() const {
    IpForm f;
    f.dhcp = checked(kDhcp);
    f.dnsAuto = checked(kDnsAuto);
    f.winsAuto = checked(kWinsAuto);
    // Pairs each control id with the form member it fills. A member whose control is absent keeps
    // its -1 octets and so counts as blank.
    const std::pair<unsigned, IpField IpForm::*> fields[] = {{kAddress, &IpForm::address}, {kMask, &IpForm::mask},
                                                             {kGateway, &IpForm::gateway}, {kDns1, &IpForm::dns1},
                                                             {kDns2, &IpForm::dns2},       {kWins1, &IpForm::wins1},
                                                             {kWins2, &IpForm::wins2}};
    for (const auto& [id, member] : fields)
        if (auto* a = address(id)) f.*member = a->value();
    return f;
}

bool CIpSettingsPage::Save(IP_INFO& ip) {
    const uint32_t message = SaveIpForm(form(), ip);
    return message == 0 || fail(message);
}

// Root page.

CProfileRootPage::CProfileRootPage(const ProfilePageEnv& env, QWidget* parent) : CProfilePage(env, kDialog, parent) {
    if (auto* caption = find<QLabel>(kCaption)) {
        QPalette p = caption->palette();
        p.setColor(QPalette::Window, vdmain::colorOf(kRootCaptionColour));
        p.setColor(QPalette::WindowText, Qt::white);
        caption->setPalette(p);
        // A label does not paint its background by default, so without this the Window colour
        // would not show.
        caption->setAutoFillBackground(true);
    }
    onClicked(kExport, [this] { OnExport(); });
    onClicked(kImport, [this] { OnImport(); });
}

void CProfileRootPage::ShowRoot(uint32_t group) {
    group_ = group;
    setText(kCaption, env_.context.strings.text(rootCaption(group)));
    const RootButtons buttons = rootButtons(book(), group);
    // Controls 1266 and 1268 follow the import button, 1267 and 1269 the export button.
    for (unsigned id : {unsigned(kImport), 1266u, 1268u}) setEnabled(id, buttons.import);
    for (unsigned id : {unsigned(kExport), 1267u, 1269u}) setEnabled(id, buttons.exportButton);
}

bool CProfileRootPage::prepare() {
    // Validation comes first because it brings the current page's edits into the records that are
    // then written. Its failure adds no message here; a failed write does.
    if (!env_.host.ValidateCurrentPage()) return false;
    if (!env_.host.SaveAllProfiles()) return fail(kMsgWorkCopyWrite);
    return true;
}

void CProfileRootPage::OnExport() {
    if (prepare()) env_.host.RunExport();
}

void CProfileRootPage::OnImport() {
    if (prepare()) env_.host.RunImport();
}

}  // namespace vddialogs
