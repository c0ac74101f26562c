#pragma once
// The agent of one wireless adapter: its icon in the notification area, its status poll, its
// context menu and commands, the notices of the main program, and the automatic connection to
// the stored profiles while the link is down.
//
// Threads: everything runs on the UI thread except the connection thread, which reads the
// atomic flags, calls the store and link queries through the adapter's gate, and hands each
// activation to the UI thread as a posted request that carries its own copy of the records and
// its attempt number. A request that comes after its attempt gave up is dropped.
//
// Tray state: one value (TRAY_STATUS), changed only by the poll, the refresh, the tooltip's
// link read, the radio notices and the end of a main-program connection; the icon shows it
// at the next UpdateTrayIcon.
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "agent/agent_api.h"
#include "agent/agent_ports.h"
#include "app/kit/agent_messages.h"
#include "app/kit/interrupt.h"
#include "app/kit/program_ui.h"
#include "common/log_file.h"

namespace vdagent {

// The window messages between the frame and its children.
namespace msg {
inline constexpr uint32_t kIsAdapter = 0x400 + 150, kDeviceRemoved = 0x400 + 151, kInitAdapter = 0x400 + 152,
                          kAgentSync = 0x400 + 153, kTrayNotify = 0x400 + 154, kEndSession = 0x400 + 155,
                          kWzcSync = 0x400 + 156, kLogonUpdate = 0x400 + 157, kSuspendResume = 0x400 + 158,
                          kTrySetNetwork = 0x400 + 159, kClearBalloon = 0x400 + 160;
}

// The timers of a child.
namespace timer {
inline constexpr uint32_t kPoll = 300, kLinkLog = 400, kLogonWait = 500, kMainRunning = 600;
// Beside the system's: retries of registering the icon, and the pause before the logon update.
inline constexpr uint32_t kIconRetry = 700, kLogonPause = 701;
inline constexpr int kPollMs = 10000, kMainRunningMs = 3000, kIconRetryMs = 2000, kLogonWaitMs = 2000,
                     kLogonPauseMs = 5000;
inline constexpr uint32_t kIconTries = 10000;
}  // namespace timer

// Commands of menu 507.
namespace cmd {
inline constexpr uint32_t kOpenMain = 1300, kRadioOn = 1301, kRadioOff = 1302, kBandAOff = 1303, kBandAOn = 1304,
                          kHide = 1305, kFirstProfile = 1320, kLastProfile = 1499;
}

// The record that WM_USER+153 carries: the head of a notice and its extra bytes, if any.
struct SyncRecord {
    vdkit::AGENT_NOTIFY head{};
    std::span<const uint8_t> extra;  // empty when the notice had no more than 48 bytes
};

struct ChildContext {
    IAgentApi& libraries;  // the child's own CAdapterCalls
    ITray& tray;
    ITimers& timers;
    IFrameServices& frame;
    IAgentParts& parts;
    const vdkit::IStrings& strings;
    CLogFile& log;
    // Runs a call later on the UI thread.
    std::function<void(std::function<void()>)> postToUi;
    // Starts a program by its argument vector; 0 on success.
    std::function<uint32_t(const std::vector<std::string>& argv)> startProgram;
    // The main program's absolute path.
    std::string mainProgram;
    // Opens the user's registry hive for the logon renewal; 0 on success.
    std::function<uint32_t()> openUserHive;
};

class CChildFrame {
public:
    static constexpr uint32_t kLockMs = 10000, kActivationWaitMs = 10000, kLinkWatchTries = 10;

    CChildFrame(ChildContext context, CAdapterCalls* selection = nullptr);
    ~CChildFrame();
    CChildFrame(const CChildFrame&) = delete;
    CChildFrame& operator=(const CChildFrame&) = delete;

    // The frame's messages.
    bool OnIsAdapter(std::string_view name);                      // WM_USER+150
    void OnDeviceRemoved(bool withBalloon);                       // WM_USER+151
    void OnInitAdapter(std::string_view name, bool mainRunning);  // WM_USER+152
    void AgentSync(const SyncRecord& record);                     // WM_USER+153
    void OnTrayNotify(TrayEvent event);                           // WM_USER+154
    void OnEndSession();                                          // WM_USER+155
    void OnSuspendResume(bool resume);                            // WM_USER+158
    void OnClearBalloon() { ClearBalloon(); }                     // WM_USER+160
    void OnTaskbarCreated() { AddTrayIcon(); }
    void OnTimer(uint32_t id);
    void OnCommand(uint32_t command);
    // The service reported a renewal after logon: wait until the user's hive opens.
    void StartLogonWait();
    // WM_CLOSE: gives up the adapter and the icon; the frame drops the child afterwards.
    void Close();
    bool closed() const { return closed_; }

    // The menu as SetupMenu leaves it.
    MenuPlan SetupMenu();

    // The poll and the automatic connection.
    void CheckStatus();
    bool SearchNetwork();
    bool TrySetNetwork(const BASICPROFILE_INFO& profile, const EAP_INFO& security);
    bool Activate(const BASICPROFILE_INFO& profile, const EAP_INFO& security, bool reactivate);
    void NoteEncryption(const BASICPROFILE_INFO& profile);
    bool UpdateIpSettings(const BASICPROFILE_INFO& profile, const EAP_INFO& security);
    bool SetApplied(BASICPROFILE_INFO& profile);
    // 0 when the back-end's active profile is a stored one (or none is active), -1 when it is
    // not stored, else the status of the read.
    int32_t FindActiveProfile();
    bool FindProfile(uint32_t kind, std::string_view name, BASICPROFILE_INFO& out);
    // Waits for the connection thread to end; interrupt ends its waits first.
    void joinConnection(bool interrupt = true);

    // State, for the frame and the tests.
    const std::string& adapter() const { return adapter_; }
    vdkit::TRAY_STATUS trayState() const { return trayState_; }
    vdkit::TRAY_STATUS shownState() const { return shownState_; }
    bool iconShown() const { return iconShown_; }
    bool initialised() const { return initialised_; }
    bool busy() const { return busy_; }
    bool mainRunning() const { return mainRunning_; }
    bool radioOn() const { return radioOn_; }
    bool connecting() const { return connecting_; }
    const QString& tooltip() const { return tip_; }
    uint32_t controlMode() const { return controlMode_; }
    uint32_t vendor() const { return vendor_; }
    bool isProtected() const { return protection_ != 0; }
    // No command, attempt or suspend holds the poll.
    bool pollRunning() const { return c_.timers.isArmed(timer::kPoll); }
    IFrameServices& frame() const { return c_.frame; }

private:
    struct Activation {
        uint64_t attempt;
        BASICPROFILE_INFO profile;
        EAP_INFO security;
    };

    uint32_t AddTrayIcon();
    void RetryTrayIcon();
    void IconRegistered();
    void StartWatching();
    bool UpdateTrayIcon(const QString* tip = nullptr);
    bool DeleteTrayIcon();
    void ShowBalloon(uint32_t stringId, BalloonIcon icon);
    void ClearBalloon();
    void NotifyTip();
    bool GetLinkLabel(QString& label);
    bool CheckLink();
    void ApplyProfileIpSettings();
    void RefreshStatus();
    void RefreshChild();
    vdkit::TRAY_STATUS SignalToTrayStatus();
    void ScanForNetworksBalloon();
    void ReadRadioModes();
    bool IsBandAOn();
    void LoadProtectInfo();
    void StartPoll() { c_.timers.setTimer(timer::kPoll, timer::kPollMs); }
    void StopPoll() { c_.timers.killTimer(timer::kPoll); }
    void SendSync(uint32_t code, uint32_t value);
    void ExecuteMain();
    void OnRadioOnOff(bool on);
    void OnToggleBandA();
    void OnHideAgent();
    void OnConnectProfile(uint32_t command);
    bool GetNthProfile(uint32_t index, BASICPROFILE_INFO& profile, EAP_INFO& security);
    void AddProfileMenuItems(uint32_t kind, uint32_t sharedCount, MenuPlan& plan);
    void LogLinkRate();
    void OnLogonWait();
    void StartConnection();
    void OnTrySetNetwork(const Activation& request);
    bool TryOneProfile(BASICPROFILE_INFO& profile, EAP_INFO& security);
    QString text(uint32_t id) const { return c_.strings.text(id); }

    ChildContext c_;
    CAdapterCalls* selection_;  // binds the adapter of c_.libraries when it is a CAdapterCalls
    std::string adapter_;
    vdkit::AGENT_NOTIFY outgoing_{};
    uint32_t vendor_ = 0;
    uint32_t controlMode_ = 0;
    bool initialised_ = false;
    bool closed_ = false;
    bool mainRunning_ = false;
    bool radioOn_ = false;
    bool iconShown_ = false;
    bool administrator_ = false;
    vdkit::TRAY_STATUS trayState_ = vdkit::kTrayLinkedMedium;
    vdkit::TRAY_STATUS shownState_ = 0;
    QString tip_;
    uint64_t tipTime_ = 0;
    bool tipEver_ = false;
    uint32_t iconTries_ = 0;
    bool watching_ = false;
    uint32_t supportedModes_ = 0, currentModes_ = 0;
    char currentSsid_[33] = {};
    uint32_t currentAdhoc_ = 0;
    IP_INFO ip_{};
    STATUS_RECORD status_{};
    // PROTECT_INFO: no automatic connection, apply IP settings, restriction, protection.
    std::atomic<uint32_t> noAutoConnect_{0}, applyIp_{0}, restriction_{0}, protection_{0};
    std::unique_ptr<CLogNetwork> linkLog_;

    // Read by the connection thread.
    std::atomic<bool> connecting_{false};
    std::atomic<bool> busy_{false};
    std::atomic<bool> command_{false};
    std::atomic<uint32_t> appliedId_{0};
    std::atomic<uint32_t> unencrypted_{0};

    // The activation handed to the UI thread.
    std::mutex activationLock_;
    uint64_t attempts_ = 0;          // the last attempt's number
    uint64_t pendingAttempt_ = 0;    // the attempt whose request may still run; 0 none
    int32_t activationResult_ = -1;  // -1 waiting, 1 activated, 0 refused or failed

    vdkit::CInterrupt interrupt_;
    std::thread connection_;
};

}  // namespace vdagent
