// Window messages between threads and processes of one user.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "platform/ipc/endpoint.h"
#include "platform/ipc/window.h"
#include "platform/ipc/wire.h"
#include "tests/platform/ipc_support.h"
#include "tests/support/machine.h"

using namespace platform;
using namespace platform::ipc;
using vdtest::Channel;
using vdtest::serveUntil;

namespace {

// This is 64-bit FNV-1a with the tag mixed into the start value and the length into the end, so a
// changed tag, byte or size shows up in the result. Unsigned overflow wraps, as the hash needs.
// For empty data the loop does not run, and the result is the start constant XORed with the tag
// alone. Both processes of a copy test call it, so one number stands in for sending the data back.
int64_t digest(uint64_t tag, std::span<const uint8_t> data) {
    uint64_t hash = 14695981039346656037ull ^ tag;
    for (uint8_t byte : data) hash = (hash ^ byte) * 1099511628211ull;
    return int64_t(hash ^ data.size());
}

// The shift term makes successive blocks of 256 bytes differ: byte 0 is 0, while byte 256 is 3328
// + 1 = 3329, which is 1 modulo 256. Without it all blocks would be equal, and swapped or repeated
// ones would go unnoticed.
std::vector<uint8_t> pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 13 + (i >> 8));
    return bytes;
}

// Eight digits and the terminating zero fill the nine bytes exactly. Small handles are padded, so
// 0x1a becomes "0000001a", the form the socket names further down use.
std::string hex(uint32_t handle) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", handle);
    return text;
}

class WindowTest : public vdtest::MachineTest {};

TEST_F(WindowTest, NoWindowIsNoneAtOnce) {
    EXPECT_EQ(findWindow("VeradynRun"), 0u);
    EXPECT_FALSE(isWindow(0));
    EXPECT_FALSE(isWindow(0x12345678));
    // Even without a time limit a send to no window returns at once.
    EXPECT_EQ(sendMessage(0x12345678, WM_CLOSE, 0, 0, nullptr, kInfinite), kErrorInvalidWindowHandle);
    EXPECT_EQ(postMessage(0, WM_USER, 0, 0), kErrorInvalidWindowHandle);
    // This is the check for "at once": the error codes above would look the same after a wait.
    EXPECT_EQ(clock_.slept(), 0u);
}

TEST_F(WindowTest, AWindowIsFoundSentToAndDestroyed) {
    MessageQueue queue;
    ASSERT_EQ(queue.status(), kErrorSuccess);
    std::vector<uint32_t> posted;
    uint32_t window = 0;
    ASSERT_EQ(queue.createWindow(
                  "VeradynRun", "VeradynRun",
                  [&](const Message& m) -> int64_t {
                      // Recording posts alone keeps the send of WM_USER + 1 out of the list, so
                      // the list can show when the post is handled.
                      if (m.posted) posted.push_back(m.message);
                      return int64_t(m.wparam) + m.lparam;
                  },
                  window),
              kErrorSuccess);
    EXPECT_NE(window, 0u);
    EXPECT_TRUE(isWindow(window));
    // Class names match without regard to case, but as a whole: the shortened name below finds
    // nothing. A title, when given, has to match too.
    EXPECT_EQ(findWindow("veradynRUN"), window);
    EXPECT_EQ(findWindow("VeradynRun", "VeradynRun"), window);
    EXPECT_EQ(findWindow("VeradynRun", "Another"), 0u);
    EXPECT_EQ(findWindow("VeradynRu"), 0u);

    // A send to a window of the sender's own thread is served while it waits.
    int64_t result = 0;
    ASSERT_EQ(sendMessage(window, WM_USER + 1, 40, 2, &result, 2000), kErrorSuccess);
    EXPECT_EQ(result, 42);
    ASSERT_EQ(postMessage(window, WM_USER + 209, 0, 0), kErrorSuccess);
    // A post merely queues the message. The handler runs for it once serveUntil dispatches the
    // queue.
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(serveUntil(queue, [&] { return !posted.empty(); }));
    EXPECT_EQ(posted, std::vector<uint32_t>{WM_USER + 209});

    EXPECT_EQ(queue.destroyWindow(window), kErrorSuccess);
    EXPECT_FALSE(isWindow(window));
    EXPECT_EQ(findWindow("VeradynRun"), 0u);
    EXPECT_EQ(sendMessage(window, WM_USER, 0, 0, &result, 2000), kErrorInvalidWindowHandle);
    EXPECT_EQ(queue.destroyWindow(window), kErrorInvalidWindowHandle);
}

TEST_F(WindowTest, RefusesWhatCannotBeDelivered) {
    MessageQueue queue;
    uint32_t window = 0;
    // A class name may not be empty, contain a line break or reach 256 characters. An empty title
    // is accepted, as the window made below shows.
    EXPECT_EQ(queue.createWindow("", "t", {}, window), kErrorInvalidParameter);
    EXPECT_EQ(queue.createWindow("Two\nLines", "t", {}, window), kErrorInvalidParameter);
    EXPECT_EQ(queue.createWindow(std::string(256, 'c'), "t", {}, window), kErrorInvalidParameter);
    ASSERT_EQ(queue.createWindow("Target", "", {}, window), kErrorSuccess);
    // WM_COPYDATA comes with a block of data that these two calls have no parameter for, so it has
    // to go through sendCopyData.
    EXPECT_EQ(sendMessage(window, WM_COPYDATA, 0, 0), kErrorInvalidParameter);
    EXPECT_EQ(postMessage(window, WM_COPYDATA, 0, 0), kErrorInvalidParameter);
    // One byte over the limit is enough to be refused, though the window itself exists.
    const std::vector<uint8_t> tooLarge(kMaxCopyDataSize + 1);
    EXPECT_EQ(sendCopyData(window, 0, 123, tooLarge), kErrorInvalidParameter);
}

// Posts that arrive while a thread waits in a send wait for its next dispatch, as on the host.
TEST_F(WindowTest, PostsWaitForDispatchWhileSentMessagesAreServed) {
    MessageQueue queue;
    std::vector<uint32_t> seen;
    uint32_t mine = 0;
    ASSERT_EQ(queue.createWindow(
                  "Main", "",
                  [&](const Message& m) {
                      // The vector has no lock, so the test relies on this handler running on the
                      // test's own thread, inside its sendMessage and dispatch calls.
                      seen.push_back(m.message);
                      return 0;
                  },
                  mine),
              kErrorSuccess);

    Channel ready;
    std::atomic<bool> stop{false};
    std::thread other([&] {
        // The queue is made inside the thread that will serve it, so the agent's window belongs to
        // this thread and not to the test's.
        MessageQueue theirs;
        uint32_t window = 0;
        // A window that was not made sends 0, and the test's send to it fails.
        static_cast<void>(theirs.createWindow(
            "Agent", "",
            [&](const Message&) -> int64_t {
                // The post goes out before the send, so if arrival order decided, Main would see
                // WM_USER + 5 first. The answer 7 tells the test that the nested send was served
                // while the test itself was waiting.
                postMessage(mine, WM_USER + 5, 0, 0);
                return sendMessage(mine, WM_USER + 6, 0, 0, nullptr, 5000) == kErrorSuccess ? 7 : -1;
            },
            window));
        ready.send(window);
        serveUntil(theirs, [&] { return stop.load(); });
    });
    const uint32_t agent = ready.receive();
    int64_t result = 0;
    EXPECT_EQ(sendMessage(agent, WM_USER + 1, 0, 0, &result, 5000), kErrorSuccess);
    EXPECT_EQ(result, 7);
    // The post had already been made when the agent's send was handled, yet it is absent here:
    // waiting in a send serves sent messages and leaves posts in the queue.
    EXPECT_EQ(seen, std::vector<uint32_t>{WM_USER + 6});
    // The poll has a zero timeout, so it reports what is readable now and cannot succeed by
    // waiting for something later.
    pollfd p{queue.fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 1);  // the waiting post keeps the queue readable
    queue.dispatch();
    EXPECT_EQ(seen, (std::vector<uint32_t>{WM_USER + 6, WM_USER + 5}));
    // The flag has to be set before the join, because the other thread's serving loop ends on it.
    stop = true;
    other.join();
}

// A child process with a window "VeradynRun" that answers WM_COPYDATA with a digest of what
// arrived, and ends at WM_CLOSE.
pid_t startCopyDataWindow(Channel& ready) {
    // The handle is sent after createWindow has succeeded, so a caller that has received it can
    // look the window up at once. Exit code 1 means no window was made, and 2 that serving ended
    // without a WM_CLOSE. The caller has to wait for the returned process.
    return vdtest::startChild([&] {
        MessageQueue queue;
        bool closed = false;
        uint32_t window = 0;
        const platform::HostError err = queue.createWindow(
            "VeradynRun", "VeradynRun",
            [&](const Message& m) -> int64_t {
                if (m.message == WM_CLOSE) closed = true;
                // The fixed values 9 and 0 check that wparam and lparam arrive unchanged. WM_CLOSE
                // also gets -1 here, which does no harm as its sender takes no result.
                if (m.message != WM_COPYDATA || m.lparam != 0 || m.wparam != 9 || m.posted) return -1;
                return digest(m.dataTag, m.data);
            },
            window);
        if (err != kErrorSuccess) return 1;
        ready.send(window);
        return serveUntil(queue, [&] { return closed; }) ? 0 : 2;
    });
}

class CopyDataSize : public WindowTest, public testing::WithParamInterface<size_t> {};

TEST_P(CopyDataSize, ArrivesExact) {
    Channel ready;
    const pid_t child = startCopyDataWindow(ready);
    const uint32_t window = ready.receive();
    ASSERT_EQ(findWindow("VeradynRun"), window);
    const std::vector<uint8_t> data = pattern(GetParam());
    int64_t result = 0;
    ASSERT_EQ(sendCopyData(window, 9, 123, data, &result, 10000), kErrorSuccess);
    // The test computes the digest of its own copy with the same tag, so equality covers tag,
    // length and content together.
    EXPECT_EQ(result, digest(123, data));
    EXPECT_EQ(sendMessage(window, WM_CLOSE, 0, 0, nullptr, 10000), kErrorSuccess);
    EXPECT_EQ(vdtest::waitChild(child), 0);
}

// Zero covers a message without data. The last size is 5242880 + 3 = 5242883 bytes, large and not
// a multiple of any power of two.
INSTANTIATE_TEST_SUITE_P(Sizes, CopyDataSize, testing::Values(size_t(0), size_t(48), size_t(49), size_t(5 << 20) + 3));

TEST_F(WindowTest, SendsBetweenTwoProcessesInBothDirectionsAtOnce) {
    // Each side sends the other a large WM_COPYDATA; handling it, the receiver sends back to
    // the sender, which is itself still waiting in its own send.
    const auto side = [](uint32_t& peer, bool& finished) {
        // Both variables are captured by reference because the handler is made before the other
        // side's window is known. It reads peer anew at the time of the message.
        return [&peer, &finished](const Message& m) -> int64_t {
            if (m.message == WM_COPYDATA) {
                int64_t nested = 0;
                if (sendMessage(peer, WM_USER + 2, m.data.size(), 0, &nested, 10000) != kErrorSuccess) return -1;
                return nested + 1;
            }
            if (m.message == WM_USER + 2) return int64_t(m.wparam) * 2;
            // One handler serves both sides: the posted WM_USER + 3 ends the parent's wait, and
            // WM_CLOSE ends the child's.
            if (m.message == WM_USER + 3 || m.message == WM_CLOSE) finished = true;
            return 0;
        };
    };
    const std::vector<uint8_t> data = pattern(2 << 20);
    // The receiver sends the size back as wparam, the waiting sender doubles it, and the receiver
    // adds one: 2097152 * 2 + 1 = 4194305. A failed nested send would give -1 instead.
    const int64_t expected = int64_t(data.size()) * 2 + 1;
    // The channels hold both sides back until each has found the other's window. Without them a
    // WM_COPYDATA could arrive while peer is still 0, and the nested send would have no window to
    // go to.
    Channel childSaw, parentSaw;

    // The exit codes 1 to 6 tell which step of the child failed.
    const pid_t child = vdtest::startChild([&] {
        MessageQueue queue;
        uint32_t parent = 0, window = 0;
        bool closed = false;
        if (queue.createWindow("Child", "", side(parent, closed), window) != kErrorSuccess) return 1;
        if (!serveUntil(queue, [&] { return (parent = findWindow("Parent")) != 0; })) return 2;
        childSaw.send(1);
        if (parentSaw.receive() != 1) return 3;
        int64_t result = 0;
        if (sendCopyData(parent, 0, 123, data, &result, 10000) != kErrorSuccess || result != expected) return 4;
        if (postMessage(parent, WM_USER + 3, 0, 0) != kErrorSuccess) return 5;
        return serveUntil(queue, [&] { return closed; }) ? 0 : 6;
    });

    MessageQueue queue;
    uint32_t peer = 0, window = 0;
    bool childDone = false;
    ASSERT_EQ(queue.createWindow("Parent", "", side(peer, childDone), window), kErrorSuccess);
    ASSERT_TRUE(serveUntil(queue, [&] { return (peer = findWindow("Child")) != 0; }));
    ASSERT_EQ(childSaw.receive(), 1u);
    parentSaw.send(1);
    int64_t result = 0;
    EXPECT_EQ(sendCopyData(peer, 0, 123, data, &result, 10000), kErrorSuccess);
    EXPECT_EQ(result, expected);
    // The parent's own send may finish first. It has to go on serving then, since the child's send
    // still needs this queue for its answer. The child's post comes after its result has been
    // checked.
    EXPECT_TRUE(serveUntil(queue, [&] { return childDone; }));
    EXPECT_EQ(sendMessage(peer, WM_CLOSE, 0, 0, nullptr, 10000), kErrorSuccess);
    EXPECT_EQ(vdtest::waitChild(child), 0);
}

TEST_F(WindowTest, AWindowThatStopsAnsweringTimesOutAndIsGoneWithItsProcess) {
    Channel ready;
    const pid_t child = vdtest::startChild([&] {
        MessageQueue queue;
        uint32_t window = 0;
        if (queue.createWindow("VeradynRun", "", {}, window) != kErrorSuccess) return 1;
        ready.send(window);
        ::pause();  // never dispatches again
        return 0;
    });
    const uint32_t window = ready.receive();
    ASSERT_TRUE(isWindow(window));
    // The 5 is a marker: a send that times out must leave the caller's result untouched.
    int64_t result = 5;
    EXPECT_EQ(sendMessage(window, WM_CLOSE, 0, 0, &result, 100), kErrorTimeout);
    EXPECT_EQ(result, 5);

    ::kill(child, SIGKILL);
    // Waiting for the killed child makes sure it has ended before the lookups below. Its status is
    // not checked, as it did not exit by itself.
    vdtest::waitChild(child);
    EXPECT_FALSE(isWindow(window));
    EXPECT_EQ(findWindow("VeradynRun"), 0u);
    // No time limit is given, so this returns because the window is gone and not because time ran
    // out.
    EXPECT_EQ(sendMessage(window, WM_CLOSE, 0, 0, &result, kInfinite), kErrorInvalidWindowHandle);
}

TEST_F(WindowTest, AWindowOfAnotherUserIsUnreachable) {
    const uid_t nobody = vdtest::nobodyUid();
    if (nobody == uid_t(-1) || ::geteuid() != 0) GTEST_SKIP() << "needs root and the user nobody";
    ASSERT_EQ(findWindow("VeradynRun"), 0u);  // makes the shared folders before the child runs

    // ready brings the window's handle, done ends the child's serving, and handled brings back how
    // many messages its handler saw.
    Channel ready, done, handled;
    const pid_t child = vdtest::startChild(
        [&] {
            MessageQueue queue;
            uint32_t count = 0, window = 0;
            if (queue.createWindow(
                    "VeradynRun", "", [&](const Message&) { return ++count; }, window) != kErrorSuccess)
                return 1;
            ready.send(window);
            serveUntil(queue, [&] { return done.ready(); });
            handled.send(count);
            return 0;
        },
        nobody);
    const uint32_t window = ready.receive();
    ASSERT_NE(window, ~0u);

    EXPECT_EQ(findWindow("VeradynRun"), 0u);
    EXPECT_FALSE(isWindow(window));
    EXPECT_EQ(sendMessage(window, WM_CLOSE, 0, 0, nullptr, 1000), kErrorInvalidWindowHandle);

    // Reaching the other user's socket all the same: the sender refuses a window of another user...
    const auto theirs = machine() / "run" / "windows" / std::to_string(nobody) / (hex(window) + ".sock");
    const auto mine = machine() / "run" / "windows" / "0" / (hex(window) + ".sock");
    // The link puts the other user's socket under the name that a sender running as root looks up
    // in its own folder "0". The answer changes from an invalid handle to access denied, which
    // shows that the socket's owner is checked and not just its place.
    std::filesystem::create_symlink(theirs, mine);
    EXPECT_EQ(sendMessage(window, WM_CLOSE, 0, 0, nullptr, 1000), kErrorAccessDenied);
    // ...and the window closes a connection of another user without reading it.
    detail::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", theirs.c_str());
    // A successful connect does not mean that the window took the connection: the kernel completes
    // it while it still waits to be accepted. The refusal shows in the calls that follow.
    ASSERT_EQ(::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const wire::WireRequest request{wire::kWireMagic, wire::kKindSend, window, WM_CLOSE, 0, 0, 0, 0, 0};
    // The window may have closed the connection already, before the request is even sent.
    const ssize_t sent = ::send(fd.get(), &request, sizeof request, MSG_NOSIGNAL);
    // MSG_NOSIGNAL turns a closed connection into EPIPE, where SIGPIPE would otherwise end the
    // test process.
    EXPECT_TRUE(sent == ssize_t(sizeof request) || (sent < 0 && (errno == EPIPE || errno == ECONNRESET)))
        << sent << " " << errno;
    wire::WireReply reply{};
    // Zero is the end of the stream and a negative value an error. Either way no reply came.
    EXPECT_LE(::recv(fd.get(), &reply, sizeof reply, 0), 0);

    // The child is released after all attempts have been made, so its count covers them all and
    // has to be 0.
    done.send(1);
    EXPECT_EQ(handled.receive(), 0u);
    EXPECT_EQ(vdtest::waitChild(child), 0);
}

}  // namespace
