/*
 * Carries out connecting, profile and adapter actions by putting checks and questions around calls
 * to the model and the network library, and tells the agent the outcome. A connection has three
 * steps: ConfirmConnect asks, RequestConnect marks the agent busy and starts, and ConnectAndReport
 * waits and ends the mark. Changes made here to the committed profiles run under a ProfileLock and
 * are given up when it is not had. The last tray state is remembered, so that UpdateTrayStatus can
 * leave out repeated notices, and a depth counter lets boxes lift the wait cursor and put it back.
 */
#include "app/main/connection_manager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <QPainterPath>
#include <QPolygon>

#include "app/main/busy_section.h"
#include "app/main/log_text.h"
#include "common/log_file.h"
#include "common/profile_conversion.h"
#include "common/profile_store.h"
#include "common/status_codes.h"
#include "netmgmt/vdlannet.h"
#include "platform/core/error.h"
#include "platform/text/text.h"

namespace vdmain {

namespace {

constexpr uint32_t kAtherosMode = 2;

// Message and string ids of the manager.
enum : uint32_t {
    kTextRadioOn = 1100,
    kTextRadioOff = 1101,
    kMsgProfilesFull = 2542,
    kAskDelete = 2545,
    kAskCreate = 2546,
    kMsgAdapterList = 2558,
    kAskReconnect = 2601,
    kAskConnect = 2602,
    kTextOpenNetwork = 2603,
    kAskManual = 2604,
    kTextDeleteLinked = 3201,
    kMsgInitialize = 3202,
    kMsgDeleteFailed = 3203,
    kMsgCommitFailed = 3204,
    kMsgWorkCopyFailed = 3205,
    kMsgRadioAdd = 3206,
    kMsgRadioEdit = 3207,
    kMsgRadioDelete = 3208,
    kMsgSharedEdit = 3213,
    kMsgSharedDelete = 3214,
    kMsgNoAdapter = 3215,
    kMsgOutOfMemory = 10004,
};

std::string_view text(std::span<const char> field) { return platform::fieldText(field); }

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The span points into the record itself, so it must be used up while the record lives. The
// callers here pass it straight on to NotifyAgent.
std::span<const uint8_t> bytesOf(const auto& record) {
    return {reinterpret_cast<const uint8_t*>(&record), sizeof record};
}

// The profile lock for a scope. A lock that was not had in time is logged; the changes of the
// committed store then give up, the reads go on as the model's refresh does.
class ProfileLock {
public:
    ProfileLock(INetworkApi& net, CLogFile& log, const char* timeoutLine, const char* heldLine = nullptr)
        : net_(net), held_(net.LockProfiles(kProfileLockWait)) {
        if (!held_) {
            log.Error("%s", timeoutLine);
        } else if (heldLine) {
            log.Debug("%s", heldLine);
        }
    }
    ~ProfileLock() { net_.UnlockProfiles(); }
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;
    bool held() const { return held_; }

private:
    INetworkApi& net_;
    bool held_;
};

}  // namespace

// Library calls.

uint32_t CLibraryConnectionApi::ScanAdapter(uint32_t* count, ADAPTER_ENTRY* list) { return ::ScanAdapter(count, list); }
// The leading :: reaches the library function; without it these methods would call themselves.
uint32_t CLibraryConnectionApi::StatusCheck(const char* adapter, STATUS_RECORD* status, IP_INFO* ip) {
    return ::StatusCheck(adapter, status, ip);
}
uint32_t CLibraryConnectionApi::ProfileDuplicateCheck(uint32_t saved, const char* name) {
    return ::ProfileDuplicateCheck(saved, name);
}
uint32_t CLibraryConnectionApi::SsidDuplicateCheck(uint32_t saved, const char* ssid, uint32_t adhoc) {
    return ::SsidDuplicateCheck(saved, ssid, adhoc);
}
uint32_t CLibraryConnectionApi::SetAllProfileInfo(uint32_t saved, uint32_t count, uint32_t add, uint32_t kind,
                                                  BASICPROFILE_INFO* basics, EAP_INFO* exts) {
    return ::SetAllProfileInfo(saved, count, add, kind, basics, exts);
}
uint32_t CLibraryConnectionApi::SelectModeChkFlg(BASICPROFILE_INFO* basic, EAP_INFO* ext) {
    return ::SelectModeChkFlg(basic, ext);
}
uint32_t CLibraryConnectionApi::SaveAllData() { return ::SaveAllData(); }
uint32_t CLibraryConnectionApi::UpdateAllData() { return ::UpdateAllData(); }
uint32_t CLibraryConnectionApi::DeleteSaveData() { return ::DeleteSaveData(); }
uint32_t CLibraryConnectionApi::DeleteVeradynProfile(uint32_t saved, uint32_t id) {
    return ::DeleteVeradynProfile(saved, id);
}

void CAgentChannel::send(uint32_t code, std::string_view adapter, uint32_t value, std::span<const uint8_t> extra) {
    vdkit::notifyAgent(code, adapter, value, extra);  // no agent: dropped, nothing to report
}

// Moves the window without changing its size. With an area from 0 to 1024 and a window from 900 to
// 1300, the width is 400, so left becomes 1024 - 400 = 624 and right 1024. Top and bottom work the
// same way.
WindowRect fitToWorkArea(WindowRect window, WindowRect area) {
    const int width = window.right - window.left, height = window.bottom - window.top;
    if (window.left < area.left) {
        window.left = area.left;
    } else if (window.right > area.right) {
        window.left = area.right - width;
    }
    if (window.top < area.top) {
        window.top = area.top;
    } else if (window.bottom > area.bottom) {
        window.top = area.bottom - height;
    }
    return {window.left, window.top, window.left + width, window.top + height};
}

QRegion roundPageRegion(const QRect& client) {
    QPainterPath path;
    path.addRoundedRect(QRectF(client), 8, 8);  // radii: half the 16 x 16 corner
    return QRegion(path.toFillPolygon().toPolygon());
}

// The wait cursor for an operation; nested operations keep it until the outermost ends.
class CConnectionManager::WaitCursor {
public:
    explicit WaitCursor(CConnectionManager& m) : m_(m) {
        if (m_.cursorDepth_++ == 0) m_.window_.SetWaitCursor(true);
    }
    ~WaitCursor() {
        if (--m_.cursorDepth_ == 0) m_.window_.SetWaitCursor(false);
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    CConnectionManager& m_;
};

// The administrator right is read once here and used by the later checks on shared profiles. The
// adapter scan can show an error box, so the presenter and the window must be usable before this
// constructor runs.
CConnectionManager::CConnectionManager(const Parts& parts)
    : model_(parts.model),
      net_(parts.net),
      api_(parts.api),
      presenter_(parts.presenter),
      agent_(parts.agent),
      busy_(parts.busy),
      window_(parts.window),
      editor_(parts.editor),
      wizard_(parts.wizard),
      log_(parts.log),
      maxItems_(parts.maxItems),
      administrator_(parts.net.IsAdministrator() != 0) {
    ScanAdapters();
}

std::string CConnectionManager::adapterName() const {
    const ADAPTER_ID id = model_.GetAdapterId();
    return std::string(text(id.name));
}

// Lifts the wait cursor while the box is open. cursorDepth_ stays as it is, so the enclosing
// WaitCursor still ends the cursor at the right time.
int CConnectionManager::ask(const QString& question, unsigned type) {
    if (cursorDepth_ > 0) window_.SetWaitCursor(false);
    const int answer = presenter_.ShowText(question, type);
    if (cursorDepth_ > 0) window_.SetWaitCursor(true);
    return answer;
}

void CConnectionManager::tell(uint32_t status, uint32_t id) {
    if (cursorDepth_ > 0) window_.SetWaitCursor(false);
    presenter_.ShowErrorMessage(status, id);
    if (cursorDepth_ > 0) window_.SetWaitCursor(true);
}

// Joins the texts with a blank line between them and puts the name in afterwards, once for the
// whole. The ids kTextOpenNetwork and kAskConnect give text 2603, a blank line and text 2602.
QString CConnectionManager::question(std::initializer_list<uint32_t> ids, std::string_view name) const {
    QString format;
    for (const uint32_t id : ids) {
        if (!format.isEmpty()) format += QLatin1String("\n\n");
        format += presenter_.strings().text(id);
    }
    return formatText(format, fromUtf8(name));
}

// The adapter is tested before the radio, so a missing adapter is reported as such. The caller
// passes its own radio message, which lets the box fit the refused action.
bool CConnectionManager::adapterReady(uint32_t radioMessage) {
    if (adapterName().empty()) {
        tell(0, kMsgNoAdapter);
        return false;
    }
    if (!model_.IsRadioUsable()) {
        tell(0, radioMessage);
        return false;
    }
    return true;
}

// The view filter.

bool CConnectionManager::IsShownInView(int index) const {
    if (!model_.IsValidIndex(index)) return false;
    const NETWORK_ITEM item = model_.GetItem(index);
    switch (viewMode_) {
    case kViewProfiles: return item.profile != nullptr;
    case kViewScanned: return item.scan != nullptr;
    }
    // Any other view mode shows every valid item.
    return true;
}

// Connecting.

bool CConnectionManager::RequestConnect(const BASICPROFILE_INFO& profile, bool reconnect) {
    // When this returns true the agent still has the busy mark, the value 1 sent below;
    // ConnectAndReport must follow to send the closing 0. When it returns false the mark was
    // either not set or has already been ended.
    WaitCursor cursor(*this);
    window_.RedrawActiveWindow();
    // Runs before the agent is told, so a failed check leaves no mark to take back.
    if (model_.CheckFunctionDialog() != 0) return false;
    NotifyAgent(vdkit::SYNCMSG_SPEC_CONNECTION, 1, bytesOf(profile));
    const bool started = reconnect ? model_.ReConnect(profile) : model_.Connect(profile);
    if (!started) {
        // The agent's busy mark ends as after a wait that found no link.
        setTray(vdkit::kTrayNotLinked);
        NotifyAgent(vdkit::SYNCMSG_SPEC_CONNECTION, 0);
        return false;
    }
    return true;
}

// A network with security 0 is asked about in any case, with the open network text in front. A
// secured one is asked about only if alwaysAsk is set; otherwise it counts as confirmed without a
// box.
bool CConnectionManager::ConfirmConnect(int index, bool alwaysAsk) {
    if (!model_.IsValidIndex(index)) return false;
    const NETWORK_ITEM item = model_.GetItem(index);
    const std::string name(item.GetName());
    const uint32_t connectText = model_.IsLinked(index) ? kAskReconnect : kAskConnect;
    QString text;
    if (item.GetSecurity() == 0) {
        text = question({kTextOpenNetwork, connectText}, name);
    } else if (alwaysAsk) {
        text = question({connectText}, name);
    } else {
        return true;
    }
    return ask(text, mb::kYesNo | mb::kIconExclamation) == mb::kIdYes;
}

bool CConnectionManager::connectAndReport(const CONNECT_PARAM& param, const vdkit::CInterrupt&) {
    // The model's wait ends at the application's interrupt through its host.
    return ConnectAndReport(param);
}

// Returns only whether the wait found the link. The tray state needs more: a scan entry to read
// the signal from, and a status that is still linked after the wait. A parameter without a profile
// is not waited for and counts as not linked.
bool CConnectionManager::ConnectAndReport(const CONNECT_PARAM& param) {
    const BASICPROFILE_INFO* profile = param.profileOrNull();
    const bool linked = profile && model_.WaitConnect(*profile);
    const AdaptorStatus status = model_.GetStatus();
    const NETWORK_ENTRY* entry = param.entryOrNull();
    if (linked && entry && (status == AdaptorStatus::LinkOn || status == AdaptorStatus::LinkWarn)) {
        const vdkit::TRAY_STATUS state = addressUsable() ? SignalToTrayStatus(entry->band[0].rssi)
                                                         : vdkit::TRAY_STATUS(vdkit::kTrayNoAddress);
        // The result of setTray is ignored on purpose here: the notice also ends the agent's busy
        // mark, so it has to go out even if the tray state is the same as before.
        setTray(state);
        NotifyAgent(vdkit::SYNCMSG_SPEC_CONNECTION, 0, bytesOf(state));
    } else {
        setTray(vdkit::kTrayNotLinked);
        NotifyAgent(vdkit::SYNCMSG_SPEC_CONNECTION, 0);
    }
    return linked;
}

// The tray state.

vdkit::TRAY_STATUS CConnectionManager::SignalToTrayStatus(int32_t dbm) {
    // The limits belong to the better class: -82 is weak, -81 and -69 are medium, -68 is strong.
    if (dbm < -81) return vdkit::kTrayLinkedWeak;
    if (dbm < -68) return vdkit::kTrayLinkedMedium;
    return vdkit::kTrayLinkedStrong;
}

// Stores the state and tells whether it differs from the one before. The exchange does both in one
// step, so of two callers that bring the same new state only one gets true and sends the notice.
bool CConnectionManager::setTray(vdkit::TRAY_STATUS next) { return lastTray_.exchange(next) != next; }

bool CConnectionManager::addressUsable() {
    const std::string adapter = adapterName();
    STATUS_RECORD status{};
    IP_INFO ip{};
    // A failed read leaves the records zero, which reads as a usable address.
    model_.CallLibrary([&] { return api_.StatusCheck(adapter.c_str(), &status, &ip); });
    return status.addressState == vdlan::kAddressOk;
}

// Sends the agent a notice only when the state has changed, except after a profile edit with a
// usable address and a signal. With a linked adapter, a good address and signal -75 the state is
// medium. If it was medium already, kTrayLinkCheck sends nothing while kTrayProfilesEdited sends
// it again.
void CConnectionManager::UpdateTrayStatus(uint32_t event, int32_t signal) {
    // Never told under a lock: the agent's answer may need the UI thread, which may be waiting
    // for the model's lock in a link check.
    switch (event) {
    case kTrayLinkOff:
        if (setTray(vdkit::kTrayNotLinked)) NotifyAgent(vdkit::SYNCMSG_ENABLE_ADAPTER, 0);
        return;
    case kTrayWaveOff:
        if (setTray(vdkit::kTrayRadioOff)) NotifyAgent(vdkit::SYNCMSG_DISABLE_ADAPTER, 0);
        return;
    case kTrayLinkCheck:
    case kTrayProfilesEdited: {
        const AdaptorStatus status = model_.GetStatus();
        vdkit::TRAY_STATUS next = vdkit::kTrayNotLinked;
        bool always = false;
        if (status == AdaptorStatus::LinkOn || status == AdaptorStatus::LinkWarn) {
            // The address is tested before the signal: a link without a usable address is shown as
            // such however strong it is, and even when signal is 0.
            if (!addressUsable()) {
                next = vdkit::kTrayNoAddress;
            } else if (signal != 0) {
                next = SignalToTrayStatus(signal);
                always = event == kTrayProfilesEdited;
            } else {
                return;  // linked without a signal: nothing to tell
            }
        }
        // setTray has to stay on the left of the ||, or the new state would not be stored when
        // always is set.
        if (setTray(next) || always) NotifyAgent(vdkit::STATUSMSG_VERADYN_ADAPER_STATUS_CHANGE, 0, bytesOf(next));
        return;
    }
    }
}

// The agent.

void CConnectionManager::NotifyAgent(uint32_t code, uint32_t value, std::span<const uint8_t> extra) {
    agent_.send(code, adapterName(), value, extra);
}

uint32_t CConnectionManager::AgentNotify(const vdkit::AGENT_NOTIFY& record) {
    const vdkit::MainNoticeDecision decision = vdkit::decideMainNotice(record, adapterName());
    if (!decision.logLine.empty()) log_.Debug("%s", decision.logLine.c_str());
    if (decision.action == vdkit::MainNoticeAction::Refresh) {
        // The pending mark has to be set before the section is opened, because it is the section's
        // end that acts on it.
        busy_.SetPending();
        // Leaving the section posts the search: it runs after this record has been answered.
        CBusySection section(busy_);
    }
    return decision.answer;
}

// Profiles.

bool CConnectionManager::AddProfileForItem(int index, BASICPROFILE_INFO& basic, EAP_INFO& ext) {
    WaitCursor cursor(*this);
    if (model_.IsRestricted(CNetworkModel::kRestrictEditing)) return false;
    if (!adapterReady(kMsgRadioAdd)) return false;
    // Refuses only when both lists are full. If just the personal list is full, CreateProfileAuto
    // gives up and the wizard is still offered.
    if (model_.GetSharedCount() >= maxItems_ && model_.GetPersonalCount() >= maxItems_) {
        tell(0, kMsgProfilesFull);
        return false;
    }
    if (!ConfirmCreateProfile(index)) return false;
    // A false result covers unsuitable networks as well as a failed store; either way the wizard
    // takes over. The wizard hands back only the basic record, so ext is not filled from it.
    if (CreateProfileAuto(index, basic, ext)) return true;
    const std::optional<BASICPROFILE_INFO> made = wizard_.Run(index, administrator_);
    if (!made) return false;
    basic = *made;
    return true;
}

bool CConnectionManager::ConfirmCreateProfile(int index) {
    // Without a valid item there is no open network to warn about, so creation goes on unasked.
    if (!model_.IsValidIndex(index)) return true;
    const NETWORK_ITEM item = model_.GetItem(index);
    if (item.GetSecurity() != 0) return true;
    const QString text = question({kTextOpenNetwork, kAskCreate}, item.GetName());
    return ask(text, mb::kYesNo | mb::kIconExclamation) == mb::kIdYes;
}

// Makes a personal profile without the wizard, but only for a scanned network with privacy 0 whose
// SSID is new both as an SSID and as a profile name. Both checks are needed because
// MakeDefaultProfile uses the SSID for both fields.
bool CConnectionManager::CreateProfileAuto(int index, BASICPROFILE_INFO& basic, EAP_INFO& ext) {
    if (!model_.IsValidIndex(index) || model_.GetPersonalCount() >= maxItems_) return false;
    const NETWORK_ITEM item = model_.GetItem(index);
    if (!item.scan || item.scan->privacy != 0) return false;
    // The box below runs an event loop: the item's records are copied first.
    const NETWORK_ENTRY entry = *item.scan;
    const std::string ssid(text(entry.ssid));
    if (api_.SsidDuplicateCheck(0, ssid.c_str(), entry.adhoc) != 0 || api_.ProfileDuplicateCheck(0, ssid.c_str()) != 0)
        return false;

    basic = {};
    // The answer is written after the record is cleared, and MakeDefaultProfile leaves manual
    // alone, so it lasts until the profile is stored.
    basic.manual = ask(presenter_.strings().text(kAskManual), mb::kYesNo | mb::kIconExclamation) == mb::kIdYes ? 1 : 0;
    MakeDefaultProfile(NETWORK_ITEM{&entry, nullptr, 0}, basic);
    ext = {};
    ext.ip.dhcp = 1;
    ext.ip.dnsAuto = 1;
    ext.ip.winsAuto = 1;
    // The flags are computed from both records, so this has to come after they are filled.
    basic.modeChkFlags = api_.SelectModeChkFlg(&basic, &ext);

    // Starts as a timeout, so that a lock that was not had takes the same failure path as an error
    // from the library.
    uint32_t stored = vdlan::hostStatus(platform::kErrorWaitTimeout);
    {
        ProfileLock lock(net_, log_, "CreateProfileAuto Timeout");
        if (lock.held()) stored = api_.SetAllProfileInfo(0, 1, 1, vdlan::kKindPersonal, &basic, &ext);
    }
    const std::string name = logText(text(basic.name));
    if (stored != 0) {
        log_.Error("Profile %s AutoCreate Fail(%x)", name.c_str(), stored);
        return false;
    }
    log_.Info("Profile %s AutoCreate Success", name.c_str());
    return true;
}

// Sets only the fields named here and leaves the others as the caller had them, so a fresh record
// must be cleared first. Without a scan entry, name, ssid and adhoc also keep the caller's values.
void CConnectionManager::MakeDefaultProfile(const NETWORK_ITEM& item, BASICPROFILE_INFO& basic) const {
    basic.recordSize = sizeof(PROFILE_PAIR);
    basic.profileId = 0;
    if (item.scan) {
        platform::copyToField(basic.name, text(item.scan->ssid));
        platform::copyToField(basic.ssid, text(item.scan->ssid));
        basic.adhoc = item.scan->adhoc;
    }
    // The icon here and the authentication below depend on adhoc, so it must be set before them.
    // In control mode 2 an infrastructure network gets authentication 2; an ad hoc one, or any
    // other mode, gets 0.
    basic.icon = basic.adhoc != 0 ? 1 : 0;
    basic.newProfile = 1;
    basic.kind = vdlan::kKindPersonal;
    basic.authentication = basic.adhoc == 0 && model_.CurrentControlMode() == kAtherosMode ? 2 : 0;
    basic.encryption = 1;  // none
    basic.securitySize = sizeof(EAP_INFO);
}

// Edits through a work copy: SaveAllData makes it, the editor runs, UpdateAllData commits it and
// DeleteSaveData drops it. Between the editor and the commit the profiles are checked against the
// control mode, since one that does not fit means that the adapter has to move to its vendor's
// mode afterwards. True means that the edit was accepted and committed and that any move
// succeeded.
bool CConnectionManager::EditProfiles(uint32_t profileId) {
    if (model_.IsRestricted(CNetworkModel::kRestrictEditing)) return false;
    if (!adapterReady(kMsgRadioEdit)) return false;
    const NETWORK_ITEM chosen = model_.GetItem(model_.FindItemByProfileId(profileId));
    if (!administrator_ && chosen.profile && chosen.shared != 0) {
        tell(0, kMsgSharedEdit);
        return false;
    }
    // Adapter and mode are read before the editor opens, and the steps after it work with these
    // same values.
    const ADAPTER_ID adapter = model_.GetAdapterId();
    const uint32_t mode = model_.CurrentControlMode();
    {
        WaitCursor cursor(*this);
        // The cursor and the busy section cover the work copy and the editor; both end with this
        // block, before the mode checks and the commit.
        CBusySection section(busy_);
        uint32_t copied = vdlan::hostStatus(platform::kErrorWaitTimeout);
        {
            ProfileLock lock(net_, log_, "Create Profile Workdata Timeout", "Create Profile Workdata");
            if (lock.held()) copied = api_.SaveAllData();
        }
        if (copied != 0) {
            tell(copied, kMsgWorkCopyFailed);
            return false;
        }
        log_.Info("EditDialog Open");
        const bool accepted = editor_.Run({mode, adapter.vendor, administrator_, profileId});
        log_.Info("EditDialog Close(%d)", accepted ? mb::kIdOk : 2);
        window_.RedrawActiveWindow();
        if (!accepted) {
            api_.DeleteSaveData();
            return false;
        }
    }
    // ModeChangeCheck returns true when the profiles fit, so one failing kind is enough to move.
    // If a shared profile fails already, the personal ones are not read.
    const bool mustMove = !ModeChangeCheck(vdlan::kKindShared) || !ModeChangeCheck(vdlan::kKindPersonal);
    // The functions are checked in the mode the adapter will be in afterwards: the vendor's if it
    // must move, otherwise the present one.
    if (model_.CheckFunctionDialog(int32_t(mustMove ? adapter.vendor : mode)) != 0) return false;

    uint32_t committed = vdlan::hostStatus(platform::kErrorWaitTimeout);
    {
        ProfileLock lock(net_, log_, "Update ProfileData Timeout", "Update ProfileData");
        if (lock.held()) committed = api_.UpdateAllData();
    }
    if (committed != 0) tell(committed, kMsgCommitFailed);
    // Reached after a failed commit too, so the work copy does not outlast the edit.
    api_.DeleteSaveData();

    if (mustMove) {
        if (const uint32_t init = model_.InitializeAdapter(adapter.vendor); init != 0) {
            tell(init, kMsgInitialize);
            return false;
        }
        const NETWORK_ITEM linked = model_.GetLinkedItem();
        // kTrayProfilesEdited makes the agent hear the signal state again even if it has not
        // changed.
        if (linked.scan) UpdateTrayStatus(kTrayProfilesEdited, linked.scan->band[0].rssi);
    }
    return committed == 0;
}

// Tells whether the work copy's profiles of one kind can stay in the present control mode. Only
// mode 0 with a vendor other than 3 needs the check; anything else returns true at once. With
// three records, where the first fits, the second cannot be read and the third does not fit, the
// second is logged and skipped and the third gives false.
bool CConnectionManager::ModeChangeCheck(uint32_t kind) {
    const ADAPTER_ID adapter = model_.GetAdapterId();
    if (model_.CurrentControlMode() != 0 || adapter.vendor == 3) return true;
    ProfileLock lock(net_, log_, "ModeChangeCheck Timeout", "ModeChange Check");
    uint32_t count = net_.GetProfileNum(1, kind);
    if (count == UINT32_MAX) count = 0;  // the work copy cannot be read: nothing to check
    for (uint32_t index = 0; index < count; ++index) {
        BASICPROFILE_INFO record{};
        const uint32_t read = net_.GetProfileInfo(1, kind, 0, index, &record);
        // Both statuses mean that the list ended sooner than the count said, so this is no error.
        if (read == vdlan::hostStatus(platform::kErrorNoMoreItems) || read == vdlan::kErrProfileNotFound) break;
        if (read != 0) {
            log_.Error(kind == vdlan::kKindShared ? "Failed in GetProfileInfo.(share index=%d)"
                                                  : "Failed in GetProfileInfo.(user index=%d)",
                       int(index));
            continue;
        }
        if (model_.CallLibrary([&] { return net_.IsInvalidProfile(record.modeChkFlags); }) != 0) {
            log_.Debug("%s is AnotherMode Profile", logText(text(record.name)).c_str());
            return false;
        }
    }
    return true;
}

bool CConnectionManager::ConfirmDelete(int index) {
    if (model_.IsRestricted(CNetworkModel::kRestrictEditing) || !model_.IsValidIndex(index)) return false;
    const NETWORK_ITEM item = model_.GetItem(index);
    if (!item.profile) return false;
    // Name, shared and linked are taken before adapterReady, whose box may run an event loop
    // during which the items can change.
    const std::string name(item.GetName());
    const bool shared = item.shared != 0, linked = model_.IsLinked(index);
    if (!adapterReady(kMsgRadioDelete)) return false;
    if (shared && !administrator_) {
        tell(0, kMsgSharedDelete);
        return false;
    }
    const QString text = linked ? question({kTextDeleteLinked, kAskDelete}, name) : question({kAskDelete}, name);
    return ask(text, mb::kYesNo | mb::kIconQuestion) != mb::kIdNo;
}

// Deletes by the profile id noted at the start, not by index, because the index may mean another
// item once the boxes have closed. An early return hands back the result untouched, so the caller
// can tell a refusal from a failed deletion.
CConnectionManager::Deletion CConnectionManager::DeleteProfile(int index) {
    Deletion out;
    CBusySection section(busy_);
    // The boxes below run event loops: what the deletion needs is copied first.
    const NETWORK_ITEM item = model_.GetItem(index);
    const std::string name(item.GetName());
    // An item without a profile gives 0, but ConfirmDelete turns such an item down before the id
    // is used.
    const uint32_t profileId = item.profile ? item.profile->profileId : 0;
    if (!ConfirmDelete(index)) return out;
    if (model_.CheckFunctionDialog() != 0) return out;
    WaitCursor cursor(*this);
    uint32_t deleted = vdlan::hostStatus(platform::kErrorWaitTimeout);
    {
        ProfileLock lock(net_, log_, "Delete Profile Timeout");
        if (lock.held()) deleted = api_.DeleteVeradynProfile(0, profileId);
    }
    if (deleted != 0) tell(deleted, kMsgDeleteFailed);
    out.result = deleted == 0 ? Deletion::Result::Deleted : Deletion::Result::Failed;
    // Name and id are filled in after a failure as well.
    out.name = name;
    out.profileId = profileId;
    return out;
}

// Adapters.

uint32_t CConnectionManager::ScanAdapters() {
    // Cleared first, so a failed scan leaves an empty list and not the old one. The first library
    // call, without a list, only asks for the count; the second fills the list made to that size.
    adapters_.clear();
    uint32_t count = 0;
    if (const uint32_t read = model_.CallLibrary([&] { return api_.ScanAdapter(&count, nullptr); }); read != 0) {
        tell(read, kMsgAdapterList);
        return 0;
    }
    if (count == 0) return 0;
    try {
        adapters_.resize(count);
    } catch (const std::bad_alloc&) {
        tell(0, kMsgOutOfMemory);
        return 0;
    }
    uint32_t filled = count;  // the room of the list
    if (const uint32_t read = model_.CallLibrary([&] { return api_.ScanAdapter(&filled, adapters_.data()); });
        read != 0) {
        adapters_.clear();
        tell(read, kMsgAdapterList);
        return 0;
    }
    // filled comes back from the library: with room for 3 and 2 filled the list shrinks to 2, and
    // a larger number cannot make it grow past 3.
    adapters_.resize(std::min(filled, count));  // an adapter gone meanwhile is not listed
    return uint32_t(adapters_.size());
}

// The pointer goes into the list and is valid only until the next ScanAdapters, which
// GetAdapterNames also calls.
const ADAPTER_ENTRY* CConnectionManager::GetAdapter(size_t index) const {
    return index < adapters_.size() ? &adapters_[index] : nullptr;
}

int CConnectionManager::GetAdapterNames(std::vector<std::string>& names) {
    names.clear();
    ScanAdapters();
    const std::string selected = adapterName();
    int selectedIndex = -1;
    for (size_t i = 0; i < adapters_.size(); ++i) {
        ADAPTER_DETAIL detail{};
        const uint32_t read = model_.CallLibrary([&] { return net_.GetAdapterInfo(adapters_[i].name, &detail); });
        // An adapter that cannot be read still gets an entry, so that positions in names match
        // those of GetAdapter.
        names.emplace_back(read == 0 ? std::string(text(detail.deviceDescription)) : std::string("---"));
        // Compares the adapter names, not the descriptions shown. If none matches, or no adapter
        // is selected, the result is -1.
        if (!selected.empty() && text(adapters_[i].name) == selected) selectedIndex = int(i);
    }
    return selectedIndex;
}

void CConnectionManager::FixPopupMenu(std::vector<MenuItem>& menu, int index) const {
    const bool editing = model_.IsRestricted(CNetworkModel::kRestrictEditing);
    // The linked network keeps its connect command even when switching is restricted.
    const bool switching = model_.IsRestricted(CNetworkModel::kRestrictSwitching) && !model_.IsLinked(index);
    const bool hasAdapter = !adapterName().empty();
    const bool waveOff = model_.GetStatus() == AdaptorStatus::WaveOff;
    std::erase_if(menu, [&](const MenuItem& item) {
        if (item.command == kConnectCommand) return switching;
        if (item.command == kEditCommand || item.command == kAddCommand || item.command == kDeleteCommand)
            return editing;
        return false;
    });
    for (MenuItem& item : menu) {
        if (item.command != kRadioCommand) continue;
        // The text offers the opposite of the present state: with the radio off it is the one for
        // switching on.
        item.text = presenter_.strings().text(waveOff ? kTextRadioOn : kTextRadioOff);
        item.enabled = hasAdapter;
    }
    // Removing the commands above can leave an entry with command 0 at the front, so this has to
    // come last.
    if (!menu.empty() && menu.front().command == 0) menu.erase(menu.begin());
}

}  // namespace vdmain
