// The interrupt and the minimum wait, on a clock the tests move.
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "app/kit/interrupt.h"
#include "platform/time/clock.h"

namespace {

using vdkit::CInterrupt;
using vdkit::CMinimumWait;

// Sleeping moves the clock at once; a hook sees the time after each sleep.
class StepClock final : public platform::Clock {
public:
    platform::FileTime now() override { return platform::FileTime::from(133000000000000000ULL + tickCount() * 10000); }
    uint64_t tickCount() override {
        std::lock_guard guard(lock_);
        return ticks_;
    }
    void sleep(uint32_t milliseconds) override {
        uint64_t now;
        {
            std::lock_guard guard(lock_);
            ticks_ += milliseconds;
            slept_ += milliseconds;
            now = ticks_;
        }
        if (afterSleep) afterSleep(now);
    }
    void advance(uint64_t milliseconds) {
        std::lock_guard guard(lock_);
        ticks_ += milliseconds;
    }
    uint64_t slept() {
        std::lock_guard guard(lock_);
        return slept_;
    }
    std::function<void(uint64_t)> afterSleep;

private:
    std::mutex lock_;
    uint64_t ticks_ = 5000;
    uint64_t slept_ = 0;
};

class OnStepClock : public testing::Test {
protected:
    void SetUp() override { platform::setClock(&clock_); }
    void TearDown() override { platform::setClock(nullptr); }
    StepClock clock_;
    vdkit::CInterrupt interrupt_;
};

struct MinimumCase {
    uint32_t minimumMs;
    uint64_t workMs;   // time the worker spent before it ended the wait
    uint64_t sleptMs;  // what the wait slept for the rest
};

class MinimumWait : public OnStepClock, public testing::WithParamInterface<MinimumCase> {};

TEST_P(MinimumWait, SleepsOnlyWhatIsLeftOfTheMinimum) {
    vdkit::CMinimumWait wait(interrupt_, GetParam().minimumMs);
    clock_.advance(GetParam().workMs);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(wait.finish());
    EXPECT_EQ(clock_.slept(), GetParam().sleptMs);
    EXPECT_EQ(wait.remaining(), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));  // nothing really slept
}

INSTANTIATE_TEST_SUITE_P(Deadlines, MinimumWait,
                         testing::Values(MinimumCase{2000, 0, 2000},  // the user's search
                                         MinimumCase{2000, 500, 1500}, MinimumCase{2000, 2000, 0},
                                         MinimumCase{2000, 2600, 0},  // the work took longer
                                         MinimumCase{0, 0, 0}));      // an automatic search

TEST_F(OnStepClock, InterruptEndsAWaitAndEveryLaterOne) {
    const uint64_t start = clock_.tickCount();
    clock_.afterSleep = [&](uint64_t now) {
        if (now - start >= 700) interrupt_.signal();
    };
    vdkit::CMinimumWait wait(interrupt_, 2000);
    EXPECT_FALSE(wait.finish());
    EXPECT_GE(clock_.slept(), 700u);
    EXPECT_LT(clock_.slept(), 700u + vdkit::CInterrupt::kSliceMs);

    // Sticky: a second wait does not sleep at all.
    clock_.afterSleep = nullptr;
    const uint64_t before = clock_.slept();
    EXPECT_FALSE(interrupt_.sleepFor(1000));
    vdkit::CMinimumWait another(interrupt_, 1000);
    EXPECT_FALSE(another.finish());
    EXPECT_EQ(clock_.slept(), before);

    interrupt_.reset();
    EXPECT_TRUE(interrupt_.sleepFor(1000));
    EXPECT_EQ(clock_.slept(), before + 1000);
}

TEST_F(OnStepClock, ResetKeepsAnUnsignalledRunAndItsCallbacks) {
    int called = 0;
    const std::stop_callback onSignal(interrupt_.token(), [&] { ++called; });
    interrupt_.reset();  // nothing signalled: the same run goes on
    interrupt_.signal();
    interrupt_.signal();
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(interrupt_.signalled());
}

// On the host's clock: a signal from another thread ends a long wait within a slice or so.
TEST(Interrupt, SignalFromAnotherThreadEndsALongWaitAtOnce) {
    vdkit::CInterrupt interrupt;
    const auto started = std::chrono::steady_clock::now();
    std::jthread signaller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        interrupt.signal();
    });
    EXPECT_FALSE(interrupt.sleepFor(60000));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

}  // namespace
