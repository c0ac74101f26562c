/*
 * Runs the loop that turns messages from the service's pipe into calls on the target. Each pass
 * gets the service's uid, connects with that uid as a condition, reads one header and its body,
 * and drops the connection again. The pipe is a local of the pass, and current_ lends it to
 * requestStop under lock_ so that another thread can close it.
 */
#include "agent/sync/pipe_client.h"

#include <cstring>

#include "agent/sync/wzc_list.h"
#include "common/secret_bytes.h"
#include "common/status_codes.h"
#include "platform/core/error.h"
#include "platform/service/service.h"
#include "platform/time/clock.h"

namespace vdagent {

namespace svc = platform::service;

uint32_t CServiceControl::account(uid_t& uid) { return svc::serviceAccount(name_, uid).code(); }

// The first step that fails ends the chain with kErrServiceStart. A service that already runs
// gives success without the sleep.
uint32_t CServiceControl::startService() {
    svc::Manager manager;
    svc::Service service;
    svc::ServiceStatus status;
    if (svc::Manager::open(svc::Access::All, manager) != platform::kErrorSuccess ||
        manager.openService(name_, svc::Access::All, service) != platform::kErrorSuccess ||
        service.query(status) != platform::kErrorSuccess)
        return vdlan::kErrServiceStart;
    if (status.state != svc::SERVICE_RUNNING) {
        // The next open tells whether it runs; a failed start is retried then.
        static_cast<void>(service.start());
        platform::clock().sleep(3000);
    }
    return vdlan::kSuccess;
}

CServicePipeClient::CServicePipeClient(IPipeTarget& target, IServiceControl& service, CLogFile& log, std::string pipe)
    : target_(target), service_(service), log_(log), pipe_(std::move(pipe)) {}

// A std::thread must not be destroyed while joinable, and the loop uses this object's members.
CServicePipeClient::~CServicePipeClient() { stop(); }

void CServicePipeClient::start() {
    if (thread_.joinable()) return;
    // stop() leaves the flag signalled; without the reset a restarted loop would end at once.
    quit_.reset();
    thread_ = std::thread([this] { ConnectService(); });
}

void CServicePipeClient::requestStop() {
    // OnePass tests the flag and publishes its pipe under the same lock, so either it sees the
    // signal or the pipe is closed here.
    std::lock_guard guard(lock_);
    quit_.signal();
    if (current_) current_->close();
}

void CServicePipeClient::stop() {
    requestStop();
    if (thread_.joinable()) thread_.join();
}

void CServicePipeClient::ConnectService() {
    log_.Info("ConnectService ThreadStart");
    while (!quit_.signalled()) {
        OnePass();
        quit_.sleepFor(kPauseMs);
    }
    log_.Info("ConnectService ThreadFinish");
}

void CServicePipeClient::OnePass() {
    platform::ipc::Pipe pipe;
    uid_t account = platform::ipc::kAnyUid;
    platform::HostError err{service_.account(account)};
    if (err == platform::kErrorSuccess) err = platform::ipc::Pipe::connect(pipe_, kWaitMs, pipe, account);
    // The connect may have waited up to kWaitMs; testing first keeps a stop from being logged as a
    // failure or starting the service.
    if (quit_.signalled()) return;
    if (err == platform::kErrorSemTimeout || err == platform::kErrorPipeBusy) {
        // A busy pipe has a server, so the service is not started. With the pause in
        // ConnectService the next try comes after 3000 + 3000 ms.
        quit_.sleepFor(kPauseMs);  // no instance free within the wait
        return;
    }
    if (err != platform::kErrorSuccess) {
        log_.Error("failed to open pipe. [%d]", int(err.code()));
        service_.startService();
        return;
    }
    {
        std::lock_guard guard(lock_);
        if (quit_.signalled()) return;
        current_ = &pipe;
    }
    // The lock is not held during the read, or requestStop could not get in to close the pipe.
    ReadMessage(pipe);
    std::lock_guard guard(lock_);
    // Must be cleared before the local pipe is destroyed; the guard, declared later, is released
    // first.
    current_ = nullptr;
}

void CServicePipeClient::ReadMessage(platform::ipc::Pipe& pipe) {
    vdlan::ctl::PIPE_MESSAGE header{};
    if (const platform::HostError err = pipe.read(std::span(reinterpret_cast<uint8_t*>(&header), sizeof header))) {
        log_.Error("failed to read pipe. [%d]", int(err.code()));
        return;
    }
    if (header.version != 1) {
        log_.Error("receipt unknown data. [%d]", int(header.version));
        return;
    }
    if (header.command != vdlan::ctl::kListChanged && header.command != vdlan::ctl::kRenew) {
        log_.Error("unknown command. [%d]", int(header.command));
        return;
    }
    if (header.bodySize > kMaxListBody) {
        log_.Error("receipt unknown data. [%u]", header.bodySize);
        return;
    }
    vdlan::SecretBytes body(header.bodySize);
    if (!body.empty()) {
        if (const platform::HostError err = pipe.read(body)) {
            log_.Error("failed to read pipe. [%d]", int(err.code()));
            return;
        }
    }
    if (header.command == vdlan::ctl::kListChanged) {
        // An empty body skips the size check because it stands for no list.
        if (!body.empty() && !listBodyFits(body)) {
            log_.Error("receipt unknown data. [%u]", header.bodySize);
            return;
        }
        log_.Warn("notify change event.");
        target_.listChanged(body);
    } else {
        log_.Warn("notify renew.");
        target_.renew();
    }
}

}  // namespace vdagent
