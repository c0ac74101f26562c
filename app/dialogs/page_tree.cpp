/*
 * Builds option pages from dialog layouts and shows one at a time as the tree's selection moves.
 * PageCreateAt has to run first: it marks the page as created, and InsertPage refuses a page
 * without that mark. The tree keeps pairs of item and page, and a change of the current item, by a
 * click or by a failed Apply, goes through onSelectionChanging, which swaps the visible page.
 * Changes travel the other way, as a message from the page to its parent widget.
 */
#include "app/dialogs/page_tree.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

#include "app/kit/bitmap_button.h"
#include "app/kit/resource_package.h"
#include "app/kit/window_bridge.h"

namespace vddialogs {

namespace {
constexpr unsigned kButtonStrip = 233;

// Qt stacks override cursors, so each one set needs its own restore. The destructor gives it on
// early returns too, and an ApplyPage nested in ApplyAllPages leaves the outer cursor in place.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
}  // namespace

COptionPage::COptionPage(QWidget* parent) : vdmain::CSettingPage(parent) {
    // A page is a child of its dialog, never a window of its own.
    setWindowFlags(Qt::Widget);
}

void COptionPage::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape: event->accept(); return;
    // Enter is the holding dialog's: it presses that dialog's default button.
    case Qt::Key_Return:
    case Qt::Key_Enter: event->ignore(); return;
    default: vdmain::CSettingPage::keyPressEvent(event); return;
    }
}

bool PageCreateAt(COptionPage* page, const vdkit::ResourcePackage& package, unsigned templateId, QPoint position,
                  QWidget* parent) {
    if (!page || page->created_) return false;
    page->setParent(parent, Qt::Widget);
    // From 0x200001C1 the low half 0x01C1, layout 449, is loaded. After a failure the page is
    // already a child of parent, but IsWindow() stays false.
    if (!package.loadDialog(templateId & 0xFFFF, page)) return false;
    // Set before OnInitDialog, so the page already counts as a window while it binds its controls.
    page->created_ = true;
    setDialogHelpId(page, templateId & 0xFFFF);
    page->OnInitDialog();
    page->resize(page->sizeHint());
    page->move(position);
    page->raise();
    page->hide();
    return true;
}

vdkit::WidgetFactory imageButtons(const vdkit::ResourcePackage& package, std::vector<unsigned> ids) {
    // The factory keeps a reference to package, which has to outlive it; the ids are held by
    // value.
    return [&package, ids = std::move(ids)](const QString&, const QString& name, QWidget* parent) -> QWidget* {
        if (std::find(ids.begin(), ids.end(), name.toUInt()) == ids.end()) return nullptr;
        auto* button = new vdkit::CBitmapButtonEx(package, kButtonStrip, QSize(99, 22), vdkit::kMaskColour,
                                                  vdkit::CBitmapButtonEx::Caption::Smooth, parent);
        button->showCaption(true);
        return button;
    };
}

void PageNotifyModified(QWidget* page) {
    if (!page || !page->parentWidget()) return;
    vdkit::WindowMessageEvent event(kPageModifiedMessage, 0, 0);
    // sendEvent returns after the event has been delivered, which is why the event can live on the
    // stack.
    QCoreApplication::sendEvent(page->parentWidget(), &event);
}

CPageTreeCtrl::CPageTreeCtrl(const vdkit::IStrings& strings, QWidget* parent) : QTreeWidget(parent), strings_(strings) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { onSelectionChanging(item); });
}

QTreeWidgetItem* CPageTreeCtrl::insertItem(uint32_t textId, int image, QTreeWidgetItem* parent,
                                           QTreeWidgetItem* after) {
    auto* item = new QTreeWidgetItem(QStringList{strings_.text(textId)});
    if (image >= 0 && image < images_.size()) item->setIcon(0, images_[image]);
    if (parent) {
        // With `after` at index 2 the new item goes to 3. An `after` that is not under this parent
        // has index -1, so the new item goes to the front.
        const int at = after ? parent->indexOfChild(after) + 1 : parent->childCount();
        parent->insertChild(at, item);
    } else {
        const int at = after ? indexOfTopLevelItem(after) + 1 : topLevelItemCount();
        insertTopLevelItem(at, item);
    }
    return item;
}

QTreeWidgetItem* CPageTreeCtrl::InsertPage(uint32_t textId, int image, COptionPage* page, QTreeWidgetItem* parent,
                                           QTreeWidgetItem* after) {
    if (!page || !page->IsWindow()) return nullptr;
    QTreeWidgetItem* item = insertItem(textId, image, parent, after);
    // Appended even when `after` put the item higher up in the tree, so a page inserted late is
    // applied late.
    pages_.emplace_back(item, page);
    page->tree_ = this;
    return item;
}

QTreeWidgetItem* CPageTreeCtrl::InsertGroup(uint32_t textId, int image, QTreeWidgetItem* parent) {
    return insertItem(textId, image, parent, nullptr);
}

COptionPage* CPageTreeCtrl::pageOf(const QTreeWidgetItem* item) const {
    const auto it = std::find_if(pages_.begin(), pages_.end(), [item](const auto& p) { return p.first == item; });
    return it == pages_.end() ? nullptr : it->second;
}

QTreeWidgetItem* CPageTreeCtrl::itemOf(const COptionPage* page) const {
    const auto it = std::find_if(pages_.begin(), pages_.end(), [page](const auto& p) { return p.second == page; });
    return it == pages_.end() ? nullptr : it->first;
}

void CPageTreeCtrl::onSelectionChanging(QTreeWidgetItem* item) {
    COptionPage* next = pageOf(item);
    if (current_ && current_->IsWindow()) current_->hide();
    // Selecting a group, or nothing, ends with no page shown.
    current_ = nullptr;
    if (next && next->IsWindow()) {
        next->show();
        next->raise();
        current_ = next;
    }
}

bool CPageTreeCtrl::IsAnyPageModified() {
    if (current_ && current_->IsModified()) return true;
    return std::any_of(pages_.begin(), pages_.end(),
                       [this](const auto& p) { return p.second != current_ && p.second->IsModified(); });
}

bool CPageTreeCtrl::ApplyAllPages() {
    WaitCursor cursor;
    for (const auto& [item, page] : pages_) {
        // Taken before Apply, because a page may call ApplyPage for another one, and a failure
        // there moves the selection. Pages applied earlier in the loop are not rolled back.
        QTreeWidgetItem* before = currentItem();
        if (page->Apply()) continue;
        // A page that applied another page first leaves that one shown when it failed.
        if (currentItem() == before) setCurrentItem(item);
        return false;
    }
    return true;
}

bool CPageTreeCtrl::ApplyPage(COptionPage* page) {
    WaitCursor cursor;
    QTreeWidgetItem* item = itemOf(page);
    if (!item || page->Apply()) return true;
    setCurrentItem(item);
    return false;
}

void CPageTreeCtrl::FitWidthToItems() {
    const int width = sizeHintForColumn(0) + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    // With a column hint of 180, a frame of 1 and a scroll bar of 17 the width is 199: a minimum
    // of 150 rises to it, one of 250 stays.
    setMinimumWidth(std::max(minimumWidth(), width));
    setMaximumWidth(std::max(maximumWidth(), width));
}

}  // namespace vddialogs
