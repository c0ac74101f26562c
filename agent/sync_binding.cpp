/*
 * Connects the pipe client to the UI thread and to the synchronisation. CUiHandOver::run queues
 * the client's work and blocks until Drain has run it on the UI thread or close has abandoned it.
 * CAgentSyncParts starts and stops the client, and builds a new host and CWzcSync for each event,
 * so neither object carries state from one event to the next.
 */
#include "agent/sync_binding.h"

#include "agent/main_frame.h"
#include "agent/sync/taskbar_notifier.h"
#include "agent/sync/wzc_sync.h"
#include "app/kit/message_dialog.h"
#include "app/kit/ui_post.h"
#include "common/secret_bytes.h"

namespace vdagent {

bool CUiHandOver::run(std::function<void()> work) {
    // Shared, because an abandoned run returns while Drain may still be using the call.
    auto call = std::make_shared<Call>();
    call->work = std::move(work);
    std::unique_lock guard(lock_);
    if (closed_) return false;
    queue_.push_back(call);
    vdkit::postTo (&context_)([this] { Drain(); });
    finished_.wait(guard, [&] { return call->finished || call->abandoned; });
    return call->finished;
}

void CUiHandOver::Drain() {
    std::unique_lock guard(lock_);
    while (!queue_.empty()) {
        std::shared_ptr<Call> call = std::move(queue_.front());
        queue_.pop_front();
        running_.push_back(call);
        // The lock is dropped while the work runs, so that other callers can queue and close can
        // mark this call as abandoned.
        guard.unlock();
        call->work();
        guard.lock();
        std::erase(running_, call);
        call->finished = true;
        finished_.notify_all();
    }
}

void CUiHandOver::close() {
    {
        std::lock_guard guard(lock_);
        closed_ = true;
        // Work still running further up the UI thread's stack cannot finish before close returns,
        // so its waiter is released with false. Calls still in the queue are run by the Drain
        // below, and their waiters get true.
        for (const std::shared_ptr<Call>& call : running_) call->abandoned = true;
        finished_.notify_all();
    }
    Drain();
}

void CUiHandOver::open() {
    std::lock_guard guard(lock_);
    closed_ = false;
}

size_t CUiHandOver::queued() {
    std::lock_guard guard(lock_);
    return queue_.size();
}

void CFramePipeTarget::listChanged(std::span<const uint8_t> body) {
    // The client wipes its body when this returns, which may be before a closing frame ran it.
    auto copy = std::make_shared<vdlan::SecretBytes>(body.begin(), body.end());
    ui_.run([this, copy] {
        // frame_ is tested when the work runs, not when it is queued.
        if (frame_) frame_->OnWzcList(*copy);
    });
}

void CFramePipeTarget::renew() {
    ui_.run([this] {
        if (frame_) frame_->OnLogonRenewal();
    });
}

bool CChildSyncHost::isProtected() const { return child_.isProtected(); }
bool CChildSyncHost::pollRunning() const { return child_.pollRunning(); }
int32_t CChildSyncHost::maxItems() const { return child_.frame().GetMaxItems(); }
uint32_t CChildSyncHost::vendorNumber() const { return child_.vendor(); }
void CChildSyncHost::sendSyncToMain(const vdkit::AGENT_NOTIFY& record) { child_.frame().SendSyncToMain(record); }

bool CChildSyncHost::askYesNo(uint32_t textId, uint32_t captionId) {
    const vdkit::MessageRequest request{strings_.text(textId), strings_.text(captionId),
                                        vdkit::mb::kYesNo | vdkit::mb::kIconExclamation};
    return vdkit::MessageBoxes::show(nullptr, request).result == vdkit::mb::kIdYes;
}

CAgentSyncParts::CAgentSyncParts(SyncBindingContext context)
    : c_(std::move(context)), target_(ui_), client_(target_, c_.service, c_.log, c_.pipe) {}

CAgentSyncParts::~CAgentSyncParts() { stopPipeClient(); }

void CAgentSyncParts::startPipeClient() {
    if (client_.running()) return;
    // After an earlier stop the hand-over is still closed and run would refuse every call, so it
    // is opened before the client starts.
    ui_.open();
    client_.start();
}

void CAgentSyncParts::stopPipeClient() {
    // Called on the UI thread: the client's pending call must run before it can be joined.
    client_.requestStop();
    ui_.close();
    client_.stop();
}

void CAgentSyncParts::synchronise(CChildFrame& child, std::span<const uint8_t> body) {
    CChildSyncHost host(child, c_.strings);
    CWzcSync(c_.store, host, c_.log).OnWzcEvent(body);
}

void CAgentSyncParts::logonUpdate(CChildFrame& child) {
    CChildSyncHost host(child, c_.strings);
    CWzcSync(c_.store, host, c_.log).OnLogonUpdate();
}

void CAgentSyncParts::showNotifier(const QString& text) {
    if (!c_.notifier || !IsNotifierEnabled()) return;
    c_.notifier->SetIcon(CTaskbarNotifier::kIconInformation);
    // Slides in over half a second, stays for 15 seconds and slides out over one second.
    c_.notifier->Popup(text, 500, 15000, 1000);
}

void CAgentSyncParts::hideNotifier() {
    if (c_.notifier) c_.notifier->StartHiding();
}

}  // namespace vdagent
