// A service for the service manager's tests: service_stub <name> <behaviour>.
//   polite: reports running, ends at SIGTERM reporting stop pending and stopped.
//   stubborn: reports running and ignores SIGTERM.
//   silent: reports nothing (so it reads as start pending) and ends at SIGTERM.
#include <signal.h>
#include <unistd.h>

#include <string_view>

#include "platform/service/service.h"

using namespace platform::service;

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string_view name = argv[1];
    const std::string_view behaviour = argv[2];
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, nullptr);
    if (behaviour == "silent") {
        int signal = 0;
        sigwait(&term, &signal);
        return 0;
    }
    if (reportServiceStatus(name, SERVICE_RUNNING) != platform::kErrorSuccess) return 3;
    if (behaviour == "stubborn") {
        for (;;) ::pause();
    }
    int signal = 0;
    sigwait(&term, &signal);
    // Stopping: the process ends next, so the manager sees it stopped either way.
    static_cast<void>(reportServiceStatus(name, SERVICE_STOP_PENDING));
    static_cast<void>(reportServiceStatus(name, SERVICE_STOPPED));
    return 0;
}
