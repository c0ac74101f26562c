// Activation, the rewrite of the stored profiles and the other profile operations against
// the scripted back-ends.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/settings.h"
#include "common/status_codes.h"
#include "netmgmt/library_state.h"
#include "netmgmt/tcpip_setting.h"
#include "netmgmt/vdlannet.h"
#include "platform/registry/registry.h"
#include "tests/netmgmt/fixture.h"

namespace nettest {
namespace {

using namespace vdlan;
using Calls = std::vector<std::string>;
using platform::registry::Hive;
using platform::registry::Key;

// The whole record starts as zeros and each copy leaves the last byte alone, so name and ssid stay
// terminated and a longer text is cut. Both get the same text.
BASICPROFILE_INFO profile(uint32_t id, const char* name, uint32_t flags = 0, uint32_t kind = 1) {
    BASICPROFILE_INFO b{};
    b.profileId = id;
    b.modeChkFlags = flags;
    b.kind = kind;
    std::strncpy(b.name, name, sizeof b.name - 1);
    std::strncpy(b.ssid, name, sizeof b.ssid - 1);
    return b;
}

// Tests of this class start with an initialised adapter, an empty call log and empty profile
// stores. With the stores empty, a rewrite of the profiles shows up as "VenWriteProfile 0".
class Activation : public NetTest {
protected:
    // Back-end of control mode 1 for an Intel adapter, the calls of initialising it taken.
    void SetUp() override {
        // The base set-up has to come first because it makes the system folder that the chips are
        // copied to. The chips in turn must be there before the adapter is initialised, which is
        // when the libraries are looked for.
        NetTest::SetUp();
        installAllChips();
        ASSERT_EQ(InitializeAdapter(kAdapter, 1, 1), 0u);
        takeCalls();
    }
    // Only the calls of the profile operations, without the extras' queries.
    Calls profileCalls() {
        // Taking the calls empties the log, so the lines filtered out here are gone too and a
        // later takeCalls() will not show them. The space in each pattern makes it match the
        // function's name, which follows the chip's name in a line.
        Calls out;
        for (auto& line : takeCalls())
            if (line.find(" Ven") != std::string::npos || line.find(" Atheros") != std::string::npos)
                out.push_back(line);
        return out;
    }
    BASICPROFILE_INFO b_ = profile(7, "office");
    EAP_INFO e_{};
};

// A stale answer leads to one rewrite of both stored profiles and one more activation. The rows
// differ in where that sequence ends: at once, after the second answer, or in the rewrite itself.
TEST_F(Activation, StaleProfilesAreRewrittenAndTheActivationTriedOnceMore) {
    common_->shared = {profile(1, "a"), profile(2, "b")};
    struct Row {
        // Lines for the chip's section of the answers file. A list such as "0xD001000A,0" is
        // answered in turn, one value for each call, and the last value repeats: a single stale
        // value is therefore stale on the second activation as well.
        const char* answers;
        uint32_t result;
        Calls calls;
        // Milliseconds on the test's clock; the failing rewrite sleeps 3 * 5000 = 15000.
        uint64_t slept;
    };
    const Row rows[] = {
        {"VenActiveProfile=0", 0, {"vdchip01 VenActiveProfile"}, 0},
        {"VenActiveProfile=0xD001000A,0",
         0,
         {"vdchip01 VenActiveProfile", "vdchip01 VenWriteProfile 2", "vdchip01 VenActiveProfile"},
         0},
        // Stale twice: the rewrite runs once and the second answer stands.
        {"VenActiveProfile=0xD001000A",
         kErrBackEndStale,
         {"vdchip01 VenActiveProfile", "vdchip01 VenWriteProfile 2", "vdchip01 VenActiveProfile"},
         0},
        // The rewrite failing: three tries, 5 s after each, and no second activation.
        {"VenActiveProfile=0xD001000A\nVenWriteProfile=0xD0040004",
         kErrVendorCall,
         {"vdchip01 VenActiveProfile", "vdchip01 VenWriteProfile 2", "vdchip01 VenWriteProfile 2",
          "vdchip01 VenWriteProfile 2"},
         15000},
    };
    for (const Row& row : rows) {
        writeAnswers(std::string("[vdchip01]\n") + row.answers + "\n");
        // Each row gets a newly initialised adapter, and the calls that this makes are dropped so
        // that only those of the activation are compared.
        ReleaseAdapter(kAdapter, 1);
        ASSERT_EQ(InitializeAdapter(kAdapter, 1, 1), 0u);
        takeCalls();
        // The clock keeps adding up over the rows, so a row is judged by the difference.
        const uint64_t before = clock_.slept();
        EXPECT_EQ(ActiveProfile(&b_, &e_), row.result) << row.answers;
        EXPECT_EQ(profileCalls(), row.calls) << row.answers;
        EXPECT_EQ(clock_.slept() - before, row.slept) << row.answers;
        // The profile is recorded whatever the back-end answered, so the two failing rows also
        // leave number 7 here.
        EXPECT_EQ(state().lastProfile.profileId, 7u);
    }
}

TEST_F(Activation, ReActivationUsesItsOwnEntryAndRecordsTheProfileAlways) {
    // The first reactivation is answered as stale and the second with success. The rewrite between
    // them carries no profiles because this test stores none.
    writeAnswers("[vdchip01]\nVenReActiveProfile=0xD001000A,0\n");
    EXPECT_EQ(ReActiveProfile(&b_, &e_), 0u);
    EXPECT_EQ(profileCalls(),
              (Calls{"vdchip01 VenReActiveProfile", "vdchip01 VenWriteProfile 0", "vdchip01 VenReActiveProfile"}));
    // Without an adapter both operations fail alike, but they differ in what they leave behind.
    // Reactivation records profile 9 before it fails, while activation fails without recording, so
    // 9 is not replaced by the 7 of b_.
    ReleaseAdapter(kAdapter, 1);
    const BASICPROFILE_INFO other = profile(9, "home");
    EXPECT_EQ(ReActiveProfile(&other, &e_), kErrNoAdapter);
    EXPECT_EQ(state().lastProfile.profileId, 9u);
    // Activation without a back-end leaves the last profile alone.
    EXPECT_EQ(ActiveProfile(&b_, &e_), kErrNoAdapter);
    EXPECT_EQ(state().lastProfile.profileId, 9u);
}

// In demo mode every operation reports success before it reaches the back-end. The last profile
// also stays at 0, even for reactivation, which otherwise records it in the failing case too.
TEST_F(Activation, DemoModeAnswersWithoutTheBackEnd) {
    state().demo = true;
    EXPECT_EQ(ActiveProfile(&b_, &e_), 0u);
    EXPECT_EQ(ReActiveProfile(&b_, &e_), 0u);
    EXPECT_EQ(AddProfile(0, &b_, &e_), 0u);
    EXPECT_EQ(RemoveProfile(&b_, &e_), 0u);
    EXPECT_EQ(WriteProfile(), 0u);
    EXPECT_EQ(state().lastProfile.profileId, 0u);
    EXPECT_TRUE(profileCalls().empty());
}

// Adds the registry keys that the IP settings are kept in, and stores DHCP both for the adapter
// and in the profile. The tests then start with the two in agreement, and a change can be seen in
// EnableDHCP.
class ActivationIp : public Activation {
protected:
    void SetUp() override {
        Activation::SetUp();
        ASSERT_EQ(Key::create(Hive::LocalMachine, kTcpip, tcpip_), platform::kErrorSuccess);
        ASSERT_EQ(Key::create(Hive::LocalMachine, kNetbt, netbt_), platform::kErrorSuccess);
        IP_INFO dhcp{};
        dhcp.dhcp = dhcp.dnsAuto = dhcp.winsAuto = 1;
        ASSERT_EQ(SetIpInfo(kAdapter, &dhcp), 0u);
        // The IP settings lie at the start of the EAP record in the layout of IP_INFO, so a plain
        // copy over its first bytes sets them for the profile.
        std::memcpy(&e_, &dhcp, sizeof dhcp);
    }
    // Reads the registry value directly and not through GetIpInfo, so the tests see what was
    // really stored.
    uint32_t dhcpFlag() {
        uint32_t value = 0;
        tcpip_.readDword("EnableDHCP", value);
        return value;
    }
    Key tcpip_, netbt_;
};

TEST_F(ActivationIp, AppliesTheProfilesSettingsOnlyWhenOnAndDifferent) {
    // The three automatic flags stay 0, which makes these fixed settings: applying them has to
    // turn EnableDHCP from 1 to 0. Until that happens, a flag of 1 shows that nothing was applied.
    IP_INFO fixed{};
    const uint8_t address[4] = {192, 168, 3, 9}, mask[4] = {255, 255, 255, 0};
    std::memcpy(fixed.address, address, 4);
    std::memcpy(fixed.mask, mask, 4);

    ChangeEnableIpSet(1);
    ASSERT_EQ(ActiveProfile(&b_, &e_), 0u);  // the same settings: nothing written
    EXPECT_EQ(dhcpFlag(), 1u);

    // From here the profile differs from the adapter, so the switch alone decides whether the
    // settings are written.
    ChangeEnableIpSet(0);
    std::memcpy(&e_, &fixed, sizeof fixed);
    ASSERT_EQ(ActiveProfile(&b_, &e_), 0u);  // flag off
    EXPECT_EQ(dhcpFlag(), 1u);

    ChangeEnableIpSet(1);
    // The first activation fails with a code other than the stale one, so no rewrite or second try
    // hides the failure. The success that follows is kept for the next activation of the same
    // profile.
    writeAnswers("[vdchip01]\nVenActiveProfile=0xD0040004,0\n");
    EXPECT_EQ(ActiveProfile(&b_, &e_), kErrVendorCall);  // a failed activation applies nothing
    EXPECT_EQ(dhcpFlag(), 1u);
    ASSERT_EQ(ActiveProfile(&b_, &e_), 0u);
    EXPECT_EQ(dhcpFlag(), 0u);
    // The whole record is compared, so the fields left at zero in the fixed settings must be read
    // back as zero too.
    IP_INFO now{};
    ASSERT_EQ(GetIpInfo(kAdapter, 0, &now), 0u);
    EXPECT_EQ(std::memcmp(&now, &fixed, sizeof now), 0);
}

// The number in the back-end's call is how many profiles were sent. The test changes the stores
// and their count and reads the effect from that number.
TEST_F(Activation, TheRewriteSendsTheUsableProfilesOfBothKinds) {
    // Local profiles are never sent; an unusable or unreadable one is skipped wherever it stands.
    common_->shared = {profile(1, "a"), profile(2, "dup", kChkDuplicateName), profile(3, "c")};
    common_->personal = {profile(4, "d", 0, 2), profile(5, "e", 0, 2)};
    // Of the five profiles, number 2 has a refused flag and number 5 has no readable security
    // record, so 1, 3 and 4 are sent.
    common_->unreadableEaps = {5};
    EXPECT_EQ(WriteProfile(), 0u);
    EXPECT_EQ(profileCalls(), (Calls{"vdchip01 VenWriteProfile 3"}));

    // Now the very first profile is the unreadable one, and the rewrite goes on to send 3, 4 and
    // 5.
    common_->unreadableEaps = {1};
    EXPECT_EQ(WriteProfile(), 0u);
    EXPECT_EQ(profileCalls(), (Calls{"vdchip01 VenWriteProfile 3"}));

    // The store grew after it was counted: no more than the count is sent.
    common_->unreadableEaps.clear();
    // The store still holds five profiles while the count says two. The second shared profile is
    // skipped and yet two are sent, so a skipped profile does not use up one of the counted
    // places.
    common_->total = 2;
    EXPECT_EQ(WriteProfile(), 0u);
    EXPECT_EQ(profileCalls(), (Calls{"vdchip01 VenWriteProfile 2"}));
    // A negative count means that the store could not be read. The rewrite fails before it calls
    // the back-end, so an unreadable store is not passed on as an empty one.
    common_->total = -1;
    EXPECT_EQ(WriteProfile(), kErrRegOpen);
    EXPECT_TRUE(profileCalls().empty());
    // The count is the sum of both stores again, so clearing them below gives a true zero. An
    // empty set is still sent and does not end the rewrite early.
    common_->total.reset();

    common_->shared.clear();
    common_->personal.clear();
    EXPECT_EQ(WriteProfile(), 0u);
    EXPECT_EQ(profileCalls(), (Calls{"vdchip01 VenWriteProfile 0"}));
}

TEST_F(Activation, TheRewriteLogsHowItJudgesEachProfile) {
    writeIni("[vdlannetLog]\nLogLevel=4\n");
    // The library was started before the ini file was written, so the log has to read its settings
    // again to take up level 4.
    netLog().Configure("vdlannet", nullptr);
    common_->shared = {profile(1, "a"), profile(2, "dup", kChkDuplicateName)};
    EXPECT_EQ(WriteProfile(), 0u);
    EXPECT_EQ(profileCalls(), (Calls{"vdchip01 VenWriteProfile 1"}));
    // The texts of the log's lines about profiles, without level, time and writer.
    std::vector<std::string> judged;
    std::ifstream in(machine() / "bin" / "Log" / "Veradyn.log");
    for (std::string line; std::getline(in, line);) {
        // getline removes only the line feed, so the carriage return of a CRLF line end would
        // otherwise remain in the text and spoil the comparison.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The text begins right after the first "),", and the 2 skips those two characters.
        const std::string text = line.substr(line.find("),") + 2);
        // Leaving out the first letter finds both "Invalid" and "invalid".
        if (text.find("nvalid") != std::string::npos) judged.push_back(text);
    }
    // The line with the question is written for each profile that is judged, also for the first
    // one with flags 0. Only the refused profile gets the verdict line after it.
    EXPECT_EQ(judged, (Calls{"2-14: Invalid profile? Flag=[0x0] CtlMode=[1] Vendor=[1]",
                             "2-14: Invalid profile? Flag=[0x2000] CtlMode=[1] Vendor=[1]",
                             "!--- profiled is invalid. [0x2000]"}));
}

// Both entries are scripted to answer stale on every call, so a retry would fail again and appear
// in the log. The result is 0 because a successful rewrite settles the operation in place of a
// second call.
TEST_F(Activation, AddAndRemoveRewriteInsteadOfRetrying) {
    writeAnswers("[vdchip01]\nVenAddProfile=0xD001000A\nVenRemoveProfile=0xD001000A\n");
    EXPECT_EQ(AddProfile(2, &b_, &e_), 0u);
    EXPECT_EQ(profileCalls(), (Calls{"vdchip01 VenAddProfile 2", "vdchip01 VenWriteProfile 0"}));
    EXPECT_EQ(RemoveProfile(&b_, &e_), 0u);
    EXPECT_EQ(profileCalls(), (Calls{"vdchip01 VenRemoveProfile", "vdchip01 VenWriteProfile 0"}));
    // A profile the back-end cannot use is refused before anything is sent.
    for (const uint32_t flags : {kChkDuplicateSsid, kChkDuplicateName, kChkCertificate}) {
        const BASICPROFILE_INFO bad = profile(8, "bad", flags);
        EXPECT_EQ(AddProfile(0, &bad, &e_), kErrCannotCarry) << flags;
    }
    EXPECT_TRUE(profileCalls().empty());
}

// The first four values go into the judgement and mask is the expected answer: the part of flags
// that cannot be carried, or 0 for a usable profile.
struct InvalidCase {
    uint32_t flags, mode, vendor, level, mask;
};
// No chips are installed and no adapter is initialised, because mode, vendor and level are all
// given by the row.
class InvalidProfile : public NetTest, public testing::WithParamInterface<InvalidCase> {};

TEST_P(InvalidProfile, ReportsTheBitsTheBackEndCannotCarry) {
    // This replaces the level found when the library started, since the level is taken from the
    // shared state and is not an argument.
    state().wzcLevel = GetParam().level;
    EXPECT_EQ(IsInvalidProfile2(GetParam().flags, GetParam().mode, GetParam().vendor), GetParam().mask);
}

// Level matters in mode 0: 0x2 is reported at 4 but not at 5, and 0x1 at 2 but not at 3. In mode
// 1, 0x2 passes even at level 0. The last row combines the bits: of 0x3F13, mode 0 with vendor 3
// carries 0x800, 0x400 and 0x200, together 0xE00, which leaves 0x3113.
INSTANTIATE_TEST_SUITE_P(Table, InvalidProfile,
                         testing::Values(InvalidCase{0x2, 0, 3, 4, 0x2}, InvalidCase{0x2, 0, 3, 5, 0},
                                         InvalidCase{0x1, 0, 3, 2, 0x1}, InvalidCase{0x1, 0, 3, 3, 0},
                                         InvalidCase{0x2, 1, 1, 0, 0}, InvalidCase{0x100, 0, 3, 5, 0x100},
                                         InvalidCase{0x100, 1, 1, 5, 0}, InvalidCase{0x400, 2, 2, 5, 0x400},
                                         InvalidCase{0x400, 1, 1, 5, 0}, InvalidCase{0x800, 1, 1, 5, 0x800},
                                         InvalidCase{0x800, 0, 3, 5, 0}, InvalidCase{0x10, 2, 2, 5, 0},
                                         InvalidCase{0x10, 1, 1, 5, 0x10}, InvalidCase{0x10, 0, 2, 5, 0},
                                         InvalidCase{0x1000, 0, 3, 5, 0x1000}, InvalidCase{0x2000, 2, 2, 5, 0x2000},
                                         InvalidCase{0x200, 0, 3, 1, 0}, InvalidCase{0x3F13, 0, 3, 1, 0x3113}));

// The short form takes mode and vendor from the initialised adapter. Of 0x810, the Intel back-end
// can carry neither bit, while after the change to Atheros 0x10 is accepted and only 0x800
// remains.
TEST_F(Activation, TheCurrentModeAndVendorJudgeAProfile) {
    EXPECT_EQ(IsInvalidProfile(0x810), 0x810u);  // mode 1, Intel
    ReleaseAdapter(kAdapter, 1);
    ASSERT_EQ(InitializeAdapter(kAdapter, 2, 2), 0u);
    EXPECT_EQ(IsInvalidProfile(0x810), 0x800u);
}

TEST_F(Activation, SettingsTheBackEndHears) {
    const CCX_OPTION ccx{1, 1, 0};
    EXPECT_EQ(ChangeCcxOption(&ccx), 0u);
    EXPECT_EQ(ChangeUtySetting(0), 0u);
    EXPECT_EQ(ChangeUtySetting(1), 0u);
    // Three successful calls leave two lines, so one of the two values of ChangeUtySetting
    // succeeds without telling the back-end. The first line ends with the three values of the CCX
    // option.
    EXPECT_EQ(takeCalls(), (Calls{"vdchip01 VenChangeConfig 0 12 1 1 0", "vdchip01 VenChangeConfig 1 4"}));

    ReleaseAdapter(kAdapter, 1);
    ASSERT_EQ(InitializeAdapter(kAdapter, 2, 2), 0u);
    takeCalls();
    EXPECT_EQ(ChangeUtySetting(1), 0u);  // not in mode 2
    EXPECT_TRUE(takeCalls().empty());

    // The count starts at 5 so that the 0 is seen to be written. The list itself may be null, but
    // a null count is refused.
    uint32_t pacs = 5;
    EXPECT_EQ(GetPacList(&pacs, nullptr), 0u);
    EXPECT_EQ(pacs, 0u);
    EXPECT_EQ(GetPacList(nullptr, nullptr), kErrBadArgument);

    ReleaseAdapter(kAdapter, 2);
    EXPECT_EQ(ChangeCcxOption(&ccx), kErrNoAdapter);
    EXPECT_EQ(ChangeUtySetting(1), kErrNoAdapter);
    uint32_t count = 5;
    EXPECT_EQ(GetPacList(&count, nullptr), kErrNoAdapter);
}

TEST_F(Activation, InactiveProfileSendsTheDefaultProfileOnlyOnAtheros) {
    EXPECT_EQ(InactiveProfile(nullptr), 0u);
    EXPECT_EQ(common_->deletedApplied, 1u);
    EXPECT_TRUE(profileCalls().empty());
    // The Intel back-end gives no name, yet the call succeeds and leaves the buffer as it was. A
    // caller has to fill the buffer beforehand to notice this.
    char name[33] = "untouched";
    EXPECT_EQ(GetActiveProfileName(name), 0u);
    EXPECT_STREQ(name, "untouched");

    ReleaseAdapter(kAdapter, 1);
    // The answer is for vdchip02, the back-end that serves mode 2.
    writeAnswers("[vdchip02]\nAtherosGetActiveProfileName.name=lab\n");
    ASSERT_EQ(InitializeAdapter(kAdapter, 2, 2), 0u);
    takeCalls();
    EXPECT_EQ(InactiveProfile(nullptr), 0u);
    // The applied profile is deleted with either vendor, so the counter goes from 1 to 2; the call
    // for the default profile comes on top of that.
    EXPECT_EQ(common_->deletedApplied, 2u);
    EXPECT_EQ(GetActiveProfileName(name), 0u);
    EXPECT_STREQ(name, "lab");
    EXPECT_EQ(profileCalls(),
              (Calls{"vdchip02 AtherosActiveDefaultProfile 1", "vdchip02 AtherosGetActiveProfileName"}));
}

}  // namespace
}  // namespace nettest
