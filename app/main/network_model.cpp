/*
 * Keeps the selected adapter, its link status and a list of networks merged from saved profiles
 * and scan results. SelectAdapter() initialises an adapter and leaves it at NoCard; Refresh() then
 * checks the radio, reads profiles, scans, merges and looks for the linked network, and Poll()
 * later reports changes. Connecting takes two steps, Connect() and then WaitConnect() on a worker
 * thread. The state is guarded by lock_, and helpers that take an Effects expect it to be held:
 * they queue messages, tray updates and timer stops, which run() carries out after the mutex is
 * released.
 */
#include "app/main/network_model.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include <QString>

#include "app/kit/agent_messages.h"
#include "app/main/log_text.h"
#include "common/log_file.h"
#include "common/status_codes.h"
#include "platform/core/error.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"

namespace vdmain {

namespace {

// The first is the pause after switching the radio before its state is read again, the second the
// pause between two looks at the link in WaitConnect().
constexpr uint32_t kRadioWaitMs = 5000;
constexpr uint32_t kConnectStepMs = 1000;

// Message ids of the model.
enum : uint32_t {
    kMsgScan = 2509,
    kMsgProfiles = 2533,
    kMsgAdapterInfo = 2558,
    kMsgActivation = 2563,
    kMsgCurrentSsid = 2564,
    kMsgInitialize = 2574,
    kMsgProtectRead = 2630,
    kMsgProtectSave = 2631,
    kMsgNoProfile = 2650,
    kMsgRestricted = 2652,
    kMsgRadioUnusable = 3209,
    kMsgNoAdapter = 3215,
};

std::string_view text(std::span<const char> field) { return platform::fieldText(field); }

}  // namespace

const char* statusName(uint32_t status) {
    switch (status) {
    case 0: return "NOCARD";
    case 1: return "WAVEOFF";
    case 2: return "LINKOFF";
    case 3: return "LINKWARN";
    case 4: return "LINKON";
    }
    return "ERROR";
}

// The whole status logic in one pure function. Linked and LinkLost act only in the three link
// states, so a link report cannot lift NoCard or WaveOff: Linked turns LinkOff into LinkOn but
// leaves WaveOff as it is. The other events set their status whatever the old one was.
AdaptorStatus nextStatus(AdaptorStatus from, StatusEvent event) {
    const bool radioStates = from == AdaptorStatus::LinkOff || from == AdaptorStatus::LinkOn ||
                             from == AdaptorStatus::LinkWarn;
    switch (event) {
    case StatusEvent::Released:
    // A newly selected, enabled adapter still counts as NoCard until checkAdapter() has found it
    // present.
    case StatusEvent::SelectedEnabled: return AdaptorStatus::NoCard;
    case StatusEvent::SelectedDisabled:
    case StatusEvent::PresentRadioOff:
    case StatusEvent::GoneRadioOff: return AdaptorStatus::WaveOff;
    case StatusEvent::PresentRadioOn: return AdaptorStatus::LinkOff;
    case StatusEvent::Linked: return radioStates ? AdaptorStatus::LinkOn : from;
    case StatusEvent::LinkLost: return radioStates ? AdaptorStatus::LinkOff : from;
    }
    return from;
}

// Items.

std::string_view NETWORK_ITEM::GetName() const {
    // An item with both records goes by its profile's name, not by the SSID; GetNetworkType() and
    // GetSecurity() prefer the profile in the same way.
    if (profile) return text(profile->name);
    if (scan) return text(scan->ssid);
    return {};
}

uint32_t NETWORK_ITEM::GetFlags() const { return (scan ? kHasScan : 0u) | (profile ? kHasProfile : 0u); }

// Every requested bit must be satisfied, so a mask with both bits needs both records and a mask of
// 0 accepts any item.
bool NETWORK_ITEM::Test(uint32_t mask) const {
    if ((mask & kHasScan) && !scan) return false;
    if ((mask & kHasProfile) && !profile) return false;
    return true;
}

uint32_t NETWORK_ITEM::GetNetworkType() const {
    if (profile) return profile->adhoc;
    if (scan) return scan->adhoc;
    return 0;
}

uint32_t NETWORK_ITEM::GetSecurity() const {
    if (profile) return securityOf(*profile);
    if (scan) return securityOf(*scan);
    return 0;
}

// What an operation shows or sends, carried out in order once the mutex is let go.
struct CNetworkModel::Effects {
    enum class Kind { Message, Tray, StopTimers };
    struct Step {
        Kind kind;
        uint32_t status = 0, id = 0;
        unsigned type = mb::kOk;
        bool detail = false;
        int32_t signal = 0;
    };
    // Steps run in the order they were queued, so of two tray updates the later one is what
    // remains.
    std::vector<Step> steps;

    void message(uint32_t status, uint32_t id, unsigned type = mb::kOk, bool detail = false) {
        steps.push_back({Kind::Message, status, id, type, detail, 0});
    }
    void tray(uint32_t event, int32_t signal) { steps.push_back({Kind::Tray, 0, event, mb::kOk, false, signal}); }
    void stopTimers() { steps.push_back({Kind::StopTimers}); }
};

CNetworkModel::CNetworkModel(INetworkApi& api, IModelHost& host, CErrorPresenter& presenter, CLogFile& log)
    : api_(api), host_(host), presenter_(presenter), log_(log) {}

CNetworkModel::~CNetworkModel() {
    // A set name marks an initialised adapter, which has to be given back to the library; status
    // and timers are left alone here.
    if (adapter_.name[0] != '\0') api_.ReleaseAdapter(adapter_.name, adapter_.vendor);
}

// Call this with lock_ released. Messages and timer stops belong on the UI thread, so a worker
// posts them, whereas tray updates go to the host directly from either thread.
void CNetworkModel::run(Effects& effects, Thread thread) {
    for (const Effects::Step& step : effects.steps) {
        switch (step.kind) {
        case Effects::Kind::Message:
            if (thread == Thread::Ui) {
                presenter_.ShowErrorMessage(step.status, step.id, step.type, step.detail);
            } else {
                // The step is captured by value because the list is cleared below, possibly before
                // the posted call runs.
                host_.PostToUi(
                    [this, step] { presenter_.ShowErrorMessage(step.status, step.id, step.type, step.detail); });
            }
            break;
        case Effects::Kind::Tray: host_.UpdateTrayStatus(step.id, step.signal); break;
        case Effects::Kind::StopTimers:
            if (thread == Thread::Ui) {
                host_.StopTimers();
            } else {
                host_.PostToUi([this] { host_.StopTimers(); });
            }
            break;
        }
    }
    effects.steps.clear();
}

// Runs the body under the mutex and its queued effects after it, so that a message is not shown
// while other callers wait for lock_. The body must return a value, since the result is held in a
// variable; UpdateLinkStatus() returns a dummy 0 for that reason. Effects are run as on the UI
// thread.
template <class Body>
auto CNetworkModel::underLock(Body body) {
    Effects effects;
    auto result = [&] {
        std::lock_guard guard(lock_);
        return body(effects);
    }();
    run(effects, Thread::Ui);
    return result;
}

void CNetworkModel::apply(StatusEvent event) { adapter_.status = uint32_t(nextStatus(status(), event)); }

bool CNetworkModel::radioUsable() const {
    // LinkWarn does not count as usable, although nextStatus() treats it as one of the link
    // states.
    return status() == AdaptorStatus::LinkOff || status() == AdaptorStatus::LinkOn;
}

bool CNetworkModel::IsRadioUsable() const {
    std::lock_guard guard(lock_);
    return radioUsable();
}

AdaptorStatus CNetworkModel::GetStatus() const {
    std::lock_guard guard(lock_);
    return status();
}

// Hands out a copy, so callers can make slow library calls with the name after the mutex is free.
ADAPTER_ID CNetworkModel::GetAdapterId() const {
    std::lock_guard guard(lock_);
    return adapter_;
}

bool CNetworkModel::profileUsable(const BASICPROFILE_INFO& profile) {
    // The library answers whether the flags are invalid, so 0 means the profile can be used.
    return api_.IsInvalidProfile(profile.modeChkFlags) == 0;
}

// Refresh.

bool CNetworkModel::Refresh() {
    // The exchange claims the flag in one step: of two callers at the same time one goes on and
    // the other gets false at once.
    if (refreshing_.exchange(true)) {
        log_.Debug("Refresh: a refresh is running already.");
        return false;
    }
    // The flag is cleared on leaving by any path, and only after run() below, so a refresh
    // requested while a message is being shown is turned away as well.
    struct Running {
        std::atomic<bool>& flag;
        ~Running() { flag = false; }
    } running{refreshing_};

    host_.SetPending(true);
    Effects effects;
    bool done = true;
    {
        std::lock_guard guard(lock_);
        // Remembered up front because checkAdapter() may release the adapter and clear its name;
        // updateLinkStatus() tests the name again for that case.
        const bool noName = adapter_.name[0] == '\0';
        std::memset(currentSsid_, 0, sizeof currentSsid_);
        currentAdhoc_ = 0;
        if (noName) {
            apply(StatusEvent::Released);
        } else {
            checkAdapter(effects);
        }
        // If the profiles cannot be read, the scan and merge are skipped and the previous items
        // stay in place with the buffers they point into. A failed scan is milder: it is reported,
        // the list is built from profiles alone, and the refresh still counts as done.
        if (const uint32_t read = readAllProfiles(); read != 0) {
            effects.message(read, kMsgProfiles);
            done = false;
        } else {
            if (const uint32_t scanned = scan(); scanned != 0) effects.message(scanned, kMsgScan);
            mergeItems();
            if (!noName) updateLinkStatus(false, effects);
        }
    }
    // Cleared before any box is shown, so the end of the box's busy section starts no search.
    host_.SetPending(false);
    run(effects, Thread::Ui);
    return done;
}

uint32_t CNetworkModel::readAllProfiles() {
    if (!api_.LockProfiles(kProfileLockWait)) log_.Error("Get ProfileInfo Timeout");
    // Gives the lock back on each return path, including the early ones and the case where the
    // wait timed out.
    struct Unlock {
        INetworkApi& api;
        ~Unlock() { api.UnlockProfiles(); }
    } unlock{api_};

    const uint32_t shared = api_.GetProfileNum(0, vdlan::kKindShared);
    const uint32_t personal = api_.GetProfileNum(0, vdlan::kKindPersonal);
    // UINT32_MAX is the count functions' failure answer; it must be caught before the two counts
    // are added for the reserve.
    if (shared == UINT32_MAX || personal == UINT32_MAX) {
        log_.Error("failed in the acquisition of the number of profiles.(Share=%d,User=%d)", int32_t(shared),
                   int32_t(personal));
        return vdlan::kErrRegAbsent;
    }
    std::vector<BASICPROFILE_INFO> buffer;
    if (shared == 0 && personal == 0) {
        log_.Debug("Get ProfileInfo(Nothing)");
    } else {
        log_.Info("Get ProfileInfo Share=%u, User=%u", shared, personal);
        try {
            buffer.reserve(size_t(shared) + personal);
        } catch (const std::exception&) {
            log_.Error("Failed to allocate profile buffer.(Share:%u,User:%u)", shared, personal);
            return vdlan::kErrOutOfMemory;
        }
    }
    // Counts what was really read, which can be less than announced. With 3 shared profiles of
    // which one is unreadable, sharedCount_ becomes 2 and the personal ones start at index 2,
    // which is how mergeItems() tells the two kinds apart.
    uint32_t counted[2] = {0, 0};
    const uint32_t kinds[2] = {vdlan::kKindShared, vdlan::kKindPersonal};
    const uint32_t counts[2] = {shared, personal};
    for (int k = 0; k < 2; ++k) {
        for (uint32_t index = 0; index < counts[k]; ++index) {
            BASICPROFILE_INFO slot{};
            const uint32_t read = api_.GetProfileInfo(0, kinds[k], 0, index, &slot);
            // The list may end before the announced count; this stops the current kind only, and
            // the loop goes on with the next one.
            if (read == vdlan::hostStatus(platform::kErrorNoMoreItems) || read == vdlan::kErrProfileNotFound)
                break;  // the end of the list
            if (read != 0) {
                log_.Error("Failed to Get Profile. (type=%u,index=%u)", kinds[k], index);
                // One unreadable profile is left out without giving up the rest.
                continue;
            }
            buffer.push_back(slot);
            ++counted[k];
        }
    }
    // The items point into the buffer: it is replaced only by a read that worked, and the
    // merge that follows rebuilds them.
    profiles_ = std::move(buffer);
    sharedCount_ = counted[0];
    personalCount_ = counted[1];
    return 0;
}

uint32_t CNetworkModel::scan() {
    // This frees the list that the current items point into, so mergeItems() has to follow before
    // lock_ is released.
    scan_.reset();
    scanCount_ = 0;
    // With the radio unusable an empty result is a success, not an error.
    if (!radioUsable()) return 0;
    uint32_t count = 0;
    NETWORK_ENTRY* list = nullptr;
    const uint32_t result = api_.ScanNetwork(adapter_.name, 0, &count, &list);
    // Ownership is taken before the result is looked at, so a list that arrives with an error is
    // freed too. Its entries stay unused because scanCount_ remains 0.
    scan_.reset(list);
    if (result == 0 && list) scanCount_ = count;
    return result;
}

// Scanned networks come first, so items_[j] matches scan entry j for every j below scanned;
// profiles that match none are appended. Scan A, B with profiles B, C gives A, B with its profile,
// C. When two profiles match the same entry, the replaced one gets no item of its own.
void CNetworkModel::mergeItems() {
    items_.clear();
    linkedIndex_ = -1;
    if (profiles_.empty() && scanCount_ == 0) return;
    const size_t scanned = scanCount_;
    for (size_t j = 0; j < scanned; ++j) items_.push_back({&scan_.get()[j], nullptr, 0});
    for (size_t k = 0; k < profiles_.size(); ++k) {
        const BASICPROFILE_INFO& profile = profiles_[k];
        // readAllProfiles() stores the shared profiles ahead of the personal ones, so the position
        // alone tells the kind.
        const uint32_t shared = k < sharedCount_ ? 1 : 0;
        bool attached = false;
        // An unusable profile is not attached even if its network is in range; it gets a separate
        // item, and the scanned one stays without a profile.
        if (profileUsable(profile)) {
            for (size_t j = 0; j < scanned; ++j) {
                const NETWORK_ENTRY& entry = *items_[j].scan;
                // The name alone is not enough: mode and security must agree as well, so an open
                // and a protected network of the same SSID stay apart.
                if (entry.adhoc == profile.adhoc && securityOf(entry) == securityOf(profile) &&
                    text(entry.ssid) == text(profile.ssid)) {
                    items_[j].profile = &profile;  // a later profile replaces an earlier one
                    items_[j].shared = shared;
                    attached = true;
                    break;
                }
            }
        }
        if (!attached) items_.push_back({nullptr, &profile, shared});
    }
    if (adapter_.name[0] != '\0' && api_.LinkCheck(adapter_.name) != 0) {
        Effects ignored;  // the link step of the refresh reports what this finds
        if (findLinkNetwork(ignored)) apply(StatusEvent::Linked);
    }
}

AdaptorStatus CNetworkModel::CheckAdapter() {
    return underLock([this](Effects& effects) { return checkAdapter(effects); });
}

// Needs lock_ held. A failed read on an adapter that was already in use is reported and releases
// it; straight after selection, while the status is NoCard, it is handled quietly like an absent
// adapter. An absent adapter is released unless the user switched the radio off, in which case it
// is kept as WaveOff.
AdaptorStatus CNetworkModel::checkAdapter(Effects& effects) {
    ADAPTER_DETAIL detail{};
    const uint32_t read = api_.GetAdapterInfo(adapter_.name, &detail);
    if (read != 0 && status() != AdaptorStatus::NoCard) {
        effects.message(read, kMsgAdapterInfo);
        releaseAdapter(effects);
        return status();
    }
    if (read == 0 && detail.present != 0) {
        // Only a definite 1 is a radio that is on; a failure is a status, not a flag.
        apply(api_.RadioCheck(adapter_.name) == 1 ? StatusEvent::PresentRadioOn : StatusEvent::PresentRadioOff);
        // The adapter is present, so its absence no longer needs to be excused by a radio that the
        // user switched off.
        userRadioOff_ = 0;
    } else if (userRadioOff_ != 0) {
        apply(StatusEvent::GoneRadioOff);
    } else {
        releaseAdapter(effects);
    }
    return status();
}

// Signal of the first scan entry on its first band, or 0 when nothing was scanned.
int32_t CNetworkModel::firstSignal() const { return scanCount_ > 0 ? scan_.get()[0].band[0].rssi : 0; }

void CNetworkModel::UpdateLinkStatus(bool recheck) {
    underLock([this, recheck](Effects& effects) {
        updateLinkStatus(recheck, effects);
        return 0;
    });
}

// Needs lock_ held. From WaveOff the link part is skipped, but a radio found on leads to LinkOff,
// so the next call can look for the link. Recovery from WaveOff to LinkOn without a recheck
// therefore takes two calls.
void CNetworkModel::updateLinkStatus(bool recheck, Effects& effects) {
    if (adapter_.name[0] == '\0') return;
    if (recheck) checkAdapter(effects);
    if (status() == AdaptorStatus::NoCard) return;
    if (radioUsable()) {
        // The link is assumed lost first and must be confirmed below, so LinkOn cannot outlive the
        // connection.
        apply(StatusEvent::LinkLost);
        if (api_.LinkCheck(adapter_.name) != 0) {
            if (findLinkNetwork(effects)) {
                apply(StatusEvent::Linked);
                effects.tray(kTrayLinkCheck, firstSignal());
            }
        } else {
            effects.tray(kTrayLinkCheck, 0);
        }
    }
    // Also reached when the library reports a link but no item matches it. With the radio on the
    // status then settles at LinkOff, and the tray step queued here follows any earlier one.
    if (status() != AdaptorStatus::LinkOn) {
        if (api_.RadioCheck(adapter_.name) == 1) {
            apply(StatusEvent::PresentRadioOn);
            effects.tray(kTrayLinkOff, 0);
        } else {
            apply(StatusEvent::PresentRadioOff);
            effects.tray(kTrayWaveOff, 0);
        }
    }
}

bool CNetworkModel::FindLinkNetwork() {
    return underLock([this](Effects& effects) { return findLinkNetwork(effects); });
}

// Needs lock_ held. Finds the item of the network the adapter is on and sets linkedIndex_, which
// stays -1 on every failure. The SSID and mode are recorded before the answer is judged, since
// Poll() compares them to notice a change of network.
bool CNetworkModel::findLinkNetwork(Effects& effects) {
    linkedIndex_ = -1;
    char ssid[36] = {};
    uint32_t adhoc = 0;
    const uint32_t read = api_.GetCurrentSsid(ssid, &adhoc);
    std::memcpy(currentSsid_, ssid, sizeof currentSsid_);
    currentSsid_[sizeof currentSsid_ - 1] = '\0';
    currentAdhoc_ = adhoc;
    // Not being linked is a normal state and gives no message; other errors do.
    if (read == vdlan::kErrNotLinked) return false;
    if (read != 0) {
        effects.message(read, kMsgCurrentSsid);
        return false;
    }
    for (size_t i = 0; i < items_.size(); ++i) {
        const NETWORK_ITEM& item = items_[i];
        // An item without a scan record cannot be the linked one, even if its profile has the same
        // SSID.
        if (!item.scan || item.scan->adhoc != adhoc || text(item.scan->ssid) != text(currentSsid_)) continue;
        if (item.profile && !profileUsable(*item.profile)) continue;
        linkedIndex_ = int(i);
        return true;
    }
    log_.Warn("LinkNetwork %s(%s) is not found. return FALSE.", logText(text(currentSsid_)).c_str(),
              adhoc ? "Adhoc" : "Infra.");
    return false;
}

// Compares status, SSID and mode before and after an update and returns whether anything changed.
// The short drop to LinkOff inside updateLinkStatus() does not count, because only the end states
// are compared.
bool CNetworkModel::Poll(bool recheck) {
    Effects effects;
    bool changed = false;
    {
        std::lock_guard guard(lock_);
        const uint32_t before = adapter_.status;
        char ssidBefore[36];
        std::memcpy(ssidBefore, currentSsid_, sizeof ssidBefore);
        const uint32_t adhocBefore = currentAdhoc_;
        updateLinkStatus(recheck, effects);
        const uint32_t after = adapter_.status;
        const bool linked = status() == AdaptorStatus::LinkOn || status() == AdaptorStatus::LinkWarn;
        if (after != before) {
            // statusName() has names for 0 to 4 only, so other values are logged as numbers.
            if (before > 4 || after > 4) {
                log_.Debug("adaptor status changed.(%u->%u)", before, after);
            } else {
                log_.Debug("adaptor status changed.(%s->%s)", statusName(before), statusName(after));
            }
            effects.tray(kTrayLinkCheck, linked ? firstSignal() : 0);
            // The status can stay LinkOn while the adapter moves from one network to another; the
            // SSID or the mode gives that away.
            changed = true;
        } else if (linked && (adhocBefore != currentAdhoc_ || text(ssidBefore) != text(currentSsid_))) {
            log_.Info("link changed.(%s -> %s)", logText(text(ssidBefore)).c_str(),
                      logText(text(currentSsid_)).c_str());
            effects.tray(kTrayLinkCheck, firstSignal());
            changed = true;
        }
    }
    run(effects, Thread::Ui);
    return changed;
}

// The adapter.

bool CNetworkModel::SelectAdapter(std::string_view name, bool disabled) {
    Effects effects;
    bool selected = false;
    {
        std::lock_guard guard(lock_);
        // Selecting the current adapter again changes nothing and answers false, so false does not
        // mean that no adapter is selected.
        if (!name.empty() && name == text(adapter_.name)) return false;
        log_.Info("Select Adapter %s %s", logText(name).c_str(), disabled ? "Disabled" : "");
        releaseAdapter(effects);
        // An empty name or one of 39 bytes and more ends here with the old adapter released and
        // nothing selected.
        if (!name.empty() && name.size() < 39) {
            platform::copyToField(adapter_.name, name);
            if (api_.GetVendorNumber(adapter_.name, &adapter_.vendor) != 0) adapter_.vendor = 3;
            // A stored mode of 0 is used as it is, while any other value is replaced by the
            // adapter's vendor number: stored 2 with vendor 1 initialises with 1.
            uint32_t stored = 0;
            if (const uint32_t read = api_.GetControlMode(&stored); read != 0) {
                log_.Error("Select Adapter: the control mode cannot be read. [0x%x]", read);
                // Nothing has been initialised yet, so the name is just cleared; left in place, it
                // would make a later release hand the library an adapter it was not given.
                std::memset(adapter_.name, 0, sizeof adapter_.name);
            } else if (const uint32_t init = initializeAdapter(stored == 0 ? 0 : adapter_.vendor, effects); init != 0) {
                effects.message(init, kMsgInitialize, mb::kOk | mb::kIconHand, true);
                // The library took the adapter but its mode could not be read again: give it up,
                // so that an answer of no always leaves no adapter behind.
                if (adapter_.name[0] != '\0') releaseAdapter(effects);
            } else {
                userRadioOff_ = disabled ? 1 : 0;
                apply(disabled ? StatusEvent::SelectedDisabled : StatusEvent::SelectedEnabled);
                selected = true;
            }
        }
    }
    run(effects, Thread::Ui);
    // The agent is told last, when lock_ is free and the new selection is complete.
    if (selected) host_.NotifyAgent(vdkit::SYNCMSG_SHOW_CHANGE, 1, {});
    return selected;
}

uint32_t CNetworkModel::InitializeAdapter(uint32_t controlMode) {
    return underLock([this, controlMode](Effects& effects) { return initializeAdapter(controlMode, effects); });
}

// Needs lock_ held. The two WZC errors are tolerated and the adapter counts as initialised; any
// other error clears the name. The value returned is then that of reading the mode back, so a
// failure can leave the name set, and the caller must test the name to tell the cases apart.
uint32_t CNetworkModel::initializeAdapter(uint32_t controlMode, Effects&) {
    const uint32_t init = api_.InitializeAdapter(adapter_.name, adapter_.vendor, controlMode);
    if (init != 0 && init != vdlan::kErrWzcNotRunning && init != vdlan::kErrWzcNotControlling) {
        std::memset(adapter_.name, 0, sizeof adapter_.name);
        apply(StatusEvent::Released);
        return init;
    }
    uint32_t mode = 3;
    const uint32_t read = api_.GetControlMode(&mode);
    // Mode 3 stands in when the mode cannot be read, and the offered modes are worked out from it.
    currentMode_ = read == 0 ? mode : 3;
    host_.OfferedControlModes(currentMode_, vendorOffered_, wzcOffered_);
    return read;
}

uint32_t CNetworkModel::ReleaseAdapter() {
    return underLock([this](Effects& effects) { return releaseAdapter(effects); });
}

uint32_t CNetworkModel::releaseAdapter(Effects& effects) {
    // A set name is an initialised adapter (every failure clears it), also while the status is
    // still NOCARD between a selection and the next refresh.
    uint32_t result = 0;
    // The library needs the name, so this has to come before it is cleared. With no name set the
    // call is skipped and the result is 0, but the timers are still stopped.
    if (adapter_.name[0] != '\0') result = api_.ReleaseAdapter(adapter_.name, adapter_.vendor);
    apply(StatusEvent::Released);
    std::memset(adapter_.name, 0, sizeof adapter_.name);
    effects.stopTimers();
    return result;
}

uint32_t CNetworkModel::ShiftToVendorMode() {
    log_.Info("Shift to vender mode...");
    const uint32_t vendor = GetAdapterId().vendor;
    if (const uint32_t init = InitializeAdapter(vendor); init != 0) return init;
    // The mode is saved only after the adapter accepted it, so a failed shift leaves the saved
    // setting alone; ShiftToWzcMode() keeps the same order with mode 0.
    return api_.SetUserControlMode(vendor);
}

uint32_t CNetworkModel::ShiftToWzcMode() {
    log_.Info("Shift to WZC mode...");
    if (const uint32_t init = InitializeAdapter(0); init != 0) return init;
    return api_.SetUserControlMode(0);
}

// Switches the radio and returns the library's code. It blocks for at least five seconds and takes
// lock_ itself, so it must not be called with the mutex held.
uint32_t CNetworkModel::SetRadio(bool on) {
    const ADAPTER_ID id = GetAdapterId();
    if (on) {
        ADAPTER_DETAIL detail{};
        const auto [read, switchOff] = net([&] {
            const uint32_t info = api_.GetAdapterInfo(id.name, &detail);
            // The hardware switch matters if the adapter is present or could not be read. When it
            // is off, nothing is changed and the code of the adapter read is returned, so 0 does
            // not prove that the radio came on.
            return std::pair{info, (info != 0 || detail.present != 0) && api_.RadioHwCheck(id.name) == 0};
        });
        if (switchOff) return read;
    }
    {
        // Set before the radio changes: a poll that finds the adapter absent in the meantime then
        // keeps it as WaveOff instead of releasing it.
        std::lock_guard guard(lock_);
        userRadioOff_ = on ? 0 : 1;
    }
    log_.Info(on ? "Wave on..." : "Wave off...");
    const uint32_t code = on ? vdkit::SYNCMSG_ENABLE_ADAPTER : vdkit::SYNCMSG_DISABLE_ADAPTER;
    // The agent hears of the change twice, with 1 before it and 0 after it.
    host_.NotifyAgent(code, 1, {});
    const uint32_t result = net([&] { return api_.RadioChange(on ? 1 : 0); });
    host_.NotifyAgent(code, 0, {});
    platform::clock().sleep(kRadioWaitMs);
    UpdateLinkStatus(true);
    return result;
}

bool CNetworkModel::IsRadioSwitchOn() {
    const ADAPTER_ID id = GetAdapterId();
    return net([&] { return api_.RadioHwCheck(id.name); }) == 1;
}

// Connecting.

bool CNetworkModel::CanConnect(int index) {
    // The reason is chosen under the mutex and shown after it. The order of the tests decides
    // which message wins when several apply.
    uint32_t message = 0;
    {
        std::lock_guard guard(lock_);
        // An invalid index becomes an empty item, which has no profile and so cannot pass the last
        // test.
        const NETWORK_ITEM item = IsValidIndex(index) ? items_[size_t(index)] : NETWORK_ITEM{};
        if (adapter_.name[0] == '\0') {
            message = kMsgNoAdapter;
        } else if (!radioUsable()) {
            message = kMsgRadioUnusable;
        } else if (IsRestricted(kRestrictSwitching) && index != linkedIndex_) {
            message = kMsgRestricted;
        } else if (!item.profile || !profileUsable(*item.profile)) {
            message = kMsgNoProfile;
        }
    }
    if (message == 0) return true;
    presenter_.ShowErrorMessage(0, message);
    return false;
}

bool CNetworkModel::Connect(const BASICPROFILE_INFO& profile) { return connect(profile, false); }
bool CNetworkModel::ReConnect(const BASICPROFILE_INFO& profile) { return connect(profile, true); }

bool CNetworkModel::connect(const BASICPROFILE_INFO& profile, bool again) {
    {
        std::lock_guard guard(lock_);
        if (IsRestricted(kRestrictSwitching) || !radioUsable()) return false;
        log_.Info(again ? "ReConnect To %s" : "Connect To %s", logText(text(profile.name)).c_str());
        // Taken before the profile is applied, so the time that takes counts towards the timeout
        // in WaitConnect().
        connectStart_ = platform::clock().tickCount();
    }
    // The library takes a pointer it may write through, so it gets a copy and the caller's profile
    // stays as it is.
    BASICPROFILE_INFO record = profile;
    const uint32_t applied = net([&] { return api_.SetAppliedProfile(again ? 1 : 0, &record, 1); });
    if (applied != 0) {
        presenter_.ShowErrorMessage(applied, kMsgActivation);
        return false;
    }
    return true;
}

// Looks about once a second until the wanted network is linked, another one turns up, the host
// ends the wait or the time is over. The mutex is held for each look but not while waiting, and
// messages are posted to the UI thread.
bool CNetworkModel::WaitConnect(const BASICPROFILE_INFO& profile) {
    // Right after Connect() the old network may still be reported, so a wrong SSID counts as
    // failure only once a state without link was seen. Going from A to B, the answers A, not
    // linked, B succeed, while A, not linked, C fail.
    bool seenUnassociated = false;
    for (;;) {
        Effects effects;
        enum class Step { Linked, OtherNetwork, Wait } step = Step::Wait;
        uint64_t start;
        {
            std::lock_guard guard(lock_);
            start = connectStart_;
            char ssid[36] = {};
            uint32_t adhoc = 0;
            const uint32_t read = api_.GetCurrentSsid(ssid, &adhoc);
            if (read == vdlan::kErrNotLinked) {
                seenUnassociated = true;
            } else if (read == 0) {
                if (text(ssid) == text(profile.ssid) && adhoc == profile.adhoc) {
                    updateLinkStatus(false, effects);
                    // A matching SSID is not enough: the status must have reached LinkOn and the
                    // network must be among the items, or the wait goes on.
                    if (status() == AdaptorStatus::LinkOn && findLinkNetwork(effects)) {
                        log_.Debug("Connect Successed(%s)", logText(text(profile.name)).c_str());
                        step = Step::Linked;
                    }
                } else if (seenUnassociated) {
                    step = Step::OtherNetwork;
                }
            }
        }
        run(effects, Thread::Worker);
        if (step == Step::Linked) return true;
        if (step == Step::OtherNetwork) return false;
        if (!host_.WaitInterruptible(kConnectStepMs)) {
            log_.Info("Connect wait terminated");
            return false;
        }
        // Signed difference of monotonic ticks: a wrap of the counter cannot turn it negative.
        const int64_t elapsedMs = int64_t(platform::clock().tickCount() - start);
        // Whole seconds are compared, so a timeout of 30 expires at 31000 ms: 30999 / 1000 is 30,
        // which is not greater.
        if (elapsedMs / 1000 > int64_t(host_.ConnectTimeout())) {
            std::lock_guard guard(lock_);
            linkedIndex_ = -1;
            log_.Info("Connect Timeout(%s)", logText(text(profile.name)).c_str());
            return false;
        }
    }
}

// Protection.

uint32_t CNetworkModel::protectPasswordLength() const {
    // The stored length is capped at the size of the array, so the copies and comparisons that use
    // it cannot read past the password.
    return std::min<uint32_t>(protect_.passwordLength, sizeof protect_.password);
}

void CNetworkModel::LoadProtectInfo() {
    PROTECT_INFO record{};
    const uint32_t read = api_.GetProtectInfo(&record);
    // A failed read leaves a zeroed record, not the previous one.
    protect_ = read == 0 ? record : PROTECT_INFO{};
    if (read != 0) presenter_.ShowErrorMessage(read, kMsgProtectRead);
}

uint32_t CNetworkModel::SaveProtectInfo(const PROTECT_INFO& record, bool withPassword) {
    // While restricted, the switching lock refuses every save. Without that lock other settings
    // can be saved, but not a new password or a change of either lock.
    const bool refused = IsRestricted(kRestrictSwitching) ||
                         (restricted_ != 0 &&
                          (withPassword || record.lock1 != protect_.lock1 || record.lock2 != protect_.lock2));
    if (refused) {
        presenter_.ShowErrorMessage(0, kMsgProtectSave);
        return kRefused;
    }
    PROTECT_INFO stored = record;
    // Records from CopyProtectInfo() carry no password, so the current one is filled in; otherwise
    // saving such a record would erase it.
    if (!withPassword) {
        stored.passwordLength = protectPasswordLength();
        std::memcpy(stored.password, protect_.password, sizeof stored.password);
    }
    const uint32_t result = api_.SetProtectInfo(&stored);
    // The copy in memory changes only once the store has accepted the record, so the two stay in
    // step.
    if (result == 0) {
        protect_ = stored;
        net([&] { return api_.ChangeEnableIpSet(stored.applyIp); });
    }
    return result;
}

// The password leaves through the separate buffer alone and is blanked in the record. It is cut to
// leave room for the terminator: an 8-byte buffer receives at most 7 characters.
void CNetworkModel::CopyProtectInfo(PROTECT_INFO& out, std::span<char> password) const {
    out = protect_;
    if (!password.empty()) {
        const size_t length = std::min<size_t>(protectPasswordLength(), password.size() - 1);
        std::memcpy(password.data(), protect_.password, length);
        std::fill(password.begin() + std::ptrdiff_t(length), password.end(), '\0');
    }
    out.passwordLength = 0;
    std::memset(out.password, 0, sizeof out.password);
}

bool CNetworkModel::CheckPassword(std::string_view text) {
    const uint32_t length = protectPasswordLength();
    // Lengths are compared first, so the stored password needs no terminator and a mere prefix
    // does not match.
    if (text.size() != length || std::memcmp(text.data(), protect_.password, length) != 0) return false;
    restricted_ = 0;
    return true;
}

// Editing and switching are each restricted only if their own lock is set too; any other kind asks
// for the general state. No mutex is taken here, and CanConnect() and connect() call it with lock_
// held.
bool CNetworkModel::IsRestricted(uint32_t kind) const {
    switch (kind) {
    case kRestrictEditing: return restricted_ != 0 && protect_.lock1 != 0;
    case kRestrictSwitching: return restricted_ != 0 && protect_.lock2 != 0;
    }
    return restricted_ != 0;
}

// Queries.

NETWORK_ITEM CNetworkModel::GetItem(int index) const {
    // The item's pointers lead into the model's buffers and are good only until the next refresh;
    // copy the records to keep them.
    return IsValidIndex(index) ? items_[size_t(index)] : NETWORK_ITEM{};
}

int CNetworkModel::FindItemByProfileId(uint32_t profileId) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].profile && items_[i].profile->profileId == profileId) return int(i);
    return -1;
}

// Fills order with item indexes, not items, and returns how many passed the filter; an empty
// filter lets all of them through.
int CNetworkModel::MakeNetworkOrder(std::vector<int>& order, uint32_t command,
                                    const std::function<bool(int)>& shown) const {
    order.clear();
    for (int i = 0; i < GetItemCount(); ++i)
        if (!shown || shown(i)) order.push_back(i);
    // Each group keeps item order: a stable sort by rank.
    auto rank = [&](int i) {
        // With item 1 having a profile and item 2 linked without one, the default order of 0, 1, 2
        // is 2, 1, 0, while kSortProfilesFirst gives 1, 0, 2.
        const NETWORK_ITEM& item = items_[size_t(i)];
        if (command == kSortProfilesFirst) return item.profile ? 0 : 1;
        if (i == linkedIndex_) return 0;
        return item.profile ? 1 : 2;
    };
    if (command == kSortByName) {
        // Names are compared as Unicode text without regard to case, and equal names keep their
        // item order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const QString nameA = QString::fromUtf8(items_[size_t(a)].GetName());
            const QString nameB = QString::fromUtf8(items_[size_t(b)].GetName());
            return nameA.compare(nameB, Qt::CaseInsensitive) < 0;
        });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) < rank(b); });
    }
    return int(order.size());
}

uint32_t CNetworkModel::SignalToBars(int32_t dbm) {
    // 0 means that there is no reading, so it must be caught first or it would pass as the
    // strongest signal. Each bound belongs to the higher step: -82 gives 1 bar, -81 gives 2, -61
    // gives 4 and -60 gives 5.
    if (dbm == 0) return 0;
    if (dbm < -81) return 1;
    if (dbm < -72) return 2;
    if (dbm < -68) return 3;
    if (dbm < -60) return 4;
    return 5;
}

}  // namespace vdmain
