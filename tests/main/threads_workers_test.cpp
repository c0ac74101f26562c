// The search and connect threads, the connect parameter, and the set of worker threads.
#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/kit/interrupt.h"
#include "app/kit/ui_post.h"
#include "app/main/busy_section.h"
#include "app/main/worker_threads.h"
#include "common/log_file.h"
#include "tests/support/machine.h"

namespace {

using namespace vdmain;

// Checks what a connect's parameter carries, what a search or connect leaves behind, and how a set
// of threads ends. Records from the two helpers go through makeConnectParam into a self-contained
// parameter, which runConnect hands to a reporter that the test scripts. The search and connect
// tests share one busy lock, interrupt and log through the fixture's context, so a pending mark
// left by one call is seen by the next. Time that a search holds is read from the test clock.
BASICPROFILE_INFO profileNamed(const char* name, const char* ssid) {
    BASICPROFILE_INFO profile{};
    profile.recordSize = 1080;
    std::strncpy(profile.name, name, sizeof profile.name);
    std::strncpy(profile.ssid, ssid, sizeof profile.ssid);
    return profile;
}

NETWORK_ENTRY entryOf(const char* ssid, int32_t rssi) {
    NETWORK_ENTRY entry{};
    std::strncpy(entry.ssid, ssid, sizeof entry.ssid);
    entry.band[0].rssi = rssi;
    return entry;
}

TEST(ConnectParam, CarriesCopiesThatSurviveTheItem) {
    CONNECT_PARAM param{};
    {
        // The optionals let the source records end before the parameter is read, so a parameter
        // that only pointed at them would be caught.
        auto profile = std::make_optional(profileNamed("Office", "office-net"));
        auto entry = std::make_optional(entryOf("office-net", -55));
        param = makeConnectParam(0x1234, true, &*profile, &*entry);
        profile.reset();  // the model's buffers go with the next refresh
        entry.reset();
    }
    // Copied once more because a pointer kept inside the parameter would still lead to param; the
    // address check below shows that the accessor answers from the object it is called on.
    const CONNECT_PARAM copy = param;
    ASSERT_NE(copy.profileOrNull(), nullptr);
    ASSERT_NE(copy.entryOrNull(), nullptr);
    EXPECT_EQ(copy.profileOrNull(), &copy.profile);  // the copy's own records, not the original's
    EXPECT_STREQ(copy.profileOrNull()->ssid, "office-net");
    EXPECT_EQ(copy.entryOrNull()->band[0].rssi, -55);
    EXPECT_EQ(copy.owner, 0x1234u);
    EXPECT_EQ(copy.reconnect, 1u);
    EXPECT_EQ(copy.item.shared, 0u);
}

struct NameCase {
    bool profile, entry;
    const char* expected;
};
class ConnectParamName : public testing::TestWithParam<NameCase> {};

// The flags choose which records are passed and also what the accessors must report. With both
// given, "Home" wins over "cafe", and it is the profile's name, not its "home-ssid"; without a
// profile the entry's "cafe" is used.
TEST_P(ConnectParamName, IsTheProfilesElseTheSsid) {
    const BASICPROFILE_INFO profile = profileNamed("Home", "home-ssid");
    const NETWORK_ENTRY entry = entryOf("cafe", -70);
    const CONNECT_PARAM param = makeConnectParam(1, false, GetParam().profile ? &profile : nullptr,
                                                 GetParam().entry ? &entry : nullptr);
    EXPECT_EQ(param.name(), GetParam().expected);
    EXPECT_EQ(param.profileOrNull() != nullptr, GetParam().profile);
    EXPECT_EQ(param.entryOrNull() != nullptr, GetParam().entry);
}

INSTANTIATE_TEST_SUITE_P(Items, ConnectParamName,
                         testing::Values(NameCase{true, true, "Home"}, NameCase{true, false, "Home"},
                                         NameCase{false, true, "cafe"}, NameCase{false, false, ""}));

TEST(ConnectParam, NameOfAFullFieldStopsAtTheField) {
    BASICPROFILE_INFO profile{};
    // Reading this name as a C string would run on into the next field, so name() has to be
    // bounded by the field's size.
    std::memset(profile.name, 'n', sizeof profile.name);  // no terminator
    const CONNECT_PARAM param = makeConnectParam(1, false, &profile, nullptr);
    EXPECT_EQ(param.name(), std::string(sizeof profile.name, 'n'));
}

class Workers : public vdtest::MachineTest {
protected:
    // This lock has no window to monitor and drops whatever it is asked to post, so no deferred
    // work changes the pending mark during a test.
    CBusyLock busy_{[]() -> MonitoredWindow* { return nullptr; }, [](std::function<void()>) {}};
    vdkit::CInterrupt interrupt_;
    CLogFile log_;
    // Members are initialised in the order they are declared, so the context stays below the three
    // it is built from.
    WorkerContext context_{busy_, interrupt_, log_};
};

TEST_F(Workers, SearchHoldsTheMinimumAndMarksTheSearchPending) {
    const SearchOutcome outcome = runNetSearch(context_, 2000);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_FALSE(outcome.interrupted);
    EXPECT_TRUE(busy_.IsPending());  // cleared by the refresh that follows on the UI thread
    EXPECT_EQ(clock_.slept(), 2000u);
}

TEST_F(Workers, SecondSearchQuitsWhileOneRuns) {
    // This search has returned, but no refresh follows here to clear its pending mark, and that
    // mark is what turns the second one away. Its minimum of 0 keeps the clock at 0, so a hold by
    // the second would show.
    EXPECT_EQ(runNetSearch(context_, 0).result, 0);
    const SearchOutcome second = runNetSearch(context_, 2000);
    EXPECT_EQ(second.result, -1);
    EXPECT_EQ(clock_.slept(), 0u);  // quits without holding the animation
}

TEST_F(Workers, InterruptedSearchSaysSo) {
    // Signalled before the start: the search still succeeds with 0, and just the hold of 2000 is
    // skipped.
    interrupt_.signal();
    const SearchOutcome outcome = runNetSearch(context_, 2000);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_TRUE(outcome.interrupted);
    EXPECT_EQ(clock_.slept(), 0u);
}

// Gives a fixed answer instead of a link and notes the thread it was called on. The thread flag
// starts as true, so a test that expects false also fails when the reporter was never called.
class ScriptedReporter : public ConnectReporter {
public:
    explicit ScriptedReporter(bool linked) : linked_(linked) {}
    bool connectAndReport(const CONNECT_PARAM& param, const vdkit::CInterrupt&) override {
        seenName = param.name();
        onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        return linked_;
    }
    std::string seenName;
    std::atomic<bool> onUiThread{true};

private:
    bool linked_;
};

TEST_F(Workers, ConnectMarksPendingAndReportsTheLink) {
    for (const bool linked : {true, false}) {
        // The connect of the round before leaves the mark set; without clearing it the check at
        // the end of the second round would prove nothing.
        busy_.ClearPending();
        ScriptedReporter reporter(linked);
        const BASICPROFILE_INFO profile = profileNamed("Lab", "lab");
        const ConnectOutcome outcome = runConnect(context_, makeConnectParam(7, false, &profile, nullptr), reporter);
        EXPECT_EQ(outcome.linked, linked);
        EXPECT_EQ(outcome.name, "Lab");
        EXPECT_EQ(outcome.owner, 7u);
        EXPECT_FALSE(outcome.interrupted);
        EXPECT_TRUE(busy_.IsPending());
    }
}

// The result reaches the owner on the owner's thread, never on the worker's.
TEST_F(Workers, ConnectThreadPostsItsResultToTheOwnersThread) {
    QObject owner;
    ScriptedReporter reporter(true);
    std::optional<ConnectOutcome> received;
    bool receivedOnOwnerThread = false;
    const auto post = vdkit::postTo(&owner);
    const BASICPROFILE_INFO profile = profileNamed("Lab", "lab");
    const NETWORK_ENTRY entry = entryOf("lab", -60);
    const CONNECT_PARAM param = makeConnectParam(42, false, &profile, &entry);
    {
        CWorkerThreads threads;
        // The parameter is captured by value, the rest by reference, which holds because the
        // threads are joined before those locals end.
        threads.add([&, param] {
            ConnectOutcome outcome = runConnect(context_, param, reporter);
            // The outcome is copied into the posted call, since the worker's own variable is gone
            // by the time that call runs.
            post([&, outcome] {
                receivedOnOwnerThread = QThread::currentThread() == owner.thread();
                received = outcome;
            });
        });
        // After the join the result has been posted but not delivered: this thread has not run its
        // events yet.
        threads.joinAll();
        EXPECT_TRUE(threads.allFinished());
        EXPECT_FALSE(received.has_value());  // nothing runs on the worker's side
    }
    EXPECT_FALSE(reporter.onUiThread);
    // Delivers the posted call on this thread, which is also the owner's, so the received value
    // needs no lock.
    QCoreApplication::processEvents();
    ASSERT_TRUE(received.has_value());
    EXPECT_TRUE(receivedOnOwnerThread);
    EXPECT_TRUE(received->linked);
    EXPECT_EQ(received->owner, 42u);
    EXPECT_EQ(received->name, "Lab");
}

TEST(WorkerThreads, EndJoinsWhatStillRunsAndCallsBackOnceAllEnded) {
    std::atomic<int> ended{0};
    std::atomic<int> allEnded{0};
    vdkit::CInterrupt interrupt;
    {
        // Declared after the counters and the interrupt, so the set ends first and its threads
        // never touch something already destroyed.
        CWorkerThreads threads;
        threads.setOnAllFinished([&] { ++allEnded; });
        for (int i = 0; i < 3; ++i) {
            threads.add([&] {
                interrupt.sleepFor(60000);  // ends only at the interrupt
                ++ended;
            });
        }
        EXPECT_EQ(threads.count(), 3u);
        EXPECT_FALSE(threads.allFinished());
        // Has to come before the scope ends, or the join would wait out the 60000 of each sleep.
        // One signal releases all three threads, and the callback then counts 1, not 3.
        interrupt.signal();
    }  // the set's end joins all three
    EXPECT_EQ(ended.load(), 3);
    EXPECT_EQ(allEnded.load(), 1);
}

}  // namespace
