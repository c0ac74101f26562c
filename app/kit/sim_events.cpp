/*
 * Receives simulated system events as datagrams on a Unix socket with a name of its own. The
 * constructor prepares folder, name, socket and notifier in that order and stops at the first
 * failure, leaving its code in status_. From then on the notifier calls receive(), which empties
 * the socket and hands each accepted record to the listener.
 */
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/kit/system_events.h"
#include "platform/core/error.h"
#include "platform/core/machine.h"

namespace vdkit {

SimulatedEvents::SimulatedEvents(QObject* parent) : QObject(parent) {
    std::filesystem::path folder;
    if ((status_ = platform::ensureUserFolder(platform::machineFolder() / kEventArea, folder).code())) return;
    // A name of its own per watcher: several may run in one process.
    uint64_t unique = 0;
    if (::getrandom(&unique, sizeof unique, 0) != sizeof unique) {
        status_ = platform::fromErrno(errno).code();
        return;
    }
    char name[48];
    std::snprintf(name, sizeof name, "%d.%016llx.sock", int(::getpid()), static_cast<unsigned long long>(unique));
    path_ = folder / name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its closing zero, which the zeroed address supplies: with Linux's
    // 108 bytes, 107 characters fit and 108 are refused.
    if (path_.native().size() >= sizeof address.sun_path) {
        status_ = platform::kErrorFilenameExcedRange.code();
        return;
    }
    std::memcpy(address.sun_path, path_.c_str(), path_.native().size());
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    // Credentials are switched on before bind, so no datagram can arrive without them; receive()
    // drops those that lack them.
    if (fd_ < 0 || ::setsockopt(fd_, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        status_ = platform::fromErrno(errno).code();
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { receive(); });
}

SimulatedEvents::~SimulatedEvents() {
    if (fd_ >= 0) {
        // Status 0 means that bind succeeded, so only a socket file made by this object is
        // removed.
        if (status_ == 0) ::unlink(path_.c_str());
        ::close(fd_);
    }
}

void SimulatedEvents::receive() {
    for (;;) {
        uint32_t record[2] = {};
        iovec part{record, sizeof record};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(fd_, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (n < 0) {
            // An interrupted read is tried again; any other error, also an empty queue, ends the
            // round until the notifier fires again.
            if (errno == EINTR) continue;
            return;
        }
        const cmsghdr* c = CMSG_FIRSTHDR(&message);
        if (!c || c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_CREDENTIALS) continue;
        ucred sender{};
        std::memcpy(&sender, CMSG_DATA(c), sizeof sender);
        if (sender.uid != ::geteuid()) continue;  // another user's: dropped
        // A 12-byte datagram also reads as 8 bytes, and only MSG_TRUNC tells it from a whole
        // record.
        if (n != sizeof record || (message.msg_flags & MSG_TRUNC) || record[0] != kEventMagic) continue;
        if (record[1] < uint32_t(SystemEvent::DeviceArrival) || record[1] > uint32_t(SystemEvent::CriticalResume))
            continue;
        deliver(listener_, SystemEvent(record[1]));
    }
}

}  // namespace vdkit
