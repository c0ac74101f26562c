#pragma once
// The bridge from the system's window messages to Qt, on the UI thread.
//
// The bridge owns the thread's message queue and one window that other processes of this
// user can find and send to. The queue's descriptor is watched by a QSocketNotifier, so every
// message runs on the thread that created the bridge:
// - a message of the user range (WM_USER + n) that was posted becomes a posted
//   WindowMessageEvent of type QEvent::User + n for the target object;
// - one that was sent is delivered at once with sendEvent, and the event's result is the answer;
// - a system message below WM_USER (WM_CLOSE, WM_SYSCOMMAND, WM_COPYDATA) goes to the handler
//   set for it, a direct call; without a handler it answers 0.
// One bridge per thread: a send that waits keeps serving only the thread's newest queue.
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "platform/ipc/window.h"

class QSocketNotifier;

namespace vdkit {

class WindowMessageEvent : public QEvent {
public:
    // The event type of a message of the user range; QEvent::None outside what Qt can number.
    static QEvent::Type typeOf(uint32_t message);

    WindowMessageEvent(uint32_t message, uint64_t wparam, int64_t lparam);
    uint32_t message() const { return message_; }
    uint64_t wparam() const { return wparam_; }
    int64_t lparam() const { return lparam_; }
    int64_t result() const { return result_; }
    void setResult(int64_t result) { result_ = result; }

private:
    uint32_t message_;
    uint64_t wparam_;
    int64_t lparam_;
    int64_t result_ = 0;
};

class WindowBridge : public QObject {
public:
    using Handler = std::function<int64_t(const platform::ipc::Message&)>;

    // target receives the user-range events; it must outlive the bridge or be its parent.
    explicit WindowBridge(QObject* target, QObject* parent = nullptr);
    ~WindowBridge() override;

    // Creates the window; answers 0 or the platform's status.
    uint32_t create(std::string_view className, std::string_view title);
    uint32_t handle() const { return handle_; }
    void setHandler(uint32_t message, Handler handler);

    // Runs what waits now; the notifier does this by itself when the loop runs.
    void dispatch();

private:
    int64_t deliver(const platform::ipc::Message& message);

    QPointer<QObject> target_;
    std::unique_ptr<platform::ipc::MessageQueue> queue_;
    QSocketNotifier* notifier_ = nullptr;  // child of the bridge
    uint32_t handle_ = 0;
    std::map<uint32_t, Handler> handlers_;
};

}  // namespace vdkit
