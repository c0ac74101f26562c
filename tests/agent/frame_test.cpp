// The agent's frame over scripted libraries: one child per adapter from the scan and the Run
// key, the logon update for the first child only, the relay of the main program's notices,
// the resume order, and the close.
#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "tests/agent/agent_fakes.h"

namespace {

using namespace agenttest;
namespace reg = platform::registry;

// Stands in for the main program's window. Notices are kept in the order sent and resumes are only
// counted. Raising the window succeeds just when it is said to be running.
struct FakeMain final : vdagent::IMainWindowLink {
    bool running = false;
    std::vector<vdkit::AGENT_NOTIFY> sent;
    int resumes = 0;
    bool isRunning() override { return running; }
    bool activate() override { return running; }
    void send(const vdkit::AGENT_NOTIFY& r) override { sent.push_back(r); }
    void postResume() override { ++resumes; }
};

// What one child was given, kept by the test.
struct Made {
    FakeTray tray;
    FakeTimers timers;
    vdagent::CAdapterCalls calls;
    // Each child gets its own calls object, but all of them work on the same scripted library and
    // the same gate.
    Made(vdagent::IAgentApi& api, vdagent::CLibraryGate& gate) : calls(api, gate) {}
};

// Runs the real frame with real children; only their surroundings are fakes. Adapters and registry
// values must be set before start(), which scans them.
class Frame : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // Installed before any frame exists, so that waits are added up in slept() and take no
        // real time.
        platform::setClock(&clock_);
    }
    void TearDown() override {
        // The frame goes first, while the clock and the fakes that its children refer to are still
        // there.
        frame_.reset();
        platform::setClock(nullptr);
        MachineTest::TearDown();
    }
    static ADAPTER_ENTRY entry(const char* name) {
        ADAPTER_ENTRY e{};
        platform::copyToField(e.name, name);
        e.vendorType = 1;
        return e;
    }
    vdagent::CMainFrame& start() {
        // The frame calls this for each adapter that gets a child. Calls that a child hands over
        // for later run at once on the same thread, so the tests need no event loop.
        auto makeChild = [this](vdagent::IFrameServices& frame) {
            auto made = std::make_shared<Made>(api_, gate_);
            // Shared between the test and the child's slot, so the test can look at the tray and
            // the timers of a child even after it has closed.
            made_.push_back(made);
            vdagent::ChildContext context{made->calls,
                                          made->tray,
                                          made->timers,
                                          frame,
                                          parts_,
                                          strings_,
                                          log_,
                                          [](std::function<void()> call) { call(); },
                                          {},
                                          "/opt/veradyn/Veradyn",
                                          [] { return 0u; }};
            // The child's context refers to objects inside made. The slot carries both, so that
            // they live as long as the child does.
            return vdagent::ChildSlot{made, std::make_unique<vdagent::CChildFrame>(context, &made->calls)};
        };
        frame_ = std::make_unique<vdagent::CMainFrame>(
            vdagent::FrameContext{api_, main_, parts_, strings_, log_, makeChild, 1, 20});
        frame_->Start();
        return *frame_;
    }
    // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test too.
    void setRun(const char* name, uint32_t data) {
        reg::Key key;
        ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine, vdagent::CMainFrame::kRunKey, key),
                  platform::kErrorSuccess);
        ASSERT_EQ(key.setDword(name, data), platform::kErrorSuccess);
    }
    void setUser(const char* name, uint32_t data) {
        reg::Key key;
        ASSERT_EQ(reg::Key::create(reg::Hive::CurrentUser, "Software\\KORVINE\\Veradynite\\V2.0", key),
                  platform::kErrorSuccess);
        ASSERT_EQ(key.setDword(name, data), platform::kErrorSuccess);
    }
    // In the order in which the frame holds its children, which some tests compare as well.
    std::vector<std::string> adapters() const {
        std::vector<std::string> out;
        for (vdagent::CChildFrame* child : frame_->children()) out.push_back(child->adapter());
        return out;
    }
    vdtest::ManualClock clock_;
    ScriptedAgentApi api_;
    vdagent::CLibraryGate gate_;
    FakeMain main_;
    RecordingParts parts_;
    maintest::TableStrings strings_;
    CLogFile log_;
    std::vector<std::shared_ptr<Made>> made_;
    // Declared last and so destroyed first, before the members that it refers to.
    std::unique_ptr<vdagent::CMainFrame> frame_;
};

// Never part of a scan here, so a child for it can come only from the Run key.
constexpr const char* kThird = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";

TEST_F(Frame, OneChildPerAdapterOfTheScanAndOfRunValuesWithDataOne) {
    api_.controlMode = 0;
    api_.adapters = {entry(kAdapter), entry(kOtherAdapter)};
    ASSERT_NO_FATAL_FAILURE(setRun(kAdapter, 1));  // named by both: one agent
    ASSERT_NO_FATAL_FAILURE(setRun(kThird, 1));
    // The data must be exactly 1: neither this 0 nor the 2 below makes a child, although both
    // names are well formed.
    ASSERT_NO_FATAL_FAILURE(setRun("{00000000-0000-0000-0000-000000000000}", 0));
    ASSERT_NO_FATAL_FAILURE(setRun("{00000000-0000-0000-0000-000000000002}", 2));
    // The data is right but the name is no braced GUID, so the value is passed over.
    ASSERT_NO_FATAL_FAILURE(setRun("not-a-guid; rm -rf", 1));
    vdagent::CMainFrame& frame = start();
    // Adapters of the scan come first, in scan order, then those that only the Run key names.
    // kAdapter is in both and appears once.
    EXPECT_EQ(adapters(), (std::vector<std::string>{kAdapter, kOtherAdapter, kThird}));
    EXPECT_EQ(frame.adapters().size(), 3u);
    EXPECT_EQ(parts_.calls.front(), "startPipeClient");
    // A device arrival refreshes the known adapters and adds none twice.
    frame.OnSystemEvent(vdkit::SystemEvent::DeviceArrival);
    EXPECT_EQ(frame.children().size(), 3u);
}

TEST_F(Frame, LogonUpdateGoesToTheFirstChildOnlyAndIsDeleted) {
    api_.controlMode = 0;
    api_.adapters = {entry(kAdapter), entry(kOtherAdapter)};
    ASSERT_NO_FATAL_FAILURE(setUser("LogonUpdate", 1));
    start();
    // Counting exact calls shows both that the first child ran the update once and that the second
    // didn't run it.
    EXPECT_EQ(std::count(parts_.calls.begin(), parts_.calls.end(), "logonUpdate " + std::string(kAdapter)), 1);
    EXPECT_EQ(std::count(parts_.calls.begin(), parts_.calls.end(), "logonUpdate " + std::string(kOtherAdapter)), 0);
    reg::Key key;
    // Opening the key has to succeed, so that the failed read below can only mean that the value
    // itself is gone.
    ASSERT_EQ(reg::Key::open(reg::Hive::CurrentUser, "Software\\KORVINE\\Veradynite\\V2.0", reg::Access::Read, key),
              platform::kErrorSuccess);
    uint32_t value = 0;
    EXPECT_NE(key.readDword("LogonUpdate", value), platform::kErrorSuccess);
}

TEST_F(Frame, ARadioOffAtStartShowsTheNotifierUnlessItIsDisabled) {
    api_.controlMode = 0;
    api_.adapters = {entry(kAdapter)};
    api_.radio = 0;
    api_.radioHw = 0;
    strings_.table = {{20102, "switch off"}};
    start();
    EXPECT_NE(std::find(parts_.calls.begin(), parts_.calls.end(), "notifier switch off"), parts_.calls.end());
    // The second start must be judged on its own, so the first frame and its recorded calls are
    // dropped. The radio and the text stay as they were, which leaves DisableNotifier as the only
    // difference.
    frame_.reset();
    parts_.calls.clear();
    ASSERT_NO_FATAL_FAILURE(setUser("DisableNotifier", 1));
    start();
    EXPECT_EQ(std::find(parts_.calls.begin(), parts_.calls.end(), "notifier switch off"), parts_.calls.end());
}

TEST_F(Frame, AnUnreadableRadioIsAskedFiftyTimesHalfASecondApart) {
    api_.controlMode = 0;
    api_.adapters = {entry(kAdapter)};
    // 7 is neither of the answers 0 and 1, so the frame asks again until its tries run out.
    api_.radioByAdapter[kAdapter] = 7;
    const uint64_t before = clock_.slept();
    start();
    // 50 tries with 500 ms each make 25000 ms on the manual clock. A wait that also follows the
    // last try is part of that sum.
    EXPECT_EQ(clock_.slept() - before, 50 * 500u);
    EXPECT_TRUE(std::none_of(parts_.calls.begin(), parts_.calls.end(),
                             [](const std::string& c) { return c.rfind("notifier", 0) == 0; }));
}

// One notice and its effect on two children that are both busy beforehand. A child that is no
// longer busy has heard the end, and firstState shows whether the first one took over the tray
// state sent along.
struct RelayCase {
    const char* name;
    uint32_t code, value;
    const char* adapter;
    bool withTray;
    bool firstBusy, secondBusy;
    uint32_t firstState;
};
class FrameRelay : public Frame, public testing::WithParamInterface<RelayCase> {};
TEST_P(FrameRelay, ReachesTheChildrenItNames) {
    const RelayCase& c = GetParam();
    api_.controlMode = 0;
    api_.adapters = {entry(kAdapter), entry(kOtherAdapter)};
    vdagent::CMainFrame& frame = start();
    // Both busy first, so that an end shows who heard it.
    frame.Relay(*vdkit::parseAgentNotify(vdkit::buildAgentNotify(100, kAdapter, 1)));
    frame.Relay(*vdkit::parseAgentNotify(vdkit::buildAgentNotify(100, kOtherAdapter, 1)));
    const uint32_t tray = 501;
    const std::vector<uint8_t> bytes =
        vdkit::buildAgentNotify(c.code, c.adapter, c.value,
                                c.withTray ? std::span(reinterpret_cast<const uint8_t*>(&tray), 4)
                                           : std::span<const uint8_t>());
    const std::optional<vdkit::AgentNotice> parsed = vdkit::parseAgentNotify(bytes);
    // Even the unknown code 6 must parse: it is passed over when it is relayed, not refused as
    // malformed.
    ASSERT_TRUE(parsed);
    frame.Relay(*parsed);
    const std::vector<vdagent::CChildFrame*> children = frame.children();
    EXPECT_EQ(children[0]->busy(), c.firstBusy);
    EXPECT_EQ(children[1]->busy(), c.secondBusy);
    EXPECT_EQ(children[0]->trayState(), c.firstState);
}
// With code 3 and a state of 501 the first child shows 501; without one it falls back to 504. An
// end for the other adapter frees only the second child, and its 501 must not reach the first. A
// finish with an empty name and an unknown code leave both busy.
INSTANTIATE_TEST_SUITE_P(Table, FrameRelay,
                         testing::Values(RelayCase{"ownEndWithState", 3, 0, kAdapter, true, false, true, 501},
                                         RelayCase{"ownEndWithoutState", 3, 0, kAdapter, false, false, true, 504},
                                         RelayCase{"otherEnd", 100, 0, kOtherAdapter, true, true, false, 504},
                                         RelayCase{"emptyFinish", 102, 0, "", false, true, true, 504},
                                         RelayCase{"unknownCode", 6, 0, kAdapter, false, true, true, 504}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameNotice, TheEveryAdapterMarkNeverComesFromAnotherProcess) {
    std::vector<uint8_t> bytes = vdkit::buildAgentNotify(3, "", 0);
    // Byte 4 is the first byte of the adapter name, right after the 32-bit code. 0xAB there
    // addresses every adapter, which only the agent itself may do, so the parser refuses the
    // notice.
    bytes[4] = 0xAB;
    EXPECT_FALSE(vdkit::parseAgentNotify(bytes));
}

TEST_F(Frame, ProtectionChangeReachesEveryChildWhateverTheName) {
    api_.controlMode = 0;
    api_.adapters = {entry(kAdapter), entry(kOtherAdapter)};
    // Gives the submenu something to list, so that its absence below is due to the restriction and
    // not to an empty list.
    api_.own = {profile("Home", "Harbour", 0x2001)};
    vdagent::CMainFrame& frame = start();
    api_.protect.protect = 1;
    api_.protect.lock2 = 1;
    // Code 4 names only the first adapter, but the restriction holds for the whole machine, so
    // both children must read it again.
    frame.Relay(*vdkit::parseAgentNotify(vdkit::buildAgentNotify(4, kAdapter, 0)));
    for (vdagent::CChildFrame* child : frame.children()) EXPECT_FALSE(child->SetupMenu().profiles);
}

TEST_F(Frame, ResumeMarksEveryChildBusyForThreeSecondsThenRestartsThePollAndTellsTheMainProgram) {
    api_.controlMode = 0;
    api_.adapters = {entry(kAdapter)};
    vdagent::CMainFrame& frame = start();
    // The suspend stops the poll, so the armed timer seen later must come from the resume.
    frame.OnSystemEvent(vdkit::SystemEvent::Suspend);
    EXPECT_FALSE(made_[0]->timers.isArmed(vdagent::timer::kPoll));
    const uint64_t before = clock_.slept();
    frame.OnSystemEvent(vdkit::SystemEvent::Resume);
    // The whole wait lies inside the call for the resume. The busy mark is therefore set and
    // cleared again before it returns, and only its end can be seen here.
    EXPECT_EQ(clock_.slept() - before, 3000u);
    EXPECT_FALSE(frame.children()[0]->busy());
    EXPECT_TRUE(made_[0]->timers.isArmed(vdagent::timer::kPoll));
    EXPECT_EQ(main_.resumes, 1);
}

TEST_F(Frame, ARemovedAdapterClosesItsChildAndTheCloseStopsThePipeFirst) {
    api_.controlMode = 0;
    api_.adapters = {entry(kAdapter)};
    vdagent::CMainFrame& frame = start();
    api_.present = 0;
    frame.OnSystemEvent(vdkit::SystemEvent::DeviceRemoval);
    frame.Broadcast([](vdagent::CChildFrame&) {});
    EXPECT_TRUE(frame.children().empty());
    // 0 is what the list answers for a name it doesn't hold, so the adapter was forgotten along
    // with its child.
    EXPECT_EQ(frame.adapters().GetState(kAdapter), 0u);
    frame.Close();
    EXPECT_EQ(parts_.calls.back(), "stopPipeClient");
}

TEST_F(Frame, TheServicesNoticesReachEveryChild) {
    api_.controlMode = 0;
    api_.adapters = {entry(kAdapter), entry(kOtherAdapter)};
    vdagent::CMainFrame& frame = start();
    const uint8_t body[12] = {};
    frame.OnWzcList(body);
    EXPECT_EQ(std::count_if(parts_.calls.begin(), parts_.calls.end(),
                            [](const std::string& c) {
                                // The recorded call ends with the length of the body, so 12 shows
                                // that the notice arrived whole. The brace after the word is the
                                // start of the adapter name.
                                return c.rfind("synchronise {", 0) == 0 && c.ends_with(" 12");
                            }),
              2);
    frame.OnLogonRenewal();
    for (const auto& made : made_) EXPECT_TRUE(made->timers.isArmed(vdagent::timer::kLogonWait));

    // A logon mark still there: the check deletes it and passes over the child it ran for.
    for (const auto& made : made_) made->timers.killTimer(vdagent::timer::kLogonWait);
    ASSERT_NO_FATAL_FAILURE(setUser("LogonUpdate", 1));
    frame.OnLogonRenewal();
    // The mark stands for an update already run for the first child, so only the second one starts
    // to wait.
    EXPECT_FALSE(made_.at(0)->timers.isArmed(vdagent::timer::kLogonWait));
    EXPECT_TRUE(made_.at(1)->timers.isArmed(vdagent::timer::kLogonWait));
}

TEST_F(Frame, SessionEndClosesEveryChild) {
    api_.controlMode = 0;
    api_.adapters = {entry(kAdapter), entry(kOtherAdapter)};
    vdagent::CMainFrame& frame = start();
    frame.OnSystemEvent(vdkit::SystemEvent::SessionEnd);
    EXPECT_TRUE(frame.children().empty());
    // One release for each adapter: closing must neither forget a child nor release one twice.
    EXPECT_EQ(api_.count("ReleaseAdapter"), 2u);
}

TEST(AdapterName, OnlyABracedGuidIsAnAdapterName) {
    EXPECT_TRUE(vdagent::isBracedGuid(kAdapter));
    EXPECT_TRUE(vdagent::isBracedGuid("{6b4b4d35-2f5e-4c8a-9d1b-3a7e5c2f8b41}"));
    // Each of these breaks one part of the form: nothing at all, no braces, a digit too few, a
    // letter beyond F, a backslash in place of a dash. The last is a path in braces, which must
    // not pass as the name of an adapter.
    for (const char* bad : {"", "6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41", "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B4}",
                            "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B4G}", "{6B4B4D35\\2F5E-4C8A-9D1B-3A7E5C2F8B41}",
                            "{..\\..\\..\\Software\\KORVINE\\Veradynite}"})
        EXPECT_FALSE(vdagent::isBracedGuid(bad)) << bad;
}

TEST(AdapterList, KeepsOrderMarksQuitAndForgets) {
    vdagent::CAdapterList list;
    list.Add("a");
    list.Add("b");
    list.Add("c");
    list.MarkQuit("b");
    // Marking keeps the entry and its place and only changes its state to 3, unlike Remove, after
    // which the state reads 0.
    EXPECT_EQ(list.GetState("b"), 3u);
    list.Remove("a");
    // Removing an unknown name does nothing: of the three entries only "a" is gone, which leaves
    // two.
    list.Remove("zz");
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.GetState("a"), 0u);
    EXPECT_EQ(list.GetState("c"), 1u);
}

}  // namespace
