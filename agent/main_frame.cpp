#include "agent/main_frame.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "agent/sync/wzc_sync.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

namespace vdagent {

namespace reg = platform::registry;
using namespace vdkit;

namespace {
constexpr const char* kUserKey = "Software\\KORVINE\\Veradynite\\V2.0";
constexpr uint32_t kRadioHwOn = 20101, kRadioHwOff = 20102;
}  // namespace

bool isBracedGuid(std::string_view name) {
    if (name.size() != 38 || name.front() != '{' || name.back() != '}') return false;
    for (size_t i = 1; i < 37; ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? name[i] != '-' : !std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
}

CMainFrame::CMainFrame(FrameContext context) : c_(std::move(context)) {}

CMainFrame::~CMainFrame() { Close(); }

void CMainFrame::Start() {
    ScanAdapters();
    c_.parts.startPipeClient();
    StartRunKeyAgents();
}

void CMainFrame::ScanAdapters() {
    uint32_t count = 0;
    if (c_.libraries.ScanAdapter(&count, nullptr) != 0 || count == 0) return;
    std::vector<ADAPTER_ENTRY> entries(count);
    if (c_.libraries.ScanAdapter(&count, entries.data()) != 0) return;
    entries.resize(std::min<size_t>(count, entries.size()));
    for (const ADAPTER_ENTRY& e : entries) AddAdapter(std::string_view(e.name, strnlen(e.name, sizeof e.name)));
}

void CMainFrame::StartRunKeyAgents() {
    reg::Key run;
    if (reg::Key::open(reg::Hive::LocalMachine, kRunKey, reg::Access::Read, run) != platform::kErrorSuccess) return;
    std::vector<std::string> names;
    for (uint32_t i = 0;; ++i) {
        std::string name;
        uint32_t type = 0;
        std::vector<uint8_t> data;
        if (run.enumValue(i, name, &type, &data) != platform::kErrorSuccess) break;
        uint32_t value = 0;
        if (type != reg::REG_DWORD || data.size() != sizeof value || name.size() >= kAdapterNameSize) continue;
        std::memcpy(&value, data.data(), sizeof value);
        if (value == 1) names.push_back(name);
    }
    run = reg::Key();
    for (const std::string& name : names) AddAdapter(name);
}

void CMainFrame::AddAdapter(std::string_view name) {
    if (closing_) return;
    // The name becomes part of key paths and the main program's command line.
    if (!isBracedGuid(name)) {
        c_.log.Warn("AddAdapter: not an adapter name (%zu bytes)", name.size());
        return;
    }
    if (list_.GetState(name) != kAdapterUnknown) {
        for (CChildFrame* child : children())
            if (child->OnIsAdapter(name)) break;
        Reap();
        return;
    }
    list_.Add(name);
    CreateAgent(name);

    const std::string adapter(name);
    uint32_t message = 0;
    uint32_t waits = 0;
    for (; waits < kRadioTries; ++waits) {
        const uint32_t radio = c_.libraries.RadioCheck(adapter.c_str());
        c_.log.Info("RadioCheck dwRet = 0x%x", radio);
        if (radio == 1) break;
        if (radio == 0) {
            const uint32_t hw = c_.libraries.RadioHwCheck(adapter.c_str());
            c_.log.Info("RadioHwCheck dwRet = 0x%x", hw);
            if (hw == 1 || hw == 0) {
                message = hw == 1 ? kRadioHwOn : kRadioHwOff;
                break;
            }
        }
        platform::clock().sleep(kRadioWaitMs);
    }
    c_.log.Info("Loop i = %d", int(waits));
    if (message == 0) {
        c_.log.Info("Message off.");
        return;
    }
    c_.log.Info("Message on.");
    if (!NotifierEnabled()) return;
    Broadcast([](CChildFrame& child) { child.OnClearBalloon(); });
    c_.parts.showNotifier(c_.strings.text(message));
}

bool CMainFrame::NotifierEnabled() {
    reg::Key key;
    uint32_t disabled = 0;
    if (reg::Key::open(reg::Hive::CurrentUser, kUserKey, reg::Access::Read, key) == platform::kErrorSuccess)
        key.readDword("DisableNotifier", disabled);
    return disabled == 0;
}

void CMainFrame::CreateAgent(std::string_view name) {
    const bool mainRunning = c_.main.isRunning();
    ChildSlot slot = c_.makeChild(*this);
    CChildFrame* child = slot.child.get();
    children_.push_back(std::move(slot));
    child->OnInitAdapter(name, mainRunning);
    if (CheckLogonUpdate() != 0) {
        c_.log.Info("enable forced update profiles.");
        c_.parts.logonUpdate(*child);
    }
    Reap();
}

uint32_t CMainFrame::CheckLogonUpdate() {
    reg::Key key;
    if (reg::Key::open(reg::Hive::CurrentUser, kUserKey, reg::Access::All, key) != platform::kErrorSuccess) return 0;
    uint32_t value = 0;
    if (key.readDword("LogonUpdate", value) != platform::kErrorSuccess) return 0;
    // A value that stays is read again at the next start, which runs the update once more.
    static_cast<void>(key.deleteValue("LogonUpdate"));
    return value;
}

void CMainFrame::Relay(const AgentNotice& notice) {
    SyncRecord record{notice.head, std::span<const uint8_t>(notice.extra)};
    Broadcast([&](CChildFrame& child) { child.AgentSync(record); });
}

void CMainFrame::OnSystemEvent(SystemEvent event) {
    switch (event) {
    case SystemEvent::DeviceRemoval: Broadcast([](CChildFrame& child) { child.OnDeviceRemoved(false); }); return;
    case SystemEvent::DeviceArrival: ScanAdapters(); return;
    case SystemEvent::Suspend:
        Broadcast([](CChildFrame& child) { child.OnSuspendResume(false); });
        c_.log.Info("Suspend.(%d)", 4);
        return;
    case SystemEvent::Resume: {
        SyncRecord record{};
        record.head.code = SYNCMSG_SPEC_CONNECTION;
        record.head.adapter[0] = char(kEveryAdapterMark);
        record.head.value = 1;
        Broadcast([&](CChildFrame& child) { child.AgentSync(record); });
        platform::clock().sleep(kResumeGapMs);
        record.head.value = 0;
        Broadcast([&](CChildFrame& child) { child.AgentSync(record); });
        Broadcast([](CChildFrame& child) { child.OnSuspendResume(true); });
        c_.log.Info("Resume.");
        c_.main.postResume();
        return;
    }
    case SystemEvent::SessionEnd: Broadcast([](CChildFrame& child) { child.OnEndSession(); }); return;
    case SystemEvent::CriticalResume: return;  // the resume that follows it does the work
    }
}

void CMainFrame::OnTaskbarCreated() {
    Broadcast([](CChildFrame& child) { child.OnTaskbarCreated(); });
}

void CMainFrame::OnWzcList(std::span<const uint8_t> body) {
    Broadcast([&](CChildFrame& child) { c_.parts.synchronise(child, body); });
}

void CMainFrame::OnLogonRenewal() {
    // A child whose logon mark the check finds and deletes is left to that mark.
    struct Window final : IRenewTarget {
        CMainFrame* frame;
        CChildFrame* child;
        Window(CMainFrame* f, CChildFrame* c) : frame(f), child(c) {}
        uint32_t CheckLogonUpdate() override { return frame->CheckLogonUpdate(); }
        void StartLogonWait() override { child->StartLogonWait(); }
    };
    std::vector<Window> windows;
    for (CChildFrame* child : children())
        if (!child->closed()) windows.emplace_back(this, child);
    std::vector<IRenewTarget*> targets;
    for (Window& window : windows) targets.push_back(&window);
    RenewProfilesProc(targets, c_.log);
    Reap();
}

void CMainFrame::OnHelp(const std::function<void()>& showHelp) {
    if (showHelp) showHelp();
    c_.parts.hideNotifier();
}

void CMainFrame::Close() {
    if (closed_) return;
    closing_ = true;
    c_.parts.stopPipeClient();
    for (ChildSlot& slot : children_) slot.child->Close();
    children_.clear();
    list_.Clear();
    closed_ = true;
}

void CMainFrame::Broadcast(const std::function<void(CChildFrame&)>& message) {
    for (CChildFrame* child : children())
        if (!child->closed()) message(*child);
    Reap();
}

std::vector<CChildFrame*> CMainFrame::children() const {
    std::vector<CChildFrame*> out;
    for (const ChildSlot& slot : children_) out.push_back(slot.child.get());
    return out;
}

void CMainFrame::Reap() {
    std::erase_if(children_, [](const ChildSlot& slot) { return slot.child->closed(); });
}

void CMainFrame::RemoveAdapter(std::string_view name, bool quit) {
    const std::string adapter(name);
    if (quit) {
        c_.log.Info("Quit Adapter %s", adapter.c_str());
        list_.MarkQuit(name);
    } else {
        c_.log.Info("Delete Adapter %s", adapter.c_str());
        list_.Remove(name);
    }
}

void CMainFrame::SendSyncToMain(const AGENT_NOTIFY& record) {
    if (c_.main.isRunning()) c_.main.send(record);
}

}  // namespace vdagent
