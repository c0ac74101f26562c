#pragma once
// The application's interrupt: a sticky stop flag that ends every wait of the workers.
//
// Once signalled it stays signalled, so every wait that runs or starts afterwards ends at once,
// not only the first one that looks. reset() makes it usable again; the owner calls it only
// after it has joined every worker that could be waiting (the simple mode handing over to the
// list mode, the end of a device removal).
//
// Waits run on the process clock (platform/time/clock.h) in short slices, so a test clock
// moves through them without sleeping and an interrupt is seen within one slice.
#include <cstdint>
#include <mutex>
#include <stop_token>

namespace vdkit {

class CInterrupt {
public:
    static constexpr uint32_t kSliceMs = 20;

    void signal();
    void reset();
    bool signalled() const;
    // The token of the current run: a stop_callback on it runs when signal() is called.
    std::stop_token token() const;

    // Waits milliseconds on the process clock; false when the interrupt ended the wait.
    bool sleepFor(uint32_t milliseconds) const;

private:
    mutable std::mutex lock_;
    std::stop_source source_;
};

// Keeps a worker busy for at least a minimum time: the deadline is taken at construction,
// finish() waits for what is left of it on the interrupt.
class CMinimumWait {
public:
    CMinimumWait(const CInterrupt& interrupt, uint32_t milliseconds);
    // Answers false when the interrupt cut the wait short.
    bool finish();
    // Milliseconds left until the deadline; 0 once it has passed.
    uint32_t remaining() const;

private:
    const CInterrupt& interrupt_;
    uint64_t deadline_;
};

}  // namespace vdkit
