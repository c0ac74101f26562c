#pragma once
// The simple mode's workers: the search, the search after a profile was added, and the connect,
// each holding the window's search animation for at least its minimum time.
//
// A worker never touches the window: what the window must do (begin its animation, show a status
// text, end the worker's animation, turn the wheel to a new profile) is posted to the UI thread
// as a call on SimpleModeWindow. One worker owns the animation at a time.
//
//   worker: take the animation ── post begin ── work ── wait out the minimum time ──┐
//     minimum time over: post end (WM_USER+203, with the count flag)                ├─ let go
//     interrupt: log "thread sleep terminated", post nothing                         ┘
#include <cstdint>
#include <functional>
#include <mutex>

#include <QString>

#include "app/kit/interrupt.h"
#include "app/kit/program_ui.h"
#include "app/main/worker_threads.h"

class CLogFile;

namespace vdmain {

class CBusyLock;
using vdkit::IStrings;

// Where and how the window shows a worker's animation.
struct SearchAnimation {
    unsigned clipId;
    int left, top, right, bottom;  // the animation control's rectangle
    uint32_t fill;                 // 0x00BBGGRR
};
inline constexpr SearchAnimation kSearchClip{289, 88, 68, 338, 338, 0xFFFFCC};
inline constexpr SearchAnimation kConnectClip{292, 98, 68, 273, 304, 0xFFFFCC};

// The simple-mode window as its workers see it; every call runs on the UI thread.
class SimpleModeWindow {
public:
    virtual ~SimpleModeWindow() = default;
    virtual void BeginSearchAnimation(const SearchAnimation& animation) = 0;
    virtual void SetStatusText(const QString& text, bool invalidate) = 0;
    // The information panel shows message 410 when it is visible.
    virtual void ShowSearchInPanel() = 0;
    // WM_USER+203: rescan, end the animation, with the count flag show the number of networks.
    virtual void WorkerEnded(bool showCount) = 0;
    // After the search that follows an added profile: the wheel turns to it.
    virtual void SelectAddedProfile(uint32_t profileId) = 0;
};

// The parameter of a search worker.
struct SimpleSearchParam {
    uint32_t owner;      // the window, or the new profile's id for the search after adding one
    uint32_t minimumMs;  // 2000 for the user's search, 0 for the others
    QString statusText;  // empty: string 3010, and the count is shown at the end
};

class CSimpleWorkers {
public:
    using Post = std::function<void(std::function<void()>)>;  // to the UI thread

    CSimpleWorkers(SimpleModeWindow& window, const IStrings& strings, CBusyLock& busy,
                   const vdkit::CInterrupt& interrupt, CLogFile& log, Post post);
    ~CSimpleWorkers();  // joins every worker
    CSimpleWorkers(const CSimpleWorkers&) = delete;
    CSimpleWorkers& operator=(const CSimpleWorkers&) = delete;

    // The bodies, on a worker. NetSearch: 1 searched, 0 quit because a search or refresh runs.
    int NetSearch(const SimpleSearchParam& param);
    int SearchForAddedProfile(uint32_t profileId);
    bool Connect(const CONNECT_PARAM& param, ConnectReporter& reporter);

    // Start a body on a thread of its own (UI thread).
    void StartNetSearch(SimpleSearchParam param);
    void StartSearchForAddedProfile(uint32_t profileId);
    void StartConnect(const CONNECT_PARAM& param, ConnectReporter& reporter);
    // Signals the interrupt and waits for every worker.
    void StopNetSearch(vdkit::CInterrupt& interrupt);

private:
    class AnimationGuard;
    // The search body; its guard's end is posted before andThen, which runs only when it was.
    int search(const SimpleSearchParam& param, const std::function<void()>& andThen);
    void start(std::function<void()> body);

    SimpleModeWindow& window_;
    const IStrings& strings_;
    CBusyLock& busy_;
    const vdkit::CInterrupt& interrupt_;
    CLogFile& log_;
    Post post_;
    std::mutex animation_;  // one worker owns the animation at a time
    CWorkerThreads threads_;
};

}  // namespace vdmain
