// The environment of the loaded library.
#include <string>

#include "chips/service/backend.h"
#include "common/vdlancmn.h"
#include "platform/core/error.h"
#include "platform/process/process.h"
#include "platform/service/service.h"

namespace vdchip00 {

namespace {

namespace svc = platform::service;

// Does the Backend's outside work on the real platform: service control through platform::service,
// the agent, profile lock and conversion through vdlancmn. The two handles are state kept between
// calls: openManager comes before openService, which fills the handle that queryState and start
// use, until close resets both.
class PlatformServices final : public ServiceManager {
public:
    platform::HostError openManager(bool allAccess) override {
        return svc::Manager::open(allAccess ? svc::Access::All : svc::Access::Query, manager_);
    }
    platform::HostError openService(std::string_view name, bool allAccess) override {
        return manager_.openService(name, allAccess ? svc::Access::All : svc::Access::Query, service_);
    }
    platform::HostError queryState(uint32_t& state) override {
        svc::ServiceStatus status;
        const platform::HostError err = service_.query(status);
        // On failure the caller's state keeps its old value, so the error must be tested first.
        if (!err) state = status.state;
        return err;
    }
    platform::HostError start() override { return service_.start(); }
    void close() override {
        // The service goes first because it was opened through the manager.
        service_ = {};
        manager_ = {};
    }
    platform::HostError account(std::string_view name, uid_t& uid) override { return svc::serviceAccount(name, uid); }

private:
    svc::Manager manager_;
    svc::Service service_;
};

class SystemEnvironment final : public Environment {
public:
    ServiceManager& services() override { return services_; }
    // Without the leading :: the name would find this member and call itself without end.
    uint32_t isAdministrator() override { return ::IsAdministrator(); }

    void closeAgent() override { KillWlanAgent(); }

    void withProfileLock(const std::function<void()>& body) override {
        // Lives until body has returned or thrown, so it spans the whole conversion.
        CProfileSync sync;
        // Not tested: the conversion runs even when the wait runs out.
        static_cast<void>(sync.Lock(10000));
        body();
    }

    uint32_t convertUserProfiles(uint32_t mode, uint32_t vendor) override {
        return ConvertAllUserProfiles(mode, vendor);
    }

    // vdlanrun of the calling program's folder.
    platform::HostError startAgent() override {
        const std::string program = (vdlan::programPath().parent_path() / "vdlanrun").string();
        platform::Process process;  // not waited for: the agent runs on
        // The span of one string holds the program path alone, so no further arguments are given.
        return platform::startProcess(std::span(&program, 1), process);
    }

private:
    PlatformServices services_;
};

}  // namespace

// Returns the same object at each call, so a Backend can keep the reference.
Environment& systemEnvironment() {
    static SystemEnvironment environment;
    return environment;
}

}  // namespace vdchip00
