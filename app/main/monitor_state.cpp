/*
 * Turns timer, suspend and resume events into calls on the window's actions, allowing for events
 * that arrive nested inside the running link check and change status_ under the outer call.
 */
#include "app/main/monitor_state.h"

#include "app/main/busy_section.h"

namespace vdmain {

void CMonitorState::on(Event event) {
    switch (event) {
    case Event::LinkCheckFired:
        actions_.killLinkCheck();
        if (status_ == Status::Idle) {
            status_ = Status::Checking;
            actions_.checkLink();  // a suspend or a resume may arrive in here
        }
        // Read anew after the check: Suspended means a nested suspend left the monitoring for this
        // point to stop, while Idle means a nested resume has already ended the check.
        switch (status_) {
        case Status::Suspended:
            actions_.setMonitoring(false);
            status_ = Status::Idle;
            return;
        case Status::Checking:
        case Status::Idle: status_ = Status::Idle; break;
        }
        if (busy_.depth() == 0 && !busy_.asleep()) actions_.armLinkCheck();
        return;
    case Event::Suspend:
        busy_.suspend();
        switch (status_) {
        case Status::Idle: actions_.setMonitoring(false); return;
        case Status::Checking: status_ = Status::Suspended; return;
        case Status::Suspended: return;
        }
        return;
    case Event::Resume:
        if (status_ != Status::Idle) {
            actions_.setMonitoring(false);
            status_ = Status::Idle;
        }
        busy_.resume();  // monitoring back now, or at the end of the open busy section
        actions_.refreshViews();
        return;
    }
}

}  // namespace vdmain
