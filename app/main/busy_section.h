#pragma once
// The busy section: modal work (message boxes, dialogs, the agent's notices) holds the monitoring
// timers of the active main window off, and a search that became due meanwhile runs once the last
// section has closed.
//
//   depth 0, awake ──enter──▶ depth 1 ──enter──▶ depth n+1          (every enter: timers off)
//        ▲                      │  ◀──leave──  (inner leaves change nothing else)
//        └──────leave───────────┘  timers on with a link check, due-search check posted
//
//   suspend: marks the system asleep at any depth (the window stops its own monitoring);
//            a last leave while asleep leaves the timers off and the search due.
//   resume:  clears the mark (also when no suspend was seen); at depth 0 the timers come back
//            with a link check and the due-search check is posted; at depth > 0 the last leave
//            does that later.
//
// The due-search check runs from the event loop, not inside the leave: when it runs at depth 0,
// awake, with the pending mark still set, it clears the mark and starts a search. A refresh that
// showed a box of its own has cleared the mark by then, so it starts no second search.
//
// The pending mark (a search runs or a refresh is due) is shared with the workers; the depth and
// the asleep mark belong to the UI thread.
#include <atomic>
#include <cstdint>
#include <functional>

namespace vdmain {

// The active main window as the busy section sees it (the list-mode frame or the simple mode).
class MonitoredWindow {
public:
    virtual ~MonitoredWindow() = default;
    virtual void pauseMonitoring() = 0;
    virtual void resumeMonitoring(bool recheck) = 0;
    virtual void startSearch() = 0;
};

class CBusyLock {
public:
    enum class Event { Enter, Leave, Suspend, Resume };
    // Runs a call later on the UI thread, from its event loop. The calls hold the lock, so a
    // call still queued must go with it (postTo a context that does not outlive the lock).
    using Post = std::function<void(std::function<void()>)>;
    // The active main window, or null while none exists.
    using WindowOf = std::function<MonitoredWindow*()>;

    CBusyLock(WindowOf window, Post post);
    CBusyLock(const CBusyLock&) = delete;
    CBusyLock& operator=(const CBusyLock&) = delete;

    // The one transition function; the names below are its doors.
    void on(Event event);
    void enter() { on(Event::Enter); }
    void leave() { on(Event::Leave); }
    void suspend() { on(Event::Suspend); }
    void resume() { on(Event::Resume); }

    uint32_t depth() const { return depth_; }
    bool asleep() const { return asleep_; }

    // The pending mark; any thread.
    void SetPending() { pending_.store(1); }
    void ClearPending() { pending_.store(0); }
    bool IsPending() const { return pending_.load() != 0; }
    // Sets the mark; false when it was set already (another search or refresh runs).
    bool MarkPending();

private:
    void postDueSearch();
    void runDueSearch();

    WindowOf window_;
    Post post_;
    uint32_t depth_ = 0;
    bool asleep_ = false;
    std::atomic<uint32_t> pending_{0};
};

// One busy section for a scope.
class CBusySection {
public:
    explicit CBusySection(CBusyLock& lock) : lock_(lock) { lock_.enter(); }
    ~CBusySection() { lock_.leave(); }
    CBusySection(const CBusySection&) = delete;
    CBusySection& operator=(const CBusySection&) = delete;

private:
    CBusyLock& lock_;
};

}  // namespace vdmain
