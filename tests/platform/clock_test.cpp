/*
 * Checks the process-wide clock, first as the host's own and then with a manual clock in its
 * place.
 */
#include "platform/time/clock.h"

#include <gtest/gtest.h>

#include "tests/support/machine.h"

namespace {

TEST(Clock, HostClockIsNearTheSystemTime) {
    // File times count 100 ns units, so 10000000 of them make a second.
    const auto unixSeconds = (platform::clock().now().value() - platform::kUnixEpochAsFileTime) / 10000000;
    EXPECT_LE(std::llabs(int64_t(unixSeconds) - int64_t(std::time(nullptr))), 2);
    const uint64_t t0 = platform::clock().tickCount();
    EXPECT_GE(platform::clock().tickCount(), t0);
}

TEST(Clock, ReplacementServesEveryCallerUntilReset) {
    vdtest::ManualClock manual(platform::kUnixEpochAsFileTime);
    platform::setClock(&manual);
    platform::clock().sleep(10000);  // returns at once
    EXPECT_EQ(manual.slept(), 10000u);
    EXPECT_EQ(platform::clock().now().value(), platform::kUnixEpochAsFileTime + 10000ULL * 10000);
    // 1234 ms is one second and 234 ms, whatever the time zone.
    const auto local = platform::toLocalTime(platform::FileTime::from(platform::kUnixEpochAsFileTime + 1234 * 10000));
    EXPECT_EQ(local.millisecond, 234);
    // The manual clock is a local object, so it must be unset before the test returns.
    platform::setClock(nullptr);
    EXPECT_NE(&platform::clock(), &manual);
}

}  // namespace
