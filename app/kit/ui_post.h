#pragma once
// Posting a call to the thread of a QObject: the workers hand their results to the UI thread this
// way. The context must outlive every worker that posts to it (the owner joins them first); a
// call still queued when the context goes is dropped with it.
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

namespace vdkit {

inline std::function<void(std::function<void()>)> postTo(QObject* context) {
    return [context](std::function<void()> call) {
        QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
    };
}

}  // namespace vdkit
