/*
 * Implements a resettable stop flag on std::stop_source and waits that watch it. The lock guards
 * the source object, while waiting happens outside it on a token, so signal() is never held up by
 * a sleeper.
 */
#include "app/kit/interrupt.h"

#include <algorithm>

#include "platform/time/clock.h"

namespace vdkit {

void CInterrupt::signal() {
    std::stop_source current;
    {
        std::lock_guard guard(lock_);
        // Copies share one stop state, so stopping the copy stops source_ too.
        current = source_;
    }
    // Outside the lock: the callbacks that this runs may look at the interrupt themselves.
    current.request_stop();
}

void CInterrupt::reset() {
    std::lock_guard guard(lock_);
    // An unsignalled source is kept, so tokens already handed out stay connected to signal().
    if (source_.stop_requested()) source_ = std::stop_source();
}

bool CInterrupt::signalled() const {
    std::lock_guard guard(lock_);
    return source_.stop_requested();
}

std::stop_token CInterrupt::token() const {
    std::lock_guard guard(lock_);
    return source_.get_token();
}

bool CInterrupt::sleepFor(uint32_t milliseconds) const {
    // Taken once: a reset() during the wait cannot hide a stop of this run.
    const std::stop_token stop = token();
    platform::Clock& clock = platform::clock();
    const uint64_t start = clock.tickCount();
    for (;;) {
        if (stop.stop_requested()) return false;
        // Ticks never go back, so the elapsed time is a plain difference.
        const uint64_t elapsed = clock.tickCount() - start;
        if (elapsed >= milliseconds) return true;
        // A 50 ms wait sleeps 20, 20 and 10 ms if each sleep is exact; elapsed is below
        // milliseconds here, so the difference cannot wrap.
        clock.sleep(uint32_t(std::min<uint64_t>(milliseconds - elapsed, kSliceMs)));
    }
}

CMinimumWait::CMinimumWait(const CInterrupt& interrupt, uint32_t milliseconds)
    : interrupt_(interrupt), deadline_(platform::clock().tickCount() + milliseconds) {}

uint32_t CMinimumWait::remaining() const {
    const uint64_t now = platform::clock().tickCount();
    return now >= deadline_ ? 0 : uint32_t(deadline_ - now);
}

bool CMinimumWait::finish() {
    const uint32_t left = remaining();
    if (left == 0) return true;
    return interrupt_.sleepFor(left);
}

}  // namespace vdkit
