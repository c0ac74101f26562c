/*
 * Replaces what the network model depends on with objects that a test scripts through public
 * fields and inspects afterwards. ModelRig wires them together: the model's library calls read the
 * scripted results in ScriptedApi, while its requests to the program land in FakeHost's lists.
 * Time links the two, because the host's wait sleeps on the same platform clock that selects the
 * current air, so a wait inside the model can bring a later association into force. Closures
 * posted to the UI stay queued until the test calls runPosted.
 */
#pragma once
// The network model's collaborators as the tests tell them: a scripted library whose air
// follows the injected clock, a host that records what the model asks of the program, the
// strings of a table and a message box that answers from a script.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/main/error_presentation.h"
#include "app/main/network_api.h"
#include "app/main/network_model.h"
#include "common/log_file.h"
#include "common/status_codes.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"

namespace maintest {

// Shared by ModelRig::start and FrameManager's adapter scan, so the model and the manager name the
// same adapter.
inline constexpr const char* kAdapter = "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}";

// Only band[0] is filled; the other bands and fields stay zero.
inline NETWORK_ENTRY entry(const char* ssid, uint32_t privacy, uint32_t adhoc = 0, int32_t rssi = -50) {
    NETWORK_ENTRY e{};
    platform::copyToField(e.ssid, ssid);
    e.privacy = privacy;
    e.adhoc = adhoc;
    e.band[0].networkType = 2;
    e.band[0].rssi = rssi;
    return e;
}

// encryption 1 is an open profile.
inline BASICPROFILE_INFO profile(const char* name, const char* ssid, uint32_t encryption, uint32_t adhoc = 0,
                                 uint32_t flags = 0) {
    BASICPROFILE_INFO p{};
    p.recordSize = 1080;
    platform::copyToField(p.name, name);
    platform::copyToField(p.ssid, ssid);
    p.encryption = encryption;
    p.adhoc = adhoc;
    p.modeChkFlags = flags;
    p.securitySize = 960;
    return p;
}

// What the adapter is associated with from a time on (ticks of the injected clock).
struct Air {
    // Inclusive: the state holds from exactly this tick, and the default 0 puts it in force from
    // the start.
    uint64_t fromMs = 0;
    std::string ssid;  // empty: not associated
    uint32_t adhoc = 0;
    // Affects the SSID read alone. With a non-empty ssid, LinkCheck still answers 1 while
    // GetCurrentSsid fails with this code.
    uint32_t ssidResult = 0;  // another failure of the SSID read, when not 0
};

struct ScriptedApi final : vdmain::INetworkApi {
    // The adapter.
    uint32_t initResult = 0, infoResult = 0, vendorResult = 0, vendor = 1, present = 1;
    uint32_t radio = 1, radioHw = 1, radioChangeResult = 0;
    uint32_t controlMode = 1, controlModeResult = 0;
    std::map<std::string, std::string> descriptions;  // by adapter name; empty: the read fails
    std::deque<uint32_t> controlModeResults;          // answers of the next reads before controlModeResult
    // The air: the last state whose time has come; none is not associated.
    std::vector<Air> air;
    // With {5, 0} the first read fails with 5, the second follows the air, and so do all later
    // ones.
    std::deque<uint32_t> ssidResults;  // answers of the next SSID reads before the air's (0: the air's)
    std::vector<NETWORK_ENTRY> networks;
    uint32_t scanResult = 0;
    std::set<uint32_t> invalidFlags;  // mode-check flags the back-end cannot carry
    // The store.
    std::vector<BASICPROFILE_INFO> shared, personal;
    // Signed 64-bit, so that -2 can mean "not scripted" while every 32-bit count remains
    // available. A count may disagree with the list on purpose: 3 with two stored profiles makes
    // position 2 answer endResult.
    int64_t sharedCount = -2, personalCount = -2;        // -2: the lists' sizes
    uint32_t endResult = 259;                            // past the end of a list
    std::set<std::pair<uint32_t, uint32_t>> unreadable;  // (kind, position)
    bool lockAnswer = true;
    // ScriptedConnectionApi reads this to mark each store call with "+" or "-".
    bool locked = false;  // the profile lock is held now
    uint32_t appliedResult = 0;
    PROTECT_INFO protect{};
    uint32_t protectResult = 0, protectSaveResult = 0;
    // The functions check: answers in order, then 0.
    std::deque<uint32_t> checks;
    uint32_t administrator = 1, switchModeAnswer = 1;

    // Calls in order, as the name followed by chosen arguments, such as "RadioChange 1". They are
    // recorded before the scripted result is returned, so failed calls appear too. Plain reads
    // such as LinkCheck and GetProfileInfo leave no entry.
    std::vector<std::string> calls;

    // The last entry in list order that has begun wins, so air must be sorted by ascending fromMs.
    // With {0, "A"} and {5000, "B"}, tick 4999 gives A and tick 5000 gives B; in the opposite
    // order A would win for good.
    Air now() const {
        const uint64_t ticks = platform::clock().tickCount();
        Air current;
        for (const Air& a : air)
            if (a.fromMs <= ticks) current = a;
        return current;
    }

    uint32_t InitializeAdapter(const char* adapter, uint32_t v, uint32_t mode) override {
        calls.push_back("InitializeAdapter " + std::string(adapter) + " " + std::to_string(v) + " " +
                        std::to_string(mode));
        return initResult;
    }
    uint32_t ReleaseAdapter(const char* adapter, uint32_t) override {
        calls.push_back("ReleaseAdapter " + std::string(adapter));
        return 0;
    }
    uint32_t GetAdapterInfo(const char* adapter, ADAPTER_DETAIL* detail) override {
        *detail = {};
        detail->present = present;
        // An adapter missing from the map still succeeds, with an empty description; only an entry
        // with an empty string fails. The detail is filled even when infoResult is a failure.
        if (const auto it = descriptions.find(adapter); it != descriptions.end()) {
            if (it->second.empty()) return vdlan::kErrBadArgument;  // an adapter without a description
            platform::copyToField(detail->deviceDescription, it->second);
        }
        return infoResult;
    }
    uint32_t GetVendorNumber(const char*, uint32_t* v) override {
        if (vendorResult == 0) *v = vendor;
        return vendorResult;
    }
    // An empty network list is a success with count 0, and the list pointer is then left
    // unwritten. Otherwise the buffer comes from malloc and no pointer to it is kept here, so it
    // belongs to the caller.
    uint32_t ScanNetwork(const char*, uint32_t, uint32_t* count, NETWORK_ENTRY** list) override {
        calls.push_back("ScanNetwork");
        if (scanResult != 0 || networks.empty()) {
            *count = 0;
            return scanResult;
        }
        *list = static_cast<NETWORK_ENTRY*>(std::malloc(networks.size() * sizeof(NETWORK_ENTRY)));
        std::memcpy(*list, networks.data(), networks.size() * sizeof(NETWORK_ENTRY));
        *count = uint32_t(networks.size());
        return 0;
    }
    uint32_t LinkCheck(const char*) override { return now().ssid.empty() ? 0 : 1; }
    uint32_t GetCurrentSsid(char* ssid, uint32_t* adhoc) override {
        if (!ssidResults.empty()) {
            const uint32_t told = ssidResults.front();
            ssidResults.pop_front();
            if (told != 0) return told;
        }
        const Air a = now();
        if (a.ssidResult != 0) return a.ssidResult;
        if (a.ssid.empty()) return vdlan::kErrNotLinked;
        // The pointer carries no size, so the caller's buffer must hold at least 33 chars: the 32
        // bytes an SSID can have and a terminator.
        platform::copyToField(std::span<char>(ssid, 33), a.ssid);
        *adhoc = a.adhoc;
        return 0;
    }
    uint32_t RadioCheck(const char*) override { return radio; }
    uint32_t RadioHwCheck(const char*) override { return radioHw; }
    uint32_t RadioChange(uint32_t on) override {
        calls.push_back("RadioChange " + std::to_string(on));
        // A successful change is visible to the next RadioCheck; a failed one leaves the old
        // state. radioHw never follows.
        if (radioChangeResult == 0) radio = on;
        return radioChangeResult;
    }
    // Matches the whole value, not single bits: with 0x10 in the set, flags of 0x11 are still
    // valid.
    uint32_t IsInvalidProfile(uint32_t flags) override { return invalidFlags.count(flags) ? 1 : 0; }
    uint32_t ChangeEnableIpSet(uint32_t on) override {
        calls.push_back("ChangeEnableIpSet " + std::to_string(on));
        return 0;
    }
    uint32_t CheckFunction(uint32_t mode) override {
        calls.push_back("CheckFunction " + std::to_string(mode));
        if (checks.empty()) return 0;
        const uint32_t answer = checks.front();
        checks.pop_front();
        return answer;
    }
    uint32_t SetWzcMode(const char*, uint32_t flag) override {
        calls.push_back("SetWzcMode " + std::to_string(flag));
        return 0;
    }
    uint32_t StartWzc(const char*) override {
        calls.push_back("StartWzc");
        return 0;
    }
    uint32_t IsAdministrator() override { return administrator; }
    bool LockProfiles(uint32_t) override {
        // A refused lock also leaves locked false. Locks are not counted, so one unlock releases
        // whatever was taken.
        locked = lockAnswer;
        return lockAnswer;
    }
    void UnlockProfiles() override { locked = false; }
    uint32_t GetProfileNum(uint32_t, uint32_t kind) override {
        const int64_t told = kind == 1 ? sharedCount : personalCount;
        if (told != -2) return uint32_t(told);
        return uint32_t(kind == 1 ? shared.size() : personal.size());
    }
    uint32_t GetProfileInfo(uint32_t, uint32_t kind, uint32_t, uint32_t position, BASICPROFILE_INFO* out) override {
        // Checked before the bounds, so a position past the end can be scripted as a read error as
        // well. Kind 1 is the shared list; any other kind reads the personal one.
        if (unreadable.count({kind, position})) return vdlan::kErrRegRead;
        const auto& list = kind == 1 ? shared : personal;
        if (position >= list.size()) return endResult;
        *out = list[position];
        return 0;
    }
    uint32_t SetAppliedProfile(uint32_t again, BASICPROFILE_INFO* basic, uint32_t) override {
        calls.push_back("SetAppliedProfile " + std::to_string(again) + " " +
                        std::string(platform::fieldText(basic->name)));
        return appliedResult;
    }
    uint32_t GetControlMode(uint32_t* mode) override {
        // Queued answers come first, and a queued 0 is a success. With {5, 0} and
        // controlModeResult 9, reads give 5, then the mode, then 9 from there on.
        uint32_t result = controlModeResult;
        if (!controlModeResults.empty()) {
            result = controlModeResults.front();
            controlModeResults.pop_front();
        }
        if (result == 0) *mode = controlMode;
        return result;
    }
    uint32_t SetUserControlMode(uint32_t mode) override {
        // Recorded only: controlMode keeps its value, so GetControlMode reports a new mode once
        // the test sets it.
        calls.push_back("SetUserControlMode " + std::to_string(mode));
        return 0;
    }
    uint32_t GetProtectInfo(PROTECT_INFO* out) override {
        if (protectResult == 0) *out = protect;
        return protectResult;
    }
    uint32_t SetProtectInfo(const PROTECT_INFO* info) override {
        calls.push_back("SetProtectInfo");
        // A successful save is what the next GetProtectInfo returns; a failed one keeps the
        // previous settings.
        if (protectSaveResult == 0) protect = *info;
        return protectSaveResult;
    }
    uint32_t SetSwitchMode(uint32_t mode) override {
        calls.push_back("SetSwitchMode " + std::to_string(mode));
        return switchModeAnswer;
    }
};

struct FakeHost final : vdmain::IModelHost {
    std::vector<bool> pending;
    std::vector<std::pair<uint32_t, uint32_t>> notices;  // code, value
    std::vector<std::pair<uint32_t, int32_t>> tray;      // event, signal
    std::vector<std::function<void()>> posted;
    int timersStopped = 0;
    bool interrupted = false;  // sticky
    uint32_t timeout = 15;
    std::function<void()> onWait;  // runs at each interruptible wait

    std::mutex lock;  // the connect thread reports too

    void SetPending(bool on) override { pending.push_back(on); }
    // The extra bytes are dropped; RecordingAgent is the fake that keeps whole records.
    void NotifyAgent(uint32_t code, uint32_t value, std::span<const uint8_t>) override {
        std::lock_guard guard(lock);
        notices.emplace_back(code, value);
    }
    void UpdateTrayStatus(uint32_t event, int32_t signal) override {
        std::lock_guard guard(lock);
        tray.emplace_back(event, signal);
    }
    void StopTimers() override { ++timersStopped; }
    void PostToUi(std::function<void()> call) override {
        std::lock_guard guard(lock);
        posted.push_back(std::move(call));
    }
    bool WaitInterruptible(uint32_t milliseconds) override {
        // Runs before the flag is read, so the hook can interrupt this very wait, in which case no
        // time passes. The flag is read again after the sleep, so an interruption raised meanwhile
        // also gives false.
        if (onWait) onWait();
        if (interrupted) return false;
        platform::clock().sleep(milliseconds);
        return !interrupted;
    }
    uint32_t ConnectTimeout() const override { return timeout; }
    void OfferedControlModes(uint32_t current, uint32_t& vendorOffered, uint32_t& wzcOffered) const override {
        vendorOffered = 1;
        // A current mode of 3 offers 1 and 0; any other offers 1 and 1.
        wzcOffered = current == 3 ? 0 : 1;
    }
    void runPosted() {
        // The list is moved out first because a call may post again, which would invalidate the
        // loop over posted. Such new calls wait for the next runPosted, unlike in ManagerParts,
        // which drains until nothing is left.
        auto calls = std::move(posted);
        posted.clear();
        for (auto& call : calls) call();
    }
};

struct TableStrings final : vdmain::IStrings {
    std::map<uint32_t, QString> table;
    QString text(uint32_t id) const override {
        const auto it = table.find(id);
        // An unknown id gives a null QString instead of failing the test.
        return it == table.end() ? QString() : it->second;
    }
};

// Answers each box with the next scripted button (OK when the script has run out).
struct ScriptedBox final : vdmain::IMessageBox {
    std::deque<int> answers;
    std::vector<std::pair<QString, unsigned>> shown;
    std::function<void()> whileShown;  // runs inside each box, as a nested event loop would
    int show(const QString& text, unsigned type) override {
        shown.emplace_back(text, type);
        // Runs before an answer is taken, so a box opened from here uses up the earlier answer:
        // with {1, 2} the inner box gets 1 and the outer 2. It runs for the inner box too, so a
        // callback that opens one must stop itself from recursing.
        if (whileShown) whileShown();
        if (answers.empty()) return vdmain::mb::kIdOk;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// A model over the scripted library with its collaborators.
struct ModelRig {
    // Declaration order matters: presenter and model are built on references to the members above
    // them, and are destroyed before them.
    ScriptedApi api;
    FakeHost host;
    TableStrings strings;
    ScriptedBox box;
    CLogFile log;
    vdmain::CErrorPresenter presenter{strings, box, log};
    vdmain::CNetworkModel model{api, host, presenter, log};

    // Selects the adapter and refreshes once.
    void start(bool disabled = false) {
        // A failed assertion returns from start alone, skipping Refresh; the calling test goes on
        // unless it checks for the fatal failure.
        ASSERT_TRUE(model.SelectAdapter(kAdapter, disabled));
        model.Refresh();
    }
};

}  // namespace maintest
