#pragma once
// Tests on a whole simulated machine: vdsim makes it (the test binary defines VDSIM_PATH),
// and its services (WZC's, the maker's) run on it while a test needs them.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "platform/service/service.h"
#include "tests/support/machine.h"

namespace vdtest {

// Runs vdsim with these arguments; its exit code. The arguments are laid out before the fork, so
// the child only execs: another thread of the test may hold the allocator's lock at the fork.
inline int vdsim(std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>(VDSIM_PATH)};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return runChild([&] {
        ::execv(VDSIM_PATH, argv.data());
        return 97;
    });
}

// A service of the machine, running from start() until the object goes.
class MachineService {
public:
    explicit MachineService(std::string name) : name_(std::move(name)) {}
    ~MachineService() { stop(); }

    // Starts it and waits (10 s at most) for it to report running.
    void start() {
        using namespace platform::service;
        ASSERT_EQ(Manager::open(Access::All, manager_), platform::kErrorSuccess);
        ASSERT_EQ(manager_.openService(name_, Access::All, service_), platform::kErrorSuccess);
        ASSERT_EQ(service_.start(), platform::kErrorSuccess);
        ServiceStatus status;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (service_.query(status) == platform::kErrorSuccess && status.state == SERVICE_START_PENDING &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(status.state, SERVICE_RUNNING);
    }
    void stop() {
        using namespace platform::service;
        if (!service_.valid()) return;
        ServiceStatus status;
        if (service_.stop(10000, &status) == platform::kErrorServiceRequestTimeout && status.processId)
            ::kill(status.processId, SIGKILL);
    }

private:
    std::string name_;
    platform::service::Manager manager_;
    platform::service::Service service_;
};

class WzcService : public MachineService {
public:
    WzcService() : MachineService("WZCSVC") {}
};

// Makes machine from the world in hardware with its adapter's maker changed to one without a
// vendor back-end, so that the service back-end alone serves it, and copies the service back-end
// and the device library of programFolder into its system folder.
inline void makeServiceOnlyMachine(const std::filesystem::path& machine, const char* hardware,
                                   const std::filesystem::path& programFolder) {
    std::ifstream in(hardware);
    std::stringstream text;
    text << in.rdbuf();
    std::string world = text.str();
    const std::string intel = "\"vendor\": \"8086\"";
    ASSERT_NE(world.find(intel), std::string::npos);
    world.replace(world.find(intel), intel.size(), "\"vendor\": \"10ec\"");
    const std::filesystem::path file = machine.parent_path() / (machine.filename().string() + ".json");
    std::ofstream(file) << world;
    ASSERT_EQ(vdsim({"init", machine.string(), "--hardware", file.string()}), 0);
    std::filesystem::remove(file);
    for (const char* library : {"libvdchip00.so", "libvdlandev.so"})
        std::filesystem::copy_file(programFolder / library, machine / "system" / library);
}

}  // namespace vdtest
