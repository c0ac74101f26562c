#pragma once
// The timer status of a main window (list-mode frame or simple mode): a suspend that arrives while
// timer 1's link check runs (the check may pump events) stops the monitoring only when the check
// has ended.
//
//   Idle ──link check fires──▶ Checking ──check ends──▶ Idle, timer 1 armed again
//    │  ▲                        │
//    │  └──resume── Suspended ◀──┘ check ends after a suspend: monitoring off, timer 1 stays off
//    │                  ▲        (suspend while Checking)
//    └──suspend─────────┘ monitoring off at once
//
// Resume (the agent's message after the system woke) ends a check state, and the busy section
// decides when the monitoring comes back: at once outside a busy section, else at its end. Timer 1
// is armed again only outside a busy section and while awake, so a box that a check shows does
// not get the timers running under it.
#include <cstdint>

namespace vdmain {

class CBusyLock;

// What the window does for the timer status.
class MonitorActions {
public:
    virtual ~MonitorActions() = default;
    virtual void killLinkCheck() = 0;
    virtual void armLinkCheck() = 0;          // timer 1 at the Refresh interval, unless no adapter is there
    virtual void checkLink() = 0;             // the link check without recheck; may pump events
    virtual void setMonitoring(bool on) = 0;  // timers and the device notification
    virtual void refreshViews() = 0;
};

class CMonitorState {
public:
    enum class Status : uint32_t { Idle = 0, Checking = 1, Suspended = 2 };
    enum class Event { LinkCheckFired, Suspend, Resume };

    CMonitorState(MonitorActions& actions, CBusyLock& busy) : actions_(actions), busy_(busy) {}

    void on(Event event);
    Status status() const { return status_; }

private:
    MonitorActions& actions_;
    CBusyLock& busy_;
    Status status_ = Status::Idle;
};

}  // namespace vdmain
