/*
 * Keeps one network adapter's tray icon in step with its link and radio, and carries out what the
 * user picks from the icon. OnInitAdapter has to come first, because it sets the name, vendor
 * number and control mode that later library calls pass. Timers, notices and commands then lead to
 * CheckStatus or RefreshStatus, which put their finding in trayState_, and UpdateTrayIcon sends
 * the tray what differs from shownState_ and tip_. The flags connecting_, busy_ and command_ hold
 * back automatic connections meanwhile. Close ends the timers, the connection thread and the icon.
 */
#include "agent/child_frame.h"

#include <cstdlib>
#include <cstring>

#include <QStringList>

#include "agent/tray_state.h"
#include "app/kit/message_dialog.h"
#include "common/status_codes.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"

namespace vdagent {

using namespace vdkit;

namespace {

constexpr uint32_t kKindShared = 1, kKindOwn = 2;
// Bits of the supported and current radio mode words. A current value of 0x111 has all three set,
// and OnToggleBandA changes just kModeA.
constexpr uint32_t kModeA = 0x001, kModeB = 0x010, kModeG = 0x100;
constexpr uint32_t kBalloonMs = 8000;

// Strings of the resource package.
constexpr uint32_t kCaptionHide = 128, kRadioSwitchOff = 2571, kHidden = 2579, kHideOffQuestion = 4200,
                   kLinkLabel = 4201, kLinkedLine = 4203, kNotLinkedLine = 4204, kRadioOffLine = 4205,
                   kHideQuestion = 4207, kNetworksFound = 4202, kHideNotStored = 4208, kAppTitle = 57344;

// Returns a view that owns no characters, so the field must outlive it. Callers that keep a name
// turn it into a std::string or QString.
std::string_view nameOf(const char* field, size_t size) { return platform::fieldText(std::span(field, size)); }
std::string_view profileName(const BASICPROFILE_INFO& p) { return nameOf(p.name, sizeof p.name); }
std::string_view profileSsid(const BASICPROFILE_INFO& p) { return nameOf(p.ssid, sizeof p.ssid); }

// Counts UTF-16 units, not bytes, and leaves a shorter text as it is.
QString cut(const QString& text, int length) { return text.left(length); }

}  // namespace

CChildFrame::CChildFrame(ChildContext context, CAdapterCalls* selection)
    : c_(std::move(context)), selection_(selection) {
    // The listener captures this, so the tray must not keep it past the destructor, which replaces
    // it with an empty one.
    c_.tray.setListener([this](TrayEvent event) { OnTrayNotify(event); });
}

CChildFrame::~CChildFrame() {
    Close();
    c_.tray.setListener({});
}

// ---- start and end ----

void CChildFrame::OnInitAdapter(std::string_view name, bool mainRunning) {
    mainRunning_ = mainRunning;
    // Cut one short of kAdapterNameSize, so that the memcpy below leaves a terminating zero in the
    // freshly zeroed outgoing_.adapter.
    adapter_ = std::string(name.substr(0, kAdapterNameSize - 1));
    outgoing_ = {};
    std::memcpy(outgoing_.adapter, adapter_.data(), adapter_.size());
    IAgentApi& lib = c_.libraries;
    lib.GetVendorNumber(adapter_.c_str(), &vendor_);
    // Zero stays if no mode can be read. CheckStatus then starts no connection, as it wants 1 or
    // 2, and OnEndSession leaves the applied profile alone.
    controlMode_ = 0;
    lib.GetControlMode(&controlMode_);
    if (selection_) selection_->bind(adapter_, vendor_, controlMode_);
    // A failure here is not final: CheckStatus tries InitializeAdapter again until it returns 0.
    initialised_ = lib.InitializeAdapter(adapter_.c_str(), vendor_, controlMode_) == 0;
    // Read before the first poll, whose connection attempt uses them.
    administrator_ = lib.IsAdministrator() != 0;
    LoadProtectInfo();
    // The icon is registered from the UI thread; a taskbar that is not ready yet is retried
    // from a timer.
    AddTrayIcon();
    // AddTrayIcon returns before StartWatching when the icon is set to be hidden, so this can be
    // the first status check of the adapter.
    if (initialised_) {
        ReadRadioModes();
        CheckStatus();
    }
    auto linkLog = std::make_unique<CLogNetwork>();
    CLogFile::_tagCONFIG config{};
    // The link log is kept only if both its level and its interval are nonzero. The interval is
    // scaled by 1000 for the timer, so 5 becomes 5000.
    if (linkLog->Configure("Link", &config) == 0 && config.LogLevel != 0 && config.Interval != 0) {
        linkLog_ = std::move(linkLog);
        c_.timers.setTimer(timer::kLinkLog, int(config.Interval * 1000));
    }
    c_.timers.setTimer(timer::kMainRunning, timer::kMainRunningMs);
}

// Can be reached from OnEndSession, from the call RefreshStatus posts and from the destructor, so
// closed_ turns repeats into no-ops. command_ stays set afterwards, which keeps CheckStatus from
// starting another connection.
void CChildFrame::Close() {
    if (closed_) return;
    closed_ = true;
    command_ = true;
    // Joined before ReleaseAdapter, so the connection thread is no longer running when its adapter
    // is released.
    joinConnection();
    for (uint32_t id :
         {timer::kPoll, timer::kMainRunning, timer::kLinkLog, timer::kIconRetry, timer::kLogonWait, timer::kLogonPause})
        c_.timers.killTimer(id);
    if (!adapter_.empty()) c_.libraries.ReleaseAdapter(adapter_.c_str(), vendor_);
    DeleteTrayIcon();
    linkLog_.reset();
}

// Without interrupt it waits for the thread to end by itself. The signal is reset only after the
// join: earlier, the thread could miss it, and left set, it would stop the next connection at its
// first wait. Must not be called on the connection thread, which cannot join itself.
void CChildFrame::joinConnection(bool interrupt) {
    if (!connection_.joinable()) return;
    // The thread's waits end on the interrupt within one slice.
    if (interrupt) interrupt_.signal();
    connection_.join();
    interrupt_.reset();
}

// Deactivates the applied profile at the end of the session only if its manual field is nonzero;
// an automatic one stays applied. With control mode 0 the profile is not looked at.
void CChildFrame::OnEndSession() {
    if (controlMode_ != 0) {
        BASICPROFILE_INFO applied{};
        uint32_t status;
        {
            // The lock covers just the read; the block ends it before InactiveProfile is called.
            CProfileLockScope lock(c_.libraries, kLockMs);
            status = c_.libraries.GetAppliedProfile(&applied);
        }
        if (status != 0) {
            c_.log.Warn("fail to GetAppliedProfile[0x%x]", status);
        } else if (applied.manual != 0) {
            const uint32_t r = c_.libraries.InactiveProfile();
            c_.log.Info("last active %s is non-automatic: InactiveProfile[0x%x]",
                        std::string(profileName(applied)).c_str(), r);
        } else {
            c_.log.Info("last active %s is automatic", std::string(profileName(applied)).c_str());
        }
    }
    Close();
}

// ---- the icon ----

uint32_t CChildFrame::AddTrayIcon() {
    if (c_.libraries.GetShowAgent(adapter_.c_str()) == 0) {
        iconShown_ = false;
        return 0;
    }
    shownState_ = trayState_;
    tip_.clear();
    // Set before the registration succeeds: it means the icon is wanted, not that it is there.
    // DeleteTrayIcon relies on this to stop a retry that is still pending.
    iconShown_ = true;
    iconTries_ = 1;
    const uint32_t status = c_.tray.add(trayState_, QString());
    if (status == 0) {
        c_.log.Info("trayicon registration is success.");
        IconRegistered();
        return 1;
    }
    if (status == ITray::kTrayTimeout) c_.log.Warn("trayicon registration timeout %d/%d", 1, int(timer::kIconTries));
    else c_.log.Warn("trayicon registration error %d/%d [0x%x]", 1, int(timer::kIconTries), status);
    c_.timers.setTimer(timer::kIconRetry, timer::kIconRetryMs);
    // A desktop without a notification area may never have one: the adapter is watched
    // meanwhile, and the icon shows the state once it is registered.
    StartWatching();
    return 0;
}

void CChildFrame::RetryTrayIcon() {
    const uint32_t icon = shownState_;
    // An add that reported a timeout may have registered the icon after all. Modifying it first
    // finds that out and avoids adding it twice.
    if (c_.tray.modify(&icon, nullptr) == 0) {
        c_.timers.killTimer(timer::kIconRetry);
        c_.log.Info("trayicon registration had succeeded.");
        IconRegistered();
        return;
    }
    // AddTrayIcon counted the first try as 1. With a limit of 3, adds run as tries 1, 2 and 3, and
    // the tick that makes the count 4 gives up. Clearing iconShown_ then lets a later
    // SYNCMSG_SHOW_CHANGE start over.
    if (++iconTries_ > timer::kIconTries) {
        c_.timers.killTimer(timer::kIconRetry);
        shownState_ = 0;
        iconShown_ = false;
        return;
    }
    const uint32_t status = c_.tray.add(shownState_, tip_);
    if (status == 0) {
        c_.timers.killTimer(timer::kIconRetry);
        c_.log.Info("trayicon registration is success.");
        IconRegistered();
        return;
    }
    if (status == ITray::kTrayTimeout)
        c_.log.Warn("trayicon registration timeout %d/%d", int(iconTries_), int(timer::kIconTries));
    else c_.log.Warn("trayicon registration error %d/%d [0x%x]", int(iconTries_), int(timer::kIconTries), status);
}

void CChildFrame::IconRegistered() {
    // If an earlier try failed, watching has already begun and the icon just has to catch up with
    // the state found since.
    if (watching_) {
        UpdateTrayIcon();
        return;
    }
    // Read before the balloon, which is left out while the main program runs.
    mainRunning_ = c_.frame.IsMainRunning();
    ScanForNetworksBalloon();
    StartWatching();
}

// The first status check and the poll, once per child.
void CChildFrame::StartWatching() {
    if (watching_) return;
    watching_ = true;
    mainRunning_ = c_.frame.IsMainRunning();
    CheckStatus();
    StartPoll();
}

// Sends just the parts that changed and passes null for the others; a null tip leaves the tooltip
// alone. With the state unchanged and a new tip, modify gets a null icon and the tip. Returns true
// also when there is nothing to send or the icon is not shown, and false only if the tray refuses
// the change.
bool CChildFrame::UpdateTrayIcon(const QString* tip) {
    const bool tipChanged = tip && *tip != tip_;
    const uint32_t* icon = nullptr;
    uint32_t newIcon = 0;
    if (trayState_ == shownState_) {
        if (!tipChanged) return true;
    } else {
        c_.log.Info("trayicon changed(%s -> %s)", trayStateName(shownState_), trayStateName(trayState_));
        newIcon = trayState_;
        icon = &newIcon;
        shownState_ = trayState_;
    }
    const QString newTip = tipChanged ? cut(*tip, 127) : QString();
    if (tipChanged) tip_ = newTip;
    if (!iconShown_) {
        c_.log.Info("trayicon hadn't been displayed.");
        return true;
    }
    const uint32_t status = c_.tray.modify(icon, tipChanged ? &newTip : nullptr);
    if (status != 0) {
        c_.log.Warn("trayicon renew error[0x%x]", status);
        // Forgetting what was shown makes a nonzero trayState_ count as changed at the next call,
        // so the update that failed is sent again.
        shownState_ = 0;
        tip_.clear();
        return false;
    }
    return true;
}

bool CChildFrame::DeleteTrayIcon() {
    if (iconShown_) {
        // The icon may still be waiting for its registration; a retry left running would bring it
        // back.
        c_.timers.killTimer(timer::kIconRetry);
        const uint32_t status = c_.tray.remove();
        if (status != 0) {
            c_.log.Warn("trayicon delete error[0x%x]", status);
            // iconShown_ stays true here, so a later call tries the removal again.
            return false;
        }
        c_.log.Info("trayicon is deleted");
    }
    iconShown_ = false;
    return true;
}

void CChildFrame::ShowBalloon(uint32_t stringId, BalloonIcon icon) {
    const uint32_t status = c_.tray.balloon(cut(text(kAppTitle), 63), cut(text(stringId), 255), icon, kBalloonMs);
    if (status != 0) c_.log.Warn("trayicon balloon error[0x%x]", status);
}

void CChildFrame::ClearBalloon() {
    const uint32_t status = c_.tray.balloon(QString(), QString(), BalloonIcon::None, kBalloonMs);
    if (status != 0) c_.log.Warn("trayicon balloon error[0x%x]", status);
}

// Returns whether the adapter counts as linked and fills the name to show. It also stores the
// network in currentSsid_ and currentAdhoc_, which CheckLink and AddProfileMenuItems compare
// against.
bool CChildFrame::GetLinkLabel(QString& label) {
    label = cut(text(kLinkLabel), 31);
    char ssid[33] = {};
    uint32_t adhoc = 0;
    const uint32_t status = c_.libraries.GetCurrentSsid(ssid, &adhoc);
    bool linked;
    if (status == 0) {
        std::memcpy(currentSsid_, ssid, sizeof ssid);
        currentAdhoc_ = adhoc;
        label = QString::fromUtf8(nameOf(ssid, sizeof ssid));
        linked = true;
    } else if (status == vdlan::kErrNotLinked) {
        linked = false;
    } else {
        // Another error does not prove that the link is gone, so the adapter still counts as
        // linked and keeps the general label.
        return true;
    }
    BASICPROFILE_INFO applied{};
    // The profile's name replaces the SSID only if the profile is for the linked network;
    // otherwise the tooltip would name a profile that is not in use.
    if (c_.libraries.GetAppliedProfile(&applied) == 0 && profileSsid(applied) == nameOf(ssid, sizeof ssid))
        label = QString::fromUtf8(profileName(applied));
    return linked;
}

void CChildFrame::NotifyTip() {
    const uint64_t now = platform::clock().tickCount();
    // Mouse moves come in quick succession, so the tooltip is built at most once in 2000 ms. After
    // one at 10000, a move at 11500 is dropped and one at 12000 gets through. tipEver_ admits the
    // first call whatever tipTime_ holds.
    if (tipEver_ && now - tipTime_ < 2000) return;
    tipEver_ = true;
    tipTime_ = now;
    QStringList lines{text(kAppTitle)};
    if (trayState_ == kTrayRadioOff) {
        lines << text(kRadioOffLine);
    } else if (trayState_ == kTrayNotLinked) {
        lines << text(kNotLinkedLine);
    } else {
        QString label;
        if (GetLinkLabel(label)) {
            lines << text(kLinkedLine).arg(label);
            QString third;
            if (trayState_ == kTrayNoAddress) {
                // Without an address the third line tells its state instead: text 4300 for state
                // 1, 4301 for 2 and 4302 for other values. status_ and ip_ come from the last
                // CheckStatus and are not read anew here.
                const uint32_t state = status_.addressState;
                third = text(state == 1 ? 4300 : state == 2 ? 4301 : 4302);
            } else {
                third = QString::asprintf("%d.%d.%d.%d", ip_.address[0], ip_.address[1], ip_.address[2],
                                          ip_.address[3]);
            }
            if (!third.isEmpty()) lines << third;
        } else {
            // The link went down after the last check. Correcting the state here lets the
            // UpdateTrayIcon below change the icon along with the tooltip.
            trayState_ = kTrayNotLinked;
            lines << text(kNotLinkedLine);
        }
    }
    const QString tip = lines.join('\n');
    // Compared before UpdateTrayIcon overwrites tip_, and cut as tip_ is, so that a long tooltip
    // is not logged again while it stays the same.
    const bool changed = tip.left(127) != tip_;
    UpdateTrayIcon(&tip);
    if (changed)
        c_.log.Info("NotifyTip: %s %s", lines.value(1).toUtf8().constData(), lines.value(2).toUtf8().constData());
}

// ---- status ----

void CChildFrame::ReadRadioModes() {
    uint32_t supported = 0, current = 0;
    if (c_.libraries.GetVendorRadioMode(adapter_.c_str(), vendor_, &supported, &current) == 0) {
        supportedModes_ = supported;
        currentModes_ = current;
    }
}

bool CChildFrame::IsBandAOn() {
    supportedModes_ = currentModes_ = 0;
    uint32_t supported = 0, current = 0;
    if (c_.libraries.GetVendorRadioMode(adapter_.c_str(), vendor_, &supported, &current) != 0) return false;
    supportedModes_ = supported;
    currentModes_ = current;
    // Both words must have the bit: supported 0x111 with current 0x110 gives false, with current
    // 0x101 true.
    return (supported & kModeA) && (current & kModeA);
}

// A failed read leaves the earlier settings in force. The lock counts only while protection is on;
// a nonzero restriction_ makes SetupMenu leave out the profiles.
void CChildFrame::LoadProtectInfo() {
    PROTECT_INFO info{};
    if (c_.libraries.GetProtectInfo(&info) != 0) return;
    noAutoConnect_ = info.noAutoConnect;
    applyIp_ = info.applyIp;
    restriction_ = info.protect != 0 ? info.lock2 : 0;
    protection_ = info.protect;
}

// The full check, run by the poll and after commands. It finishes a pending initialisation, then
// asks for the link before the radio, as a linked adapter needs no radio test. It may also start a
// connection, which RefreshStatus does not.
void CChildFrame::CheckStatus() {
    IAgentApi& lib = c_.libraries;
    if (!initialised_) {
        if (lib.InitializeAdapter(adapter_.c_str(), vendor_, controlMode_) == 0) {
            ReadRadioModes();
            initialised_ = true;
        } else {
            UpdateTrayIcon();
            return;
        }
    }
    // While the radio was last seen off, a RadioCheck of 0 means that it still is, and the link
    // need not be asked for.
    if (trayState_ == kTrayRadioOff) {
        if (lib.RadioCheck(adapter_.c_str()) == 0) {
            UpdateTrayIcon();
            return;
        }
    }
    radioOn_ = true;
    if (CheckLink()) {
        // Cleared first, so that the tooltip does not show the address of an earlier link if
        // StatusCheck fails.
        ip_ = {};
        status_ = {};
        if (lib.StatusCheck(adapter_.c_str(), &status_, &ip_) != 0)
            trayState_ = linkedTrayState(SignalRule::Poll, std::nullopt);
        else trayState_ = linkedTrayState(SignalRule::Poll, LinkedStatus{status_.rssi, status_.addressState});
    } else if (lib.RadioCheck(adapter_.c_str()) != 0) {
        trayState_ = kTrayNotLinked;
        // A connection starts by itself only if none is under way here, none was announced by a
        // notice, no tray event or command is being handled, and the control mode is 1 or 2.
        if (!connecting_ && !busy_ && !command_ && (controlMode_ == 1 || controlMode_ == 2)) {
            StopPoll();
            StartConnection();
            StartPoll();
        }
    } else {
        trayState_ = kTrayRadioOff;
        radioOn_ = false;
    }
    UpdateTrayIcon();
}

// Returns whether the adapter is linked and, for an administrator with applyIp_ set, applies the
// profile's address settings when the network changes. After a lost link the first poll on a
// network finds a different SSID and applies them; the next poll finds the same one and does
// nothing.
bool CChildFrame::CheckLink() {
    IAgentApi& lib = c_.libraries;
    if (lib.LinkCheck(adapter_.c_str()) != 0) {
        if (administrator_ && applyIp_ != 0) {
            char ssid[33] = {};
            uint32_t adhoc = 0;
            lib.GetCurrentSsid(ssid, &adhoc);
            if (std::memcmp(ssid, currentSsid_, sizeof ssid) != 0 || adhoc != currentAdhoc_) {
                // Stored before the call, because ApplyProfileIpSettings looks for the profile by
                // these two members.
                std::memcpy(currentSsid_, ssid, sizeof ssid);
                currentAdhoc_ = adhoc;
                ApplyProfileIpSettings();
            }
        }
        return true;
    }
    // A lost link only forgets the network: nothing is applied and no address is written, so
    // the next link to the same network sets its address again.
    if (applyIp_ != 0) std::memset(currentSsid_, 0, sizeof currentSsid_);
    return false;
}

// Takes the first profile with the current SSID and ad hoc flag, shared ones before own ones, and
// stops there even if its security data cannot be read.
void CChildFrame::ApplyProfileIpSettings() {
    if (!administrator_ || applyIp_ == 0) return;
    IAgentApi& lib = c_.libraries;
    CProfileLockScope lock(lib, kLockMs);
    for (uint32_t kind : {kKindShared, kKindOwn}) {
        const uint32_t count = lib.GetProfileNum(0, kind);
        // The signed test catches a count with its top bit set: 0x80000001 turns negative and the
        // loop is skipped, where the unsigned comparison alone would run about two billion times.
        for (uint32_t i = 0; i < count && int32_t(count) > 0; ++i) {
            BASICPROFILE_INFO p{};
            if (lib.GetProfileInfo(0, kind, 0, i, &p) != 0) continue;
            if (profileSsid(p) != nameOf(currentSsid_, sizeof currentSsid_) || p.adhoc != currentAdhoc_) continue;
            EAP_INFO security{};
            if (lib.GetProfileEapInfo(0, p.profileId, &security) == 0) UpdateIpSettings(p, security);
            return;
        }
    }
}

// Reads into locals, so status_ and ip_ keep what the last CheckStatus found for the tooltip.
vdkit::TRAY_STATUS CChildFrame::SignalToTrayStatus() {
    if (!initialised_) return linkedTrayState(SignalRule::Refresh, std::nullopt);
    STATUS_RECORD status{};
    IP_INFO ip{};
    if (c_.libraries.StatusCheck(adapter_.c_str(), &status, &ip) != 0)
        return linkedTrayState(SignalRule::Refresh, std::nullopt);
    return linkedTrayState(SignalRule::Refresh, LinkedStatus{status.rssi, status.addressState});
}

// Only sets trayState_ and radioOn_, so callers follow it with UpdateTrayIcon or CheckStatus. It
// starts no connection and applies no address settings. An adapter that is no longer present is
// taken out of the frame.
void CChildFrame::RefreshStatus() {
    ADAPTER_DETAIL detail{};
    IAgentApi& lib = c_.libraries;
    if (lib.GetAdapterInfo(adapter_.c_str(), &detail) != 0) return;
    if (detail.present) {
        if (lib.LinkCheck(adapter_.c_str()) != 0) {
            radioOn_ = true;
            trayState_ = SignalToTrayStatus();
        } else if (lib.RadioCheck(adapter_.c_str()) != 0) {
            radioOn_ = true;
            trayState_ = kTrayNotLinked;
        } else {
            radioOn_ = false;
            trayState_ = kTrayRadioOff;
        }
        return;
    }
    c_.frame.RemoveAdapter(adapter_, false);
    // Posted rather than called, because callers such as RefreshChild go on using this object
    // after the return. The object must still exist when the posted call runs.
    c_.postToUi([this] { Close(); });
}

void CChildFrame::RefreshChild() {
    if (initialised_) RefreshStatus();
    UpdateTrayIcon();
    StartPoll();
}

bool CChildFrame::OnIsAdapter(std::string_view name) {
    // Done whatever the name is, so asking for one adapter also refreshes a child that does not
    // match.
    RefreshChild();
    return name == adapter_;
}

void CChildFrame::OnDeviceRemoved(bool withBalloon) {
    if (initialised_) RefreshStatus();
    UpdateTrayIcon();
    if (withBalloon) ScanForNetworksBalloon();
}

void CChildFrame::ScanForNetworksBalloon() {
    if (!iconShown_ || c_.libraries.LinkCheck(adapter_.c_str()) != 0) return;
    uint32_t count = 0;
    NETWORK_ENTRY* list = nullptr;
    c_.libraries.ScanNetwork(adapter_.c_str(), 1, &count, &list);
    // Just the count matters here. The list belongs to the caller, and free accepts the null left
    // when nothing was returned.
    std::free(list);
    if (count != 0 && !mainRunning_) ShowBalloon(kNetworksFound, BalloonIcon::Information);
}

void CChildFrame::OnSuspendResume(bool resume) {
    // A connection under way keeps the poll from being started on resume.
    if (!resume) StopPoll();
    else if (!connecting_) StartPoll();
}

// ---- notices of the main program ----

void CChildFrame::AgentSync(const SyncRecord& record) {
    const AGENT_NOTIFY& r = record.head;
    const int value = int(r.value);
    if (r.code == SYNCMSG_PROTECT_CHANGE) {
        c_.log.Info("AgentSync:SYNCMSG_PROTECT_CHANGE(%d)", value);
        LoadProtectInfo();
        return;
    }
    // The cast keeps a mark above 127 from comparing as negative where char is signed.
    if (uint8_t(r.adapter[0]) == kEveryAdapterMark) {
        if (r.code != SYNCMSG_SPEC_CONNECTION) return;
        c_.log.Info("AgentSync(all adapter):SYNCMSG_SPEC_CONNECTION(%d)", value);
        busy_ = r.value == 1;
        return;
    }
    if (nameOf(r.adapter, sizeof r.adapter) != adapter_) return;
    switch (r.code) {
    case SYNCMSG_ENABLE_ADAPTER:
    case SYNCMSG_DISABLE_ADAPTER: {
        const bool enable = r.code == SYNCMSG_ENABLE_ADAPTER;
        c_.log.Info(enable ? "AgentSync:SYNCMSG_ENABLE_ADAPTER(%d)" : "AgentSync:SYNCMSG_DISABLE_ADAPTER(%d)", value);
        // Value 1 announces a change and 0 reports its end, as in OnRadioOnOff, so the icon waits
        // for the 0.
        if (r.value != 0) return;
        trayState_ = enable ? kTrayNotLinked : kTrayRadioOff;
        radioOn_ = enable;
        UpdateTrayIcon();
        StartPoll();
        return;
    }
    case SYNCMSG_SPEC_CONNECTION:
    case STATUSMSG_VERADYN_ADAPER_STATUS_CHANGE:
        c_.log.Info(r.code == SYNCMSG_SPEC_CONNECTION ? "AgentSync:SYNCMSG_SPEC_CONNECTION(%d)"
                                                      : "AgentSync:STATUSMSG_VERADYN_ADAPER_STATUS_CHANGE(%d)",
                    value);
        if (r.value == 1) {
            busy_ = true;
            return;
        }
        busy_ = false;
        // The sender may append the state it reached. It is copied out because the bytes need not
        // be aligned for the type; with too few bytes the adapter counts as not linked until the
        // next check.
        if (record.extra.size() >= sizeof(TRAY_STATUS)) {
            TRAY_STATUS state;
            std::memcpy(&state, record.extra.data(), sizeof state);
            trayState_ = state;
        } else {
            trayState_ = kTrayNotLinked;
        }
        UpdateTrayIcon();
        return;
    case SYNCMSG_SHOW_CHANGE:
        c_.log.Info("AgentSync:SYNCMSG_SHOW_CHANGE(%d)", value);
        if (r.value == 0) DeleteTrayIcon();
        else if (!iconShown_) AddTrayIcon();
        return;
    case STATUSMSG_VERADYN_FINISH:
        c_.log.Info("AgentSync:STATUSMSG_VERADYN_FINISH(%d)", value);
        // Lets the next poll check the status again without waiting for the kMainRunning timer.
        mainRunning_ = false;
        return;
    default: return;
    }
}

// Relies on OnInitAdapter having put the adapter name into outgoing_. Commands send 1 before a
// change and 0 after it, and the 0 must follow even on failure, or the receiver would take the
// change to be still going on.
void CChildFrame::SendSync(uint32_t code, uint32_t value) {
    outgoing_.code = code;
    outgoing_.value = value;
    c_.frame.SendSyncToMain(outgoing_);
}

// ---- tray events and commands ----

void CChildFrame::OnTrayNotify(TrayEvent event) {
    if (closed_) return;
    // Held while the event is handled, so a status check running meanwhile does not start a
    // connection.
    command_ = true;
    switch (event) {
    case TrayEvent::MouseMove:
        if (!c_.frame.menuOpen()) NotifyTip();
        break;
    case TrayEvent::LeftDown: c_.frame.ActivateMainWindow(); break;
    case TrayEvent::DoubleClick:
        if (!c_.frame.ActivateMainWindow()) ExecuteMain();
        break;
    case TrayEvent::ContextMenu:
        // Keeps NotifyTip from running on mouse moves while the menu is up. It must be cleared on
        // both ways out, or tooltips would stop.
        c_.frame.menuOpen() = true;
        if (!c_.frame.ActivateMainWindow()) {
            const MenuPlan plan = SetupMenu();
            const uint32_t chosen = c_.tray.popup(plan);
            c_.frame.menuOpen() = false;
            // Cleared before OnCommand, which sets the flag again for its own work.
            command_ = false;
            if (chosen != 0) OnCommand(chosen);
            return;
        }
        c_.frame.menuOpen() = false;
        break;
    case TrayEvent::BalloonTimeout:
    case TrayEvent::BalloonClick:
        if (c_.frame.GetAdapterState(adapter_) == 3) DeleteTrayIcon();
        break;
    }
    command_ = false;
}

MenuPlan CChildFrame::SetupMenu() {
    MenuPlan plan;
    // The plan's fields are the entries on offer, hence the opposite of the present state: with
    // the radio on, switching it off is offered.
    plan.radioOn = !radioOn_;
    plan.radioOff = radioOn_;
    if (c_.frame.GetDisable5G() != 0 && (supportedModes_ & kModeA) && radioOn_) {
        const bool on = IsBandAOn();
        // IsBandAOn has just refreshed currentModes_. Switching the band off is offered only if
        // both others are on: 0x111 offers off, 0x110 offers on and 0x101 offers neither.
        plan.bandAOff = on && (currentModes_ & kModeB) && (currentModes_ & kModeG);
        plan.bandAOn = !on;
    }
    IAgentApi& lib = c_.libraries;
    if (restriction_ == 0 && radioOn_ && lib.CheckFunction(controlMode_) == 0) {
        CProfileLockScope lock(lib, kLockMs);
        c_.log.Info("SetupMenu:get profile");
        BASICPROFILE_INFO applied{};
        // Kept for OnConnectProfile, which tells Activate whether the chosen profile was the
        // applied one when the menu was built.
        appliedId_ = lib.GetAppliedProfile(&applied) == 0 ? applied.profileId : 0;
        if (lib.GetProfileNum(0, 0) != 0) {
            const uint32_t shared = lib.GetProfileNum(0, kKindShared);
            AddProfileMenuItems(kKindShared, shared, plan);
            AddProfileMenuItems(kKindOwn, shared, plan);
            plan.profiles = !plan.profileItems.empty();
        }
    }
    return plan;
}

void CChildFrame::AddProfileMenuItems(uint32_t kind, uint32_t sharedCount, MenuPlan& plan) {
    IAgentApi& lib = c_.libraries;
    const int32_t count = int32_t(lib.GetProfileNum(0, kind));
    for (int32_t i = 0; i < count; ++i) {
        BASICPROFILE_INFO p{};
        if (lib.GetProfileInfo(0, kind, 0, uint32_t(i), &p) != 0) continue;
        // Own profiles are numbered after the shared ones. With 3 shared, own profile 1 gets
        // position 4, and GetNthProfile turns 4 back into own 1. An unreadable profile is skipped
        // but keeps its number, so the others still match.
        const uint32_t position = kind == kKindShared ? uint32_t(i) : uint32_t(i) + sharedCount;
        ProfileMenuItem item;
        item.command = cmd::kFirstProfile + position;
        item.name = QString::fromUtf8(profileName(p));
        // Compares the network and not the profile, so two profiles for the linked network are
        // both checked.
        item.checked = profileSsid(p) == nameOf(currentSsid_, sizeof currentSsid_) && p.adhoc == currentAdhoc_;
        item.greyed = lib.IsInvalidProfile(p.modeChkFlags) != 0;
        plan.profileItems.push_back(item);
    }
}

void CChildFrame::OnCommand(uint32_t command) {
    if (command >= cmd::kFirstProfile && command <= cmd::kLastProfile) return OnConnectProfile(command);
    command_ = true;
    switch (command) {
    case cmd::kOpenMain: ExecuteMain(); break;
    case cmd::kRadioOn: OnRadioOnOff(true); break;
    case cmd::kRadioOff: OnRadioOnOff(false); break;
    case cmd::kBandAOff:
    case cmd::kBandAOn: OnToggleBandA(); break;
    case cmd::kHide: OnHideAgent(); break;
    default: break;
    }
    command_ = false;
}

void CChildFrame::ExecuteMain() {
    std::vector<std::string> argv{c_.mainProgram, adapter_};
    // The argument tells the main program that the radio is off. The line built below is just for
    // the log.
    if (trayState_ == kTrayRadioOff) argv.push_back("Disabled");
    std::string line = "Veradyn.exe " + adapter_ + (trayState_ == kTrayRadioOff ? " Disabled" : "");
    c_.log.Info("Execute Main(%s)", line.c_str());
    if (!c_.startProgram || c_.startProgram(argv) != 0) return;
    // Set at once, so the poll stops checking before the kMainRunning timer next asks for the real
    // state.
    mainRunning_ = true;
    ClearBalloon();
}

bool CChildFrame::GetNthProfile(uint32_t index, BASICPROFILE_INFO& profile, EAP_INFO& security) {
    IAgentApi& lib = c_.libraries;
    const int32_t total = int32_t(lib.GetProfileNum(0, 0));
    const int32_t shared = int32_t(lib.GetProfileNum(0, kKindShared));
    // Counts are read as signed, so a negative one is refused as a failure; the 64-bit comparison
    // keeps the unsigned index from mixing with them.
    if (total < 0 || shared < 0 || int64_t(index) >= total) return false;
    const bool isShared = int64_t(index) < shared;
    const uint32_t kind = isShared ? kKindShared : kKindOwn;
    const uint32_t position = isShared ? index : index - uint32_t(shared);
    if (lib.GetProfileInfo(0, kind, 0, position, &profile) != 0) return false;
    return lib.GetProfileEapInfo(0, profile.profileId, &security) == 0;
}

void CChildFrame::OnConnectProfile(uint32_t command) {
    command_ = true;
    StopPoll();
    BASICPROFILE_INFO profile{};
    EAP_INFO security{};
    bool found;
    {
        // The lock is held for the lookup alone and is free again before the profile is activated.
        CProfileLockScope lock(c_.libraries, kLockMs);
        c_.log.Info("SearchProfile for connect");
        found = GetNthProfile(command - cmd::kFirstProfile, profile, security);
    }
    SendSync(SYNCMSG_SPEC_CONNECTION, 1);
    if (found) {
        Activate(profile, security, profile.profileId == appliedId_);
        NoteEncryption(profile);
        SetApplied(profile);
    }
    SendSync(SYNCMSG_SPEC_CONNECTION, 0);
    command_ = false;
    StartPoll();
}

void CChildFrame::OnRadioOnOff(bool on) {
    IAgentApi& lib = c_.libraries;
    if (on) {
        ADAPTER_DETAIL detail{};
        const uint32_t read = lib.GetAdapterInfo(adapter_.c_str(), &detail);
        // With the hardware switch off the software cannot turn the radio on, so the user gets a
        // balloon. This returns before the first SendSync, so no change is announced that would
        // never end.
        if (lib.RadioHwCheck(adapter_.c_str()) == 0 && (read != 0 || detail.present)) {
            ShowBalloon(kRadioSwitchOff, BalloonIcon::Warning);
            return;
        }
    }
    StopPoll();
    radioOn_ = on;
    SendSync(on ? SYNCMSG_ENABLE_ADAPTER : SYNCMSG_DISABLE_ADAPTER, 1);
    if (lib.RadioChange(on ? 1 : 0) == 0) RefreshStatus();
    SendSync(on ? SYNCMSG_ENABLE_ADAPTER : SYNCMSG_DISABLE_ADAPTER, 0);
    // Run through OnCommand, command_ is still set here, so this check updates the state but
    // leaves connecting to a later poll.
    CheckStatus();
    StartPoll();
}

void CChildFrame::OnToggleBandA() {
    StopPoll();
    SendSync(SYNCMSG_DISABLE_ADAPTER, 1);
    supportedModes_ = currentModes_ = 0;
    uint32_t supported = 0, current = 0;
    // A band that could not be read is left as it is.
    if (c_.libraries.GetVendorRadioMode(adapter_.c_str(), vendor_, &supported, &current) == 0) {
        supportedModes_ = supported;
        currentModes_ = current;
        const bool on = (supported & kModeA) && (current & kModeA);
        // Flips one bit and keeps the others: 0x111 becomes 0x110 and 0x110 becomes 0x111.
        // currentModes_ follows only if the adapter takes the new value.
        const uint32_t modes = on ? (current & ~kModeA) : (current | kModeA);
        if (c_.libraries.SetVendorRadioMode(adapter_.c_str(), vendor_, modes, 0) == 0) currentModes_ = modes;
    } else {
        c_.log.Warn("band change: radio modes unreadable");
    }
    SendSync(SYNCMSG_DISABLE_ADAPTER, 0);
    CheckStatus();
    StartPoll();
}

void CChildFrame::OnHideAgent() {
    QString question = text(kHideQuestion);
    ADAPTER_DETAIL detail{};
    if (trayState_ == kTrayRadioOff && c_.libraries.GetAdapterInfo(adapter_.c_str(), &detail) == 0)
        question = text(kHideOffQuestion)
                       .arg(QString::fromUtf8(nameOf(detail.deviceDescription, sizeof detail.deviceDescription)));
    MessageRequest request{question, text(kCaptionHide), mb::kYesNo, CMessageDlg::Form::Agent};
    const MessageAnswer answer = MessageBoxes::show(nullptr, request);
    if (answer.result != mb::kIdYes) return;
    const uint32_t stored = c_.libraries.SetShowAgent(adapter_.c_str(), answer.checkValue);
    if (stored != 0) {
        // The choice would come back at the next start: say so instead of hiding quietly.
        c_.log.Error("SetShowAgent failed[0x%x]", stored);
        MessageBoxes::show(nullptr, {text(kHideNotStored), text(kCaptionHide), mb::kOk, CMessageDlg::Form::Agent});
    }
    c_.frame.RemoveAdapter(adapter_, true);
    // The icon is not deleted here, since the balloon hangs on it. OnTrayNotify removes it once
    // the balloon has timed out or been clicked, if the frame then reports state 3.
    ShowBalloon(kHidden, BalloonIcon::Information);
}

// ---- timers ----

void CChildFrame::OnTimer(uint32_t id) {
    switch (id) {
    case timer::kPoll:
        // The timer keeps ticking while the main program runs, but the adapter is left to that
        // program.
        if (!mainRunning_) CheckStatus();
        break;
    case timer::kLinkLog: LogLinkRate(); break;
    case timer::kLogonWait: OnLogonWait(); break;
    case timer::kLogonPause:
        // Timers repeat until killed, and this pause is meant to end once.
        c_.timers.killTimer(timer::kLogonPause);
        c_.parts.logonUpdate(*this);
        break;
    case timer::kMainRunning:
        mainRunning_ = c_.frame.IsMainRunning();
        if (mainRunning_) ClearBalloon();
        break;
    case timer::kIconRetry: RetryTrayIcon(); break;
    default: break;
    }
}

void CChildFrame::LogLinkRate() {
    if (!linkLog_) return;
    uint32_t rate = 0;
    const uint32_t status = c_.libraries.GetCurrentRate(&rate);
    // Integer division drops the fraction: 54000 is logged as 54 and 5500 as 5.
    if (status == 0) linkLog_->Write("%d Mbps", int(rate / 1000));
    else if (status == vdlan::kErrNotLinked) linkLog_->Write("Link down.");
    else linkLog_->Write("failure [%d]", int(status));
}

void CChildFrame::StartLogonWait() { c_.timers.setTimer(timer::kLogonWait, timer::kLogonWaitMs); }

// Waits after logon until the user's registry hive can be opened, then pauses once more before
// logonUpdate runs. The failure count lives in the frame, not in this child. A missing
// openUserHive counts as a failure.
void CChildFrame::OnLogonWait() {
    uint32_t& failures = c_.frame.logonFailures();
    if (c_.openUserHive && c_.openUserHive() == 0) {
        c_.timers.killTimer(timer::kLogonWait);
        c_.log.Info("RegOpenCurrentUser() success.[0x%x]", failures);
        failures = 0;
        c_.timers.setTimer(timer::kLogonPause, timer::kLogonPauseMs);
        return;
    }
    // The 61st failure in a row ends the wait without an update; the count returns to 0 for the
    // next wait.
    if (++failures > 60) {
        c_.log.Warn("TimeOut status RegOpenCurrentUser()");
        c_.timers.killTimer(timer::kLogonWait);
        failures = 0;
    }
}

}  // namespace vdagent
