#include "app/main/busy_section.h"

#include <utility>

namespace vdmain {

CBusyLock::CBusyLock(WindowOf window, Post post) : window_(std::move(window)), post_(std::move(post)) {}

bool CBusyLock::MarkPending() {
    uint32_t clear = 0;
    return pending_.compare_exchange_strong(clear, 1);
}

void CBusyLock::on(Event event) {
    switch (event) {
    case Event::Enter:
        // Every enter stops the timers: whatever started them inside a section is undone.
        ++depth_;
        if (MonitoredWindow* window = window_()) window->pauseMonitoring();
        return;
    case Event::Leave:
        // An unmatched leave would wrap the counter and keep the timers off for good.
        if (depth_ == 0) return;
        if (--depth_ != 0 || asleep_) return;
        if (MonitoredWindow* window = window_()) window->resumeMonitoring(true);
        postDueSearch();
        return;
    case Event::Suspend: asleep_ = true; return;
    case Event::Resume:
        asleep_ = false;
        if (depth_ != 0) return;
        if (MonitoredWindow* window = window_()) window->resumeMonitoring(true);
        postDueSearch();
        return;
    }
}

void CBusyLock::postDueSearch() {
    if (!IsPending()) return;
    post_([this] { runDueSearch(); });
}

void CBusyLock::runDueSearch() {
    if (depth_ != 0 || asleep_) return;  // the section that closes later checks again
    uint32_t set = 1;
    if (!pending_.compare_exchange_strong(set, 0)) return;
    if (MonitoredWindow* window = window_()) window->startSearch();
}

}  // namespace vdmain
