/*
 * Turns connect records and search or connect work into results that the owner can be told about,
 * and keeps the set of threads that such bodies run on. The set counts starts and ends under
 * lock_, and equal counts mean that no body is running. The thread list itself is not locked.
 */
#include "app/main/worker_threads.h"

#include <cstring>
#include <utility>

#include "app/kit/interrupt.h"
#include "app/main/busy_section.h"
#include "common/log_file.h"

namespace vdmain {

namespace {

// Stops at the first zero or at the field's size, so a field filled to its last byte is read whole
// and never past its end.
std::string boundedText(const char* text, size_t size) { return std::string(text, ::strnlen(text, size)); }

}  // namespace

std::string CONNECT_PARAM::name() const {
    if (item.hasProfile) return boundedText(profile.name, sizeof profile.name);
    if (item.hasEntry) return boundedText(entry.ssid, sizeof entry.ssid);
    return {};
}

CONNECT_PARAM makeConnectParam(uint32_t owner, bool reconnect, const BASICPROFILE_INFO* profile,
                               const NETWORK_ENTRY* entry) {
    CONNECT_PARAM param{};
    param.owner = owner;
    param.reconnect = reconnect ? 1 : 0;
    if (profile) {
        param.profile = *profile;
        param.item.hasProfile = 1;
    }
    if (entry) {
        param.entry = *entry;
        param.item.hasEntry = 1;
    }
    return param;
}

SearchOutcome runNetSearch(const WorkerContext& context, uint32_t minimumMs) {
    context.log.Debug("NetSearch Start");
    // A mark already set means that other work is running, so nothing is waited for and the result
    // is -1. A mark set here is still set on return.
    if (!context.busy.MarkPending()) {
        context.log.Debug("NetSearch Quit");
        return {-1, false};
    }
    vdkit::CMinimumWait wait(context.interrupt, minimumMs);
    context.log.Debug("NetSearch Completed");
    const bool full = wait.finish();
    if (!full) context.log.Info("thread sleep terminated");
    return {0, !full};
}

ConnectOutcome runConnect(const WorkerContext& context, const CONNECT_PARAM& param, ConnectReporter& reporter) {
    context.log.Debug("ConnectThread Start");
    // Unlike the search, a connect does not give way: it sets the mark whatever its state.
    context.busy.SetPending();
    vdkit::CMinimumWait wait(context.interrupt, 0);
    const bool linked = reporter.connectAndReport(param, context.interrupt);
    context.log.Debug("ConnectThread Completed");
    const bool full = wait.finish();
    return {param.owner, linked, !full || context.interrupt.signalled(), param.name()};
}

CWorkerThreads::~CWorkerThreads() { joinAll(); }

size_t CWorkerThreads::add(std::function<void()> body) {
    {
        // Counted before the thread exists. Otherwise a short body could end first, compare 1
        // finished with 0 started, and the last-end call would be missed.
        std::lock_guard guard(lock_);
        ++started_;
    }
    threads_.emplace_back([this, body = std::move(body)] {
        body();
        finished();
    });
    return threads_.size();
}

size_t CWorkerThreads::count() const { return threads_.size(); }

std::jthread::native_handle_type CWorkerThreads::lastHandle() {
    return threads_.empty() ? std::jthread::native_handle_type{} : threads_.back().native_handle();
}

bool CWorkerThreads::allFinished() const {
    std::lock_guard guard(lock_);
    return finished_ == started_;
}

void CWorkerThreads::joinAll() {
    // Joined threads stay in the list, and joinable() lets a second call pass over them. lock_ is
    // not held here, because the ending workers need it in finished().
    for (std::jthread& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
}

void CWorkerThreads::setOnAllFinished(std::function<void()> call) {
    std::lock_guard guard(lock_);
    onAllFinished_ = std::move(call);
}

void CWorkerThreads::finished() {
    std::lock_guard guard(lock_);
    ++finished_;
    // Runs with lock_ held, so the call must not use add, allFinished or setOnAllFinished of this
    // set: the mutex is not recursive.
    if (finished_ == started_ && onAllFinished_) onAllFinished_();
}

}  // namespace vdmain
