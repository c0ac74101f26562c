// Waits under the animation dialog: the owner disabled and given back, threads that join a
// running wait, a search that comes while a wait is finishing, the interrupt, and the widget.
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/kit/interrupt.h"
#include "app/kit/ui_post.h"
#include "app/main/animation_dialog.h"
#include "app/main/animation_widget.h"
#include "app/main/busy_section.h"
#include "common/log_file.h"

namespace {

using namespace vdmain;

class FakeOwner : public AnimationOwner {
public:
    bool exists() const override { return exists_; }
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool on) override { enabled = on; }
    void activateIfNoneActive() override { ++activated; }
    bool exists_ = true;
    bool enabled = true;
    int activated = 0;
};

// What the views of all dialogs showed.
struct ViewLog {
    std::function<void()> onOpen;  // runs as the dialog shows, before its wait
    std::vector<unsigned> opened;
    bool open = false;
    int alive = 0;
};

class FakeView : public AnimationView {
public:
    explicit FakeView(ViewLog& log) : log_(log) { ++log_.alive; }
    ~FakeView() override { --log_.alive; }
    void openClip(unsigned clipId) override {
        if (log_.onOpen) log_.onOpen();
        log_.opened.push_back(clipId);
        log_.open = true;
    }
    void closeClip() override { log_.open = false; }

private:
    ViewLog& log_;
};

class AnimationWait : public testing::Test {
protected:
    FakeOwner owner_;
    ViewLog view_;
    vdkit::CInterrupt interrupt_;
    CLogFile log_;
    QObject context_;
    std::vector<std::string> rebuilds_;  // what each rebuild saw
    std::function<void()> onRebuild_;
    CAnimationRunner runner_{owner_,
                             [this] { return std::make_unique<FakeView>(view_); },
                             interrupt_,
                             log_,
                             vdkit::postTo(&context_),
                             [this] {
                                 rebuilds_.push_back(std::string(owner_.enabled ? "enabled" : "disabled") +
                                                     (view_.open ? ",open" : ",closed"));
                                 if (onRebuild_) onRebuild_();
                             }};
    std::function<void(std::function<void()>)> post_ = vdkit::postTo(&context_);

    void pumpUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

TEST_F(AnimationWait, DisablesTheOwnerAndGivesItBackAfterTheRebuild) {
    std::atomic<bool> ran{false};
    runner_.run({294, [&] { ran = true; }});
    EXPECT_TRUE(ran);
    EXPECT_EQ(view_.opened, std::vector<unsigned>{294});
    EXPECT_EQ(rebuilds_, std::vector<std::string>{"disabled,open"});  // views rebuilt under the dialog
    EXPECT_TRUE(owner_.enabled);
    EXPECT_FALSE(view_.open);
    EXPECT_EQ(owner_.activated, 1);
    EXPECT_EQ(view_.alive, 0);  // the dialog and its widget went after the close
    EXPECT_EQ(runner_.state(), CAnimationRunner::State::Idle);
}

// The connect thread's status text reaches the frame before the views are rebuilt, also when the
// thread ended before the wait pumped once.
TEST_F(AnimationWait, ResultsPostedByTheWorkersComeBeforeTheRebuild) {
    std::vector<std::string> order;
    std::atomic<bool> posted{false};
    onRebuild_ = [&] { order.push_back("rebuild"); };
    view_.onOpen = [&] {  // the worker is done before the wait begins
        while (!posted) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    runner_.run({293, [&] {
                     post_([&] { order.push_back("result"); });
                     posted = true;
                 }});
    EXPECT_EQ(order, (std::vector<std::string>{"result", "rebuild"}));
}

TEST_F(AnimationWait, AnOwnerDisabledBeforeStaysDisabled) {
    owner_.enabled = false;
    runner_.run({293, [] {}});
    EXPECT_FALSE(owner_.enabled);
}

TEST_F(AnimationWait, OwnerGoneDuringTheWaitRebuildsNothing) {
    runner_.run({293, [&] { post_([&] { owner_.exists_ = false; }); }});
    EXPECT_TRUE(rebuilds_.empty());
    EXPECT_FALSE(view_.open);
    EXPECT_EQ(runner_.state(), CAnimationRunner::State::Idle);
}

// A search started while a wait pumps (timer 1's link check) joins that wait; its thread finds
// the pending mark set and quits.
TEST_F(AnimationWait, SecondSearchJoinsTheRunningWaitAndQuits) {
    CBusyLock busy([]() -> MonitoredWindow* { return nullptr; }, [](std::function<void()>) {});
    const WorkerContext context{busy, interrupt_, log_};
    std::vector<int> results;
    std::atomic<bool> firstMayEnd{false};
    bool nestedReturnedWhileWaiting = false;
    const auto second = [&] {
        const SearchOutcome outcome = runNetSearch(context, 0);
        post_([&, outcome] { results.push_back(outcome.result); });
        firstMayEnd = true;
    };
    const auto first = [&] {
        const SearchOutcome outcome = runNetSearch(context, 0);
        post_([&, outcome] { results.push_back(outcome.result); });
        post_([&] {
            runner_.run({294, second});
            nestedReturnedWhileWaiting = runner_.state() == CAnimationRunner::State::Waiting;
        });
        while (!firstMayEnd) std::this_thread::yield();
    };
    runner_.run({294, first});
    QCoreApplication::processEvents();
    EXPECT_TRUE(nestedReturnedWhileWaiting);
    EXPECT_EQ(view_.opened.size(), 1u);  // one dialog for both
    EXPECT_EQ(rebuilds_.size(), 1u);
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<int>{-1, 0}));
}

// A search that the rebuild at the end of a wait starts (a box in the refresh, a timer) is
// queued and runs under a dialog of its own once the first has closed.
TEST_F(AnimationWait, SearchDuringTheFinishingWaitIsQueuedNotLost) {
    std::atomic<bool> secondRan{false};
    bool secondStartedEarly = false;
    size_t queuedDuringRebuild = 0;
    onRebuild_ = [&] {
        if (rebuilds_.size() != 1) return;
        runner_.run({294, [&] { secondRan = true; }});
        queuedDuringRebuild = runner_.queued();
        secondStartedEarly = secondRan;
    };
    runner_.run({293, [] {}});
    EXPECT_EQ(queuedDuringRebuild, 1u);
    EXPECT_FALSE(secondStartedEarly);
    EXPECT_EQ(runner_.state(), CAnimationRunner::State::Idle);
    pumpUntil([&] { return rebuilds_.size() == 2; });
    EXPECT_TRUE(secondRan);
    EXPECT_EQ(view_.opened, (std::vector<unsigned>{293, 294}));
    EXPECT_EQ(rebuilds_, (std::vector<std::string>{"disabled,open", "disabled,open"}));
    EXPECT_TRUE(owner_.enabled);
    EXPECT_EQ(runner_.queued(), 0u);
}

// Shut-down while workers wait long (a connect wait, a minimum time): every wait ends and every
// worker is joined before the call returns.
TEST_F(AnimationWait, InterruptEndsTheWaitsAndJoinsEveryWorker) {
    std::atomic<int> cutShort{0};
    std::atomic<int> running{0};
    const auto longWait = [&] {
        ++running;
        if (!interrupt_.sleepFor(60000)) ++cutShort;
        --running;
    };
    int runningAfterJoin = -1;
    QTimer::singleShot(0, &context_, [&] {
        runner_.run({293, longWait});  // joins the running wait
        runner_.interruptAndJoin(interrupt_);
        runningAfterJoin = running;
    });
    const auto started = std::chrono::steady_clock::now();
    runner_.run({294, longWait});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(runningAfterJoin, 0);
    EXPECT_EQ(cutShort.load(), 2);
    EXPECT_TRUE(interrupt_.signalled());
    interrupt_.reset();
    std::atomic<bool> ranAfterReset{false};
    runner_.run({294, [&] { ranAfterReset = interrupt_.sleepFor(0); }});
    EXPECT_TRUE(ranAfterReset);
}

TEST_F(AnimationWait, InterruptSignalledBeforeTheWaitBlocksUntilTheThreadsEnd) {
    interrupt_.signal();
    std::atomic<bool> ended{false};
    runner_.run({294, [&] {
                     interrupt_.sleepFor(60000);
                     ended = true;
                 }});
    EXPECT_TRUE(ended);
    EXPECT_EQ(rebuilds_.size(), 1u);
}

// The widget.
class ClipSource : public AnimationProvider {
public:
    explicit ClipSource(QByteArray gif) : gif_(std::move(gif)) {}
    std::unique_ptr<QMovie> movie(unsigned id, QObject* parent) const override {
        ++asked;
        lastId = id;
        if (gif_.isEmpty()) return nullptr;
        auto* buffer = new QBuffer(parent);
        buffer->setData(gif_);
        auto movie = std::make_unique<QMovie>(buffer, "gif", parent);
        buffer->setParent(movie.get());
        return movie;
    }
    mutable int asked = 0;
    mutable unsigned lastId = 0;

private:
    QByteArray gif_;
};

// One transparent pixel.
const QByteArray kTinyGif = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");

TEST(AnimationWidget, ShowsTheClipOrAPlaceholderWithoutThePackage) {
    QWidget owner;
    owner.show();
    {
        CAnimationWidget widget(nullptr, &owner);
        widget.openClip(294);
        EXPECT_TRUE(widget.isVisible());
        EXPECT_EQ(widget.movie(), nullptr);
        EXPECT_EQ(widget.clipLabel()->objectName(), "1184");
        EXPECT_EQ(widget.cursor().shape(), Qt::BusyCursor);
        widget.closeClip();
        EXPECT_FALSE(widget.isVisible());
    }
    ClipSource source(kTinyGif);
    CAnimationWidget widget(&source, &owner);
    widget.openClip(293);
    EXPECT_EQ(source.lastId, 293u);
    if (!QMovie::supportedFormats().contains("gif")) GTEST_SKIP() << "no GIF reader";
    ASSERT_NE(widget.movie(), nullptr);
    EXPECT_EQ(widget.clipLabel()->movie(), widget.movie());
    EXPECT_EQ(widget.movie()->state(), QMovie::Running);
    widget.closeClip();
    EXPECT_EQ(widget.movie(), nullptr);
    EXPECT_EQ(widget.clipLabel()->movie(), nullptr);
}

TEST(AnimationWidget, EnterEscapeAndTheCloseBoxDoNothing) {
    QWidget owner;
    owner.show();
    CAnimationWidget widget(nullptr, &owner);
    widget.openClip(294);
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(&widget, key);
        EXPECT_TRUE(widget.isVisible()) << key;
    }
    widget.close();  // the window's close box
    EXPECT_TRUE(widget.isVisible());
    EXPECT_FALSE(widget.windowFlags() & Qt::WindowCloseButtonHint);
    widget.closeClip();
    EXPECT_FALSE(widget.isVisible());
}

// The whole dialog over a real window: the frame is disabled while the clip shows.
struct RealFrame {
    std::unique_ptr<QWidget> frame = std::make_unique<QWidget>();  // a handler may drop it during the wait
    QPointer<QWidget> alive{frame.get()};
    CWidgetOwner owner{frame.get()};
    vdkit::CInterrupt interrupt;
    CLogFile log;
    QObject context;
    std::function<void()> onRebuild;
    CAnimationRunner runner{owner, widgetViews(nullptr, frame.get()), interrupt,
                            log,   vdkit::postTo(&context),           [this] { onRebuild(); }};
    RealFrame() { frame->show(); }
};

TEST(AnimationWidget, DisablesTheRealOwnerWhileTheWaitRuns) {
    RealFrame real;
    bool frameEnabledDuringRebuild = true;
    bool widgetVisibleDuringRebuild = false;
    real.onRebuild = [&] {
        frameEnabledDuringRebuild = real.frame->isEnabled();
        auto* widget = real.frame->findChild<CAnimationWidget*>();
        widgetVisibleDuringRebuild = widget && widget->isVisible();
    };
    real.runner.run({294, [] {}});
    EXPECT_FALSE(frameEnabledDuringRebuild);
    EXPECT_TRUE(widgetVisibleDuringRebuild);
    EXPECT_TRUE(real.frame->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(real.frame->findChild<CAnimationWidget*>(), nullptr);
}

// The program closes during the wait: the frame goes with its dialog's widget; nothing is rebuilt
// and nothing touches the widget that went.
TEST(AnimationWidget, FrameDeletedDuringTheWaitRebuildsNothing) {
    RealFrame real;
    bool rebuilt = false;
    real.onRebuild = [&] { rebuilt = true; };
    const auto post = vdkit::postTo(&real.context);
    real.runner.run({293, [&] { post([&] { real.frame.reset(); }); }});
    EXPECT_TRUE(real.alive.isNull());
    EXPECT_FALSE(rebuilt);
    EXPECT_EQ(real.runner.state(), CAnimationRunner::State::Idle);
}

}  // namespace
