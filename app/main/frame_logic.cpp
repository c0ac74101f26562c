/*
 * Decides what the main window's commands do and keeps the link under watch, while the window
 * itself is reached only through FrameView. A command is tested against a fresh FrameState, then
 * acts on the model or the connection manager, and the views are refreshed when something changed.
 * Two timers drive the monitoring: the link check goes through the monitor state, which calls back
 * into the private overrides here, and the full refresh is handled directly. Suspend and resume
 * feed the same monitor state, and dialogs or long work pause the timers or hold a busy section.
 */
#include "app/main/frame_logic.h"

#include <algorithm>

#include "app/kit/agent_messages.h"
#include "app/kit/text_format.h"
#include "app/main/busy_section.h"
#include "app/main/monitoring_timers.h"
#include "common/log_file.h"
#include "platform/text/text.h"

namespace vdmain {

namespace {

bool linkedState(AdaptorStatus s) { return s == AdaptorStatus::LinkOn || s == AdaptorStatus::LinkWarn; }

void removeCommands(QList<vdkit::MenuEntry>& entries, std::initializer_list<uint32_t> commands) {
    // Walks backwards so that a removal does not shift the entries still to be visited. A popup is
    // searched too but stays in place, even when it ends up empty.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        vdkit::MenuEntry& e = entries[i];
        if (e.kind == vdkit::MenuEntry::Kind::Item &&
            std::find(commands.begin(), commands.end(), e.command) != commands.end())
            entries.removeAt(i);
        else if (e.kind == vdkit::MenuEntry::Kind::Popup) removeCommands(e.children, commands);
    }
}

}  // namespace

bool commandEnabled(uint32_t id, const FrameState& s) {
    const bool bOrG = (s.bandMode & (kBandB | kBandG)) != 0;
    const bool aOn = (s.bandMode & kBandA) != 0;
    switch (id) {
    // The linked item can still be reconnected when switching networks is restricted.
    case cmd::kConnect: return s.selectedHasProfile && (s.selectedIsLinked || !s.switchRestricted);
    case cmd::kAddProfile:
    case cmd::kEditProfiles: return !s.editRestricted;
    case cmd::kDeleteProfiles: return !s.editRestricted && s.selectedHasProfile;
    case cmd::kRadioOff: return s.radioUsable;
    case cmd::kRadioOn: return s.status == AdaptorStatus::WaveOff;
    case cmd::kConnectionStatus: return linkedState(s.status) && !s.linkedAdhoc;
    // Band A can be switched only while B or G is also on, so it is never the last band removed.
    // With band A supported and the radio usable, mode 0x110 enables kBandOn, 0x111 enables
    // kBandOff, and 0x001 enables neither.
    case cmd::kBandOn: return s.supportsA && !aOn && bOrG && s.radioUsable;
    case cmd::kBandOff: return s.supportsA && aOn && bOrG && s.radioUsable;
    case cmd::kTargetNetwork: return s.selectedHasScan;
    default: return true;
    }
}

// An empty result means the command has no check mark at all, which differs from false, an
// unchecked one.
std::optional<bool> commandChecked(uint32_t id, const FrameState& s) {
    switch (id) {
    case cmd::kLockToolbars: return s.bandsLocked;
    case cmd::kViewToolbar: return s.toolbarShown;
    case cmd::kViewStatusBar: return s.statusBarShown;
    case cmd::kGroupToggle: return s.grouped;
    default:
        if (id >= kViewAll && id <= kViewInRange) return s.viewMode == id;
        return std::nullopt;
    }
}

void fixFrameMenu(QList<vdkit::MenuEntry>& menus, uint32_t disable5G) {
    if (disable5G != 0) return;
    removeCommands(menus, {cmd::kBandOn, cmd::kBandOff});
    // Position 4 is counted after the band commands are gone, so the two steps must keep this
    // order. A second call on the same menus would take out a further item.
    if (menus.size() > 1 && menus[1].kind == vdkit::MenuEntry::Kind::Popup && menus[1].children.size() > 4)
        menus[1].children.removeAt(4);
}

std::vector<AdapterMenuItem> adapterMenu(const std::vector<AdapterName>& adapters, std::string_view selected) {
    std::vector<AdapterMenuItem> out;
    // An empty name ends the adapter list, so a first entry without one counts as no adapters.
    if (adapters.empty() || adapters.front().name.empty()) {
        out.push_back({cmd::kAdapterFirst, QStringLiteral("---"), false, false});
        return out;
    }
    for (size_t i = 0; i < adapters.size() && !adapters[i].name.empty(); ++i) {
        QString description = QString::fromStdString(adapters[i].description);
        // A single '&' would be taken as the mark of a shortcut key and vanish from the menu.
        description.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const uint32_t id = cmd::kAdapterFirst + uint32_t(i);
        // The digit wraps at ten: i = 0 gives "&1" and i = 9 gives "&0". Only ids up to
        // kAdapterLast are enabled, so a fourth adapter gets 40003 and is listed but cannot be
        // chosen. The description goes in last, so a "%1" inside it is left alone.
        out.push_back({id, QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(description), id <= cmd::kAdapterLast,
                       adapters[i].name == selected});
    }
    return out;
}

// All arguments but the intervals and disable5G are held by reference, so those objects must
// outlive this one.
CMainFrameLogic::CMainFrameLogic(CNetworkModel& model, IFrameCommands& commands, FrameView& view, CBusyLock& busy,
                                 CErrorPresenter& presenter, CLogFile& log, Intervals intervals, uint32_t disable5G)
    : model_(model),
      commands_(commands),
      view_(view),
      busy_(busy),
      presenter_(presenter),
      log_(log),
      intervals_(intervals),
      disable5G_(disable5G),
      monitor_(*this, busy) {}

QString CMainFrameLogic::text(uint32_t id) const { return presenter_.strings().text(id); }

// Built anew on each call from the model, the view and the three bar flags kept here, so nothing
// has to be invalidated when one of them changes.
FrameState CMainFrameLogic::state() const {
    FrameState s;
    s.status = model_.GetStatus();
    s.radioUsable = model_.IsRadioUsable();
    const int selected = view_.selectedIndex();
    const NETWORK_ITEM item = model_.GetItem(selected);
    s.selectedHasProfile = item.profile != nullptr;
    s.selectedHasScan = item.scan != nullptr;
    s.selectedIsLinked = model_.IsLinked(selected);
    s.editRestricted = model_.IsRestricted(CNetworkModel::kRestrictEditing);
    s.switchRestricted = model_.IsRestricted(CNetworkModel::kRestrictSwitching);
    s.linkedAdhoc = model_.GetLinkedItem().GetNetworkType() == 1;
    s.bandMode = view_.bandMode();
    s.supportsA = (view_.supportedBands() & kBandA) != 0;
    s.viewMode = view_.viewMode();
    s.grouped = view_.grouped();
    s.bandsLocked = bandsLocked_;
    s.toolbarShown = toolbarShown_;
    s.statusBarShown = statusBarShown_;
    return s;
}

QString CMainFrameLogic::indicatorText() const { return vdkit::formatText(text(59144), model_.GetScanCount()); }

void CMainFrameLogic::onCommand(uint32_t id) {
    // The enable rules hold here as well as in the menu, so the cases below can build on them;
    // kConnect, for one, runs only when the selected item has a profile.
    if (!isEnabled(id)) return;
    switch (id) {
    case cmd::kSearch: search(); return;
    case cmd::kSimpleMode:
        view_.runSimpleMode();
        view_.rereadBands();
        return;
    case cmd::kConnect:
        if (commands_.ConfirmConnect(view_.selectedIndex())) ConnectSelected();
        return;
    case cmd::kAddProfile: {
        const int selected = view_.selectedIndex();
        const bool has = model_.GetItem(selected).profile != nullptr;
        BASICPROFILE_INFO basic{};
        EAP_INFO ext{};
        // An item that already has a profile is not used as the pattern: -1 asks for a blank one
        // instead.
        if (!commands_.AddProfileForItem(has ? -1 : selected, basic, ext)) return;
        view_.refreshViews();
        view_.setStatusText(
            vdkit::formatText(text(3006), QString::fromStdString(std::string(platform::fieldText(basic.name)))));
        return;
    }
    case cmd::kEditProfiles: {
        const NETWORK_ITEM item = model_.GetItem(view_.selectedIndex());
        // Without a selected profile the id passed is 0.
        if (commands_.EditProfiles(item.profile ? item.profile->profileId : 0)) view_.refreshViews();
        return;
    }
    case cmd::kDeleteProfiles: {
        CBusySection section(busy_);
        const std::vector<int> rows = view_.selectedIndexes();
        QString name;
        int tried = 0;
        for (const int row : rows) {
            const NETWORK_ITEM item = model_.GetItem(row);
            if (!item.profile) continue;
            // Taken before the deletion, because the message below needs it afterwards.
            name = QString::fromUtf8(item.GetName());
            if (commands_.DeleteProfile(row)) ++tried;
        }
        if (tried == 0) return;
        // One attempt is reported by name, several by their number: three tried out of five
        // selected rows shows 3.
        view_.setStatusText(tried == 1 ? vdkit::formatText(text(3002), name) : vdkit::formatText(text(3200), tried));
        view_.refreshViews();
        return;
    }
    case cmd::kRadioOff:
    // The direction comes from the present radio state, not from which of the two ids arrived.
    case cmd::kRadioOn: SetRadio(!model_.IsRadioUsable()); return;
    case cmd::kConnectionStatus:
        // The timers stay off while the dialog is open; they start again without an immediate link
        // check.
        StopTimers();
        log_.Info("ConnectStatusDlg Open");
        view_.showConnectionStatus();
        log_.Info("ConnectStatusDlg Close");
        StartTimers(false);
        return;
    case cmd::kOptions: {
        bool changed = false;
        {
            // The inner block ends the busy section before the views are refreshed.
            CBusySection section(busy_);
            log_.Info("OptionDlg Open");
            // Without a settings dialog object, changed stays false and no refresh follows.
            changed = settingsDialogs_ && settingsDialogs_->RunOptions();
            log_.Info("OptionDlg Close");
            view_.rereadBands();
        }
        if (changed) view_.refreshViews();
        return;
    }
    case cmd::kTargetNetwork: view_.showTargetNetwork(view_.selectedIndex()); return;
    case cmd::kInfoReport:
        if (model_.IsRadioUsable()) view_.writeInfoReport();
        return;
    case cmd::kBandOn:
    case cmd::kBandOff:
        log_.Info(id == cmd::kBandOn ? "5GHz on..." : "5GHz off...");
        bandChange(id == cmd::kBandOn);
        return;
    case cmd::kLockToolbars:
        bandsLocked_ = !bandsLocked_;
        view_.setBandsLocked(bandsLocked_);
        return;
    case cmd::kCustomizeToolbar: view_.customizeToolbar(); return;
    case cmd::kViewToolbar:
        toolbarShown_ = !toolbarShown_;
        view_.setToolbarShown(toolbarShown_);
        return;
    case cmd::kViewStatusBar:
        statusBarShown_ = !statusBarShown_;
        view_.setStatusBarShown(statusBarShown_);
        return;
    case cmd::kHelp: view_.showHelp(); return;
    case cmd::kAbout: {
        CBusySection section(busy_);
        view_.showAbout();
        return;
    }
    default:
        if (id >= cmd::kAdapterFirst && id <= cmd::kAdapterLast) selectAdapter(id);
        return;
    }
}

void CMainFrameLogic::search() {
    if (model_.GetStatus() == AdaptorStatus::NoCard) {
        presenter_.ShowText(text(3215), mb::kOk | mb::kIconExclamation);
        return;
    }
    if (!model_.IsRadioUsable()) {
        presenter_.ShowText(text(3210), mb::kOk | mb::kIconExclamation);
        return;
    }
    log_.Info("SEARCH command is received.");
    // The search is to last at least 2000 ms here, while those started by monitoring pass 0.
    view_.startSearch(2000, false);
}

void CMainFrameLogic::ConnectSelected() {
    const int selected = view_.selectedIndex();
    // Read before the request, which may change the link, and given to both calls so that the
    // request and the wait agree.
    const bool reconnect = model_.IsLinked(selected);
    if (commands_.RequestConnect(selected, reconnect)) view_.startConnect(selected, reconnect);
}

void CMainFrameLogic::SetRadio(bool on) {
    const uint32_t status = model_.SetRadio(on);
    // Success is judged by reading the radio state again, not by the status. If the radio was to
    // go on and is still unusable, string 3007 is shown with the status and its explanation, and
    // is logged as well.
    if (model_.IsRadioUsable() != on)
        view_.setStatusText(presenter_.FormatErrorMessage(status, on ? 3007 : 3005, true));
    else view_.setStatusText(text(on ? 3004 : 3003));
    view_.refreshViews();
}

void CMainFrameLogic::bandChange(bool on) {
    if (disable5G_ == 0) return;
    view_.notifyAgent(vdkit::SYNCMSG_DISABLE_ADAPTER, 1);
    // Only the band A bit changes: 0x110 becomes 0x111 when switched on, and 0x111 becomes 0x110
    // when switched off.
    const uint32_t mode = on ? (view_.bandMode() | kBandA) : (view_.bandMode() & ~kBandA);
    view_.setVendorBand(mode, model_.GetStatus() == AdaptorStatus::WaveOff);
    view_.rereadBands();
    view_.refreshViews();
}

void CMainFrameLogic::selectAdapter(uint32_t id) {
    const std::vector<AdapterName> adapters = commands_.GetAdapterNames();
    // The caller has checked the id's range, so this cannot wrap: 40001 gives 1. The adapters are
    // listed afresh, so the index may now lie past the end.
    const size_t index = id - cmd::kAdapterFirst;
    if (index >= adapters.size()) return;
    if (!model_.SelectAdapter(adapters[index].name, false)) return;
    // Reached only when the model took the new adapter. The old rows go first, then the bands are
    // read and the views filled, and last the monitoring starts for this adapter.
    view_.emptyList();
    view_.rereadBands();
    view_.refreshViews();
    UpdateEnable(true);
}

void CMainFrameLogic::StartTimers(bool recheck) {
    if (recheck) CheckLink(true);
    // With no adapter selected there is nothing to watch. An interval of 0 or less likewise leaves
    // its timer unset.
    if (model_.GetAdapterId().name[0] == '\0') return;
    if (intervals_.refreshMs > 0) view_.setTimer(MonitoringTimers::kLinkCheck, intervals_.refreshMs);
    if (intervals_.allRefreshMs > 0) view_.setTimer(MonitoringTimers::kFullRefresh, intervals_.allRefreshMs);
}

void CMainFrameLogic::StopTimers() {
    view_.setTimer(MonitoringTimers::kLinkCheck, 0);
    view_.setTimer(MonitoringTimers::kFullRefresh, 0);
}

void CMainFrameLogic::UpdateEnable(bool on) {
    if (on) {
        StartTimers(false);
        // Device notification is asked for only when a card is present, but switching off always
        // cancels it.
        if (model_.GetStatus() != AdaptorStatus::NoCard) view_.setDeviceNotification(true);
    } else {
        StopTimers();
        view_.setDeviceNotification(false);
    }
}

void CMainFrameLogic::CheckLink(bool recheck) {
    // Poll returning true leads to a refresh and a new search; otherwise the window is left alone.
    if (model_.Poll(recheck)) {
        view_.refreshViews();
        view_.startSearch(0, false);
    }
}

void CMainFrameLogic::checkLink() {
    CheckLink(false);
    // These rows are redrawn even when the poll found nothing to act on.
    view_.refreshConnectionRows();
}

void CMainFrameLogic::killLinkCheck() { view_.setTimer(MonitoringTimers::kLinkCheck, 0); }

void CMainFrameLogic::armLinkCheck() {
    // Once the card is gone the check is not armed again here; StartTimers has to set it.
    if (model_.GetStatus() != AdaptorStatus::NoCard && intervals_.refreshMs > 0)
        view_.setTimer(MonitoringTimers::kLinkCheck, intervals_.refreshMs);
}

void CMainFrameLogic::onTimer(uint32_t id) {
    if (id == MonitoringTimers::kFullRefresh) {
        // Stopped during the refresh so that it cannot fire again in the middle of a slow one; the
        // next interval counts from the end of this one.
        view_.setTimer(MonitoringTimers::kFullRefresh, 0);
        view_.refreshViews();
        view_.setTimer(MonitoringTimers::kFullRefresh, intervals_.allRefreshMs);
        return;
    }
    if (id != MonitoringTimers::kLinkCheck) return;
    // Logged before the event is passed on, since the event may change the status being tested.
    if (monitor_.status() == CMonitorState::Status::Idle)
        log_.Debug("OnTimer::m_nTimerStatus = 0. change m_nTimerStatus = 1");
    monitor_.on(CMonitorState::Event::LinkCheckFired);
}

void CMainFrameLogic::onSuspend(uint32_t event) {
    if (event != 4 && event != 6) return;
    if (monitor_.status() == CMonitorState::Status::Idle) log_.Info("OnPowerBroadcast::m_nTimerStatus = 0.");
    else if (monitor_.status() == CMonitorState::Status::Checking)
        log_.Info("OnPowerBroadcast::m_nTimerStatus = 1. change m_nTimerStatus = 2");
    monitor_.on(CMonitorState::Event::Suspend);
    log_.Info("Suspend.(%u)", event);
}

void CMainFrameLogic::onAgentResume() {
    if (monitor_.status() != CMonitorState::Status::Idle)
        log_.Info("OnUserResume::m_nTimerStatus != 0. UpdateEnable. change m_nTimerStatus = 0");
    monitor_.on(CMonitorState::Event::Resume);
    log_.Info("OnUserResume.");
}

void CMainFrameLogic::onDeviceRemoved() {
    if (model_.GetStatus() == AdaptorStatus::NoCard) return;
    // The removed device may be a different one, so the adapter is checked again, and the work
    // goes on only if the card is really gone.
    if (model_.CheckAdapter() != AdaptorStatus::NoCard) return;
    view_.setDeviceNotification(false);
    busy_.SetPending();
    // Nothing runs inside this section; what counts is that it begins and ends after SetPending.
    CBusySection pass(busy_);
}

}  // namespace vdmain
