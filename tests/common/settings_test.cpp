// Settings values: defaults, round trips, stored forms and the network library's part.
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/library.h"
#include "common/settings.h"
#include "platform/core/error.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "tests/common/library_fixture.h"

using namespace vdlan;
using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;

namespace {

// The all-zero record that GetProtectInfo must give after a reset or when the stored data is
// damaged.
const PROTECT_INFO kCleared{};
constexpr const char* kBase = "SOFTWARE\\KORVINE\\Veradynite\\V2.0";

// Base of most tests here: the library is already started, and the helpers look at the registry
// directly, so a test can check the stored form apart from what the library's own getters say.
class Settings : public vdtest::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests may
        // rely on a started library.
        ASSERT_TRUE(start());
    }

    Key key(Hive hive, const std::string& sub = "") {
        Key out;
        // Creates the key when it is absent and opens it otherwise, so even a look through this
        // helper leaves the key behind. A test that needs the key to be missing must not call it
        // first. With sub "CiscoOption" the path is the V2.0 key, a backslash and "CiscoOption".
        EXPECT_EQ(Key::create(hive, sub.empty() ? kBase : std::string(kBase) + "\\" + sub, out),
                  platform::kErrorSuccess);
        return out;
    }
    std::vector<uint8_t> stored(Hive hive, const std::string& sub, const char* name, uint32_t* type = nullptr) {
        uint32_t t = 0;
        std::vector<uint8_t> data;
        // A failed read is reported but does not stop the test; the caller then goes on with
        // whatever data holds, normally nothing.
        EXPECT_EQ(key(hive, sub).readValue(name, t, data), platform::kErrorSuccess) << name;
        if (type) *type = t;
        return data;
    }
    // The tools run from the program folder.
    void installTools() {
        // copy_file throws when the target exists, so a test may call this only once.
        for (const char* tool : {"vdlancmd", "vdlanswt"})
            std::filesystem::copy_file(std::filesystem::path(VDTEST_PROGRAM_FOLDER) / tool, program() / tool);
    }
    static bool contains(const std::vector<uint8_t>& data, std::string_view text) {
        // Searches for the plain bytes; the tests use it to prove that a password is not readable
        // in the stored value.
        return std::search(data.begin(), data.end(), text.begin(), text.end()) != data.end();
    }
};

TEST_F(Settings, ControlModeOfTheMachine) {
    uint32_t mode = 7;
    // Nothing has been stored yet, so the read itself fails; the same call succeeds once
    // SetControlMode has run.
    EXPECT_EQ(GetControlMode(&mode), kErrRegRead);
    EXPECT_EQ(SetControlMode(2), kSuccess);
    EXPECT_EQ(GetControlMode(&mode), kSuccess);
    EXPECT_EQ(mode, 2u);
    uint32_t type = 0;
    // The number is stored with its lowest byte first, so mode 2 becomes 2, 0, 0, 0.
    EXPECT_EQ(stored(Hive::LocalMachine, "", "CtrlCode", &type), (std::vector<uint8_t>{2, 0, 0, 0}));
    EXPECT_EQ(type, platform::registry::REG_DWORD);
    EXPECT_EQ(GetControlMode(nullptr), kErrBadArgument);
}

TEST_F(Settings, UserControlModeWithoutAnyModeRecordsZero) {
    // Starts at 9 so that the zero below can only come from the call, which fills the output
    // although it answers an error. The same zero is also recorded under the user's key.
    uint32_t mode = 9;
    EXPECT_EQ(GetUserControlMode(&mode), kErrRegRead);  // the machine read failed
    EXPECT_EQ(mode, 0u);
    uint32_t user = 9;
    EXPECT_EQ(key(Hive::CurrentUser).readDword("CtrlCode", user), platform::kErrorSuccess);
    EXPECT_EQ(user, 0u);
}

TEST_F(Settings, UserControlModeGivesTheLastConversionThenFollowsTheMachine) {
    ASSERT_EQ(SetControlMode(1), kSuccess);
    ASSERT_EQ(SetUserControlMode(2), kSuccess);
    uint32_t mode = 0;
    // The user's mode is handed out once: this call answers the stored 2, and the next one answers
    // the machine's 1.
    EXPECT_EQ(GetUserControlMode(&mode), kSuccess);
    EXPECT_EQ(mode, 2u);
    EXPECT_EQ(GetUserControlMode(&mode), kSuccess);
    EXPECT_EQ(mode, 1u);
}

TEST_F(Settings, FirstUserControlModeConvertsOldSettingsByTheTool) {
    installTools();
    ASSERT_EQ(SetControlMode(2), kSuccess);
    Key old;
    ASSERT_EQ(Key::create(Hive::CurrentUser, "SOFTWARE\\KORVINE\\Veradynite\\V1.0", old), platform::kErrorSuccess);
    // Lets go of the key before the conversion, because the tool is expected to delete it.
    old = Key();
    char report[261] = {};
    // No conversion has run yet, so there is no report to name; after the tool's run the same call
    // answers 1 and fills in the path.
    EXPECT_EQ(GetCmdConvertLogFile(report), 0u);

    uint32_t mode = 0;
    EXPECT_EQ(GetUserControlMode(&mode), kSuccess);
    EXPECT_EQ(mode, 2u);  // no user mode yet: the machine's
    EXPECT_EQ(Key::open(Hive::CurrentUser, "SOFTWARE\\KORVINE\\Veradynite\\V1.0", Access::Read, old),
              platform::kErrorFileNotFound);  // the tool ran to its end before the answer
    ASSERT_EQ(GetCmdConvertLogFile(report), 1u);
    std::filesystem::path temporary;
    ASSERT_EQ(platform::temporaryFolder(temporary), platform::kErrorSuccess);
    EXPECT_EQ(std::string(report), (temporary / "VdLanCmd.htm").string());
}

TEST_F(Settings, ProtectInfoRoundTripEnciphered) {
    PROTECT_INFO info;
    // Filled with 0x5A so that the zeros checked below must have been written by GetProtectInfo
    // and are not left over from the start.
    std::memset(&info, 0x5A, sizeof info);
    EXPECT_EQ(GetProtectInfo(&info), kSuccess);  // none stored: cleared, protection off
    EXPECT_EQ(info.protect, 0u);
    EXPECT_EQ(info.password[0], 0);

    info.applyIp = 1;
    info.protect = 1;
    info.lock2 = 1;
    info.passwordLength = 32;
    // Exactly 32 characters are copied, without the terminating zero, so the length travels in
    // passwordLength. This is the case in which a reader that expects a terminator would go wrong.
    std::memcpy(info.password, "Administrator's secret 32 chars!", 32);
    ASSERT_EQ(SetProtectInfo(&info), kSuccess);
    uint32_t type = 0;
    const auto data = stored(Hive::LocalMachine, "", "Context", &type);
    EXPECT_EQ(type, platform::registry::REG_BINARY);
    EXPECT_EQ(data.size(), 72u);
    EXPECT_FALSE(contains(data, "secret"));

    PROTECT_INFO back{};
    ASSERT_EQ(GetProtectInfo(&back), kSuccess);
    // Compares the whole record byte by byte, so fields that the test never set must survive the
    // round trip as well.
    EXPECT_EQ(std::memcmp(&back, &info, sizeof info), 0);

    ASSERT_EQ(ResetProtectInfo(), kSuccess);
    ASSERT_EQ(GetProtectInfo(&back), kSuccess);
    EXPECT_EQ(std::memcmp(&back, &kCleared, sizeof back), 0);
    EXPECT_EQ(GetProtectInfo(nullptr), kErrBadArgument);
    EXPECT_EQ(SetProtectInfo(nullptr), kErrBadArgument);
}

TEST_F(Settings, DamagedProtectInfoFailsWithACleanRecord) {
    // 24 bytes of 0x11 are no record that SetProtectInfo would store, which takes 72 bytes. The
    // call must fail and still zero the caller's record, so that no 0x5A is left in it.
    const std::vector<uint8_t> junk(24, 0x11);
    ASSERT_EQ(key(Hive::LocalMachine).setValue("Context", platform::registry::REG_BINARY, junk),
              platform::kErrorSuccess);
    PROTECT_INFO info;
    std::memset(&info, 0x5A, sizeof info);
    EXPECT_NE(GetProtectInfo(&info), kSuccess);
    EXPECT_EQ(std::memcmp(&info, &kCleared, sizeof info), 0);
}

TEST_F(Settings, CiscoOptionsStoredAndHandedToTheNetworkLibrary) {
    CCX_OPTION option{9, 9, 9};
    // The CiscoOption key does not exist yet, which has its own status, kErrRegAbsent. Further
    // down the key exists but lacks one value, and the answer is kErrRegRead.
    EXPECT_EQ(GetCiscoCompatiExt(&option), kErrRegAbsent);

    const CCX_OPTION set{1, 0, 1};
    EXPECT_EQ(SetCiscoCompatiExt(&set), kSuccess);
    EXPECT_EQ(script().ccxCalls, 1u);
    EXPECT_EQ(std::memcmp(&script().lastCcx, &set, sizeof set), 0);
    ASSERT_EQ(GetCiscoCompatiExt(&option), kSuccess);
    EXPECT_EQ(std::memcmp(&option, &set, sizeof set), 0);
    uint32_t cell = 0;
    EXPECT_EQ(key(Hive::LocalMachine, "CiscoOption").readDword("EnableMixedCell", cell), platform::kErrorSuccess);
    EXPECT_EQ(cell, 1u);

    // Storing comes before the call to the network library and is not undone by its refusal: the
    // middle field reads back as 1 from other, where set had 0.
    script().ccxAnswer = 0xD0040004;  // the network library refuses: its status, the values stay stored
    const CCX_OPTION other{0, 1, 0};
    EXPECT_EQ(SetCiscoCompatiExt(&other), 0xD0040004u);
    ASSERT_EQ(GetCiscoCompatiExt(&option), kSuccess);
    EXPECT_EQ(option.EnableRadioMgr, 1u);

    // One missing value is enough to fail the whole read, even though the other two are still
    // there.
    ASSERT_EQ(key(Hive::LocalMachine, "CiscoOption").deleteValue("EnableRadioMgr"), platform::kErrorSuccess);
    EXPECT_EQ(GetCiscoCompatiExt(&option), kErrRegRead);
    EXPECT_EQ(GetCiscoCompatiExt(nullptr), kErrBadArgument);
    EXPECT_EQ(SetCiscoCompatiExt(nullptr), kErrBadArgument);
}

TEST_F(Settings, CiscoOptionsNeedTheMachineKeyForWriting) {
    const CCX_OPTION set{1, 1, 1};
    // Stored first so that the key exists; otherwise the child below would get kErrRegAbsent and
    // the test would say nothing about access rights.
    ASSERT_EQ(SetCiscoCompatiExt(&set), kSuccess);
    const uid_t nobody = vdtest::nobodyUid();
    if (nobody == uid_t(-1)) GTEST_SKIP() << "no account nobody";
    // The child runs under the account nobody and turns its check into an exit code, 0 for the
    // expected kErrRegOpen. Even reading the options fails for an account without rights to the
    // machine's key.
    EXPECT_EQ(vdtest::runChild(
                  [] {
                      CCX_OPTION option{};
                      return GetCiscoCompatiExt(&option) == kErrRegOpen ? 0 : 1;
                  },
                  nobody),
              0);
}

TEST_F(Settings, SilentImportParamRoundTripAndStoredForm) {
    SILENT_IMPORT_PARAM param{};
    EXPECT_EQ(GetSilentImportParam(&param), kErrRegAbsent);

    param.EnableSI = 1;
    param.SIProtype = 2;
    // Again 32 characters without a terminating zero, the full length of a password. Its stored
    // form below takes 40 bytes, 8 more than the plain text.
    std::memcpy(param.SIPwd, "exactly thirty-two characters!!!", 32);
    param.EnableLog = 1;
    std::strcpy(param.LogFile, "/var/log/import.log");
    ASSERT_EQ(SetSilentImportParam(&param), kSuccess);

    uint32_t type = 0;
    const auto pwd = stored(Hive::LocalMachine, "SilentImport", "SIPwd", &type);
    EXPECT_EQ(type, platform::registry::REG_BINARY);
    EXPECT_EQ(pwd.size(), 40u);
    EXPECT_FALSE(contains(pwd, "thirty"));
    const auto file = stored(Hive::LocalMachine, "SilentImport", "LogFile", &type);
    EXPECT_EQ(type, platform::registry::REG_SZ);
    // The stored size does not follow the text: the path has 19 characters, 20 with its
    // terminator, yet 261 bytes are written.
    EXPECT_EQ(file.size(), 261u);

    SILENT_IMPORT_PARAM back{};
    ASSERT_EQ(GetSilentImportParam(&back), kSuccess);
    EXPECT_EQ(std::memcmp(&back, &param, sizeof param), 0);

    // An empty file name is refused only while logging is on; with EnableLog at 0 the same record
    // is accepted.
    SILENT_IMPORT_PARAM noFile = param;
    noFile.LogFile[0] = '\0';
    EXPECT_EQ(SetSilentImportParam(&noFile), kErrBadArgument);
    noFile.EnableLog = 0;
    EXPECT_EQ(SetSilentImportParam(&noFile), kSuccess);

    ASSERT_EQ(key(Hive::LocalMachine, "SilentImport").deleteValue("EnableLog"), platform::kErrorSuccess);
    EXPECT_EQ(GetSilentImportParam(&back), kErrRegRead);
}

TEST_F(Settings, SingleSignOnIsStoredOnlyWhenTheNetworkLibraryTookIt) {
    // Three states: 0 when nothing was ever stored, 1 for off and 2 for on. EnableSSO(1) therefore
    // reads back as 2, and EnableSSO(0) as 1.
    EXPECT_EQ(GetSSOState(), 0u);
    script().ssoAnswer = 1;
    EXPECT_EQ(EnableSSO(1), 1u);
    EXPECT_EQ(script().lastSso, 1u);
    EXPECT_EQ(GetSSOState(), 2u);
    EXPECT_EQ(EnableSSO(0), 1u);
    EXPECT_EQ(GetSSOState(), 1u);

    // When the network library answers 0, the stored state must not change: it stays 1 from the
    // last accepted call although 1 was asked for.
    script().ssoAnswer = 0;
    EXPECT_EQ(EnableSSO(1), 0u);
    EXPECT_EQ(GetSSOState(), 1u);
}

TEST_F(Settings, SwitchModeRunsTheSwitchTool) {
    vdtest::VendorUtilityLock exclusive;
    installTools();
    EXPECT_EQ(GetSwitchMode(), 1u);  // never set
    // The numbers for setting and reading differ: setting 1 reads back as 0, setting 0 as 1, and 2
    // stays 2. Reading also gives 1 when no mode was ever set.
    EXPECT_EQ(SetSwitchMode(1), 1u);
    EXPECT_EQ(script().utyCalls, 1u);
    EXPECT_EQ(script().lastUty, 1u);
    EXPECT_EQ(GetSwitchMode(), 0u);
    EXPECT_EQ(SetSwitchMode(2), 1u);
    EXPECT_EQ(GetSwitchMode(), 2u);
    EXPECT_EQ(SetSwitchMode(0), 1u);
    EXPECT_EQ(GetSwitchMode(), 1u);
    EXPECT_EQ(SetSwitchMode(3), 0u);  // starts nothing
    // The count is still 1 after modes 2, 0 and 3, so of the modes tried here only mode 1 reaches
    // the network library.
    EXPECT_EQ(script().utyCalls, 1u);

    script().utyAnswer = 5;  // a refusal is logged, the tool still runs
    EXPECT_EQ(SetSwitchMode(1), 1u);
    EXPECT_EQ(GetSwitchMode(), 0u);
}

TEST_F(Settings, SwitchModeWithoutTheToolAnswersZero) {
    vdtest::VendorUtilityLock exclusive;
    // installTools is left out on purpose: with no tool in the program folder there is nothing to
    // start, and the call answers 0.
    EXPECT_EQ(SetSwitchMode(0), 0u);
    EXPECT_EQ(GetSwitchMode(), 1u);
}

TEST_F(Settings, AgentIconPerAdapter) {
    EXPECT_EQ(GetShowAgent("eth1"), 1u);
    EXPECT_EQ(SetShowAgent("eth1", 0), 1u);
    EXPECT_EQ(GetShowAgent("eth1"), 0u);
    // Adapter names are compared without regard to case, so this reads the value stored for
    // "eth1".
    EXPECT_EQ(GetShowAgent("ETH1"), 0u);
    EXPECT_EQ(GetShowAgent("eth2"), 1u);
    EXPECT_EQ(SetShowAgent("eth1", 1), 1u);
    EXPECT_EQ(GetShowAgent("eth1"), 1u);
    // A name is one key: it never reaches another.
    EXPECT_EQ(SetShowAgent("..\\..\\Switch", 0), 0u);
    EXPECT_EQ(GetShowAgent("eth1\\x"), 1u);
    EXPECT_EQ(SetShowAgent(nullptr, 0), 0u);
}

// Reads that fail and answer a default are logged as warnings.
struct LoggedReadCase {
    const char* label;
    std::function<void(Key&)> prepare;  // on the machine's V2.0 key
    std::function<uint32_t()> read;
    uint32_t answer;
    // The expected log texts in order, cut down to the prefixes that the test asks for; an empty
    // list means that the read must be silent.
    std::vector<std::string> lines;
};
class LoggedReads : public Settings, public testing::WithParamInterface<LoggedReadCase> {
protected:
    void SetUp() override {
        Settings::SetUp();
        // The ini file is written before configureLibraryLog, so that level 4 is in place when the
        // log is configured.
        writeIni("[vdlancmnLog]\nLogLevel=4\n");
        configureLibraryLog();
    }
};

TEST_P(LoggedReads, AnswerTheDefaultAndSayWhy) {
    const LoggedReadCase& c = GetParam();
    // Creates the V2.0 key before prepare runs, so the read fails because of the missing value or
    // subkey and not for want of the base key.
    Key base = key(Hive::LocalMachine);
    c.prepare(base);
    EXPECT_EQ(c.read(), c.answer);
    EXPECT_EQ(logTexts({"1-21-", "6-2-", "failed to Query"}), c.lines);
}

// An adapter without a key is a normal state and answers the default silently; a key without its
// value is worth a warning, where code 2 is the system's "file not found". The ASSERT_EQ in a
// prepare function leaves only that function, not the test. Labels become test names, so they must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, LoggedReads,
    testing::Values(
        LoggedReadCase{"agent_adapter_never_configured", [](Key&) {}, [] { return GetShowAgent("eth1"); }, 1, {}},
        LoggedReadCase{"agent_value_missing",
                       [](Key& base) {
                           Key adapter;
                           ASSERT_EQ(base.createSubKey("Interfaces\\eth1", adapter), platform::kErrorSuccess);
                       },
                       [] { return GetShowAgent("eth1"); },
                       1,
                       {"1-21-2 warnning.code=2.ret=d0020003."}},
        LoggedReadCase{"first_logon_user",
                       [](Key&) {},
                       [] { return CheckUserInfo("S-1-5-21-1"); },
                       1,
                       {"6-2-1 error.code=2.ret=d0020003.", "failed to Query username =2."}},
        LoggedReadCase{"same_logon_user",
                       [](Key& base) {
                           ASSERT_EQ(base.setString("LogonUserSid", "S-1-5-21-1"), platform::kErrorSuccess);
                       },
                       [] { return CheckUserInfo("S-1-5-21-1"); },
                       0,
                       {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Settings, LogonUser) {
    // The call compares and records in one step: a new user answers 1 and is remembered, so the
    // same question asked again answers 0. An empty or null name answers 1.
    EXPECT_EQ(CheckUserInfo("S-1-5-21-1"), 1u);  // none recorded yet
    EXPECT_EQ(CheckUserInfo("S-1-5-21-1"), 0u);
    EXPECT_EQ(CheckUserInfo("S-1-5-21-2"), 1u);
    EXPECT_EQ(CheckUserInfo("S-1-5-21-2"), 0u);
    EXPECT_EQ(CheckUserInfo(""), 1u);
    EXPECT_EQ(CheckUserInfo(nullptr), 1u);
}

TEST_F(Settings, InstallTimeStampAgainstTheUsersSettings) {
    EXPECT_EQ(CheckInstallTimeStamp(), 0u);  // no stamp
    ASSERT_EQ(key(Hive::CurrentUser).setDword("Touch", 1), platform::kErrorSuccess);
    // Only the upper half of the 64-bit time is taken, right after the write that gives the user's
    // key its time.
    const uint32_t userHigh = clock_.now().high;
    const auto stamp = [&](uint32_t high) {
        // Eight bytes with the lowest first: the lower half is zero and the upper half fills bytes
        // 4 to 7. A high of 0x01020304 ends in 4, 3, 2, 1.
        const uint8_t bytes[8] = {
            0, 0, 0, 0, uint8_t(high), uint8_t(high >> 8), uint8_t(high >> 16), uint8_t(high >> 24)};
        ASSERT_EQ(key(Hive::LocalMachine).setValue("InstallTS", platform::registry::REG_BINARY, bytes),
                  platform::kErrorSuccess);
    };
    // Only a stamp later than the user's settings answers 1; an equal or earlier upper half
    // answers 0.
    stamp(userHigh + 1);
    EXPECT_EQ(CheckInstallTimeStamp(), 1u);
    stamp(userHigh);
    EXPECT_EQ(CheckInstallTimeStamp(), 0u);
    stamp(userHigh - 1);
    EXPECT_EQ(CheckInstallTimeStamp(), 0u);
}

TEST_F(Settings, DeleteProgramVersionKeepsOtherValues) {
    Key deep;
    // Nested keys on purpose: the deletion has to remove whole trees, not just keys without
    // children.
    ASSERT_EQ(Key::create(Hive::LocalMachine, std::string(kBase) + "\\Profiles\\0001", deep), platform::kErrorSuccess);
    ASSERT_EQ(Key::create(Hive::LocalMachine, std::string(kBase) + "\\Applied\\AppliedProfile", deep),
              platform::kErrorSuccess);
    ASSERT_EQ(SetControlMode(1), kSuccess);
    PROTECT_INFO info{};
    ASSERT_EQ(SetProtectInfo(&info), kSuccess);
    ASSERT_EQ(key(Hive::LocalMachine).setDword("SSO_Status", 2), platform::kErrorSuccess);

    EXPECT_EQ(DeleteProgVerReg(1), kSuccess);
    platform::registry::KeyInfo after;
    ASSERT_EQ(key(Hive::LocalMachine).info(after), platform::kErrorSuccess);
    EXPECT_EQ(after.subKeys, 0u);
    // Three values were stored: CtrlCode, Context and SSO_Status. One is left, and GetSSOState
    // still answering 2 shows that it is SSO_Status.
    EXPECT_EQ(after.values, 1u);
    EXPECT_EQ(GetSSOState(), 2u);

    EXPECT_EQ(DeleteProgVerReg(0), kErrRegOpen);  // the user has no V2.0
}

TEST_F(Settings, OldProgramVersionByTheFirstKey) {
    // Starts at 7 to show that a key with an unknown name counts as success but leaves the version
    // untouched.
    uint32_t version = 7;
    EXPECT_EQ(GetOldVeradynVer(0, &version), vdlan::hostStatus(platform::kErrorFileNotFound));
    Key k;
    ASSERT_EQ(Key::create(Hive::CurrentUser, "SOFTWARE\\KORVINE\\Veradynite\\Other", k), platform::kErrorSuccess);
    EXPECT_EQ(GetOldVeradynVer(0, &version), 0u);
    EXPECT_EQ(version, 7u);
    ASSERT_EQ(Key::create(Hive::CurrentUser, "SOFTWARE\\KORVINE\\Veradynite\\V2.0", k), platform::kErrorSuccess);
    EXPECT_EQ(GetOldVeradynVer(0, &version), 0u);
    // The main version sits in the top byte: V2.0 gives 0x2000000 and V1.0 gives 0x1000000. Once
    // both keys exist, V1.0 is the answer although it was created last.
    EXPECT_EQ(version, 0x2000000u);
    ASSERT_EQ(Key::create(Hive::CurrentUser, "SOFTWARE\\KORVINE\\Veradynite\\V1.0", k), platform::kErrorSuccess);
    EXPECT_EQ(GetOldVeradynVer(0, &version), 0u);
    EXPECT_EQ(version, 0x1000000u);
}

// Built on LibraryTest and not on Settings, whose SetUp would already have started the library
// with the usual stub.
class SettingsBare : public vdtest::LibraryTest {};

TEST_F(SettingsBare, MissingEntryPointsFailTheirOperations) {
    ASSERT_TRUE(start(Stub::Bare));
    const CCX_OPTION set{1, 1, 1};
    EXPECT_EQ(SetCiscoCompatiExt(&set), kErrMissingFunction);
    CCX_OPTION option{};
    EXPECT_EQ(GetCiscoCompatiExt(&option), kSuccess);  // stored before the call
    // Without the entry point the request counts as refused, so nothing is stored and the state
    // stays 0, unlike the Cisco options above.
    EXPECT_EQ(EnableSSO(1), 0u);
    EXPECT_EQ(GetSSOState(), 0u);
    EXPECT_EQ(SetSwitchMode(1), 0u);
}

}  // namespace
