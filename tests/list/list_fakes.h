/*
 * Stands in for the adapter calls, the frame's commands, the settings and the string table, with
 * answers that tests set through public fields. `ListRig` joins the adapter, command and string
 * fakes to a model fixture and hands them to the list through `services()`. A test changes fields,
 * runs the code and then checks its texts or the `calls` vectors. Result codes use 0 for success,
 * and a failed read leaves the status, address and signal outputs as they were.
 */
#pragma once
// The list's collaborators as the tests tell them: the status and scan calls, the commands of the
// connection manager and the frame, and a settings key in memory.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/main/busy_section.h"
#include "app/main/list_api.h"
#include "app/main/list_logic.h"
#include "tests/main/manager_fakes.h"
#include "tests/main/model_fakes.h"

namespace listtest {

struct ScriptedListApi final : vdmain::IListApi {
    uint32_t statusResult = 0;
    std::deque<uint32_t> statusResults;  // answers of the next reads before statusResult
    STATUS_RECORD status{1, 54000, -60, 120, 340, 2, 2, 6, 0};
    IP_INFO ip{};
    uint32_t signalResult = 0;
    int32_t rssi = -65;
    uint8_t mac[6] = {0x00, 0x1B, 0x77, 0x10, 0x20, 0x30};
    uint32_t radioModeResult = 0, supported = 0x111, current = 0;
    // Not 0, so by default there is no applied profile and `applied` is not handed out.
    uint32_t appliedResult = 1;
    BASICPROFILE_INFO applied{};
    std::deque<uint32_t> detailsResults;
    uint32_t detailsResult = 0;
    CONNECTION_DETAILS details{};
    uint32_t eapResult = 0;
    uint32_t eapType = 0;
    std::vector<NETWORK_ENTRY> target;
    uint32_t targetResult = 0;
    // Filled by the status, signal, connection details, EAP and target scan calls. The adapter
    // info, radio mode and applied profile calls leave no entry, so a test that compares the whole
    // vector need not list them.
    std::vector<std::string> calls;
    std::function<void()> onRead;  // runs at each read of the connection details and EAP settings

    uint32_t StatusCheck(const char*, STATUS_RECORD* s, IP_INFO* i) override {
        calls.push_back("StatusCheck");
        uint32_t result = statusResult;
        // Queued answers go first, one per read. With {5, 0} queued and `statusResult` 7, the
        // reads return 5, 0, 7 and then 7 again.
        if (!statusResults.empty()) {
            result = statusResults.front();
            statusResults.pop_front();
        }
        if (result == 0) {
            *s = status;
            *i = ip;
        }
        return result;
    }
    uint32_t SignalCheck(const char*, int32_t* out) override {
        calls.push_back("SignalCheck");
        if (signalResult == 0) *out = rssi;
        return signalResult;
    }
    uint32_t GetAdapterInfo(const char*, ADAPTER_DETAIL* detail) override {
        *detail = {};
        std::memcpy(detail->macAddress, mac, 6);
        return 0;
    }
    uint32_t GetVendorRadioMode(const char*, uint32_t, uint32_t* s, uint32_t* c) override {
        if (radioModeResult == 0) {
            *s = supported;
            *c = current;
        }
        return radioModeResult;
    }
    uint32_t GetAppliedProfile(BASICPROFILE_INFO* out) override {
        if (appliedResult == 0) *out = applied;
        return appliedResult;
    }
    uint32_t GetConnectionDetails(CONNECTION_DETAILS* out) override {
        calls.push_back("GetConnectionDetails");
        // Runs before the result is picked, so the hook can still change the answer of this same
        // read.
        if (onRead) onRead();
        uint32_t result = detailsResult;
        if (!detailsResults.empty()) {
            result = detailsResults.front();
            detailsResults.pop_front();
        }
        if (result == 0) *out = details;
        return result;
    }
    uint32_t GetProfileEapInfo(uint32_t, uint32_t id, EAP_INFO* out) override {
        calls.push_back("GetProfileEapInfo " + std::to_string(id));
        if (onRead) onRead();
        // Sets just the type; the rest of the caller's structure keeps what it held.
        if (eapResult == 0) out->eap.eapType = eapType;
        return eapResult;
    }
    uint32_t ScanTargetNetwork(const char*, const char* ssid, uint32_t, uint32_t* count,
                               NETWORK_ENTRY** list) override {
        calls.push_back(std::string("ScanTargetNetwork ") + ssid);
        *count = 0;
        // On failure or with no target the count is 0 and `*list` is not written, so a caller has
        // to go by the count before using the pointer.
        if (targetResult != 0 || target.empty()) return targetResult;
        *list = static_cast<NETWORK_ENTRY*>(std::malloc(target.size() * sizeof(NETWORK_ENTRY)));
        // The block comes from `malloc` and passes to the caller, who has to release it. The byte
        // copy requires `NETWORK_ENTRY` to stay trivially copyable.
        std::memcpy(*list, target.data(), target.size() * sizeof(NETWORK_ENTRY));
        *count = uint32_t(target.size());
        return 0;
    }
};

struct FakeCommands final : vdmain::IListCommands {
    uint32_t view = vdmain::kViewAll;
    bool addAnswer = true, confirmAnswer = true;
    uint32_t newProfileId = 0;
    std::function<void()> onAdd;      // stores the new profile where the model reads it
    std::function<void()> onConnect;  // what the frame does with the selection
    std::vector<std::string> calls;

    bool IsShownInView(int) const override { return true; }
    uint32_t ViewMode() const override { return view; }
    void SetViewMode(uint32_t command) override { view = command; }
    // The call is recorded even when the answer is no. On yes, `onAdd` stores the profile first
    // and the id is handed back afterwards, so the caller can look that id up in the model.
    bool AddProfileForItem(int index, BASICPROFILE_INFO& basic, EAP_INFO&) override {
        calls.push_back("AddProfileForItem " + std::to_string(index));
        if (!addAnswer) return false;
        if (onAdd) onAdd();
        basic.profileId = newProfileId;
        return true;
    }
    bool ConfirmConnect(int index, bool always) override {
        // The flag is part of the recorded text: item 1 with `always` set gives "ConfirmConnect 1
        // 1".
        calls.push_back("ConfirmConnect " + std::to_string(index) + (always ? " 1" : " 0"));
        return confirmAnswer;
    }
    void ConnectSelected() override {
        calls.push_back("ConnectSelected");
        if (onConnect) onConnect();
    }
};

struct MapSettings final : vdmain::ISettingsValues {
    // The transparent comparator lets `Read` search with a `string_view` without building a
    // string.
    std::map<std::string, uint32_t, std::less<>> values;
    uint32_t Read(std::string_view name, uint32_t fallback) const override {
        const auto it = values.find(name);
        // The fallback is for a name that was not stored; a stored 0 comes back as 0.
        return it == values.end() ? fallback : it->second;
    }
    void Write(std::string_view name, uint32_t value) override { values[std::string(name)] = value; }
};

// The strings the list's tests read: the number of each id, or a few real texts.
struct ListStrings final : vdmain::IStrings {
    // Id 1131 keeps its %1 for the kind text of a linked row, as in "s1120 (connected)". Other ids
    // show their own number, so a test can see which string was chosen.
    QString text(uint32_t id) const override {
        switch (id) {
        case 1131: return QStringLiteral("%1 (connected)");
        case 189: return QStringLiteral(" Mbps");
        default: return QStringLiteral("s%1").arg(id);
        }
    }
};

// A model over the scripted library with the list's collaborators.
struct ListRig {
    maintest::ModelRig model;
    ScriptedListApi api;
    FakeCommands commands;
    ListStrings strings;
    maintest::TraceWindow monitored;
    // The second callback drops the function it is given, so work passed to it does not run. The
    // first captures `this`, so a rig must not be copied or moved.
    vdmain::CBusyLock busy{[this] { return &monitored; }, [](std::function<void()>) {}};
    // Passes the rig's own objects, so a field changed after the list is built counts from the
    // list's next call.
    vdmain::ListServices services() { return {model.model, model.api, api, commands, strings, model.log}; }
};

inline BASICPROFILE_INFO storedProfile(const char* name, const char* ssid, uint32_t encryption, uint32_t id,
                                       uint32_t icon = 0) {
    BASICPROFILE_INFO p = maintest::profile(name, ssid, encryption);
    p.profileId = id;
    p.icon = icon;
    return p;
}

}  // namespace listtest
