/*
 * Drives the simple mode: commands, timers and device or power events come in, and calls to the
 * model, the connection manager and the view go out. order_ lists model indices in wheel order and
 * first_ is the position in it where the shown part starts. A model refresh can make order_ stale,
 * so it is rebuilt before the wheel is laid out again. Searches and connects are handed to
 * workers_, and WorkerEnded then brings wheel, panel, buttons and status line up to date.
 * barShown_ and panelShown_ decide the window's shape and whether the panel is filled.
 */
#include "app/main/simple_logic.h"

#include "app/kit/message_dialog.h"
#include "app/kit/text_format.h"
#include "app/main/connection_manager.h"
#include "app/main/error_presentation.h"
#include "app/main/monitoring_timers.h"
#include "common/log_file.h"

namespace vdmain {

namespace {

// kPanelSearching goes to the view's panel; the other ids name texts for the status line or the
// presenter's boxes.
enum : uint32_t {
    kTextNotLinkedCount = 3000,
    kTextLinkedCount = 3001,
    kTextDeleted = 3002,
    kTextRadioOff = 3003,
    kTextRadioOn = 3004,
    kTextRadioOffFailed = 3005,
    kTextAdded = 3006,
    kTextRadioOnFailed = 3007,
    kMsgRadioSwitchOff = 2571,
    kMsgNoRadio = 3210,
    kMsgNoAdapter = 3215,
    kPanelSearching = 410,
};

// Minimum length of a search the user asks for; searches that follow a poll, an edit or a deletion
// pass 0.
constexpr uint32_t kUserSearchMs = 2000;

}  // namespace

// The helpers are built from p_, not from parts, which has been moved from by then; p_ must
// therefore stay declared ahead of them. monitor_ and workers_ receive *this while it is still
// under construction.
CSimpleModeLogic::CSimpleModeLogic(SimpleParts parts, SimpleModeView& view)
    : p_(std::move(parts)),
      view_(view),
      commands_(p_.manager, p_.model),
      monitor_(*this, p_.busy),
      workers_(*this, p_.presenter.strings(), p_.busy, p_.interrupt, p_.log, p_.post) {}

CSimpleModeLogic::~CSimpleModeLogic() = default;

QString CSimpleModeLogic::text(uint32_t id) const { return p_.presenter.strings().text(id); }

// Only stores the flags. Start reads them to roll out the bar and the panel, so this has to run
// first.
void CSimpleModeLogic::LoadLayout(uint32_t show) {
    barShown_ = (show & simple::kShowBar) != 0;
    panelShown_ = (show & simple::kShowPanel) != 0;
}

// Ends in a connect or a search. On a first start without profiles, one is offered, and a valid
// index with scan data leads straight to a connect. In the other cases a search is started, by
// RefreshLink or here.
void CSimpleModeLogic::Start(bool firstStart, const std::function<int()>& offerFirstProfile) {
    p_.log.Debug("SimpleMode Window Initialize...");
    if (panelShown_) {
        view_.panelShowNetwork(-1, true);
        view_.rollPanel(true, false);
    }
    if (barShown_) view_.rollBar(true, false);
    view_.applyShape(barShown_, panelShown_);
    LayoutWheel(false);
    view_.updateBarButtons();
    first_ = 0;
    p_.settings.StartupPassword();
    if (firstStart) {
        p_.model.Refresh();
        BuildNetworkOrder();
        if (p_.model.GetProfileCount() == 0 && offerFirstProfile) {
            const int index = offerFirstProfile();
            const NETWORK_ITEM item = p_.model.GetItem(index);
            if (p_.model.IsValidIndex(index) && item.scan) {
                StartConnect(index, p_.model.IsLinked(index), item);
                UpdateEnable(true);
                return;
            }
        }
    }
    // RefreshLink starts a search itself when it answers true, so this one runs only on false;
    // otherwise two would be started.
    if (!RefreshLink(true)) StartNetSearch(0);
    UpdateEnable(true);
}

// The search is stopped before the interrupt is reset, so the reset cannot take the stop signal
// from it. The reset is made only for the list mode, which goes on running after this window.
void CSimpleModeLogic::Shutdown(bool listModeTakesOver) {
    workers_.StopNetSearch(p_.interrupt);
    if (listModeTakesOver) p_.interrupt.reset();
    UpdateEnable(false);
}

// Networks that the current view mode hides are left out, so order_ can be shorter than the
// model's item list, and a wheel position is not a model index.
void CSimpleModeLogic::BuildNetworkOrder() {
    p_.model.MakeNetworkOrder(order_, sortMode_, [this](int i) { return p_.manager.IsShownInView(i); });
}

// The first position that the layout settled on is taken back into first_, so the next turn starts
// from what is really shown.
void CSimpleModeLogic::LayoutWheel(bool relayout) {
    const simple::WheelLayout layout = simple::layoutWheel(int(order_.size()), first_, relayout);
    first_ = layout.first;
    view_.showWheel(layout, order_);
}

void CSimpleModeLogic::RevolveTo(int target) {
    if (p_.busy.IsPending()) {
        p_.log.Debug("Ignore Revolving");
        return;
    }
    if (!simple::canRevolve(target, first_, int(order_.size()))) return;
    // The animation needs the old first_ to turn from, so first_ changes only afterwards. With
    // first_ 2 and target 3 the direction flag is true, with target 1 it is false.
    view_.animateTurn(first_, target > first_, order_);
    first_ = target;
    LayoutWheel(true);
}

// A failed refresh leaves order_ and the problem mark as they were. The new order is not drawn
// here; callers follow with LayoutWheel(true).
bool CSimpleModeLogic::Rescan() {
    LayoutWheel(false);
    if (!p_.model.Refresh()) return false;
    BuildNetworkOrder();
    view_.setProblemMark(view_.panelRefreshStatus() != 0);
    return true;
}

void CSimpleModeLogic::RefreshAll() {
    Rescan();
    LayoutWheel(true);
    view_.updateBarButtons();
    view_.redraw();
}

// True means that a search is already under way from the first position, so the caller must not
// start another.
bool CSimpleModeLogic::RefreshLink(bool recheck) {
    if (!p_.model.Poll(recheck)) return false;
    first_ = 0;
    StartNetSearch(0);
    return true;
}

int CSimpleModeLogic::ShowNetworkCount() {
    const int count = int(p_.model.GetScanCount());
    const bool linked = p_.model.GetLinkedIndex() >= 0;
    SetStatusText(vdkit::formatText(text(linked ? kTextLinkedCount : kTextNotLinkedCount), count), false);
    return count;
}

// Answers a position in order_, not a model index. It is -1 also for a profile that exists but is
// hidden by the view mode.
int CSimpleModeLogic::FindProfilePosition(uint32_t profileId) const {
    for (size_t i = 0; i < order_.size(); ++i) {
        const NETWORK_ITEM item = p_.model.GetItem(order_[i]);
        if (item.profile && item.profile->profileId == profileId) return int(i);
    }
    return -1;
}

// Monitoring.

bool CSimpleModeLogic::StartTimers(bool recheck) {
    const bool started = recheck && RefreshLink(false);
    // An empty adapter name means there is nothing to watch, so no timer is armed. A period of 0
    // leaves its timer off, as 0 is also the value that stops one.
    if (p_.model.GetAdapterId().name[0] == '\0') return started;
    if (p_.refreshMs > 0) view_.setTimer(MonitoringTimers::kLinkCheck, p_.refreshMs);
    if (p_.allRefreshMs > 0) view_.setTimer(MonitoringTimers::kFullRefresh, p_.allRefreshMs);
    return started;
}

void CSimpleModeLogic::StopTimers() {
    view_.setTimer(MonitoringTimers::kLinkCheck, 0);
    view_.setTimer(MonitoringTimers::kFullRefresh, 0);
}

// Switching on arms the timers without polling the link first. Device notification is asked for
// only while there is a card, but switching off always withdraws it.
void CSimpleModeLogic::UpdateEnable(bool on) {
    if (on) {
        StartTimers(false);
        if (p_.model.GetStatus() != AdaptorStatus::NoCard) view_.setDeviceNotification(true);
    } else {
        StopTimers();
        view_.setDeviceNotification(false);
    }
}

void CSimpleModeLogic::killLinkCheck() { view_.setTimer(MonitoringTimers::kLinkCheck, 0); }

void CSimpleModeLogic::armLinkCheck() {
    if (p_.model.GetStatus() != AdaptorStatus::NoCard && p_.refreshMs > 0)
        view_.setTimer(MonitoringTimers::kLinkCheck, p_.refreshMs);
}

void CSimpleModeLogic::checkLink() {
    RefreshLink(false);
    view_.setProblemMark(view_.panelRefreshStatus() != 0);
}

void CSimpleModeLogic::onTimer(uint32_t id) {
    if (id == MonitoringTimers::kFullRefresh) {
        // The timer is off during the refresh, so it cannot fire again before the wheel and the
        // panel are done; the full period then starts afresh.
        view_.setTimer(MonitoringTimers::kFullRefresh, 0);
        RefreshAll();
        view_.panelShowNetwork(p_.model.GetLinkedIndex(), true);
        view_.setTimer(MonitoringTimers::kFullRefresh, p_.allRefreshMs);
        return;
    }
    if (id != MonitoringTimers::kLinkCheck) return;
    // The status is tested before the event is passed on, since on() may change it and the log
    // line describes the old state.
    if (monitor_.status() == CMonitorState::Status::Idle)
        p_.log.Debug("OnTimer::m_nTimerStatus = 0. change m_nTimerStatus = 1");
    monitor_.on(CMonitorState::Event::LinkCheckFired);
}

void CSimpleModeLogic::onSuspend(uint32_t event) {
    // Only events 4 and 6 reach the monitor as a suspend; others are dropped without a log line.
    if (event != 4 && event != 6) return;
    if (monitor_.status() == CMonitorState::Status::Idle) p_.log.Debug("OnPowerBroadcast::m_nTimerStatus = 0.");
    else if (monitor_.status() == CMonitorState::Status::Checking)
        p_.log.Debug("OnPowerBroadcast::m_nTimerStatus = 1. change m_nTimerStatus = 2");
    monitor_.on(CMonitorState::Event::Suspend);
    p_.log.Debug("Suspend.(%u)", event);
}

void CSimpleModeLogic::onAgentResume() {
    monitor_.on(CMonitorState::Event::Resume);
    p_.log.Debug("OnUserResume.");
}

void CSimpleModeLogic::onDeviceRemoved() {
    // Only the step from a card to no card goes on: the first test uses the known status, the
    // second checks the adapter anew. A repeated notice therefore ends at the first test.
    if (p_.model.GetStatus() == AdaptorStatus::NoCard) return;
    if (p_.model.CheckAdapter() != AdaptorStatus::NoCard) return;
    view_.setDeviceNotification(false);
    first_ = 0;
    // Leaving the section starts the search that the mark asks for.
    CBusySection section(p_.busy);
    p_.busy.SetPending();
}

// Any delta below 1 turns back, 0 included. With first_ at 3, -120 asks for 2 and 120 asks for 4;
// RevolveTo drops targets that cannot be reached.
void CSimpleModeLogic::onMouseWheel(int delta) { RevolveTo(delta < 1 ? first_ - 1 : first_ + 1); }

// Panels.

void CSimpleModeLogic::ShowButtonBar(bool show) {
    // The shape is set before the bar rolls out but after it has rolled in, so during both
    // animations the window's shape still counts the bar as shown. Swapping the steps would break
    // that.
    if (show) {
        barShown_ = true;
        view_.applyShape(barShown_, panelShown_);
        view_.updateBarButtons();
        view_.rollBar(true, true);
    } else {
        view_.rollBar(false, true);
        barShown_ = false;
        view_.applyShape(barShown_, panelShown_);
    }
}

void CSimpleModeLogic::ShowInfoPanel(int index, bool linked) {
    panelShown_ = true;
    view_.applyShape(barShown_, panelShown_);
    view_.panelShowNetwork(index, linked);
    view_.rollPanel(true, true);
}

void CSimpleModeLogic::HideInfoPanel(bool animate) {
    // As with the bar, the shape gives up the panel only after the roll is finished.
    view_.rollPanel(false, animate);
    panelShown_ = false;
    view_.applyShape(barShown_, panelShown_);
}

// Profiles and the radio.

int CSimpleModeLogic::AddProfileForNetwork(int index) {
    view_.redraw();
    BASICPROFILE_INFO basic{};
    EAP_INFO ext{};
    // Answers the new profile's id, or -1 when none was added; callers stop on -1.
    if (!p_.manager.AddProfileForItem(index, basic, ext)) return -1;
    // The length is bounded by the field's size, so a name that fills it without a closing zero is
    // not read past its end.
    const QByteArray name(basic.name, qsizetype(qstrnlen(basic.name, sizeof basic.name)));
    SetStatusText(vdkit::formatText(text(kTextAdded), QString::fromUtf8(name)), true);
    view_.redraw();
    return int(basic.profileId);
}

// Id 0 stands for no particular profile; onSymbolCommand passes it for the own symbol and for a
// network without a profile.
bool CSimpleModeLogic::EditNetworkProfile(uint32_t profileId) {
    view_.setWaitCursor(true);
    const bool changed = p_.manager.EditProfiles(profileId);
    view_.setWaitCursor(false);
    if (changed) {
        first_ = 0;
        StartNetSearch(0);
    }
    return changed;
}

bool CSimpleModeLogic::DeleteNetworkProfile(int index) {
    CConnectionManager::Deletion deletion;
    {
        // The section ends with this block, so the search below is started after this method has
        // given up the lock.
        CBusySection section(p_.busy);
        deletion = p_.manager.DeleteProfile(index);
    }
    if (deletion.result != CConnectionManager::Deletion::Result::Deleted) return false;
    // Fewer items can leave first_ too far along. It is cut to the item count less
    // kVisibleSymbols, or to 0 when all items fit.
    first_ = std::min(first_, std::max(0, p_.model.GetItemCount() - simple::kVisibleSymbols));
    StartNetSearch(0, vdkit::formatText(text(kTextDeleted), QString::fromStdString(deletion.name)));
    return true;
}

bool CSimpleModeLogic::SetRadio(bool on) {
    view_.setWaitCursor(true);
    // An empty layout takes the symbols off the wheel while the radio is being switched.
    view_.showWheel(simple::WheelLayout{}, order_);
    view_.redraw();
    const uint32_t status = p_.model.SetRadio(on);
    const bool usable = p_.model.IsRadioUsable();
    // Success is judged by whether the radio is usable afterwards; status only supplies the error
    // text. Still usable after off, or not usable after on, is a failure.
    if (!on && usable) {
        SetStatusText(p_.presenter.FormatErrorMessage(status, kTextRadioOffFailed, true), true);
    } else if (on && !usable) {
        SetStatusText(p_.presenter.FormatErrorMessage(status, kTextRadioOnFailed, true), true);
        if (!p_.model.IsRadioSwitchOn())
            p_.presenter.ShowText(text(kMsgRadioSwitchOff), mb::kOk | mb::kIconExclamation);
    } else {
        SetStatusText(text(on ? kTextRadioOn : kTextRadioOff), true);
    }
    first_ = 0;
    Rescan();
    LayoutWheel(true);
    view_.redraw();
    view_.updateBarButtons();
    view_.setWaitCursor(false);
    // True means failure: on with a usable radio gives false, on with an unusable one gives true.
    return usable != on;
}

// Commands.

void CSimpleModeLogic::search() {
    // This path tells the user why no search starts, while kSearch in onCommand returns silently
    // when the radio is not usable.
    if (p_.model.GetStatus() == AdaptorStatus::NoCard) {
        p_.presenter.ShowText(text(kMsgNoAdapter), mb::kOk | mb::kIconExclamation);
        return;
    }
    if (!p_.model.IsRadioUsable()) {
        p_.presenter.ShowText(text(kMsgNoRadio), mb::kOk | mb::kIconExclamation);
        return;
    }
    first_ = 0;
    StartNetSearch(kUserSearchMs);
}

void CSimpleModeLogic::onCommand(uint32_t id) {
    using namespace simplecmd;
    switch (id) {
    case kClose: view_.finish(2); return;
    case kViewToggle: ShowButtonBar(!barShown_); return;
    case kForward: RevolveTo(first_ + 1); return;
    case kBack: RevolveTo(first_ - 1); return;
    case kListMode:
        p_.log.Debug("Change To ListWindowMode...");
        // The result -1 hands over to the list mode; the 2 that kClose gives ends the program.
        view_.finish(-1);
        return;
    case kSearch:
        if (!p_.model.IsRadioUsable()) return;
        p_.log.Info("SEARCH button pushed");
        first_ = 0;
        StartNetSearch(kUserSearchMs);
        return;
    case kInfoReport:
        if (!p_.model.IsRadioUsable()) return;
        view_.setWaitCursor(true);
        view_.writeInfoReport();
        view_.setWaitCursor(false);
        return;
    default: return;
    }
}

// Enough for a new view or sort mode, since the order is rebuilt from the data the model already
// holds, without a refresh or a search.
void CSimpleModeLogic::rebuildWheel() {
    first_ = 0;
    BuildNetworkOrder();
    LayoutWheel(true);
    view_.redraw();
}

void CSimpleModeLogic::selectAdapter(uint32_t id) {
    const std::vector<AdapterName> adapters = commands_.GetAdapterNames();
    // kAdapterFirst + 2 picks the third name. The names are fetched anew and can be fewer than the
    // command range allows, hence the check.
    const size_t n = id - simplecmd::kAdapterFirst;
    if (n >= adapters.size()) return;
    view_.setWaitCursor(true);
    view_.redraw();
    if (p_.model.SelectAdapter(adapters[n].name, false)) {
        Rescan();
        LayoutWheel(true);
        ShowNetworkCount();
        SymbolActivated(-1, true);
        view_.redraw();
        UpdateEnable(true);
    }
    view_.setWaitCursor(false);
}

void CSimpleModeLogic::onSymbolCommand(uint32_t id, int index, bool mySymbol) {
    using namespace simplecmd;
    // For the own symbol the caller's index is ignored and the linked network is used, so callers
    // may pass -1.
    if (mySymbol) index = p_.model.GetLinkedIndex();
    const NETWORK_ITEM item = p_.model.GetItem(index);
    switch (id) {
    case kConnect: {
        if (!p_.model.CanConnect(index)) return;
        if (!p_.manager.ConfirmConnect(index, false)) return;
        // Link state and item are read after ConfirmConnect, so the connect uses the state of that
        // moment and not the item taken at the top.
        const bool linked = p_.model.IsLinked(index);
        const NETWORK_ITEM now = p_.model.GetItem(index);
        if (commands_.RequestConnect(index, linked)) StartConnect(index, linked, now);
        return;
    }
    case kAdd: {
        const int profileId = AddProfileForNetwork(mySymbol ? -1 : index);
        if (profileId == -1) return;
        if (mySymbol) p_.log.Info("Add Profile %x", unsigned(profileId));
        // The id is passed on and not an index, because a rescan can renumber the items.
        workers_.StartSearchForAddedProfile(uint32_t(profileId));
        return;
    }
    case kEdit: EditNetworkProfile(!mySymbol && item.profile ? item.profile->profileId : 0); return;
    case kSearch: search(); return;
    case kDelete: DeleteNetworkProfile(index); return;
    case kRadio: SetRadio(!p_.model.IsRadioUsable()); return;
    case kDetails:
        if (panelShown_) HideInfoPanel(true);
        else ShowInfoPanel(index, mySymbol);
        return;
    default: break;
    }
    // View and sort commands are themselves the stored mode values, which isChecked relies on.
    // Adapter commands count only from the own symbol.
    if (id >= kViewFirst && id <= kViewLast) {
        p_.manager.SetViewMode(id);
        rebuildWheel();
    } else if (id >= kSortFirst && id <= kSortLast) {
        sortMode_ = id;
        rebuildWheel();
    } else if (mySymbol && id >= kAdapterFirst && id <= kAdapterLast) {
        selectAdapter(id);
    }
}

void CSimpleModeLogic::ConnectFromSymbol(int index) {
    if (!p_.model.IsValidIndex(index)) return;
    const bool linked = p_.model.IsLinked(index);
    bool created = false;
    // A network without a profile gets one first. RefreshAll can renumber the items, so the index
    // is looked up again by profile id, and a connect that has just led to a new profile is not
    // confirmed a second time.
    if (!p_.model.GetItem(index).profile && p_.model.IsRadioUsable()) {
        const int profileId = AddProfileForNetwork(index);
        if (profileId == -1) return;
        view_.setWaitCursor(true);
        RefreshAll();
        view_.setWaitCursor(false);
        index = p_.model.FindItemByProfileId(uint32_t(profileId));
        if (!p_.model.IsValidIndex(index)) return;
        created = true;
    }
    if (!p_.model.CanConnect(index)) return;
    if (!created && !p_.manager.ConfirmConnect(index, true)) return;
    const NETWORK_ITEM item = p_.model.GetItem(index);
    if (commands_.RequestConnect(index, linked)) StartConnect(index, linked, item);
}

void CSimpleModeLogic::MySymbolActivated() {
    if (!p_.model.IsRadioUsable()) return;
    p_.log.Info("MySymbol DoubleClicked");
    first_ = 0;
    StartNetSearch(kUserSearchMs);
}

void CSimpleModeLogic::SymbolActivated(int index, bool mySymbol) {
    // A hidden panel is left alone; ShowInfoPanel fills it when it opens. For the own symbol index
    // is ignored.
    if (!panelShown_) return;
    if (mySymbol) view_.panelShowNetwork(p_.model.GetLinkedIndex(), true);
    else view_.panelShowNetwork(index, false);
}

// The bar's buttons act as commands of the own symbol, so -1 is only a placeholder that
// onSymbolCommand replaces.
void CSimpleModeLogic::onBarCommand(uint32_t id) {
    switch (id) {
    case 1008: onSymbolCommand(simplecmd::kAdd, -1, true); return;
    case 1009: onSymbolCommand(simplecmd::kEdit, -1, true); return;
    case 1011: onSymbolCommand(simplecmd::kSearch, -1, true); return;
    case 1010: onSymbolCommand(simplecmd::kRadio, -1, true); return;
    case 1013: {
        // The section lasts until the dialog has closed and the closing line is logged.
        CBusySection section(p_.busy);
        p_.log.Info("OptionDlg Open");
        p_.settings.RunOptions();
        p_.log.Info("OptionDlg Close");
        return;
    }
    default: return;
    }
}

bool CSimpleModeLogic::isChecked(uint32_t command) const {
    using namespace simplecmd;
    if (command == kDetails) return panelShown_;
    if (command >= kViewFirst && command <= kViewLast) return command == p_.manager.ViewMode();
    if (command >= kSortFirst && command <= kSortLast) return command == sortMode_;
    return false;
}

std::vector<MenuItem> CSimpleModeLogic::FixMenu(std::vector<MenuItem> menu, int index) const {
    // The manager adjusts the menu first; the check marks and the text for a linked network are
    // set afterwards and so have the last word.
    p_.manager.FixPopupMenu(menu, index);
    for (MenuItem& item : menu) {
        item.checked = isChecked(item.command);
        if (item.command == simplecmd::kConnect && p_.model.IsLinked(index)) item.text = text(1102);
    }
    return menu;
}

// Workers.

void CSimpleModeLogic::StartNetSearch(uint32_t minimumMs, const QString& statusText) {
    workers_.StartNetSearch({0, minimumMs, statusText});
}

// The index is unused: the request is built from the item the caller has already read.
void CSimpleModeLogic::StartConnect(int, bool linked, const NETWORK_ITEM& item) {
    const CONNECT_PARAM param = makeConnectParam(0, linked, item.profile, item.scan);
    workers_.StartConnect(param, commands_.reporter());
}

// busyCursor_ stays set until WorkerEnded clears it.
void CSimpleModeLogic::BeginSearchAnimation(const SearchAnimation& animation) {
    busyCursor_ = true;
    view_.beginAnimation(animation);
}

void CSimpleModeLogic::SetStatusText(const QString& statusText, bool invalidate) {
    status_ = statusText;
    view_.setStatusLine(status_, invalidate);
}

void CSimpleModeLogic::ShowSearchInPanel() {
    if (panelShown_) view_.panelShowMessage(kPanelSearching, 0);
}

void CSimpleModeLogic::WorkerEnded(bool showCount) {
    // The data comes first, then wheel, panel and buttons, and only then is the animation taken
    // away, so the wheel under it is already up to date.
    Rescan();
    first_ = 0;
    LayoutWheel(true);
    SymbolActivated(-1, true);
    view_.updateBarButtons();
    view_.endAnimation();
    busyCursor_ = false;
    if (showCount) ShowNetworkCount();
    // ShowNetworkCount sets its text without invalidating, so the line is sent again with it.
    // Without a count this puts up the last stored text, such as the one for a deleted profile.
    view_.setStatusLine(status_, true);
}

void CSimpleModeLogic::SelectAddedProfile(uint32_t profileId) {
    // A profile that is not on the wheel gives -1, which becomes 0, the start of the wheel. order_
    // must already contain the new profile, so a rescan has to come before this call.
    first_ = std::max(0, FindProfilePosition(profileId));
    LayoutWheel(true);
    view_.redraw();
}

}  // namespace vdmain
