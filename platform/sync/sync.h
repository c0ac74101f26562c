#pragma once
// Named mutexes shared by the processes of one user, and events inside one process.
//
// A named mutex is a robust, recursive, process-shared pthread mutex in a small file
// mapped MAP_SHARED, one file per name in $VERADYN_MACHINE/run/sync/<uid>/ (0700), so
// only the user's own processes can open it.
//
// What must stay true:
// - A mutex file appears under its name only complete: it is built under a temporary
//   name and linked into place, and a process that loses that race opens the winner's.
// - A name becomes one file name inside the folder whatever it holds ('/', "..", ':',
//   '\\', '?', any length); distinct names give distinct files.
// - One process maps each mutex file once, and keeps the mapping while any of its
//   threads owns the mutex: the kernel's list of robust mutexes a thread holds points
//   into that mapping, so it must never move or vanish under an owner.
// - A mutex file left by an earlier boot is replaced: no owner of it can be alive, yet
//   its lock word may still name one.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "platform/core/error.h"
#include "platform/core/export.h"

namespace platform {

inline constexpr uint32_t kInfinite = 0xFFFFFFFF;

enum class WaitResult {
    Acquired,   // the calling thread owns the mutex
    Timeout,    // another thread still owns it
    Abandoned,  // its owner ended while holding it; the calling thread owns it now
    Failed,     // lastError() names why
};

struct SharedMutex;  // the record in the mapped file
struct MutexMapping;

// A handle of a named mutex. Move-only; the destructor closes the handle but, as on the
// host, does not release a mutex the thread owns. A default-constructed handle is none:
// its waits fail with kErrorInvalidHandle.
class VDPLATFORM_API NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(NamedMutex&& other) noexcept;
    NamedMutex& operator=(NamedMutex&& other) noexcept;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Opens the user's mutex of that name, creating it (not owned) when missing. Answers 0
    // or a host error; lastError() is then kErrorAlreadyExists when the mutex existed, else 0.
    [[nodiscard]] static HostError create(std::string_view name, NamedMutex& out);
    // Opens an existing mutex; missing: kErrorFileNotFound.
    [[nodiscard]] static HostError open(std::string_view name, NamedMutex& out);

    // Waits up to milliseconds (kInfinite: without limit; 0: only tries). Owning it again
    // from the owning thread counts one more level.
    WaitResult wait(uint32_t milliseconds) const;
    // Releases one level. kErrorNotOwner when the calling thread does not own it.
    HostError release() const;

    bool valid() const { return mapping_ != nullptr; }
    explicit operator bool() const { return valid(); }
    void close();

private:
    [[nodiscard]] static HostError get(std::string_view name, bool create, NamedMutex& out);
    MutexMapping* mapping_ = nullptr;
};

// Owns a named mutex for a scope: waits in the constructor, releases in the destructor
// when the wait made the thread its owner (acquired or abandoned).
class VDPLATFORM_API MutexLock {
public:
    MutexLock(const NamedMutex& mutex, uint32_t milliseconds);
    ~MutexLock();
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    WaitResult result() const { return result_; }
    bool owns() const { return result_ == WaitResult::Acquired || result_ == WaitResult::Abandoned; }

private:
    const NamedMutex& mutex_;
    WaitResult result_;
};

// An event of one process. A manual-reset event stays set until reset and releases every
// waiter; an auto-reset event releases one waiter and resets itself as it does.
class VDPLATFORM_API Event {
public:
    enum class Reset { Manual, Auto };
    explicit Event(Reset reset, bool initiallySet = false) : manual_(reset == Reset::Manual), set_(initiallySet) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    // True when the event was set within milliseconds (kInfinite: without limit).
    bool wait(uint32_t milliseconds);

private:
    std::mutex lock_;
    std::condition_variable changed_;
    const bool manual_;
    bool set_;
};

}  // namespace platform
