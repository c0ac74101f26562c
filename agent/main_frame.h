#pragma once
// The agent's frame: what all adapters share. It keeps the list of adapters that have an
// agent, creates one child per wireless adapter (found by the scan, named with 1 under the
// Run key, or arriving later), turns the desktop's events and the main program's notices into
// the children's messages, in order and each handled before the next, and closes them all on
// the close request.
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "agent/adapter_list.h"
#include "agent/agent_api.h"
#include "agent/agent_ports.h"
#include "agent/child_frame.h"
#include "app/kit/agent_messages.h"
#include "app/kit/system_events.h"
#include "common/log_file.h"

namespace vdagent {

// The main program as the agent sees it, through the window mapping.
class IMainWindowLink {
public:
    virtual ~IMainWindowLink() = default;
    virtual bool isRunning() = 0;
    // Brings its window forward; false when none is alive.
    virtual bool activate() = 0;
    virtual void send(const vdkit::AGENT_NOTIFY& record) = 0;
    virtual void postResume() = 0;
};

// A child with what it owns: its collaborators outlive it (the child goes first).
struct ChildSlot {
    std::shared_ptr<void> owned;
    std::unique_ptr<CChildFrame> child;
};

struct FrameContext {
    IAgentApi& libraries;  // the frame's own calls (the adapter scan)
    IMainWindowLink& main;
    IAgentParts& parts;
    const vdkit::IStrings& strings;
    CLogFile& log;
    // Makes a child bound to the frame; the frame starts it.
    std::function<ChildSlot(IFrameServices& frame)> makeChild;
    int32_t disable5G = 1;
    int32_t maxItems = 20;
};

// True for a braced GUID of 38 characters: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
bool isBracedGuid(std::string_view name);

class CMainFrame final : public IFrameServices {
public:
    static constexpr uint32_t kRadioTries = 50, kRadioWaitMs = 500, kResumeGapMs = 3000;
    static constexpr const char* kRunKey = "Software\\KORVINE\\Veradynite\\V2.0\\Run";

    explicit CMainFrame(FrameContext context);
    ~CMainFrame() override;

    // OnCreate: the adapters of the scan, the pipe client, the adapters of the Run key.
    void Start();
    void ScanAdapters();
    void StartRunKeyAgents();
    void AddAdapter(std::string_view name);

    // The main program's notice, checked by the endpoint.
    void Relay(const vdkit::AgentNotice& notice);
    void OnSystemEvent(vdkit::SystemEvent event);
    void OnTaskbarCreated();
    // From the service pipe client, on the UI thread: a changed WZC list for every child
    // (WM_USER+156), and a renewal after logon, which each child starts waiting for.
    void OnWzcList(std::span<const uint8_t> body);
    void OnLogonRenewal();
    // WM_USER+123: help at the radio topic; the notifier starts hiding.
    void OnHelp(const std::function<void()>& showHelp);
    // WM_CLOSE: the pipe client stops, then every child gives up its adapter and icon.
    void Close();

    // Sent to every child, in order; closed children are dropped afterwards.
    void Broadcast(const std::function<void(CChildFrame&)>& message);
    std::vector<CChildFrame*> children() const;
    const CAdapterList& adapters() const { return list_; }

    // IFrameServices.
    void RemoveAdapter(std::string_view name, bool quit) override;
    uint32_t GetAdapterState(std::string_view name) const override { return list_.GetState(name); }
    bool IsMainRunning() override { return c_.main.isRunning(); }
    bool ActivateMainWindow() override { return c_.main.activate(); }
    void SendSyncToMain(const vdkit::AGENT_NOTIFY& record) override;
    int32_t GetDisable5G() const override { return c_.disable5G; }
    int32_t GetMaxItems() const override { return c_.maxItems; }
    bool& menuOpen() override { return menuOpen_; }
    uint32_t& logonFailures() override { return logonFailures_; }

private:
    void CreateAgent(std::string_view name);
    uint32_t CheckLogonUpdate();
    bool NotifierEnabled();
    void Reap();

    FrameContext c_;
    CAdapterList list_;
    std::vector<ChildSlot> children_;
    bool menuOpen_ = false;
    uint32_t logonFailures_ = 0;
    bool closing_ = false;
    bool closed_ = false;
};

}  // namespace vdagent
