/*
 * Tests the named mutex across threads, processes and users, and the event with its two kinds of
 * reset. Most mutex tests hold the mutex in the test's own process and let a child wait for it
 * through waitInChild, whose exit code carries the wait result back. Ownership belongs to a
 * thread, not to a handle, so checks for "still held" need another thread or process: the owner's
 * own wait would simply succeed. The event tests step through tables of sets, resets and waits,
 * then count how many waiting threads one set wakes.
 */
#include "platform/sync/sync.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "tests/support/machine.h"

namespace {

using platform::NamedMutex;
using platform::WaitResult;
namespace fs = std::filesystem;

// Fixture for the mutex tests. Mutexes live as files below the machine's folder, so a test can
// look at them, count them and replace them.
class MutexTest : public vdtest::MachineTest {
protected:
    // Each effective user has a folder of its own, named by the numeric user id.
    fs::path syncFolder() const { return machine() / "run" / "sync" / std::to_string(::geteuid()); }
    std::vector<fs::path> mutexFiles() const {
        std::vector<fs::path> files;
        // Walks the whole machine folder and not just syncFolder(), so that a file made in a wrong
        // place is found too.
        for (const auto& entry : fs::recursive_directory_iterator(machine()))
            if (!entry.is_directory()) files.push_back(entry.path());
        return files;
    }
};

// A child that opens the mutex and reports what a wait of 100 ms gave.
int waitInChild(const std::string& name) {
    NamedMutex mutex;
    // 10 marks a failed create, so that the tests can tell it from the wait result they expect.
    if (NamedMutex::create(name, mutex) != platform::kErrorSuccess) return 10;
    const WaitResult got = mutex.wait(100);
    // An abandoned mutex is owned after the wait just like an acquired one. Without the release,
    // the child's exit would leave it abandoned to the next waiter.
    if (got == WaitResult::Acquired || got == WaitResult::Abandoned) mutex.release();
    return int(got);
}

TEST_F(MutexTest, AnotherProcessTimesOutUntilTheOwnerReleases) {
    NamedMutex mutex;
    ASSERT_EQ(NamedMutex::create("vdlancmn", mutex), platform::kErrorSuccess);
    // Success here says that the mutex is new; creating one that exists also succeeds but sets
    // kErrorAlreadyExists.
    EXPECT_EQ(platform::lastError(), platform::kErrorSuccess);
    ASSERT_EQ(mutex.wait(100), WaitResult::Acquired);

    EXPECT_EQ(vdtest::runChild([] { return waitInChild("vdlancmn"); }), int(WaitResult::Timeout));
    // A process that does not own it cannot release it, and the owner keeps it.
    EXPECT_EQ(vdtest::runChild([] {
                  NamedMutex other;
                  if (NamedMutex::open("vdlancmn", other) != platform::kErrorSuccess) return 10;
                  return other.release() == platform::kErrorNotOwner ? 0 : 11;
              }),
              0);
    EXPECT_EQ(vdtest::runChild([] { return waitInChild("vdlancmn"); }), int(WaitResult::Timeout));

    EXPECT_EQ(mutex.release(), platform::kErrorSuccess);
    EXPECT_EQ(vdtest::runChild([] { return waitInChild("vdlancmn"); }), int(WaitResult::Acquired));
}

TEST_F(MutexTest, OwnerKilledLeavesItAbandonedToTheNextWaiter) {
    // The child writes a byte to this pipe once it owns the mutex.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = vdtest::startChild([&] {
        NamedMutex mutex;
        if (NamedMutex::create("WLANLOG:C::LOG:VERADYN.LOG", mutex) != platform::kErrorSuccess ||
            mutex.wait(0) != WaitResult::Acquired)
            return 10;
        (void)!::write(ready[1], "x", 1);
        ::pause();
        return 0;
    });
    char byte = 0;
    // Blocks until the child holds the mutex. Without this the kill could come first, and the
    // mutex would never have been owned.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ::kill(holder, SIGKILL);
    // Waiting for the child makes sure that the owner is dead before the mutex is tried. A death
    // by signal reads as 128 plus its number, here 128 + 9 = 137.
    ASSERT_EQ(vdtest::waitChild(holder), 128 + SIGKILL);

    NamedMutex mutex;
    ASSERT_EQ(NamedMutex::open("WLANLOG:C::LOG:VERADYN.LOG", mutex), platform::kErrorSuccess);
    ASSERT_EQ(mutex.wait(100), WaitResult::Abandoned);
    // The waiter owns it now: others time out, and after its release the mutex is as new.
    EXPECT_EQ(vdtest::runChild([] { return waitInChild("WLANLOG:C::LOG:VERADYN.LOG"); }), int(WaitResult::Timeout));
    EXPECT_EQ(mutex.release(), platform::kErrorSuccess);
    // The abandoned wait gave a single level, so a second release finds no owner. The wait after
    // it gives Acquired: the abandonment is told once.
    EXPECT_EQ(mutex.release(), platform::kErrorNotOwner);
    EXPECT_EQ(mutex.wait(0), WaitResult::Acquired);
    EXPECT_EQ(mutex.release(), platform::kErrorSuccess);
}

TEST_F(MutexTest, OwnerThreadEndingAbandonsItToo) {
    NamedMutex mutex;
    ASSERT_EQ(NamedMutex::create("thread", mutex), platform::kErrorSuccess);
    // The thread ends without a release while the process and the handle live on, so the end of
    // the thread alone must abandon the mutex.
    std::thread([&] { EXPECT_EQ(mutex.wait(0), WaitResult::Acquired); }).join();
    EXPECT_EQ(mutex.wait(100), WaitResult::Abandoned);
    EXPECT_EQ(mutex.release(), platform::kErrorSuccess);
}

TEST_F(MutexTest, OwnerTakesItAgainAndReleasesEachLevel) {
    NamedMutex mutex, second;
    ASSERT_EQ(NamedMutex::create("vdlancmn", mutex), platform::kErrorSuccess);
    ASSERT_EQ(NamedMutex::create("vdlancmn", second), platform::kErrorSuccess);
    // The second create succeeds and opens the same mutex; only the last error tells that it was
    // there before.
    EXPECT_EQ(platform::lastError(), platform::kErrorAlreadyExists);
    ASSERT_EQ(mutex.wait(100), WaitResult::Acquired);
    ASSERT_EQ(second.wait(100), WaitResult::Acquired);  // another handle, the same mutex

    // Two waits made two levels, and this release takes one of them off.
    EXPECT_EQ(mutex.release(), platform::kErrorSuccess);
    // Only another thread can see that the mutex is still held, since a wait here would just add a
    // level.
    std::thread([&] {
        EXPECT_EQ(mutex.wait(20), WaitResult::Timeout);  // one level is still held
        EXPECT_EQ(mutex.release(), platform::kErrorNotOwner);
    }).join();
    // The levels are counted for the mutex and not for each handle, so the second handle gives
    // back the last one and the release after it fails.
    EXPECT_EQ(second.release(), platform::kErrorSuccess);
    EXPECT_EQ(mutex.release(), platform::kErrorNotOwner);
    EXPECT_EQ(platform::lastError(), platform::kErrorNotOwner);
    std::thread([&] {
        EXPECT_EQ(mutex.wait(0), WaitResult::Acquired);
        EXPECT_EQ(mutex.release(), platform::kErrorSuccess);
    }).join();
}

TEST_F(MutexTest, HandlesClosedWhileOwnedKeepTheMutexUsable) {
    {
        // The handle goes out of scope while its mutex is owned. The thread stays the owner, and a
        // handle opened later can release it.
        NamedMutex mutex;
        ASSERT_EQ(NamedMutex::create("kept", mutex), platform::kErrorSuccess);
        ASSERT_EQ(mutex.wait(0), WaitResult::Acquired);
    }
    NamedMutex again;
    ASSERT_EQ(NamedMutex::open("kept", again), platform::kErrorSuccess);
    // A result of Abandoned would mean that closing the handle had given up the ownership.
    EXPECT_EQ(vdtest::runChild([] { return waitInChild("kept"); }), int(WaitResult::Timeout));
    EXPECT_EQ(again.release(), platform::kErrorSuccess);
    EXPECT_EQ(vdtest::runChild([] { return waitInChild("kept"); }), int(WaitResult::Acquired));
}

TEST_F(MutexTest, TwoProcessesCountingUnderItLoseNothing) {
    const fs::path counter = machine() / "counter";
    std::ofstream(counter) << "0";
    const auto count = [&] {
        NamedMutex mutex;
        if (NamedMutex::create("counter", mutex) != platform::kErrorSuccess) return 10;
        for (int i = 0; i < 300; ++i) {
            // Held for one whole round of read, add and write. The two streams below are
            // temporaries that close at the end of their statements, so the new value is in the
            // file before the lock is released.
            platform::MutexLock lock(mutex, platform::kInfinite);
            if (!lock.owns()) return 11;
            int value = 0;
            std::ifstream(counter) >> value;
            std::ofstream(counter, std::ios::trunc) << value + 1;
        }
        return 0;
    };
    const pid_t a = vdtest::startChild(count);
    const pid_t b = vdtest::startChild(count);
    EXPECT_EQ(vdtest::waitChild(a), 0);
    EXPECT_EQ(vdtest::waitChild(b), 0);
    int total = 0;
    std::ifstream(counter) >> total;
    // Two processes with 300 rounds each make 600; an update lost between a read and a write would
    // leave less.
    EXPECT_EQ(total, 600);
}

TEST_F(MutexTest, NamesBecomeDistinctFilesInsideTheUsersFolder) {
    const std::string longName(300, 'x');
    // Names that a careless mapping to files would mix up or let out of the folder: ones that
    // differ only in case, a slash beside its percent-escaped form, dots, absolute paths, an
    // embedded NUL (hence the explicit length 8), and ones longer than a file name may be. The two
    // long names differ only in character 301, so plain cutting would merge them.
    const std::vector<std::string> names = {
        "a",
        "A",
        "a:b",
        "a\\b",
        "a/b",
        "a%2fb",
        "..",
        ".",
        "../../escape",
        "/etc/passwd",
        "with blank?",
        "WLANLOG:C::PROGRAM?FILES:APP:LOG:VERADYN.LOG",
        std::string("nul\0byte", 8),
        "\xc3\xa9t\xc3\xa9",
        longName,
        longName + "y",
        std::string(300, '/'),
        std::string(300, '.') + "z",
    };
    std::vector<NamedMutex> handles(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(NamedMutex::create(names[i], handles[i]), platform::kErrorSuccess) << i;

    std::set<fs::path> files;
    for (const fs::path& file : mutexFiles()) {
        EXPECT_EQ(file.parent_path(), syncFolder()) << file;
        // Linux allows 255 bytes in a file name, and the longest names here have 301 characters.
        EXPECT_LE(file.filename().string().size(), 255u);
        files.insert(file);
    }
    // Equal counts show that no two names share a file and that nothing else was written.
    EXPECT_EQ(files.size(), names.size());

    // Distinct files are distinct mutexes: each one held here, each other name still free.
    ASSERT_EQ(handles[0].wait(0), WaitResult::Acquired);
    // Runs in a second thread because the first one owns handles[0] and could take it again.
    std::thread([&] {
        for (size_t i = 1; i < names.size(); ++i) {
            EXPECT_EQ(handles[i].wait(0), WaitResult::Acquired) << i;
            handles[i].release();
        }
        EXPECT_EQ(handles[0].wait(0), WaitResult::Timeout);
    }).join();
    handles[0].release();

    NamedMutex none;
    // Opening, unlike creating, does not make a missing mutex.
    EXPECT_EQ(NamedMutex::open("never made", none), platform::kErrorFileNotFound);
    EXPECT_EQ(NamedMutex::create("", none), platform::kErrorInvalidParameter);
    // No create or open has succeeded on this handle, so the wait fails at once and the reason is
    // in the last error.
    EXPECT_EQ(none.wait(0), WaitResult::Failed);
    EXPECT_EQ(platform::lastError(), platform::kErrorInvalidHandle);
}

TEST_F(MutexTest, AnotherUserCannotReachTheUsersMutexes) {
    const uid_t nobody = vdtest::nobodyUid();
    if (nobody == uid_t(-1) || ::geteuid() != 0) GTEST_SKIP() << "needs root and a nobody account";
    NamedMutex mutex;
    ASSERT_EQ(NamedMutex::create("vdlancmn", mutex), platform::kErrorSuccess);
    ASSERT_EQ(mutex.wait(0), WaitResult::Acquired);
    // A plain name like this one is used unchanged as the file name, which the path relies on.
    const fs::path ours = syncFolder() / "vdlancmn";
    struct stat st {};
    ASSERT_EQ(::stat(syncFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The same name is another mutex for another user, and the user's file stays closed to it.
    EXPECT_EQ(vdtest::runChild(
                  [&] {
                      // The open must fail for lack of permission; a missing file or another error
                      // would prove nothing and gives 20.
                      if (::open(ours.c_str(), O_RDWR) >= 0 || errno != EACCES) return 20;
                      // This process still holds its mutex of that name, so Acquired shows that
                      // the child got a different one.
                      return waitInChild("vdlancmn");
                  },
                  nobody),
              int(WaitResult::Acquired));
    mutex.release();

    // A folder that another user made for this one is refused, not used.
    const fs::path planted = machine() / "run" / "sync" / "4242";
    EXPECT_EQ(vdtest::runChild(
                  [&] {
                      ::mkdir(planted.c_str(), 0777);
                      return 0;
                  },
                  nobody),
              0);
    EXPECT_EQ(vdtest::runChild([] {
                  // The child starts as root and becomes user 4242, whose folder now has the wrong
                  // owner.
                  if (::setuid(4242) != 0) return 30;
                  NamedMutex theirs;
                  return int(NamedMutex::create("vdlancmn", theirs).code());
              }),
              int(platform::kErrorAccessDenied.code()));
}

TEST_F(MutexTest, FileLeftByAnEarlierBootIsReplaced) {
    NamedMutex mutex;
    ASSERT_EQ(NamedMutex::create("vdlancmn", mutex), platform::kErrorSuccess);
    const fs::path file = syncFolder() / "vdlancmn";
    // A copy of the file taken while owned: its lock word names an owner that never lets go.
    ASSERT_EQ(mutex.wait(0), WaitResult::Acquired);
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    mutex.release();
    // The bytes changed below, 8 to 47, must lie inside the file.
    ASSERT_GT(bytes.size(), 48u);
    // Clears 40 bytes and writes eight new ones at their start, so the file no longer carries the
    // mark of the present boot. The lock word is left as it was.
    std::fill(bytes.begin() + 8, bytes.begin() + 48, '\0');
    bytes.replace(8, 8, "old-boot");
    const fs::path stale = syncFolder() / "stale";
    std::ofstream(stale, std::ios::binary) << bytes;
    ::chmod(stale.c_str(), 0600);
    // The rename puts a new file under the name instead of writing into the one that the handle
    // still has open.
    fs::rename(stale, file);
    mutex.close();

    // To an open, a file from another boot counts as missing.
    EXPECT_EQ(vdtest::runChild([] {
                  NamedMutex none;
                  return int(NamedMutex::open("vdlancmn", none).code());
              }),
              int(platform::kErrorFileNotFound.code()));
    // The create starts afresh: had it kept the old lock word, the wait would give Timeout or
    // Abandoned.
    EXPECT_EQ(vdtest::runChild([] { return waitInChild("vdlancmn"); }), int(WaitResult::Acquired));
}

// One row of the event table: how the event starts and the steps that are played on it in order.
struct EventCase {
    const char* name;
    platform::Event::Reset reset;
    bool initiallySet;
    std::vector<char> steps;  // 's' set, 'r' reset, 'w' a wait that must succeed, 'x' one that must time out
};

// GoogleTest finds this by its name and prints the case's name in messages instead of raw bytes.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class EventRule : public testing::TestWithParam<EventCase> {};

TEST_P(EventRule, WaitsAsTheResetKindSays) {
    platform::Event event(GetParam().reset, GetParam().initiallySet);
    for (size_t i = 0; i < GetParam().steps.size(); ++i) {
        switch (GetParam().steps[i]) {
        case 's': event.set(); break;
        case 'r': event.reset(); break;
        // A wait of 0 only polls, so no step can hang. On an auto event a successful one also uses
        // up the set, which the next step sees.
        case 'w': EXPECT_TRUE(event.wait(0)) << "step " << i; break;
        case 'x': EXPECT_FALSE(event.wait(0)) << "step " << i; break;
        }
    }
}

using Reset = platform::Event::Reset;
// In AutoResetsOnWait the steps s, s, w, x show that sets do not add up: after two of them one
// wait succeeds and the next times out. The last argument names each test after its case, so the
// names must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EventRule,
    testing::Values(EventCase{"ManualStaysSet", Reset::Manual, false, {'x', 's', 'w', 'w', 'r', 'x'}},
                    EventCase{"AutoResetsOnWait", Reset::Auto, false, {'x', 's', 'w', 'x', 's', 's', 'w', 'x'}},
                    EventCase{"ManualInitiallySet", Reset::Manual, true, {'w', 'w'}},
                    EventCase{"AutoInitiallySet", Reset::Auto, true, {'w', 'x'}},
                    EventCase{"ResetBeforeWait", Reset::Auto, false, {'s', 'r', 'x'}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Event, ManualReleasesEveryWaiterAutoOnlyOne) {
    for (const Reset reset : {Reset::Manual, Reset::Auto}) {
        platform::Event event(reset);
        std::atomic<int> woken{0};
        std::vector<std::thread> waiters;
        for (int i = 0; i < 2; ++i)
            waiters.emplace_back([&] { woken += event.wait(reset == Reset::Manual ? platform::kInfinite : 200); });
        event.set();
        for (auto& t : waiters) t.join();
        EXPECT_EQ(woken, reset == Reset::Manual ? 2 : 1);
    }
}

}  // namespace
