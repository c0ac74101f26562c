// xveradyn: the maker's service of the simulated machine, started by the service manager.
// It serves the control pipe and the agent pipe until it is asked to stop (SIGTERM).
#include <signal.h>

#include <cstdio>

#include "chips/service/control_pipe.h"
#include "platform/service/service.h"
#include "sim/service/control_service.h"

using namespace platform::service;

int main() {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigaddset(&term, SIGINT);
    pthread_sigmask(SIG_BLOCK, &term, nullptr);  // before any thread, so that all inherit it
    signal(SIGPIPE, SIG_IGN);
    const char* name = vdlan::ctl::kServiceName;
    // The states on the way are told as far as the manager takes them; only running is needed.
    static_cast<void>(reportServiceStatus(name, SERVICE_START_PENDING));
    xveradyn::ControlService service;
    if (const platform::HostError err = service.start()) {
        std::fprintf(stderr, "xveradyn: cannot serve its pipes (error %u)\n", err.code());
        static_cast<void>(reportServiceStatus(name, SERVICE_STOPPED));
        return 1;
    }
    if (reportServiceStatus(name, SERVICE_RUNNING) != platform::kErrorSuccess) {
        service.stop();
        return 1;
    }
    int signal = 0;
    sigwait(&term, &signal);
    static_cast<void>(reportServiceStatus(name, SERVICE_STOP_PENDING));
    service.stop();
    static_cast<void>(reportServiceStatus(name, SERVICE_STOPPED));
    return 0;
}
