#pragma once
// The client of the maker's service's agent pipe: on a thread of its own for the agent's whole
// life it connects, reads one message, hands it to the frame, disconnects and connects again.
// When the pipe cannot be opened it starts the service.
//
// What must stay true:
// - Only a server running as the service's own account is read from.
// - Only version 1 and the commands 200 and 201 are handed on; a list body must be exactly
//   4 + n x 1080 bytes with n within kMaxListEntries, and nothing larger is ever allocated.
// - Every body is wiped once the frame has handled it.
// - stop() ends a wait, a pause or a blocked read at once and joins the thread.
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "agent/sync/sync_ports.h"
#include "app/kit/interrupt.h"
#include "common/log_file.h"
#include "netmgmt/agent_pipe.h"
#include "platform/ipc/pipe.h"

namespace vdagent {

inline constexpr const char* kMakerService = "XVERADYN";
using vdlan::ctl::kAgentPipe;

// The service manager of the machine, for the named service.
class CServiceControl final : public IServiceControl {
public:
    explicit CServiceControl(std::string name = kMakerService) : name_(std::move(name)) {}
    uint32_t account(uid_t& uid) override;
    uint32_t startService() override;

private:
    std::string name_;
};

class CServicePipeClient {
public:
    static constexpr uint32_t kWaitMs = 5000, kPauseMs = 3000;

    CServicePipeClient(IPipeTarget& target, IServiceControl& service, CLogFile& log, std::string pipe = kAgentPipe);
    ~CServicePipeClient();
    CServicePipeClient(const CServicePipeClient&) = delete;
    CServicePipeClient& operator=(const CServicePipeClient&) = delete;

    // Starts the thread (ConnectServiceThread).
    void start();
    // Sets the quit flag and closes the open connection; the thread ends soon after.
    void requestStop();
    // requestStop, then waits for the thread. A target that hands its calls to the UI thread
    // and waits for them must not be waited on from that thread: call requestStop there, let
    // the pending call run, then stop().
    void stop();
    bool running() const { return thread_.joinable(); }

    // The client loop, on the calling thread, until stop().
    void ConnectService();

private:
    void OnePass();
    void ReadMessage(platform::ipc::Pipe& pipe);

    IPipeTarget& target_;
    IServiceControl& service_;
    CLogFile& log_;
    const std::string pipe_;
    vdkit::CInterrupt quit_;
    std::mutex lock_;  // guards current_ against stop()
    platform::ipc::Pipe* current_ = nullptr;
    std::thread thread_;
};

}  // namespace vdagent
