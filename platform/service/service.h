#pragma once
// A small service control manager. Services are registered in the machine hive under
// SYSTEM\CurrentControlSet\Services\<name> (value ImagePath: the absolute path of the program)
// and started as processes of their own; a service reports its own state, which is kept in
// $VERADYN_MACHINE/run/service/<name>.
//
// What must stay true:
// - Anyone may query; only administrators (who may write the machine hive) may register,
//   start or stop a service.
// - A service whose process has ended reads as stopped, whatever it reported last.
// - A service is started with an argument vector, never through a shell, and in a session of
//   its own, so that it outlives the program that started it.
// - Stopping asks the service to end (SIGTERM) and waits for its process with a time limit.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/error.h"
#include "platform/core/export.h"

namespace platform::service {

enum ServiceState : uint32_t {
    SERVICE_STOPPED = 1,
    SERVICE_START_PENDING = 2,
    SERVICE_STOP_PENDING = 3,
    SERVICE_RUNNING = 4,
};

struct ServiceStatus {
    uint32_t state = SERVICE_STOPPED;
    pid_t processId = 0;  // 0 when stopped
};

enum class Access {
    Query,  // query the status
    All,    // query, start, stop, register: administrators only
};

class VDPLATFORM_API Service {
public:
    const std::string& name() const { return name_; }
    bool valid() const { return !name_.empty(); }

    [[nodiscard]] HostError query(ServiceStatus& out) const;
    // Starts the program with args after its path. Not stopped: kErrorServiceAlreadyRunning.
    // The status reads start pending until the service reports otherwise.
    [[nodiscard]] HostError start(std::span<const std::string> args = {}) const;
    // Stopped already: kErrorServiceNotActive. A service that has not ended within timeoutMs:
    // kErrorServiceRequestTimeout (it may still end later).
    [[nodiscard]] HostError stop(uint32_t timeoutMs, ServiceStatus* out = nullptr) const;

private:
    friend class Manager;
    std::string name_;
    Access access_ = Access::Query;
};

class VDPLATFORM_API Manager {
public:
    // Access::All in a process that may not write the machine hive: kErrorAccessDenied.
    [[nodiscard]] static HostError open(Access access, Manager& out);

    // Unknown: kErrorServiceDoesNotExist. A name that is not one plain name: kErrorInvalidName.
    // Access::All through a manager opened for querying: kErrorAccessDenied.
    [[nodiscard]] HostError openService(std::string_view name, Access access, Service& out) const;
    // Registers a service; program must be an absolute path. Known already: kErrorServiceExists.
    [[nodiscard]] HostError createService(std::string_view name, const std::filesystem::path& program,
                                          Service& out) const;

private:
    Access access_ = Access::Query;
    bool open_ = false;
};

// Whether the service is known and reports running, asked with query access (so anyone may
// ask); a service that is unknown, starting or stopping is not running.
VDPLATFORM_API bool isServiceRunning(std::string_view name);

// The uid that the named service's process runs as, asked with query access; an error when
// the service is unknown or does not run.
VDPLATFORM_API HostError serviceAccount(std::string_view name, uid_t& uid);

// Called by the service's own process to report its state (the four states above).
[[nodiscard]] VDPLATFORM_API HostError reportServiceStatus(std::string_view name, uint32_t state);

}  // namespace platform::service
