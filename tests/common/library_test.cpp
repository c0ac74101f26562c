// The library's start, the tray agent's close, the vendor utility's end and the IP check.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "common/library.h"
#include "common/profile_store.h"
#include "common/settings.h"
#include "platform/core/error.h"
#include "platform/ipc/window.h"
#include "platform/process/process.h"
#include "tests/common/library_fixture.h"

using namespace vdlan;

namespace {

class Start : public vdtest::LibraryTest {};

TEST_F(Start, FailsWithoutTheNetworkLibraryInTheProgramFolder) {
    // Level 1 lets error lines through; with no settings the log stays off and there would be
    // nothing to look for.
    writeIni("[vdlancmnLog]\nLogLevel=1\n");
    // Stub::None copies nothing into the program folder, so the load has no file to find.
    EXPECT_FALSE(start(Stub::None));
    const auto text = contents(logFile());
    EXPECT_NE(text.find("1-2-1 libvdlannet.so load error."), std::string::npos) << text;
}

TEST_F(Start, FailsForAFileThatIsNoLibrary) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // start tries to load it.
    std::ofstream(program() / "libvdlannet.so") << "not a library";
    EXPECT_FALSE(start(Stub::None));
}

TEST_F(Start, SucceedsWithItAndBindsAtEachCall) {
    ASSERT_TRUE(start());
    script().ssoAnswer = 1;
    EXPECT_EQ(EnableSSO(1), 1u);
    EXPECT_EQ(script().ssoCalls, 1u);
    VdlanCmnEnd();
    EXPECT_EQ(EnableSSO(1), 0u);  // freed: no entry point any more
    // The second start finds the file in place and does not copy it again. It also gives TearDown
    // a started library to end, since the fixture's flag is still set from the first start.
    ASSERT_TRUE(start());
}

TEST_F(Start, TheStoreReachesTheLoadedLibrary) {
    ASSERT_TRUE(start());
    BASICPROFILE_INFO basic{};
    basic.recordSize = kRecordPairSize;
    basic.securitySize = kSecurityRecordSize;
    basic.kind = kKindPersonal;
    std::strcpy(basic.name, "Home");
    std::strcpy(basic.ssid, "home");
    EAP_INFO ext{};
    EXPECT_EQ(SetAllProfileInfo(0, 1, 1, kKindPersonal, &basic, &ext), kSuccess);
    // The count shows that the profile went through the loaded library and was not just kept in
    // the store.
    EXPECT_EQ(script().addCalls, 1u);
    EXPECT_EQ(GetProfileNum(0, kKindPersonal), 1u);
}

// A library without the entry points still loads, so the start succeeds and the lack shows at the
// first call that needs one.
TEST_F(Start, TheStoreFindsNoEntryPointsInABareLibrary) {
    ASSERT_TRUE(start(Stub::Bare));
    BASICPROFILE_INFO basic{};
    basic.recordSize = kRecordPairSize;
    basic.securitySize = kSecurityRecordSize;
    basic.kind = kKindPersonal;
    std::strcpy(basic.name, "Home");
    EAP_INFO ext{};
    EXPECT_EQ(SetAllProfileInfo(0, 1, 1, kKindPersonal, &basic, &ext), kErrMissingFunction);
    EXPECT_EQ(GetProfileNum(0, kKindPersonal), 0u);  // taken back
}

// Built on MachineTest, as KillWlanAgent is used here without VdlanCmnStart.
class Agent : public vdtest::MachineTest {};

TEST_F(Agent, WithoutAnAgentReturnsAtOnce) {
    EXPECT_EQ(KillWlanAgent(), 0u);
    // The test clock adds up the time spent waiting, so 0 means that the call did not wait at all.
    EXPECT_EQ(clock_.slept(), 0u);
}

TEST_F(Agent, TheAgentHasHandledTheCloseBeforeTheReturn) {
    platform::ipc::MessageQueue queue;
    ASSERT_EQ(queue.status(), platform::kErrorSuccess);
    bool closed = false;
    uint32_t window = 0;
    ASSERT_EQ(queue.createWindow(
                  "VeradynRun", "",
                  [&](const platform::ipc::Message& m) -> int64_t {
                      if (m.message == platform::ipc::WM_CLOSE) closed = true;
                      return 0;
                  },
                  window),
              platform::kErrorSuccess);
    uint32_t other = 0;
    bool otherClosed = false;
    // A second window whose name is the beginning of "VeradynRun". It has to stay open, which
    // shows that the whole name must match.
    ASSERT_EQ(queue.createWindow(
                  "Veradyn", "",
                  [&](const platform::ipc::Message& m) -> int64_t {
                      if (m.message == platform::ipc::WM_CLOSE) otherClosed = true;
                      return 0;
                  },
                  other),
              platform::kErrorSuccess);
    EXPECT_EQ(KillWlanAgent(), 1u);
    // Nothing in the test pumps the queue between the call and this check, so the handler must
    // have run before KillWlanAgent returned.
    EXPECT_TRUE(closed);
    EXPECT_FALSE(otherClosed);
}

struct IpCase {
    std::array<uint8_t, 4> address, mask;
    bool usable;
};
class IpCheck : public testing::TestWithParam<IpCase> {};
TEST_P(IpCheck, MatchesTheRule) {
    EXPECT_EQ(IPaddressProprietyCheck(GetParam().address.data(), GetParam().mask.data()), GetParam().usable ? 1u : 0u);
}
INSTANTIATE_TEST_SUITE_P(
    Pairs, IpCheck,
    testing::Values(IpCase{{192, 168, 1, 10}, {255, 255, 255, 0}, true},
                    IpCase{{192, 168, 1, 0}, {255, 255, 255, 0}, false},    // network address
                    IpCase{{192, 168, 1, 255}, {255, 255, 255, 0}, false},  // broadcast
                    IpCase{{127, 0, 0, 1}, {255, 0, 0, 0}, false}, IpCase{{224, 0, 0, 1}, {255, 255, 255, 0}, false},
                    IpCase{{223, 255, 1, 1}, {255, 255, 255, 0}, true},
                    IpCase{{10, 1, 2, 3}, {255, 0, 255, 0}, false},      // mask not contiguous
                    IpCase{{10, 1, 2, 3}, {255, 255, 255, 255}, false},  // no host part
                    IpCase{{10, 1, 2, 1}, {255, 255, 255, 252}, true},
                    IpCase{{10, 1, 2, 3}, {255, 255, 255, 252}, false}, IpCase{{10, 1, 2, 3}, {0, 0, 0, 0}, false},
                    IpCase{{0, 0, 0, 0}, {255, 255, 255, 0}, false},
                    IpCase{{0, 0, 0, 5}, {255, 255, 255, 0}, false},  // network part 0
                    IpCase{{10, 1, 2, 3}, {0, 255, 255, 0}, false}, IpCase{{172, 16, 5, 4}, {255, 240, 0, 0}, true}));

TEST(IpCheckArguments, NullIsNotUsable) {
    const uint8_t a[4] = {10, 0, 0, 1};
    EXPECT_EQ(IPaddressProprietyCheck(nullptr, a), 0u);
    EXPECT_EQ(IPaddressProprietyCheck(a, nullptr), 0u);
}

// Vendor utilities: copies of a program that sleeps, under names of the test's choice.
class VendorUtility : public vdtest::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        ASSERT_TRUE(start());
    }
    void TearDown() override {
        // This started_ is the vector declared below; it hides the private flag of the same name
        // in LibraryTest, which the base TearDown still uses. The processes go first, while the
        // base still has its folders.
        for (platform::Process& p : started_) static_cast<void>(p.terminate());  // one that ended is fine
        LibraryTest::TearDown();
    }
    // Each call needs a folder and name pair of its own, because copy_file throws when the target
    // exists. The returned reference points into started_ and holds as long as that vector does
    // not reallocate.
    platform::Process& run(const std::string& folder, const std::string& name) {
        const auto dir = machine() / "vendor" / folder;
        std::filesystem::create_directories(dir);
        ::chmod((machine() / "vendor").c_str(), 0755);
        ::chmod(dir.c_str(), 0755);
        const auto file = dir / name;
        std::filesystem::copy_file("/bin/sleep", file);
        const std::string args[] = {file.string(), "60"};
        started_.emplace_back();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function must return a reference.
        EXPECT_EQ(platform::startProcess(args, started_.back()), platform::kErrorSuccess);
        return started_.back();
    }
    // A member, so the lock is taken before SetUp and given back after TearDown, and covers the
    // whole life of the processes run here.
    vdtest::VendorUtilityLock exclusive_;
    // A wait of 0 ms just polls: a timeout means that the process has not ended.
    static bool running(platform::Process& p) { return p.wait(0) == platform::kErrorWaitTimeout; }
    static bool ended(platform::Process& p) { return p.wait(10000) == platform::kErrorSuccess; }

    // Room for 8 is reserved up front; a ninth run() would move the elements and leave earlier
    // references dangling.
    std::vector<platform::Process> started_ = [] {
        std::vector<platform::Process> v;
        v.reserve(8);
        return v;
    }();
};

TEST_F(VendorUtility, OnlyTheFirstUtilityOfTheUserEnds) {
    // Neither this name nor "myacu.exe" is a match, though both contain the right one; "ACU.EXE"
    // is, since case does not count.
    platform::Process& lookalike = run("a", "acu.exe.bak");
    platform::Process& prefixed = run("b", "myacu.exe");
    platform::Process& upper = run("c", "ACU.EXE");
    platform::Process& lower = run("d", "acu.exe");
    // The first is the one of the lower pid, which need not be the one started first.
    platform::Process& first = upper.pid() < lower.pid() ? upper : lower;
    platform::Process& second = upper.pid() < lower.pid() ? lower : upper;
    EXPECT_EQ(SetSwitchMode(3), 0u);
    EXPECT_TRUE(ended(first));
    EXPECT_TRUE(running(second));
    EXPECT_TRUE(running(lookalike));
    EXPECT_TRUE(running(prefixed));
    // A second call, with another mode, ends the one that is left, so one call ends one process.
    EXPECT_EQ(SetSwitchMode(7), 0u);
    EXPECT_TRUE(ended(second));
}

TEST_F(VendorUtility, AnotherUsersUtilityIsLeftAlone) {
    const uid_t nobody = vdtest::nobodyUid();
    if (nobody == uid_t(-1)) GTEST_SKIP() << "no account nobody";
    const auto dir = machine() / "vendor" / "other";
    std::filesystem::create_directories(dir);
    ::chmod((machine() / "vendor").c_str(), 0755);
    ::chmod(dir.c_str(), 0755);
    std::filesystem::copy_file("/bin/sleep", dir / "acu.exe");
    const std::string file = (dir / "acu.exe").string();
    // The pipe's write end closes when the child's exec succeeds (or the child ends).
    int execed[2];
    ASSERT_EQ(::pipe2(execed, O_CLOEXEC), 0);
    const pid_t theirs = vdtest::startChild(
        [&] {
            ::execl(file.c_str(), file.c_str(), "60", nullptr);
            // Reached when execl fails, as a successful exec does not return.
            return 97;
        },
        nobody);
    ::close(execed[1]);
    char none;
    // End of file arrives once both write ends are closed, which is why the parent closed its own
    // first. A child that ended without exec gives the same 0, so the link check below tells the
    // two apart.
    EXPECT_EQ(::read(execed[0], &none, 1), 0);
    ::close(execed[0]);
    std::error_code ec;
    ASSERT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(theirs) + "/exe", ec).filename(), "acu.exe");
    // A utility of the test's own user gives the call something to end, so the other one is passed
    // over and not merely unseen.
    platform::Process& mine = run("mine", "acu.exe");
    EXPECT_EQ(SetSwitchMode(3), 0u);
    EXPECT_TRUE(ended(mine));
    EXPECT_EQ(::kill(theirs, 0), 0);  // still there
    ::kill(theirs, SIGKILL);
    // This child is not in started_, so TearDown would not deal with it; the test kills and
    // collects it here.
    vdtest::waitChild(theirs);
}

}  // namespace
