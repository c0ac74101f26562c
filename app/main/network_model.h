#pragma once
// The main program's picture of the selected adapter and the networks around it: the adapter's
// identity and state, the stored profiles, the last scan and the items that join them. Every
// operation on the adapter goes through here to the libraries (INetworkApi).
//
// The adaptor status, one transition function (nextStatus):
//
//   any ──Released (release, failed init or read, no name, gone)──▶ NOCARD
//   any ──SelectedEnabled──▶ NOCARD (the next refresh looks at the adapter)
//   any ──SelectedDisabled / PresentRadioOff / GoneRadioOff──▶ WAVEOFF
//   any ──PresentRadioOn──▶ LINKOFF
//   LINKOFF, LINKWARN, LINKON ──Linked──▶ LINKON        (other states stay)
//   LINKOFF, LINKWARN, LINKON ──LinkLost──▶ LINKOFF     (other states stay)
//   LINKWARN counts as LINKON wherever LINKON is accepted; nothing enters it.
//
// Threads. The model belongs to the UI thread; the connect thread runs WaitConnect. One mutex
// guards the fields and the network library's calls; it is never held across a message box, a wait or a
// notice: what an operation would show or send is collected and carried out after the mutex
// is let go (a message of the connect thread is posted to the UI thread). A Refresh that is
// already running answers FALSE at once, so a refresh never re-enters itself.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/main/error_presentation.h"
#include "app/main/network_api.h"
#include "common/profile_records.h"
#include "common/settings.h"
#include "netmgmt/scan_records.h"

class CLogFile;

namespace vdmain {

enum class AdaptorStatus : uint32_t { NoCard = 0, WaveOff = 1, LinkOff = 2, LinkWarn = 3, LinkOn = 4 };
// The log's name of a status value; "ERROR" for a value outside 0 to 4.
const char* statusName(uint32_t status);

enum class StatusEvent {
    Released,
    SelectedDisabled,
    SelectedEnabled,
    PresentRadioOff,
    PresentRadioOn,
    GoneRadioOff,
    Linked,
    LinkLost,
};
AdaptorStatus nextStatus(AdaptorStatus from, StatusEvent event);

// The identity of the selected adapter.
struct ADAPTER_ID {
    char name[40];  // braced GUID, at most 38 characters; empty when none is selected
    uint32_t vendor;
    uint32_t status;  // AdaptorStatus
};
static_assert(sizeof(ADAPTER_ID) == 48);

// One item of the model: a network in range, a stored profile, or both. The pointers stay
// valid until the next Refresh; whoever keeps an item longer copies the records.
struct NETWORK_ITEM {
    const NETWORK_ENTRY* scan = nullptr;
    const BASICPROFILE_INFO* profile = nullptr;
    uint32_t shared = 0;

    enum Flags : uint32_t { kHasScan = 1, kHasProfile = 2 };
    std::string_view GetName() const;
    uint32_t GetFlags() const;
    bool Test(uint32_t mask) const;
    uint32_t GetNetworkType() const;  // 0 infrastructure, 1 ad hoc
    uint32_t GetSecurity() const;     // 1 secured, 0 open
    void Clear() { *this = {}; }
};

// The security class of a scan entry and of a profile: 1 secured, 0 open.
inline uint32_t securityOf(const NETWORK_ENTRY& entry) { return entry.privacy != 0 ? 1 : 0; }
inline uint32_t securityOf(const BASICPROFILE_INFO& profile) { return profile.encryption != 1 ? 1 : 0; }

// What the model asks of the rest of the program.
class IModelHost {
public:
    virtual ~IModelHost() = default;
    // The busy lock's pending mark (a search runs or a refresh is due).
    virtual void SetPending(bool on) = 0;
    // A notice to the tray agent with the current adapter name.
    virtual void NotifyAgent(uint32_t code, uint32_t value, std::span<const uint8_t> extra) = 0;
    // The connection manager's tray state; also called on the connect thread.
    virtual void UpdateTrayStatus(uint32_t event, int32_t signal) = 0;
    // Stops the active main window's monitoring timers.
    virtual void StopTimers() = 0;
    // Runs a call later on the UI thread (callable from any thread).
    virtual void PostToUi(std::function<void()> call) = 0;
    // Waits on the application's interrupt; false when it ended the wait (it stays signalled).
    virtual bool WaitInterruptible(uint32_t milliseconds) = 0;
    virtual uint32_t ConnectTimeout() const = 0;  // seconds
    // Which control modes the options offer, given the machine's current mode.
    virtual void OfferedControlModes(uint32_t currentMode, uint32_t& vendorOffered, uint32_t& wzcOffered) const = 0;
    virtual void SetWaitCursor(bool /*on*/) {}
};

// Tray events of the connection manager.
enum TrayEvent : uint32_t { kTrayLinkOff = 1, kTrayWaveOff = 2, kTrayLinkCheck = 100, kTrayProfilesEdited = 101 };

class CNetworkModel {
public:
    static constexpr int32_t kCurrentMode = -1;
    static constexpr uint32_t kRefused = 0xFFFFFFFF;  // SaveProtectInfo was refused
    static constexpr uint32_t kSortByName = 32779, kSortProfilesFirst = 32780;
    enum RestrictKind : uint32_t { kRestrictEditing = 1, kRestrictSwitching = 2 };

    CNetworkModel(INetworkApi& api, IModelHost& host, CErrorPresenter& presenter, CLogFile& log);
    ~CNetworkModel();
    CNetworkModel(const CNetworkModel&) = delete;
    CNetworkModel& operator=(const CNetworkModel&) = delete;

    // Refresh and polling (UI thread).
    bool Refresh();
    bool Poll(bool recheck);
    AdaptorStatus CheckAdapter();
    void UpdateLinkStatus(bool recheck);
    bool FindLinkNetwork();

    // The adapter.
    bool SelectAdapter(std::string_view name, bool disabled);
    uint32_t InitializeAdapter(uint32_t controlMode);
    uint32_t ReleaseAdapter();
    uint32_t ShiftToVendorMode();
    uint32_t ShiftToWzcMode();
    uint32_t SetRadio(bool on);
    bool IsRadioSwitchOn();

    // Connecting. WaitConnect runs on the connect thread.
    bool CanConnect(int index);
    bool Connect(const BASICPROFILE_INFO& profile);
    bool ReConnect(const BASICPROFILE_INFO& profile);
    bool WaitConnect(const BASICPROFILE_INFO& profile);

    // The check-function dialogue: 0 when the functions are available, else the failing status.
    uint32_t CheckFunctionDialog(int32_t mode = kCurrentMode);

    // Protection.
    void LoadProtectInfo();
    uint32_t SaveProtectInfo(const PROTECT_INFO& record, bool withPassword);
    // The record with its password cleared; the password text into password when given.
    void CopyProtectInfo(PROTECT_INFO& out, std::span<char> password = {}) const;
    bool CheckPassword(std::string_view text);
    void SetRestricted(bool on) { restricted_ = on ? 1 : 0; }
    bool IsRestricted(uint32_t kind) const;

    // Items (UI thread; the pointers last until the next Refresh).
    NETWORK_ITEM GetItem(int index) const;
    bool IsValidIndex(int index) const { return index >= 0 && size_t(index) < items_.size(); }
    bool IsLinked(int index) const { return index >= 0 && index == linkedIndex_.load(); }
    uint32_t GetSecurity(int index) const { return GetItem(index).GetSecurity(); }
    int GetItemCount() const { return int(items_.size()); }
    int GetLinkedIndex() const { return linkedIndex_; }
    NETWORK_ITEM GetLinkedItem() const { return GetItem(linkedIndex_.load()); }
    int FindItemByProfileId(uint32_t profileId) const;
    uint32_t GetProfileCount() const { return sharedCount_ + personalCount_; }
    uint32_t GetSharedCount() const { return sharedCount_; }
    uint32_t GetPersonalCount() const { return personalCount_; }
    uint32_t GetScanCount() const { return scanCount_; }
    ADAPTER_ID GetAdapterId() const;
    AdaptorStatus GetStatus() const;
    bool IsRadioUsable() const;
    uint32_t CurrentControlMode() const { return currentMode_; }
    uint32_t VendorModeOffered() const { return vendorOffered_; }
    uint32_t WzcModeOffered() const { return wzcOffered_; }
    bool IsVendorModeUsable() const { return vendorOffered_ != 0 && adapter_.vendor != 3; }
    bool UserRadioOff() const { return userRadioOff_ != 0; }

    // The display order: the indexes of the items that shown admits, arranged by the command.
    int MakeNetworkOrder(std::vector<int>& order, uint32_t command, const std::function<bool(int)>& shown) const;

    static uint32_t SignalToBars(int32_t dbm);

    // A network library call of another part of the program, in turn with the model's own (the
    // library's state is the process's). Any thread; call must not use the model.
    template <class Call>
    auto CallLibrary(Call call) {
        return net(std::move(call));
    }

private:
    // What an operation shows or sends once the mutex is let go.
    struct Effects;
    enum class Thread { Ui, Worker };
    struct FreeDeleter {
        void operator()(NETWORK_ENTRY* p) const { std::free(p); }
    };

    void apply(StatusEvent event);
    AdaptorStatus status() const { return AdaptorStatus(adapter_.status); }
    bool radioUsable() const;
    bool profileUsable(const BASICPROFILE_INFO& profile);
    uint32_t readAllProfiles();
    uint32_t scan();
    void mergeItems();
    AdaptorStatus checkAdapter(Effects& effects);
    void updateLinkStatus(bool recheck, Effects& effects);
    bool findLinkNetwork(Effects& effects);
    uint32_t initializeAdapter(uint32_t controlMode, Effects& effects);
    uint32_t releaseAdapter(Effects& effects);
    int32_t firstSignal() const;
    bool connect(const BASICPROFILE_INFO& profile, bool again);
    void run(Effects& effects, Thread thread);
    // Runs body(effects) under the mutex, then the effects on the UI thread; body's answer.
    template <class Body>
    auto underLock(Body body);
    // A network library call from outside the locked steps: its state is the process's, so
    // the calls of the two threads take turns.
    template <class Call>
    auto net(Call call) {
        std::lock_guard guard(lock_);
        return call();
    }
    uint32_t protectPasswordLength() const;

    INetworkApi& api_;
    IModelHost& host_;
    CErrorPresenter& presenter_;
    CLogFile& log_;

    mutable std::mutex lock_;
    std::atomic<bool> refreshing_{false};

    std::vector<NETWORK_ITEM> items_;
    uint32_t personalCount_ = 0, sharedCount_ = 0, scanCount_ = 0;
    std::vector<BASICPROFILE_INFO> profiles_;  // shared ones first
    std::unique_ptr<NETWORK_ENTRY, FreeDeleter> scan_;
    PROTECT_INFO protect_{};
    uint32_t restricted_ = 0;
    std::atomic<int> linkedIndex_{-1};  // also written by the connect thread
    ADAPTER_ID adapter_{{}, 3, 0};
    uint32_t vendorOffered_ = 1, wzcOffered_ = 1, currentMode_ = 3;
    uint64_t connectStart_ = 0;  // monotonic milliseconds
    char currentSsid_[36] = {};
    uint32_t currentAdhoc_ = 0;
    uint32_t userRadioOff_ = 0;
};

}  // namespace vdmain
