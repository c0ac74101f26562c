#pragma once
// The service back-end: every back-end operation becomes one request to the maker's service
// on its control pipe. Around the requests it keeps a session with the service, starts the
// service when it is not running, checks before profile operations that WZC controls the
// adapter, and at a change of control mode closes the tray agent, converts the stored profiles
// and starts the agent again.
//
// What must stay true:
// - One request, one connection; nothing is cached but the session.
// - Bodies carrying secrets go only to a pipe server running as the service's own account.
// - Waits run on platform::clock(); the library starts no thread and takes no lock of its own.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "chips/service/control_pipe.h"
#include "common/log_file.h"
#include "netmgmt/ven_contract.h"
#include "platform/ipc/pipe.h"

namespace vdchip00 {

namespace ctl = vdlan::ctl;

// The service control manager as the ensuring steps see it: one manager and one service
// handle at a time, opened for querying or with all access.
class ServiceManager {
public:
    virtual ~ServiceManager();
    [[nodiscard]] virtual platform::HostError openManager(bool allAccess) = 0;
    [[nodiscard]] virtual platform::HostError openService(std::string_view name, bool allAccess) = 0;
    [[nodiscard]] virtual platform::HostError queryState(uint32_t& state) = 0;  // of the open service
    [[nodiscard]] virtual platform::HostError start() = 0;                      // the open service, without arguments
    virtual void close() = 0;                                                   // both handles
    // The uid that the named service runs as; an error when it does not run.
    [[nodiscard]] virtual platform::HostError account(std::string_view name, uid_t& uid) = 0;
};

// What the back-end calls outside itself; tests replace it.
class Environment {
public:
    virtual ~Environment();
    virtual ServiceManager& services() = 0;
    virtual uint32_t isAdministrator() = 0;
    virtual void closeAgent() = 0;
    // Runs body holding the profile lock (taken with a wait of 10000 ms, its result not tested).
    virtual void withProfileLock(const std::function<void()>& body) = 0;
    [[nodiscard]] virtual uint32_t convertUserProfiles(uint32_t mode, uint32_t vendor) = 0;
    // Starts the tray agent of the program folder; a failure is logged, not returned.
    [[nodiscard]] virtual platform::HostError startAgent() = 0;
};

// The environment of the loaded library: the platform's service manager, vdlancmn and the
// tray agent of the program folder.
Environment& systemEnvironment();

class Backend {
public:
    explicit Backend(Environment& environment);

    [[nodiscard]] uint32_t Initialize(const char* adapter, uint32_t vendor, uint32_t mode);
    [[nodiscard]] uint32_t Release();
    [[nodiscard]] uint32_t GetStatus(STATUS_RECORD* status);
    // Commands 4 to 8 with count profiles and the body's value word.
    [[nodiscard]] uint32_t ProfileRequest(uint32_t command, uint32_t count, uint32_t value,
                                          const BASICPROFILE_INFO* basics, const EAP_INFO* exts);
    [[nodiscard]] uint32_t ChangeConfig(uint32_t type, uint32_t size, const void* data);
    [[nodiscard]] uint32_t EnableAdapter(const SVC_ADAPTER_ENABLE* record);
    [[nodiscard]] uint32_t ParamAdapter(const SVC_ADAPTER_PARAM* record);

    bool initialized() const { return initialized_ != 0; }
    uint32_t session() const { return session_; }
    CLogFile& log() { return log_; }

    // Ensuring the service: 0 running or started, 0xD0090003 manager or status not
    // reachable, 0xD0090001 not there or not startable.
    [[nodiscard]] uint32_t EnsureService();

private:
    [[nodiscard]] uint32_t InitSession(bool force);
    [[nodiscard]] uint32_t CheckReady();
    // The control pipe, opened as the service's own account; the error of the last attempt.
    [[nodiscard]] uint32_t OpenPipe(platform::ipc::Pipe& pipe);
    // One request on an open pipe; the result of the reply, or the failure.
    [[nodiscard]] uint32_t Exchange(platform::ipc::Pipe& pipe, uint32_t command, uint32_t session,
                                    std::span<const uint8_t> body, ctl::CTLPIPE_REPLY& reply);
    // One request on its own connection; the result of the reply, or the failure.
    [[nodiscard]] uint32_t Request(uint32_t command, uint32_t session, std::span<const uint8_t> body,
                                   ctl::CTLPIPE_REPLY& reply);
    [[nodiscard]] uint32_t DataRequest(uint32_t command, const void* data, uint32_t length);

    Environment& env_;
    CLogFile log_;
    char adapter_[40] = {};
    uint32_t vendor_ = 0;
    uint32_t mode_ = 0;
    uint32_t initialized_ = 0;
    uint32_t session_ = 0;
};

}  // namespace vdchip00
