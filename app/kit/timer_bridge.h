#pragma once
// The system's window timers on Qt: one QTimer per timer id, repeating until it is killed.
// Arming an armed timer restarts it with the new interval, as SetTimer does.
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>

class QTimer;

namespace vdkit {

class TimerBridge : public QObject {
public:
    using Elapsed = std::function<void(uint32_t id)>;
    explicit TimerBridge(Elapsed elapsed, QObject* parent = nullptr);

    // An interval of 0 or less arms nothing and kills a timer of that id.
    void setTimer(uint32_t id, int milliseconds);
    void killTimer(uint32_t id);
    bool isArmed(uint32_t id) const;
    int interval(uint32_t id) const;  // 0 when not armed

private:
    Elapsed elapsed_;
    std::map<uint32_t, QTimer*> timers_;  // children of the bridge
};

}  // namespace vdkit
