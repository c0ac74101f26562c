// The service pipe client against a fake server on the agent pipe.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "agent/sync/pipe_client.h"
#include "platform/core/error.h"
#include "tests/agentsync/sync_fixture.h"

namespace {

using namespace synctest;
using vdlan::ctl::PIPE_MESSAGE;

// Stands in for the service's account and its start. By default the account is the user running
// the test, which is also the owner of the fake pipe server, so the client accepts that server.
class FakeService : public vdagent::IServiceControl {
public:
    uid_t uid = ::getuid();
    // The client's thread raises this while the test's thread polls it, hence the atomic.
    std::atomic<int> starts{0};
    // The comma operator stores the account first and then yields 0, which means success.
    uint32_t account(uid_t& out) override { return out = uid, 0; }
    uint32_t startService() override { return ++starts, 0; }
};

// The client calls this on its own thread. The lock covers the calls and waitRenewals(), while the
// tests read lists and renewals directly only after client_.stop() has returned.
class FakeTarget : public vdagent::IPipeTarget {
public:
    void listChanged(std::span<const uint8_t> body) override {
        std::lock_guard guard(lock_);
        lists.emplace_back(body.begin(), body.end());
        changed_.notify_all();
    }
    void renew() override {
        std::lock_guard guard(lock_);
        ++renewals;
        changed_.notify_all();
    }
    // Waits (10 s at most) for the renewals to reach n.
    bool waitRenewals(int n) {
        std::unique_lock guard(lock_);
        // The condition is tested under the lock before waiting, so a renewal that came earlier is
        // not missed. It asks for n or more, since further ones may arrive first.
        return changed_.wait_for(guard, std::chrono::seconds(10), [&] { return renewals >= n; });
    }
    std::vector<std::vector<uint8_t>> lists;
    int renewals = 0;

private:
    std::mutex lock_;
    std::condition_variable changed_;
};

// The size in the header is given apart from the body, so a test can build a message whose header
// promises more or less than what follows.
std::vector<uint8_t> message(uint32_t version, uint32_t command, uint32_t size, std::span<const uint8_t> body = {}) {
    const PIPE_MESSAGE header{version, command, size, 0};
    const auto* head = reinterpret_cast<const uint8_t*>(&header);
    std::vector<uint8_t> bytes(head, head + sizeof header);
    bytes.resize(sizeof header + body.size());
    // An empty span may hold a null pointer, which must not be passed to memcpy.
    if (!body.empty()) std::memcpy(bytes.data() + sizeof header, body.data(), body.size());
    return bytes;
}
// Messages are served in order, so a renewal at the end of a list tells the test that everything
// before it has been handled.
const std::vector<uint8_t> kRenew = message(1, 201, 0);

// Serves each message on a connection of its own, closing it after the write.
class FakeServer {
public:
    explicit FakeServer(std::vector<std::vector<uint8_t>> messages) : messages_(std::move(messages)) {
        // The pipe is created here and not in the thread, so it exists before the test starts the
        // client and the first open finds it.
        EXPECT_EQ(platform::ipc::PipeServer::create(vdagent::kAgentPipe, server_), platform::kErrorSuccess);
        thread_ = std::thread([this] {
            for (const auto& m : messages_) {
                // The pipe lives for one round of the loop, and its destructor closes the
                // connection. A client that still waits for the rest of a message then sees a
                // broken pipe.
                platform::ipc::Pipe pipe;
                if (server_.accept(pipe, 10000)) return;
                if (pipe.write(m)) return;
            }
        });
    }
    ~FakeServer() {
        // The thread may still be waiting in accept() for a client, for up to 10 s, so the server
        // is closed before the join.
        server_.close();
        thread_.join();
    }

private:
    std::vector<std::vector<uint8_t>> messages_;
    platform::ipc::PipeServer server_;
    std::thread thread_;
};

class PipeClientTest : public vdtest::MachineTest {
protected:
    FakeService service_;
    FakeTarget target_;
    KeptLog log_;
    // The client is declared last because it is handed the three members above. It is therefore
    // also destroyed first, while they still exist.
    vdagent::CServicePipeClient client_{target_, service_, log_};
};

struct BadMessage {
    const char* name;
    std::vector<uint8_t> bytes;
    // The whole log line has to match, with its number in brackets.
    const char* line;
};

class IgnoredMessages : public PipeClientTest, public testing::WithParamInterface<BadMessage> {};

// Each bad message is logged and reaches nobody; the renewal after it still comes through.
TEST_P(IgnoredMessages, AreLoggedAndDropped) {
    FakeServer server({GetParam().bytes, kRenew});
    client_.start();
    ASSERT_TRUE(target_.waitRenewals(1));
    client_.stop();
    EXPECT_TRUE(target_.lists.empty());
    EXPECT_TRUE(log_.has(GetParam().line)) << GetParam().line;
    // A bad message or a failed read is no reason to start the service; only a failed open is.
    EXPECT_EQ(service_.starts, 0);
}

// Writes the count n into a zeroed body of any size, so the two can be made to disagree. The size
// must be at least 4 to hold the count.
std::vector<uint8_t> listOf(uint32_t n, size_t size) {
    std::vector<uint8_t> body(size, 0);
    std::memcpy(body.data(), &n, 4);
    return body;
}
// One entry takes 4 + 120 + 960 = 1084 bytes.
const std::vector<uint8_t> kOne = listOf(1, 1084);

// The bracketed number is the version, the command, the size or the error, depending on the check
// that failed. Error 109 is a broken pipe, met when the connection closes before the promised
// bytes arrive. Two entries would need 4 + 2 x 1080 = 2164 bytes, so a count of 2 in 1084 is
// refused. The oversized message sends just 16 bytes of its 277564 and is still reported as
// unknown data and not as a failed read, so its size is judged before the body is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, IgnoredMessages,
    testing::Values(
        BadMessage{"Version2", message(2, 200, 0), "receipt unknown data. [2]"},
        BadMessage{"UnknownCommand", message(1, 202, 0), "unknown command. [202]"},
        BadMessage{"ShortHeader", std::vector<uint8_t>(10, 1), "failed to read pipe. [109]"},
        BadMessage{"ShortBody", message(1, 200, 1084, std::span(kOne).first(100)), "failed to read pipe. [109]"},
        BadMessage{"BodyOfNoList", message(1, 200, 3, std::span(kOne).first(3)), "receipt unknown data. [3]"},
        BadMessage{"CountAndSizeDisagree", message(1, 200, 1084, listOf(2, 1084)), "receipt unknown data. [1084]"},
        BadMessage{"Oversized", message(1, 200, 4 + 257 * 1080, listOf(257, 16)), "receipt unknown data. [277564]"}),
    [](const testing::TestParamInfo<BadMessage>& info) { return std::string(info.param.name); });

TEST_F(PipeClientTest, ListsAndRenewalsReachTheFrame) {
    // The third message is a renewal that declares 5 bytes. It still counts as one, which makes
    // two renewals in all, and its bytes do not reach the target as a list.
    FakeServer server({message(1, 200, 1084, kOne), message(1, 200, 0), message(1, 201, 5, kOne), kRenew});
    client_.start();
    ASSERT_TRUE(target_.waitRenewals(2));
    client_.stop();
    ASSERT_EQ(target_.lists.size(), 2u);
    EXPECT_EQ(target_.lists[0], kOne);
    EXPECT_TRUE(target_.lists[1].empty());  // no list
    EXPECT_EQ(log_.count("notify change event."), 2u);
    EXPECT_EQ(log_.count("notify renew."), 2u);
    EXPECT_TRUE(log_.has("ConnectService ThreadStart"));
    EXPECT_TRUE(log_.has("ConnectService ThreadFinish"));
}

TEST_F(PipeClientTest, EachFailedOpenStartsTheService) {
    client_.start();
    while (service_.starts < 3) std::this_thread::yield();
    client_.stop();
    // No server exists, so each open fails with error 2, not found. The counts are compared after
    // stop(), when neither can change any more.
    EXPECT_EQ(log_.count("failed to open pipe. [2]"), size_t(service_.starts.load()));
}

TEST_F(PipeClientTest, ServerOfAnotherUserIsNotReadFrom) {
    // The expected account no longer matches the owner of the server, which is this process.
    service_.uid = ::getuid() + 1;
    FakeServer server({message(1, 200, 1084, kOne), kRenew});
    client_.start();
    while (service_.starts < 2) std::this_thread::yield();
    client_.stop();
    EXPECT_TRUE(target_.lists.empty());
    EXPECT_EQ(target_.renewals, 0);
    // A server of the wrong user is treated as a failed open with error 5, access denied. The
    // service is started as after any failed open, which is why the loop above can wait for the
    // second start.
    EXPECT_TRUE(log_.has("failed to open pipe. [5]"));
}

TEST_F(PipeClientTest, QuitDuringABlockedReadEndsIt) {
    platform::ipc::PipeServer server;
    ASSERT_EQ(platform::ipc::PipeServer::create(vdagent::kAgentPipe, server), platform::kErrorSuccess);
    client_.start();
    platform::ipc::Pipe silent;  // accepted, never written to
    ASSERT_EQ(server.accept(silent, 10000), platform::kErrorSuccess);
    // stop() runs on a thread of its own so that the test can put a time limit on its return.
    auto stopped = std::async(std::launch::async, [&] { client_.stop(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Error 995 is an aborted operation: stopping cancels the read that is waiting, and the thread
    // then finishes in the usual way.
    EXPECT_TRUE(log_.has("failed to read pipe. [995]"));
    EXPECT_TRUE(log_.has("ConnectService ThreadFinish"));
    EXPECT_FALSE(client_.running());
}

}  // namespace
