/*
 * Turns fixed-layout records into bytes and back, and carries them between two programs. Incoming
 * bytes become an AgentNotice only after size and name checks, and decideMainNotice then maps a
 * record head to an action, an answer and a log line. Outgoing calls look up the target window
 * anew each time, so no handle is kept between sends.
 */
#include "app/kit/agent_messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/core/error.h"

namespace vdkit {

namespace ipc = platform::ipc;

// The view points into this notice, so it must not outlive it. The strnlen bound keeps the read
// inside the 40 bytes even without a NUL.
std::string_view AgentNotice::adapter() const { return {head.adapter, ::strnlen(head.adapter, kAdapterNameSize)}; }

std::optional<TRAY_STATUS> AgentNotice::trayStatus() const {
    // Only the size decides here: the 120 bytes of a profile give none, as does an empty extra.
    if (extra.size() != kTrayDataSize) return std::nullopt;
    TRAY_STATUS status = 0;
    std::memcpy(&status, extra.data(), sizeof status);
    return status;
}

namespace {

// The extra data that a record of this code and value may carry, besides none.
size_t extraSizeOf(uint32_t code, uint32_t value) {
    if (code == SYNCMSG_SPEC_CONNECTION && value == 1) return kProfileDataSize;
    if (code == SYNCMSG_SPEC_CONNECTION && value == 0) return kTrayDataSize;
    if (code == STATUSMSG_VERADYN_ADAPER_STATUS_CHANGE) return kTrayDataSize;
    return 0;
}

}  // namespace

std::optional<AgentNotice> parseAgentNotify(std::span<const uint8_t> data) {
    if (data.size() < sizeof(AGENT_NOTIFY)) return std::nullopt;
    AgentNotice notice;
    // Copied rather than cast, because the incoming bytes need not be aligned for a uint32_t.
    std::memcpy(&notice.head, data.data(), sizeof notice.head);
    // Cannot wrap below zero, since shorter data was refused above.
    const size_t extra = data.size() - sizeof(AGENT_NOTIFY);
    // For code 3 with value 1, 168 bytes leave 120 and pass, while 52 leave 4 and are refused. A
    // bare 48-byte head passes for any code.
    if (extra != 0 && extra != extraSizeOf(notice.head.code, notice.head.value)) return std::nullopt;
    if (!std::memchr(notice.head.adapter, 0, kAdapterNameSize)) return std::nullopt;
    // The cast matters where char is signed: the byte 0xAB would read as -85 and never equal 171.
    if (uint8_t(notice.head.adapter[0]) == kEveryAdapterMark) return std::nullopt;
    notice.extra.assign(data.begin() + sizeof(AGENT_NOTIFY), data.end());
    return notice;
}

std::vector<uint8_t> buildAgentNotify(uint32_t code, std::string_view adapter, uint32_t value,
                                      std::span<const uint8_t> extra) {
    // Zeroing the head supplies the NUL, as the copy below fills at most 39 of the 40 name bytes.
    AGENT_NOTIFY head{};
    head.code = code;
    std::memcpy(head.adapter, adapter.data(), std::min(adapter.size(), kAdapterNameSize - 1));
    head.value = value;
    std::vector<uint8_t> out(sizeof head + extra.size());
    std::memcpy(out.data(), &head, sizeof head);
    if (!extra.empty()) std::memcpy(out.data() + sizeof head, extra.data(), extra.size());
    return out;
}

uint32_t openMainWindowMapping(ipc::SharedMapping& out) {
    return ipc::SharedMapping::open(kMainWindowMappingName, kMainWindowMappingSize, out).code();
}

uint32_t liveMainWindow(const ipc::SharedMapping& mapping) {
    if (!mapping.valid()) return 0;
    // Loaded once, so the value tested is the value returned even if the mapping changes
    // meanwhile.
    const uint32_t handle = mapping.load32();
    // isWindow answers only for live windows of this user.
    return ipc::isWindow(handle) ? handle : 0;
}

uint32_t notifyAgent(uint32_t code, std::string_view adapter, uint32_t value, std::span<const uint8_t> extra) {
    const uint32_t agent = ipc::findWindow(kAgentWindowClass);
    if (!agent) return platform::kErrorInvalidWindowHandle.code();
    const std::vector<uint8_t> record = buildAgentNotify(code, adapter, value, extra);
    return ipc::sendCopyData(agent, 0, kAgentNotifyTag, record).code();
}

uint32_t sendSyncToMain(const ipc::SharedMapping& mapping, const AGENT_NOTIFY& record) {
    const uint32_t main = liveMainWindow(mapping);
    if (!main) return platform::kErrorInvalidWindowHandle.code();
    // Sends the bare head, so the receiver's parser sees no extra data.
    return ipc::sendCopyData(main, 0, kAgentNotifyTag, {reinterpret_cast<const uint8_t*>(&record), sizeof record})
        .code();
}

uint32_t postResumeToMain(const ipc::SharedMapping& mapping) {
    const uint32_t main = liveMainWindow(mapping);
    if (!main) return platform::kErrorInvalidWindowHandle.code();
    return ipc::postMessage(main, WM_AGENT_RESUME, 0, 0).code();
}

MainNoticeDecision decideMainNotice(const AGENT_NOTIFY& record, std::string_view currentAdapter) {
    MainNoticeDecision d;
    const std::string_view name(record.adapter, ::strnlen(record.adapter, kAdapterNameSize));
    // Exact, case-sensitive match; an empty name matches only an empty current adapter. A mismatch
    // returns the defaults: Ignore, answer 0, no log line.
    if (name != currentAdapter) return d;
    const char* label = nullptr;
    switch (record.code) {
    case SYNCMSG_ENABLE_ADAPTER: label = "SYNCMSG_ENABLE_ADAPTER"; break;
    case SYNCMSG_DISABLE_ADAPTER: label = "SYNCMSG_DISABLE_ADAPTER"; break;
    case SYNCMSG_UPDATE_INFO: label = "SYNCMSG_UPDATE_INFO"; break;
    case SYNCMSG_SPEC_CONNECTION: label = "SYNCMSG_SPEC_CONNECTION"; break;
    default: break;  // a code from outside: any u32
    }
    // Code 3 knows only its begin (1) and its end (0).
    if (record.code == SYNCMSG_SPEC_CONNECTION && record.value > 1) label = nullptr;
    // The longest line, with a 23-character label and an 11-character number, stays well under 96.
    // Values above the int range print as negative: 0xFFFFFFFF shows as -1.
    char line[96];
    if (!label) {
        std::snprintf(line, sizeof line, "AgentNotify: Unknown Message:%d(%d)", int(record.code), int(record.value));
        d.action = MainNoticeAction::Unknown;
    } else {
        std::snprintf(line, sizeof line, "AgentNotify: %s(%d)", label, int(record.value));
        const bool begin = record.code == SYNCMSG_SPEC_CONNECTION && record.value == 1;
        d.action = begin ? MainNoticeAction::LogOnly : MainNoticeAction::Refresh;
        d.answer = begin ? 0 : 1;
    }
    d.logLine = line;
    return d;
}

}  // namespace vdkit
