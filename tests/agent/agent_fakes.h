/*
 * Plays everything the agent's child frame talks to, so that a test can script the answers and
 * read back what was asked. ChildTest hands the fakes to one CChildFrame, installs a manual clock,
 * and lets start() take the child through its first poll. The child's activations change the
 * scripted link state, so its later link checks see their result. Answers are read from public
 * fields at the time of the call, so a test may change them between steps. Work meant for the UI
 * thread passes through Poster, which runs it at once or keeps it for the test.
 */
#pragma once
// The agent's collaborators as the tests tell them: a scripted library with an air that
// follows the activations, a tray that records and fails on demand, timers by id, a frame and
// a main program that record what the child asks of them.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agent/agent_api.h"
#include "agent/agent_ports.h"
#include "agent/child_frame.h"
#include "agent/main_frame.h"
#include "common/status_codes.h"
#include "platform/text/text.h"
#include "tests/main/model_fakes.h"
#include "tests/support/machine.h"

namespace agenttest {

// ChildTest starts its child on this adapter, and record() addresses it by default; the second key
// is for messages and entries about a different one.
inline constexpr const char* kAdapter = "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}";
inline constexpr const char* kOtherAdapter = "{11111111-2222-3333-4444-555555555555}";

inline BASICPROFILE_INFO profile(const char* name, const char* ssid, uint32_t id, uint32_t manual = 0,
                                 uint32_t encryption = 4) {
    BASICPROFILE_INFO p = maintest::profile(name, ssid, encryption);
    p.profileId = id;
    p.manual = manual;
    return p;
}

struct ScriptedAgentApi final : vdagent::IAgentApi {
    mutable std::recursive_mutex lock;
    // The adapter and the air.
    uint32_t initResult = 0, vendor = 1, controlMode = 1, present = 1, infoResult = 0;
    uint32_t radio = 1, radioHw = 1;
    std::string linkedSsid;  // empty: not linked
    int32_t rssi = -50;
    uint32_t addressState = 0, statusResult = 0;
    uint32_t supportedModes = 0x111, currentModes = 0x111, radioModeResult = 0;
    uint32_t scanCount = 0;
    // An activation for an SSID outside this set still returns 0 but leaves the link as it was,
    // which is how a profile that never links is played.
    std::set<std::string> reachable;  // SSIDs that an activation links to
    std::string linkOnActivate;       // when set, any activation links here instead
    uint32_t activateResult = 0;
    uint32_t checkFunction = 0;
    std::string activeName;
    uint32_t activeNameResult = 0;
    // Called before the answer is worked out, so a change it makes to linkedSsid shows in the same
    // check. Numbers start at 1 and run on over the fake's life.
    std::function<void(uint32_t)> onLinkCheck;  // runs at each link check with its number
    uint32_t linkChecks = 0;
    std::vector<ADAPTER_ENTRY> adapters;
    std::map<std::string, uint32_t> radioByAdapter;  // RadioCheck answers by adapter, when set
    // The store.
    std::vector<BASICPROFILE_INFO> shared, own;
    std::set<std::pair<uint32_t, uint32_t>> unreadable;  // (kind, position)
    std::set<uint32_t> invalidFlags;
    BASICPROFILE_INFO applied{};
    // Starts as a failure so that no profile counts as applied. A test that fills applied must
    // also set this to 0; SetAppliedProfile does both.
    uint32_t appliedResult = 0x80080001;
    PROTECT_INFO protect{};
    uint32_t administrator = 1, showAgent = 1, setShowResult = 0;
    std::map<std::string, uint32_t> showStored;
    IP_INFO ip{};
    uint32_t locks = 0;

    std::vector<std::string> calls;
    void note(std::string call) {
        std::lock_guard held(lock);
        calls.push_back(std::move(call));
    }
    // Matches the start of each noted text, so "SetAppliedProfile" counts the records of all
    // profiles while "SetAppliedProfile Pier 0" counts Pier's; "ActiveProfile" does not count
    // ReActiveProfile.
    size_t count(const std::string& prefix) const {
        std::lock_guard held(lock);
        size_t n = 0;
        for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    const std::vector<BASICPROFILE_INFO>& list(uint32_t kind) const { return kind == 1 ? shared : own; }

    uint32_t InitializeAdapter(const char* adapter, uint32_t v, uint32_t mode) override {
        note("InitializeAdapter " + std::string(adapter) + " " + std::to_string(v) + " " + std::to_string(mode));
        return initResult;
    }
    uint32_t ReleaseAdapter(const char* adapter, uint32_t) override {
        note("ReleaseAdapter " + std::string(adapter));
        return 0;
    }
    // A null out asks for the count alone. Otherwise at most *n entries are copied, and *n then
    // becomes the full count even if fewer fitted: with three adapters and *n at 2, two are copied
    // and *n is 3.
    uint32_t ScanAdapter(uint32_t* n, ADAPTER_ENTRY* out) override {
        if (out) std::memcpy(out, adapters.data(), std::min<size_t>(*n, adapters.size()) * sizeof(ADAPTER_ENTRY));
        *n = uint32_t(adapters.size());
        return 0;
    }
    uint32_t GetAdapterInfo(const char*, ADAPTER_DETAIL* d) override {
        *d = {};
        d->present = present;
        platform::copyToField(d->deviceDescription, "Intel Wireless LAN 4222AG Adapter");
        return infoResult;
    }
    uint32_t GetVendorNumber(const char*, uint32_t* v) override {
        *v = vendor;
        return 0;
    }
    uint32_t ScanNetwork(const char*, uint32_t, uint32_t* n, NETWORK_ENTRY** list) override {
        note("ScanNetwork");
        *n = scanCount;
        *list = nullptr;
        return 0;
    }
    uint32_t StatusCheck(const char*, STATUS_RECORD* s, IP_INFO* i) override {
        if (statusResult) return statusResult;
        s->rssi = rssi;
        s->addressState = addressState;
        i->address[0] = 192, i->address[1] = 168, i->address[2] = 1, i->address[3] = 20;
        return 0;
    }
    // The number is taken under the lock but onLinkCheck runs outside it, so other threads can use
    // the fake while the callback calls into the child. The lock is taken again to read the link.
    uint32_t LinkCheck(const char*) override {
        std::string ssid;
        uint32_t n;
        {
            std::lock_guard held(lock);
            n = ++linkChecks;
        }
        if (onLinkCheck) onLinkCheck(n);
        std::lock_guard held(lock);
        return linkedSsid.empty() ? 0 : 1;
    }
    uint32_t GetCurrentSsid(char* ssid, uint32_t* adhoc) override {
        std::lock_guard held(lock);
        if (linkedSsid.empty()) return vdlan::kErrNotLinked;
        platform::copyToField(std::span<char>(ssid, 33), linkedSsid);
        *adhoc = 0;
        return 0;
    }
    uint32_t GetCurrentRate(uint32_t* rate) override {
        *rate = 54000;
        return linkedSsid.empty() ? vdlan::kErrNotLinked : 0;
    }
    // An adapter without an entry of its own gets the common radio value, which RadioChange
    // alters; adapters listed in radioByAdapter keep their answer.
    uint32_t RadioCheck(const char* adapter) override {
        const auto found = radioByAdapter.find(adapter);
        return found != radioByAdapter.end() ? found->second : radio;
    }
    uint32_t RadioHwCheck(const char*) override { return radioHw; }
    uint32_t GetVendorRadioMode(const char*, uint32_t, uint32_t* s, uint32_t* c) override {
        if (radioModeResult) return radioModeResult;
        *s = supportedModes;
        *c = currentModes;
        return 0;
    }
    uint32_t SetVendorRadioMode(const char*, uint32_t, uint32_t mode, uint32_t) override {
        note("SetVendorRadioMode " + std::to_string(mode));
        currentModes = mode;
        return 0;
    }
    uint32_t RadioChange(uint32_t on) override {
        note("RadioChange " + std::to_string(on));
        radio = on;
        return 0;
    }
    uint32_t IsInvalidProfile(uint32_t flags) override { return invalidFlags.count(flags) ? 1 : 0; }
    uint32_t InactiveProfile() override {
        note("InactiveProfile");
        return 0;
    }
    uint32_t GetActiveProfileName(char* name) override {
        platform::copyToField(std::span<char>(name, 36), activeName);
        return activeNameResult;
    }
    uint32_t GetIpInfo(const char*, uint32_t, IP_INFO* out) override {
        *out = ip;
        return 0;
    }
    uint32_t SetIpInfo(const char*, const IP_INFO* in) override {
        note("SetIpInfo");
        ip = *in;
        return 0;
    }
    uint32_t UpdateIp(const char*) override {
        note("UpdateIp");
        return 0;
    }
    uint32_t CheckFunction(uint32_t) override { return checkFunction; }
    // Both activation calls end here and differ only in the noted name. The note comes first, so a
    // refused activation is recorded too. With reachable holding only "Quayside", a profile for
    // "Harbour" returns 0 and changes no link, and one for "Quayside" sets linkedSsid.
    uint32_t activate(const char* kind, const BASICPROFILE_INFO* basic) {
        const std::string ssid(platform::fieldText(basic->ssid));
        note(std::string(kind) + " " + std::string(platform::fieldText(basic->name)));
        if (activateResult) return activateResult;
        std::lock_guard held(lock);
        // Takes precedence over reachable, so a test can make every activation land on a foreign
        // SSID.
        if (!linkOnActivate.empty()) linkedSsid = linkOnActivate;
        else if (reachable.count(ssid)) linkedSsid = ssid;
        return 0;
    }
    uint32_t ActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO*) override {
        return activate("ActiveProfile", basic);
    }
    uint32_t ReActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO*) override {
        return activate("ReActiveProfile", basic);
    }

    uint32_t IsAdministrator() override { return administrator; }
    struct Held final : vdagent::IProfileLock {};
    // Grants at once and only counts; the returned object holds no mutex, so two profile locks at
    // a time don't block each other.
    std::unique_ptr<vdagent::IProfileLock> LockProfiles(uint32_t, bool& held) override {
        std::lock_guard g(lock);
        ++locks;
        held = true;
        return std::make_unique<Held>();
    }
    // Kind 0 is the sum of both lists. It has that meaning only here, as list() takes every kind
    // but 1 as own.
    uint32_t GetProfileNum(uint32_t, uint32_t kind) override {
        if (kind == 0) return uint32_t(shared.size() + own.size());
        return uint32_t(list(kind).size());
    }
    // An unreadable position answers before the range check and still counts in GetProfileNum, so
    // a reader can meet a failure in mid-list. With two readable shared profiles, positions 0 and
    // 1 succeed and 2 gives 259.
    uint32_t GetProfileInfo(uint32_t, uint32_t kind, uint32_t, uint32_t position, BASICPROFILE_INFO* out) override {
        if (unreadable.count({kind, position})) return 0x80020002;
        if (position >= list(kind).size()) return 259;
        *out = list(kind)[position];
        return 0;
    }
    uint32_t GetProfileEapInfo(uint32_t, uint32_t id, EAP_INFO* out) override {
        *out = {};
        out->ip.dhcp = 1;
        out->ip.reserved = id;  // tells which profile's record it is
        return 0;
    }
    uint32_t GetAppliedProfile(BASICPROFILE_INFO* out) override {
        if (appliedResult == 0) *out = applied;
        return appliedResult;
    }
    // Makes later GetAppliedProfile calls succeed with this record. The number that ends the note
    // is the activate argument.
    uint32_t SetAppliedProfile(uint32_t, BASICPROFILE_INFO* basic, uint32_t activate) override {
        note("SetAppliedProfile " + std::string(platform::fieldText(basic->name)) + " " + std::to_string(activate));
        applied = *basic;
        appliedResult = 0;
        return 0;
    }
    uint32_t GetControlMode(uint32_t* mode) override {
        *mode = controlMode;
        return 0;
    }
    uint32_t GetProtectInfo(PROTECT_INFO* out) override {
        *out = protect;
        return 0;
    }
    uint32_t GetShowAgent(const char*) override { return showAgent; }
    uint32_t SetShowAgent(const char* adapter, uint32_t value) override {
        if (setShowResult == 0) showStored[adapter] = value;
        return setShowResult;
    }
};

// Calls to add and modify are noted before their scripted result is drawn, so failed attempts can
// be counted too.
struct FakeTray final : vdagent::ITray {
    std::deque<uint32_t> addResults, modifyResults;  // next answers; then 0
    std::vector<std::string> calls;
    uint32_t icon = 0;
    bool shown = false;
    QString tip, balloonText;
    vdagent::BalloonIcon balloonIcon = vdagent::BalloonIcon::None;
    uint32_t chosen = 0;
    vdagent::MenuPlan plan;
    std::function<void(vdagent::TrayEvent)> listener;

    // Takes scripted results in order and answers 0 once they run out: {5, 0} fails the first call
    // and lets the rest pass.
    static uint32_t next(std::deque<uint32_t>& results) {
        if (results.empty()) return 0;
        const uint32_t r = results.front();
        results.pop_front();
        return r;
    }
    uint32_t add(uint32_t id, const QString&) override {
        calls.push_back("add " + std::to_string(id));
        const uint32_t r = next(addResults);
        if (r == 0) shown = true, icon = id;
        return r;
    }
    // A scripted failure is used up before shown is looked at, and changes nothing. With no icon
    // the answer is 1168. A null id or tip leaves that part as it was.
    uint32_t modify(const uint32_t* id, const QString* t) override {
        calls.push_back("modify" + (id ? " " + std::to_string(*id) : std::string()) + (t ? " tip" : ""));
        const uint32_t r = next(modifyResults);
        if (r != 0) return r;
        if (!shown) return 1168;
        if (id) icon = *id;
        if (t) tip = *t;
        return 0;
    }
    uint32_t remove() override {
        calls.push_back("remove");
        shown = false;
        return 0;
    }
    uint32_t balloon(const QString&, const QString& text, vdagent::BalloonIcon i, uint32_t) override {
        calls.push_back(text.isEmpty() ? "clear balloon" : "balloon " + text.toStdString());
        balloonText = text;
        balloonIcon = i;
        return shown ? 0 : 1168;
    }
    // Returns the test's choice at once instead of waiting for a click; plan keeps the menu that
    // was asked for.
    uint32_t popup(const vdagent::MenuPlan& p) override {
        plan = p;
        return chosen;
    }
    void setListener(std::function<void(vdagent::TrayEvent)> l) override { listener = std::move(l); }
};

// No timer fires by itself: a test calls the child's OnTimer and looks at armed to see what is
// set. Arming an id again replaces its interval, and an entry stays until killTimer.
struct FakeTimers final : vdagent::ITimers {
    std::map<uint32_t, int> armed;
    void setTimer(uint32_t id, int ms) override { armed[id] = ms; }
    void killTimer(uint32_t id) override { armed.erase(id); }
    bool isArmed(uint32_t id) const override { return armed.count(id) != 0; }
};

struct FakeFrame final : vdagent::IFrameServices {
    vdagent::CAdapterList list;
    bool mainRunning = false, activated = false;
    std::vector<vdkit::AGENT_NOTIFY> sent;
    int32_t disable5G = 1;
    bool open = false;
    uint32_t failures = 0;
    void RemoveAdapter(std::string_view name, bool quit) override {
        if (quit) list.MarkQuit(name);
        else list.Remove(name);
    }
    uint32_t GetAdapterState(std::string_view name) const override { return list.GetState(name); }
    bool IsMainRunning() override { return mainRunning; }
    // The assignment is intended: activated keeps the result of the latest request, which succeeds
    // only while mainRunning is set.
    bool ActivateMainWindow() override { return activated = mainRunning; }
    void SendSyncToMain(const vdkit::AGENT_NOTIFY& r) override { sent.push_back(r); }
    int32_t GetDisable5G() const override { return disable5G; }
    int32_t GetMaxItems() const override { return 20; }
    // Returned by reference, like logonFailures, so writes by the caller land in fields the test
    // can read.
    bool& menuOpen() override { return open; }
    uint32_t& logonFailures() override { return failures; }
};

struct RecordingParts final : vdagent::IAgentParts {
    std::vector<std::string> calls;
    void startPipeClient() override { calls.push_back("startPipeClient"); }
    void stopPipeClient() override { calls.push_back("stopPipeClient"); }
    void logonUpdate(vdagent::CChildFrame& child) override { calls.push_back("logonUpdate " + child.adapter()); }
    void synchronise(vdagent::CChildFrame& child, std::span<const uint8_t> body) override {
        calls.push_back("synchronise " + child.adapter() + " " + std::to_string(body.size()));
    }
    void showNotifier(const QString& text) override { calls.push_back("notifier " + text.toStdString()); }
    void hideNotifier() override { calls.push_back("hideNotifier"); }
};

// Calls posted to the UI thread: run at once, or held until the test runs them.
struct Poster {
    bool hold = false;
    std::mutex lock;
    std::vector<std::function<void()>> held;
    // The returned function keeps a pointer to this Poster, which must therefore outlive whatever
    // posts through it.
    std::function<void(std::function<void()>)> post() {
        return [this](std::function<void()> call) {
            {
                std::lock_guard g(lock);
                if (hold) {
                    held.push_back(std::move(call));
                    return;
                }
            }
            // Runs after the lock is released, since a posted call may post another and this mutex
            // is not recursive.
            call();
        };
    }
    void runHeld() {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard g(lock);
            // Swapping empties held before anything runs, so calls posted meanwhile don't disturb
            // the loop; if hold is still set they wait for the next runHeld.
            calls.swap(held);
        }
        for (auto& c : calls) c();
    }
};

// One child over the fakes, with the manual clock.
class ChildTest : public testing::Test {
protected:
    void SetUp() override { platform::setClock(&clock_); }
    void TearDown() override {
        // The child goes first, while the clock it may still use is installed; then the global
        // pointer is cleared so that it does not outlive clock_.
        child_.reset();
        platform::setClock(nullptr);
    }
    // Leaves the child initialised for kAdapter with its first poll's attempt over, so a test
    // begins from a settled state. Script the fakes before calling it, because initialising
    // already reads them.
    vdagent::CChildFrame& start(bool mainRunning = false) {
        vdagent::ChildContext context{api_,
                                      tray_,
                                      timers_,
                                      frame_,
                                      parts_,
                                      strings_,
                                      log_,
                                      poster_.post(),
                                      [this](const std::vector<std::string>& argv) {
                                          started_.push_back(argv);
                                          return startResult_;
                                      },
                                      "/opt/veradyn/Veradyn",
                                      [this] { return hiveResult_; }};
        child_ = std::make_unique<vdagent::CChildFrame>(context);
        child_->OnInitAdapter(kAdapter, mainRunning);
        child_->joinConnection(false);  // the attempt of the first poll, if any
        return *child_;
    }
    vdagent::SyncRecord record(uint32_t code, uint32_t value, const char* adapter = kAdapter) {
        vdagent::SyncRecord r{};
        r.head.code = code;
        r.head.value = value;
        platform::copyToField(r.head.adapter, adapter);
        return r;
    }

    vdtest::ManualClock clock_;
    ScriptedAgentApi api_;
    FakeTray tray_;
    FakeTimers timers_;
    FakeFrame frame_;
    RecordingParts parts_;
    maintest::TableStrings strings_;
    CLogFile log_;
    Poster poster_;
    std::vector<std::vector<std::string>> started_;
    uint32_t startResult_ = 0, hiveResult_ = 0;
    // Declared last, so that it is destroyed before the fakes it uses even without TearDown.
    std::unique_ptr<vdagent::CChildFrame> child_;
};

}  // namespace agenttest
