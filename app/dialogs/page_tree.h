#pragma once
// Setting pages shown beside a tree: the option page base, the tree that binds its items to
// pages, and the helpers that pages and the dialogs holding them share.
#include <QPoint>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "app/dialogs/dialog_help.h"
#include "app/kit/program_ui.h"
#include "app/kit/resource_package.h"
#include "app/main/small_controls.h"

namespace vddialogs {

class CPageTreeCtrl;

// The message a page sends its holder on every change.
inline constexpr uint32_t kPageModifiedMessage = 0x400 + 208;

// A page of the options dialog. It exists as a window only once PageCreateAt made it; a page
// without a window gets no tree item and none of its operations run.
class COptionPage : public vdmain::CSettingPage {
public:
    explicit COptionPage(QWidget* parent = nullptr);

    // The page holds changes not yet applied.
    virtual bool IsModified() = 0;
    // The changes were stored, or there were none; false keeps the dialog open on this page.
    virtual bool Apply() = 0;

    bool IsWindow() const { return created_; }
    CPageTreeCtrl* ownerTree() const { return tree_; }

protected:
    // Runs once the page's layout is loaded; binds the controls.
    virtual void OnInitDialog() {}
    // Esc is left to the control that has the focus, so it never closes a page; Enter goes on
    // to the dialog that holds the page.
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class CPageTreeCtrl;
    friend bool PageCreateAt(COptionPage*, const vdkit::ResourcePackage&, unsigned, QPoint, QWidget*);
    CPageTreeCtrl* tree_ = nullptr;
    bool created_ = false;
};

// Loads the page's layout (the low 16 bits of templateId) as a child of parent, moves it to
// position, puts it on top and hides it. False when the layout is missing.
bool PageCreateAt(COptionPage* page, const vdkit::ResourcePackage& package, unsigned templateId, QPoint position,
                  QWidget* parent);

// The control of a loaded layout by its numeric id; null when missing or of another class.
template <class Control>
Control* control(const QWidget* in, unsigned id) {
    return in ? in->findChild<Control*>(QString::number(id)) : nullptr;
}

// Makes the controls with the given ids bitmap buttons of the main program's strip.
vdkit::WidgetFactory imageButtons(const vdkit::ResourcePackage& package, std::vector<unsigned> ids);

// Sends the page-modified message (both parameters 0) to the page's parent.
void PageNotifyModified(QWidget* page);

// The tree of an options dialog: each item may show a page; selecting an item shows its page.
// The pages belong to the dialog; the tree only refers to them.
class CPageTreeCtrl : public QTreeWidget {
public:
    explicit CPageTreeCtrl(const vdkit::IStrings& strings, QWidget* parent = nullptr);

    void setImages(QList<QIcon> images) { images_ = std::move(images); }

    // An item with string textId under parent (null: the root level), after `after` (null: at the
    // end), mapped to page. Null when page has no window.
    QTreeWidgetItem* InsertPage(uint32_t textId, int image, COptionPage* page, QTreeWidgetItem* parent = nullptr,
                                QTreeWidgetItem* after = nullptr);
    // An item with no page (a group).
    QTreeWidgetItem* InsertGroup(uint32_t textId, int image, QTreeWidgetItem* parent = nullptr);

    // The shown page first, then the others in the map's order.
    bool IsAnyPageModified();
    // Every mapped page in the map's order; the first that fails is shown and ends the run.
    bool ApplyAllPages();
    // A page that is not in the map is not applied and counts as applied.
    bool ApplyPage(COptionPage* page);

    // Widens the tree, when it must, so that its open items are not cut off.
    void FitWidthToItems();

    COptionPage* currentPage() const { return current_; }
    COptionPage* pageOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* itemOf(const COptionPage* page) const;

    // Set by pages whose change the dialog's opener must act on.
    uint32_t settingsChanged() const { return settingsChanged_; }
    void setSettingsChanged(uint32_t value) { settingsChanged_ = value; }

private:
    QTreeWidgetItem* insertItem(uint32_t textId, int image, QTreeWidgetItem* parent, QTreeWidgetItem* after);
    void onSelectionChanging(QTreeWidgetItem* item);

    const vdkit::IStrings& strings_;
    QList<QIcon> images_;
    // In insertion order, which is the map's order.
    std::vector<std::pair<QTreeWidgetItem*, COptionPage*>> pages_;
    COptionPage* current_ = nullptr;
    uint32_t settingsChanged_ = 0;
};

}  // namespace vddialogs
