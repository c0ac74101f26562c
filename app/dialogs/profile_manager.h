#pragma once
// The profile manager: the shared and personal profiles of the work copy in a tree, the page of
// the selected item beside it, validated when the user leaves it, and both lists written back to
// the work copy on OK. The logic is CProfileManagerLogic; this window draws and forwards.
#include <QDialog>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include "app/dialogs/id_image_list.h"
#include "app/dialogs/profile_manager_logic.h"
#include "app/dialogs/profile_pages.h"
#include "app/dialogs/security_pages.h"
#include "app/main/connection_manager.h"
#include "app/main/program.h"

class QPushButton;
class QStackedLayout;

namespace vddialogs {

// A tree whose user can be kept from leaving the current item: a click or a key that would move
// the selection asks first. Selections made by the program are not asked about.
class CPageTree : public QTreeWidget {
public:
    explicit CPageTree(QWidget* parent = nullptr) : QTreeWidget(parent) {}
    std::function<bool(QTreeWidgetItem* next)> allowChange;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString&) override {}

private:
    bool allowed(const QModelIndex& next);
};

struct ProfileManagerEnv {
    const vdkit::ResourcePackage& resources;
    const SecurityContext& context;
    IProfileStoreApi& store;
    CLogFile& log;
    const vdmain::CBitmapGroupList& symbols;
    uint32_t maxItems = 20;
    bool ipPageShown = true;
    // The export and import dialogs; empty: the buttons do nothing more.
    std::function<void(QWidget* owner)> runExport;
    // True when the import ended with OK; vendorMode set when the user agreed to vendor mode.
    std::function<bool(QWidget* owner, bool& vendorMode)> runImport;
};

class CProfileManagerDlg : public QDialog, public IProfilePageHost {
public:
    enum : unsigned { kDialog = 156, kTree = 1245, kPlace = 1039, kUp = 1211, kDown = 1046, kOk = 1, kCancel = 2 };
    CProfileManagerDlg(const ProfileManagerEnv& env, uint32_t preselect, QWidget* parent = nullptr);
    ~CProfileManagerDlg() override;

    void SetControlMode(uint32_t controlMode, uint32_t vendor, bool sharedEditable);
    // The opening step; false when the work copy could not be read (the dialog ends with 0).
    bool Open();

    CProfileManagerLogic& logic() { return logic_; }
    CPageTree* tree() const { return tree_; }
    QWidget* currentPage() const;
    uint32_t currentCode() const { return current_; }
    QTreeWidgetItem* itemOf(uint32_t code) const;
    QPushButton* button(unsigned id) const;
    CProfileGeneralPage& generalPage() { return *general_; }
    CSsidPage& ssidPage() { return *ssid_; }
    CIpSettingsPage& ipPage() { return *ip_; }
    CSecurityPage& securityPage() { return *security_; }
    CWepKeyPage& wepPage() { return *wep_; }
    CProfileEapPage& eapPage() { return *eap_; }
    CProfileRootPage& rootPage() { return *root_; }

    void BuildTree();
    void SelectProfile(uint32_t id);
    void SelectRoot(uint32_t kind);
    void OnUp();
    void OnDown();
    void accept() override;
    void reject() override;

    // IProfilePageHost
    CProfileBook& book() override { return logic_.book(); }
    IProfileStoreApi& store() override { return env_.store; }
    void ProfileRemoved(uint32_t kind) override;
    void RebuildAndSelect(uint32_t id) override;
    void UpdateSecurityItems(uint32_t id) override;
    void RefreshIcons(bool force, uint32_t id) override;
    void SetModified() override { logic_.modified = true; }
    bool ValidateCurrentPage() override;
    bool SaveAllProfiles() override { return logic_.SaveAllProfiles(); }
    void RunExport() override;
    void RunImport() override;

private:
    bool OnSelChanging(QTreeWidgetItem* next);
    void OnSelChanged(QTreeWidgetItem* item);
    // The shown page validates as when it is left for next (a page code of the same profile, or 0).
    bool validatePage(uint32_t code, uint32_t next, bool renameItem);
    void showPage(uint32_t code);
    void selectProgrammatically(QTreeWidgetItem* item);
    void updateOrderButtons();
    void addItems(QTreeWidgetItem* parent, const std::vector<TreeItem>& items);
    QIcon image(uint32_t id) const;
    void move(bool up);

    const ProfileManagerEnv& env_;
    CProfileManagerLogic logic_;
    ProfilePageEnv pageEnv_;
    CIdImageList images_;
    uint32_t preselect_ = 0;
    uint32_t current_ = 0;
    bool programChange_ = false;
    CPageTree* tree_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    // The pages, children of the placeholder.
    CWepKeyPage* wep_ = nullptr;
    CProfileEapPage* eap_ = nullptr;
    CSecurityPage* security_ = nullptr;
    CIpSettingsPage* ip_ = nullptr;
    CProfileGeneralPage* general_ = nullptr;
    CSsidPage* ssid_ = nullptr;
    CProfileRootPage* root_ = nullptr;
};

// The network library's calls of the security dialogs.
class CLibrarySecurityApi final : public ISecurityApi {
public:
    uint32_t IsInvalidProfile(uint32_t flags) override;
    uint32_t IsSimInstall() override;
    uint32_t GetPacList(uint32_t* count, PAC_ENTRY* entries) override;
};

// The manager behind the connection manager's editor: runs it modally over the program's window
// on the libraries as they are.
class CProfileManagerEditor final : public vdmain::IProfileEditor {
public:
    explicit CProfileManagerEditor(const vdmain::ProfileEditorParts& parts);
    bool Run(const vdmain::ProfileEditorRequest& request) override;

private:
    vdmain::ProfileEditorParts parts_;
    CLibraryProfileStore store_;
    CLibrarySecurityApi security_;
    vdmain::CBitmapGroupList symbols_;
};
std::unique_ptr<vdmain::IProfileEditor> makeProfileManagerEditor(const vdmain::ProfileEditorParts& parts);

}  // namespace vddialogs
