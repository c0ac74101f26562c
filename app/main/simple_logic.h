#pragma once
// The simple-mode window as logic: the display order and the wheel's first position, its turns,
// the commands of the window, its symbols and its button bar, the searches and connections under
// the workers, the monitoring (timers, suspend, resume, device removal) and the saved layout. The
// widgets (simple_window.h) draw and forward input here.
//
// Monitoring uses the windows' timer status (monitor_state.h); a resume ends a running check's
// state as in the list-mode frame, so monitoring comes back.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "app/kit/interrupt.h"
#include "app/kit/program_ui.h"
#include "app/main/busy_section.h"
#include "app/main/connection_manager.h"
#include "app/main/frame_commands.h"
#include "app/main/monitor_state.h"
#include "app/main/network_model.h"
#include "app/main/simple_wheel.h"
#include "app/main/simple_workers.h"

class CLogFile;

namespace vdmain {

class CErrorPresenter;

namespace simplecmd {
inline constexpr uint32_t kClose = 1000, kViewToggle = 1001, kForward = 1003, kBack = 1007, kListMode = 1130,
                          kDetails = 32776, kSortFirst = 32779, kSortLast = 32781, kViewFirst = 32782,
                          kViewLast = 32785, kAdd = 32804, kEdit = 32805, kRadio = 32806, kSearch = 32807,
                          kDelete = 32820, kConnect = 32825, kInfoReport = 32837, kAdapterFirst = 40000,
                          kAdapterLast = 40002;
}  // namespace simplecmd

// The options dialog and the settings password, which the options' own code provides.
class ISimpleSettings {
public:
    virtual ~ISimpleSettings() = default;
    virtual void RunOptions() = 0;
    // Runs the password prompt of the start when the protection asks for it and no answer was
    // given in this run.
    virtual void StartupPassword() = 0;
};

// The widgets of the simple-mode window, as the logic drives them.
class SimpleModeView {
public:
    virtual ~SimpleModeView() = default;
    // Symbols, arrows and their items; layout.position holds -1 for a hidden symbol.
    virtual void showWheel(const simple::WheelLayout& layout, const std::vector<int>& order) = 0;
    // One animated step of a turn from first in the direction, before the wheel shows the target.
    virtual void animateTurn(int first, bool forward, const std::vector<int>& order) = 0;
    virtual void setStatusLine(const QString& text, bool invalidate) = 0;
    virtual void setTimer(uint32_t id, int32_t ms) = 0;  // 0 kills it
    virtual void setDeviceNotification(bool on) = 0;
    virtual void rollBar(bool show, bool animate) = 0;
    virtual void rollPanel(bool show, bool animate) = 0;
    virtual void applyShape(bool bar, bool panel) = 0;
    virtual void panelShowNetwork(int index, bool linked) = 0;
    virtual void panelShowMessage(uint32_t text, uint32_t title) = 0;
    // The panel's status refresh: the IP state (nonzero: the address is not usable).
    virtual uint32_t panelRefreshStatus() = 0;
    virtual void setProblemMark(bool on) = 0;
    virtual void updateBarButtons() = 0;
    virtual void beginAnimation(const SearchAnimation& animation) = 0;
    virtual void endAnimation() = 0;
    virtual void redraw() = 0;
    virtual void setWaitCursor(bool on) = 0;
    virtual void writeInfoReport() = 0;
    // Ends the window: -1 hands over to the list mode, 2 ends the program.
    virtual void finish(int result) = 0;
};

struct SimpleParts {
    CNetworkModel& model;
    CConnectionManager& manager;
    ISimpleSettings& settings;
    CErrorPresenter& presenter;
    CBusyLock& busy;
    vdkit::CInterrupt& interrupt;
    CLogFile& log;
    CSimpleWorkers::Post post;  // to the UI thread
    int32_t refreshMs = 2000;
    int32_t allRefreshMs = 30000;
};

class CSimpleModeLogic final : public SimpleModeWindow, public MonitoredWindow, private MonitorActions {
public:
    CSimpleModeLogic(SimpleParts parts, SimpleModeView& view);
    ~CSimpleModeLogic() override;

    // The saved layout: bits 0 and 1 of show.
    void LoadLayout(uint32_t show);
    uint32_t SaveLayout(uint32_t show) const { return simple::showWithPanels(show, barShown_, panelShown_); }
    // OnInitDialog's steps after the widgets exist: the panels, the wheel, the password, the first
    // refresh (first start) or the link check, and the monitoring.
    // offerFirstProfile answers the model index of the profile it made, -1 for none.
    void Start(bool firstStart, const std::function<int()>& offerFirstProfile);
    // WM_DESTROY: stops the workers, and when the list mode takes over, resets the interrupt.
    void Shutdown(bool listModeTakesOver);

    void BuildNetworkOrder();
    void LayoutWheel(bool relayout);
    void RevolveTo(int target);
    bool Rescan();  // a failed refresh leaves the wheel hidden
    void RefreshAll();
    bool RefreshLink(bool recheck);
    int ShowNetworkCount();
    int FindProfilePosition(uint32_t profileId) const;

    bool StartTimers(bool recheck);
    void StopTimers();
    void UpdateEnable(bool on);
    void onTimer(uint32_t id);
    void onSuspend(uint32_t event);  // PBT_APMSUSPEND 4, PBT_APMRESUMECRITICAL 6
    void onAgentResume();
    void onDeviceRemoved();
    void onMouseWheel(int delta);

    void ShowButtonBar(bool show);
    void ShowInfoPanel(int index, bool linked);
    void HideInfoPanel(bool animate);
    bool IsButtonBarVisible() const { return barShown_; }
    bool IsInfoPanelVisible() const { return panelShown_; }

    int AddProfileForNetwork(int index);  // the new profile's id, -1 when none was made
    bool EditNetworkProfile(uint32_t profileId);
    bool DeleteNetworkProfile(int index);
    bool SetRadio(bool on);  // true when the radio is not in the requested state

    // Commands of the window (its buttons and accelerators).
    void onCommand(uint32_t id);
    // Commands of a symbol's menu for its model index; mySymbol for the own-PC symbol.
    void onSymbolCommand(uint32_t id, int index, bool mySymbol);
    // Double-click or Enter on a network symbol, and on the own-PC symbol.
    void ConnectFromSymbol(int index);
    void MySymbolActivated();
    // A symbol got the focus.
    void SymbolActivated(int index, bool mySymbol);
    // The bar's buttons: the own-PC symbol's commands, or the options.
    void onBarCommand(uint32_t id);
    // The symbols' context menu fixed for an index: each entry and its check marks.
    std::vector<MenuItem> FixMenu(std::vector<MenuItem> menu, int index) const;
    bool isChecked(uint32_t command) const;

    // The starts of the workers.
    void StartNetSearch(uint32_t minimumMs, const QString& text = {});
    void StartConnect(int index, bool linked, const NETWORK_ITEM& item);

    // SimpleModeWindow.
    void BeginSearchAnimation(const SearchAnimation& animation) override;
    void SetStatusText(const QString& text, bool invalidate) override;
    void ShowSearchInPanel() override;
    void WorkerEnded(bool showCount) override;
    void SelectAddedProfile(uint32_t profileId) override;

    // MonitoredWindow.
    void pauseMonitoring() override { StopTimers(); }
    void resumeMonitoring(bool recheck) override { StartTimers(recheck); }
    void startSearch() override { StartNetSearch(0); }

    int first() const { return first_; }
    void setFirst(int first) { first_ = first; }
    const std::vector<int>& order() const { return order_; }
    uint32_t sortMode() const { return sortMode_; }
    const QString& statusText() const { return status_; }
    bool busyCursor() const { return busyCursor_; }
    CMonitorState::Status timerStatus() const { return monitor_.status(); }
    CSimpleWorkers& workers() { return workers_; }

private:
    void killLinkCheck() override;
    void armLinkCheck() override;
    void checkLink() override;
    void setMonitoring(bool on) override { UpdateEnable(on); }
    void refreshViews() override { RefreshAll(); }

    QString text(uint32_t id) const;
    void search();
    void selectAdapter(uint32_t id);
    void rebuildWheel();

    SimpleParts p_;
    SimpleModeView& view_;
    CManagerFrameCommands commands_;
    CMonitorState monitor_;
    std::vector<int> order_;
    uint32_t sortMode_ = 32781;
    int first_ = 0;
    QString status_;
    bool barShown_ = false;
    bool panelShown_ = false;
    bool busyCursor_ = false;
    CSimpleWorkers workers_;  // last: joined before the rest goes
};

}  // namespace vdmain
