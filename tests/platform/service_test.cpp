// The service manager: registration, start, status, stop and who may do what.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "platform/core/machine.h"
#include "platform/service/service.h"
#include "tests/support/machine.h"

using namespace platform;
using namespace platform::service;

namespace {

// Fixture that gives each test an opened manager and one registered service whose program is the
// stub. The service is registered but not started: a test picks the stub's behaviour through
// start() and then usually waits in settled() until the service has reported.
class ServiceTest : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(Manager::open(Access::All, manager_), kErrorSuccess);
        ASSERT_EQ(manager_.createService("XVERADYN", VDTEST_SERVICE_STUB, service_), kErrorSuccess);
    }
    void TearDown() override {
        ServiceStatus status;
        // The process id is 0 while nothing runs, and kill with pid 0 would signal the test's own
        // process group, so that case is skipped. SIGKILL is needed because the stubborn stub
        // ignores SIGTERM.
        if (service_.query(status) == kErrorSuccess && status.processId) ::kill(status.processId, SIGKILL);
        static_cast<void>(service_.stop(1000));  // killed above: only its state is tidied
        MachineTest::TearDown();
    }

    HostError start(const char* behaviour) const {
        // The stub reads these as argv[1] and argv[2]; it exits with 2 when their number is wrong.
        const std::vector<std::string> args{"XVERADYN", behaviour};
        return service_.start(args);
    }
    // The state that the service reports once it has got going.
    ServiceStatus settled() const {
        ServiceStatus status;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Polls each millisecond for at most 10 seconds. When time runs out, or a query fails, the
        // last status is returned as it is, so callers must check the state themselves.
        while (service_.query(status) == kErrorSuccess && status.state == SERVICE_START_PENDING &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return status;
    }

    Manager manager_;
    Service service_;
};

TEST_F(ServiceTest, StartedQueriedStartedAgainAndStopped) {
    ServiceStatus status;
    ASSERT_EQ(service_.query(status), kErrorSuccess);
    EXPECT_EQ(status.state, SERVICE_STOPPED);
    EXPECT_EQ(status.processId, 0);

    ASSERT_EQ(start("polite"), kErrorSuccess);
    ASSERT_EQ(service_.query(status), kErrorSuccess);
    // The stub reports running on its own time, so a query right after the start may see either
    // state.
    EXPECT_TRUE(status.state == SERVICE_START_PENDING || status.state == SERVICE_RUNNING) << status.state;
    status = settled();
    EXPECT_EQ(status.state, SERVICE_RUNNING);
    EXPECT_GT(status.processId, 0);
    EXPECT_NE(::getsid(status.processId), ::getsid(0));  // its own session: it outlives its starter

    EXPECT_EQ(start("polite"), kErrorServiceAlreadyRunning);

    Service again;
    // The service was registered in capitals: opening it in lower case shows that names are
    // matched without regard to case.
    ASSERT_EQ(manager_.openService("xveradyn", Access::All, again), kErrorSuccess);
    ServiceStatus stopped;
    EXPECT_EQ(again.stop(10000, &stopped), kErrorSuccess);
    EXPECT_EQ(stopped.state, SERVICE_STOPPED);
    // Signal 0 sends nothing and only looks the process up. An unreaped zombie would still be
    // found and give 0, so -1 needs both.
    EXPECT_EQ(::kill(status.processId, 0), -1);  // ended and reaped
    EXPECT_EQ(service_.stop(10000), kErrorServiceNotActive);
}

TEST_F(ServiceTest, ACrashedServiceReadsAsStoppedAndStartsAgain) {
    ASSERT_EQ(start("polite"), kErrorSuccess);
    const ServiceStatus running = settled();
    ASSERT_EQ(running.state, SERVICE_RUNNING);
    ::kill(running.processId, SIGKILL);
    ServiceStatus status;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The kill call returns before the process is gone, so the state is polled. The stub had no
    // chance to report a stop: its last report still says running, and the manager has to notice
    // the death itself.
    while (service_.query(status) == kErrorSuccess && status.state != SERVICE_STOPPED &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    EXPECT_EQ(status.state, SERVICE_STOPPED);
    EXPECT_EQ(start("polite"), kErrorSuccess);
    EXPECT_EQ(settled().state, SERVICE_RUNNING);
}

TEST_F(ServiceTest, AStopThatTheServiceIgnoresTimesOut) {
    ASSERT_EQ(start("stubborn"), kErrorSuccess);
    ASSERT_EQ(settled().state, SERVICE_RUNNING);
    ServiceStatus status;
    // The stub has SIGTERM blocked, so 50 ms pass without an end. The status is filled in on a
    // timeout too, and TearDown kills the process.
    EXPECT_EQ(service_.stop(50, &status), kErrorServiceRequestTimeout);
    EXPECT_EQ(status.state, SERVICE_RUNNING);
}

TEST_F(ServiceTest, NonAdministratorsQueryButNeitherStartNorStop) {
    const uid_t nobody = vdtest::nobodyUid();
    // Only root can switch the child to another user; uid_t(-1) means that there is no such user.
    if (nobody == uid_t(-1) || ::geteuid() != 0) GTEST_SKIP() << "needs root and the user nobody";
    ASSERT_EQ(start("polite"), kErrorSuccess);
    ASSERT_EQ(settled().state, SERVICE_RUNNING);

    // The child's exit code names the first step that went wrong, from 1 to 8; 0 means that each
    // one held.
    const int code = vdtest::runChild(
        [] {
            Manager manager;
            if (Manager::open(Access::All, manager) != kErrorAccessDenied) return 1;
            // This second open must succeed, as the service calls below go through this manager.
            if (Manager::open(Access::Query, manager) != kErrorSuccess) return 2;
            Service service;
            if (manager.openService("XVERADYN", Access::All, service) != kErrorAccessDenied) return 3;
            if (manager.openService("XVERADYN", Access::Query, service) != kErrorSuccess) return 4;
            ServiceStatus status;
            if (service.query(status) != kErrorSuccess || status.state != SERVICE_RUNNING) return 5;
            // The handle was opened for queries only, so neither stop nor start may work through
            // it.
            if (service.stop(1000) != kErrorAccessDenied) return 6;
            if (service.start() != kErrorAccessDenied) return 7;
            Service created;
            if (manager.createService("Other", "/bin/true", created) != kErrorAccessDenied) return 8;
            return 0;
        },
        nobody);
    EXPECT_EQ(code, 0);
    // The refused stop must also have had no effect: the service started by root still runs.
    ServiceStatus status;
    ASSERT_EQ(service_.query(status), kErrorSuccess);
    EXPECT_EQ(status.state, SERVICE_RUNNING);
}

// Only a reported running state counts: not a live process that has not reported it, not
// an unknown or invalid name; and a non-administrator may ask.
TEST_F(ServiceTest, RunningIsTheReportedStateOfAKnownService) {
    // Here the service is registered but was never started.
    EXPECT_FALSE(isServiceRunning("XVERADYN"));
    EXPECT_FALSE(isServiceRunning("WZCSVC"));
    EXPECT_FALSE(isServiceRunning("../XVERADYN"));

    ASSERT_EQ(start("silent"), kErrorSuccess);
    ServiceStatus status;
    ASSERT_EQ(service_.query(status), kErrorSuccess);
    // The silent stub is alive but has reported nothing. This makes sure that the next check meets
    // a live process and not one that has already ended.
    ASSERT_EQ(status.state, SERVICE_START_PENDING);
    EXPECT_FALSE(isServiceRunning("XVERADYN"));
    ASSERT_EQ(service_.stop(10000), kErrorSuccess);

    ASSERT_EQ(start("polite"), kErrorSuccess);
    ASSERT_EQ(settled().state, SERVICE_RUNNING);
    EXPECT_TRUE(isServiceRunning("xveradyn"));
    const uid_t nobody = vdtest::nobodyUid();
    if (nobody != uid_t(-1) && ::geteuid() == 0) {
        EXPECT_EQ(vdtest::runChild([] { return isServiceRunning("XVERADYN") ? 0 : 1; }, nobody), 0);
    }
    ASSERT_EQ(service_.stop(10000), kErrorSuccess);
    EXPECT_FALSE(isServiceRunning("XVERADYN"));
}

TEST_F(ServiceTest, RegistrationErrors) {
    Service service;
    // Well-formed but unregistered gives one error; dots or a backslash in the name give another.
    EXPECT_EQ(manager_.openService("WZCSVC", Access::Query, service), kErrorServiceDoesNotExist);
    EXPECT_EQ(manager_.openService("..", Access::Query, service), kErrorInvalidName);
    EXPECT_EQ(manager_.openService("XVERADYN\\Parameters", Access::Query, service), kErrorInvalidName);
    EXPECT_EQ(manager_.createService("XVERADYN", VDTEST_SERVICE_STUB, service), kErrorServiceExists);
    EXPECT_EQ(manager_.createService("Relative", "bin/stub", service), kErrorInvalidParameter);
    // None of the failed calls above may leave a usable handle behind. This has to come before the
    // next call, which fills the same object.
    EXPECT_FALSE(service.valid());

    // Registration does not look for the program, so a missing one shows only at the start, and
    // the service then stays stopped.
    ASSERT_EQ(manager_.createService("Missing", machine() / "no-such-program", service), kErrorSuccess);
    EXPECT_EQ(service.start(), kErrorFileNotFound);
    ServiceStatus status;
    ASSERT_EQ(service.query(status), kErrorSuccess);
    EXPECT_EQ(status.state, SERVICE_STOPPED);
}

// A state file that is no plain file (here a pipe, which would block a reader) reads as no report.
TEST_F(ServiceTest, AStateFileThatIsNoFileReadsAsStopped) {
    ASSERT_EQ(ensureFolder(machine() / "run" / "service"), kErrorSuccess);
    // The pipe takes the place of the file named after the service, before anything has been
    // reported there.
    ASSERT_EQ(::mkfifo((machine() / "run" / "service" / "XVERADYN").c_str(), 0600), 0);
    ServiceStatus status;
    ASSERT_EQ(service_.query(status), kErrorSuccess);
    EXPECT_EQ(status.state, SERVICE_STOPPED);
}

TEST_F(ServiceTest, OnlyTheFourStatesAreReported) {
    EXPECT_EQ(reportServiceStatus("XVERADYN", 0), kErrorInvalidParameter);
    EXPECT_EQ(reportServiceStatus("XVERADYN", 5), kErrorInvalidParameter);
    // The state is a valid one here, so the error can only come from the name.
    EXPECT_EQ(reportServiceStatus("../XVERADYN", SERVICE_RUNNING), kErrorInvalidName);
}

}  // namespace
