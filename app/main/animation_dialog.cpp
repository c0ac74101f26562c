/*
 * Runs jobs on worker threads behind an animation while the UI thread keeps handling events.
 * CAnimationRunner starts a dialog for the first job, waits, lets the views be rebuilt and closes
 * the dialog. Because events are handled during the wait, run() can be entered again, and state_
 * decides whether a new job joins the current dialog or waits in queue_ for the next one.
 */
#include "app/main/animation_dialog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <stop_token>
#include <utility>

#include "app/kit/interrupt.h"
#include "common/log_file.h"

namespace vdmain {

CAnimationDlg::CAnimationDlg(AnimationOwner& owner, std::unique_ptr<AnimationView> view,
                             const vdkit::CInterrupt& interrupt, CLogFile& log)
    : owner_(owner), view_(std::move(view)), interrupt_(interrupt), log_(log) {}

CAnimationDlg::~CAnimationDlg() {
    // Workers are joined first, so none is still running when the view closes and the members go.
    threads_.joinAll();
    if (shown_) Close();
}

void CAnimationDlg::Show(unsigned clipId) {
    if (owner_.exists() && owner_.isEnabled()) {
        owner_.setEnabled(false);
        // Remembered so that Close() enables the owner only if it was disabled here, not when
        // someone else had done so.
        disabledOwner_ = true;
    }
    view_->openClip(clipId);
    shown_ = true;
}

size_t CAnimationDlg::AddThread(std::function<void()> body) {
    const size_t count = threads_.add(std::move(body));
    log_.Debug("Thread 0x%lx Create", static_cast<unsigned long>(threads_.lastHandle()));
    return count;
}

bool CAnimationDlg::WaitThreads() {
    QEventLoop loop;
    const auto quitLoop = [&loop] {
        // Queued because the call may come from another thread. A quit queued before exec() starts
        // is handled inside it, so an early finish is not lost.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    };
    threads_.setOnAllFinished(quitLoop);
    {
        // Destroying the callback at the end of this block waits for a call in progress, so
        // quitLoop cannot run on a loop that is gone.
        const std::stop_callback onInterrupt(interrupt_.token(), quitLoop);
        // A thread added from an event handled here keeps the loop running; a quit of the
        // application makes exec() answer at once from then on.
        while (!threads_.allFinished() && !interrupt_.signalled()) {
            if (loop.exec() != 0) break;
        }
    }
    // The callback refers to the local loop and must not outlive it.
    threads_.setOnAllFinished({});
    // After an interrupt this still blocks until the workers' bodies return.
    threads_.joinAll();
    // What the workers posted (their results, a status text) is handled before the views are
    // rebuilt, also when a worker ended before the first pump.
    QCoreApplication::sendPostedEvents();
    log_.Debug("All the animation threads were completed.");
    return true;
}

void CAnimationDlg::JoinThreads() { threads_.joinAll(); }

void CAnimationDlg::Close() {
    view_->closeClip();
    shown_ = false;
    if (!owner_.exists()) {
        log_.Warn("Failed in the close of the animation dialog.(not exist)");
        return;
    }
    // The owner is enabled before activation, as a disabled window cannot take the input.
    if (disabledOwner_) {
        owner_.setEnabled(true);
        disabledOwner_ = false;
    }
    owner_.activateIfNoneActive();
}

CAnimationRunner::CAnimationRunner(AnimationOwner& owner, ViewFactory views, const vdkit::CInterrupt& interrupt,
                                   CLogFile& log, Post post, Rebuild rebuild)
    : owner_(owner),
      views_(std::move(views)),
      interrupt_(interrupt),
      log_(log),
      post_(std::move(post)),
      rebuild_(std::move(rebuild)) {}

CAnimationRunner::~CAnimationRunner() = default;

void CAnimationRunner::run(Job job) {
    switch (state_) {
    case State::Idle: {
        std::deque<Job> jobs;
        jobs.push_back(std::move(job));
        runUnderDialog(std::move(jobs));
        return;
    }
    // The job joins the clip already on show; its own clipId is not used.
    case State::Waiting: dialog_->AddThread(std::move(job.body)); return;
    case State::Finishing: queue_.push_back(std::move(job)); return;
    }
}

void CAnimationRunner::runUnderDialog(std::deque<Job> jobs) {
    state_ = State::Waiting;
    dialog_ = std::make_unique<CAnimationDlg>(owner_, views_(), interrupt_, log_);
    const unsigned clipId = jobs.front().clipId;
    // All jobs queued together share one dialog and the first one's clip.
    for (Job& job : jobs) dialog_->AddThread(std::move(job.body));
    dialog_->Show(clipId);
    dialog_->WaitThreads();
    // Without an owner there is nothing to rebuild, and the dialog's destructor closes the view.
    if (owner_.exists()) {
        state_ = State::Finishing;
        rebuild_();
        dialog_->Close();
    }
    dialog_.reset();
    state_ = State::Idle;
    // Posted rather than called, so queued jobs start from the event loop and not nested in this
    // call.
    if (!queue_.empty()) post_([this] { startQueued(); });
}

void CAnimationRunner::startQueued() {
    // Another run() may have begun before this posted call; the queue then stays, and the end of
    // that run posts again.
    if (state_ != State::Idle || queue_.empty()) return;
    std::deque<Job> jobs;
    jobs.swap(queue_);
    runUnderDialog(std::move(jobs));
}

void CAnimationRunner::interruptAndJoin(vdkit::CInterrupt& interrupt) {
    // The signal comes first so that workers can stop early; the queue is emptied so that no
    // further dialog starts from it.
    interrupt.signal();
    queue_.clear();
    if (dialog_) dialog_->JoinThreads();
}

}  // namespace vdmain
