/*
 * Keeps a program to one running instance and lets a second start bring the first one's window
 * forward. acquire() decides who is first by a named mutex; raiseRunningMain() sends the restore
 * request, and the handler set by answerRaiseRequests() carries it out in the running program.
 */
#include "app/kit/single_instance.h"

#include <QWidget>

#include "app/kit/agent_messages.h"
#include "app/kit/window_bridge.h"
#include "platform/core/error.h"

namespace vdkit {

SingleInstance::~SingleInstance() {
    if (owned_) mutex_.release();
}

uint32_t SingleInstance::acquire(std::string_view name, bool& first) {
    first = false;
    // A repeated call succeeds without looking at the name, as the mutex is already held.
    if (owned_) {
        first = true;
        return 0;
    }
    if (const platform::HostError status = platform::NamedMutex::create(name, mutex_)) return status.code();
    // Waiting 0 never blocks. A timeout is no error: it answers 0 with first left false, meaning
    // another instance is alive.
    switch (mutex_.wait(0)) {
    case platform::WaitResult::Acquired:
    case platform::WaitResult::Abandoned:  // the last instance ended without letting go
        owned_ = first = true;
        return 0;
    case platform::WaitResult::Timeout: return 0;
    case platform::WaitResult::Failed:
        // A failure that left no error code must still answer nonzero, since 0 means success.
        return (platform::lastError() ? platform::lastError() : platform::kErrorGenFailure).code();
    }
    return platform::kErrorGenFailure.code();
}

uint32_t raiseRunningMain(const platform::ipc::SharedMapping& mapping) {
    const uint32_t window = liveMainWindow(mapping);
    if (!window) return platform::kErrorInvalidWindowHandle.code();
    return platform::ipc::sendMessage(window, platform::ipc::WM_SYSCOMMAND, platform::ipc::SC_RESTORE, 0).code();
}

void answerRaiseRequests(WindowBridge& bridge, std::function<QWidget*()> shownWindow) {
    bridge.setHandler(platform::ipc::WM_SYSCOMMAND,
                      [shownWindow = std::move(shownWindow)](const platform::ipc::Message& m) -> int64_t {
                          if (m.wparam != platform::ipc::SC_RESTORE || !shownWindow) return 0;
                          QWidget* window = shownWindow();
                          if (!window) return 0;
                          // Clears only the minimized bit, so a maximized window comes back
                          // maximized: 1|2 becomes 2|8.
                          window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
                          window->show();
                          window->raise();
                          window->activateWindow();
                          return 0;
                      });
}

}  // namespace vdkit
