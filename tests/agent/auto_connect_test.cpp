// The automatic connection over scripted libraries: the order of the profiles, manual ones
// skipped, another SSID failing at once, the busy mark ending the watch, the applied record,
// the activation handed to the UI thread and a late one dropped.
#include <gtest/gtest.h>

#include "tests/agent/agent_fakes.h"

namespace {

using namespace agenttest;

// Of the four profiles only Lobby is manual, so a full automatic pass makes three activations:
// Office, Home, Pier. Tests that need another store replace the lists before begin().
class AutoConnect : public ChildTest {
protected:
    void SetUp() override {
        ChildTest::SetUp();
        api_.shared = {profile("Office", "Beacon-Corp", 0x1001), profile("Lobby", "Lobby", 0x1002, 1)};
        api_.own = {profile("Home", "Harbour", 0x2001), profile("Pier", "Quayside", 0x2002)};
    }
    // The child, started while the store was empty so that its first poll tried nothing.
    vdagent::CChildFrame& begin() {
        // SetUp and the test fill the store before the child exists, so the lists are swapped out
        // for start() and back afterwards. The notes are then cleared, which leaves only the
        // test's own activity to count.
        std::vector<BASICPROFILE_INFO> shared, own;
        shared.swap(api_.shared);
        own.swap(api_.own);
        vdagent::CChildFrame& child = start();
        api_.shared.swap(shared);
        api_.own.swap(own);
        api_.calls.clear();
        return child;
    }
    // Finds the name anywhere in the note, so ReActiveProfile counts too.
    std::vector<std::string> activations() const {
        std::vector<std::string> out;
        for (const std::string& c : api_.calls)
            if (c.find("ActiveProfile ") != std::string::npos) out.push_back(c);
        return out;
    }
};

TEST_F(AutoConnect, TriesSharedThenOwnProfilesInOrderSkippingManualOnes) {
    // Only Pier's SSID links, so Office and Home must be tried and given up first.
    api_.reachable = {"Quayside"};
    vdagent::CChildFrame& child = begin();
    EXPECT_TRUE(child.SearchNetwork());
    EXPECT_EQ(activations(),
              (std::vector<std::string>{"ActiveProfile Office", "ActiveProfile Home", "ActiveProfile Pier"}));
    EXPECT_EQ(api_.count("SetAppliedProfile Pier 0"), 1u);
    EXPECT_EQ(api_.count("SetAppliedProfile"), 1u);  // only after the success
}

TEST_F(AutoConnect, AnotherSsidEndsTheAttemptAtOnceAndTheNextProfileIsTried) {
    // Every activation links, but to an SSID that no profile has. A child that went on waiting for
    // its own would show up in the slept time.
    api_.linkOnActivate = "Driftwood";
    vdagent::CChildFrame& child = begin();
    const uint64_t before = clock_.slept();
    EXPECT_FALSE(child.SearchNetwork());
    EXPECT_EQ(activations().size(), 3u);
    EXPECT_EQ(clock_.slept() - before, 0u) << "no watch waited";
    EXPECT_EQ(api_.count("SetAppliedProfile"), 0u);
}

TEST_F(AutoConnect, AProfileThatNeverLinksIsWatchedTenSeconds) {
    api_.shared.clear();
    api_.own = {profile("Home", "Harbour", 0x2001), profile("Pier", "Quayside", 0x2002)};
    vdagent::CChildFrame& child = begin();
    const uint64_t before = clock_.slept();
    EXPECT_FALSE(child.SearchNetwork());
    // Two profiles that never link, watched for 10000 ms each, make 20000 ms on the manual clock.
    EXPECT_EQ(clock_.slept() - before, 2 * 10000u);
}

TEST_F(AutoConnect, TheBusyMarkEndsTheWatchWithinASecondAndRefusesLaterActivations) {
    vdagent::CChildFrame& child = begin();
    // Starting the child may already have made link checks, so the third is counted from here.
    // Checks one and two are each followed by a 1000 ms wait and the third sets the mark, which
    // makes 2000.
    const uint32_t from = api_.linkChecks;
    api_.onLinkCheck = [&](uint32_t n) {
        if (n == from + 3) child.AgentSync(record(vdkit::SYNCMSG_SPEC_CONNECTION, 1));
    };
    const uint64_t before = clock_.slept();
    EXPECT_FALSE(child.SearchNetwork());
    EXPECT_EQ(clock_.slept() - before, 2000u);  // two waits before the mark, none after
    EXPECT_EQ(activations().size(), 1u);
}

TEST_F(AutoConnect, OneAutomaticProfileIsRecordedAsAppliedEvenWhenItFails) {
    api_.shared.clear();
    api_.own = {profile("Home", "Harbour", 0x2001)};
    vdagent::CChildFrame& child = begin();
    // Harbour isn't reachable, so the attempt fails. With several automatic profiles the record is
    // written only after a success; with a single one it is written regardless.
    EXPECT_FALSE(child.SearchNetwork());
    EXPECT_EQ(api_.count("SetAppliedProfile Home 0"), 1u);
}

TEST_F(AutoConnect, TheAppliedProfileAloneIsNotTriedAgainWhileTheBackEndHasIt) {
    api_.shared.clear();
    api_.own = {profile("Home", "Harbour", 0x2001)};
    api_.applied = api_.own[0];
    // Without this the fake would not hand out the applied record. Home is then both the applied
    // profile and the back-end's active one, and is left alone until activeName names another.
    api_.appliedResult = 0;
    api_.activeName = "Home";
    vdagent::CChildFrame& child = begin();
    EXPECT_FALSE(child.SearchNetwork());
    EXPECT_TRUE(activations().empty());
    api_.activeName.clear();  // no active name at all counts the same
    EXPECT_FALSE(child.SearchNetwork());
    EXPECT_TRUE(activations().empty());
    api_.activeName = "Elsewhere";  // the back-end has a profile the store does not know
    EXPECT_FALSE(child.SearchNetwork());
    EXPECT_EQ(activations().size(), 1u);
}

TEST_F(AutoConnect, AManualProfileAloneIsNeverTried) {
    api_.shared.clear();
    api_.own = {profile("By hand", "Harbour", 0x2001, 1)};
    api_.reachable = {"Harbour"};
    vdagent::CChildFrame& child = begin();
    EXPECT_FALSE(child.SearchNetwork());
    EXPECT_TRUE(activations().empty());
}

TEST_F(AutoConnect, NothingIsTriedWhileHeldOff) {
    api_.reachable = {"Harbour"};
    api_.protect.noAutoConnect = 1;
    vdagent::CChildFrame& child = begin();
    EXPECT_FALSE(child.SearchNetwork());
    api_.protect = {};
    api_.checkFunction = 1;
    // The child is told after the scripted change, so protection no longer holds it off and
    // checkFunction is the only cause left for the second refusal.
    child.AgentSync(record(vdkit::SYNCMSG_PROTECT_CHANGE, 0));
    EXPECT_FALSE(child.SearchNetwork());
    EXPECT_TRUE(activations().empty());
}

TEST_F(AutoConnect, TheFirstPollAlreadyKnowsTheProtection) {
    api_.reachable = {"Harbour"};
    api_.protect.noAutoConnect = 1;
    // Uses start() and not begin(), so the store is full when the first poll runs; after begin()
    // that poll would have had nothing to try in any case.
    start();
    EXPECT_TRUE(activations().empty());
    EXPECT_TRUE(api_.linkedSsid.empty());
}

TEST_F(AutoConnect, ALateActivationIsDroppedAndNeverActivatesAnything) {
    // Held requests stay unrun while SearchNetwork waits, so both attempts run out of time.
    // Running them afterwards shows that they are dropped; the child must still be alive then.
    poster_.hold = true;
    api_.shared.clear();
    api_.own = {profile("Home", "Harbour", 0x2001), profile("Pier", "Quayside", 0x2002)};
    vdagent::CChildFrame& child = begin();
    EXPECT_FALSE(child.SearchNetwork());  // both requests wait past their time
    EXPECT_EQ(poster_.held.size(), 2u);
    poster_.runHeld();
    EXPECT_TRUE(activations().empty());
}

TEST_F(AutoConnect, ThePollStartsOneThreadInVendorModesOnly) {
    api_.reachable = {"Harbour"};
    api_.shared.clear();
    api_.own = {profile("Home", "Harbour", 0x2001), profile("Pier", "Quayside", 0x2002)};
    vdagent::CChildFrame& child = begin();
    child.OnTimer(vdagent::timer::kPoll);  // the poll starts the thread
    // Waits for the attempt to end before its results are read. Home links, so Pier isn't tried.
    child.joinConnection(false);
    EXPECT_EQ(api_.linkedSsid, "Harbour");
    EXPECT_EQ(activations(), (std::vector<std::string>{"ActiveProfile Home"}));
    EXPECT_TRUE(timers_.isArmed(vdagent::timer::kPoll));
}

TEST_F(AutoConnect, ControlModeZeroNeverStartsIt) {
    api_.controlMode = 0;
    api_.reachable = {"Harbour"};
    vdagent::CChildFrame& child = begin();
    for (int i = 0; i < 3; ++i) child.OnTimer(vdagent::timer::kPoll);
    child.joinConnection(false);
    EXPECT_TRUE(activations().empty());
    EXPECT_EQ(child.trayState(), 504u);
}

}  // namespace
