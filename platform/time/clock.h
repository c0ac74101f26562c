#pragma once
// One clock for the whole system: wall time as FILETIME, local time, ticks, sleeps.
// Tests replace it so that no test sleeps through a wait of the system.
#include <cstdint>
#include <ctime>

#include "platform/core/export.h"

namespace platform {

// 100-nanosecond intervals since 1601-01-01 UTC, stored as two little-endian halves.
struct FileTime {
    uint32_t low;
    uint32_t high;
    constexpr uint64_t value() const { return (uint64_t(high) << 32) | low; }
    static constexpr FileTime from(uint64_t v) { return {uint32_t(v), uint32_t(v >> 32)}; }
    friend constexpr bool operator==(FileTime, FileTime) = default;
};
static_assert(sizeof(FileTime) == 8);

// FILETIME of the Unix epoch.
inline constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;

struct LocalTime {
    std::tm tm;       // broken-down local time, as localtime_r gives it
    int millisecond;  // 0..999
};

class VDPLATFORM_API Clock {
public:
    virtual ~Clock();
    virtual FileTime now() = 0;        // wall time, UTC
    virtual uint64_t tickCount() = 0;  // milliseconds since an arbitrary start, never going back
    virtual void sleep(uint32_t milliseconds) = 0;
    LocalTime localNow();  // now() in local time
};

// The clock in use: the host's, unless a test set another.
VDPLATFORM_API Clock& clock();
// Replaces the clock for the whole process; nullptr puts the host's back. The caller
// keeps the clock alive while it is set.
VDPLATFORM_API void setClock(Clock* replacement);

VDPLATFORM_API LocalTime toLocalTime(FileTime time);

}  // namespace platform
