#pragma once
// The connection manager: the user's operations that span the network model, the profile store
// and the tray agent. Connecting and reporting the end to the agent, the tray state the agent
// shows, profiles made for a network in range, editing and deleting the stored profiles under the
// profile lock, the adapter list and its menus, and the view filter of the network lists.
//
// Everything runs on the UI thread except ConnectAndReport (the connect thread) and
// UpdateTrayStatus, which the model also calls from the connect thread's wait.
//
// The tray state, one transition function (UpdateTrayStatus), starting at 504:
//
//   event 1 (LINKOFF)  ──▶ 504, code 1 sent when it changed
//   event 2 (WAVEOFF)  ──▶ 503, code 2 sent when it changed
//   event 100 / 101    ──▶ LINKON: 505 when the address is not usable, else the signal's 500-502
//                          (no signal: unchanged); any other status: 504. Code 100 sent when it
//                          changed; 101 sends a linked state with a signal even when unchanged.
//   the end of a connect ──▶ the linked state, or 504 (code 3 with value 0 carries it).
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QRect>
#include <QRegion>
#include <QString>

#include "app/kit/agent_messages.h"
#include "app/main/network_model.h"
#include "app/main/worker_threads.h"
#include "device/records.h"
#include "netmgmt/ven_contract.h"

class CLogFile;

namespace vdmain {

class CBusyLock;

// The library calls of the manager besides those the model makes (INetworkApi), with the
// libraries' arguments and answers.
class IConnectionApi {
public:
    virtual ~IConnectionApi() = default;
    virtual uint32_t ScanAdapter(uint32_t* count, ADAPTER_ENTRY* list) = 0;
    virtual uint32_t StatusCheck(const char* adapter, STATUS_RECORD* status, IP_INFO* ip) = 0;
    virtual uint32_t ProfileDuplicateCheck(uint32_t saved, const char* name) = 0;
    virtual uint32_t SsidDuplicateCheck(uint32_t saved, const char* ssid, uint32_t adhoc) = 0;
    virtual uint32_t SetAllProfileInfo(uint32_t saved, uint32_t count, uint32_t add, uint32_t kind,
                                       BASICPROFILE_INFO* basics, EAP_INFO* exts) = 0;
    virtual uint32_t SelectModeChkFlg(BASICPROFILE_INFO* basic, EAP_INFO* ext) = 0;
    virtual uint32_t SaveAllData() = 0;
    virtual uint32_t UpdateAllData() = 0;
    virtual uint32_t DeleteSaveData() = 0;
    virtual uint32_t DeleteVeradynProfile(uint32_t saved, uint32_t id) = 0;
};

class CLibraryConnectionApi final : public IConnectionApi {
public:
    uint32_t ScanAdapter(uint32_t* count, ADAPTER_ENTRY* list) override;
    uint32_t StatusCheck(const char* adapter, STATUS_RECORD* status, IP_INFO* ip) override;
    uint32_t ProfileDuplicateCheck(uint32_t saved, const char* name) override;
    uint32_t SsidDuplicateCheck(uint32_t saved, const char* ssid, uint32_t adhoc) override;
    uint32_t SetAllProfileInfo(uint32_t saved, uint32_t count, uint32_t add, uint32_t kind, BASICPROFILE_INFO* basics,
                               EAP_INFO* exts) override;
    uint32_t SelectModeChkFlg(BASICPROFILE_INFO* basic, EAP_INFO* ext) override;
    uint32_t SaveAllData() override;
    uint32_t UpdateAllData() override;
    uint32_t DeleteSaveData() override;
    uint32_t DeleteVeradynProfile(uint32_t saved, uint32_t id) override;
};

// The agent's end of the notices: one record, the sender's adapter name in it.
class IAgentChannel {
public:
    virtual ~IAgentChannel() = default;
    virtual void send(uint32_t code, std::string_view adapter, uint32_t value, std::span<const uint8_t> extra) = 0;
};

// To the agent's window of class VeradynRun; nothing when no agent runs.
class CAgentChannel final : public IAgentChannel {
public:
    void send(uint32_t code, std::string_view adapter, uint32_t value, std::span<const uint8_t> extra) override;
};

// What the manager asks of the active main window.
class IManagerWindow {
public:
    virtual ~IManagerWindow() = default;
    virtual void RedrawActiveWindow() = 0;
    virtual void SetWaitCursor(bool on) = 0;
};

// The profile manager dialog: true when the user accepted its changes to the work copy.
struct ProfileEditorRequest {
    uint32_t controlMode;
    uint32_t vendor;
    bool administrator;
    uint32_t profileId;  // to select; 0 for none
};
class IProfileEditor {
public:
    virtual ~IProfileEditor() = default;
    virtual bool Run(const ProfileEditorRequest& request) = 0;
};

// The add-profile wizard for a model item (-1: a blank profile): the new basic record, none when
// it was cancelled.
class IProfileWizard {
public:
    virtual ~IProfileWizard() = default;
    virtual std::optional<BASICPROFILE_INFO> Run(int item, bool administrator) = 0;
};

// One entry of a menu as the frame renders it; command 0 is a separator.
struct MenuItem {
    uint32_t command = 0;
    QString text;
    bool enabled = true;
    bool checked = false;  // the radio mark
};

// Where a window lands inside the work area, its size kept: pushed right or down when it starts
// before the area, else left or up when it ends beyond it.
struct WindowRect {
    int left, top, right, bottom;
};
WindowRect fitToWorkArea(WindowRect window, WindowRect workArea);
// The region of a page: its client rectangle with corners rounded 16 x 16.
QRegion roundPageRegion(const QRect& client);

class CConnectionManager final : public ConnectReporter {
public:
    static constexpr uint32_t kViewAll = 32782, kViewAllToo = 32783, kViewProfiles = 32784, kViewScanned = 32785;
    static constexpr uint32_t kAdapterCommand = 40000;
    static constexpr uint32_t kRadioCommand = 32806, kAddCommand = 32804, kEditCommand = 32805, kDeleteCommand = 32820,
                              kConnectCommand = 32825;

    struct Parts {
        CNetworkModel& model;
        INetworkApi& net;  // the profile lock and the store reads the model uses too
        IConnectionApi& api;
        CErrorPresenter& presenter;
        IAgentChannel& agent;
        CBusyLock& busy;
        IManagerWindow& window;
        IProfileEditor& editor;
        IProfileWizard& wizard;
        CLogFile& log;
        uint32_t maxItems;  // MaxItems of the settings
    };

    explicit CConnectionManager(const Parts& parts);
    CConnectionManager(const CConnectionManager&) = delete;
    CConnectionManager& operator=(const CConnectionManager&) = delete;

    // The view filter.
    uint32_t ViewMode() const { return viewMode_; }
    void SetViewMode(uint32_t command) { viewMode_ = command; }
    bool IsShownInView(int index) const;

    // Connecting. RequestConnect: true when the activation started and a connect thread follows.
    bool RequestConnect(const BASICPROFILE_INFO& profile, bool reconnect);
    bool ConfirmConnect(int index, bool alwaysAsk);
    // On the connect thread: waits for the link, tells the agent; true when linked.
    bool ConnectAndReport(const CONNECT_PARAM& param);
    bool connectAndReport(const CONNECT_PARAM& param, const vdkit::CInterrupt& interrupt) override;

    // The tray state. Any thread.
    void UpdateTrayStatus(uint32_t event, int32_t signal);
    vdkit::TRAY_STATUS LastTrayStatus() const { return lastTray_.load(); }
    static vdkit::TRAY_STATUS SignalToTrayStatus(int32_t dbm);

    // The agent.
    void NotifyAgent(uint32_t code, uint32_t value, std::span<const uint8_t> extra = {});
    // A record the agent sent; answers what the window answers. A search it asks for runs from a
    // posted call, after the record has been answered.
    uint32_t AgentNotify(const vdkit::AGENT_NOTIFY& record);

    // Profiles.
    bool AddProfileForItem(int index, BASICPROFILE_INFO& basic, EAP_INFO& ext);
    bool ConfirmCreateProfile(int index);
    bool CreateProfileAuto(int index, BASICPROFILE_INFO& basic, EAP_INFO& ext);
    void MakeDefaultProfile(const NETWORK_ITEM& item, BASICPROFILE_INFO& basic) const;
    bool EditProfiles(uint32_t profileId);
    bool ModeChangeCheck(uint32_t kind);

    struct Deletion {
        enum class Result { NotTried, Failed, Deleted };
        Result result = Result::NotTried;
        std::string name;  // the item's name when a deletion was tried
        uint32_t profileId = 0;
        bool tried() const { return result != Result::NotTried; }
    };
    bool ConfirmDelete(int index);
    Deletion DeleteProfile(int index);

    // Adapters.
    uint32_t ScanAdapters();
    const ADAPTER_ENTRY* GetAdapter(size_t index) const;
    // The description of each adapter ("---" when it cannot be read); the selected one's index or -1.
    int GetAdapterNames(std::vector<std::string>& names);
    // Fixes the context menu of model item index.
    void FixPopupMenu(std::vector<MenuItem>& menu, int index) const;

private:
    class WaitCursor;
    // No adapter, or its radio not usable: the message and false.
    bool adapterReady(uint32_t radioMessage);
    std::string adapterName() const;
    bool addressUsable();
    // The strings joined by two line breaks, the name put in.
    QString question(std::initializer_list<uint32_t> ids, std::string_view name) const;
    // Boxes; the wait cursor is taken back while one is open.
    int ask(const QString& text, unsigned type);
    void tell(uint32_t status, uint32_t id);
    // The tray state becomes next; false when it was next already.
    bool setTray(vdkit::TRAY_STATUS next);

    CNetworkModel& model_;
    INetworkApi& net_;
    IConnectionApi& api_;
    CErrorPresenter& presenter_;
    IAgentChannel& agent_;
    CBusyLock& busy_;
    IManagerWindow& window_;
    IProfileEditor& editor_;
    IProfileWizard& wizard_;
    CLogFile& log_;
    const uint32_t maxItems_;

    uint32_t viewMode_ = kViewAll;
    std::atomic<vdkit::TRAY_STATUS> lastTray_{vdkit::kTrayNotLinked};  // written by both threads
    std::vector<ADAPTER_ENTRY> adapters_;
    const bool administrator_;
    int cursorDepth_ = 0;
};

}  // namespace vdmain
