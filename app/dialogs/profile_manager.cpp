/*
 * Runs the profile manager dialog: a tree of profiles and their settings pages on one side, a
 * stack of page widgets on the other. CPageTree asks OnSelChanging before the selection moves,
 * which validates the page being left; OnSelChanged then loads and shows the new one. current_
 * holds the code of the shown item, and programChange_ silences both handlers while the code
 * itself changes the tree. Rules about profiles, order and duplicates are left to logic_, whose
 * book the pages share. CProfileManagerEditor wires up the environment and must call
 * SetControlMode before Open, and Open before exec.
 */
#include "app/dialogs/profile_manager.h"

#include "app/dialogs/dialog_help.h"
#include "app/dialogs/profile_file_dialogs.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedLayout>

#include "common/log_file.h"
#include "common/settings.h"
#include "netmgmt/vdlannet.h"
#include "platform/text/text.h"

namespace vddialogs {

// Tree.

bool CPageTree::allowed(const QModelIndex& next) {
    // An invalid target or the current item needs no question, as the selection would not move.
    if (!next.isValid() || next == currentIndex() || !allowChange) return true;
    return allowChange(itemFromIndex(next));
}

// The question is put before the base class sees the click. Qt's currentItemChanged signal comes
// too late to refuse a move, so a refused click is swallowed here.
void CPageTree::mousePressEvent(QMouseEvent* event) {
    const QModelIndex target = indexAt(event->position().toPoint());
    // A click on an item's expand mark leaves the selection where it is.
    if (target.isValid() && visualRect(target).contains(event->position().toPoint()) && !allowed(target)) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CPageTree::mouseMoveEvent(QMouseEvent* event) {
    // Dragging over the items would select them without asking.
    if (event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void CPageTree::keyPressEvent(QKeyEvent* event) {
    // Empty means the key does not move the cursor. A plain CursorAction could not say so, because
    // MoveUp is its zero value.
    std::optional<CursorAction> action;
    switch (event->key()) {
    case Qt::Key_Up: action = MoveUp; break;
    case Qt::Key_Down: action = MoveDown; break;
    case Qt::Key_Left: action = MoveLeft; break;
    case Qt::Key_Right: action = MoveRight; break;
    case Qt::Key_Home: action = MoveHome; break;
    case Qt::Key_End: action = MoveEnd; break;
    case Qt::Key_PageUp: action = MovePageUp; break;
    case Qt::Key_PageDown: action = MovePageDown; break;
    default: break;
    }
    // moveCursor works out where the key would lead, so the move can be refused before the base
    // class carries it out.
    if (action && !allowed(moveCursor(*action, event->modifiers()))) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// Dialog.

namespace {

constexpr uint32_t kCaptionColour = 0x826A2D;
constexpr unsigned kFirstCaption = 1135, kSecondCaption = 1137;

}  // namespace

// Only loads the dialog and connects its buttons; the pages, images and tree contents follow in
// Open, which can fail and say so.
CProfileManagerDlg::CProfileManagerDlg(const ProfileManagerEnv& env, uint32_t preselect, QWidget* parent)
    : QDialog(parent),
      env_(env),
      logic_(env.store, env.context, env.log),
      pageEnv_{env.resources, env.context, *this, env.symbols},
      images_(env.resources),
      preselect_(preselect) {
    new CDialogHelp(this, kDialog, env.context.help);
    env.resources.loadDialog(kDialog, this, [](const QString& className, const QString& name, QWidget* p) -> QWidget* {
        // The tree must be made as a CPageTree, because the findChild below looks for that type
        // and Open fails without it.
        if (className == QLatin1String("QTreeWidget") && name.toUInt() == kTree) return new CPageTree(p);
        return nullptr;
    });
    tree_ = findChild<CPageTree*>(QString::number(kTree));
    logic_.book().maxItems = env.maxItems;
    logic_.ipPageShown = env.ipPageShown;
    for (unsigned id : {kFirstCaption, kSecondCaption}) {
        if (auto* caption = findChild<QLabel*>(QString::number(id))) {
            QPalette p = caption->palette();
            p.setColor(QPalette::Window, vdmain::colorOf(kCaptionColour));
            p.setColor(QPalette::WindowText, Qt::white);
            caption->setPalette(p);
            // Without automatic filling a label does not paint its Window colour, and the white
            // text would stand on the normal background.
            caption->setAutoFillBackground(true);
        }
    }
    if (QPushButton* ok = button(kOk)) {
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &CProfileManagerDlg::accept);
    }
    if (QPushButton* cancel = button(kCancel))
        connect(cancel, &QPushButton::clicked, this, &CProfileManagerDlg::reject);
    if (QPushButton* up = button(kUp)) connect(up, &QPushButton::clicked, this, &CProfileManagerDlg::OnUp);
    if (QPushButton* down = button(kDown)) connect(down, &QPushButton::clicked, this, &CProfileManagerDlg::OnDown);
}

CProfileManagerDlg::~CProfileManagerDlg() = default;

// Controls are found by their decimal id as object name. The result is null if the dialog has no
// such button, so callers test it.
QPushButton* CProfileManagerDlg::button(unsigned id) const { return findChild<QPushButton*>(QString::number(id)); }

void CProfileManagerDlg::SetControlMode(uint32_t controlMode, uint32_t vendor, bool sharedEditable) {
    logic_.SetControlMode(controlMode, vendor, sharedEditable);
}

QIcon CProfileManagerDlg::image(uint32_t id) const { return QIcon(images_.image(images_.Find(uint16_t(id)))); }

// Profiles come first, then images, pages and the tree, because building the tree needs both the
// records and the icons, and selecting an item needs the pages. False means the dialog must not be
// run.
bool CProfileManagerDlg::Open() {
    if (!logic_.LoadAllProfiles()) return false;
    logic_.book().sso = env_.store.IsSsoInstall();
    for (uint16_t id : {264, 265, 266, 269, 272, 271, 270, 268}) images_.AddBitmap(id);
    for (uint16_t id : {421, 422, 420}) images_.AddIcon(id);
    // Profile icons have consecutive ids; the loop adds them until AddIcon refuses one, so its
    // body is empty.
    for (uint16_t id = uint16_t(kIconFirstProfile); images_.AddIcon(id); ++id) {
    }
    images_.AddIcon(uint16_t(kIconUnusable));
    if (!tree_) return false;
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setIconSize(QSize(CIdImageList::kImageSize, CIdImageList::kImageSize));
    // Installed before the tree has items, so no move by the user can go unasked.
    tree_->allowChange = [this](QTreeWidgetItem* next) { return OnSelChanging(next); };
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { OnSelChanged(item); });

    QWidget* place = findChild<QWidget*>(QString::number(kPlace));
    if (!place) return false;
    stack_ = new QStackedLayout(place);
    stack_->setContentsMargins(0, 0, 0, 0);
    root_ = new CProfileRootPage(pageEnv_, place);
    general_ = new CProfileGeneralPage(pageEnv_, place);
    ssid_ = new CSsidPage(pageEnv_, place);
    ip_ = new CIpSettingsPage(pageEnv_, place);
    wep_ = new CWepKeyPage(pageEnv_, place);
    eap_ = new CProfileEapPage(pageEnv_, place);
    // The security page holds on to the WEP and EAP pages by reference, so those two have to exist
    // first.
    security_ = new CSecurityPage(pageEnv_, *wep_, *eap_, place);
    for (QWidget* page : std::initializer_list<QWidget*>{root_, general_, ssid_, ip_, security_, eap_, wep_})
        stack_->addWidget(page);

    BuildTree();
    // The preselected profile is used once. It is selected only if its general item is in the
    // tree; otherwise the first top-level item is shown.
    const uint32_t preselect = preselect_;
    preselect_ = 0;
    if (preselect != 0 &&
        itemOf(itemCode(kPageGeneral, inMachineStore(preselect) ? kGroupCodeShared : kGroupCodePersonal, preselect))) {
        SelectProfile(preselect);
    } else if (tree_->topLevelItemCount() > 0) {
        selectProgrammatically(tree_->topLevelItem(0));
    }
    return true;
}

// Adds the items depth first, with a null parent meaning the top level. A text id of 0 means the
// item shows its own name, such as a profile's.
void CProfileManagerDlg::addItems(QTreeWidgetItem* parent, const std::vector<TreeItem>& items) {
    for (const TreeItem& item : items) {
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
        node->setText(0, item.textId != 0 ? env_.context.strings.text(item.textId) : item.name);
        node->setIcon(0, image(item.image));
        node->setData(0, Qt::UserRole, QVariant::fromValue(item.code));
        // The image id is stored beside the code because a QIcon cannot be asked for it later;
        // RefreshIcons compares it with kIconUnusable.
        node->setData(0, Qt::UserRole + 1, QVariant::fromValue(item.image));
        addItems(node, item.children);
        // Only top-level items open by themselves; deeper ones stay closed until the user or
        // UpdateSecurityItems expands them.
        if (!parent) node->setExpanded(true);
    }
}

// clear() deletes the items and can report a new current item, so the handlers are silenced. Each
// caller has to select something afterwards.
void CProfileManagerDlg::BuildTree() {
    programChange_ = true;
    tree_->clear();
    // With 0 here the next selection validates no page, which matters as the old item may belong
    // to a removed profile, and it always loads its page afresh.
    current_ = 0;
    addItems(nullptr, logic_.BuildTree());
    programChange_ = false;
}

QTreeWidgetItem* CProfileManagerDlg::itemOf(uint32_t code) const {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toUInt() == code) return *it;
    return nullptr;
}

// Moves the selection without validating the page being left. The signal is ignored while the flag
// is set, so OnSelChanged is called by hand, but only if the item differs from the shown one.
void CProfileManagerDlg::selectProgrammatically(QTreeWidgetItem* item) {
    programChange_ = true;
    tree_->setCurrentItem(item);
    programChange_ = false;
    if (item && item->data(0, Qt::UserRole).toUInt() != current_) OnSelChanged(item);
}

// Item codes carry only the low 16 bits of a profile id, so 0x10005 is searched for as 5. The
// selection stays as it is when nothing matches.
void CProfileManagerDlg::SelectProfile(uint32_t id) {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        const uint32_t code = (*it)->data(0, Qt::UserRole).toUInt();
        if (pageOf(code) == kPageGeneral && idOf(code) == (id & 0xFFFF)) {
            selectProgrammatically(*it);
            return;
        }
    }
}

// Accepts a profile kind or a finished item code: a value that is none of the three kinds is
// looked up unchanged.
void CProfileManagerDlg::SelectRoot(uint32_t kind) {
    uint32_t code = kind;
    switch (kind) {
    case kKindShared: code = kSharedRootCode; break;
    case kKindPersonal: code = kPersonalRootCode; break;
    case kKindLocal: code = kLocalRootCode; break;
    default: break;
    }
    if (QTreeWidgetItem* item = itemOf(code)) selectProgrammatically(item);
}

QWidget* CProfileManagerDlg::currentPage() const { return stack_ ? stack_->currentWidget() : nullptr; }

// Saves and checks the page that code belongs to. next is the page of the same profile to be shown
// after it, or 0 when the profile is being left. Root pages and codes without a profile have
// nothing to check.
bool CProfileManagerDlg::validatePage(uint32_t code, uint32_t next, bool renameItem) {
    const uint32_t id = logic_.profileOf(code);
    if (pageOf(code) == kPageRoot || id == 0) return true;
    switch (pageOf(code)) {
    case kPageSecurity:
        if (!security_->Validate(id, next)) return false;
        break;
    case kPageEap:
        if (!eap_->Validate(id, next)) return false;
        break;
    case kPageWep:
        if (!wep_->Validate(id, next)) return false;
        break;
    case kPageSsid:
        if (!ssid_->Validate(id)) return false;
        break;
    case kPageIp:
        if (!ip_->Save(book().security(id)->ip)) return false;
        break;
    case kPageGeneral:
        if (!general_->Save(id)) return false;
        if (renameItem) {
            if (QTreeWidgetItem* item = itemOf(code)) {
                // The general page may have changed the name or the icon, so the item is brought
                // up to date in place, without rebuilding the tree.
                item->setText(0, QString::fromLocal8Bit(platform::fieldText(book().basic(id)->name)));
                item->setIcon(0, image(logic_.iconOf(id)));
                item->setData(0, Qt::UserRole + 1, QVariant::fromValue(logic_.iconOf(id)));
            }
        }
        break;
    default: break;
    }
    logic_.RefreshFlags(id);
    // The control mode is checked only on leaving the profile. Going from its general page to its
    // SSID page passes a non-zero next and skips the check, so a half-finished profile can be
    // completed.
    return next != 0 || logic_.CheckControlMode(id);
}

// Returns false to keep the selection where it is. Locked groups are turned away first, before the
// current page is touched.
bool CProfileManagerDlg::OnSelChanging(QTreeWidgetItem* next) {
    if (programChange_ || !next) return true;
    const uint32_t code = next->data(0, Qt::UserRole).toUInt();
    if (!book().sharedEditable && pageOf(code) != kPageRoot &&
        (groupOf(code) == kGroupCodeLocal || groupOf(code) == kGroupCodeShared)) {
        showMessage(env_.context, CProfileManagerLogic::kMsgSharedLocked);
        return false;
    }
    if (current_ == 0) return true;
    const uint32_t previous = current_;
    // Same group and same id mean the same profile, and only then is the next page passed on;
    // otherwise validatePage gets 0 and checks the whole profile.
    const bool sameProfile = pageOf(previous) != kPageRoot && pageOf(code) != kPageRoot &&
                             groupOf(code) == groupOf(previous) && idOf(code) == idOf(previous);
    const uint32_t nextPage = sameProfile ? pageOf(code) : 0;
    if (!validatePage(previous, nextPage, true)) return false;
    if (pageOf(previous) != kPageRoot) {
        // The edit may have ended or caused a clash with another profile, so duplicates are worked
        // out before the icons are read again.
        logic_.CheckDuplicates();
        RefreshIcons(false, logic_.profileOf(previous));
    }
    return true;
}

void CProfileManagerDlg::OnSelChanged(QTreeWidgetItem* item) {
    if (!item || programChange_) return;
    const uint32_t code = item->data(0, Qt::UserRole).toUInt();
    if (code == 0 || code == current_) return;
    const uint32_t id = logic_.profileOf(code);
    // The EAP page makes no sense while 802.1X is off. current_ still names the shown page, so
    // going back to its item reloads nothing and keeps the edits.
    if (pageOf(code) == kPageEap && id != 0 && book().security(id)->eap.ieee8021x == 0) {
        showMessage(env_.context, CProfileManagerLogic::kMsg8021xOff);
        selectProgrammatically(itemOf(current_));
        return;
    }
    showPage(code);
}

// Each page is loaded from the book before it becomes visible, so it does not flash the values of
// another profile.
void CProfileManagerDlg::showPage(uint32_t code) {
    const uint32_t id = logic_.profileOf(code);
    QWidget* page = root_;
    switch (pageOf(code)) {
    case kPageGeneral:
        general_->Load(id);
        page = general_;
        break;
    case kPageSsid:
        ssid_->Show(id);
        page = ssid_;
        break;
    case kPageIp:
        ip_->Load(book().security(id)->ip);
        page = ip_;
        break;
    case kPageSecurity:
        security_->Show(id);
        page = security_;
        break;
    case kPageEap:
        eap_->Load(id);
        page = eap_;
        break;
    case kPageWep:
        wep_->Load(id);
        page = wep_;
        break;
    // Shifting the group back by 16 bits gives the root's code without page and id: group 2
    // becomes 0x20000.
    default: root_->ShowRoot(groupOf(code) << 16); break;
    }
    // Has to be set before updateOrderButtons, which decides by current_.
    current_ = code;
    stack_->setCurrentWidget(page);
    updateOrderButtons();
}

void CProfileManagerDlg::updateOrderButtons() {
    const OrderButtons buttons = logic_.orderButtons(current_);
    if (QPushButton* up = button(kUp)) up->setEnabled(buttons.up);
    if (QPushButton* down = button(kDown)) down->setEnabled(buttons.down);
}

// Moves the profile of the shown item, then rebuilds the tree and selects its general item,
// whichever of its pages was open. Nothing changes if validation or the move itself fails.
void CProfileManagerDlg::move(bool up) {
    const uint32_t code = current_;
    const uint32_t id = logic_.profileOf(code);
    if (id == 0) return;
    // The shown page keeps its edits: it validates before the tree is rebuilt.
    if (!validatePage(code, pageOf(code), false)) return;
    if (!(up ? logic_.MoveUp(code) : logic_.MoveDown(code))) return;
    RebuildAndSelect(id);
}

void CProfileManagerDlg::OnUp() { move(true); }
void CProfileManagerDlg::OnDown() { move(false); }

// The rebuild resets current_, so the page of the removed profile is not validated. If the root of
// that kind is no longer in the tree, the first top-level item is shown instead.
void CProfileManagerDlg::ProfileRemoved(uint32_t kind) {
    BuildTree();
    SelectRoot(kind);
    if (current_ == 0 || pageOf(current_) != kPageRoot) {
        if (tree_->topLevelItemCount() > 0) selectProgrammatically(tree_->topLevelItem(0));
    }
    tree_->setFocus();
}

void CProfileManagerDlg::RebuildAndSelect(uint32_t id) {
    BuildTree();
    SelectProfile(id);
}

// Replaces the child below the security item after a change of the security settings. Both groups
// are tried, and the one without this profile is skipped.
void CProfileManagerDlg::UpdateSecurityItems(uint32_t id) {
    for (uint32_t group : {kGroupCodeShared, kGroupCodePersonal}) {
        QTreeWidgetItem* security = itemOf(itemCode(kPageSecurity, group, id));
        if (!security) continue;
        // takeChildren hands over ownership, so the detached items have to be deleted here.
        for (QTreeWidgetItem* child : security->takeChildren()) delete child;
        const uint32_t page = logic_.securityChild(logic_.profileOf(itemCode(kPageSecurity, group, id)));
        // 0 means that the present settings need no further page, and the item stays without a
        // child.
        if (page == 0) continue;
        TreeItem item{
            itemCode(page, group, id), page == kPageEap ? 179u : 180u, {}, page == kPageEap ? 271u : 270u, {}};
        addItems(security, {item});
        security->setExpanded(true);
    }
}

// Without force only items now marked as unusable are looked at again, so marks can disappear but
// no new ones are set. An id of 0 covers all profiles.
void CProfileManagerDlg::RefreshIcons(bool force, uint32_t id) {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        const uint32_t code = (*it)->data(0, Qt::UserRole).toUInt();
        if (pageOf(code) != kPageGeneral) continue;
        const uint32_t profile = logic_.profileOf(code);
        if (id != 0 && (profile & 0xFFFF) != (id & 0xFFFF)) continue;
        if (!force && (*it)->data(0, Qt::UserRole + 1).toUInt() != kIconUnusable) continue;
        const uint32_t icon = logic_.iconOf(profile);
        (*it)->setIcon(0, image(icon));
        (*it)->setData(0, Qt::UserRole + 1, QVariant::fromValue(icon));
    }
}

// Passing 0 as the next page makes this a full check, the same as on leaving the profile.
bool CProfileManagerDlg::ValidateCurrentPage() {
    if (current_ == 0) return true;
    return validatePage(current_, 0, false);
}

void CProfileManagerDlg::RunExport() {
    if (env_.runExport) env_.runExport(this);
}

// The import writes to the work copy behind the book's back, so the profiles are read again. The
// agreed vendor mode is set before the conversion, which follows the book's control mode.
void CProfileManagerDlg::RunImport() {
    bool vendorMode = false;
    if (!env_.runImport || !env_.runImport(this, vendorMode)) return;
    logic_.LoadAllProfiles();
    if (vendorMode) book().controlMode = book().vendor;
    logic_.ConvertAllProfiles();
    logic_.modified = true;
    BuildTree();
    if (tree_->topLevelItemCount() > 0) selectProgrammatically(tree_->topLevelItem(0));
}

// The shown page is saved first, so that the duplicate check sees its last edits. All icons are
// refreshed before OkChecks, and the user sees the marked profiles if the dialog stays open.
void CProfileManagerDlg::accept() {
    if (!ValidateCurrentPage()) return;
    const uint32_t duplicates = logic_.CheckDuplicates();
    RefreshIcons(true, 0);
    if (logic_.OkChecks(duplicates)) QDialog::accept();
}

// QDialog also sends Escape and the window's close button through here, so they get the same
// question as Cancel.
void CProfileManagerDlg::reject() {
    if (logic_.CancelAllowed()) QDialog::reject();
}

uint32_t CLibrarySecurityApi::IsInvalidProfile(uint32_t flags) { return ::IsInvalidProfile(flags); }
uint32_t CLibrarySecurityApi::IsSimInstall() { return ::IsSimInstall(); }
uint32_t CLibrarySecurityApi::GetPacList(uint32_t* count, PAC_ENTRY* entries) { return ::GetPacList(count, entries); }

CProfileManagerEditor::CProfileManagerEditor(const vdmain::ProfileEditorParts& parts) : parts_(parts) {
    loadProfileSymbols(parts.package, symbols_);
}

// Builds the environment on the stack before the dialog, so it is destroyed after it and
// references to it stay good while the dialog runs.
bool CProfileManagerEditor::Run(const vdmain::ProfileEditorRequest& request) {
    const SecurityContext context{security_,      parts_.strings,
                                  parts_.box,     parts_.vendorModeUsable && parts_.vendorModeUsable(request.vendor),
                                  request.vendor, parts_.contextHelp};
    PROTECT_INFO protect{};
    // The IP page is shown when the protection settings cannot be read, or when their applyIp is
    // set.
    const bool ipPage = ::GetProtectInfo(&protect) != 0 || protect.applyIp != 0;
    ProfileManagerEnv env{parts_.package, context, store_, parts_.log, symbols_, parts_.maxItems, ipPage, {}, {}};
    bindProfileFileDialogs(env, parts_.strings, parts_.box, parts_.log);
    CProfileManagerDlg dialog(env, request.profileId, parts_.parent ? parts_.parent() : nullptr);
    // The mode and the right to edit shared profiles have to be known before Open loads the
    // profiles and builds the tree.
    dialog.SetControlMode(request.controlMode, request.vendor, request.administrator);
    if (!dialog.Open()) return true;
    // Only Cancel discards the work copy.
    return dialog.exec() != QDialog::Rejected;
}

std::unique_ptr<vdmain::IProfileEditor> makeProfileManagerEditor(const vdmain::ProfileEditorParts& parts) {
    return std::make_unique<CProfileManagerEditor>(parts);
}

}  // namespace vddialogs
