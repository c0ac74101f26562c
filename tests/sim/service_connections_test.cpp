// The maker's service's control pipe under clients that send little or nothing: requests
// without a body, slow and silent clients, and one user's many idle connections.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "chips/service/control_pipe.h"
#include "common/status_codes.h"
#include "platform/core/error.h"
#include "platform/ipc/pipe.h"
#include "platform/text/text.h"
#include "sim/service/control_service.h"
#include "tests/support/machine.h"
#include "tests/support/sim_machine.h"

namespace {

namespace ctl = vdlan::ctl;
using platform::ipc::Pipe;

constexpr const char* kAdapter = "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}";
constexpr uint32_t kClientWaitMs = 5000;  // how long a test client waits for any answer

template <class T>
std::span<const uint8_t> bytesOf(const T& value) {
    return std::span(reinterpret_cast<const uint8_t*>(&value), sizeof value);
}

// One request over the pipe; the reply's result, or the client's failure plus 0x10000.
uint32_t request(uint32_t command, uint32_t session, std::span<const uint8_t> body, uint32_t* value = nullptr) {
    Pipe pipe;
    if (const platform::HostError err = Pipe::connect(ctl::kControlPipe, 0, pipe)) return 0x10000 + err.code();
    const ctl::CTLPIPE_REQUEST header{ctl::kVersion, command, session, uint32_t(body.size())};
    if (pipe.write(bytesOf(header)) || (!body.empty() && pipe.write(body))) return 0x10000;
    ctl::CTLPIPE_REPLY reply{};
    if (const platform::HostError err = pipe.read(std::span(reinterpret_cast<uint8_t*>(&reply), sizeof reply),
                                                  kClientWaitMs))
        return 0x10000 + err.code();
    if (value) *value = reply.value;
    return reply.result;
}

uint32_t openSession() {
    ctl::SESSION_BODY body{};
    body.one = 1;
    char16_t adapter[40] = {};
    platform::copyToField(adapter, platform::toUtf16(kAdapter));
    std::memcpy(body.adapter, adapter, sizeof adapter);
    uint32_t session = 0;
    EXPECT_EQ(request(ctl::kSession, 0, bytesOf(body), &session), 0u);
    return session;
}

class ServiceConnectionsTest : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(vdtest::vdsim({"init", machine().string()}), 0);
        ASSERT_EQ(service_.start(), platform::kErrorSuccess);
    }
    void TearDown() override {
        service_.stop();
        MachineTest::TearDown();
    }
    static constexpr xveradyn::Limits kLimits{16, 4, 200};
    xveradyn::ControlService service_{kLimits};
};

// Requests that carry no body, and a list write of no profiles, which has none either.
TEST_F(ServiceConnectionsTest, RequestsWithoutABodyAreAnswered) {
    const uint32_t session = openSession();
    ASSERT_NE(session, 0u);
    EXPECT_EQ(request(ctl::kStatus, session, {}), 0u);
    EXPECT_EQ(request(ctl::kWriteProfiles, session, {}), 0u);
    EXPECT_EQ(request(ctl::kRelease, session, {}), 0u);
    EXPECT_EQ(request(ctl::kAddProfile, session, {}), vdlan::kErrBadArgument);
    // The same through the service's own entry, as the pipe hands it over.
    EXPECT_EQ(service_.handle({ctl::kVersion, ctl::kWriteProfiles, openSession(), 0}, {}, 0).result, 0u);
}

TEST_F(ServiceConnectionsTest, SlowAndSilentClientsAreDropped) {
    const ctl::CTLPIPE_REQUEST header{ctl::kVersion, ctl::kStatus, 0, 4};
    struct Case {
        const char* name;
        size_t sent;  // bytes of header and body that the client sends before it falls silent
    };
    for (const Case c : {Case{"silent", 0}, Case{"part of the head", 5}, Case{"head without its body", 16},
                         Case{"all but a byte", 19}}) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(20, 0);
        std::memcpy(bytes.data(), &header, sizeof header);
        Pipe pipe;
        ASSERT_EQ(Pipe::connect(ctl::kControlPipe, 0, pipe), platform::kErrorSuccess);
        if (c.sent) {
            ASSERT_EQ(pipe.write(std::span(bytes).first(c.sent)), platform::kErrorSuccess);
        }
        uint8_t byte = 0;
        EXPECT_EQ(pipe.read(std::span(&byte, 1), kClientWaitMs), platform::kErrorBrokenPipe);
    }
    // A client that sends its request a byte at a time within the time-out is answered.
    Pipe pipe;
    ASSERT_EQ(Pipe::connect(ctl::kControlPipe, 0, pipe), platform::kErrorSuccess);
    const ctl::CTLPIPE_REQUEST status{ctl::kVersion, ctl::kStatus, 0, 0};
    for (const uint8_t b : bytesOf(status)) ASSERT_EQ(pipe.write(std::span(&b, 1)), platform::kErrorSuccess);
    ctl::CTLPIPE_REPLY reply{};
    EXPECT_EQ(pipe.read(std::span(reinterpret_cast<uint8_t*>(&reply), sizeof reply), kClientWaitMs),
              platform::kErrorSuccess);
    EXPECT_EQ(reply.result, vdlan::kErrNoAdapter);
}

TEST_F(ServiceConnectionsTest, OneUsersIdleConnectionsLeaveOthersAnswered) {
    const uid_t nobody = vdtest::nobodyUid();
    if (nobody == uid_t(-1) || ::geteuid() != 0) GTEST_SKIP() << "needs root and the user nobody";
    std::filesystem::path path;
    ASSERT_EQ(platform::ipc::pipePath(ctl::kControlPipe, path), platform::kErrorSuccess);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.native().size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.native().size());
    int ready[2], hold[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(hold), 0);
    // More connections than the service has slots, held idle until the test lets go. The child
    // only makes system calls: the service's threads may hold the allocator's lock at the fork.
    const pid_t child = vdtest::startChild(
        [&] {
            ::close(ready[0]);
            ::close(hold[1]);
            for (uint32_t i = 0; i < 2 * kLimits.connections; ++i) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
                if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 1;
            }
            const char one = 1;
            if (::write(ready[1], &one, 1) != 1) return 2;
            char byte;
            [[maybe_unused]] const ssize_t n = ::read(hold[0], &byte, 1);  // until the parent closes it
            return 0;
        },
        nobody);
    ::close(ready[1]);
    ::close(hold[0]);
    char byte = 0;
    pollfd readyPoll{ready[0], POLLIN, 0};
    if (::poll(&readyPoll, 1, 30'000) != 1 || ::read(ready[0], &byte, 1) != 1) {
        ::kill(child, SIGKILL);
        static_cast<void>(vdtest::waitChild(child));  // the failure below is the report
        FAIL() << "the child did not make its connections";
    }
    // Answered at once, not after the idle ones time out.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(request(ctl::kStatus, 0, {}), vdlan::kErrNoAdapter);
    EXPECT_NE(openSession(), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kLimits.requestTimeoutMs));
    ::close(hold[1]);
    ::close(ready[0]);
    EXPECT_EQ(vdtest::waitChild(child), 0);
}

}  // namespace
