#pragma once
// The animation dialog that a list-mode wait runs under, as logic: it disables its owner, starts
// the workers it is handed, pumps the UI thread's events until every one has ended, and closes.
// The widget (animation_widget.h) only shows the clip.
//
// CAnimationRunner puts a thread under the dialog:
//
//   Idle ──run──▶ Waiting ──all ended──▶ Finishing ──closed──▶ Idle
//                  │ run: the thread joins this wait   │ run: queued; a posted call starts the
//                  │                                   │ queue under a new dialog after the close
//                  └─ owner gone: the dialog is dropped, nothing is rebuilt ─▶ Idle
//
// A thread is never handed to a dialog whose wait has returned, and the dialog's end joins its
// threads, so no thread object goes while its thread runs.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

#include "app/kit/interrupt.h"
#include "app/main/worker_threads.h"

class CLogFile;

namespace vdmain {

// The window that the dialog disables while it runs.
class AnimationOwner {
public:
    virtual ~AnimationOwner() = default;
    virtual bool exists() const = 0;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // Activates the owner when no window of the program is active any more.
    virtual void activateIfNoneActive() = 0;
};

// The widget of the dialog.
class AnimationView {
public:
    virtual ~AnimationView() = default;
    virtual void openClip(unsigned clipId) = 0;
    virtual void closeClip() = 0;
};

class CAnimationDlg {
public:
    CAnimationDlg(AnimationOwner& owner, std::unique_ptr<AnimationView> view, const vdkit::CInterrupt& interrupt,
                  CLogFile& log);
    ~CAnimationDlg();  // joins the threads that still run
    CAnimationDlg(const CAnimationDlg&) = delete;
    CAnimationDlg& operator=(const CAnimationDlg&) = delete;

    // Disables the owner when it is enabled (and notes that), opens the clip.
    void Show(unsigned clipId);
    // Starts body on a thread of the wait; answers the number of threads.
    size_t AddThread(std::function<void()> body);
    // Pumps until every thread has ended; once the application quits or the interrupt is
    // signalled it stops pumping and blocks until they end. True when they all ended.
    bool WaitThreads();
    // Closes the view and gives the owner back its state.
    void Close();
    // Blocks until every thread of the wait has ended.
    void JoinThreads();

    bool disabledOwner() const { return disabledOwner_; }

private:
    AnimationOwner& owner_;
    std::unique_ptr<AnimationView> view_;
    const vdkit::CInterrupt& interrupt_;
    CLogFile& log_;
    bool disabledOwner_ = false;
    bool shown_ = false;
    CWorkerThreads threads_;
};

class CAnimationRunner {
public:
    enum class State { Idle, Waiting, Finishing };
    struct Job {
        unsigned clipId;
        std::function<void()> body;  // runs on the worker; posts what the owner must see
    };
    // Posts to the UI thread; a queued call holds the runner, so its context must not outlive it.
    using Post = std::function<void(std::function<void()>)>;
    using Rebuild = std::function<void()>;  // after the wait: refresh the model, rebuild the views
    // Makes the widget of one dialog; the dialog drops it when it is deleted.
    using ViewFactory = std::function<std::unique_ptr<AnimationView>()>;

    CAnimationRunner(AnimationOwner& owner, ViewFactory views, const vdkit::CInterrupt& interrupt, CLogFile& log,
                     Post post, Rebuild rebuild);
    ~CAnimationRunner();

    // RunWithAnimation: on the UI thread; returns once the job's wait has closed, or at once when
    // the job joined a running wait or was queued.
    void run(Job job);
    // Shut-down and device removal: signals the interrupt, drops the queue, and joins every
    // worker of the running wait before it returns.
    void interruptAndJoin(vdkit::CInterrupt& interrupt);

    State state() const { return state_; }
    size_t queued() const { return queue_.size(); }

private:
    void runUnderDialog(std::deque<Job> jobs);
    void startQueued();

    AnimationOwner& owner_;
    ViewFactory views_;
    const vdkit::CInterrupt& interrupt_;
    CLogFile& log_;
    Post post_;
    Rebuild rebuild_;
    State state_ = State::Idle;
    std::deque<Job> queue_;
    std::unique_ptr<CAnimationDlg> dialog_;
};

}  // namespace vdmain
