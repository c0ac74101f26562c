/*
 * Carries a byte stream between two processes over a Unix socket whose file stands for the pipe
 * name. PipeServer::create binds that file and accept turns clients into connected Pipes, while
 * Pipe::connect retries until the file answers; both take the peer's identity from the socket
 * before they hand out a Pipe. A Pipe's read and write loop over partial transfers on a blocking
 * descriptor. Closing signals first and releases later: a Pipe sets closed_ and shuts its socket
 * down, a server raises an eventfd that accept polls beside its listening socket.
 */
#include "platform/ipc/pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <utility>

#include "platform/core/error.h"
#include "platform/ipc/endpoint.h"
#include "platform/time/clock.h"

namespace platform::ipc {

namespace {

constexpr std::string_view kPipePrefix = "\\\\.\\pipe\\";
constexpr uint32_t kConnectStepMs = 50;

}  // namespace

HostError pipePath(std::string_view name, std::filesystem::path& out) {
    // The prefix is stored in lower case and the caller's letters are folded to match it, so
    // "\\.\PIPE\Ctl" and "Ctl" both give <folder>/Ctl. The rest of the name keeps its case.
    if (name.size() >= kPipePrefix.size() &&
        std::equal(kPipePrefix.begin(), kPipePrefix.end(), name.begin(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
        name.remove_prefix(kPipePrefix.size());
    if (!detail::isPlainName(name)) return kErrorInvalidName;
    std::filesystem::path folder;
    if (const HostError err = detail::sharedRunFolder("pipe", folder)) return err;
    out = folder / name;
    return kErrorSuccess;
}

Pipe::Pipe() = default;

Pipe::~Pipe() = default;

// An atomic cannot be moved, so its value is loaded and stored by hand. The move as a whole is not
// atomic: no other thread may be using either Pipe meanwhile.
Pipe::Pipe(Pipe&& other) noexcept : fd_(std::move(other.fd_)), closed_(other.closed_.load()), peer_(other.peer_) {}

Pipe& Pipe::operator=(Pipe&& other) noexcept {
    if (this != &other) {
        fd_ = std::move(other.fd_);
        closed_ = other.closed_.load();
        peer_ = other.peer_;
    }
    return *this;
}

HostError Pipe::connect(std::string_view name, uint32_t timeoutMs, Pipe& out, uid_t serverUid) {
    std::filesystem::path path;
    if (const HostError err = pipePath(name, path)) return err;
    Clock& clock = platform::clock();
    const uint64_t start = clock.tickCount();
    // Remembers a busy answer from an earlier round, so that a server seen at least once ends the
    // wait as a time-out and not as a missing file.
    bool sawBusy = false;
    UniqueFd fd;
    for (;;) {
        // Non-blocking, so that a full backlog answers at once instead of blocking the wait.
        const HostError err = detail::connectTo(path, true, fd);
        if (err == kErrorSuccess) break;
        if (err == kErrorPipeBusy) sawBusy = true;
        else if (err != kErrorFileNotFound) return err;
        // The time is checked after the attempt, so one more try follows the last sleep. With
        // timeoutMs 120 and exact sleeps, the tries come at 0, 50, 100 and 120 ms, the last sleep
        // being cut to 20.
        const uint64_t waited = clock.tickCount() - start;
        if (timeoutMs == 0) return err;
        if (waited >= timeoutMs) return sawBusy ? kErrorSemTimeout : kErrorFileNotFound;
        clock.sleep(uint32_t(std::min<uint64_t>(kConnectStepMs, timeoutMs - waited)));
    }
    // From here on the descriptor must block: write has no branch for EAGAIN, and a read without a
    // time-out waits inside recv.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return fromErrno(errno);
    PeerIdentity peer;
    if (!detail::peerOf(fd.get(), peer.uid, peer.pid)) return kErrorAccessDenied;
    if (serverUid != kAnyUid && peer.uid != serverUid) return kErrorAccessDenied;
    out = Pipe(std::move(fd), peer);
    return kErrorSuccess;
}

HostError Pipe::write(std::span<const uint8_t> bytes) {
    if (!fd_.valid()) return kErrorInvalidHandle;
    size_t done = 0;
    while (done < bytes.size()) {
        if (closed_) return kErrorOperationAborted;
        const ssize_t n = ::send(fd_.get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (closed_) return kErrorOperationAborted;
            return (errno == EPIPE || errno == ECONNRESET) ? kErrorNoData : fromErrno(errno);
        }
        done += size_t(n);
    }
    // A close() during the last send is still reported as an abort, even if the bytes had already
    // been handed to the kernel.
    return closed_ ? kErrorOperationAborted : kErrorSuccess;
}

HostError Pipe::read(std::span<uint8_t> bytes, uint32_t timeoutMs) {
    if (!fd_.valid()) return kErrorInvalidHandle;
    using Steady = std::chrono::steady_clock;
    // kInfinite becomes 0 just to keep the sum meaningful; the deadline is not looked at in that
    // case.
    const auto deadline = Steady::now() + std::chrono::milliseconds(timeoutMs == kInfinite ? 0 : timeoutMs);
    size_t done = 0;
    while (done < bytes.size()) {
        if (closed_) return kErrorOperationAborted;
        if (timeoutMs != kInfinite) {
            // One deadline covers the whole transfer, so a peer that trickles single bytes cannot
            // extend it. The cast rounds down: less than a full millisecond left counts as
            // expired.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
            if (left <= 0) return kErrorSemTimeout;
            pollfd fds{fd_.get(), POLLIN, 0};
            const int ready = ::poll(&fds, 1, int(left));
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) return fromErrno(errno);
            if (ready == 0) return kErrorSemTimeout;
        }
        const ssize_t n = ::recv(fd_.get(), bytes.data() + done, bytes.size() - done, 0);
        if (n < 0 && errno == EINTR) continue;
        // Tested before n, because the shutdown in close() makes recv return 0, which would
        // otherwise be taken for a peer that hung up.
        if (closed_) return kErrorOperationAborted;
        if (n == 0 || (n < 0 && errno == ECONNRESET)) return kErrorBrokenPipe;
        if (n < 0) return fromErrno(errno);
        done += size_t(n);
    }
    return kErrorSuccess;
}

void Pipe::close() {
    if (!fd_.valid()) return;
    // Set before the shutdown, so that the thread it wakes finds the flag and reports an abort.
    closed_ = true;
    // shutdown, unlike close, wakes a thread blocked in recv or send on this descriptor.
    ::shutdown(fd_.get(), SHUT_RDWR);
}

PipeServer::PipeServer() = default;

PipeServer::~PipeServer() { release(); }

PipeServer::PipeServer(PipeServer&& other) noexcept
    : listen_(std::move(other.listen_)),
      wake_(std::move(other.wake_)),
      path_(std::move(other.path_)),
      inode_(other.inode_) {}

PipeServer& PipeServer::operator=(PipeServer&& other) noexcept {
    if (this != &other) {
        // Must run before the members are replaced, as it needs the old path and inode to remove
        // the old name.
        release();
        listen_ = std::move(other.listen_);
        wake_ = std::move(other.wake_);
        path_ = std::move(other.path_);
        inode_ = other.inode_;
    }
    return *this;
}

void PipeServer::release() {
    if (listen_.valid()) {
        struct stat st {};
        // The path may by now belong to another server's socket. The inode noted in create tells
        // the two apart, and a foreign file stays.
        if (::lstat(path_.c_str(), &st) == 0 && st.st_ino == inode_) ::unlink(path_.c_str());
    }
    listen_.reset();
    wake_.reset();
}

HostError PipeServer::create(std::string_view name, PipeServer& out) {
    std::filesystem::path path;
    if (const HostError err = pipePath(name, path)) return err;
    // Made before the socket, so that a failure here leaves no socket file behind.
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.valid()) return fromErrno(errno);
    UniqueFd listen;
    if (const HostError err = detail::listenAt(path, SOMAXCONN, true, listen)) return err;
    // Every user may connect, as to a pipe with the default security; servers check their peers.
    struct stat st {};
    if (::chmod(path.c_str(), 0666) != 0 || ::lstat(path.c_str(), &st) != 0) {
        // Saved first, because unlink may overwrite errno.
        const int err = errno;
        ::unlink(path.c_str());
        return fromErrno(err);
    }
    PipeServer server;
    server.listen_ = std::move(listen);
    server.wake_ = std::move(wake);
    server.path_ = std::move(path);
    server.inode_ = st.st_ino;
    out = std::move(server);
    return kErrorSuccess;
}

HostError PipeServer::accept(Pipe& out, uint32_t timeoutMs) {
    if (!listen_.valid()) return kErrorInvalidHandle;
    using Steady = std::chrono::steady_clock;
    const auto deadline = Steady::now() + std::chrono::milliseconds(timeoutMs == kInfinite ? 0 : timeoutMs);
    for (;;) {
        int wait = -1;
        if (timeoutMs != kInfinite) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
            // An expired deadline gives 0 and not an error, so poll still takes one look: with
            // timeoutMs 0, a client already in the queue is accepted.
            wait = int(std::max<int64_t>(left, 0));
        }
        pollfd fds[2] = {{listen_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return fromErrno(errno);
        // The eventfd is not read here, so it stays signalled and later calls on this server abort
        // too. Testing it first lets close() win over a client that is waiting at the same moment.
        if (fds[1].revents) return kErrorOperationAborted;
        if (ready == 0) return kErrorTimeout;
        // SOCK_NONBLOCK is left out on purpose of Pipe, whose read and write expect a blocking
        // descriptor.
        UniqueFd fd(::accept4(listen_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!fd.valid()) {
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
            return fromErrno(errno);
        }
        PeerIdentity peer;
        // A client whose identity cannot be read is dropped, and the wait goes on against the same
        // deadline.
        if (!detail::peerOf(fd.get(), peer.uid, peer.pid)) continue;
        out = Pipe(std::move(fd), peer);
        return kErrorSuccess;
    }
}

void PipeServer::close() {
    if (!wake_.valid()) return;
    const uint64_t one = 1;
    // The result can be ignored: a full counter would refuse the write, but then the eventfd is
    // already readable.
    [[maybe_unused]] const ssize_t n = ::write(wake_.get(), &one, sizeof one);
}

}  // namespace platform::ipc
