#pragma once
// The list-mode frame as logic: which commands are enabled and checked, what each does, the menu
// fix-ups, the adapter menu, and the monitoring across timers, suspend, resume and device
// removal. The widget (main_frame.h) draws the bars and forwards input here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QList>
#include <QString>

#include "app/kit/menu_description.h"
#include "app/kit/program_ui.h"
#include "app/main/busy_section.h"
#include "app/main/frame_commands.h"
#include "app/main/monitor_state.h"
#include "app/main/network_model.h"
#include "app/main/settings_dialogs.h"

class CLogFile;

namespace vdmain {

class CBusyLock;
using vdkit::IMessageBox;
using vdkit::IStrings;

namespace cmd {
inline constexpr uint32_t kAddProfile = 32804, kEditProfiles = 32805, kSearch = 32807, kSimpleMode = 32814,
                          kLockToolbars = 32815, kCustomizeToolbar = 32816, kDeleteProfiles = 32820, kConnect = 32825,
                          kRadioOff = 32832, kRadioOn = 32833, kConnectionStatus = 32835, kOptions = 32836,
                          kInfoReport = 32837, kBandOn = 32838, kBandOff = 32839, kTargetNetwork = 32842,
                          kSelectColumns = 32817, kGroupToggle = 32828, kAdapterFirst = 40000, kAdapterLast = 40002,
                          kAbout = 57664, kHelp = 57670, kViewToolbar = 59392, kViewStatusBar = 59393;
}  // namespace cmd

// Band bits of the adapter's band mask and band mode.
inline constexpr uint32_t kBandA = 0x001, kBandB = 0x010, kBandG = 0x100;

// What the enable states look at.
struct FrameState {
    AdaptorStatus status = AdaptorStatus::NoCard;
    bool radioUsable = false;
    bool selectedHasProfile = false;
    bool selectedHasScan = false;
    bool selectedIsLinked = false;
    bool editRestricted = false;
    bool switchRestricted = false;
    bool linkedAdhoc = false;
    bool supportsA = false;
    uint32_t bandMode = 0;  // kBandA | kBandB | kBandG
    bool bandsLocked = false;
    bool toolbarShown = true;
    bool statusBarShown = true;
    uint32_t viewMode = kViewAll;
    bool grouped = false;
};

bool commandEnabled(uint32_t id, const FrameState& state);
std::optional<bool> commandChecked(uint32_t id, const FrameState& state);

// Removes the 5 GHz commands and the item at position 4 of menu 1 when disable5G is 0.
void fixFrameMenu(QList<vdkit::MenuEntry>& menus, uint32_t disable5G);

struct AdapterMenuItem {
    uint32_t command;
    QString text;
    bool enabled;
    bool checked;
};
// The adapter submenu: "---" disabled for none, else "&%d %s" per adapter with '&' doubled.
std::vector<AdapterMenuItem> adapterMenu(const std::vector<AdapterName>& adapters, std::string_view selected);

// What the frame's commands and monitoring do to the window and the rest of the program.
class FrameView {
public:
    virtual ~FrameView() = default;
    virtual int selectedIndex() const = 0;
    virtual std::vector<int> selectedIndexes() const = 0;
    virtual uint32_t bandMode() const = 0;
    virtual uint32_t supportedBands() const = 0;
    virtual uint32_t viewMode() const = 0;
    virtual bool grouped() const = 0;
    virtual void setStatusText(const QString& text) = 0;
    virtual void refreshViews() = 0;  // redraw, the list's refresh (which refreshes the model), the status view
    virtual void startSearch(uint32_t minimumMs, bool silent) = 0;
    virtual void startConnect(int index, bool reconnect) = 0;
    virtual void setTimer(uint32_t id, int32_t ms) = 0;  // 0: kill
    virtual void setDeviceNotification(bool on) = 0;
    virtual void refreshConnectionRows() = 0;
    virtual void rereadBands() = 0;
    virtual void emptyList() = 0;
    virtual void setBandsLocked(bool locked) = 0;
    virtual void customizeToolbar() = 0;
    virtual void showAbout() = 0;
    virtual void showHelp() = 0;
    virtual void runSimpleMode() = 0;
    virtual void writeInfoReport() = 0;
    virtual void setVendorBand(uint32_t bandMode, bool radioOff) = 0;
    virtual void notifyAgent(uint32_t code, uint32_t value) = 0;
    virtual void setToolbarShown(bool shown) = 0;
    virtual void setStatusBarShown(bool shown) = 0;
    virtual void showConnectionStatus() = 0;
    virtual void showTargetNetwork(int index) = 0;
};

class CMainFrameLogic : private MonitorActions, public MonitoredWindow {
public:
    struct Intervals {
        int32_t refreshMs = 2000;
        int32_t allRefreshMs = 30000;
    };

    CMainFrameLogic(CNetworkModel& model, IFrameCommands& commands, FrameView& view, CBusyLock& busy,
                    CErrorPresenter& presenter, CLogFile& log, Intervals intervals, uint32_t disable5G);

    FrameState state() const;
    bool isEnabled(uint32_t id) const { return commandEnabled(id, state()); }
    void onCommand(uint32_t id);

    // Monitoring.
    void StartTimers(bool recheck);
    void StopTimers();
    void UpdateEnable(bool on);
    void CheckLink(bool recheck);
    void onTimer(uint32_t id);
    void onSuspend(uint32_t event);  // PBT_APMSUSPEND 4, PBT_APMRESUMECRITICAL 6
    void onAgentResume();
    void onDeviceRemoved();
    void SetRadio(bool on);
    // The selected item: connect, or reconnect when it is the linked one.
    void ConnectSelected();
    CMonitorState::Status timerStatus() const { return monitor_.status(); }

    void setBandsLocked(bool locked) { bandsLocked_ = locked; }
    bool bandsLocked() const { return bandsLocked_; }
    void setBarsShown(bool toolbar, bool statusBar) {
        toolbarShown_ = toolbar;
        statusBarShown_ = statusBar;
    }
    QString indicatorText() const;
    // The options command's dialog; none: the command only logs.
    void setSettingsDialogs(ISettingsDialogs* dialogs) { settingsDialogs_ = dialogs; }

    // The busy section's view of the frame.
    void pauseMonitoring() override { StopTimers(); }
    void resumeMonitoring(bool recheck) override { StartTimers(recheck); }
    void startSearch() override { view_.startSearch(0, false); }

private:
    void killLinkCheck() override;
    void armLinkCheck() override;
    void checkLink() override;
    void setMonitoring(bool on) override { UpdateEnable(on); }
    void refreshViews() override { view_.refreshViews(); }

    void search();
    void bandChange(bool on);
    void selectAdapter(uint32_t id);
    QString text(uint32_t id) const;

    CNetworkModel& model_;
    IFrameCommands& commands_;
    FrameView& view_;
    CBusyLock& busy_;
    CErrorPresenter& presenter_;
    CLogFile& log_;
    Intervals intervals_;
    uint32_t disable5G_;
    CMonitorState monitor_;
    bool bandsLocked_ = false;
    bool toolbarShown_ = true;
    bool statusBarShown_ = true;
    ISettingsDialogs* settingsDialogs_ = nullptr;
};

}  // namespace vdmain
