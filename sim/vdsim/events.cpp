// vdsim's events for the running programs: a device arrived or was removed, the machine
// suspends or resumes (resume-critical: it wakes from a suspend it did not announce), the session
// ends. Each program of the calling user that watches binds
// a datagram socket in $VERADYN_MACHINE/run/events/<uid>/; every one of them gets the 8-byte
// record {magic, event}. The programs check that the sender runs as their user.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/machine.h"
#include "sim/vdsim/vdsim.h"

namespace vdsim {

namespace {

constexpr uint32_t kEventMagic = 0x56455644;

struct EventName {
    const char* command;
    uint32_t event;
};
constexpr EventName kEvents[] = {
    {"device-arrival", 1}, {"device-removal", 2}, {"suspend", 3},
    {"resume", 4},         {"session-end", 5},    {"resume-critical", 6},
};

const EventName* eventOf(const std::string& name) {
    for (const EventName& e : kEvents)
        if (name == e.command) return &e;
    return nullptr;
}

}  // namespace

bool isEventCommand(const std::string& name) { return eventOf(name) != nullptr; }

int eventCommand(const std::string& name, const std::vector<std::string>& args) {
    const EventName* e = eventOf(name);
    if (!e || !args.empty()) {
        std::fprintf(stderr, "usage: vdsim device-arrival|device-removal|suspend|resume|resume-critical|session-end\n");
        return 2;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(platform::machineFolder(), ec)) {
        std::fprintf(stderr, "vdsim: no machine at %s\n", platform::machineFolder().c_str());
        return 1;
    }
    std::filesystem::path folder;
    if (platform::ensureUserFolder(platform::machineFolder() / "run/events", folder)) {
        std::fprintf(stderr, "vdsim: cannot reach the event folder\n");
        return 1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::fprintf(stderr, "vdsim: no socket: %s\n", std::strerror(errno));
        return 1;
    }
    const uint32_t record[2] = {kEventMagic, e->event};
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::filesystem::path& path = entry.path();
        if (path.extension() != ".sock" || !entry.is_socket(ec)) continue;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.native().size() >= sizeof address.sun_path) continue;
        std::memcpy(address.sun_path, path.c_str(), path.native().size());
        if (::sendto(fd, record, sizeof record, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&address),
                     sizeof address) < 0 &&
            errno == ECONNREFUSED)
            ::unlink(path.c_str());  // its watcher has ended
    }
    ::close(fd);
    return 0;
}

}  // namespace vdsim
