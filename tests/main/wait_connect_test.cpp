// The wait for the link on a scripted air whose changes follow the injected clock: no test
// sleeps through the seconds that the wait counts.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "tests/main/model_fakes.h"
#include "tests/support/machine.h"

namespace {

using maintest::Air;
using maintest::entry;
using maintest::profile;
using vdmain::AdaptorStatus;

class WaitConnect : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        rig_.api.networks = {entry("Meridian", 1, 0, -58), entry("Harbour", 0, 0, -48)};
        rig_.api.personal = {profile("Meridian", "Meridian", 6)};
        rig_.start();
        meridian_ = *rig_.model.GetItem(0).profile;
        ASSERT_TRUE(rig_.model.Connect(meridian_));
        start_ = clock_.tickCount();
    }
    // Air changes at milliseconds after the connect started.
    void airFrom(std::vector<Air> changes) {
        for (Air& a : changes) a.fromMs += start_;
        rig_.api.air = std::move(changes);
    }
    uint64_t waited() { return clock_.tickCount() - start_; }

    maintest::ModelRig rig_;
    BASICPROFILE_INFO meridian_{};
    uint64_t start_ = 0;
};

TEST_F(WaitConnect, LinksWhenTheProfilesNetworkIsJoined) {
    airFrom({{0, ""}, {3000, "Meridian"}});
    EXPECT_TRUE(rig_.model.WaitConnect(meridian_));
    EXPECT_EQ(waited(), 3000u);
    EXPECT_EQ(rig_.model.GetStatus(), AdaptorStatus::LinkOn);
    EXPECT_EQ(rig_.model.GetLinkedIndex(), 0);
}

TEST_F(WaitConnect, TimesOutAfterTheConnectTimeoutAndASecond) {
    for (uint32_t timeout : {15u, 3u}) {
        rig_.host.timeout = timeout;
        ASSERT_TRUE(rig_.model.Connect(meridian_));
        start_ = clock_.tickCount();
        airFrom({{0, ""}});
        EXPECT_FALSE(rig_.model.WaitConnect(meridian_));
        EXPECT_EQ(waited(), (timeout + 1) * 1000u) << timeout;
        EXPECT_EQ(rig_.model.GetLinkedIndex(), -1);
    }
}

TEST_F(WaitConnect, TheOldAssociationKeepsWaiting) {
    airFrom({{0, "Harbour"}, {4000, "Meridian"}});
    EXPECT_TRUE(rig_.model.WaitConnect(meridian_));
    EXPECT_EQ(waited(), 4000u);
}

TEST_F(WaitConnect, AnotherNetworkAfterTheAssociationWasLostEndsIt) {
    airFrom({{0, "Harbour"}, {2000, ""}, {5000, "Harbour"}});
    EXPECT_FALSE(rig_.model.WaitConnect(meridian_));
    EXPECT_EQ(waited(), 5000u);
}

TEST_F(WaitConnect, TheStopFlagEndsTheWaitAndStaysSet) {
    airFrom({{0, ""}});
    int waits = 0;
    rig_.host.onWait = [&] {
        if (++waits == 3) rig_.host.interrupted = true;
    };
    EXPECT_FALSE(rig_.model.WaitConnect(meridian_));
    EXPECT_EQ(waited(), 2000u);
    // A wait that starts later ends at its first step.
    EXPECT_FALSE(rig_.model.WaitConnect(meridian_));
    EXPECT_EQ(waited(), 2000u);
}

// A failure the wait would show goes to the UI thread; the wait goes on.
TEST_F(WaitConnect, MessagesArePostedToTheUiThread) {
    rig_.strings.table[2564] = "No SSID %1";
    airFrom({{0, "Meridian"}});
    rig_.api.ssidResults = {0, vdlan::kErrDeviceOpen};  // the wait's read, then the link step's
    EXPECT_TRUE(rig_.model.WaitConnect(meridian_));
    EXPECT_EQ(waited(), 1000u);
    EXPECT_TRUE(rig_.box.shown.empty());
    rig_.host.runPosted();
    ASSERT_EQ(rig_.box.shown.size(), 1u);
    EXPECT_EQ(rig_.box.shown[0].first, "No SSID 1(0xd0030001)");
}

// The tick counter wrapping during the wait does not end it early nor keep it going.
TEST_F(WaitConnect, WrapOfTheTickCounter) {
    vdtest::ManualClock wrapping;
    wrapping.advance(UINT64_MAX - 1000 - 2500);  // ticks start at 1000
    platform::setClock(&wrapping);
    rig_.host.timeout = 5;
    ASSERT_TRUE(rig_.model.Connect(meridian_));
    const uint64_t from = wrapping.tickCount();
    rig_.api.air.clear();
    EXPECT_FALSE(rig_.model.WaitConnect(meridian_));
    EXPECT_EQ(wrapping.tickCount() - from, 6000u);
    platform::setClock(&clock_);
}

// The connect thread waits while the UI thread's timers poll and refresh the same model.
TEST_F(WaitConnect, WaitsBesideTheTimers) {
    airFrom({{0, ""}, {3000, "Meridian"}});
    std::atomic<bool> done{false};
    bool linked = false;
    std::thread worker([&] {
        linked = rig_.model.WaitConnect(meridian_);
        done = true;
    });
    // At least one poll and refresh, however soon the wait ends on the test clock.
    do {
        rig_.model.Poll(false);
        rig_.model.Refresh();
    } while (!done);
    worker.join();
    EXPECT_TRUE(linked);
    EXPECT_EQ(rig_.model.GetStatus(), AdaptorStatus::LinkOn);
}

}  // namespace
