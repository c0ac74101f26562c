// The real agent on a simulated machine in WZC control mode, with WZC's and the maker's
// services running: networks added to and taken out of the WZC preferred list reach the
// user's profiles through the service's pipe, and a logon renews them.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "common/vdlancmn.h"
#include "platform/ipc/window.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"
#include "tests/agentsync/sync_fixture.h"
#include "tests/chips/library_machine.h"

namespace {

namespace reg = platform::registry;

class AgentAndService : public vdtest::ServiceMachineTest {
protected:
    void SetUp() override {
        ServiceMachineTest::SetUp();
        platform::setClock(nullptr);  // the agent runs on the host's clock
    }
    void TearDown() override {
        if (started_) {
            KillWlanAgent();
            EXPECT_EQ(agent_.wait(20000, nullptr), platform::kErrorSuccess) << "the agent did not end";
        }
        ServiceMachineTest::TearDown();
    }

    void startAgent() {
        ASSERT_EQ(platform::startProcess(std::vector<std::string>{VDLANRUN_PATH}, agent_), platform::kErrorSuccess);
        started_ = true;
        ASSERT_TRUE(waitFor([] { return platform::ipc::findWindow(vdkit::kAgentWindowClass) != 0; }));
    }
    // 30 s at most: a pass of the pipe client pauses 3 s after each message.
    static bool waitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 600; ++i) {
            if (done()) return true;
            ::usleep(50 * 1000);
        }
        return done();
    }
    static bool storedOwn(const std::string& ssid) {
        BASICPROFILE_INFO basic{};
        for (uint32_t i = 0; GetProfileInfo(0, vdlan::kKindPersonal, 0, i, &basic) == 0; ++i)
            if (platform::fieldText(basic.ssid) == ssid) return true;
        return false;
    }
    // Whether WZC's preferred list names the SSID (its records are kept as hex).
    bool inWzc(const std::string& ssid) {
        std::ifstream file(machine() / "etc" / "wzc" / "preferred.json");
        std::stringstream text;
        text << file.rdbuf();
        std::string hex;
        for (unsigned char c : ssid) {
            hex += "0123456789abcdef"[c >> 4];
            hex += "0123456789abcdef"[c & 15];
        }
        return text.str().find(hex) != std::string::npos;
    }
    static uint32_t logonMark(bool& present) {
        reg::Key key;
        uint32_t value = 0;
        present = reg::Key::open(reg::Hive::CurrentUser, kUserKey, reg::Access::Read, key) == platform::kErrorSuccess &&
                  key.readDword("LogonUpdate", value) == platform::kErrorSuccess;
        return value;
    }

    static constexpr const char* kUserKey = "Software\\KORVINE\\Veradynite\\V2.0";
    platform::Process agent_;
    bool started_ = false;
};

TEST_F(AgentAndService, TheProfilesFollowTheWzcListAndALogonRenewsThem) {
    ASSERT_EQ(SetControlMode(0), 0u);
    ASSERT_NO_FATAL_FAILURE(startAgent());

    ASSERT_EQ(vdtest::vdsim({"wzc-add", kDefaultAdapter, "Quayside", "quayside-passphrase"}), 0);
    EXPECT_TRUE(waitFor([] { return storedOwn("Quayside"); }));
    ASSERT_EQ(vdtest::vdsim({"wzc-add", kDefaultAdapter, "Lighthouse", "lighthouse-passphrase"}), 0);
    EXPECT_TRUE(waitFor([] { return storedOwn("Lighthouse"); }));
    ASSERT_EQ(vdtest::vdsim({"wzc-remove", kDefaultAdapter, "Quayside"}), 0);
    EXPECT_TRUE(waitFor([] { return !storedOwn("Quayside"); }));
    EXPECT_TRUE(storedOwn("Lighthouse"));

    // A profile only the store knows: the logon update hands it to WZC, and the list that
    // follows keeps it.
    BASICPROFILE_INFO basic;
    EAP_INFO ext;
    synctest::makeRecords({"Meridian", vdlan::kKindPersonal, 0, "meridian-2-secret", vdlan::kAuthWpaPsk}, basic, ext);
    ASSERT_EQ(SetAllProfileInfo2(0, 1, 1, vdlan::kKindPersonal, &basic, &ext), 0u);
    ASSERT_FALSE(inWzc("Meridian"));
    ASSERT_EQ(vdtest::vdsim({"logon"}), 0);
    EXPECT_TRUE(waitFor([&] { return inWzc("Meridian"); }));
    EXPECT_TRUE(inWzc("Lighthouse"));
    ASSERT_EQ(vdtest::vdsim({"wzc-add", kDefaultAdapter, "Harbour", "harbour-passphrase"}), 0);
    EXPECT_TRUE(waitFor([] { return storedOwn("Harbour"); }));
    EXPECT_TRUE(storedOwn("Meridian"));
    EXPECT_TRUE(storedOwn("Lighthouse"));

    // Closed while the pipe client waits for the service: it ends at once and cleanly.
    EXPECT_EQ(KillWlanAgent(), 1u);
    uint32_t code = 99;
    EXPECT_EQ(agent_.wait(20000, &code), platform::kErrorSuccess);
    EXPECT_EQ(code, 0u);
    started_ = false;
}

TEST_F(AgentAndService, ALogonMarkLeavesTheRenewalToTheFirstChild) {
    ASSERT_EQ(SetControlMode(0), 0u);
    ASSERT_NO_FATAL_FAILURE(startAgent());
    {
        reg::Key key;
        ASSERT_EQ(reg::Key::create(reg::Hive::CurrentUser, kUserKey, key), platform::kErrorSuccess);
        ASSERT_EQ(key.setDword("LogonUpdate", 1), platform::kErrorSuccess);
    }
    // The renewal reads the mark and deletes it.
    ASSERT_EQ(vdtest::vdsim({"logon"}), 0);
    bool present = true;
    EXPECT_TRUE(waitFor([&] {
        logonMark(present);
        return !present;
    }));
}

}  // namespace
