// The machine's WZC service (WZCSVC): it reports running until it is asked to end. The
// preferred lists are WZC's library's business (wzcsapi.cpp); the service's running is what
// the library and its callers ask the service manager about.
#include <signal.h>

#include "platform/service/service.h"

using namespace platform::service;

namespace {
constexpr const char* kName = "WZCSVC";
}

int main() {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, nullptr);
    if (reportServiceStatus(kName, SERVICE_RUNNING) != platform::kErrorSuccess) return 1;
    int signal = 0;
    sigwait(&term, &signal);
    // Stopping: the process ends next, so the manager sees it stopped either way.
    static_cast<void>(reportServiceStatus(kName, SERVICE_STOP_PENDING));
    static_cast<void>(reportServiceStatus(kName, SERVICE_STOPPED));
    return 0;
}
