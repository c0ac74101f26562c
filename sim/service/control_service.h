#pragma once
// The maker's service of the simulated machine: the control pipe that the service back-end
// sends its requests to, and the agent pipe on which it tells the tray agent that the
// preferred list changed or that a logon asks for a renewal.
//
// What must stay true:
// - Nothing a client sends is trusted: every length and count is checked against the bytes
//   that arrived before any is used, and a malformed request gets an error reply.
// - Who may do what is decided from the connecting peer's uid, never from what it sends:
//   administrators (root, or the owner of the machine hive) may change shared profiles, the
//   control mode, WZC control and adapter parameters; anyone may apply and switch the radio.
// - The agent pipe tells a client only the entries its user may see: the shared ones, and the
//   personal ones that user's sessions wrote (administrators see all).
// - A session belongs to the adapter and the uid that opened it.
// - No client holds the control pipe for long: a request that does not arrive whole within the
//   request time-out is dropped, and no uid's connections take more than its share of the
//   service's slots, so one user's idle connections never keep another user unanswered.
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "chips/service/control_pipe.h"
#include "platform/ipc/pipe.h"

namespace xveradyn {

// Whether a uid may change what belongs to the machine.
bool isAdministrator(uid_t uid);

// The status state of command 13, from the adapter's link.
uint32_t securityStateOf(std::string_view guid);

// How many control connections the service answers at once, and how long it waits for each
// request to arrive.
struct Limits {
    uint32_t connections = 16;
    uint32_t connectionsPerUser = 4;  // below connections, so that other users keep slots
    uint32_t requestTimeoutMs = 2000;
};

class ControlService {
public:
    explicit ControlService(Limits limits = {});
    ~ControlService();
    ControlService(const ControlService&) = delete;
    ControlService& operator=(const ControlService&) = delete;

    // Opens both pipes and starts serving them.
    platform::HostError start();
    void stop();

    // One request as it arrived (header and exactly the body it announced), answered.
    vdlan::ctl::CTLPIPE_REPLY handle(const vdlan::ctl::CTLPIPE_REQUEST& header, std::span<const uint8_t> body,
                                     uid_t peer);

    // Largest body accepted: a full preferred list.
    static constexpr uint32_t kMaxProfiles = 256;
    static constexpr uint32_t kMaxBody = vdlan::kRecordPairSize * kMaxProfiles + 4;

private:
    struct Session {
        std::string adapter;
        uid_t uid;
    };
    uint32_t serveControl();
    void serveConnection(platform::ipc::Pipe& pipe);
    void serveAgent();
    // Waits a while for an event; true with the message (and what to restore when it
    // cannot be delivered).
    struct Pending {
        std::optional<std::string> changedAdapter;
        bool logon = false;
    };
    bool nextMessage(std::vector<uint8_t>& out, Pending& sent, uid_t peer, bool admin);
    void listChanged(const std::string& guid);

    uint32_t openSession(std::span<const uint8_t> body, uid_t peer, uint32_t& session);
    const Session* sessionOf(uint32_t session, uid_t peer) const;
    uint32_t profileCommand(uint32_t command, std::span<const uint8_t> body, const Session& session, bool admin);
    uint32_t dataCommand(uint32_t command, std::span<const uint8_t> data, bool admin);

    platform::ipc::PipeServer control_, agent_;
    std::thread controlThread_, agentThread_;
    std::atomic<bool> stopping_{false};

    std::mutex connectionsLock_;  // the connections being answered, closed by stop()
    std::condition_variable connectionsDone_;
    std::set<platform::ipc::Pipe*> connections_;
    std::map<uid_t, uint32_t> connectionsOf_;  // by the peer's uid
    const Limits limits_;

    std::mutex lock_;  // guards everything below and the stored lists
    std::condition_variable wake_;
    std::map<uint32_t, Session> sessions_;
    std::map<std::string, uint32_t> controlModes_;              // by adapter; kept for the service's own use
    std::optional<std::string> changedAdapter_;                 // a list change not yet told to the agent
    std::map<std::string, std::optional<std::string>> stamps_;  // the list versions told so far
};

}  // namespace xveradyn
