// The automatic connection of an adapter child: the connection thread chooses the stored
// profiles and watches the link; each activation runs on the UI thread.
#include <cstring>
#include <functional>

#include "agent/child_frame.h"
#include "platform/core/error.h"
#include "platform/text/text.h"

namespace vdagent {

namespace {

// The kind argument of the store calls. SearchNetwork and FindProfile's caller both go through the
// shared profiles before the own ones.
constexpr uint32_t kKindShared = 1, kKindOwn = 2;
constexpr uint32_t kEncryptionNone = 1;
constexpr uint32_t kUnencrypted = 2603;
constexpr uint32_t kSliceMs = vdkit::CInterrupt::kSliceMs;

// Copies the text into a string of its own, so the result stays valid after the record it came
// from is reused.
std::string nameOf(const char* field, size_t size) { return std::string(platform::fieldText(std::span(field, size))); }
std::string profileName(const BASICPROFILE_INFO& p) { return nameOf(p.name, sizeof p.name); }
const char* kindWord(uint32_t kind) { return kind == kKindShared ? "share" : "my"; }

}  // namespace

void CChildFrame::StartConnection() {
    joinConnection(false);  // the last attempt's thread has ended; reap it
    // Set before the thread starts; set afterwards, it could overwrite the false that a quickly
    // finished thread has already stored.
    connecting_ = true;
    // Assigning to a std::thread that is still joinable ends the process through std::terminate,
    // which is why the old one is joined first.
    connection_ = std::thread([this] {
        c_.log.Info("TryConnectThread Start");
        const bool connected = SearchNetwork();
        c_.log.Info("TryConnectThread Finish[0x%x]", connected ? 1u : 0u);
        connecting_ = false;
    });
    c_.log.Info("Create Thread 0x%x", unsigned(std::hash<std::thread::id>{}(connection_.get_id())));
}

// Runs on the connection thread and answers true only when a profile was activated and its link
// was seen. A single stored profile gets its own path, with a check for being applied already;
// several are tried in turn until one links.
bool CChildFrame::SearchNetwork() {
    IAgentApi& lib = c_.libraries;
    if (command_ || busy_ || noAutoConnect_ != 0 || restriction_ != 0 || lib.CheckFunction(controlMode_) != 0)
        return false;
    int32_t shared, own;
    {
        CProfileLockScope lock(lib, kLockMs);
        // The count is read as signed, so an answer such as 0xFFFFFFFF becomes -1 and is clamped
        // to 0 instead of upsetting the sum below.
        shared = std::max(int32_t(lib.GetProfileNum(0, kKindShared)), 0);
        own = std::max(int32_t(lib.GetProfileNum(0, kKindOwn)), 0);
    }
    if (shared == 0 && own == 0) {
        c_.log.Info("SearchNetwork:no profile");
        return false;
    }
    c_.log.Info("SearchNetwork:get profile share=%d my=%d", shared, own);
    {
        CProfileLockScope lock(lib, kLockMs);
        BASICPROFILE_INFO applied{};
        const uint32_t status = lib.GetAppliedProfile(&applied);
        if (status == 0) {
            appliedId_ = applied.profileId;
            c_.log.Info("SearchNetwork:get applied-profile(%s)", profileName(applied).c_str());
        } else {
            // Not fatal: the search goes on with whatever appliedId_ held before.
            c_.log.Warn("SearchNetwork:get applied-profile[0x%x]", status);
        }
    }

    if (shared + own == 1) {
        // With shared 0 and own 1 the kind is 2, and the only profile sits at position 0.
        const uint32_t kind = shared == 1 ? kKindShared : kKindOwn;
        BASICPROFILE_INFO profile{};
        EAP_INFO security{};
        uint32_t eapStatus;
        {
            CProfileLockScope lock(lib, kLockMs);
            const uint32_t status = lib.GetProfileInfo(0, kind, 0, 0, &profile);
            if (status != 0) {
                c_.log.Warn("SearchNetwork:get %sprofile info[0x%x]", kindWord(kind), status);
                return false;
            }
            // FindActiveProfile opens profile lock scopes of its own while this one is still open.
            if (profile.profileId == appliedId_ && FindActiveProfile() == 0) {
                c_.log.Info("SearchNetwork:%s is already applied", profileName(profile).c_str());
                return false;
            }
            if (profile.manual != 0) {
                c_.log.Info("SearchNetwork:profile %s is non-automatic", profileName(profile).c_str());
                return false;
            }
            eapStatus = lib.GetProfileEapInfo(0, profile.profileId, &security);
        }
        if (eapStatus != 0) return false;
        // The lock scope has ended by now, because the attempt can wait for many seconds and
        // SetApplied takes the lock itself. The profile is recorded as applied even if the link
        // did not come up, unlike in the loop below.
        const bool connected = TrySetNetwork(profile, security);
        SetApplied(profile);
        return connected;
    }

    // A profile that cannot be read or is marked manual is skipped here, where the single-profile
    // path gives up.
    for (uint32_t kind : {kKindShared, kKindOwn}) {
        const int32_t count = kind == kKindShared ? shared : own;
        for (int32_t i = 0; i < count; ++i) {
            if (interrupt_.signalled()) return false;
            BASICPROFILE_INFO profile{};
            EAP_INFO security{};
            {
                CProfileLockScope lock(lib, kLockMs);
                const uint32_t status = lib.GetProfileInfo(0, kind, 0, uint32_t(i), &profile);
                if (status != 0) {
                    c_.log.Warn("SearchNetwork:get %sprofile%d info[0x%x]", kindWord(kind), i, status);
                    continue;
                }
                if (profile.manual != 0) {
                    c_.log.Info("SearchNetwork:profile %s is non-automatic", profileName(profile).c_str());
                    continue;
                }
                if (lib.GetProfileEapInfo(0, profile.profileId, &security) != 0) continue;
            }
            if (TrySetNetwork(profile, security)) {
                SetApplied(profile);
                return true;
            }
        }
    }
    return false;
}

// Posts the activation to the UI thread, polls for its result, then watches the link for the
// profile's SSID. Must not run on the UI thread, which has to be free to handle the request.
bool CChildFrame::TrySetNetwork(const BASICPROFILE_INFO& profile, const EAP_INFO& security) {
    const std::string name = profileName(profile);
    uint64_t attempt;
    {
        std::lock_guard held(activationLock_);
        // Attempt 7 sets attempts_ and pendingAttempt_ to 7 and the result to -1, meaning no
        // answer yet. If the wait runs out, pendingAttempt_ becomes 0, and a request handled late
        // finds that 7 is not pending and drops itself.
        attempt = ++attempts_;
        pendingAttempt_ = attempt;
        activationResult_ = -1;
    }
    // The request carries copies: whatever this thread reads next cannot change it.
    auto request = std::make_shared<Activation>(Activation{attempt, profile, security});
    // The closure shares ownership of the request, which therefore survives this function
    // returning before the UI thread gets to it.
    c_.postToUi([this, request] { OnTrySetNetwork(*request); });

    int32_t result = -1;
    for (uint32_t waited = 0; waited < kActivationWaitMs; waited += kSliceMs) {
        {
            std::lock_guard held(activationLock_);
            result = activationResult_;
        }
        if (result != -1 || !interrupt_.sleepFor(kSliceMs)) break;
    }
    {
        std::lock_guard held(activationLock_);
        // Read once more under the same lock that withdraws the request, so an answer that arrived
        // after the last poll is not lost.
        result = activationResult_;
        // A request not handled by now is withdrawn.
        if (pendingAttempt_ == attempt) pendingAttempt_ = 0;
    }
    c_.log.Info("TrySetNetwork '%s' %s(%d)", name.c_str(), result != 0 ? "Enter WAITFORLINK" : "is FAILED", result);
    bool linked = false;
    // Only 0, a refused or failed activation, skips the watch. A result still at -1 enters it,
    // since a claimed activation may yet bring the link up.
    if (result != 0) {
        const std::string ssid = nameOf(profile.ssid, sizeof profile.ssid);
        for (uint32_t i = 0; i < kLinkWatchTries && !interrupt_.signalled(); ++i) {
            char current[33] = {};
            uint32_t adhoc = 0;
            if (c_.libraries.LinkCheck(adapter_.c_str()) != 0 && c_.libraries.GetCurrentSsid(current, &adhoc) == 0) {
                if (nameOf(current, sizeof current) == ssid) {
                    c_.log.Info("AutoConnect to '%s' was COMPLETED.", name.c_str());
                    NoteEncryption(profile);
                    UpdateIpSettings(profile, security);
                    linked = true;
                }
                // A link to some other SSID also ends the watch, as a failure, without using up
                // the remaining tries.
                break;
            }
            // A command or other work in progress takes precedence over waiting for this link.
            if (command_ || busy_) break;
            if (!interrupt_.sleepFor(1000)) break;
        }
    }
    c_.log.Info("SearchNetwork:try connection %s[%s]", name.c_str(), linked ? "success" : "fail");
    return linked;
}

void CChildFrame::OnTrySetNetwork(const Activation& request) {
    {
        std::lock_guard held(activationLock_);
        if (request.attempt != pendingAttempt_) {
            c_.log.Warn("TrySetNetwork '%s' dropped: attempt %llu is over", profileName(request.profile).c_str(),
                        static_cast<unsigned long long>(request.attempt));
            return;
        }
        pendingAttempt_ = 0;  // claimed: the thread waits for its result
    }
    // Runs without activationLock_, so the connection thread can keep polling and time out while
    // the library is busy.
    const int32_t result = Activate(request.profile, request.security, false) ? 1 : 0;
    std::lock_guard held(activationLock_);
    // If attempt 4 began while attempt 3 was still activating, 4 is not 3 and the late result is
    // discarded instead of being taken as the answer to attempt 4.
    if (attempts_ == request.attempt) activationResult_ = result;
}

bool CChildFrame::Activate(const BASICPROFILE_INFO& profile, const EAP_INFO& security, bool reactivate) {
    // Reported like a library failure, so TrySetNetwork gets 0 and moves on without watching the
    // link.
    if (busy_) return false;
    const uint32_t status = reactivate ? c_.libraries.ReActiveProfile(&profile, &security)
                                       : c_.libraries.ActiveProfile(&profile, &security);
    return status == 0;
}

void CChildFrame::NoteEncryption(const BASICPROFILE_INFO& profile) {
    // The value runs opposite to the name: 0 stands for a profile without encryption, and
    // SetApplied warns on 0.
    unencrypted_ = profile.encryption == kEncryptionNone ? 0 : 1;
}

// True means that new settings were sent, not that they took effect, as neither status is
// examined. Nothing is sent without administrator rights, with applyIp_ at 0, or when the current
// record equals the profile's byte for byte.
bool CChildFrame::UpdateIpSettings(const BASICPROFILE_INFO&, const EAP_INFO& security) {
    IP_INFO current{};
    c_.libraries.GetIpInfo(adapter_.c_str(), 0, &current);
    if (!administrator_ || applyIp_ == 0) return false;
    if (std::memcmp(&current, &security.ip, sizeof current) == 0) return false;
    c_.libraries.SetIpInfo(adapter_.c_str(), &security.ip);
    c_.libraries.UpdateIp(adapter_.c_str());
    return true;
}

bool CChildFrame::SetApplied(BASICPROFILE_INFO& profile) {
    // This runs on the connection thread, so the balloon is posted to the UI thread. It relies on
    // NoteEncryption having run when the link was found.
    if (c_.libraries.LinkCheck(adapter_.c_str()) != 0 && unencrypted_ == 0)
        c_.postToUi([this] { ShowBalloon(kUnencrypted, BalloonIcon::Warning); });
    CProfileLockScope lock(c_.libraries, kLockMs);
    c_.log.Info("set applied profile:%s", profileName(profile).c_str());
    c_.libraries.SetAppliedProfile(0, &profile, 0);
    return true;
}

// Answers 0 when the active name is in either list or is empty, -1 when it is in neither, and
// otherwise the library's own status.
int32_t CChildFrame::FindActiveProfile() {
    char name[36] = {};
    const uint32_t status = c_.libraries.GetActiveProfileName(name);
    if (status != 0) {
        c_.log.Warn("GetActiveProfile Error [0x%x]", status);
        return int32_t(status);
    }
    const std::string active = nameOf(name, sizeof name);
    if (active.empty()) return 0;
    BASICPROFILE_INFO found{};
    if (FindProfile(kKindShared, active, found) || FindProfile(kKindOwn, active, found)) return 0;
    c_.log.Warn("ActiveProfile %s is not found.", active.c_str());
    return -1;
}

// Every read goes into out, so after a false answer it may hold the last profile examined; use it
// only when the answer is true.
bool CChildFrame::FindProfile(uint32_t kind, std::string_view name, BASICPROFILE_INFO& out) {
    IAgentApi& lib = c_.libraries;
    const std::string text(name);
    CProfileLockScope lock(lib, kLockMs);
    if (!lock.held()) c_.log.Warn("FindProfile%d(%s) Timeout", int(kind), text.c_str());
    const int32_t count = int32_t(lib.GetProfileNum(0, kind));
    // A negative count leaves the loop without a single pass and ends as not found.
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t status = lib.GetProfileInfo(0, kind, 0, uint32_t(i), &out);
        // The no-more-items status is accepted along with 0, and the name comparison then decides
        // whether the record is the one wanted.
        if ((status == 0 || status == vdlan::hostStatus(platform::kErrorNoMoreItems)) && profileName(out) == name) {
            c_.log.Info("FindProfile%d(%s)", int(kind), text.c_str());
            return true;
        }
    }
    c_.log.Info("FindProfile%d(%s)...Not Found", int(kind), text.c_str());
    return false;
}

}  // namespace vdagent
