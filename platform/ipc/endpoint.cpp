/*
 * Opens listening and connecting Unix sockets below the machine folder, and tells who is at the
 * other end. Both socket openers turn the path into an address first and hand the descriptor over
 * only on success, so out is untouched on failure. listenAt relies on connectTo to decide whether
 * an existing socket file is still served.
 */
#include "platform/ipc/endpoint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include "platform/core/error.h"
#include "platform/core/file.h"
#include "platform/core/machine.h"

namespace platform::ipc::detail {

namespace {

HostError addressOf(const std::filesystem::path& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    // An equal size is refused too, because the copy below includes the terminating NUL.
    if (text.size() >= sizeof(address.sun_path)) return kErrorFilenameExcedRange;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return kErrorSuccess;
}

// A missing file and one that refuses connections both come out as kErrorFileNotFound, the one
// result listenAt takes as a sign that nobody listens. EAGAIN comes from a non-blocking connect to
// a full backlog, so that listener is alive.
HostError connectError(int err) {
    switch (err) {
    case ENOENT:
    case ECONNREFUSED:
    case ENOTSOCK: return kErrorFileNotFound;
    case EAGAIN: return kErrorPipeBusy;
    default: return fromErrno(err);
    }
}

}  // namespace

bool isPlainName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
    // The explicit length 5 is needed because the set contains a NUL; without it the view would
    // end after the backslash.
    return name.find_first_of(std::string_view("/\\\0\n\r", 5)) == std::string_view::npos;
}

HostError sharedRunFolder(std::string_view area, std::filesystem::path& out) {
    out = machineFolder() / "run" / area;
    return ensureSharedFolder(out);
}

HostError userRunFolder(std::string_view area, std::filesystem::path& out) {
    return ensureUserFolder(machineFolder() / "run" / area, out);
}

HostError listenAt(const std::filesystem::path& path, int backlog, bool replaceStale, UniqueFd& out) {
    sockaddr_un address;
    if (const HostError err = addressOf(path, address)) return err;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid()) return fromErrno(errno);
    const auto bindIt = [&] { return ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address); };
    if (bindIt() != 0) {
        if (errno != EADDRINUSE) return fromErrno(errno);
        if (!replaceStale) return kErrorAlreadyExists;
        // The probe does not block, so a live listener with a full backlog cannot stall it. Any
        // result but kErrorFileNotFound, even a successful connect, leaves the existing file in
        // place.
        UniqueFd probe;
        if (connectTo(path, true, probe) != kErrorFileNotFound) return kErrorAlreadyExists;
        // Left behind by a listener that ended without removing it.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fromErrno(errno);
        // Another process may have bound the path since the unlink; it then keeps it.
        if (bindIt() != 0) return errno == EADDRINUSE ? kErrorAlreadyExists : fromErrno(errno);
    }
    if (::listen(fd.get(), backlog) != 0) {
        // Saved first, since unlink may overwrite errno. The file is removed because bind has
        // already created it.
        const int err = errno;
        ::unlink(path.c_str());
        return fromErrno(err);
    }
    out = std::move(fd);
    return kErrorSuccess;
}

HostError connectTo(const std::filesystem::path& path, bool nonBlocking, UniqueFd& out) {
    sockaddr_un address;
    if (const HostError err = addressOf(path, address)) return err;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0));
    if (!fd.valid()) return fromErrno(errno);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return connectError(errno);
    out = std::move(fd);
    return kErrorSuccess;
}

// The kernel recorded these credentials when the connection was made, so they do not follow later
// changes in the peer.
bool peerOf(int fd, uid_t& uid, pid_t& pid) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials) return false;
    uid = credentials.uid;
    pid = credentials.pid;
    return true;
}

std::optional<uint64_t> processStartTime(pid_t pid, bool withZombies) {
    if (pid <= 0) return std::nullopt;
    std::string stat;
    if (!readSmallFile("/proc/" + std::to_string(pid) + "/stat", stat)) return std::nullopt;
    // "pid (name) state ppid ...": the name may hold anything, so fields count from its last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::string_view rest(stat);
    rest.remove_prefix(close + 1);
    // Raised before each test, so the state right after the name is field 3. It is therefore
    // checked before the start time in field 22 is reached.
    int field = 2;  // the name was field 2
    while (!rest.empty()) {
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        // find gives npos for the last field; min then takes all that is left.
        const size_t end = std::min(rest.find(' '), rest.size());
        const std::string_view value = rest.substr(0, end);
        ++field;
        if (field == 3 && !withZombies && (value == "Z" || value == "X")) return std::nullopt;
        if (field == 22) {
            uint64_t ticks = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ticks);
            if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
            return ticks;
        }
        rest.remove_prefix(end);
    }
    return std::nullopt;
}

bool readSmallFile(const std::filesystem::path& path, std::string& out) {
    // The limit handed to readPlainFile is 64 KiB.
    return readPlainFile(path, out, 65536, false);
}

}  // namespace platform::ipc::detail
