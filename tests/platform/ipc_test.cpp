// Pipes and shared mappings.
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "platform/ipc/mapping.h"
#include "platform/ipc/pipe.h"
#include "tests/platform/ipc_support.h"
#include "tests/support/machine.h"

using namespace platform;
using namespace platform::ipc;
using vdtest::Channel;

namespace {

// Multiplying by 7 repeats the bytes every 256 positions, and the shifted term moves the sequence
// on after each 512, so misplaced blocks can show up. With seed 1, bytes 0 and 256 are both 1 but
// byte 512 is 2.
std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7 + (i >> 9));
    return bytes;
}

// Whether the thread sleeps in the kernel, as one blocked in recv does.
bool threadSleeps(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), {});
    // The stat line has the form "id (name) state", and the name may itself contain a parenthesis,
    // so the search runs from the end. The state letter comes two characters after it.
    const size_t close = all.rfind(')');
    // If the thread is gone the text is empty, nothing is found, and the answer is false.
    return close != std::string::npos && close + 2 < all.size() && all[close + 2] == 'S';
}

class PipeTest : public vdtest::MachineTest {};

struct NameCase {
    const char* name;
    const char* file;  // nullptr: refused
};
// Adds the parameter through WithParamInterface because PipeTest already derives from
// testing::Test; TestWithParam would bring in a second such base.
class PipeName : public PipeTest, public testing::WithParamInterface<NameCase> {};

TEST_P(PipeName, MapsToOneFileInThePipeFolder) {
    std::filesystem::path path;
    const platform::HostError err = pipePath(GetParam().name, path);
    if (!GetParam().file) {
        EXPECT_EQ(err, kErrorInvalidName);
    } else {
        ASSERT_EQ(err, kErrorSuccess);
        EXPECT_EQ(path, machine() / "run" / "pipe" / GetParam().file);
    }
}

// The pipe prefix is optional and its case does not matter. What remains must be a single file
// name: empty names, a parent step and anything with a slash or backslash are refused, so a name
// cannot lead out of the pipe folder.
INSTANTIATE_TEST_SUITE_P(Names, PipeName,
                         testing::Values(NameCase{R"(\\.\pipe\VeradynCtl)", "VeradynCtl"},
                                         NameCase{R"(\\.\PIPE\RunVeradyn)", "RunVeradyn"},
                                         NameCase{"RunVeradyn", "RunVeradyn"}, NameCase{R"(\\.\pipe\)", nullptr},
                                         NameCase{"", nullptr}, NameCase{R"(\\.\pipe\..)", nullptr},
                                         NameCase{R"(\\.\pipe\a\b)", nullptr}, NameCase{"../registry/HKLM.db", nullptr},
                                         NameCase{"a/b", nullptr}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(PipeTest, WholeMessagesCrossInBothDirectionsWithPeersKnown) {
    PipeServer server;
    ASSERT_EQ(PipeServer::create(R"(\\.\pipe\VeradynCtl)", server), kErrorSuccess);
    // 3 << 20 is 3145728 bytes. A write of this size needs a reader at work on the other side,
    // hence the server thread.
    const std::vector<uint8_t> request = pattern(3 << 20, 1);  // far more than a socket buffer
    const std::vector<uint8_t> reply = pattern(777777, 9);

    std::thread serverThread([&] {
        Pipe client;
        ASSERT_EQ(server.accept(client, 10000), kErrorSuccess);
        EXPECT_EQ(client.peer().uid, ::geteuid());
        // Both ends live in this process, so the peer's process id is our own.
        EXPECT_EQ(client.peer().pid, ::getpid());
        uint32_t size = 0;
        // The length travels as four bytes in host order, which works because both ends run on the
        // same machine.
        ASSERT_EQ(client.read({reinterpret_cast<uint8_t*>(&size), 4}), kErrorSuccess);
        std::vector<uint8_t> body(size);
        ASSERT_EQ(client.read(body), kErrorSuccess);
        EXPECT_TRUE(body == request);
        EXPECT_EQ(client.write(reply), kErrorSuccess);
    });

    Pipe pipe;
    // The last argument is the user the server must run as. No waiting time is needed, because the
    // server was created before the thread started.
    ASSERT_EQ(Pipe::connect(R"(\\.\pipe\VeradynCtl)", 0, pipe, ::geteuid()), kErrorSuccess);
    EXPECT_EQ(pipe.peer().uid, ::geteuid());
    const uint32_t size = uint32_t(request.size());
    ASSERT_EQ(pipe.write({reinterpret_cast<const uint8_t*>(&size), 4}), kErrorSuccess);
    // Written in uneven chunks; the server reads the body in one call all the same.
    for (size_t done = 0; done < request.size();) {
        // Chunks start at 1, 2, 4, 8 bytes and double until 65535 bytes are sent; the next is then
        // 1 + 65535 % 65521 = 15. The minimum trims the last chunk to what remains.
        const size_t chunk = std::min<size_t>(request.size() - done, 1 + done % 65521);
        ASSERT_EQ(pipe.write(std::span(request).subspan(done, chunk)), kErrorSuccess);
        done += chunk;
    }
    std::vector<uint8_t> answer(reply.size());
    EXPECT_EQ(pipe.read(answer), kErrorSuccess);
    EXPECT_TRUE(answer == reply);
    serverThread.join();
}

TEST_F(PipeTest, APeerThatClosesEarlyIsAnErrorNotAShortSuccess) {
    PipeServer server;
    ASSERT_EQ(PipeServer::create("Early", server), kErrorSuccess);
    Pipe client, served;
    // Connecting succeeds before the server accepts, so one thread can do both in turn.
    ASSERT_EQ(Pipe::connect("Early", 0, client), kErrorSuccess);
    ASSERT_EQ(server.accept(served, 1000), kErrorSuccess);

    const uint8_t part[10] = {};
    ASSERT_EQ(client.write(part), kErrorSuccess);
    client = Pipe();  // gone after 10 of the 16 bytes the server waits for
    uint8_t header[16];
    EXPECT_EQ(served.read(header), kErrorBrokenPipe);
    // Writing to a closed peer has its own error code, different from the read's. It must come
    // back as a result and not as a SIGPIPE, which would end the process by default.
    EXPECT_EQ(served.write(part), kErrorNoData);
}

// A read with a time-out ends when all its bytes have not come in time, however they trickle.
TEST_F(PipeTest, AReadWithATimeOutEndsWhenTheBytesComeTooSlowly) {
    PipeServer server;
    ASSERT_EQ(PipeServer::create("Slow", server), kErrorSuccess);
    Pipe client, served;
    ASSERT_EQ(Pipe::connect("Slow", 0, client), kErrorSuccess);
    ASSERT_EQ(server.accept(served, 1000), kErrorSuccess);
    uint8_t header[16];
    EXPECT_EQ(served.read(header, 50), kErrorSemTimeout);  // silent

    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        const uint8_t byte = 1;
        // At most 15 bytes are sent, one short of the header, so the read cannot complete however
        // the threads are scheduled.
        for (int i = 0; i < 15 && !stop; ++i) {
            static_cast<void>(client.write({&byte, 1}));  // only the trickle's pace matters here
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    EXPECT_EQ(served.read(header, 100), kErrorSemTimeout);  // 15 bytes over 300 ms never make 16 in 100
    // The trickle must be stopped and joined before draining, or a late byte could land in front
    // of the four sent below.
    stop = true;
    trickle.join();
    uint8_t left = 0;
    // Takes one byte at a time until 20 ms pass in silence.
    while (served.read({&left, 1}, 20) == kErrorSuccess) {  // what the trickle sent after the time-out
    }
    const uint8_t whole[4] = {1, 2, 3, 4};
    ASSERT_EQ(client.write(whole), kErrorSuccess);
    uint8_t got[4] = {};
    // A time-out does not end the connection: the same pipe still delivers a whole message.
    EXPECT_EQ(served.read(got, 1000), kErrorSuccess);
    EXPECT_EQ(std::memcmp(got, whole, 4), 0);
}

TEST_F(PipeTest, CloseFromAnotherThreadEndsABlockedRead) {
    PipeServer server;
    ASSERT_EQ(PipeServer::create("RunVeradyn", server), kErrorSuccess);
    Pipe pipe, served;
    ASSERT_EQ(Pipe::connect("RunVeradyn", 0, pipe), kErrorSuccess);
    ASSERT_EQ(server.accept(served, 1000), kErrorSuccess);  // served stays open: no end of file

    std::atomic<pid_t> tid{0};
    // All bits set marks that no result has been stored yet.
    std::atomic<uint32_t> result{~0u};
    std::thread reader([&] {
        // The kernel's thread id is needed here, since it names the folder under /proc/self/task.
        // Zero means the reader has not started.
        tid = pid_t(::syscall(SYS_gettid));
        uint8_t header[16];
        result = pipe.read(header).code();
    });
    while (tid == 0 || !threadSleeps(tid)) std::this_thread::yield();
    // Called once the reader is seen asleep, so that the close meets a read already waiting and
    // not one still to begin.
    pipe.close();
    reader.join();
    EXPECT_EQ(result, kErrorOperationAborted.code());
    uint8_t byte = 0;
    // Later reads on the closed pipe report the same error.
    EXPECT_EQ(pipe.read({&byte, 1}), kErrorOperationAborted);
}

TEST_F(PipeTest, CloseFromAnotherThreadEndsAnAccept) {
    PipeServer server;
    ASSERT_EQ(PipeServer::create("Listener", server), kErrorSuccess);
    std::atomic<uint32_t> result{~0u};
    std::thread acceptor([&] {
        Pipe client;
        result = server.accept(client).code();
    });
    // Nothing waits for the acceptor here, so the close may come before or during its accept; both
    // orders must give the same result.
    server.close();
    acceptor.join();
    EXPECT_EQ(result, kErrorOperationAborted.code());
    Pipe client;
    // After the close, the abort takes precedence over the 10 ms time-out.
    EXPECT_EQ(server.accept(client, 10), kErrorOperationAborted);
}

TEST_F(PipeTest, AcceptWithoutClientTimesOut) {
    PipeServer server;
    ASSERT_EQ(PipeServer::create("Quiet", server), kErrorSuccess);
    Pipe client;
    // An accept that runs out of time reports kErrorTimeout, while a read reports
    // kErrorSemTimeout.
    EXPECT_EQ(server.accept(client, 20), kErrorTimeout);
}

TEST_F(PipeTest, ConnectWaitsOnTheClockForAServerThatNeverComes) {
    Pipe pipe;
    // With a waiting time of 0, a missing server is reported at once and the clock records no
    // sleep.
    EXPECT_EQ(Pipe::connect("RunVeradyn", 0, pipe), kErrorFileNotFound);
    EXPECT_EQ(clock_.slept(), 0u);
    EXPECT_EQ(Pipe::connect("RunVeradyn", 5000, pipe), kErrorFileNotFound);
    // Waiting ends with the same file-not-found error, not a time-out, and may overshoot the 5000
    // by less than 100.
    EXPECT_GE(clock_.slept(), 5000u);
    EXPECT_LT(clock_.slept(), 5100u);
    EXPECT_FALSE(pipe.valid());
}

TEST_F(PipeTest, ANameHasOneLiveServerAndALeftoverIsReplaced) {
    {
        PipeServer first, second;
        ASSERT_EQ(PipeServer::create("VeradynCtl", first), kErrorSuccess);
        EXPECT_EQ(PipeServer::create("VeradynCtl", second), kErrorAlreadyExists);
        // The refused second server must not have removed the first one's name.
        Pipe pipe;
        EXPECT_EQ(Pipe::connect("VeradynCtl", 0, pipe), kErrorSuccess);
    }
    // A server killed without cleaning up leaves its socket file behind.
    Channel ready;
    const pid_t child = vdtest::startChild([&] {
        PipeServer server;
        if (PipeServer::create("VeradynCtl", server) != kErrorSuccess) return 1;
        // Sent after the server exists, so the kill below surely leaves a socket file behind.
        ready.send(1);
        ::pause();
        return 0;
    });
    ASSERT_EQ(ready.receive(), 1u);
    ::kill(child, SIGKILL);
    // Waits until the child is really gone; only then is its socket sure to have no live owner.
    vdtest::waitChild(child);
    ASSERT_TRUE(std::filesystem::exists(machine() / "run" / "pipe" / "VeradynCtl"));
    Pipe pipe;
    // A leftover file with no server behind it looks to the client like no server at all.
    EXPECT_EQ(Pipe::connect("VeradynCtl", 0, pipe), kErrorFileNotFound);
    PipeServer again;
    EXPECT_EQ(PipeServer::create("VeradynCtl", again), kErrorSuccess);
}

TEST_F(PipeTest, ClientRefusesAServerOfAnotherUser) {
    const uid_t nobody = vdtest::nobodyUid();
    // Root is needed to start the child as another user.
    if (nobody == uid_t(-1) || ::geteuid() != 0) GTEST_SKIP() << "needs root and the user nobody";
    std::filesystem::path ignored;
    ASSERT_EQ(pipePath("VeradynCtl", ignored), kErrorSuccess);  // the shared folder exists before the child

    Channel ready, served;
    const pid_t child = vdtest::startChild(
        [&] {
            PipeServer server;  // a user squatting the service's name
            if (PipeServer::create("VeradynCtl", server) != kErrorSuccess) return 1;
            ready.send(1);
            uint32_t count = 0;
            for (int connection = 0; connection < 2; ++connection) {  // the refused one and the accepted one
                Pipe client;
                uint8_t byte = 0;
                // Counts a connection only if a byte arrived. The refused client closes without
                // sending and so does the accepted one, so the count stays 0.
                if (server.accept(client, 5000) == kErrorSuccess && client.read({&byte, 1}) == kErrorSuccess) ++count;
            }
            served.send(count);
            return 0;
        },
        nobody);
    ASSERT_EQ(ready.receive(), 1u);

    Pipe pipe;
    // Demands a server run by user 0, but the child runs as nobody. The next connect names no user
    // and therefore succeeds.
    EXPECT_EQ(Pipe::connect("VeradynCtl", 0, pipe, 0), kErrorAccessDenied);
    EXPECT_FALSE(pipe.valid());
    ASSERT_EQ(Pipe::connect("VeradynCtl", 0, pipe), kErrorSuccess);
    EXPECT_EQ(pipe.peer().uid, nobody);
    // Must come before the receive below: the child is still reading from this connection and
    // reports its count after it closes.
    pipe = Pipe();
    EXPECT_EQ(served.receive(), 0u);  // not one byte reached it
    EXPECT_EQ(vdtest::waitChild(child), 0);
}

class MappingTest : public vdtest::MachineTest {};

TEST_F(MappingTest, TwoProcessesShareTheValue) {
    SharedMapping mapping;
    // Starts as true so that the check below proves open() wrote the answer.
    bool existed = true;
    ASSERT_EQ(SharedMapping::open("Veradynite_Main_Info", 4, mapping, &existed), kErrorSuccess);
    EXPECT_FALSE(existed);
    EXPECT_EQ(mapping.load32(), 0u);
    mapping.store32(0x1234abcd);

    Channel stored;
    const pid_t child = vdtest::startChild([&] {
        SharedMapping other;
        bool found = false;
        if (SharedMapping::open("Veradynite_Main_Info", 4, other, &found) != kErrorSuccess || !found) return 1;
        if (other.load32() != 0x1234abcd) return 2;
        other.store32(77);
        // Signals after the store, so the parent cannot read the mapping before 77 is in it.
        stored.send(1);
        return 0;
    });
    ASSERT_EQ(stored.receive(), 1u);
    EXPECT_EQ(mapping.load32(), 77u);
    EXPECT_EQ(vdtest::waitChild(child), 0);
}

TEST_F(MappingTest, EachUserHasMappingsOfItsOwn) {
    const uid_t nobody = vdtest::nobodyUid();
    if (nobody == uid_t(-1) || ::geteuid() != 0) GTEST_SKIP() << "needs root and the user nobody";
    SharedMapping mapping;
    ASSERT_EQ(SharedMapping::open("Veradynite_Main_Info", 4, mapping), kErrorSuccess);
    mapping.store32(42);
    EXPECT_EQ(vdtest::runChild(
                  [] {
                      SharedMapping other;
                      bool existed = true;
                      if (SharedMapping::open("Veradynite_Main_Info", 4, other, &existed) != kErrorSuccess) return 1;
                      // Under the other user the same name must give a new mapping that starts at
                      // zero, not the 42 stored above.
                      return existed || other.load32() != 0 ? 2 : 0;
                  },
                  nobody),
              0);
    EXPECT_EQ(mapping.load32(), 42u);
}

TEST_F(MappingTest, RefusesBadNamesAndSizes) {
    SharedMapping mapping;
    EXPECT_EQ(SharedMapping::open("../../registry/HKLM.db", 4, mapping), kErrorInvalidName);
    EXPECT_EQ(SharedMapping::open("Local\\Main", 4, mapping), kErrorInvalidName);
    EXPECT_EQ(SharedMapping::open("Main", 0, mapping), kErrorInvalidParameter);
    // 1 << 20 is 1048576 bytes, which is over the size limit.
    EXPECT_EQ(SharedMapping::open("Main", 1 << 20, mapping), kErrorInvalidParameter);
    EXPECT_FALSE(mapping.valid());
    // Loading from a mapping that was not opened gives 0 instead of touching memory.
    EXPECT_EQ(mapping.load32(), 0u);
}

TEST_F(MappingTest, ALargerOpenGrowsAndKeepsTheValue) {
    SharedMapping small, large;
    ASSERT_EQ(SharedMapping::open("Info", 4, small), kErrorSuccess);
    small.store32(5);
    ASSERT_EQ(SharedMapping::open("Info", 16, large), kErrorSuccess);
    EXPECT_EQ(large.load32(), 5u);
    // Offset 12 is the last 32-bit value that fits in 16 bytes; the added space reads as zero.
    EXPECT_EQ(large.load32(12), 0u);
    // The small view keeps its 4 bytes although the mapping has grown, and a load at offset 4
    // would need bytes 4 to 7.
    EXPECT_EQ(small.load32(4), 0u);  // outside its own view
}

}  // namespace
