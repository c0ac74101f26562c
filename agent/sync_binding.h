#pragma once
// The agent's parts bound to the synchronisation library: the service pipe client hands its
// messages to the frame on the UI thread, each child synchronises through the store calls, and
// the frame's notifier is the popup.
//
// Threads: the pipe client's calls arrive on its own thread. Each is copied, posted to the UI
// thread and waited for. The UI thread never waits for the pipe thread while a call of it is
// queued: stopPipeClient first stops the client taking messages, runs the calls still queued,
// and only then joins it.
#include <QObject>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "agent/agent_ports.h"
#include "agent/sync/pipe_client.h"
#include "agent/sync/sync_ports.h"
#include "app/kit/program_ui.h"
#include "common/log_file.h"

namespace vdagent {

class CMainFrame;
class CTaskbarNotifier;

// Runs calls of another thread on the UI thread and waits for them.
class CUiHandOver {
public:
    // Made on the UI thread; calls still posted when it goes are dropped.
    CUiHandOver() = default;

    // From another thread: runs work on the UI thread and returns once it has run, or at once
    // when the hand-over is closed. Answers whether it ran.
    bool run(std::function<void()> work);
    // On the UI thread: takes no more calls and runs those still queued. A call running further
    // up the stack (a nested event loop) is no longer waited for.
    void close();
    // Opens it again after close.
    void open();
    // Calls posted and not yet started.
    size_t queued();

private:
    struct Call {
        std::function<void()> work;
        bool finished = false;
        bool abandoned = false;  // running when the hand-over closed: not waited for
    };
    void Drain();

    QObject context_;
    std::mutex lock_;
    std::condition_variable finished_;
    std::deque<std::shared_ptr<Call>> queue_;
    std::vector<std::shared_ptr<Call>> running_;  // started, not finished (nested loops)
    bool closed_ = false;
};

// The frame as the pipe client's target: a list for every child, a renewal for every window.
class CFramePipeTarget final : public IPipeTarget {
public:
    explicit CFramePipeTarget(CUiHandOver& ui) : ui_(ui) {}
    void attach(CMainFrame* frame) { frame_ = frame; }

    void listChanged(std::span<const uint8_t> body) override;
    void renew() override;

private:
    CUiHandOver& ui_;
    CMainFrame* frame_ = nullptr;  // set on the UI thread before the client starts
};

// One child as the synchronisation's host.
class CChildSyncHost final : public ISyncHost {
public:
    CChildSyncHost(CChildFrame& child, const vdkit::IStrings& strings) : child_(child), strings_(strings) {}

    bool isProtected() const override;
    bool pollRunning() const override;
    int32_t maxItems() const override;
    uint32_t vendorNumber() const override;
    void sendSyncToMain(const vdkit::AGENT_NOTIFY& record) override;
    bool askYesNo(uint32_t textId, uint32_t captionId) override;

private:
    CChildFrame& child_;
    const vdkit::IStrings& strings_;
};

struct SyncBindingContext {
    IStoreCalls& store;
    IServiceControl& service;
    const vdkit::IStrings& strings;
    CLogFile& log;
    CTaskbarNotifier* notifier = nullptr;  // none: no popup
    std::string pipe = kAgentPipe;
};

class CAgentSyncParts final : public IAgentParts {
public:
    explicit CAgentSyncParts(SyncBindingContext context);
    ~CAgentSyncParts() override;

    // The frame the pipe client's messages go to; before startPipeClient.
    void attach(CMainFrame& frame) { target_.attach(&frame); }

    void startPipeClient() override;
    void stopPipeClient() override;
    void synchronise(CChildFrame& child, std::span<const uint8_t> body) override;
    void logonUpdate(CChildFrame& child) override;
    void showNotifier(const QString& text) override;
    void hideNotifier() override;

    const CServicePipeClient& client() const { return client_; }

private:
    SyncBindingContext c_;
    CUiHandOver ui_;
    CFramePipeTarget target_;
    CServicePipeClient client_;
};

}  // namespace vdagent
