/*
 * Starts real programs and checks exit codes, argument passing, inherited descriptors, failure
 * numbers, process listing, ending and the private temporary folder. Many tests go through
 * exitCodeOf(), which runs a program to its end and folds start errors into the same number. A
 * Process dropped while its child runs does not end the child; a later start reaps it once it is
 * dead. The last cases about pids and users need root and skip themselves without it.
 */
#include "platform/process/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "platform/sync/sync.h"
#include "tests/support/machine.h"

namespace {

using platform::Process;
namespace fs = std::filesystem;
using Args = std::vector<std::string>;

class ProcessTest : public vdtest::MachineTest {};

// A failed start gives 1000 plus the error number, which cannot be mistaken for an exit code of at
// most 255. A result of 12345 would mean success was reported without a code being stored.
uint32_t exitCodeOf(const Args& args) {
    uint32_t code = 12345;
    const platform::HostError err = platform::runProcess(args, platform::kInfinite, code);
    return err == platform::kErrorSuccess ? code : 1000 + err.code();
}

// The test program is also run as its own child. The filter "-*" excludes all tests, so that run
// ends at once with 0 and does not start itself again.
TEST_F(ProcessTest, ExitCodesComeBack) {
    EXPECT_EQ(exitCodeOf({"/bin/true"}), 0u);
    EXPECT_EQ(exitCodeOf({"/bin/false"}), 1u);
    // Found without a folder: the program folder first (".exe" dropped), then PATH.
    EXPECT_EQ(exitCodeOf({"platform_tests.exe", "--gtest_filter=-*"}), 0u);
    EXPECT_EQ(exitCodeOf({"false"}), 1u);
    EXPECT_TRUE(fs::exists(platform::programFolder() / "platform_tests"));
    EXPECT_EQ(platform::programPath().filename(), "platform_tests");
}

struct ArgsCase {
    Args args;  // given to /usr/bin/test, which answers 0 for true and 1 for false
    uint32_t code;
};

// GoogleTest finds this by its name and prints the arguments of a failing case instead of its raw
// bytes.
void PrintTo(const ArgsCase& c, std::ostream* os) { *os << testing::PrintToString(c.args); }

class ProcessArguments : public testing::TestWithParam<ArgsCase> {};

TEST_P(ProcessArguments, ReachTheProgramVerbatim) {
    Args args{"/usr/bin/test"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    EXPECT_EQ(exitCodeOf(args), GetParam().code);
}

// Each case turns a mangled argument into a different answer. For the last one, "test -n" with an
// empty string is false (1); were the empty argument dropped, "test -n" alone would be true (0).
INSTANTIATE_TEST_SUITE_P(
    Table, ProcessArguments,
    testing::Values(ArgsCase{{"a b", "=", "a b"}, 0},                                        // a blank does not split
                    ArgsCase{{"a b", "=", "a"}, 1}, ArgsCase{{"\"q\"", "=", "q"}, 1},        // quotes stay
                    ArgsCase{{"'q'", "=", "'q'"}, 0}, ArgsCase{{"$HOME", "=", "$HOME"}, 0},  // nothing is expanded
                    ArgsCase{{"$HOME", "!=", "/root"}, 0}, ArgsCase{{"*", "=", "*"}, 0},
                    ArgsCase{{"a;b", "=", "a;b"}, 0}, ArgsCase{{"-n", ""}, 1}));  // an empty argument is kept

TEST_F(ProcessTest, OnlyTheStandardDescriptorsAreInherited) {
    const int file = ::open("/dev/null", O_RDONLY);
    // dup2 leaves close-on-exec off, so descriptor 100 would reach the child unless the start
    // closes it.
    ASSERT_EQ(::dup2(file, 100), 100);
    ::close(file);
    EXPECT_EQ(exitCodeOf({"/usr/bin/test", "-e", "/proc/self/fd/100"}), 1u);
    // The counter-check: descriptor 2 is there, so the 1 above means "not open" and not that the
    // folder cannot be read.
    EXPECT_EQ(exitCodeOf({"/usr/bin/test", "-e", "/proc/self/fd/2"}), 0u);
    ::close(100);
}

TEST_F(ProcessTest, StartFailuresGiveTheHostsNumbers) {
    const fs::path text = machine() / "script";
    // Executable, but neither a binary nor opened by "#!", so the kernel refuses its format.
    std::ofstream(text) << "no program\n";
    ::chmod(text.c_str(), 0755);
    const fs::path plain = machine() / "plain";
    // Left without execute permission, which must give "access denied" rather than a format error.
    std::ofstream(plain) << "x";
    for (const auto& [args, error] :
         std::vector<std::pair<Args, platform::HostError>>{{{"/nonexistent/program"}, platform::kErrorFileNotFound},
                                                           {{"no-such-program-anywhere.exe"},
                                                            platform::kErrorFileNotFound},
                                                           {{text.string()}, platform::kErrorBadExeFormat},
                                                           {{plain.string()}, platform::kErrorAccessDenied},
                                                           {{""}, platform::kErrorInvalidParameter},
                                                           {{}, platform::kErrorInvalidParameter}}) {
        Process process;
        EXPECT_EQ(platform::startProcess(args, process), error) << (args.empty() ? "(none)" : args[0]);
        EXPECT_FALSE(process.valid());
    }
}

TEST_F(ProcessTest, ListsWaitsForAndEndsAChild) {
    Process child;
    ASSERT_EQ(platform::startProcess(Args{"/bin/sleep", "30"}, child), platform::kErrorSuccess);
    EXPECT_EQ(child.wait(20), platform::kErrorWaitTimeout);

    const auto all = platform::listProcesses();
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](auto& a, auto& b) { return a.pid < b.pid; }));
    const auto found = std::find_if(all.begin(), all.end(), [&](auto& p) { return p.pid == child.pid(); });
    ASSERT_NE(found, all.end());
    // canonical() resolves links, as /bin or sleep itself may be one and the listing gives the
    // real file.
    EXPECT_EQ(found->executable, fs::canonical("/bin/sleep"));
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](auto& p) { return p.pid == ::getpid(); }));

    EXPECT_EQ(platform::endProcess(child.pid()), platform::kErrorSuccess);
    uint32_t code = 0;
    EXPECT_EQ(child.wait(platform::kInfinite, &code), platform::kErrorSuccess);
    // A child ended by a signal reports 128 plus its number: 128 + 9 = 137.
    EXPECT_EQ(code, 128u + SIGKILL);
    EXPECT_EQ(child.wait(0, &code), platform::kErrorSuccess);  // ended stays ended
    // The two ways of ending an ended child differ: its own handle answers "access denied", while
    // its pid no longer names a process.
    EXPECT_EQ(child.terminate(), platform::kErrorAccessDenied);
    EXPECT_EQ(platform::endProcess(child.pid()), platform::kErrorInvalidParameter);
}

TEST_F(ProcessTest, EndingRefusesGroupsAndOthersProcesses) {
    // For kill(), 0 means the caller's process group and -1 everything it may signal, so these
    // must be refused before they reach it.
    EXPECT_EQ(platform::endProcess(0), platform::kErrorInvalidParameter);
    EXPECT_EQ(platform::endProcess(-1), platform::kErrorInvalidParameter);
    const uid_t nobody = vdtest::nobodyUid();
    if (nobody == uid_t(-1) || ::geteuid() != 0) GTEST_SKIP() << "needs root and a nobody account";
    // The error number travels as the child's exit code, which works because it fits in eight
    // bits.
    EXPECT_EQ(vdtest::runChild([] { return int(platform::endProcess(1).code()); }, nobody),
              int(platform::kErrorAccessDenied.code()));
}

TEST_F(ProcessTest, TerminateEndsOwnChildAndDroppedChildrenAreReaped) {
    Process child;
    ASSERT_EQ(platform::startProcess(Args{"/bin/sleep", "30"}, child), platform::kErrorSuccess);
    EXPECT_EQ(child.terminate(), platform::kErrorSuccess);
    uint32_t code = 0;
    EXPECT_EQ(child.wait(platform::kInfinite, &code), platform::kErrorSuccess);
    EXPECT_EQ(code, 128u + SIGKILL);

    pid_t dropped = -1;
    {
        Process running;
        ASSERT_EQ(platform::startProcess(Args{"/bin/sleep", "30"}, running), platform::kErrorSuccess);
        dropped = running.pid();
    }
    ASSERT_EQ(::kill(dropped, 0), 0);  // dropping it did not end it
    ::kill(dropped, SIGKILL);
    siginfo_t info{};
    // WNOWAIT waits for the death but leaves the zombie in place. Without it the start below could
    // run too early, or find nothing left to reap.
    ASSERT_EQ(::waitid(P_PID, id_t(dropped), &info, WEXITED | WNOWAIT), 0);  // dead, not yet reaped
    EXPECT_EQ(exitCodeOf({"/bin/true"}), 0u);
    // The /proc entry of a zombie remains until it is reaped, so its absence shows that the start
    // above did so.
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(dropped)));
}

// A dropped child that someone else reaped leaves its pid free; a later child of another
// kind (forked) that gets the same pid must not be reaped as the old one's orphan.
TEST_F(ProcessTest, AnOrphanReapedElsewhereNeverTakesALaterChildOfItsPid) {
    // Processes started meanwhile by others may take the pid first: then the case is tried again.
    for (int attempt = 0; attempt < 20; ++attempt) {
        pid_t dropped = -1;
        {
            Process running;
            ASSERT_EQ(platform::startProcess(Args{"/bin/sleep", "30"}, running), platform::kErrorSuccess);
            dropped = running.pid();
        }
        ASSERT_EQ(::kill(dropped, SIGKILL), 0);
        ASSERT_EQ(::waitpid(dropped, nullptr, 0), dropped);  // as a service manager's own reaping does

        // The kernel hands out the next pid after ns_last_pid; only root in this pid namespace may set it.
        std::ofstream last("/proc/sys/kernel/ns_last_pid");
        if (!last) GTEST_SKIP() << "cannot choose the next pid";
        // One below the wanted pid, since the kernel tries the following number first.
        last << dropped - 1 << std::flush;
        const pid_t reused = vdtest::startChild([] { return 7; });
        if (reused != dropped) {
            // This child must be collected here, or it would stay a zombie through the further
            // attempts.
            vdtest::waitChild(reused);
            continue;
        }
        siginfo_t info{};
        // The child has to be dead already; a live one could not be reaped wrongly and the test
        // would prove nothing.
        ASSERT_EQ(::waitid(P_PID, id_t(reused), &info, WEXITED | WNOWAIT), 0);  // ended, not yet reaped
        EXPECT_EQ(exitCodeOf({"/bin/true"}), 0u);                               // a start reaps orphans
        // The code 7 can be collected only if the start above left this child alone.
        EXPECT_EQ(vdtest::waitChild(reused), 7);
        return;
    }
    GTEST_SKIP() << "other processes took the pid first, every time";
}

TEST_F(ProcessTest, TemporaryFolderIsPrivateToTheUser) {
    fs::path folder;
    ASSERT_EQ(platform::temporaryFolder(folder), platform::kErrorSuccess);
    EXPECT_EQ(folder, machine() / "tmp" / std::to_string(::geteuid()));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask takes in the set-id and sticky bits too, so none of them may be set either.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());

    const uid_t nobody = vdtest::nobodyUid();
    if (nobody == uid_t(-1) || ::geteuid() != 0) GTEST_SKIP() << "needs root and a nobody account";
    EXPECT_EQ(vdtest::runChild(
                  [&] {
                      fs::path theirs;
                      // Exit code 1 means no folder or the same one as the first user's; 2 means
                      // the other user could create a file in that folder.
                      if (platform::temporaryFolder(theirs) != platform::kErrorSuccess || theirs == folder) return 1;
                      std::ofstream probe(folder / "probe");
                      return probe ? 2 : 0;
                  },
                  nobody),
              0);
}

}  // namespace
