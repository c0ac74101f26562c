/*
 * Keeps one repeating QTimer per id and reports each timeout with that id. Timers are created on
 * first use, then stopped and restarted rather than deleted.
 */
#include "app/kit/timer_bridge.h"

#include <QTimer>

namespace vdkit {

TimerBridge::TimerBridge(Elapsed elapsed, QObject* parent) : QObject(parent), elapsed_(std::move(elapsed)) {}

void TimerBridge::setTimer(uint32_t id, int milliseconds) {
    if (milliseconds <= 0) {
        killTimer(id);
        return;
    }
    // The reference points into the map, where a new id starts as null, so the assignment below
    // also stores the timer.
    QTimer*& timer = timers_[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] {
            if (elapsed_) elapsed_(id);
        });
    }
    timer->start(milliseconds);
}

void TimerBridge::killTimer(uint32_t id) {
    const auto found = timers_.find(id);
    if (found != timers_.end()) found->second->stop();
}

bool TimerBridge::isArmed(uint32_t id) const {
    const auto found = timers_.find(id);
    return found != timers_.end() && found->second->isActive();
}

int TimerBridge::interval(uint32_t id) const { return isArmed(id) ? timers_.at(id)->interval() : 0; }

}  // namespace vdkit
