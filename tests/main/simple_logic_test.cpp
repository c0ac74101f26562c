// The simple-mode window's logic: the wheel's geometry and turns, the buttons' images, the shapes,
// the tooltips and the panel's content; and over the scripted library the symbols' connect flow,
// the search after an added profile, device removal, the panel during a search and the timers.
#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/kit/interrupt.h"
#include "app/main/monitoring_timers.h"
#include "app/main/simple_logic.h"
#include "app/main/simple_wheel.h"
#include "tests/main/manager_fakes.h"
#include "tests/support/machine.h"

namespace {

using namespace vdmain;
using maintest::entry;
using maintest::profile;
using vdkit::ButtonState;

// Geometry.

struct WheelCase {
    // The number of networks in the order and the position asked for as the first symbol, which
    // may lie outside the valid range.
    int length, first;
    std::vector<QPoint> shown;
    // The first position after clamping. It lies between 0 and length - 3, or is 0 when there are
    // fewer than three networks.
    int clamped;
    bool forward, back;
};

class Wheel : public testing::TestWithParam<WheelCase> {};

TEST_P(Wheel, PlacesTheSymbolsOnTheArcAndTheArrows) {
    const WheelCase& c = GetParam();
    const simple::WheelLayout layout = simple::layoutWheel(c.length, c.first, true);
    ASSERT_EQ(layout.shown, int(c.shown.size()));
    for (size_t k = 0; k < c.shown.size(); ++k) {
        EXPECT_EQ(layout.topLeft[k], c.shown[k]) << k;
        // A slot's position is its index in the order, so the slots count up from the clamped
        // first one.
        EXPECT_EQ(layout.position[k], c.clamped + int(k));
    }
    // Slots without a symbol hold -1, so no stale position is left for them.
    for (size_t k = c.shown.size(); k < 3; ++k) EXPECT_EQ(layout.position[k], -1);
    EXPECT_EQ(layout.first, c.clamped);
    EXPECT_EQ(layout.forward, c.forward);
    EXPECT_EQ(layout.back, c.back);
}

// With five networks the last possible start is 5 - 3 = 2, so a request for 9 becomes 2, and -3
// becomes 0. The forward arrow shows while first + 3 is below the length: 1 + 3 < 5 shows it and 2
// + 3 does not. The back arrow shows when first is above 0. One or two symbols have places of
// their own on the arc.
INSTANTIATE_TEST_SUITE_P(Counts, Wheel,
                         testing::Values(WheelCase{0, 0, {}, 0, false, false},
                                         WheelCase{1, 0, {{205, 139}}, 0, false, false},
                                         WheelCase{2, 0, {{150, 96}, {248, 195}}, 0, false, false},
                                         WheelCase{3, 0, {{116, 79}, {202, 135}, {261, 220}}, 0, false, false},
                                         WheelCase{5, 2, {{116, 79}, {202, 135}, {261, 220}}, 2, false, true},
                                         WheelCase{5, 1, {{116, 79}, {202, 135}, {261, 220}}, 1, true, true},
                                         WheelCase{5, 9, {{116, 79}, {202, 135}, {261, 220}}, 2, false, true},
                                         WheelCase{4, -3, {{116, 79}, {202, 135}, {261, 220}}, 0, true, false},
                                         WheelCase{2, 4, {{150, 96}, {248, 195}}, 0, false, false}));

TEST(Wheel, WithoutRelayoutHidesEverySymbolButKeepsTheArrowsOfTheRealLength) {
    // The symbols are hidden, but the arrows are still worked out from length 5 and start 2, so
    // back stays and forward does not.
    const simple::WheelLayout layout = simple::layoutWheel(5, 2, false);
    EXPECT_EQ(layout.shown, 0);
    EXPECT_EQ(layout.first, 2);
    EXPECT_EQ(layout.position, (std::array<int, 3>{-1, -1, -1}));
    EXPECT_FALSE(layout.forward);
    EXPECT_TRUE(layout.back);
}

TEST(Wheel, TurnsOnlyInsideTheOrderAndNeverInPlace) {
    struct Case {
        int target, first, length;
        bool turns;
    };
    // The target is the new first position. It must differ from the current one and lie between 0
    // and length - 3, so for a length of 5 the step to 2 turns and the step to 3 does not. With
    // three networks or fewer there is nowhere to turn.
    for (const Case& c : {Case{1, 0, 5, true}, Case{2, 1, 5, true}, Case{3, 2, 5, false}, Case{-1, 0, 5, false},
                          Case{0, 0, 5, false}, Case{1, 0, 3, false}, Case{0, 1, 4, true}, Case{1, 0, 2, false}})
        EXPECT_EQ(simple::canRevolve(c.target, c.first, c.length), c.turns) << c.target << " " << c.first;
}

TEST(Wheel, ATurnMovesFourSymbolsThreeDegreesAFrame) {
    // Turning forward from 2 takes the three visible symbols and the one that comes in, position 5
    // at 2 degrees. The symbols are 22 degrees apart.
    const simple::RevolveFrame forward0 = simple::revolveFrame(2, true, 0);
    EXPECT_EQ(forward0.position, (std::array<int, 4>{2, 3, 4, 5}));
    EXPECT_EQ(forward0.degrees, (std::array<int, 4>{68, 46, 24, 2}));
    // After seven frames each has moved 21 degrees, one short of its neighbour's place: position 3
    // has gone from 46 to 67 and comes to rest at 68 in the next layout.
    EXPECT_EQ(simple::revolveFrame(2, true, 7).degrees, (std::array<int, 4>{89, 67, 45, 23}));
    // Turning back adds the symbol before the first, position 1 at 90 degrees, and the angles fall
    // by three a frame.
    const simple::RevolveFrame back0 = simple::revolveFrame(2, false, 0);
    EXPECT_EQ(back0.position, (std::array<int, 4>{1, 2, 3, 4}));
    EXPECT_EQ(back0.degrees, (std::array<int, 4>{90, 68, 46, 24}));
    EXPECT_EQ(simple::revolveFrame(2, false, 7).degrees, (std::array<int, 4>{69, 47, 25, 3}));
}

TEST(Wheel, ALongLabelStartsAtTheSymbolsLeftEdgeAShortOneIsCentred) {
    // The second argument is the text's width. Up to 79 it is centred over the 80 wide symbol.
    // From 80 on the label gets a rectangle 250 wide that starts at the symbol's left edge, so it
    // can run on to the right.
    const simple::LabelPlace shortLabel = simple::labelPlace({116, 79}, 79);
    EXPECT_TRUE(shortLabel.centred);
    EXPECT_EQ(shortLabel.rect, QRect(116, 66, 80, 13));
    const simple::LabelPlace longLabel = simple::labelPlace({116, 79}, 80);
    EXPECT_FALSE(longLabel.centred);
    EXPECT_EQ(longLabel.rect, QRect(116, 66, 250, 13));
}

TEST(Wheel, TheConnectionLineRunsFromTheOwnPcToTheSymbol) {
    // The symbol at 45 degrees: its centre (245, 179) lies at atan2(171, 195) from (50, 350).
    const simple::ConnectionLine line = simple::connectionLine({205, 139});
    EXPECT_EQ(line.halo, QPoint(198, 132));
    EXPECT_EQ(line.dots.front(), QPoint(124, 284));
    EXPECT_EQ(line.dots.back(), QPoint(215, 204));
}

// Images and shapes.

TEST(Buttons, TakeTheImageOfTheirState) {
    struct Case {
        ButtonState state;
        int net, mine;
    };
    // Every state also has the weaker flags set, so the cases check the precedence: pressed wins
    // over disabled, disabled over hover, and hover over focus.
    const ButtonState pressedDisabled{true, true, true, true};
    const ButtonState disabledHover{false, true, true, true};
    const ButtonState hoverFocus{false, false, true, true};
    const ButtonState focus{false, false, false, true};
    // The network symbols use image 3 for disabled as well as for hover, while the own symbol has
    // a separate image 4 for disabled.
    for (const Case& c : {Case{pressedDisabled, 2, 2}, Case{disabledHover, 3, 4}, Case{hoverFocus, 3, 3},
                          Case{focus, 1, 1}, Case{ButtonState{}, 0, 0}}) {
        EXPECT_EQ(simple::netSymbolState(c.state), c.net);
        EXPECT_EQ(simple::mySymbolImage(c.state), c.mine);
        EXPECT_EQ(simple::viewToggleImage(c.state, false), c.net);
        // The second set of pictures follows the first in the same strip, four further on here and
        // five further on for the adapter state.
        EXPECT_EQ(simple::viewToggleImage(c.state, true), c.net + 4);
        EXPECT_EQ(simple::adapterStateImage(c.state, true), c.mine);
        EXPECT_EQ(simple::adapterStateImage(c.state, false), c.mine + 5);
    }
    // Four images for each symbol: 2 * 4 + 3 = 11.
    EXPECT_EQ(simple::netSymbolImage(2, 3), 11);
}

TEST(Buttons, TheOwnPcShowsTheAdaptorStatus) {
    EXPECT_EQ(simple::mySymbolPicture(AdaptorStatus::NoCard, true), 500u);
    EXPECT_EQ(simple::mySymbolPicture(AdaptorStatus::WaveOff, false), 501u);
    EXPECT_EQ(simple::mySymbolPicture(AdaptorStatus::LinkOff, false), 502u);
    // For a link the flag chooses between two pictures. LinkWarn below has none and gives 0.
    EXPECT_EQ(simple::mySymbolPicture(AdaptorStatus::LinkOn, true), 503u);
    EXPECT_EQ(simple::mySymbolPicture(AdaptorStatus::LinkOn, false), 504u);
    EXPECT_EQ(simple::mySymbolPicture(AdaptorStatus::LinkWarn, false), 0u);
}

TEST(Buttons, AProfilesIconNumberOutOfRangeTakesTheFirstPicture) {
    BASICPROFILE_INFO p = profile("Home", "Home", 4);
    const NETWORK_ENTRY adhoc = entry("Party", 0, 1);
    const NETWORK_ENTRY infra = entry("Cafe", 0, 0);
    // Icon numbers count from 0 and the pictures from 5001, so 2 is the last valid icon of three.
    p.icon = 2;
    EXPECT_EQ(simple::netSymbolPicture({nullptr, &p, 0}, 3), 5003u);
    p.icon = 3;
    EXPECT_EQ(simple::netSymbolPicture({nullptr, &p, 0}, 3), 5001u);
    // The largest unsigned value must also fall back to the first picture. It would pass a check
    // made on a signed number, where it is -1.
    p.icon = 0xFFFFFFFF;
    // With both a scan entry and a profile, the profile decides the picture. A network without one
    // is drawn by its mode.
    EXPECT_EQ(simple::netSymbolPicture({&infra, &p, 0}, 3), 5001u);
    EXPECT_EQ(simple::netSymbolPicture({&infra, nullptr, 0}, 3), 5201u);
    EXPECT_EQ(simple::netSymbolPicture({&adhoc, nullptr, 0}, 3), 5202u);
}

TEST(Shapes, TheWindowGrowsByTheBarBelowAndThePanelToTheRight) {
    // The bar adds 38 to the height and the panel 225 to the width, independently of each other.
    EXPECT_EQ(simple::windowSize(false, false), QSize(406, 431));
    EXPECT_EQ(simple::windowSize(true, false), QSize(406, 469));
    EXPECT_EQ(simple::windowSize(false, true), QSize(631, 431));
    EXPECT_EQ(simple::windowSize(true, true), QSize(631, 469));
    const QRegion plain = simple::windowRegion(false, false);
    EXPECT_FALSE(plain.contains(QPoint(0, 0)));  // a round corner
    EXPECT_TRUE(plain.contains(QPoint(7, 7)));
    // This point lies below the plain height of 431 but inside the 469 of the window with its bar.
    EXPECT_FALSE(plain.contains(QPoint(200, 450)));
    EXPECT_TRUE(simple::windowRegion(true, false).contains(QPoint(200, 450)));
}

TEST(Shapes, ThePanelRoundsOnlyItsRightCornersAndTheBarOnlyItsLowerRight) {
    // QRect's corner functions answer the last pixel inside the rectangle, so a corner missing
    // from the region means that it was really cut off.
    const QRect panel = simple::kPanelRect;
    const QRegion p = simple::panelRegion(panel);
    EXPECT_TRUE(p.contains(panel.topLeft()));
    EXPECT_TRUE(p.contains(panel.bottomLeft() - QPoint(0, 1)));
    EXPECT_FALSE(p.contains(panel.topRight()));
    EXPECT_FALSE(p.contains(panel.bottomRight()));
    const QRect bar = simple::kBarRect;
    const QRegion b = simple::barRegion(bar);
    EXPECT_TRUE(b.contains(bar.topLeft()));
    EXPECT_TRUE(b.contains(bar.topRight()));
    EXPECT_TRUE(b.contains(bar.bottomLeft()));
    EXPECT_FALSE(b.contains(bar.bottomRight()));
}

TEST(Shapes, TheLayoutKeepsTheOtherBitsOfShow) {
    // Bit 0x1 stands for the bar and bit 0x2 for the panel. Both are cleared before they are set
    // again, and the other bits pass through.
    EXPECT_EQ(simple::showWithPanels(0x80000003, false, false), 0x80000000u);
    EXPECT_EQ(simple::showWithPanels(0x20, true, false), 0x21u);
    EXPECT_EQ(simple::showWithPanels(0x20, false, true), 0x22u);
}

// Texts.

class Texts : public testing::Test {
protected:
    void SetUp() override {
        strings_.table = {{1120, "Personal"},   {1121, "Shared"},     {1122, "Other"},       {1124, "%1 in range"},
                          {1125, "No card"},    {1126, "Radio off"},  {1127, "Not linked"},  {1128, "Linked to %1"},
                          {1131, "%1, linked"}, {411, "Not linked."}, {4101, "Your network"}};
    }
    maintest::TableStrings strings_;
};

TEST_F(Texts, ASymbolsTooltipIsItsNameAndItsState) {
    // The name holds a %2 of its own. It must come out unchanged, so text put in for one
    // placeholder must not be searched for further ones.
    const BASICPROFILE_INFO p = profile("Home %2", "Home", 4);
    const NETWORK_ENTRY e = entry("Cafe", 0);
    // The second line is built in two steps: the owner's word goes into the text for the state, so
    // "Shared" in "%1 in range" gives "Shared in range". A profile out of range shows the owner's
    // word alone.
    EXPECT_EQ(simple::netSymbolTip(strings_, {&e, &p, 1}, true, false), "Home %2\nShared in range");
    EXPECT_EQ(simple::netSymbolTip(strings_, {&e, &p, 0}, true, true), "Home %2\nPersonal, linked");
    EXPECT_EQ(simple::netSymbolTip(strings_, {nullptr, &p, 0}, true, false), "Home %2\nPersonal");
    EXPECT_EQ(simple::netSymbolTip(strings_, {&e, nullptr, 0}, true, false), "Cafe\nOther in range");
    EXPECT_EQ(simple::netSymbolTip(strings_, {}, false, false), "");
    EXPECT_EQ(simple::mySymbolTip(strings_, AdaptorStatus::NoCard, "x", true, "PC"), "No card");
    EXPECT_EQ(simple::mySymbolTip(strings_, AdaptorStatus::LinkOn, "Home", true, "PC"), "Linked to Home");
    // Although the status is linked, there is no network name to put in, and the computer's name
    // is shown instead.
    EXPECT_EQ(simple::mySymbolTip(strings_, AdaptorStatus::LinkOn, "", false, "PC"), "PC");
}

// Over the scripted library.

struct ViewTrace final : SimpleModeView {
    // One shared list for several kinds of calls, so tests can compare their order across the bar,
    // the panel, the animation and the status line.
    std::vector<std::string> calls;
    simple::WheelLayout wheel;
    std::vector<simple::PanelContent> panel;
    std::vector<std::pair<uint32_t, int32_t>> timers;
    std::vector<int> results;
    uint32_t ipState = 0;
    bool problem = false;
    int turns = 0;

    void showWheel(const simple::WheelLayout& layout, const std::vector<int>&) override { wheel = layout; }
    void animateTurn(int, bool, const std::vector<int>&) override { ++turns; }
    void setStatusLine(const QString& text, bool) override { calls.push_back("status " + text.toStdString()); }
    void setTimer(uint32_t id, int32_t ms) override { timers.emplace_back(id, ms); }
    void setDeviceNotification(bool on) override { calls.push_back(on ? "notify on" : "notify off"); }
    void rollBar(bool show, bool) override { calls.push_back(show ? "bar down" : "bar up"); }
    void rollPanel(bool show, bool) override { calls.push_back(show ? "panel out" : "panel in"); }
    void applyShape(bool bar, bool panelShown) override {
        calls.push_back(std::string("shape ") + (bar ? "B" : "-") + (panelShown ? "P" : "-"));
    }
    void panelShowNetwork(int, bool) override {}
    void panelShowMessage(uint32_t text, uint32_t title) override {
        calls.push_back("panel message " + std::to_string(text) + " " + std::to_string(title));
    }
    std::function<void()> onRefreshStatus;  // runs inside the next status refresh
    uint32_t panelRefreshStatus() override {
        // The hook is taken out before it runs, so a status refresh that the hook itself sets off
        // does not run it again.
        if (auto hook = std::exchange(onRefreshStatus, nullptr)) hook();
        return ipState;
    }
    void setProblemMark(bool on) override { problem = on; }
    void updateBarButtons() override {}
    void beginAnimation(const SearchAnimation& a) override { calls.push_back("begin " + std::to_string(a.clipId)); }
    void endAnimation() override { calls.push_back("end"); }
    void redraw() override {}
    void setWaitCursor(bool) override {}
    void writeInfoReport() override { calls.push_back("report"); }
    void finish(int result) override { results.push_back(result); }
};

struct NoSettings final : ISimpleSettings {
    int options = 0;
    void RunOptions() override { ++options; }
    void StartupPassword() override {}
};

// The logic runs over a scripted library, with a view that records calls. Its workers are real
// threads that hand their results back through a queue, and the test's thread plays the window and
// runs that queue.
class SimpleLogic : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // With the one profile below these become the items 0 Home, joined, 1 Cafe and 2 Office.
        // Cafe is open and the other two are secured.
        rig_.api.networks = {entry("Home", 1, 0, -55), entry("Cafe", 0, 0, -60), entry("Office", 1, 0, -70)};
        rig_.api.personal = {profile("Home", "Home", 6)};
        rig_.api.personal[0].profileId = kHomeId;
        rig_.strings.table = {{2602, "Connect to %1?"},
                              {3000, "%1 networks"},
                              {3001, "Linked, %1 networks"},
                              {3006, "Added %1"},
                              {3010, "Searching"}};
        rig_.host.interrupted = true;  // a connect thread's wait for the link ends at once
        parts_.conn.adapters = {maintest::kAdapter};
        // The library's answers must be in place before this, because the model reads them here.
        rig_.start();
    }
    void TearDown() override {
        // The logic refers to the rig, the parts, the view and the queue, so it goes while they
        // and the machine still exist.
        logic_.reset();
        MachineTest::TearDown();
    }
    CSimpleModeLogic& logic() {
        // Built on first use, so a test can still change the networks and have them in the first
        // order. After that the order changes only when it is built again.
        if (!logic_) {
            logic_ = std::make_unique<CSimpleModeLogic>(SimpleParts{rig_.model, parts_.manager(), settings_,
                                                                    rig_.presenter, parts_.busy, interrupt_, rig_.log,
                                                                    [this](std::function<void()> call) {
                                                                        // Workers call this from their own threads, so the
                                                                        // queue is touched only under the lock.
                                                                        std::lock_guard guard(lock_);
                                                                        posted_.push_back(std::move(call));
                                                                    },
                                                                    2000, 30000},
                                                        view_);
            logic_->BuildNetworkOrder();
        }
        return *logic_;
    }
    // Runs the calls that the workers post until count of them have run (they post from their threads).
    void runPosted(size_t count) {
        // The limit is in real time, because the workers are real threads. It keeps a missing call
        // from hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        size_t ran = 0;
        while (ran < count && std::chrono::steady_clock::now() < deadline) {
            std::function<void()> call;
            {
                std::lock_guard guard(lock_);
                if (!posted_.empty()) {
                    // The call is taken out under the lock but run after the lock is released. A
                    // call that posts again would otherwise wait for a mutex its own thread holds.
                    call = std::move(posted_.front());
                    posted_.pop_front();
                }
            }
            if (call) {
                call();
                ++ran;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        // The loop stops at count, so this fails when too few calls arrive in time. Further calls
        // stay in the queue unnoticed.
        ASSERT_EQ(ran, count);
    }
    int indexOf(const char* name) const {
        for (int i = 0; i < rig_.model.GetItemCount(); ++i)
            if (rig_.model.GetItem(i).GetName() == name) return i;
        return -1;
    }
    bool applied(const std::string& name) const {
        for (const std::string& call : rig_.api.calls)
            if (call == "SetAppliedProfile 0 " + name) return true;
        return false;
    }

    static constexpr uint32_t kHomeId = 0x2001;
    maintest::ModelRig rig_;
    maintest::ManagerParts parts_{rig_};
    NoSettings settings_;
    vdkit::CInterrupt interrupt_;
    ViewTrace view_;
    std::mutex lock_;
    std::deque<std::function<void()>> posted_;
    // Declared last, so it is destroyed before everything it refers to.
    std::unique_ptr<CSimpleModeLogic> logic_;
};

TEST_F(SimpleLogic, ANetworkWithoutProfileGetsOneAndConnectsWithoutAsking) {
    BASICPROFILE_INFO made = profile("Office", "Office", 4);
    made.profileId = 0x3001;
    parts_.wizard.made = made;
    rig_.api.personal.push_back(made);  // what the wizard stores
    // Office is in range without a profile, so the wizard runs and the connect uses the profile it
    // made. No box is expected, since making the profile was already the user's decision.
    logic().ConnectFromSymbol(indexOf("Office"));
    EXPECT_EQ(parts_.wizard.runs.size(), 1u);
    EXPECT_TRUE(rig_.box.shown.empty());
    EXPECT_TRUE(applied("Office"));
    runPosted(4);  // the connect's animation, its texts and its end
    EXPECT_EQ(view_.calls.front(), "status Added Office");
}

TEST_F(SimpleLogic, ANetworkWithAProfileAsksFirst) {
    // One answer for each of the two connects: the first is refused and must apply nothing, the
    // second goes through.
    rig_.box.answers = {mb::kIdNo, mb::kIdYes};
    logic().ConnectFromSymbol(indexOf("Home"));
    ASSERT_EQ(rig_.box.shown.size(), 1u);
    EXPECT_EQ(rig_.box.shown[0].first, "Connect to Home?");
    EXPECT_FALSE(applied("Home"));
    logic().ConnectFromSymbol(indexOf("Home"));
    EXPECT_TRUE(applied("Home"));
    EXPECT_TRUE(parts_.wizard.runs.empty());
}

TEST_F(SimpleLogic, TheMenusConnectAsksOnlyForAnOpenNetwork) {
    rig_.box.answers = {mb::kIdNo};
    // Home is secured, so this connect shows no box and the prepared No stays unused. The open
    // Cafe below asks for it.
    logic().onSymbolCommand(simplecmd::kConnect, indexOf("Home"), false);
    EXPECT_TRUE(rig_.box.shown.empty());
    EXPECT_TRUE(applied("Home"));
    BASICPROFILE_INFO cafe = profile("Cafe", "Cafe", 1);
    cafe.profileId = 0x3002;
    rig_.api.personal.push_back(cafe);
    rig_.model.Refresh();
    logic().onSymbolCommand(simplecmd::kConnect, indexOf("Cafe"), false);
    EXPECT_EQ(rig_.box.shown.size(), 1u);
    EXPECT_FALSE(applied("Cafe"));
}

TEST_F(SimpleLogic, TheSearchAfterAnAddedProfileTurnsTheWheelToIt) {
    // Five networks; the new profile's network sorts to position 3 (profiles after the linked one).
    rig_.api.networks.push_back(entry("Lab", 1));
    rig_.api.networks.push_back(entry("Zoo", 1));
    rig_.model.Refresh();
    BASICPROFILE_INFO made = profile("Zoo", "Zoo", 4);
    made.profileId = 0x3005;
    parts_.wizard.made = made;
    // Starts at the last possible position, so that the turn to the new profile can be seen.
    logic().setFirst(2);
    logic().onSymbolCommand(simplecmd::kAdd, indexOf("Zoo"), false);
    rig_.api.personal.push_back(made);
    runPosted(4);  // begin, texts, end of the search, then the turn
    EXPECT_EQ(logic().order()[size_t(logic().FindProfilePosition(0x3005))], indexOf("Zoo"));
    // The last possible start is 5 - 3 = 2. Home and Zoo are the networks with a profile and none
    // is linked, so Zoo stands at position 1 and the wheel goes from 2 to min(1, 2) = 1.
    EXPECT_EQ(logic().first(), std::min(logic().FindProfilePosition(0x3005), 2));
    EXPECT_EQ(logic().FindProfilePosition(0x3005), 1);
    EXPECT_EQ(logic().first(), 1);
}

TEST_F(SimpleLogic, ASearchShowsItsMessageInTheVisiblePanel) {
    // The search puts its message into the panel only while it is visible. The calls made by
    // opening it are then dropped from the record.
    logic().ShowInfoPanel(indexOf("Home"), false);
    view_.calls.clear();
    logic().StartNetSearch(0);
    runPosted(3);  // begin, the panel and the status, the end
    EXPECT_EQ(view_.calls, (std::vector<std::string>{"begin 289", "panel message 410 0", "status Searching", "end",
                                                     "status 3 networks", "status 3 networks"}));
}

TEST_F(SimpleLogic, TurnsAreRefusedWhileAWorkerHoldsThePendingMark) {
    // A fourth network is needed, since a wheel of three cannot turn at all. Position 1 is then a
    // valid target, and only the pending mark can refuse it.
    rig_.api.networks.push_back(entry("Lab", 1));
    rig_.model.Refresh();
    logic().BuildNetworkOrder();
    parts_.busy.SetPending();
    logic().RevolveTo(1);
    EXPECT_EQ(view_.turns, 0);
    parts_.busy.ClearPending();
    // A notch of 120 moves one position forward and -120 one back. The last start is 4 - 3 = 1, so
    // the second notch forward turns nothing and the count ends at 2.
    logic().onMouseWheel(120);
    EXPECT_EQ(view_.turns, 1);
    EXPECT_EQ(logic().first(), 1);
    logic().onMouseWheel(120);  // already at the end
    EXPECT_EQ(logic().first(), 1);
    logic().onMouseWheel(-120);
    EXPECT_EQ(logic().first(), 0);
    EXPECT_EQ(view_.turns, 2);
}

TEST_F(SimpleLogic, ARemovedAdapterEndsInNoCardAndASearchWhenTheBusySectionEnds) {
    logic().setFirst(1);
    rig_.api.present = 0;
    logic().onDeviceRemoved();
    EXPECT_EQ(rig_.model.GetStatus(), AdaptorStatus::NoCard);
    EXPECT_EQ(logic().first(), 0);
    EXPECT_EQ(view_.calls.back(), "notify off");
    // The search is not started inside the removal. It is left as posted work and runs when that
    // work is carried out.
    parts_.runPosted();
    EXPECT_EQ(parts_.monitored.trace.back(), 's');
}

TEST_F(SimpleLogic, ASuspendDuringALinkCheckStopsMonitoringWhenTheCheckEnds) {
    // The suspend arrives inside the check, as a message pumped there would.
    view_.onRefreshStatus = [this] { logic().onSuspend(4); };
    logic().onTimer(MonitoringTimers::kLinkCheck);
    // The check must not start the timers again when it ends. If it ignored the suspend,
    // monitoring would go on through the sleep.
    EXPECT_EQ(logic().timerStatus(), CMonitorState::Status::Idle);
    EXPECT_EQ(view_.calls.back(), "notify off");
    EXPECT_EQ(view_.timers.back(), (std::pair<uint32_t, int32_t>{MonitoringTimers::kFullRefresh, 0}));
}

TEST_F(SimpleLogic, TheBarAndThePanelChangeTheShapeAndTheSavedLayout) {
    logic().ShowButtonBar(true);
    logic().ShowInfoPanel(-1, true);
    // The other bits are kept, and the bar and the panel add 1 and 2.
    EXPECT_EQ(logic().SaveLayout(0x80000000), 0x80000003u);
    logic().onSymbolCommand(simplecmd::kDetails, -1, true);  // hides the visible panel
    logic().onCommand(simplecmd::kViewToggle);
    EXPECT_EQ(logic().SaveLayout(0x80000003), 0x80000000u);
    // When something opens the window's shape grows first and then the part rolls out. When it
    // closes the part rolls in first and then the shape shrinks. In the other order the moving
    // part would lie outside the window and be cut off.
    EXPECT_EQ(view_.calls, (std::vector<std::string>{"shape B-", "bar down", "shape BP", "panel out", "panel in",
                                                     "shape B-", "bar up", "shape --"}));
}

TEST_F(SimpleLogic, TheRadioTellsItsOutcomeInTheStatusLine) {
    rig_.strings.table[3003] = "Radio off";
    rig_.strings.table[3004] = "Radio on";
    rig_.strings.table[3005] = "Off failed";
    rig_.strings.table[3007] = "On failed";
    rig_.strings.table[2571] = "Switch it on";
    // The answer is false when the switch succeeded, in both directions, and true when it failed.
    EXPECT_FALSE(logic().SetRadio(false));
    EXPECT_EQ(logic().statusText(), "Radio off");
    EXPECT_FALSE(logic().SetRadio(true));
    EXPECT_EQ(logic().statusText(), "Radio on");
    EXPECT_TRUE(rig_.box.shown.empty());
    // The hardware switch is off: switching on fails, the status line says so, and the box tells why.
    logic().SetRadio(false);
    rig_.api.radioHw = 0;
    // The model's own SetRadio answers 0 with the hardware switch off, so the logic has to notice
    // from the radio's state that nothing was switched on.
    EXPECT_TRUE(logic().SetRadio(true));
    // Only the start is compared, since more text may follow the message.
    EXPECT_TRUE(logic().statusText().startsWith("On failed"));
    ASSERT_EQ(rig_.box.shown.size(), 1u);
    EXPECT_EQ(rig_.box.shown[0].first, "Switch it on");
    // Switching off fails: the radio stays usable.
    rig_.api.radioHw = 1;
    // Brings the radio back on first, so that the failing switch below really has something to
    // switch off.
    logic().SetRadio(true);
    rig_.api.radioChangeResult = vdlan::kErrVendorCall;
    EXPECT_TRUE(logic().SetRadio(false));
    EXPECT_TRUE(logic().statusText().startsWith("Off failed"));
}

TEST_F(SimpleLogic, OnlyADeletionThatHappenedMovesTheWheelAndSearches) {
    rig_.strings.table[2545] = "Delete %1?";
    rig_.strings.table[3002] = "Deleted %1";
    rig_.strings.table[3203] = "Delete failed";
    parts_.conn.deleteResult = vdlan::kErrVendorCall;
    // The second answer is for the box that reports the failed deletion.
    rig_.box.answers = {mb::kIdYes, mb::kIdOk};
    logic().setFirst(2);
    EXPECT_FALSE(logic().DeleteNetworkProfile(indexOf("Home")));
    // The wheel stays where it was, since nothing was removed.
    EXPECT_EQ(logic().first(), 2);
    parts_.conn.deleteResult = 0;
    rig_.box.answers = {mb::kIdYes};
    EXPECT_TRUE(logic().DeleteNetworkProfile(indexOf("Home")));
    EXPECT_EQ(logic().first(), 0);  // three items: the wheel cannot start later
    // The successful deletion starts a search, whose calls are run here. The status about the
    // deletion must be among the recorded ones.
    runPosted(3);
    EXPECT_NE(std::find(view_.calls.begin(), view_.calls.end(), "status Deleted Home"), view_.calls.end());
}

TEST_F(SimpleLogic, CloseAndListModeEndTheWindowWithTheirResults) {
    logic().onCommand(simplecmd::kListMode);
    logic().onCommand(simplecmd::kClose);
    // List mode ends the window with -1 and closing ends it with 2, so the caller can tell whether
    // to open the other view.
    EXPECT_EQ(view_.results, (std::vector<int>{-1, 2}));
}

TEST_F(SimpleLogic, ThePanelShowsANetworkOrWhyItCannot) {
    const int home = indexOf("Home");
    // Without a network the flag decides: set, the panel says that nothing is linked, and clear,
    // it stays empty.
    const simple::PanelContent linkedNone = simple::panelNetwork(rig_.model, rig_.strings, -1, true);
    EXPECT_EQ(linkedNone.message, 411u);
    EXPECT_FALSE(linkedNone.details);
    EXPECT_EQ(simple::panelNetwork(rig_.model, rig_.strings, -1, false), simple::PanelContent{});
    const simple::PanelContent network = simple::panelNetwork(rig_.model, rig_.strings, home, false);
    EXPECT_EQ(network.title, "Home");
    EXPECT_TRUE(network.details);
    EXPECT_EQ(network.message, 0u);
}

}  // namespace
