// The busy section: nesting, the pending search, the end of a section while the system sleeps,
// and the monitoring timers on the kit's bridge.
#include <atomic>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/kit/timer_bridge.h"
#include "app/main/busy_section.h"
#include "app/main/monitoring_timers.h"

namespace {

using vdmain::CBusyLock;
using vdmain::CBusySection;

// What the busy section did to the window, one letter an effect: p pause, r resume with a link
// check, R resume without, s search.
class TraceWindow : public vdmain::MonitoredWindow {
public:
    void pauseMonitoring() override { trace += 'p'; }
    // The letter records the argument, so a trace shows whether a resume asked for a link check
    // and not only that it happened.
    void resumeMonitoring(bool recheck) override { trace += recheck ? 'r' : 'R'; }
    void startSearch() override { trace += 's'; }
    std::string trace;
};

// A busy lock whose posted calls wait until the test runs them.
struct Rig {
    TraceWindow window;
    std::deque<std::function<void()>> posted;
    // The lock asks for the window through the first function and hands its deferred calls to the
    // second. Queueing them here lets a test place another step between the post and the run.
    CBusyLock lock{[this] { return &window; },
                   [this](std::function<void()> call) { posted.push_back(std::move(call)); }};

    void runPosted() {
        while (!posted.empty()) {
            // The call is moved out and popped before it runs, so a call that posts another just
            // appends to the queue, and the loop runs that one too.
            auto call = std::move(posted.front());
            posted.pop_front();
            call();
        }
    }
};

// E enter, L leave, S suspend, W resume (wake), P set the pending mark, C clear it (a refresh
// ended), X run the posted calls. The trace holds each step's effects, steps split by '|'.
struct SequenceCase {
    const char* name;
    const char* steps;
    const char* trace;
    uint32_t depth;
    bool pending;
};

// GoogleTest finds this overload by its name and prints the steps of a failing case instead of the
// raw bytes of the struct.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.steps; }

class BusySequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(BusySequence, GivesTheEffectsInOrder) {
    Rig rig;
    std::string trace;
    for (const char* step = GetParam().steps; *step; ++step) {
        // A separator goes before every step but the first, so a step without effects still shows
        // as an empty piece: "EPLX" gives "p||r|s", where P did nothing.
        if (step != GetParam().steps) trace += '|';
        // Cleared before each step, so that what is appended below belongs to this step alone.
        rig.window.trace.clear();
        switch (*step) {
        case 'E': rig.lock.enter(); break;
        case 'L': rig.lock.leave(); break;
        case 'S': rig.lock.suspend(); break;
        case 'W': rig.lock.resume(); break;
        case 'P': rig.lock.SetPending(); break;
        case 'C': rig.lock.ClearPending(); break;
        case 'X': rig.runPosted(); break;
        default: FAIL() << "unknown step " << *step;
        }
        trace += rig.window.trace;
    }
    EXPECT_EQ(trace, GetParam().trace);
    EXPECT_EQ(rig.lock.depth(), GetParam().depth);
    EXPECT_EQ(rig.lock.IsPending(), GetParam().pending);
}

// Each enter pauses again, but only the outermost leave resumes. In "EEPLXLX" the first L and X
// yield nothing because the depth is still 1; the second L gives r and its X gives s, hence
// "p|p||||r|s". The pending mark survives until a posted call can act on it, so "ESPLX", which
// ends asleep, finishes with the mark still set.
INSTANTIATE_TEST_SUITE_P(
    Events, BusySequence,
    testing::Values(SequenceCase{"OneSection", "ELX", "p|r|", 0, false},
                    SequenceCase{"NestedRestartOnlyAtTheOutermostEnd", "EELLX", "p|p||r|", 0, false},
                    SequenceCase{"DueSearchStartsAfterTheEnd", "EPLX", "p||r|s", 0, false},
                    SequenceCase{"DueSearchWaitsForTheOutermostEnd", "EEPLXLX", "p|p||||r|s", 0, false},
                    SequenceCase{"SearchRunsFromThePostedCallNotInsideTheLeave", "EPL", "p||r", 0, true},
                    SequenceCase{"RefreshThatClearedTheMarkStartsNoSearch", "EPLCX", "p||r||", 0, false},
                    SequenceCase{"PostedCallInsideANewSectionWaitsForItsEnd", "EPLEXLX", "p||r|p||r|s", 0, false},
                    SequenceCase{"NoPendingNoSearch", "EELXLX", "p|p|||r|", 0, false},
                    SequenceCase{"EndWhileAsleepRestartsNothing", "ESPLX", "p||||", 0, true},
                    SequenceCase{"ResumeAfterAnEndWhileAsleepRestartsAndSearches", "ESPLXWX", "p|||||r|s", 0, false},
                    SequenceCase{"ResumeInsideASectionLeavesItToTheEnd", "ESWLX", "p|||r|", 0, false},
                    SequenceCase{"ResumeAtRestRestarts", "SWX", "|r|", 0, false},
                    SequenceCase{"ResumeWithoutSuspendRestartsToo", "WX", "r|", 0, false},
                    SequenceCase{"ResumeWithoutSuspendInsideASectionWaits", "EWLX", "p||r|", 0, false},
                    SequenceCase{"UnmatchedLeaveIsIgnored", "LELX", "|p|r|", 0, false},
                    SequenceCase{"StillOpen", "EEL", "p|p|", 1, false}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

// With no window the section still counts and its end still posts the due call. Running that call
// clears the mark, with no window to search.
TEST(BusyLock, WithoutAWindowCountsAndPostsNothing) {
    std::vector<std::function<void()>> posted;
    CBusyLock lock([]() -> vdmain::MonitoredWindow* { return nullptr; },
                   [&](std::function<void()> call) { posted.push_back(std::move(call)); });
    lock.enter();
    lock.SetPending();
    lock.leave();
    // A fatal check, because calling front() on an empty vector is undefined.
    ASSERT_EQ(posted.size(), 1u);
    posted.front()();
    EXPECT_FALSE(lock.IsPending());
    EXPECT_EQ(lock.depth(), 0u);
}

TEST(BusyLock, ScopedSectionNests) {
    Rig rig;
    {
        CBusySection outer(rig.lock);
        {
            CBusySection inner(rig.lock);
            EXPECT_EQ(rig.lock.depth(), 2u);
        }
        // The inner section has ended here, bringing the depth from 2 to 1 without a resume. The r
        // comes when the outer one goes out of scope.
        EXPECT_EQ(rig.window.trace, "pp");
    }
    EXPECT_EQ(rig.window.trace, "ppr");
}

TEST(BusyLock, OnlyOneOfManyRacingWorkersGetsThePendingMark) {
    Rig rig;
    for (int round = 0; round < 50; ++round) {
        // Each round starts without the mark, otherwise no worker could win it again.
        rig.lock.ClearPending();
        std::atomic<int> winners{0};
        std::atomic<bool> go{false};
        // Declared after the two atomics, so the threads are joined before the variables they
        // refer to are destroyed.
        std::vector<std::jthread> workers;
        for (int i = 0; i < 8; ++i) {
            workers.emplace_back([&] {
                while (!go.load()) std::this_thread::yield();
                // MarkPending tests and sets in one step and answers true just to the caller that
                // set the mark.
                if (rig.lock.MarkPending()) ++winners;
            });
        }
        go = true;
        // Destroying a jthread joins it, so the count below is final. The go flag must be set
        // first, or the join would wait for workers that spin forever.
        workers.clear();
        ASSERT_EQ(winners.load(), 1) << "round " << round;
    }
}

// The real timers: a busy section turns both off and, at its end, on again.
class BridgeWindow : public vdmain::MonitoredWindow {
public:
    // Holds a reference, so the timers must outlive the window.
    explicit BridgeWindow(vdmain::MonitoringTimers& timers) : timers_(timers) {}
    void pauseMonitoring() override { timers_.stop(); }
    void resumeMonitoring(bool) override { timers_.start(); }
    void startSearch() override {}

private:
    vdmain::MonitoringTimers& timers_;
};

struct TimerCase {
    int32_t linkCheckMs, fullRefreshMs;
    bool adapter;
    int armedLinkCheck, armedFullRefresh;  // intervals while running, 0 when off
};

class BridgeTimers : public testing::TestWithParam<TimerCase> {};

TEST_P(BridgeTimers, RunOutsideBusySectionsOnly) {
    const TimerCase& c = GetParam();
    vdkit::TimerBridge bridge([](uint32_t) {});
    bool adapter = c.adapter;
    // The adapter question is passed as a function, so the timers can ask it when they start and
    // not just when they are built.
    vdmain::CBridgeTimers timers(bridge, {c.linkCheckMs, c.fullRefreshMs}, [&] { return adapter; });
    BridgeWindow window(timers);
    CBusyLock lock([&] { return &window; }, [](std::function<void()>) {});

    timers.start();
    EXPECT_EQ(bridge.interval(vdmain::MonitoringTimers::kLinkCheck), c.armedLinkCheck);
    EXPECT_EQ(bridge.interval(vdmain::MonitoringTimers::kFullRefresh), c.armedFullRefresh);
    // Two enters and one leave keep the depth at 1, so both timers must still be off at the checks
    // that follow.
    lock.enter();
    lock.enter();
    lock.leave();
    EXPECT_FALSE(bridge.isArmed(vdmain::MonitoringTimers::kLinkCheck));
    EXPECT_FALSE(bridge.isArmed(vdmain::MonitoringTimers::kFullRefresh));
    lock.leave();
    // The last leave resumes through the window, which calls start() again, so the same rules for
    // zero intervals and a missing adapter must give the same result as the first start.
    EXPECT_EQ(bridge.interval(vdmain::MonitoringTimers::kLinkCheck), c.armedLinkCheck);
    EXPECT_EQ(bridge.interval(vdmain::MonitoringTimers::kFullRefresh), c.armedFullRefresh);
}

INSTANTIATE_TEST_SUITE_P(Intervals, BridgeTimers,
                         testing::Values(TimerCase{2000, 30000, true, 2000, 30000},
                                         TimerCase{0, 30000, true, 0, 30000},  // only timer 2
                                         TimerCase{2000, 0, true, 2000, 0},
                                         TimerCase{2000, 30000, false, 0, 0}));  // no adapter

}  // namespace
