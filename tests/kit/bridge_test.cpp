// The bridge from window messages and timer ids to Qt.
#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/kit/timer_bridge.h"
#include "app/kit/window_bridge.h"
#include "tests/support/machine.h"

namespace {

using namespace vdkit;
namespace ipc = platform::ipc;

// Records the events of the user range and answers ten times the wparam, so a sender can tell that
// its answer was computed here and not a default.
class Target : public QObject {
public:
    struct Seen {
        int type;
        uint32_t message;
        uint64_t wparam;
        int64_t lparam;
        bool onUiThread;
    };
    bool event(QEvent* e) override {
        // Types below QEvent::User are Qt's own. Whatever lies above is cast to WindowMessageEvent
        // without a check, so no other custom event may be sent to this target.
        if (e->type() < QEvent::User) return QObject::event(e);
        auto* m = static_cast<WindowMessageEvent*>(e);
        // The event does not outlive the call, so its fields are copied.
        seen.push_back({int(e->type()), m->message(), m->wparam(), m->lparam(),
                        QThread::currentThread() == QCoreApplication::instance()->thread()});
        m->setResult(int64_t(m->wparam()) * 10);
        return true;
    }
    std::vector<Seen> seen;
};

class BridgeTest : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        bridge_ = std::make_unique<WindowBridge>(&target_);
        ASSERT_EQ(bridge_->create("BridgeTest", "bridge"), 0u);
    }
    void TearDown() override {
        // The bridge holds a pointer to target_ and is closed before the machine is taken down.
        bridge_.reset();
        MachineTest::TearDown();
    }
    // Runs f on another thread while the loop here keeps dispatching.
    template <typename F>
    void fromOtherThread(F f) {
        // A sent message blocks its sender until this thread has dispatched it. Joining at once
        // would leave both threads waiting, so the loop runs until the flag is set and the join
        // comes after.
        std::atomic<bool> done = false;
        std::thread sender([&] {
            f();
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 15000));
        sender.join();
    }
    Target target_;
    std::unique_ptr<WindowBridge> bridge_;
};

TEST_F(BridgeTest, SentMessageAnswersFromTheTargetOnTheUiThread) {
    int64_t answer = 0;
    uint32_t status = 1;
    // The values written by the other thread are read after the join. A wparam of 4 has to come
    // back as 40, and -7 shows that the lparam keeps its sign.
    fromOtherThread([&] { status = ipc::sendMessage(bridge_->handle(), ipc::WM_USER + 150, 4, -7, &answer).code(); });
    ASSERT_EQ(status, 0u);
    EXPECT_EQ(answer, 40);
    ASSERT_EQ(target_.seen.size(), 1u);
    // The offset from the start of the range is kept: WM_USER + 150 becomes QEvent::User + 150.
    EXPECT_EQ(target_.seen[0].type, QEvent::User + 150);
    EXPECT_EQ(target_.seen[0].message, ipc::WM_USER + 150);
    EXPECT_EQ(target_.seen[0].lparam, -7);
    EXPECT_TRUE(target_.seen[0].onUiThread);
}

TEST_F(BridgeTest, PostedMessagesArriveAsPostedEventsInOrder) {
    fromOtherThread([&] {
        ipc::postMessage(bridge_->handle(), ipc::WM_USER + 209, 0, 0);
        ipc::postMessage(bridge_->handle(), ipc::WM_USER + 159, 1, 2);
    });
    // Not yet dispatched into the target: the queue and then Qt's event queue run first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return target_.seen.size() == 2; }, 5000));
    ASSERT_EQ(target_.seen.size(), 2u);
    EXPECT_EQ(target_.seen[0].type, QEvent::User + 209);
    EXPECT_EQ(target_.seen[1].type, QEvent::User + 159);
    EXPECT_EQ(target_.seen[1].wparam, 1u);
    EXPECT_TRUE(target_.seen[1].onUiThread);
}

TEST_F(BridgeTest, PostedEventIsQueuedNotSent) {
    // Posting does not wait for the receiver, so this thread may be joined directly, unlike a
    // sender.
    std::thread([&] { ipc::postMessage(bridge_->handle(), ipc::WM_USER + 1, 0, 0); }).join();
    // The bridge hands the event to Qt's queue: it reaches the target only when that runs.
    bridge_->dispatch();
    EXPECT_TRUE(target_.seen.empty());
    QCoreApplication::sendPostedEvents(&target_);
    EXPECT_EQ(target_.seen.size(), 1u);
}

TEST_F(BridgeTest, SystemMessagesGoToTheirHandler) {
    int closes = 0;
    // The handler's return value is the sender's answer, and the posted flag is false because the
    // message was sent.
    bridge_->setHandler(ipc::WM_CLOSE, [&](const ipc::Message& m) -> int64_t {
        ++closes;
        EXPECT_FALSE(m.posted);
        return 5;
    });
    // The start value of -1 makes the answer 0 for the unhandled message visible as one that was
    // really delivered.
    int64_t closeAnswer = 0, restoreAnswer = -1;
    fromOtherThread([&] {
        ipc::sendMessage(bridge_->handle(), ipc::WM_CLOSE, 0, 0, &closeAnswer);
        ipc::sendMessage(bridge_->handle(), ipc::WM_SYSCOMMAND, ipc::SC_RESTORE, 0, &restoreAnswer);
    });
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(closeAnswer, 5);
    EXPECT_EQ(restoreAnswer, 0) << "no handler: answered 0";
    EXPECT_TRUE(target_.seen.empty());
}

TEST(WindowMessageEventType, NumbersTheUserRange) {
    EXPECT_EQ(WindowMessageEvent::typeOf(ipc::WM_USER), QEvent::User);
    EXPECT_EQ(WindowMessageEvent::typeOf(ipc::WM_USER + 209), QEvent::Type(QEvent::User + 209));
    EXPECT_EQ(WindowMessageEvent::typeOf(ipc::WM_CLOSE), QEvent::None);
    // The last message that still fits Qt's user range maps to MaxUser; one further has no event
    // type and gives None.
    EXPECT_EQ(WindowMessageEvent::typeOf(ipc::WM_USER + (QEvent::MaxUser - QEvent::User)), QEvent::MaxUser);
    EXPECT_EQ(WindowMessageEvent::typeOf(ipc::WM_USER + (QEvent::MaxUser - QEvent::User) + 1), QEvent::None);
}

// Timers are known by their id, and the callback gets the id that fired.
TEST(TimerBridgeTest, OneTimerPerIdUntilKilled) {
    std::map<uint32_t, int> fired;
    TimerBridge timers([&](uint32_t id) { ++fired[id]; });
    timers.setTimer(1, 5);
    timers.setTimer(2, 5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired[1] >= 2 && fired[2] >= 2; }, 5000));
    EXPECT_GE(fired[1], 2) << "a timer repeats";
    EXPECT_GE(fired[2], 2);

    // Arming again restarts the one timer of that id with its new interval.
    timers.setTimer(1, 60000);
    EXPECT_TRUE(timers.isArmed(1));
    EXPECT_EQ(timers.interval(1), 60000);
    timers.killTimer(2);
    EXPECT_FALSE(timers.isArmed(2));
    // Drops the counts from the first part, so whatever is found after the wait is new.
    fired.clear();
    QTest::qWait(30);
    EXPECT_EQ(fired[1], 0);
    EXPECT_EQ(fired[2], 0);

    // No interval, no timer.
    timers.setTimer(1, 0);
    EXPECT_FALSE(timers.isArmed(1));
    timers.setTimer(3, -5);
    EXPECT_FALSE(timers.isArmed(3));
    // An id without a timer reports the interval 0.
    EXPECT_EQ(timers.interval(3), 0);
}

}  // namespace
