// System events on a simulated machine: vdsim tells every watcher of its user.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QProcess>
#include <QTest>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "app/kit/system_events.h"
#include "tests/support/machine.h"

namespace {

using namespace vdkit;

// Raises system events in three ways and compares the exact sequence each listener collects. The
// vdsim program sends to the watchers of a simulated machine, sendRaw puts bytes of the test's
// choice on one watcher's socket, and the logind slots are called directly without a bus. Socket
// events arrive through the Qt event loop, so those tests wait with qWaitFor before they compare;
// the slot calls need no wait. The remaining tests follow the socket file itself, from its
// creation to its removal.
int vdsim(const QStringList& args) {
    QProcess p;
    p.start(VDTEST_VDSIM, args);
    // A run that crashes, cannot start or takes more than 20 seconds gives -1, which stays
    // distinct from the exit code 2 that a refused command line gives.
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit) return -1;
    return p.exitCode();
}

// Sends raw bytes to a watcher's socket, as any process of the machine could.
bool sendRaw(const std::filesystem::path& socket, const void* bytes, size_t size) {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most one byte less than the field is copied into the zeroed address, so the path always
    // ends with a null byte.
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    // One sendto on a datagram socket is one record, so the receiver sees exactly the length given
    // here; the tests use this to send records that are too short or too long.
    const bool sent = ::sendto(fd, bytes, size, 0, reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
                      ssize_t(size);
    ::close(fd);
    return sent;
}

class SimulatedEventsTest : public vdtest::MachineTest {
protected:
    static void watch(SimulatedEvents& source, std::vector<SystemEvent>& seen) {
        // A failed ASSERT returns from this helper alone and the calling test goes on, with no
        // listener set.
        ASSERT_EQ(source.status(), 0u);
        // The listener keeps a reference to the vector, so the vector has to exist for as long as
        // events can be delivered.
        source.setListener([&seen](SystemEvent e) { seen.push_back(e); });
    }
};

TEST_F(SimulatedEventsTest, EveryCommandReachesEveryWatcher) {
    SimulatedEvents first, second;
    std::vector<SystemEvent> a, b;
    watch(first, a);
    watch(second, b);
    // A critical resume comes with the resume of every wake after it.
    const std::vector<std::pair<const char*, std::vector<SystemEvent>>> commands = {
        {"device-arrival", {SystemEvent::DeviceArrival}},
        {"device-removal", {SystemEvent::DeviceRemoval}},
        {"suspend", {SystemEvent::Suspend}},
        {"resume", {SystemEvent::Resume}},
        {"resume-critical", {SystemEvent::CriticalResume, SystemEvent::Resume}},
        {"session-end", {SystemEvent::SessionEnd}},
    };
    std::vector<SystemEvent> expected;
    for (const auto& [command, events] : commands) {
        ASSERT_EQ(vdsim({"--machine", QString::fromStdString(machine().string()), command}), 0) << command;
        // Six commands add up to seven events, since resume-critical contributes two.
        expected.insert(expected.end(), events.begin(), events.end());
    }
    // The wait runs the event loop and ends as soon as both watchers have the full count; the
    // comparisons after it then check the order.
    EXPECT_TRUE(QTest::qWaitFor([&] { return a.size() == expected.size() && b.size() == expected.size(); }, 5000));
    EXPECT_EQ(a, expected);
    EXPECT_EQ(b, expected);
}

TEST_F(SimulatedEventsTest, DropsRecordsThatAreNotExactlyAnEvent) {
    SimulatedEvents source;
    std::vector<SystemEvent> seen;
    watch(source, seen);
    // Each bad record differs from a valid one in one respect: the magic, an event number of 7 or
    // 0, or a third word that makes it 12 bytes long instead of 8.
    const uint32_t wrongMagic[2] = {0x12345678, 3};
    const uint32_t noSuchEvent[2] = {kEventMagic, 7};
    const uint32_t zero[2] = {kEventMagic, 0};
    const uint32_t tooLong[3] = {kEventMagic, 3, 0};
    const uint32_t good[2] = {kEventMagic, 4};
    ASSERT_TRUE(sendRaw(source.socketPath(), wrongMagic, sizeof wrongMagic));
    ASSERT_TRUE(sendRaw(source.socketPath(), noSuchEvent, sizeof noSuchEvent));
    ASSERT_TRUE(sendRaw(source.socketPath(), zero, sizeof zero));
    ASSERT_TRUE(sendRaw(source.socketPath(), tooLong, sizeof tooLong));
    // Four bytes carry the magic without the event number, so even a correct beginning is not
    // enough.
    ASSERT_TRUE(sendRaw(source.socketPath(), good, 4));
    // The valid record goes last. Datagrams on a local socket keep their order, so once Resume has
    // arrived the five before it have been dealt with.
    ASSERT_TRUE(sendRaw(source.socketPath(), good, sizeof good));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, 5000));
    // Runs the loop a little longer, so that an event delivered late would still spoil the
    // comparison.
    QTest::qWait(20);
    EXPECT_EQ(seen, std::vector<SystemEvent>{SystemEvent::Resume});
}

TEST_F(SimulatedEventsTest, DropsEventsOfAnotherUser) {
    const uid_t nobody = vdtest::nobodyUid();
    // Only root can run the child as another user, so the test is skipped otherwise.
    if (::geteuid() != 0 || nobody == uid_t(-1)) GTEST_SKIP() << "needs root and the account nobody";
    SimulatedEvents source;
    std::vector<SystemEvent> seen;
    watch(source, seen);
    // Open the way so that only the sender check stands between the other user and the watcher.
    ::chmod(source.socketPath().parent_path().c_str(), 0777);
    ::chmod(source.socketPath().c_str(), 0777);
    const std::filesystem::path socket = source.socketPath();
    // Exit code 0 means the child's datagram was sent whole. The missing Suspend below is
    // therefore the watcher's decision and not a failed send.
    EXPECT_EQ(vdtest::runChild(
                  [&] {
                      const uint32_t suspend[2] = {kEventMagic, 3};
                      return sendRaw(socket, suspend, sizeof suspend) ? 0 : 1;
                  },
                  nobody),
              0);
    // A record from the test's own user follows as a marker: its arrival proves that the watcher
    // still listens and has passed the foreign one.
    const uint32_t resume[2] = {kEventMagic, 4};
    ASSERT_TRUE(sendRaw(socket, resume, sizeof resume));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, 5000));
    QTest::qWait(20);
    EXPECT_EQ(seen, std::vector<SystemEvent>{SystemEvent::Resume});
}

TEST_F(SimulatedEventsTest, VdsimClearsTheSocketsOfEndedWatchers) {
    SimulatedEvents live;
    std::vector<SystemEvent> seen;
    watch(live, seen);
    // A watcher that was killed leaves its socket behind, bound by nobody.
    const std::filesystem::path stale = live.socketPath().parent_path() / "1.0000000000000000.sock";
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, stale.c_str(), sizeof address.sun_path - 1);
    // bind creates the socket file and close does not remove it, which leaves the same trace as a
    // watcher that was killed.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(std::filesystem::exists(stale));

    // The dead socket must neither make the command fail nor keep the live watcher from getting
    // its event.
    ASSERT_EQ(vdsim({"--machine", QString::fromStdString(machine().string()), "suspend"}), 0);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, 5000));
    EXPECT_EQ(seen, std::vector<SystemEvent>{SystemEvent::Suspend});
}

TEST_F(SimulatedEventsTest, VdsimRefusesArgumentsAfterAnEvent) {
    EXPECT_EQ(vdsim({"--machine", QString::fromStdString(machine().string()), "suspend", "now"}), 2);
}

TEST_F(SimulatedEventsTest, AnEndedWatcherRemovesItsSocket) {
    // Declared outside the block so that the path can still be checked after the watcher's
    // destructor has run.
    std::filesystem::path path;
    {
        SimulatedEvents source;
        ASSERT_EQ(source.status(), 0u);
        path = source.socketPath();
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SimulatedEventsTest, BothSourcesFeedOneListener) {
    SystemEvents events;
    ASSERT_EQ(events.simulated().status(), 0u);
    std::vector<SystemEvent> seen;
    // The listener is set on the combined object alone, yet the event raised through the simulated
    // source has to reach it.
    events.setListener([&](SystemEvent e) { seen.push_back(e); });
    ASSERT_EQ(vdsim({"--machine", QString::fromStdString(machine().string()), "device-removal"}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, 5000));
    EXPECT_EQ(seen, std::vector<SystemEvent>{SystemEvent::DeviceRemoval});
}

// logind's signals as the bus delivers them to the watcher's slots.
TEST(DesktopEventsTest, MapsLogindSignalsAndEndsTheSessionOnce) {
    DesktopEvents desktop;
    std::vector<SystemEvent> seen;
    desktop.setListener([&](SystemEvent e) { seen.push_back(e); });
    const auto sleep = [&](bool start) {
        // The slot is looked up by name at run time. Object and caller share a thread, so the call
        // completes before invokeMethod returns; a name that does not match would show up as a
        // missing event.
        QMetaObject::invokeMethod(&desktop, "onPrepareForSleep", Q_ARG(bool, start));
    };
    const auto shutdown = [&](bool start) {
        QMetaObject::invokeMethod(&desktop, "onPrepareForShutdown", Q_ARG(bool, start));
    };
    sleep(true);
    sleep(false);
    sleep(false);     // a wake whose sleep was never announced: a critical resume
    shutdown(false);  // a shutdown that was called off
    shutdown(true);
    shutdown(true);
    // Traced by call: sleep(true) gives Suspend, the first sleep(false) Resume, the second
    // CriticalResume and Resume, shutdown(false) nothing, the first shutdown(true) SessionEnd and
    // the repeated one nothing.
    EXPECT_EQ(seen, (std::vector<SystemEvent>{SystemEvent::Suspend, SystemEvent::Resume, SystemEvent::CriticalResume,
                                              SystemEvent::Resume, SystemEvent::SessionEnd}));
}

}  // namespace
