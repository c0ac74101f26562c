#pragma once
// Top-level windows that other processes of the same user can find and send messages to.
//
// A thread that owns windows has a MessageQueue. The queue is event-loop neutral: a program
// watches fd() for reading (a QSocketNotifier, poll, ...) and calls dispatch(), which runs the
// window procedures of every message that has arrived. A thread without a queue, a library
// without a loop, can still find windows and send to them.
//
// What must stay true:
// - Windows belong to one user session: their handles live in
//   $VERADYN_MACHINE/run/windows/<uid>/, and both ends of every connection check that the
//   other runs as the same uid. A window of another user is not found and not reached.
// - A handle is a nonzero u32, stable while its window lives. A handle whose window is gone
//   (destroyed, or its process ended) is not a window; sends to it fail with
//   kErrorInvalidWindowHandle.
// - sendMessage returns once the window procedure has answered. While it waits, the calling
//   thread's own queue keeps running the messages *sent* to its windows (so two programs that
//   send to each other do not deadlock); posted messages wait for the next dispatch().
// - Every send has a timeout: a window whose thread stops answering makes the send fail with
//   kErrorTimeout instead of hanging.
// - WM_COPYDATA delivers its tag and exactly its bytes, copied; the procedure sees them only
//   during its call.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/core/error.h"
#include "platform/core/export.h"
#include "platform/sync/sync.h"  // kInfinite

namespace platform::ipc {

enum : uint32_t {
    WM_CLOSE = 0x0010,
    WM_COPYDATA = 0x004A,
    WM_SYSCOMMAND = 0x0112,  // with SC_RESTORE: a second instance asks the running one to come forward
    WM_USER = 0x0400,
};
inline constexpr uint64_t SC_RESTORE = 0xF120;

inline constexpr uint32_t kDefaultSendTimeoutMs = 10000;
inline constexpr size_t kMaxCopyDataSize = 16u << 20;

struct Message {
    uint32_t window = 0;  // the handle the message was addressed to
    uint32_t message = 0;
    uint64_t wparam = 0;
    int64_t lparam = 0;    // 0 for WM_COPYDATA, whose data follows
    uint64_t dataTag = 0;  // WM_COPYDATA: the sender's tag (COPYDATASTRUCT dwData)
    std::span<const uint8_t> data;
    bool posted = false;
};

// Answers the message; the answer of a posted message is dropped.
using WindowProc = std::function<int64_t(const Message&)>;

// The message queue of the thread that constructs it, until it is destroyed (queues of one
// thread nest: the newest is the thread's queue). Every call but fd() belongs on that thread.
// Destroying the queue destroys its windows.
class VDPLATFORM_API MessageQueue {
public:
    MessageQueue();
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    [[nodiscard]] HostError status() const;  // 0 when the queue could be set up
    int fd() const;                          // readable while a message waits for dispatch()
    void dispatch();                         // runs every message that waits now; never blocks on a peer

    // class names and titles are at most 255 bytes without line breaks or NULs.
    [[nodiscard]] HostError createWindow(std::string_view className, std::string_view title, WindowProc proc,
                                         uint32_t& handle);
    // Messages still on their way to the window fail for their senders.
    HostError destroyWindow(uint32_t handle);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// A live window of this user whose class (and, when given, title) matches without regard to
// case; 0 when there is none. With several, one of them.
[[nodiscard]] VDPLATFORM_API uint32_t findWindow(std::string_view className,
                                                 std::optional<std::string_view> title = std::nullopt);
// A live window of this user titled title (case ignored), of any class; 0 when there is none.
[[nodiscard]] VDPLATFORM_API uint32_t findWindowByTitle(std::string_view title);
VDPLATFORM_API bool isWindow(uint32_t handle);
// The process that owns a live window of this user; 0 when handle is not one.
VDPLATFORM_API pid_t windowProcess(uint32_t handle);

// Delivers and waits for the answer, which goes to *result; timeoutMs kInfinite waits without limit.
VDPLATFORM_API HostError sendMessage(uint32_t window, uint32_t message, uint64_t wparam, int64_t lparam,
                                     int64_t* result = nullptr, uint32_t timeoutMs = kDefaultSendTimeoutMs);
// WM_COPYDATA with the tag and the bytes (at most kMaxCopyDataSize).
VDPLATFORM_API HostError sendCopyData(uint32_t window, uint64_t wparam, uint64_t tag, std::span<const uint8_t> data,
                                      int64_t* result = nullptr, uint32_t timeoutMs = kDefaultSendTimeoutMs);
// Queues the message for the window's next dispatch and returns at once. WM_COPYDATA cannot be
// posted (kErrorInvalidParameter): its data must outlive the call.
VDPLATFORM_API HostError postMessage(uint32_t window, uint32_t message, uint64_t wparam, int64_t lparam);

}  // namespace platform::ipc
