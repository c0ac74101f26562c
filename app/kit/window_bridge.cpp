/*
 * Carries messages from the platform's queue to Qt objects and handlers. The notifier wakes
 * dispatch(), the queue calls deliver() for the bridge's window, and deliver() picks a handler, a
 * posted event or an immediate one by the message's number and the way it was sent.
 */
#include "app/kit/window_bridge.h"

#include <QCoreApplication>
#include <QSocketNotifier>

namespace vdkit {

namespace ipc = platform::ipc;

QEvent::Type WindowMessageEvent::typeOf(uint32_t message) {
    // The first test keeps the unsigned subtraction from wrapping. Qt leaves 64535 numbers above
    // QEvent::User (1000 to 65535), so WM_USER + 64535 still maps and the next one does not.
    if (message < ipc::WM_USER || message - ipc::WM_USER > uint32_t(QEvent::MaxUser - QEvent::User))
        return QEvent::None;
    return QEvent::Type(QEvent::User + int(message - ipc::WM_USER));
}

WindowMessageEvent::WindowMessageEvent(uint32_t message, uint64_t wparam, int64_t lparam)
    : QEvent(typeOf(message)), message_(message), wparam_(wparam), lparam_(lparam) {}

WindowBridge::WindowBridge(QObject* target, QObject* parent)
    : QObject(parent), target_(target), queue_(std::make_unique<ipc::MessageQueue>()) {
    if (queue_->status() == platform::kErrorSuccess) {
        notifier_ = new QSocketNotifier(queue_->fd(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { dispatch(); });
    }
}

WindowBridge::~WindowBridge() {
    // The window's callback holds this object, so the window goes before the members do.
    if (handle_) queue_->destroyWindow(handle_);
}

uint32_t WindowBridge::create(std::string_view className, std::string_view title) {
    if (const platform::HostError status = queue_->status()) return status.code();
    // A second call keeps the first window, with its class name and title.
    if (handle_) return 0;
    return queue_
        ->createWindow(
            className, title, [this](const ipc::Message& m) { return deliver(m); }, handle_)
        .code();
}

void WindowBridge::setHandler(uint32_t message, Handler handler) { handlers_[message] = std::move(handler); }

void WindowBridge::dispatch() { queue_->dispatch(); }

int64_t WindowBridge::deliver(const ipc::Message& message) {
    if (message.message < ipc::WM_USER) {
        const auto found = handlers_.find(message.message);
        return found == handlers_.end() || !found->second ? 0 : found->second(message);
    }
    if (!target_ || WindowMessageEvent::typeOf(message.message) == QEvent::None) return 0;
    if (message.posted) {
        // Qt takes ownership of a posted event, hence the heap; the event below lives on the stack
        // because sendEvent returns only after it was handled and its result is read.
        QCoreApplication::postEvent(target_, new WindowMessageEvent(message.message, message.wparam, message.lparam));
        return 0;
    }
    WindowMessageEvent event(message.message, message.wparam, message.lparam);
    QCoreApplication::sendEvent(target_, &event);
    return event.result();
}

}  // namespace vdkit
