#pragma once
// The connection manager's collaborators as the tests tell them: the agent's records as they would
// cross to the agent, the store calls with whether the profile lock was held, the active window,
// the profile manager and the wizard.
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/kit/agent_messages.h"
#include "app/main/busy_section.h"
#include "app/main/connection_manager.h"
#include "app/main/frame_commands.h"
#include "tests/main/model_fakes.h"

namespace maintest {

// Every record the manager sends, as its bytes.
struct RecordingAgent final : vdmain::IAgentChannel {
    std::mutex lock;  // the connect thread sends too
    std::vector<std::vector<uint8_t>> records;
    void send(uint32_t code, std::string_view adapter, uint32_t value, std::span<const uint8_t> extra) override {
        std::lock_guard guard(lock);
        records.push_back(vdkit::buildAgentNotify(code, adapter, value, extra));
    }
    // code, value and size of each record.
    struct Sent {
        uint32_t code, value;
        size_t size;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> sent() {
        std::lock_guard guard(lock);
        std::vector<Sent> out;
        for (const auto& r : records) {
            vdkit::AGENT_NOTIFY head{};
            std::memcpy(&head, r.data(), sizeof head);
            out.push_back({head.code, head.value, r.size()});
        }
        return out;
    }
    // The TRAY_STATUS that record i carries.
    uint32_t trayOf(size_t i) {
        std::lock_guard guard(lock);
        const auto notice = vdkit::parseAgentNotify(records.at(i));
        return notice && notice->trayStatus() ? *notice->trayStatus() : 0;
    }
};

inline std::ostream& operator<<(std::ostream& os, const RecordingAgent::Sent& s) {
    return os << "{" << s.code << "," << s.value << "," << s.size << "}";
}

struct ScriptedConnectionApi final : vdmain::IConnectionApi {
    explicit ScriptedConnectionApi(const ScriptedApi& net) : net_(net) {}
    std::vector<std::string> adapters;  // names the adapter scan finds
    uint32_t scanResult = 0;
    uint32_t addressState = 0, statusResult = 0;
    uint32_t nameExists = 0, ssidExists = 0;
    uint32_t setResult = 0, saveResult = 0, updateResult = 0, deleteResult = 0;
    uint32_t modeFlags = 0x11;
    std::vector<BASICPROFILE_INFO> stored;
    std::vector<EAP_INFO> storedExt;
    // Each store call with "+" when the profile lock was held, "-" when not.
    std::vector<std::string> calls;

    uint32_t ScanAdapter(uint32_t* count, ADAPTER_ENTRY* list) override {
        if (scanResult != 0) return scanResult;
        if (!list) {
            *count = uint32_t(adapters.size());
            return 0;
        }
        const uint32_t room = *count;
        *count = uint32_t(std::min<size_t>(room, adapters.size()));
        for (uint32_t i = 0; i < *count; ++i) {
            list[i] = {};
            platform::copyToField(list[i].name, adapters[i]);
        }
        return 0;
    }
    uint32_t StatusCheck(const char*, STATUS_RECORD* status, IP_INFO* ip) override {
        *status = {};
        *ip = {};
        if (statusResult != 0) return statusResult;
        status->addressState = addressState;
        return 0;
    }
    uint32_t ProfileDuplicateCheck(uint32_t, const char*) override { return nameExists; }
    uint32_t SsidDuplicateCheck(uint32_t, const char*, uint32_t) override { return ssidExists; }
    uint32_t SetAllProfileInfo(uint32_t saved, uint32_t count, uint32_t add, uint32_t kind, BASICPROFILE_INFO* basics,
                               EAP_INFO* exts) override {
        record("SetAllProfileInfo " + std::to_string(saved) + " " + std::to_string(count) + " " + std::to_string(add) +
               " " + std::to_string(kind));
        if (setResult == 0) {
            stored.push_back(basics[0]);
            storedExt.push_back(exts[0]);
        }
        return setResult;
    }
    uint32_t SelectModeChkFlg(BASICPROFILE_INFO*, EAP_INFO*) override { return modeFlags; }
    uint32_t SaveAllData() override {
        record("SaveAllData");
        return saveResult;
    }
    uint32_t UpdateAllData() override {
        record("UpdateAllData");
        return updateResult;
    }
    uint32_t DeleteSaveData() override {
        record("DeleteSaveData");
        return 0;
    }
    uint32_t DeleteVeradynProfile(uint32_t saved, uint32_t id) override {
        record("DeleteVeradynProfile " + std::to_string(saved) + " " + std::to_string(id));
        return deleteResult;
    }

private:
    void record(const std::string& call) { calls.push_back(call + (net_.locked ? " +" : " -")); }
    const ScriptedApi& net_;
};

struct FakeManagerWindow final : vdmain::IManagerWindow {
    int redraws = 0;
    std::vector<bool> cursor;
    void RedrawActiveWindow() override { ++redraws; }
    void SetWaitCursor(bool on) override { cursor.push_back(on); }
};

struct FakeEditor final : vdmain::IProfileEditor {
    bool accept = true;
    std::vector<vdmain::ProfileEditorRequest> runs;
    std::function<void()> whileOpen;
    bool Run(const vdmain::ProfileEditorRequest& request) override {
        runs.push_back(request);
        if (whileOpen) whileOpen();
        return accept;
    }
};

struct FakeWizard final : vdmain::IProfileWizard {
    std::optional<BASICPROFILE_INFO> made;
    std::vector<int> runs;
    std::optional<BASICPROFILE_INFO> Run(int item, bool) override {
        runs.push_back(item);
        return made;
    }
};

// What the busy section did to the active window: p pause, r resume with a link check, s search.
struct TraceWindow final : vdmain::MonitoredWindow {
    std::string trace;
    void pauseMonitoring() override { trace += 'p'; }
    void resumeMonitoring(bool recheck) override { trace += recheck ? 'r' : 'R'; }
    void startSearch() override { trace += 's'; }
};

// The manager's collaborators around a model rig; the manager is made on first use, so a test
// sets the scripts of its construction (adapters, administrator) first.
struct ManagerParts {
    explicit ManagerParts(ModelRig& rig) : rig(rig) {}
    ModelRig& rig;
    ScriptedConnectionApi conn{rig.api};
    RecordingAgent agent;
    TraceWindow monitored;
    std::deque<std::function<void()>> posted;
    vdmain::CBusyLock busy{[this] { return &monitored; },
                           [this](std::function<void()> call) { posted.push_back(std::move(call)); }};
    FakeManagerWindow window;
    FakeEditor editor;
    FakeWizard wizard;
    uint32_t maxItems = 20;

    vdmain::CConnectionManager& manager() {
        if (!manager_)
            manager_ = std::make_unique<vdmain::CConnectionManager>(
                vdmain::CConnectionManager::Parts{rig.model, rig.api, conn, rig.presenter, agent, busy, window, editor,
                                                  wizard, rig.log, maxItems});
        return *manager_;
    }
    void runPosted() {
        while (!posted.empty()) {
            auto call = std::move(posted.front());
            posted.pop_front();
            call();
        }
    }

private:
    std::unique_ptr<vdmain::CConnectionManager> manager_;
};

// The frame's and the list's commands through a manager over a scripted model; the scripted
// adapter scan finds the model's adapter.
struct FrameManager {
    FrameManager(vdmain::CNetworkModel& model, ScriptedApi& api, vdmain::CErrorPresenter& presenter, CLogFile& log,
                 vdmain::CBusyLock& busy)
        : conn(api),
          manager({model, api, conn, presenter, agent, busy, window, editor, wizard, log, 20}),
          commands(manager, model),
          listCommands(manager) {
        conn.adapters = {kAdapter};
    }
    ScriptedConnectionApi conn;
    RecordingAgent agent;
    FakeManagerWindow window;
    FakeEditor editor;
    FakeWizard wizard;
    vdmain::CConnectionManager manager;
    vdmain::CManagerFrameCommands commands;
    vdmain::CManagerListCommands listCommands;
};

}  // namespace maintest
