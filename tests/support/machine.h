#pragma once
// Test helpers: each test gets a machine folder of its own and a clock it moves by hand.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>

#include <gtest/gtest.h>

#include "platform/time/clock.h"

namespace vdtest {

// A clock that stands still until a test moves it; sleeping moves it at once.
class ManualClock final : public platform::Clock {
public:
    explicit ManualClock(uint64_t fileTime = 133000000000000000ULL) : now_(fileTime) {}
    platform::FileTime now() override;
    uint64_t tickCount() override;
    void sleep(uint32_t milliseconds) override { advance(milliseconds); }
    void advance(uint64_t milliseconds);
    uint64_t slept() const;  // milliseconds slept and advanced in all

private:
    mutable std::mutex lock_;
    uint64_t now_;
    uint64_t ticks_ = 1000;
    uint64_t advanced_ = 0;
};

// Fixture: a fresh machine folder in VERADYN_MACHINE (readable by every user, so
// that a child running as another user can reach it) and the manual clock.
class MachineTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    const std::filesystem::path& machine() const { return machine_; }
    ManualClock clock_;

private:
    std::filesystem::path machine_;
};

// Runs body in a forked child and answers its exit code (or 128 + signal).
// When uid is given the child drops to that user first; run as root, the machine's set-up
// has made that user's own areas (platform::makeUserFolders, registry::createUserHive) before.
int runChild(const std::function<int()>& body, uid_t uid = uid_t(-1));

// Forks a child that runs body and returns without waiting; the caller reaps it.
// When uid is given the child drops to that user first (exit code 98 when it cannot).
pid_t startChild(const std::function<int()>& body, uid_t uid = uid_t(-1));
int waitChild(pid_t pid);

// The uid of the account "nobody", or -1 when the machine has none.
uid_t nobodyUid();

}  // namespace vdtest
