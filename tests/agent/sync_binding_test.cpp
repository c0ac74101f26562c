// The binding of the pipe client, the synchronisation and the notifier to the agent: calls of
// the pipe thread run on the UI thread and are waited for, a close while one is pending neither
// hangs nor loses it, and the frame's notices pop the notifier up.
#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "agent/sync/taskbar_notifier.h"
#include "agent/sync_binding.h"
#include "tests/agentsync/sync_fixture.h"
#include "tests/main/model_fakes.h"

namespace {

using vdagent::CUiHandOver;

// Turns the event loop until done holds (a bounded number of rounds).
bool spinUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 100000 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::this_thread::yield();
    }
    return done();
}

TEST(UiHandOver, RunsThePipeThreadsCallOnTheUiThreadAndWaitsForIt) {
    CUiHandOver handOver;
    QThread* ranOn = nullptr;
    std::atomic<bool> returned{false};
    bool ranBeforeReturn = false;
    std::thread pipe([&] {
        const bool ran = handOver.run([&] { ranOn = QThread::currentThread(); });
        ranBeforeReturn = ran && ranOn != nullptr;
        returned = true;
    });
    ASSERT_TRUE(spinUntil([&] { return returned.load(); }));
    pipe.join();
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    EXPECT_TRUE(ranBeforeReturn);
}

TEST(UiHandOver, CloseRunsAQueuedCallSoThePipeThreadCanBeJoined) {
    CUiHandOver handOver;
    bool ran = false, answered = false;
    std::thread pipe([&] { answered = handOver.run([&] { ran = true; }); });
    for (int i = 0; i < 1000000 && handOver.queued() == 0; ++i) std::this_thread::yield();
    ASSERT_EQ(handOver.queued(), 1u);
    // The frame closes before the event loop turns again.
    handOver.close();
    pipe.join();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(answered);

    // Closed: nothing more is taken, and nothing waits.
    bool late = false;
    std::thread after([&] { answered = handOver.run([&] { late = true; }); });
    after.join();
    EXPECT_FALSE(answered);
    QCoreApplication::processEvents();
    EXPECT_FALSE(late);
}

TEST(UiHandOver, ACloseFromInsideTheRunningCallDoesNotWaitForIt) {
    // A message box of the synchronisation turns a nested loop, in which the close arrives.
    CUiHandOver handOver;
    std::atomic<bool> returned{false};
    bool joinedInside = false;
    std::thread pipe;
    pipe = std::thread([&] {
        handOver.run([&] {
            handOver.close();
            for (int i = 0; i < 1000000 && !returned; ++i) std::this_thread::yield();
            joinedInside = returned;
        });
        returned = true;
    });
    ASSERT_TRUE(spinUntil([&] { return returned.load(); }));
    pipe.join();
    EXPECT_TRUE(joinedInside);
}

// The parts over the package's notifier.
class SyncParts : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(package_.isOpen());
        notifier_ = std::make_unique<vdagent::CTaskbarNotifier>(package_);
        notifier_->setTaskbar([] { return vdagent::ScreenRect{0, 738, 1024, 768}; });
        ASSERT_TRUE(vdagent::SetupAgentNotifier(*notifier_));
        parts_ = std::make_unique<vdagent::CAgentSyncParts>(
            vdagent::SyncBindingContext{store_, service_, strings_, log_, notifier_.get(), "\\\\.\\pipe\\NoServer"});
    }
    void TearDown() override {
        parts_.reset();
        notifier_.reset();
        MachineTest::TearDown();
    }

    struct NoService final : vdagent::IServiceControl {
        uint32_t account(uid_t&) override { return 2; }
        uint32_t startService() override { return 0xD0010007; }
    };

    vdkit::ResourcePackage package_{VDTEST_PROGRAM_DIR "/VdlanRes.rcc"};
    synctest::TestStore store_;
    NoService service_;
    maintest::TableStrings strings_;
    synctest::KeptLog log_;
    std::unique_ptr<vdagent::CTaskbarNotifier> notifier_;
    std::unique_ptr<vdagent::CAgentSyncParts> parts_;
};

TEST_F(SyncParts, TheNotifierPopsUpWithTheInformationIconUnlessDisabled) {
    parts_->showNotifier(QStringLiteral("The radio is off."));
    EXPECT_EQ(notifier_->text(), QStringLiteral("The radio is off."));
    EXPECT_EQ(notifier_->animation().state(), vdagent::NotifierState::Appearing);
    parts_->hideNotifier();
    notifier_->animation().OnTimer(vdagent::INotifierTimers::kHide);  // the hide's first step
    EXPECT_EQ(notifier_->animation().state(), vdagent::NotifierState::Hiding);

    vdagent::SetNotifierEnabled(false);
    parts_->showNotifier(QStringLiteral("Switched off."));
    EXPECT_EQ(notifier_->text(), QStringLiteral("The radio is off."));
    EXPECT_EQ(notifier_->animation().state(), vdagent::NotifierState::Hiding);
}

TEST_F(SyncParts, StoppingEndsThePipeClientThatFindsNoServer) {
    parts_->startPipeClient();
    EXPECT_TRUE(parts_->client().running());
    parts_->stopPipeClient();
    EXPECT_FALSE(parts_->client().running());
    parts_->stopPipeClient();  // twice: nothing to do
}

}  // namespace
