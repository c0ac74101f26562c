// The renewal after a logon and the logon update, on a fixture store.
#include <gtest/gtest.h>

#include "tests/agentsync/sync_fixture.h"

namespace {

using namespace synctest;

// One row of the table. The status fields are what the fixture store is set to return beside each
// mode, with 0 for success; the last three fields are what must come out.
struct ModeCase {
    const char* name;
    uint32_t machineMode, machineStatus, userMode, userStatus, writeStatus;
    // Expected conversions in call order. The first number of each pair is the machine's mode, so
    // machine mode 2 gives {2, 3}.
    std::vector<std::pair<uint32_t, uint32_t>> conversions;
    // Counts attempts, not successes: WriteFails still expects 1, while an unreadable machine mode
    // stops the update before any write and expects 0.
    int writes;
    std::vector<std::string> lines;
};

class LogonModes : public StoreTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(LogonModes, ConvertWhenTheModesDifferAndWrite) {
    const ModeCase& c = GetParam();
    store_.machineMode = c.machineMode;
    store_.machineStatus = c.machineStatus;
    store_.userMode = c.userMode;
    store_.userStatus = c.userStatus;
    store_.writeStatus = c.writeStatus;
    sync_.OnLogonUpdate();
    EXPECT_EQ(store_.conversions, c.conversions);
    EXPECT_EQ(store_.writes, c.writes);
    for (const std::string& line : c.lines) EXPECT_TRUE(log_.has(line)) << line;
    // Holds for the failing rows too, so an early exit must release the lock it took.
    EXPECT_EQ(store_.locks, store_.unlocks);
    EXPECT_TRUE(host_.questions.empty());
}

// The name of each row becomes the suffix of its test, so it has to be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogonModes,
    testing::Values(
        ModeCase{"SameModes", 1, 0, 1, 0, 0, {}, 1, {"logon replace event!![0x0]"}},
        ModeCase{"OtherUserMode", 0, 0, 1, 0, 0, {{0, 3}}, 1, {"logon replace event!![0x0]"}},
        // Unreadable, the user's mode counts as the other one, so a conversion follows.
        ModeCase{
            "UserModeUnreadable", 0, 0, 0, 0xD0020001, 0, {{0, 3}}, 1, {"failed to GetUserControlMode.[0xd0020001]"}},
        ModeCase{"UserModeUnreadableInVendorMode", 2, 0, 2, 0xD0020001, 0, {{2, 3}}, 1, {}},
        ModeCase{"MachineModeUnreadable",
                 0,
                 0xD0020001,
                 0,
                 0,
                 0,
                 {},
                 0,
                 {"failed to GetControlMode.[0xd0020001]", "write profile error.[0xd0020001]"}},
        ModeCase{"WriteFails",
                 0,
                 0,
                 0,
                 0,
                 0xD001000A,
                 {},
                 1,
                 {"logon replace event!![0xd001000a]", "write profile error.[0xd001000a]"}}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(StoreTest, OldInstallationAsksBeforeTheOldSettingsGo) {
    store_.installStamp = 1;
    sync_.OnLogonUpdate();  // no own profiles: no question
    EXPECT_TRUE(log_.has(" Found old install_time_stamp."));
    EXPECT_TRUE(host_.questions.empty());

    ASSERT_NO_FATAL_FAILURE(store({"Meridian"}));
    host_.answerYes = false;
    sync_.OnLogonUpdate();
    // Still 0 after two updates: neither the one without profiles nor the refused one deletes
    // anything.
    EXPECT_EQ(store_.deletedVersions, 0);
    host_.answerYes = true;
    sync_.OnLogonUpdate();
    EXPECT_EQ(store_.deletedVersions, 1);
    // Both updates made with a stored profile ask this same question, so a refusal is not
    // remembered.
    const std::pair<uint32_t, uint32_t> question{4206, 128};
    EXPECT_EQ(host_.questions, (std::vector<std::pair<uint32_t, uint32_t>>{question, question}));
    // One write for each of the three updates: the answer decides only the deletion, and a refusal
    // does not hold the write back.
    EXPECT_EQ(store_.writes, 3);
}

class Window : public vdagent::IRenewTarget {
public:
    explicit Window(uint32_t check) : check_(check) {}
    uint32_t CheckLogonUpdate() override { return check_; }
    void StartLogonWait() override { ++waits; }
    int waits = 0;

private:
    uint32_t check_;
};

TEST(RenewProfiles, WaitsOnlyWhereTheLogonCheckLetsIt) {
    KeptLog log;
    // The refusing window stands in the middle, so the third one's wait shows that a nonzero check
    // skips one window without ending the loop.
    Window first(0), second(1), third(0);
    vdagent::IRenewTarget* windows[] = {&first, &second, &third};
    vdagent::RenewProfilesProc(windows, log);
    EXPECT_EQ(first.waits, 1);
    EXPECT_EQ(second.waits, 0);
    EXPECT_EQ(third.waits, 1);
    // One line for each wait started, none for the skipped window.
    EXPECT_EQ(log.count("update profiles by service."), 2u);
}

}  // namespace
