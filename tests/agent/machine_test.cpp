// The agent on a simulated machine through the real libraries: the link drops when the
// network goes from the air, and the poll connects to the next stored profile in the order
// of the store, shared ones first, passing over the manual ones; in WZC control mode the
// agent never connects by itself.
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "agent/agent_api.h"
#include "agent/main_frame.h"
#include "platform/core/error.h"
#include "platform/ipc/window.h"
#include "platform/process/process.h"
#include "tests/agent/agent_fakes.h"
#include "tests/chips/library_machine.h"
#include "tests/support/profiles.h"

namespace {

using namespace agenttest;

class AgentOnMachine : public vdtest::LibraryMachineTest {
protected:
    AgentOnMachine() : LibraryMachineTest("libvdchip01.so") {}
    void startServices() override {
        std::filesystem::copy_file(std::filesystem::path(VDTEST_PROGRAM_DIR) / "libvdchip00.so",
                                   machine() / "system" / "libvdchip00.so");
        ASSERT_NO_FATAL_FAILURE(wzc_.start());
        ASSERT_NO_FATAL_FAILURE(maker_.start());
    }
    void stopServices() override {
        maker_.stop();
        wzc_.stop();
    }
    void TearDown() override {
        frame_.reset();
        LibraryMachineTest::TearDown();
    }

    static void store(uint32_t kind, const char* name, const char* ssid, uint32_t auth, uint32_t encryption,
                      const char* key, bool manual, BASICPROFILE_INFO& basic) {
        EAP_INFO ext{};
        vdtest::makePskProfile(name, ssid, key, basic, ext);
        basic.kind = kind;
        basic.authentication = auth;
        basic.encryption = encryption;
        basic.manual = manual ? 1 : 0;
        ext.eap.ieee8021x = encryption == vdlan::kEncNone ? 0 : 1;  // as the wizard stores a PSK profile
        if (encryption == vdlan::kEncNone) ext.keys[0] = {};
        const uint32_t before = GetProfileNum(0, kind);
        ASSERT_EQ(SetAllProfileInfo(0, 1, 1, kind, &basic, &ext), 0u);
        ASSERT_EQ(GetProfileInfo(0, kind, 0, before, &basic), 0u);
    }

    vdagent::CChildFrame& startAgent() {
        auto makeChild = [this](vdagent::IFrameServices& frame) {
            vdagent::ChildContext context{calls_,
                                          tray_,
                                          timers_,
                                          frame,
                                          parts_,
                                          strings_,
                                          log_,
                                          [](std::function<void()> call) { call(); },
                                          {},
                                          "",
                                          [] { return 0u; }};
            return vdagent::ChildSlot{nullptr, std::make_unique<vdagent::CChildFrame>(context, &calls_)};
        };
        frame_ = std::make_unique<vdagent::CMainFrame>(
            vdagent::FrameContext{frameCalls_, main_, parts_, strings_, log_, makeChild, 1, 20});
        frame_->Start();
        EXPECT_EQ(frame_->children().size(), 1u);
        vdagent::CChildFrame& child = *frame_->children().at(0);
        child.joinConnection(false);  // its first poll found nothing stored yet
        return child;
    }
    // One tick of the poll, and the attempt it starts.
    void poll(vdagent::CChildFrame& child) {
        child.OnTimer(vdagent::timer::kPoll);
        child.joinConnection(false);
    }

    struct NoMain final : vdagent::IMainWindowLink {
        bool isRunning() override { return false; }
        bool activate() override { return false; }
        void send(const vdkit::AGENT_NOTIFY&) override {}
        void postResume() override {}
    };

    vdtest::WzcService wzc_;
    vdtest::MachineService maker_{"XVERADYN"};
    vdagent::CLibraryAgentApi libraries_;
    vdagent::CLibraryGate gate_;
    vdagent::CAdapterCalls frameCalls_{libraries_, gate_};
    vdagent::CAdapterCalls calls_{libraries_, gate_};
    FakeTray tray_;
    FakeTimers timers_;
    NoMain main_;
    RecordingParts parts_;
    maintest::TableStrings strings_;
    CLogFile log_;
    std::unique_ptr<vdagent::CMainFrame> frame_;
};

constexpr const char* kMeridianBssid = "02:1A:11:00:00:04";

// A linked state: by the signal, or without a usable address (the simulated air gives none).
bool linked(uint32_t state) { return (state >= 500 && state <= 502) || state == 505; }

TEST_F(AgentOnMachine, ADroppedLinkIsReconnectedToTheNextAutomaticProfile) {
    ASSERT_EQ(SetControlMode(1), 0u);
    vdagent::CChildFrame& child = startAgent();
    ASSERT_TRUE(child.initialised());
    BASICPROFILE_INFO meridian, harbour, quayside, lantern;
    // Shared first, then own: Meridian (linked now), Harbour by hand only, Quayside, Lantern.
    ASSERT_NO_FATAL_FAILURE(store(vdlan::kKindShared, "Meridian", "Meridian", vdlan::kAuthWpa2Psk, vdlan::kEncAes,
                                  "meridian-2-secret", false, meridian));
    ASSERT_NO_FATAL_FAILURE(
        store(vdlan::kKindPersonal, "Harbour", "Harbour", vdlan::kAuthOpen, vdlan::kEncNone, "", true, harbour));
    ASSERT_NO_FATAL_FAILURE(store(vdlan::kKindPersonal, "Quayside", "Quayside", vdlan::kAuthWpaPsk, vdlan::kEncTkip,
                                  "quayside-passphrase", false, quayside));
    ASSERT_NO_FATAL_FAILURE(store(vdlan::kKindPersonal, "Lantern", "Lantern", vdlan::kAuthWpaPsk, vdlan::kEncTkip,
                                  "not-lanterns-key", false, lantern));

    ASSERT_EQ(SetAppliedProfile(0, &meridian, 1), 0u);
    ASSERT_EQ(linkCheck(), 1u);
    poll(child);
    EXPECT_EQ(currentSsid(), "Meridian");
    EXPECT_TRUE(linked(child.trayState())) << child.trayState();

    ASSERT_EQ(vdtest::vdsim({"remove-network", kMeridianBssid}), 0);
    const uint64_t before = clock_.slept();
    poll(child);
    EXPECT_EQ(currentSsid(), "Quayside");
    BASICPROFILE_INFO applied{};
    ASSERT_EQ(GetAppliedProfile(&applied), 0u);
    EXPECT_STREQ(applied.name, "Quayside");
    // Meridian was tried first and watched for its ten seconds; Harbour never.
    EXPECT_GE(clock_.slept() - before, 10000u);
    poll(child);
    EXPECT_TRUE(linked(child.trayState())) << child.trayState();
}

TEST_F(AgentOnMachine, AnAdapterMovedOutOfReachIsNotReconnectedToAManualProfile) {
    ASSERT_EQ(SetControlMode(1), 0u);
    vdagent::CChildFrame& child = startAgent();
    BASICPROFILE_INFO meridian, harbour;
    ASSERT_NO_FATAL_FAILURE(store(vdlan::kKindPersonal, "Meridian", "Meridian", vdlan::kAuthWpa2Psk, vdlan::kEncAes,
                                  "meridian-2-secret", false, meridian));
    ASSERT_NO_FATAL_FAILURE(
        store(vdlan::kKindPersonal, "Harbour", "Harbour", vdlan::kAuthOpen, vdlan::kEncNone, "", true, harbour));
    ASSERT_EQ(SetAppliedProfile(0, &meridian, 1), 0u);
    ASSERT_EQ(linkCheck(), 1u);
    ASSERT_EQ(vdtest::vdsim({"move-network", kMeridianBssid, "--signal", "-120"}), 0);
    poll(child);
    EXPECT_EQ(linkCheck(), 0u);
    EXPECT_EQ(child.trayState(), 504u);
}

TEST_F(AgentOnMachine, InWzcControlModeTheAgentNeverConnects) {
    ASSERT_EQ(SetControlMode(0), 0u);
    vdagent::CChildFrame& child = startAgent();
    BASICPROFILE_INFO harbour;
    ASSERT_NO_FATAL_FAILURE(
        store(vdlan::kKindPersonal, "Harbour", "Harbour", vdlan::kAuthOpen, vdlan::kEncNone, "", false, harbour));
    EXPECT_EQ(child.controlMode(), 0u);
    for (int i = 0; i < 3; ++i) poll(child);
    EXPECT_FALSE(child.connecting());
    EXPECT_EQ(linkCheck(), 0u);
    BASICPROFILE_INFO applied{};
    EXPECT_NE(GetAppliedProfile(&applied), 0u);
}

}  // namespace

namespace {

// The program itself: one per session, found by its window class and closed by the common
// library's KillWlanAgent.
class AgentProgram : public vdtest::LibraryMachineTest {
protected:
    AgentProgram() : LibraryMachineTest("libvdchip01.so") {}
    // The agent's pipe client starts the maker's service when it finds no pipe: it runs from the
    // start here, and goes with the machine.
    void startServices() override { ASSERT_NO_FATAL_FAILURE(maker_.start()); }
    void stopServices() override { maker_.stop(); }
    void SetUp() override {
        LibraryMachineTest::SetUp();
        platform::setClock(nullptr);  // a program of its own runs on the host's clock
    }
    static bool waitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 200; ++i) {
            if (done()) return true;
            ::usleep(50 * 1000);
        }
        return done();
    }

    vdtest::MachineService maker_{"XVERADYN"};
};

TEST_F(AgentProgram, RunsOncePerSessionAndEndsOnKillWlanAgent) {
    ASSERT_EQ(SetControlMode(1), 0u);  // the Intel back-end: no service is started
    platform::Process agent;
    ASSERT_EQ(platform::startProcess(std::vector<std::string>{VDLANRUN_PATH}, agent), platform::kErrorSuccess);
    ASSERT_TRUE(waitFor([] { return platform::ipc::findWindow(vdkit::kAgentWindowClass) != 0; }));
    // A second start ends at once, leaving the first.
    platform::Process second;
    ASSERT_EQ(platform::startProcess(std::vector<std::string>{VDLANRUN_PATH}, second), platform::kErrorSuccess);
    uint32_t code = 99;
    EXPECT_EQ(second.wait(20000, &code), platform::kErrorSuccess);
    EXPECT_EQ(code, 0u);
    EXPECT_NE(platform::ipc::findWindow(vdkit::kAgentWindowClass), 0u);

    // Another user's process can neither close it nor send it a notice.
    const uid_t nobody = vdtest::nobodyUid();
    if (nobody != uid_t(-1) && ::geteuid() == 0) {
        EXPECT_EQ(vdtest::runChild(
                      [] {
                          const uint32_t window = platform::ipc::findWindow(vdkit::kAgentWindowClass);
                          if (window == 0) return KillWlanAgent() == 0 ? 0 : 1;
                          const std::vector<uint8_t> record = vdkit::buildAgentNotify(102, "", 0);
                          return platform::ipc::sendCopyData(window, 0, 123, record, nullptr) == platform::kErrorSuccess
                                     ? 2
                                     : 0;
                      },
                      nobody),
                  0);
        EXPECT_EQ(agent.wait(0, &code), platform::kErrorWaitTimeout);
    }

    EXPECT_EQ(KillWlanAgent(), 1u);
    EXPECT_EQ(agent.wait(20000, &code), platform::kErrorSuccess);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(platform::ipc::findWindow(vdkit::kAgentWindowClass), 0u);
    EXPECT_EQ(KillWlanAgent(), 0u);
}

}  // namespace
