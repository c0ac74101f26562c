#pragma once
// Helpers of the ipc tests: a byte channel to a child, and serving a queue until a condition holds.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "platform/ipc/window.h"

namespace vdtest {

// A one-way channel between a test and its child, for "ready" and small answers.
struct Channel {
    int fds[2] = {-1, -1};
    Channel() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
    ~Channel() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    void send(uint32_t value) const { EXPECT_EQ(::write(fds[1], &value, sizeof value), ssize_t(sizeof value)); }
    bool ready() const {
        pollfd p{fds[0], POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }
    // The next value, or ~0 when none came within ten seconds.
    uint32_t receive() const {
        pollfd p{fds[0], POLLIN, 0};
        uint32_t value = ~0u;
        if (::poll(&p, 1, 10000) != 1 || ::read(fds[0], &value, sizeof value) != ssize_t(sizeof value)) value = ~0u;
        return value;
    }
};

// Runs the queue until done() holds; false when ten seconds passed first.
inline bool serveUntil(platform::ipc::MessageQueue& queue, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        pollfd p{queue.fd(), POLLIN, 0};
        ::poll(&p, 1, 20);
        queue.dispatch();
    }
    return true;
}

}  // namespace vdtest
