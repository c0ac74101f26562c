/*
 * Builds the options dialog from its template, decides which pages the user may see, and keeps the
 * tree, the page area and the Apply button in step. OnInitDialog must read the adapter and
 * protection state before it creates the pages, and the tree comes last because it looks the
 * created pages up in pages_. Pages report edits by a window message that updates Apply, and both
 * Apply and OK hand the work to the tree's ApplyAllPages.
 */
#include "app/dialogs/options_dialog.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include "app/dialogs/general_pages.h"
#include "app/dialogs/settings_password.h"
#include "app/kit/resource_package.h"
#include "app/kit/window_bridge.h"
#include "app/main/error_presentation.h"
#include "platform/text/text.h"

namespace vddialogs {

using vdmain::AdaptorStatus;

namespace {
// The position here is the image number in optionTree(): image 0 is icon 423 and image 3 is icon
// 424.
constexpr unsigned kTreeIcons[] = {423, 426, 425, 424};
}  // namespace

const std::vector<OptionTreeRow>& optionTree() {
    // A parent must stand before its children, since InitTree builds the tree in one pass and
    // looks up the parent's item as it goes.
    static const std::vector<OptionTreeRow> rows = {
        {kItemVersion, 0, 0, 297},
        {kItemGeneral, 1, kItemVersion, 298},
        {kItemAutoImport, 1, kItemVersion, 0},
        {kItemProtect, 1, kItemVersion, 190},
        {kItemAdapterInfo, 2, 0, 295},
        {kItemAdapterControl, 3, kItemAdapterInfo, 299},
        {kItemBand, 3, kItemAdapterInfo, 300},
        {kItemParameters, 3, kItemAdapterInfo, 425},
        {kItemCcx, 3, kItemAdapterInfo, 428},
    };
    return rows;
}

std::vector<uint32_t> plannedPages(const PageFacts& facts) {
    // For an administrator without restrictions, no card gives 800, 801 and 803. With the radio
    // off and both bands supported, 810 and 812 follow, but not 811, 813 or 814.
    const bool allowed = facts.administrator && !facts.editRestricted && facts.passState != kPassCancelled;
    std::vector<uint32_t> pages{kItemVersion};
    if (allowed) pages.insert(pages.end(), {kItemGeneral, kItemProtect});
    if (facts.status == AdaptorStatus::NoCard) return pages;
    pages.push_back(kItemAdapterInfo);
    const bool radioOn = facts.status != AdaptorStatus::WaveOff;
    if (allowed && radioOn) pages.push_back(kItemAdapterControl);
    // The band page needs both sides, and one bit of kRadioBG is enough for its side: 0x101
    // qualifies, 0x001 or 0x110 alone does not.
    if ((facts.supportedBands & kRadioA) != 0 && (facts.supportedBands & kRadioBG) != 0) pages.push_back(kItemBand);
    if (allowed && radioOn) pages.insert(pages.end(), {kItemParameters, kItemCcx});
    return pages;
}

COptionDlg::COptionDlg(OptionContext& context, QWidget* parent) : QDialog(parent), context_(context) {
    new CDialogHelp(this, kHelpId, context_.contextHelp);
}

// Defined here because destroying the unique_ptr members needs the full page types, which the
// header only declares.
COptionDlg::~COptionDlg() = default;

COptionPage* COptionDlg::page(uint32_t item) const {
    const auto it = pages_.find(item);
    return it == pages_.end() ? nullptr : it->second;
}

void COptionDlg::OnInitDialog() {
    // exec() calls this again after a caller has done so itself, and a second run would build the
    // controls and pages twice.
    if (initialised_) return;
    initialised_ = true;
    const vdkit::ResourcePackage& package = context_.package;
    const vdkit::WidgetFactory buttons = imageButtons(package, {kApply, 1, 2});
    const vdkit::WidgetFactory factory = [this, &buttons](const QString& className, const QString& name,
                                                          QWidget* parent) -> QWidget* {
        if (name.toUInt() == kTree) return new CPageTreeCtrl(context_.strings, parent);
        return buttons(className, name, parent);
    };
    QWidget* content = package.loadDialog(kTemplate, this, factory);
    if (content) {
        tree_ = content->findChild<CPageTreeCtrl*>(QString::number(kTree));
        placeholder_ = content->findChild<QWidget*>(QString::number(kPlaceholder));
        // The pages are not inside the placeholder, so eventFilter() watches it and moves them
        // along with it.
        if (placeholder_) placeholder_->installEventFilter(this);
        apply_ = content->findChild<QAbstractButton*>(QString::number(kApply));
        if (apply_) connect(apply_, &QAbstractButton::clicked, this, &COptionDlg::OnApply);
        if (auto* ok = content->findChild<QAbstractButton*>(QStringLiteral("1")))
            connect(ok, &QAbstractButton::clicked, this, &COptionDlg::accept);
        if (auto* cancel = content->findChild<QAbstractButton*>(QStringLiteral("2")))
            connect(cancel, &QAbstractButton::clicked, this, &COptionDlg::reject);
        // With autoDefault off, a push button does not become the one that Enter presses just by
        // having the focus.
        for (QAbstractButton* b : content->findChildren<QAbstractButton*>())
            if (auto* push = qobject_cast<QPushButton*>(b)) push->setAutoDefault(false);
    }
    // Without a tree in the layout a hidden one is made, so that InitTree, updateApply and accept
    // can use tree_ without a test.
    if (!tree_) {
        tree_ = new CPageTreeCtrl(context_.strings, this);
        tree_->hide();
    }
    // This fills radio_ and protect_, and CreatePages reads both: the bands decide on the band
    // page, and the general page takes the protection settings.
    LoadAdapterState();
    CreatePages();
    InitTree();
    if (apply_) {
        // The focus moves on first, as a disabled button cannot keep it.
        if (apply_->hasFocus()) focusNextChild();
        apply_->setEnabled(false);
    }
    placePages();
}

int COptionDlg::exec() {
    // The controls must exist before adjustSize() can measure them.
    OnInitDialog();
    if (QWidget* owner = parentWidget()) {
        adjustSize();
        // Centres the dialog on its owner: with the owner's centre at (500, 400) and a dialog of
        // 300 by 200, whose own centre is (149, 99), the top left corner goes to (351, 301).
        move(owner->frameGeometry().center() - rect().center());
    }
    return QDialog::exec();
}

void COptionDlg::LoadAdapterState() {
    const vdmain::ADAPTER_ID adapter = context_.model.GetAdapterId();
    if (adapter.status != uint32_t(AdaptorStatus::NoCard)) {
        // The call fills a local copy, so a failure leaves radio_ at zero, and with no supported
        // bands the band page is not planned.
        RadioModes read;
        const uint32_t status = context_.model.CallLibrary([&] {
            return context_.api.GetVendorRadioMode(adapter.name, adapter.vendor, &read.supported, &read.current);
        });
        if (status != 0) context_.presenter.ShowErrorMessage(status, kMsgRadioMode);
        else radio_ = read;
    }
    LoadProtectInfo();
}

void COptionDlg::LoadProtectInfo() {
    // Made whatever the user's rights are, because CGeneralPage is built with this page and its
    // settings even when neither is shown.
    protect_ = std::make_unique<CProtectPage>(context_);
    protect_->settings().Load();
}

bool COptionDlg::createPage(COptionPage* page, uint32_t item) {
    const auto row = std::find_if(optionTree().begin(), optionTree().end(),
                                  [item](const OptionTreeRow& r) { return r.item == item; });
    if (!page || row == optionTree().end()) return false;
    const QPoint at = placeholder_ ? placeholder_->pos() : QPoint(0, 0);
    if (!PageCreateAt(page, context_.package, row->pageTemplate, at, this)) return false;
    // A page is entered only after its creation succeeded, so page() answers null for the others
    // and placePages() does not touch them.
    pages_[item] = page;
    return true;
}

void COptionDlg::CreatePages() {
    const vdmain::ADAPTER_ID adapter = context_.model.GetAdapterId();
    const PageFacts facts{context_.api.IsAdministrator() != 0,
                          context_.model.IsRestricted(vdmain::CNetworkModel::kRestrictEditing), context_.passState,
                          AdaptorStatus(adapter.status), radio_.supported};
    const std::vector<uint32_t> planned = plannedPages(facts);
    const auto wanted = [&planned](uint32_t item) {
        return std::find(planned.begin(), planned.end(), item) != planned.end();
    };
    version_ = std::make_unique<CVersionPage>(context_.package);
    createPage(version_.get(), kItemVersion);
    // The object is made in any case, but createPage() gives it its controls and its place in
    // pages_ only when it is planned.
    general_ = std::make_unique<CGeneralPage>(context_, protect_->settings(), protect_.get());
    if (wanted(kItemGeneral)) createPage(general_.get(), kItemGeneral);
    if (wanted(kItemProtect)) createPage(protect_.get(), kItemProtect);
    CreateAdapterPages(planned);
}

void COptionDlg::InitTree() {
    QList<QIcon> icons;
    for (unsigned id : kTreeIcons) icons.append(context_.package.icon(id));
    tree_->setImages(icons);
    tree_->setIconSize(QSize(16, 16));
    tree_->clear();
    std::map<uint32_t, QTreeWidgetItem*> items;
    for (const OptionTreeRow& row : optionTree()) {
        QTreeWidgetItem* parent = row.parent ? items[row.parent] : nullptr;
        // items[] answers null for a parent that got no tree item, and the row is then left out:
        // without an item for 810, the rows 811 to 814 are skipped too.
        if (row.parent && !parent) continue;
        if (QTreeWidgetItem* item = tree_->InsertPage(row.item, row.image, page(row.item), parent))
            items[row.item] = item;
    }
    if (QTreeWidgetItem* version = items[kItemVersion]) {
        version->setExpanded(true);
        tree_->setCurrentItem(version);
    }
    if (QTreeWidgetItem* adapter = items[kItemAdapterInfo]) adapter->setExpanded(true);
    tree_->FitWidthToItems();
}

void COptionDlg::updateApply() {
    if (apply_) apply_->setEnabled(tree_->IsAnyPageModified());
}

void COptionDlg::OnApply() {
    // The result is not needed here, as the dialog stays open either way and updateApply() asks
    // the pages what is still modified.
    tree_->ApplyAllPages();
    updateApply();
}

void COptionDlg::accept() {
    // OK closes the dialog only when the pages were applied; otherwise it stays open and Apply is
    // set anew from what is still modified.
    if (tree_->ApplyAllPages()) {
        QDialog::accept();
        return;
    }
    updateApply();
}

void COptionDlg::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject on Esc, so the key is taken here and not passed on.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool COptionDlg::event(QEvent* event) {
    if (event->type() == vdkit::WindowMessageEvent::typeOf(kPageModifiedMessage)) {
        // The type test above makes the cast valid. Before OnInitDialog there is no Apply button
        // or tree to update, yet the message still counts as handled.
        static_cast<vdkit::WindowMessageEvent*>(event)->setResult(0);
        if (initialised_) updateApply();
        return true;
    }
    return QDialog::event(event);
}

void COptionDlg::placePages() {
    if (!placeholder_) return;
    QSize size(0, 0);
    // The area takes the largest width and height among the pages, so hints of 300 by 200 and 250
    // by 260 give 300 by 260, and it need not change when another page is selected.
    for (const auto& [item, p] : pages_) size = size.expandedTo(p->sizeHint());
    placeholder_->setMinimumSize(size);
    // The placeholder may lie deeper in the layout, so its corner is mapped to the dialog's
    // coordinates, in which the pages are placed.
    const QRect at(placeholder_->mapTo(this, QPoint(0, 0)), placeholder_->size());
    for (const auto& [item, p] : pages_) p->setGeometry(at);
}

bool COptionDlg::eventFilter(QObject* watched, QEvent* event) {
    // setMinimumSize() in placePages() can resize the placeholder and lead back here; this
    // settles, because the same minimum set again changes nothing.
    if (watched == placeholder_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) placePages();
    return QDialog::eventFilter(watched, event);
}

void COptionDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Placed again, since showing the dialog can activate its layout and move the placeholder.
    placePages();
}

}  // namespace vddialogs
