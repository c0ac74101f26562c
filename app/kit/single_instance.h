#pragma once
// One instance of a program per user session, by a named mutex that the running instance
// owns until it ends. A mutex that outlives its last owner (its file stays) does not count:
// only an owner that is alive makes a start the second one.
#include <cstdint>
#include <string_view>

#include <functional>

#include "platform/ipc/mapping.h"
#include "platform/sync/sync.h"

class QWidget;

namespace vdkit {

class WindowBridge;

inline constexpr const char* kMainInstanceMutex = "Veradynite_Main_Mutex";
inline constexpr const char* kAgentInstanceMutex = "vdlanrun.Mutex";

class SingleInstance {
public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Tries to become the running instance on the calling thread, which keeps the mutex until
    // the object ends. Answers 0 or the platform's status; first tells whether this is the
    // only instance.
    uint32_t acquire(std::string_view name, bool& first);
    bool owns() const { return owned_; }

private:
    platform::NamedMutex mutex_;
    bool owned_ = false;
};

// A second main program brings the running one's window forward: WM_SYSCOMMAND with
// SC_RESTORE to the window in the mapping, when it is a live window of this user. Answers
// the send's status (kErrorInvalidWindowHandle when there is no such window).
uint32_t raiseRunningMain(const platform::ipc::SharedMapping& mapping);

// The running main program's side: on that request the window that is shown now (the
// list-mode frame or the simple-mode window; none: nothing) is restored and brought forward.
void answerRaiseRequests(WindowBridge& bridge, std::function<QWidget*()> shownWindow);

}  // namespace vdkit
