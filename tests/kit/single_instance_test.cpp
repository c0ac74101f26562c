// One instance per user session: a second start raises the first and ends.
#include <signal.h>

#include <QProcess>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/kit/agent_endpoint.h"
#include "app/kit/single_instance.h"
#include "tests/kit/peer.h"
#include "tests/support/machine.h"

namespace {

using namespace vdkit;
namespace ipc = platform::ipc;

// Takes the instance mutex in this process and plays the other starts with separate peer
// processes, whose exit codes tell what they found. The peer ends with 10 after the earlier holder
// has gone, with 11 when the mutex is held but no window is published, and with 0 once a window is
// published. Two further tests watch a killed holder and two programs side by side. The status
// from acquire says whether the call worked; whether this instance is the first comes back through
// its second argument.
class SingleInstanceTest : public vdtest::MachineTest {};

TEST_F(SingleInstanceTest, SecondStartRaisesTheFirstAndEnds) {
    SingleInstance first;
    bool isFirst = false;
    ASSERT_EQ(first.acquire(kMainInstanceMutex, isFirst), 0u);
    ASSERT_TRUE(isFirst);

    ipc::SharedMapping mapping;
    ASSERT_EQ(openMainWindowMapping(mapping), 0u);
    QObject target;
    WindowBridge window(&target);
    ASSERT_EQ(window.create(kMainWindowClass, "Veradynite"), 0u);
    QWidget frame;
    QWidget* shown = nullptr;
    // The answer captures the pointer by reference, so assigning shown later changes what a raise
    // request finds without registering again.
    answerRaiseRequests(window, [&] { return shown; });
    frame.showMinimized();
    ASSERT_TRUE(frame.windowState() & Qt::WindowMinimized);

    // Before the window is published the second start finds nothing to raise, and still ends.
    EXPECT_EQ(kittest::runPeer({"second-main"}).exitCode, 11);
    publishMainWindow(mapping, window);
    // Published, but no window of the program is shown at this moment: nothing to restore.
    EXPECT_EQ(kittest::runPeer({"second-main"}).exitCode, 0);
    EXPECT_TRUE(frame.windowState() & Qt::WindowMinimized);

    shown = &frame;
    EXPECT_EQ(kittest::runPeer({"second-main"}).exitCode, 0);
    EXPECT_FALSE(frame.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(frame.isVisible());
}

TEST_F(SingleInstanceTest, ALeftMutexDoesNotMakeTheNextStartASecond) {
    {
        SingleInstance first;
        bool isFirst = false;
        ASSERT_EQ(first.acquire(kMainInstanceMutex, isFirst), 0u);
        ASSERT_TRUE(isFirst);
        EXPECT_EQ(kittest::runPeer({"second-main"}).exitCode, 11);
    }
    // The first has ended; its mutex file stays behind.
    EXPECT_EQ(kittest::runPeer({"second-main"}).exitCode, 10);
}

TEST_F(SingleInstanceTest, AnInstanceKilledWhileRunningLetsTheNextOneStart) {
    QProcess holder;
    holder.start(VDTEST_KIT_PEER, {"hold", kAgentInstanceMutex});
    // The line "held" shows that the peer has the mutex; without waiting for it, the acquire below
    // could run first and win.
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), "held");

    SingleInstance agent;
    // Starts as true so that the check for false proves acquire wrote the result.
    bool isFirst = true;
    ASSERT_EQ(agent.acquire(kAgentInstanceMutex, isFirst), 0u);
    EXPECT_FALSE(isFirst) << "another agent runs in this session";
    EXPECT_FALSE(agent.owns());

    ::kill(pid_t(holder.processId()), SIGKILL);
    ASSERT_TRUE(holder.waitForFinished(10000));
    // The same object that lost the first attempt may try again once the holder is gone.
    ASSERT_EQ(agent.acquire(kAgentInstanceMutex, isFirst), 0u);
    EXPECT_TRUE(isFirst);
    EXPECT_TRUE(agent.owns());
}

TEST_F(SingleInstanceTest, ProgramsHaveMutexesOfTheirOwn) {
    SingleInstance main, agent;
    bool mainFirst = false, agentFirst = false;
    ASSERT_EQ(main.acquire(kMainInstanceMutex, mainFirst), 0u);
    ASSERT_EQ(agent.acquire(kAgentInstanceMutex, agentFirst), 0u);
    EXPECT_TRUE(mainFirst);
    EXPECT_TRUE(agentFirst);
}

}  // namespace
