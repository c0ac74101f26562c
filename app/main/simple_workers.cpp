/*
 * Runs the simple mode's searches and connects on their own threads and hands their window calls
 * to post_. A search has to win the busy lock first, while a connect sets it without asking; both
 * then hold the animation mutex through a guard, post their status texts and let the guard post
 * WorkerEnded. The interrupt cuts the guard's wait short and suppresses that last post, so
 * shutting down means signalling first and joining afterwards.
 */
#include "app/main/simple_workers.h"

#include <utility>

#include "app/kit/interrupt.h"
#include "app/main/busy_section.h"
#include "app/main/error_presentation.h"
#include "common/log_file.h"

namespace vdmain {

namespace {

enum : uint32_t { kTextConnecting = 3008, kTextNotConnected = 3009, kTextSearching = 3010, kTextConnected = 3011 };

}  // namespace

// Owns the window's animation for a worker: begins it at once, and at its end waits out the
// minimum time on the interrupt before it tells the window.
class CSimpleWorkers::AnimationGuard {
public:
    // hold_ is declared before wait_, so a second worker blocks on the mutex before its wait is
    // set up and its begin is posted. The animation is captured by value because the posted call
    // may run after this guard is gone.
    AnimationGuard(CSimpleWorkers& workers, const SearchAnimation& animation, bool showCount, uint32_t minimumMs)
        : workers_(workers), hold_(workers.animation_), wait_(workers.interrupt_, minimumMs), showCount_(showCount) {
        workers_.post_([&window = workers_.window_, animation] { window.BeginSearchAnimation(animation); });
    }
    // True when the window was told; false when the interrupt cut the wait short.
    bool end() {
        // A wait already over still ends at a signalled interrupt: nothing is posted at shut-down.
        if (!wait_.finish() || workers_.interrupt_.signalled()) {
            workers_.log_.Info("thread sleep terminated");
            return false;
        }
        // Posted while hold_ is still locked, so another worker's begin cannot be posted ahead of
        // this end.
        workers_.post_([&window = workers_.window_, showCount = showCount_] { window.WorkerEnded(showCount); });
        return true;
    }

private:
    CSimpleWorkers& workers_;
    std::lock_guard<std::mutex> hold_;
    vdkit::CMinimumWait wait_;
    bool showCount_;
};

CSimpleWorkers::CSimpleWorkers(SimpleModeWindow& window, const IStrings& strings, CBusyLock& busy,
                               const vdkit::CInterrupt& interrupt, CLogFile& log, Post post)
    : window_(window), strings_(strings), busy_(busy), interrupt_(interrupt), log_(log), post_(std::move(post)) {}

// Signals nothing itself: without an earlier StopNetSearch, a worker still in its minimum wait is
// waited for.
CSimpleWorkers::~CSimpleWorkers() { threads_.joinAll(); }

int CSimpleWorkers::search(const SimpleSearchParam& param, const std::function<void()>& andThen) {
    log_.Debug("NetSearch Start");
    // Leaving before the guard exists means a refused search posts nothing, andThen included.
    if (!busy_.MarkPending()) {
        log_.Debug("NetSearch Quit");
        return 0;
    }
    const bool showCount = param.statusText.isEmpty();
    AnimationGuard guard(*this, kSearchClip, showCount, param.minimumMs);
    post_([this, text = param.statusText] {
        window_.ShowSearchInPanel();
        window_.SetStatusText(text.isEmpty() ? strings_.text(kTextSearching) : text, true);
    });
    log_.Debug("NetSearch Completed");
    // The guard lives until the return, so andThen is posted before the next worker can post its
    // begin.
    if (guard.end() && andThen) post_(andThen);
    return 1;
}

int CSimpleWorkers::NetSearch(const SimpleSearchParam& param) { return search(param, {}); }

int CSimpleWorkers::SearchForAddedProfile(uint32_t profileId) {
    // Posted after the end of the search, so the wheel turns once the rescan has run.
    return search({profileId, 0, {}}, [this, profileId] { window_.SelectAddedProfile(profileId); });
}

bool CSimpleWorkers::Connect(const CONNECT_PARAM& param, ConnectReporter& reporter) {
    log_.Debug("ConnectThread Start");
    busy_.SetPending();
    AnimationGuard guard(*this, kConnectClip, false, 0);
    const QString name = QString::fromStdString(param.name());
    post_([this, name] { window_.SetStatusText(formatText(strings_.text(kTextConnecting), name), true); });
    // The result text is posted before guard.end(), and also when the interrupt makes end() post
    // nothing.
    const bool linked = reporter.connectAndReport(param, interrupt_);
    post_([this, name, linked] {
        window_.SetStatusText(formatText(strings_.text(linked ? kTextConnected : kTextNotConnected), name), false);
    });
    log_.Debug("ConnectThread Completed");
    guard.end();
    return linked;
}

void CSimpleWorkers::start(std::function<void()> body) {
    threads_.add(std::move(body));
    log_.Debug("Thread 0x%lx Create", static_cast<unsigned long>(threads_.lastHandle()));
}

void CSimpleWorkers::StartNetSearch(SimpleSearchParam param) {
    start([this, param = std::move(param)] { NetSearch(param); });
}

void CSimpleWorkers::StartSearchForAddedProfile(uint32_t profileId) {
    start([this, profileId] { SearchForAddedProfile(profileId); });
}

void CSimpleWorkers::StartConnect(const CONNECT_PARAM& param, ConnectReporter& reporter) {
    // param is copied into the thread's body, but reporter is kept by reference and must outlive
    // the worker.
    start([this, param, &reporter] { Connect(param, reporter); });
}

// interrupt_ is held const, so the caller passes the object to signal; it must be the one the
// workers wait on, or the join sits through their remaining time.
void CSimpleWorkers::StopNetSearch(vdkit::CInterrupt& interrupt) {
    interrupt.signal();
    threads_.joinAll();
}

}  // namespace vdmain
