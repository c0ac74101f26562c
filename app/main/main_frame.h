#pragma once
// The list-mode frame's window: menu bar, toolbar, two-pane status bar and the splitter whose
// panes the network list and the status view take. It draws and forwards; CMainFrameLogic decides.
#include <QMainWindow>
#include <QSize>

#include <functional>
#include <memory>

#include "app/kit/interrupt.h"
#include "app/main/application.h"
#include "app/main/bar_state.h"
#include "app/main/frame_logic.h"

class QLabel;
class QSplitter;
class QToolBar;
class QMenu;

namespace vdkit {
class HelpSystem;
class ResourcePackage;
class TimerBridge;
}  // namespace vdkit

namespace vdmain {

class CAnimationRunner;
class CMainList;
class CStatusView;
class IListApi;
class IListCommands;
struct ListWidgets;
class CWidgetOwner;
class PackageClips;

struct FrameParts {
    const vdkit::ResourcePackage& package;
    CNetworkModel& model;
    IFrameCommands& commands;
    CBusyLock& busy;
    CErrorPresenter& presenter;
    CLogFile& log;
    vdkit::CInterrupt& interrupt;
    BarStateStore& bars;
    WindowPlacement& placement;
    CMainFrameLogic::Intervals intervals;
    uint32_t disable5G;
};

class CMainFrame final : public QMainWindow, public FrameView {
public:
    static constexpr uint16_t kToolbarId = 0xE800, kMenuBarId = 0xE810;
    static constexpr unsigned kFrameResource = 128;
    static constexpr uint32_t kAppExit = 57665;
    static constexpr uint32_t kHelpFailed = 0xF107;  // "failed to launch help"
    static constexpr QSize kDefaultSize{1000, 520};

    explicit CMainFrame(FrameParts parts, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CMainFrameLogic& logic() { return *logic_; }
    QToolBar* toolbar() const { return toolbar_; }
    QSplitter* splitter() const { return splitter_; }
    QLabel* messagePane() const { return message_; }
    QLabel* indicatorPane() const { return indicator_; }
    const QList<QAction*>& commandActions() const { return actions_; }
    QAction* action(uint32_t command) const;
    // Enable and check states of every action from the logic.
    void updateCommands();
    int32_t textOption() const { return textOption_; }
    void setTextOption(int32_t option);
    ToolbarState toolbarState() const;
    void applyToolbar(const ToolbarState& state);
    // The buttons chosen in the customisation dialog, laid out in their default groups.
    void applyCustomized(const ToolbarState& chosen);

    void LoadWindowSettings();
    void SaveWindowSettings();
    // Interrupts and joins the workers; the frame's end does it too.
    void stopWorkers();
    // Replace the splitter's placeholders.
    void setPanes(QWidget* list, QWidget* status);
    // The network list and the status view as the panes, their signals and commands wired.
    void buildListPanes(const ListWidgets& services);
    CMainList* networkList() const { return list_; }
    CStatusView* statusView() const { return status_; }
    // A command of the menus, the toolbar or the list's row menu: the list's own first.
    void onCommand(uint32_t command);

    // FrameView.
    int selectedIndex() const override;
    std::vector<int> selectedIndexes() const override;
    uint32_t bandMode() const override;
    uint32_t supportedBands() const override;
    uint32_t viewMode() const override;
    bool grouped() const override;
    void setStatusText(const QString& text) override;
    void refreshViews() override;
    void startSearch(uint32_t minimumMs, bool silent) override;
    void startConnect(int index, bool reconnect) override;
    void setTimer(uint32_t id, int32_t ms) override;
    void setDeviceNotification(bool on) override { notification_ = on; }
    void refreshConnectionRows() override;
    void rereadBands() override;
    void emptyList() override;
    void setBandsLocked(bool locked) override;
    void customizeToolbar() override;
    void showAbout() override;
    void showHelp() override;
    void runSimpleMode() override {
        if (simpleMode_) simpleMode_();
    }
    // What the Simple Mode command runs.
    void setSimpleMode(std::function<void()> run) { simpleMode_ = std::move(run); }
    void writeInfoReport() override;
    void setVendorBand(uint32_t bandMode, bool radioOff) override;
    void notifyAgent(uint32_t code, uint32_t value) override;
    void setToolbarShown(bool shown) override;
    void setStatusBarShown(bool shown) override;
    void showConnectionStatus() override;
    void showTargetNetwork(int index) override;

    bool deviceNotification() const { return notification_; }
    void setSelectedIndex(int index) { selected_ = index; }

    // The bars' context menu: lock the toolbars, show the toolbar.
    QMenu* createPopupMenu() override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void rebuildAdapterMenu();
    QMenu* buildMenu(const QList<vdkit::MenuEntry>& entries, QMenu* into);
    QAction* commandAction(uint32_t command, const QString& text);
    bool listCommand(uint32_t command);
    void rebuildAfterWait();
    void fitStatusPane();
    void applyRebar(const RebarState& state);
    RebarState collectRebar() const;

    FrameParts parts_;
    std::unique_ptr<CMainFrameLogic> logic_;
    std::unique_ptr<vdkit::TimerBridge> timers_;
    std::unique_ptr<PackageClips> clips_;
    std::unique_ptr<CWidgetOwner> owner_;
    std::unique_ptr<CAnimationRunner> runner_;
    std::unique_ptr<vdkit::HelpSystem> help_;  // made when help is first asked for
    QToolBar* toolbar_ = nullptr;
    QMenu* adapterMenu_ = nullptr;
    QSplitter* splitter_ = nullptr;
    CMainList* list_ = nullptr;
    CStatusView* status_ = nullptr;
    IListApi* listApi_ = nullptr;
    IListCommands* listCommands_ = nullptr;
    const IStrings* strings_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* indicator_ = nullptr;
    QList<QAction*> actions_;
    QList<uint32_t> defaultButtons_;
    QList<uint32_t> defaultLayout_;  // 0: separator
    int32_t textOption_ = kDefaultTextOption;
    int detail_ = int(vdkit::kDefaultDetailWidth);
    int selected_ = -1;
    uint32_t bandMode_ = kBandB | kBandG;
    bool notification_ = false;
    bool workersStopped_ = false;
    bool countDue_ = false;  // a search's wait ends with the count of networks
    std::function<void()> simpleMode_;
};

}  // namespace vdmain
