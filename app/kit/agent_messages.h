#pragma once
// The messages between the main program and the tray agent: AGENT_NOTIFY records carried by
// WM_COPYDATA with the tag 123, the tray state, the main program's window mapping and the
// resume message. Both programs use this header; nothing here needs Qt.
//
// What must stay true:
// - A record is read only after its size has been checked against its code: 48 bytes for
//   any code; 168 (a 120-byte BASICPROFILE_INFO) for code 3 with value 1; 52 (a TRAY_STATUS)
//   for code 3 with value 0 and for code 100. Every other size is refused unread.
// - The adapter name carries its NUL inside its 40 bytes, and a name that begins with 0xAB
//   (every adapter, used inside the agent only) never comes from another process.
// - The window handle in the mapping is used only after isWindow() found it a live window
//   of this user: a stale value is never sent to.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ipc/mapping.h"
#include "platform/ipc/window.h"

namespace vdkit {

inline constexpr uint64_t kAgentNotifyTag = 123;
inline constexpr const char* kAgentWindowClass = "VeradynRun";
inline constexpr const char* kMainWindowMappingName = "Veradynite_Main_Info";
inline constexpr size_t kMainWindowMappingSize = 4;
// Posted by the agent to the main program's window after the system resumed.
inline constexpr uint32_t WM_AGENT_RESUME = platform::ipc::WM_USER + 209;

enum AgentCode : uint32_t {
    SYNCMSG_ENABLE_ADAPTER = 1,
    SYNCMSG_DISABLE_ADAPTER = 2,
    SYNCMSG_SPEC_CONNECTION = 3,
    SYNCMSG_PROTECT_CHANGE = 4,
    SYNCMSG_SHOW_CHANGE = 5,
    SYNCMSG_UPDATE_INFO = 6,
    STATUSMSG_VERADYN_ADAPER_STATUS_CHANGE = 100,
    STATUSMSG_VERADYN_FINISH = 102,
};

enum TrayStatus : uint32_t {
    kTrayLinkedStrong = 500,  // signal at least -68 dBm
    kTrayLinkedMedium = 501,  // -81 to -69 dBm
    kTrayLinkedWeak = 502,    // below -81 dBm
    kTrayRadioOff = 503,
    kTrayNotLinked = 504,
    kTrayNoAddress = 505,  // linked, the adapter's address is not usable
};
using TRAY_STATUS = uint32_t;

inline constexpr size_t kAdapterNameSize = 40;
inline constexpr uint8_t kEveryAdapterMark = 0xAB;

// The fixed head of every record; extra data follows at offset 48.
struct AGENT_NOTIFY {
    uint32_t code;
    char adapter[kAdapterNameSize];  // NUL-terminated; empty when the sender has no adapter
    uint32_t value;                  // codes 1 to 3: 1 begins, 0 ends; code 5: 1 show, 0 hide
};
static_assert(sizeof(AGENT_NOTIFY) == 48);
static_assert(offsetof(AGENT_NOTIFY, adapter) == 4);
static_assert(offsetof(AGENT_NOTIFY, value) == 44);

inline constexpr size_t kProfileDataSize = 120;  // BASICPROFILE_INFO
inline constexpr size_t kTrayDataSize = sizeof(TRAY_STATUS);

// A record that passed the checks, with a copy of its extra data.
struct AgentNotice {
    AGENT_NOTIFY head{};
    std::vector<uint8_t> extra;
    std::string_view adapter() const;               // up to the NUL
    std::optional<TRAY_STATUS> trayStatus() const;  // the extra data of a 52-byte record
};

// Checks a record that came from another process; none when it is refused.
std::optional<AgentNotice> parseAgentNotify(std::span<const uint8_t> data);

// The record bytes: the head (adapter cut to 39 bytes) and the extra data.
std::vector<uint8_t> buildAgentNotify(uint32_t code, std::string_view adapter, uint32_t value,
                                      std::span<const uint8_t> extra = {});

// The main program's window that the mapping names, when it is a live window of this user; else 0.
uint32_t liveMainWindow(const platform::ipc::SharedMapping& mapping);
uint32_t openMainWindowMapping(platform::ipc::SharedMapping& out);

// Main program to agent: sent to the window of class VeradynRun; nothing when there is none.
// Answers the send's status (kErrorInvalidWindowHandle when no agent runs).
uint32_t notifyAgent(uint32_t code, std::string_view adapter, uint32_t value, std::span<const uint8_t> extra = {});
// Agent to main program: the 48-byte record to the window in the mapping, when it is alive.
uint32_t sendSyncToMain(const platform::ipc::SharedMapping& mapping, const AGENT_NOTIFY& record);
// Agent to main program after a resume: WM_USER+209 posted when the window is alive.
uint32_t postResumeToMain(const platform::ipc::SharedMapping& mapping);

}  // namespace vdkit

namespace vdkit {

// What the main program does with a record (its AgentNotify): a record for another adapter is
// ignored; 1, 2, 6 and the end of 3 ask for a refresh and a search; the begin of 3 is only
// logged; any other code is logged as unknown. answer is what AgentNotify answers.
enum class MainNoticeAction { Ignore, Refresh, LogOnly, Unknown };
struct MainNoticeDecision {
    MainNoticeAction action = MainNoticeAction::Ignore;
    uint32_t answer = 0;
    std::string logLine;  // the debug line, empty when nothing is logged
};
MainNoticeDecision decideMainNotice(const AGENT_NOTIFY& record, std::string_view currentAdapter);

}  // namespace vdkit
