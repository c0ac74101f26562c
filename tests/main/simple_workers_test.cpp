// The simple mode's workers: what each posts to the window and in which order, the minimum time,
// the pending mark, the interrupt; and the search animation's widget.
#include <QLabel>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/kit/interrupt.h"
#include "app/main/busy_section.h"
#include "app/main/search_animation_widget.h"
#include "app/main/simple_workers.h"
#include "common/log_file.h"
#include "tests/main/model_fakes.h"
#include "tests/support/machine.h"

namespace {

using namespace vdmain;

// What the window was asked, one line a call.
struct TraceWindow final : SimpleModeWindow {
    // The log grows until a test clears it, so a test that runs two workers must empty it in
    // between.
    std::vector<std::string> calls;
    void BeginSearchAnimation(const SearchAnimation& a) override {
        calls.push_back("begin " + std::to_string(a.clipId) + " " + std::to_string(a.left) + "," +
                        std::to_string(a.top) + "," + std::to_string(a.right) + "," + std::to_string(a.bottom));
    }
    void SetStatusText(const QString& text, bool invalidate) override {
        calls.push_back("status " + text.toStdString() + (invalidate ? " !" : ""));
    }
    void ShowSearchInPanel() override { calls.push_back("panel"); }
    void WorkerEnded(bool showCount) override { calls.push_back(showCount ? "end count" : "end"); }
    void SelectAddedProfile(uint32_t id) override { calls.push_back("select " + std::to_string(id)); }
};

struct Reporter final : ConnectReporter {
    bool linked = true;
    bool untilInterrupt = false;  // blocks until the interrupt, as a wait for the link does
    bool connectAndReport(const CONNECT_PARAM&, const vdkit::CInterrupt& interrupt) override {
        // The result of the wait is dropped, so `linked` alone decides what the call returns,
        // whether or not an interrupt cut the wait short.
        if (untilInterrupt) interrupt.sleepFor(UINT32_MAX);
        return linked;
    }
};

class SimpleWorkers : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        strings_.table = {{3008, "Connecting to %1"},
                          {3009, "Not connected to %1"},
                          {3010, "Searching"},
                          {3011, "Connected to %1"}};
    }
    // Runs what the workers posted, as the UI thread would.
    std::vector<std::string> shown() {
        // The queue is swapped out under the lock and run after it is released. A call that posts
        // again would otherwise lock the same non-recursive mutex twice.
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard guard(lock_);
            calls.swap(posted_);
        }
        for (auto& call : calls) call();
        return window_.calls;
    }

    TraceWindow window_;
    maintest::TableStrings strings_;
    // The busy lock gets no window and a post function that drops its calls, so the trace holds
    // just what the workers post themselves.
    CBusyLock busy_{[]() -> MonitoredWindow* { return nullptr; }, [](std::function<void()>) {}};
    vdkit::CInterrupt interrupt_;
    CLogFile log_;
    std::mutex lock_;
    std::deque<std::function<void()>> posted_;
    // Declared last because it is built with references to the members above and its post function
    // uses `lock_` and `posted_`. It is therefore destroyed before them. StartConnect posts from a
    // worker thread, hence the lock.
    CSimpleWorkers workers_{window_, strings_, busy_, interrupt_, log_, [this](std::function<void()> call) {
                                std::lock_guard guard(lock_);
                                posted_.push_back(std::move(call));
                            }};
};

using Calls = std::vector<std::string>;

TEST_F(SimpleWorkers, TheUsersSearchHoldsTheAnimationAndEndsWithTheCount) {
    // The empty text selects string 3010 and the ending with the count. The 2000 is the minimum
    // time in milliseconds, all of it slept on the test's clock.
    EXPECT_EQ(workers_.NetSearch({1, 2000, {}}), 1);
    EXPECT_EQ(clock_.slept(), 2000u);
    EXPECT_TRUE(busy_.IsPending());  // the rescan at the end clears it
    // The begin line is the clip, then left, top, right and bottom: 338 - 88 gives a width of 250.
    // The "!" marks a status that asks for a repaint.
    EXPECT_EQ(shown(), (Calls{"begin 289 88,68,338,338", "panel", "status Searching !", "end count"}));
}

TEST_F(SimpleWorkers, ASearchWithATextEndsWithoutTheCount) {
    EXPECT_EQ(workers_.NetSearch({1, 0, "Deleted"}), 1);
    EXPECT_EQ(shown(), (Calls{"begin 289 88,68,338,338", "panel", "status Deleted !", "end"}));
}

TEST_F(SimpleWorkers, ASearchQuitsWhileAnotherRuns) {
    // Setting the mark by hand plays the other worker. Both kinds of search must return 0 before
    // they post or sleep.
    busy_.SetPending();
    EXPECT_EQ(workers_.NetSearch({1, 2000, {}}), 0);
    EXPECT_EQ(workers_.SearchForAddedProfile(0x2001), 0);
    EXPECT_EQ(clock_.slept(), 0u);
    EXPECT_TRUE(shown().empty());
}

TEST_F(SimpleWorkers, TheWheelTurnsToAnAddedProfileAfterTheRescan) {
    EXPECT_EQ(workers_.SearchForAddedProfile(0x2001), 1);
    // The selection comes after the end of the search, since the added profile has to be in the
    // rescanned list first. 0x2001 is logged in decimal as 8193.
    EXPECT_EQ(shown(), (Calls{"begin 289 88,68,338,338", "panel", "status Searching !", "end count", "select 8193"}));
}

TEST_F(SimpleWorkers, AnInterruptedWorkerTellsTheWindowNothingAtItsEnd) {
    // The signal stays set, so the worker still posts its opening calls and returns 1, but leaves
    // out both the end and the selection.
    interrupt_.signal();
    EXPECT_EQ(workers_.SearchForAddedProfile(0x2001), 1);
    EXPECT_EQ(shown(), (Calls{"begin 289 88,68,338,338", "panel", "status Searching !"}));
}

TEST_F(SimpleWorkers, TheConnectShowsTheNetworkAndTheOutcome) {
    BASICPROFILE_INFO profile = maintest::profile("Office", "office", 6);
    const CONNECT_PARAM param = makeConnectParam(1, false, &profile, nullptr);
    for (const bool linked : {true, false}) {
        Reporter reporter;
        reporter.linked = linked;
        // The previous round leaves the mark set and its lines in the log. Without both resets the
        // second round would not start like the first, and its four expected lines would follow
        // the earlier four.
        busy_.ClearPending();
        window_.calls.clear();
        EXPECT_EQ(workers_.Connect(param, reporter), linked);
        EXPECT_TRUE(busy_.IsPending());
        EXPECT_EQ(shown(), (Calls{"begin 292 98,68,273,304", "status Connecting to Office !",
                                  linked ? "status Connected to Office" : "status Not connected to Office", "end"}));
    }
}

TEST_F(SimpleWorkers, StoppingInterruptsAndJoinsAWaitingConnect) {
    // The profile and the reporter are locals that the worker may still use, so the join below has
    // to come before the end of this scope.
    BASICPROFILE_INFO profile = maintest::profile("Office", "office", 6);
    Reporter reporter;
    reporter.untilInterrupt = true;
    reporter.linked = false;
    workers_.StartConnect(makeConnectParam(1, false, &profile, nullptr), reporter);
    workers_.StopNetSearch(interrupt_);  // returns once the worker has ended
    const Calls calls = shown();
    // Calling back() on an empty vector is undefined, so the test must stop here if nothing was
    // posted.
    ASSERT_FALSE(calls.empty());
    EXPECT_NE(calls.back(), "end");  // no end of the animation for a window that closes
}

TEST_F(SimpleWorkers, TheAnimationWidgetShowsOnItsFillAndHidesAgain) {
    QWidget window;
    window.resize(406, 431);
    CSearchAnimationDlg animation(nullptr, nullptr, &window);
    // In a 406 by 431 window this leaves margins of 11 on the left, 37 at the top, 406 - 393 = 13
    // on the right and 431 - 404 = 27 at the bottom.
    EXPECT_EQ(animation.geometry(), QRect(11, 37, 382, 367));
    ASSERT_NE(animation.clipLabel(), nullptr);
    EXPECT_EQ(animation.clipLabel()->objectName(), "1161");
    EXPECT_TRUE(animation.isHidden());
    // The fill has red in its lowest byte, so 0xFFFFCC is red 0xCC, green 0xFF and blue 0xFF.
    animation.Start(289, 0xFFFFCC);
    EXPECT_FALSE(animation.isHidden());
    EXPECT_EQ(animation.fill(), QColor(0xCC, 0xFF, 0xFF));
    EXPECT_EQ(animation.grab().toImage().pixelColor(5, 5), QColor(0xCC, 0xFF, 0xFF));
    animation.Stop();
    EXPECT_TRUE(animation.isHidden());
    EXPECT_EQ(animation.movie(), nullptr);
}

}  // namespace
