// The notifier popup: its slide arithmetic, states and edges, its window on a small skin.
#include <QApplication>
#include <QTest>

#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "agent/sync/taskbar_notifier.h"
#include "platform/registry/registry.h"
#include "tests/support/machine.h"
#include "tests/support/sim_machine.h"

namespace {

using namespace vdagent;

// Timers that the test fires by hand; each firing is counted with the delay it was armed with.
class HandTimers : public INotifierTimers {
public:
    // Arming an id again replaces its delay, so each id has at most one entry, as with a real
    // timer. The tests read this map to see which timers run, and also write to it.
    void setTimer(uint32_t id, uint32_t milliseconds) override { armed[id] = milliseconds; }
    void killTimer(uint32_t id) override { armed.erase(id); }
    std::map<uint32_t, uint32_t> armed;
};

constexpr int kScreenWidth = 1024;
// The rectangles are left, top, right, bottom. The bottom and top bars are 30 pixels high, and the
// right one is 40 wide, from 984 to 1024.
constexpr ScreenRect kBottomBar{0, 738, 1024, 768}, kTopBar{0, 0, 1024, 30}, kRightBar{984, 0, 1024, 768};

class Animation : public testing::Test {
protected:
    // Popup() refuses to show anything until a skin size is set, so each test starts with a popup
    // of 200 by 100.
    Animation() { animation_.setSkinSize(200, 100); }
    // Fires timer id while it stays armed; the number of firings and their delays.
    struct Run {
        int steps = 0;
        std::vector<uint32_t> delays;
    };
    Run fire(uint32_t id) {
        Run run;
        // The animation itself ends the loop by killing or leaving its timer. The limit of 10000
        // turns a timer that is never killed into a failed step count instead of an endless test.
        while (timers_.armed.count(id) && run.steps < 10000) {
            // The delay is read before OnTimer(), which may erase the entry.
            run.delays.push_back(timers_.armed[id]);
            ++run.steps;
            animation_.OnTimer(id);
        }
        return run;
    }
    // The timers and the list of places come before animation_, because members are built in this
    // order and animation_ is handed both.
    HandTimers timers_;
    std::vector<PopupPlace> places_;
    CNotifierAnimation animation_{timers_, [this](const PopupPlace& p) { places_.push_back(p); }};
};

TEST_F(Animation, AppearsStaysAndHidesInTheirSteps) {
    // The last three arguments are the times to appear, stay and hide in milliseconds: 500, 15000
    // and 1000.
    ASSERT_TRUE(animation_.Popup(kBottomBar, kScreenWidth, 500, 15000, 1000));
    EXPECT_EQ(animation_.edge(), TaskbarEdge::Bottom);
    // The popup is placed at once with no height. It sits 2 pixels in from the right of the screen
    // and 2 above the bar, at x 822 and y 736.
    EXPECT_EQ(places_.back(), (PopupPlace{1024 - 200 - 2, 738 - 2, 200, 0}));

    const Run appear = fire(INotifierTimers::kAppear);
    // 500 ms at 10 ms a step gives 50 steps, and 100 pixels over 50 steps gives 2 pixels each. The
    // stay timer is armed by the last of these steps.
    EXPECT_EQ(appear.steps, 50);
    EXPECT_EQ(appear.delays, std::vector<uint32_t>(50, 10));
    EXPECT_EQ(animation_.appear().increment, 2);
    EXPECT_EQ(places_.back(), (PopupPlace{822, 636, 200, 100}));  // grown upward from the bar
    EXPECT_EQ(animation_.state(), NotifierState::Staying);
    EXPECT_EQ(timers_.armed.at(INotifierTimers::kStay), 15000u);

    // One firing ends the stay: its timer is killed and the hide timer is armed in its place.
    animation_.OnTimer(INotifierTimers::kStay);
    EXPECT_FALSE(timers_.armed.count(INotifierTimers::kStay));
    const Run hide = fire(INotifierTimers::kHide);
    // 1000 ms at 10 ms a step gives 100 steps of 1 pixel, so hiding runs at its own pace and not
    // at that of appearing.
    EXPECT_EQ(hide.steps, 100);
    EXPECT_EQ(hide.delays, std::vector<uint32_t>(100, 10));
    EXPECT_EQ(places_.back().height, 0);
    EXPECT_EQ(places_.back().y, 736);
    // Hiding is also the state at rest. Nothing tells a popup that is sliding away from one that
    // has gone, except the armed timer and the shown size.
    EXPECT_EQ(animation_.state(), NotifierState::Hiding);
}

// The time divided by the step time gives the number of steps, and the dimension divided by that
// number gives the pixels per step. 500 ms at 10 ms is 50 steps, so 100 pixels move 2 at a time.
// With 5000 ms there would be 500 steps for 100 pixels, so the steps are held at 100 and the delay
// grows to 5000 / 100 = 50 ms.
TEST(SlideSteps, Arithmetic) {
    struct Case {
        uint32_t ms, step;
        int dimension;
        SlideSteps expected;
    };
    for (const Case& c :
         {Case{500, 10, 100, {10, 2}}, Case{1000, 10, 100, {10, 1}}, Case{5, 10, 100, {10, 100}},  // one step
          Case{10, 10, 100, {10, 100}},   // not above the step time: one step
          Case{5000, 10, 100, {50, 1}},   // no more steps than pixels
          Case{500, 50, 100, {50, 10}},   // the slower step time
          Case{500, 10, 0, {500, 1}}}) {  // nothing to animate: still one step, no division by 0
        const SlideSteps s = slideSteps(c.ms, c.step, c.dimension);
        EXPECT_EQ(s.delay, c.expected.delay) << c.ms << "/" << c.dimension;
        EXPECT_EQ(s.increment, c.expected.increment) << c.ms << "/" << c.dimension;
    }
}

TEST(TaskbarEdge, FromTheBarsRectangle) {
    EXPECT_EQ(edgeOf(kBottomBar, kScreenWidth), TaskbarEdge::Bottom);
    EXPECT_EQ(edgeOf(kTopBar, kScreenWidth), TaskbarEdge::Top);
    EXPECT_EQ(edgeOf(kRightBar, kScreenWidth), TaskbarEdge::Right);
    // Left and top bars both start at 0, 0, so the corner alone cannot decide. The far side does:
    // this bar ends at x 40, while the top bar reaches the full width of 1024.
    EXPECT_EQ(edgeOf({0, 0, 40, 768}, kScreenWidth), TaskbarEdge::Left);
    // The bar starts 15 pixels in and ends 14 short of the screen's width, yet still counts as one
    // that spans it.
    EXPECT_EQ(edgeOf({15, 750, 1010, 768}, kScreenWidth), TaskbarEdge::Bottom);  // within 20 pixels
}

TEST_F(Animation, TopBarGrowsDownwardAtTheRight) {
    ASSERT_TRUE(animation_.Popup(kTopBar, kScreenWidth, 5, 1000, 5));
    EXPECT_EQ(animation_.edge(), TaskbarEdge::Top);
    // Here y is the lower side of the bar, 30, without the gap of 2 pixels used at the bottom. It
    // stays fixed while the height grows.
    EXPECT_EQ(places_.back(), (PopupPlace{822, 30, 200, 0}));
    // 5 ms is not above the step time of 10 ms, so a single firing covers all 100 pixels. Other
    // tests use 5 ms for the same reason.
    EXPECT_EQ(fire(INotifierTimers::kAppear).steps, 1);
    EXPECT_EQ(places_.back(), (PopupPlace{822, 30, 200, 100}));
}

TEST_F(Animation, RightBarGrowsLeftward) {
    ASSERT_TRUE(animation_.Popup(kRightBar, kScreenWidth, 100, 1000, 100));
    // Beside a vertical bar the width grows instead of the height. The popup starts at 984 - 2 =
    // 982 with no width, and its top is 768 - 100 - 2 = 666. As it widens to 200, x falls to 782.
    EXPECT_EQ(places_.back(), (PopupPlace{982, 666, 0, 100}));
    fire(INotifierTimers::kAppear);
    EXPECT_EQ(places_.back(), (PopupPlace{782, 666, 200, 100}));
}

TEST_F(Animation, SecondPopupWhileStayingRestartsTheStay) {
    ASSERT_TRUE(animation_.Popup(kBottomBar, kScreenWidth, 5, 15000, 5));
    fire(INotifierTimers::kAppear);
    const size_t placed = places_.size();
    // The value 1 is written past the animation, so only a new setTimer() call from Popup() can
    // bring 15000 back.
    timers_.armed[INotifierTimers::kStay] = 1;  // as if partly run
    ASSERT_TRUE(animation_.Popup(kBottomBar, kScreenWidth, 5, 15000, 5));
    EXPECT_EQ(timers_.armed.at(INotifierTimers::kStay), 15000u);
    EXPECT_EQ(places_.size(), placed);  // it does not move
    EXPECT_EQ(animation_.state(), NotifierState::Staying);
}

TEST_F(Animation, HidingPathAndThePopupAfterIt) {
    ASSERT_TRUE(animation_.Popup(kBottomBar, kScreenWidth, 500, 15000, 1000));
    // One step of 2 pixels is shown before the hiding starts.
    animation_.OnTimer(INotifierTimers::kAppear);
    animation_.StartHiding();  // while appearing
    EXPECT_FALSE(timers_.armed.count(INotifierTimers::kAppear));
    // Hiding begins from the height reached and not from the full 100 pixels. Its increment comes
    // from its own time, 1000 ms, so 2 pixels take 2 steps.
    EXPECT_EQ(fire(INotifierTimers::kHide).steps, 2);  // the 2 pixels shown, 1 a step
    EXPECT_EQ(animation_.state(), NotifierState::Hiding);
    animation_.StartHiding();  // hidden already: nothing
    EXPECT_TRUE(timers_.armed.empty());

    ASSERT_TRUE(animation_.Popup(kBottomBar, kScreenWidth, 500, 15000, 1000));
    // A popup asked for in the Hiding state skips the slide and goes straight to Staying. Its y is
    // 738 - 100 = 638, not the 636 at which a slide from the same bar ends.
    EXPECT_EQ(places_.back(), (PopupPlace{822, 638, 200, 100}));  // at full size at once
    EXPECT_EQ(animation_.state(), NotifierState::Staying);
    EXPECT_EQ(timers_.armed.at(INotifierTimers::kStay), 15000u);
}

// No skin size is set here. Popup() has to fail before it places the window or arms a timer, so a
// caller can rely on false meaning that nothing was started.
TEST(AnimationWithoutSkin, ShowsNothing) {
    HandTimers timers;
    int placed = 0;
    CNotifierAnimation animation(timers, [&](const PopupPlace&) { ++placed; });
    EXPECT_FALSE(animation.Popup(kBottomBar, kScreenWidth, 500, 15000, 1000));
    EXPECT_EQ(placed, 0);
    EXPECT_TRUE(timers.armed.empty());
}

TEST(Panel, FromTheScreensGeometry) {
    const QRect screen(0, 0, 1024, 768);
    // The bar is the strip of the screen that the available area leaves free. QRect takes a width
    // and a height, while ScreenRect holds right and bottom: an area of height 738 from y 0 leaves
    // 738 to 768.
    EXPECT_EQ(taskbarOf(screen, QRect(0, 0, 1024, 738)), (ScreenRect{0, 738, 1024, 768}));
    EXPECT_EQ(taskbarOf(screen, QRect(0, 30, 1024, 738)), (ScreenRect{0, 0, 1024, 30}));
    EXPECT_EQ(taskbarOf(screen, QRect(40, 0, 984, 768)), (ScreenRect{0, 0, 40, 768}));
    // Unknown: a bar of no height at the bottom, so the popup comes up at the bottom right.
    const ScreenRect unknown = taskbarOf(screen, screen);
    EXPECT_EQ(unknown, (ScreenRect{0, 768, 1024, 768}));
    EXPECT_EQ(edgeOf(unknown, 1024), TaskbarEdge::Bottom);
}

// The window on the package's skin.
class NotifierWindow : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(vdtest::vdsim({"init", machine().string()}), 0);
        ASSERT_TRUE(package_.isOpen());
        notifier_ = std::make_unique<CTaskbarNotifier>(package_);
        // A fixed bar keeps the window's place independent of the desktop that the test runs on.
        notifier_->setTaskbar([] { return kBottomBar; });
    }
    void TearDown() override {
        // The window is destroyed before the base class takes the machine down.
        notifier_.reset();
        MachineTest::TearDown();
    }
    vdkit::ResourcePackage package_{VDTEST_PROGRAM_DIR "/VdlanRes.rcc"};
    std::unique_ptr<CTaskbarNotifier> notifier_;
};

TEST_F(NotifierWindow, SkinCutsTheCornersAndPlacesTheControls) {
    EXPECT_FALSE(notifier_->Popup("no skin yet", 500, 15000, 1000));
    // 255, 0, 255 is the colour that counts as transparent. Skin pixels of that colour are left
    // out of the window's mask, as the corner checks below show.
    ASSERT_TRUE(notifier_->LoadSkinBitmap(CTaskbarNotifier::kSkinBitmap, 255, 0, 255));
    const QImage& skin = notifier_->skin();
    const QRegion outline = notifier_->mask();
    EXPECT_FALSE(outline.contains(QPoint(0, 0)));
    EXPECT_FALSE(outline.contains(QPoint(skin.width() - 1, skin.height() - 1)));
    EXPECT_TRUE(outline.contains(QPoint(skin.width() / 2, skin.height() / 2)));
    // The middle of the left side belongs to the window, so the cut is limited to the corners and
    // does not trim the whole border.
    EXPECT_TRUE(outline.contains(QPoint(0, skin.height() / 2)));

    ASSERT_TRUE(notifier_->Popup("The radio is off.", 5, 15000, 5));
    const int w = skin.width(), h = skin.height();
    EXPECT_EQ(notifier_->checkBox()->pos(), QPoint(15, h - 50));
    // Each button of 99 pixels is centred in its half of the skin. With a width of 400 the offset
    // is (400 - 198) / 4 = 50, so the buttons start at 50 and 250.
    EXPECT_EQ(notifier_->helpButton()->geometry(), QRect((w - 198) / 4, h - 30, 99, 22));
    EXPECT_EQ(notifier_->closeButton()->geometry(), QRect((w - 198) / 4 + w / 2, h - 30, 99, 22));
    EXPECT_EQ(notifier_->checkBox()->text(), package_.string(61209));
    EXPECT_EQ(notifier_->helpButton()->objectName(), "102");
}

TEST_F(NotifierWindow, TickingTheBoxDisablesLaterPopups) {
    ASSERT_TRUE(notifier_->LoadSkinBitmap(CTaskbarNotifier::kSkinBitmap, 255, 0, 255));
    EXPECT_TRUE(IsNotifierEnabled());
    ASSERT_TRUE(notifier_->Popup("The radio is off.", 5, 15000, 5));
    // This window runs on real timers, so the event loop has to turn for the slide of 5 ms to
    // happen before the click.
    QTest::qWait(50);
    notifier_->checkBox()->click();
    EXPECT_FALSE(IsNotifierEnabled());
    uint32_t value = 0;
    platform::registry::Key key;
    ASSERT_EQ(platform::registry::Key::open(platform::registry::Hive::CurrentUser,
                                            "Software\\KORVINE\\Veradynite\\V2.0", platform::registry::Access::Read,
                                            key),
              platform::kErrorSuccess);
    ASSERT_EQ(key.readDword("DisableNotifier", value), platform::kErrorSuccess);
    // The stored value is the reverse of IsNotifierEnabled(): 1 means disabled. It is read from
    // the user's registry to show that the click was saved and not just kept in the window.
    EXPECT_EQ(value, 1u);
    EXPECT_NE(notifier_->animation().state(), NotifierState::Hiding);  // goes on showing
    notifier_->checkBox()->click();
    EXPECT_TRUE(IsNotifierEnabled());
}

TEST_F(NotifierWindow, HelpAndCloseStartTheHiding) {
    ASSERT_TRUE(notifier_->LoadSkinBitmap(CTaskbarNotifier::kSkinBitmap, 255, 0, 255));
    QString topic;
    notifier_->setHelp([&](const QString& t) { topic = t; });
    for (auto* button : {notifier_->helpButton(), notifier_->closeButton()}) {
        ASSERT_TRUE(notifier_->Popup("The radio is off.", 5, 15000, 5));
        // The timer routines are called by hand because no event loop runs here. One call is
        // enough for a slide of 5 ms, both for appearing and for hiding.
        notifier_->animation().OnTimer(INotifierTimers::kAppear);
        ASSERT_EQ(notifier_->animation().state(), NotifierState::Staying);
        button->click();
        notifier_->animation().OnTimer(INotifierTimers::kHide);
        EXPECT_EQ(notifier_->animation().state(), NotifierState::Hiding) << button->objectName().toStdString();
    }
    // The topic is set through the callback given to setHelp(), and it is checked after both
    // buttons have been clicked.
    EXPECT_EQ(topic, "::/Basic/Radio.htm");
}

}  // namespace
