/*
 * Wall time, ticks and sleeps come from whichever object an atomic pointer names, at first a
 * static one built on std::chrono. Local time is derived from that object's now(), so a
 * replacement governs it as well.
 */
#include "platform/time/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {

namespace {

class HostClock final : public Clock {
public:
    FileTime now() override {
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        const auto units = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
        return FileTime::from(kUnixEpochAsFileTime + uint64_t(units));
    }
    uint64_t tickCount() override {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    }
    void sleep(uint32_t milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
};

HostClock g_host;
std::atomic<Clock*> g_clock{&g_host};

}  // namespace

Clock::~Clock() = default;

LocalTime Clock::localNow() { return toLocalTime(now()); }

Clock& clock() { return *g_clock.load(std::memory_order_acquire); }

// The release store pairs with the acquire load in clock(), so a thread that gets the new pointer
// also sees the object behind it fully built.
void setClock(Clock* replacement) { g_clock.store(replacement ? replacement : &g_host, std::memory_order_release); }

LocalTime toLocalTime(FileTime time) {
    // The subtraction is unsigned, so times before 1970 are held at the epoch instead of wrapping.
    const uint64_t units = time.value() > kUnixEpochAsFileTime ? time.value() - kUnixEpochAsFileTime : 0;
    const std::time_t seconds = std::time_t(units / 10000000);
    LocalTime local{};
    localtime_r(&seconds, &local.tm);
    local.millisecond = int((units / 10000) % 1000);
    return local;
}

}  // namespace platform
