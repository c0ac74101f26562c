#pragma once
// The options dialog: setting pages chosen by the user's rights, the settings lock and the
// adapter's state, selected by a tree on the left; Apply and OK apply every page.
#include <QDialog>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "app/dialogs/options_context.h"
#include "app/dialogs/page_tree.h"
#include "app/main/network_model.h"

class QAbstractButton;

namespace vddialogs {

class CGeneralPage;
class CProtectPage;
class CVersionPage;
struct AdapterPages;
struct AdapterPagesDeleter {
    void operator()(AdapterPages* pages) const;
};

enum OptionItem : uint32_t {
    kItemVersion = 800,
    kItemGeneral = 801,
    kItemAutoImport = 802,
    kItemProtect = 803,
    kItemAdapterInfo = 810,
    kItemAdapterControl = 811,
    kItemBand = 812,
    kItemParameters = 813,
    kItemCcx = 814,
};

// One row of the tree: its item (text id), image, parent item (0: root) and page template.
struct OptionTreeRow {
    uint32_t item;
    int image;
    uint32_t parent;
    unsigned pageTemplate;
};
// In table order.
const std::vector<OptionTreeRow>& optionTree();

// The band bits of the radio-mode masks.
inline constexpr uint32_t kRadioA = 0x001, kRadioBG = 0x110;

struct PageFacts {
    bool administrator = false;
    bool editRestricted = false;  // the network model is restricted for profile editing
    uint32_t passState = kPassNotAsked;
    vdmain::AdaptorStatus status = vdmain::AdaptorStatus::NoCard;
    uint32_t supportedBands = 0;
};
// The pages to create, as their tree items in table order. The auto-import page is never one.
std::vector<uint32_t> plannedPages(const PageFacts& facts);

struct RadioModes {
    uint32_t supported = 0;
    uint32_t current = 0;
};

class COptionDlg final : public QDialog {
public:
    enum Id : unsigned {
        kTemplate = 415,
        kApply = 12321,
        kTree = 1038,
        kPlaceholder = 1186,
        kWhiteText = 1171,
        kMsgRadioMode = 2558,
        kHelpId = 415,
    };

    COptionDlg(OptionContext& context, QWidget* parent = nullptr);
    ~COptionDlg() override;

    // Loads the layout, the adapter's state, the pages and the tree; exec() does it when not done.
    void OnInitDialog();
    int exec() override;

    void OnApply();
    void accept() override;
    // Esc is left to the control that has the focus; Cancel and the close box still reject.
    void keyPressEvent(QKeyEvent* event) override;

    CPageTreeCtrl* tree() const { return tree_; }
    QAbstractButton* applyButton() const { return apply_; }
    COptionPage* page(uint32_t item) const;
    const RadioModes& radioModes() const { return radio_; }
    CProtectPage* protectPage() const { return protect_.get(); }
    // The opener rebuilds its views when a page reported a change of the settings.
    bool settingsChanged() const { return tree_ && tree_->settingsChanged() != 0; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LoadAdapterState();
    void LoadProtectInfo();
    void CreatePages();
    // The adapter's pages of the plan (items 810 to 814), made by adapter_option_pages.cpp.
    void CreateAdapterPages(const std::vector<uint32_t>& planned);
    bool createPage(COptionPage* page, uint32_t item);
    void InitTree();
    void updateApply();
    void placePages();

    OptionContext& context_;
    QAbstractButton* apply_ = nullptr;
    QWidget* placeholder_ = nullptr;
    CPageTreeCtrl* tree_ = nullptr;
    RadioModes radio_;
    std::unique_ptr<CVersionPage> version_;
    std::unique_ptr<CGeneralPage> general_;
    std::unique_ptr<CProtectPage> protect_;
    std::unique_ptr<AdapterPages, AdapterPagesDeleter> adapter_;
    std::map<uint32_t, COptionPage*> pages_;
    bool initialised_ = false;
};

}  // namespace vddialogs
