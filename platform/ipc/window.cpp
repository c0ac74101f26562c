/*
 * Passes window messages between processes of one user. Each window is a listening socket plus a
 * registration file, both named by a random handle in the user's "windows" folder; the find
 * functions read the registrations, and senders connect to the socket. A Transfer writes one
 * WireRequest with its data and, for a send, waits for the WireReply. On the other side
 * MessageQueue::Impl collects requests through epoll and calls the window procedure on the
 * dispatching thread. A thread that waits in a Transfer keeps answering sends to its own windows,
 * so two windows can send to each other without deadlock; posts that arrive then are deferred to
 * the next full dispatch.
 */
#include "platform/ipc/window.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/core/error.h"
#include "platform/core/file.h"
#include "platform/ipc/endpoint.h"
#include "platform/ipc/wire.h"
#include "platform/text/text.h"

namespace platform::ipc {

namespace {

using detail::UniqueFd;
using Steady = std::chrono::steady_clock;
using namespace wire;

constexpr uint32_t kPostTimeoutMs = 2000;
constexpr uint32_t kBusyRetryMs = 10;
constexpr size_t kMaxNameSize = 255;
// Handles fill the low 32 bits and connection ids count up from 1, so bit 63 tells the two apart.
// Casting a tag to uint32_t drops the bit and leaves the handle.
constexpr uint64_t kListenTag = 1ull << 63;  // epoll data of a window's socket; else a connection id

// The newest queue of this thread and the head of its chain through Impl::previous. A Transfer
// picks it up to serve the thread's windows while it waits.
thread_local MessageQueue::Impl* t_queue = nullptr;

// Eight digits with leading zeros, plus the terminator, fill the buffer: 0x1a2b gives "00001a2b".
// handleOfName relies on this fixed width.
std::string handleName(uint32_t handle) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", handle);
    return text;
}

std::optional<uint32_t> handleOfName(std::string_view stem) {
    uint32_t handle = 0;
    if (stem.size() != 8) return std::nullopt;
    const auto [end, ec] = std::from_chars(stem.data(), stem.data() + stem.size(), handle, 16);
    // The end must be checked as well, since from_chars stops quietly at the first character that
    // is no hex digit: "1234567g" would pass as 0x1234567. Zero is refused because it stands for
    // no window.
    if (ec != std::errc() || end != stem.data() + stem.size() || handle == 0) return std::nullopt;
    return handle;
}

bool validWindowText(std::string_view text) {
    // Line breaks would shift the fields of the registration, which are split at '\n'. The
    // explicit length 3 keeps the leading NUL in the search set.
    return text.size() <= kMaxNameSize && text.find_first_of(std::string_view("\0\n\r", 3)) == std::string_view::npos;
}

// The registration of a window: "<pid> <start time>\n<class>\n<title>".
struct WindowInfo {
    pid_t pid = 0;
    // Guards against a reused pid: a later process with the same number has another start time.
    uint64_t startTime = 0;
    std::string className;
    std::string title;
};

std::string formatInfo(const WindowInfo& info) {
    return std::to_string(info.pid) + ' ' + std::to_string(info.startTime) + '\n' + info.className + '\n' + info.title;
}

// Reverses formatInfo. For "4711 98765\nEdit\nNotes" the line breaks are at 10 and 15 and the
// blank at 4, which gives pid 4711, start time 98765, class "Edit" and title "Notes". On false,
// out may already hold a new startTime, so callers must not use it.
bool parseInfo(std::string_view text, WindowInfo& out) {
    const size_t first = text.find('\n');
    if (first == std::string_view::npos) return false;
    const size_t second = text.find('\n', first + 1);
    if (second == std::string_view::npos) return false;
    const std::string_view ids = text.substr(0, first);
    const size_t blank = ids.find(' ');
    if (blank == std::string_view::npos) return false;
    long pid = 0;
    auto [end, ec] = std::from_chars(ids.data(), ids.data() + blank, pid);
    if (ec != std::errc() || end != ids.data() + blank || pid <= 0) return false;
    auto [end2, ec2] = std::from_chars(ids.data() + blank + 1, ids.data() + ids.size(), out.startTime);
    if (ec2 != std::errc() || end2 != ids.data() + ids.size()) return false;
    out.pid = pid_t(pid);
    out.className = text.substr(first + 1, second - first - 1);
    out.title = text.substr(second + 1);
    return true;
}

std::filesystem::path socketPath(const std::filesystem::path& folder, uint32_t handle) {
    return folder / (handleName(handle) + ".sock");
}
std::filesystem::path infoPath(const std::filesystem::path& folder, uint32_t handle) {
    return folder / (handleName(handle) + ".info");
}

// Whether the window lives: its registration names a process that still runs. What a dead
// process left behind is removed on the way.
bool liveWindow(const std::filesystem::path& folder, uint32_t handle, WindowInfo& info) {
    std::string text;
    // An unreadable registration removes nothing: createWindow binds the socket before it writes
    // this file, so a socket alone may belong to a window just being made.
    if (!detail::readSmallFile(infoPath(folder, handle), text)) return false;
    if (parseInfo(text, info) && detail::processStartTime(info.pid) == info.startTime) return true;
    ::unlink(socketPath(folder, handle).c_str());
    ::unlink(infoPath(folder, handle).c_str());
    return false;
}

}  // namespace

// The state behind one queue. It has no lock, so it must be used from a single thread; other
// threads and processes reach its windows through the sockets.
struct MessageQueue::Impl {
    struct Window {
        uint32_t handle = 0;
        WindowProc proc;
        UniqueFd listen;
        std::filesystem::path socket, info;
    };
    // A request on its way in: the header and data read so far.
    struct Connection {
        uint32_t window = 0;
        UniqueFd fd;
        WireRequest head{};
        size_t headRead = 0;
        std::vector<uint8_t> data;
        size_t dataRead = 0;
    };

    HostError status = kErrorSuccess;
    // posted is kept out of incoming because Transfer::wait polls incoming alone. A deferred post
    // would otherwise keep waking a wait that is not allowed to run it.
    UniqueFd outer;     // what fd() gives: the incoming set and the posted signal
    UniqueFd incoming;  // windows' sockets and the connections being read
    UniqueFd posted;    // eventfd, signalled while posts wait in deferred
    // Shared, so that deliver can hold a window while its procedure destroys it.
    std::map<uint32_t, std::shared_ptr<Window>> windows;
    // Keyed by a running number and not by descriptor: descriptors are reused, and a stale epoll
    // event could then hit a newer connection.
    std::map<uint64_t, std::unique_ptr<Connection>> connections;
    std::deque<std::unique_ptr<Connection>> deferred;  // posts that came in during a send
    uint64_t nextConnection = 1;
    Impl* previous = nullptr;

    Impl() {
        outer.reset(::epoll_create1(EPOLL_CLOEXEC));
        incoming.reset(::epoll_create1(EPOLL_CLOEXEC));
        posted.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!outer.valid() || !incoming.valid() || !posted.valid()) {
            status = fromErrno(errno);
            return;
        }
        epoll_event ev{};
        ev.events = EPOLLIN;
        if (::epoll_ctl(outer.get(), EPOLL_CTL_ADD, incoming.get(), &ev) != 0 ||
            ::epoll_ctl(outer.get(), EPOLL_CTL_ADD, posted.get(), &ev) != 0)
            status = fromErrno(errno);
    }

    ~Impl() {
        while (!windows.empty()) destroyWindow(windows.begin()->first);
    }

    // Closing the window's half-read connections makes their senders fail with
    // kErrorInvalidWindowHandle. Its deferred posts stay queued, and deliver drops them when it no
    // longer finds the window. The socket is taken out of the epoll set by hand, because a running
    // procedure may hold the Window, and with it the open descriptor, beyond the erase.
    HostError destroyWindow(uint32_t handle) {
        const auto found = windows.find(handle);
        if (found == windows.end()) return kErrorInvalidWindowHandle;
        const Window& window = *found->second;
        ::unlink(window.info.c_str());
        ::unlink(window.socket.c_str());
        ::epoll_ctl(incoming.get(), EPOLL_CTL_DEL, window.listen.get(), nullptr);
        std::erase_if(connections, [&](const auto& entry) { return entry.second->window == handle; });
        windows.erase(found);
        return kErrorSuccess;
    }

    // Drains everything that is ready without blocking. sentOnly is set when a Transfer waits:
    // sends are answered, posts are put aside.
    void dispatch(bool sentOnly) {
        // Posts set aside earlier are older than those still in the sockets, so they go first. The
        // second call below takes the posts that were deferred while handlers of this round were
        // sending.
        if (!sentOnly) runDeferred();
        for (;;) {
            epoll_event events[16];
            const int n = ::epoll_wait(incoming.get(), events, 16, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            // Handlers may nest dispatches that change the sets; every step looks its entry up again.
            for (int i = 0; i < n; ++i) {
                const uint64_t tag = events[i].data.u64;
                if (tag & kListenTag) acceptAll(uint32_t(tag));
                else readFrom(tag, sentOnly);
            }
        }
        if (!sentOnly) runDeferred();
    }

    void runDeferred() {
        uint64_t count = 0;
        // One read resets the counter, however many posts were signalled. Reading before the loop
        // matters: a post deferred by a handler signals anew and is not lost.
        [[maybe_unused]] const ssize_t n = ::read(posted.get(), &count, sizeof count);
        while (!deferred.empty()) {
            // Taken off the queue before the handler runs, so that a nested dispatch cannot
            // deliver it twice.
            std::unique_ptr<Connection> next = std::move(deferred.front());
            deferred.pop_front();
            deliver(*next);
        }
    }

    void acceptAll(uint32_t handle) {
        const auto found = windows.find(handle);
        if (found == windows.end()) return;
        for (;;) {
            UniqueFd fd(::accept4(found->second->listen.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
            if (!fd.valid()) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            uid_t uid = 0;
            pid_t pid = 0;
            if (!detail::peerOf(fd.get(), uid, pid) || uid != ::geteuid()) continue;  // another user's: closed unread
            // An id is not given out again, so an event for a closed connection finds no entry.
            const uint64_t id = nextConnection++;
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = id;
            if (::epoll_ctl(incoming.get(), EPOLL_CTL_ADD, fd.get(), &ev) != 0) continue;
            auto connection = std::make_unique<Connection>();
            // Noted from the socket the client came in on; validHead compares the request's own
            // window field with it.
            connection->window = handle;
            connection->fd = std::move(fd);
            connections.emplace(id, std::move(connection));
        }
    }

    // Runs before any memory is taken for the data, so a dataSize over the limit cannot cause a
    // huge allocation. Posts carry no data, and a send may carry some with WM_COPYDATA alone: 5
    // bytes with another message close the connection.
    static bool validHead(const Connection& c) {
        const WireRequest& h = c.head;
        if (h.magic != kWireMagic || h.window != c.window || h.dataSize > kMaxCopyDataSize) return false;
        if (h.kind == kKindPost) return h.dataSize == 0;
        return h.kind == kKindSend && (h.dataSize == 0 || h.message == WM_COPYDATA);
    }

    // Reads one request as far as the bytes allow and keeps the progress in the Connection. If
    // half the header has arrived, headRead remembers it and the next event continues from there.
    // No handler runs inside the loop, so the iterator and the reference stay valid until the
    // request is complete.
    void readFrom(uint64_t id, bool sentOnly) {
        const auto found = connections.find(id);
        if (found == connections.end()) return;
        Connection& c = *found->second;
        for (;;) {
            uint8_t* target = nullptr;
            size_t wanted = 0;
            if (c.headRead < sizeof c.head) {
                target = reinterpret_cast<uint8_t*>(&c.head) + c.headRead;
                wanted = sizeof c.head - c.headRead;
            } else if (c.dataRead < c.data.size()) {
                target = c.data.data() + c.dataRead;
                wanted = c.data.size() - c.dataRead;
            } else {
                break;
            }
            const ssize_t n = ::recv(c.fd.get(), target, wanted, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // the rest comes later
            // wanted is at least 1 here, so 0 means that the sender closed before its request was
            // complete. Nothing is delivered then.
            if (n <= 0) {
                connections.erase(found);
                return;
            }
            if (c.headRead < sizeof c.head) {
                c.headRead += size_t(n);
                if (c.headRead == sizeof c.head) {
                    if (!validHead(c)) {
                        connections.erase(found);
                        return;
                    }
                    // With dataSize 0 the vector stays empty, and the next round leaves the loop.
                    c.data.resize(c.head.dataSize);
                }
            } else {
                c.dataRead += size_t(n);
            }
        }
        // Leaves the map before delivery, because the handler may dispatch again or destroy the
        // window, and both change connections. The descriptor stays open for the reply, but must
        // leave the epoll set, where the sender's close would keep raising events without an
        // entry.
        std::unique_ptr<Connection> complete = std::move(found->second);
        connections.erase(found);
        ::epoll_ctl(incoming.get(), EPOLL_CTL_DEL, complete->fd.get(), nullptr);
        // Running a post inside somebody's wait for a send would start unrelated work in the
        // middle of a handler. The signal makes fd() readable, so that the thread's event loop
        // comes back for it.
        if (complete->head.kind == kKindPost && sentOnly) {
            deferred.push_back(std::move(complete));
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(posted.get(), &one, sizeof one);
            return;
        }
        deliver(*complete);
    }

    void deliver(Connection& c) {
        // The default answers for a window without a procedure: success with result 0.
        WireReply reply{kErrorSuccess.code(), 0, 0};
        const auto found = windows.find(c.window);
        if (found == windows.end()) {
            reply.status = kErrorInvalidWindowHandle.code();
        } else if (const std::shared_ptr<Window> window = found->second; window->proc) {
            // The shared_ptr keeps the procedure alive when it destroys its own window.
            Message message;
            message.window = c.window;
            message.message = c.head.message;
            message.wparam = c.head.wparam;
            message.lparam = c.head.lparam;
            message.dataTag = c.head.dataTag;
            message.data = c.data;
            message.posted = c.head.kind == kKindPost;
            reply.result = window->proc(message);
        }
        // The reply goes out even if the procedure destroyed its window. A failure is ignored,
        // since the sender may have timed out and closed; MSG_NOSIGNAL keeps that from raising
        // SIGPIPE.
        if (c.head.kind == kKindSend) [[maybe_unused]]
            const ssize_t n = ::send(c.fd.get(), &reply, sizeof reply, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
};

// Pushes the queue onto the thread's chain, which makes it the one that Transfers on this thread
// serve.
MessageQueue::MessageQueue() : impl_(std::make_unique<Impl>()) {
    impl_->previous = t_queue;
    t_queue = impl_.get();
}

// Must run on the thread that made the queue, because t_queue shows the chain of the calling
// thread alone.
MessageQueue::~MessageQueue() {
    // Unlinked wherever it stands in the thread's chain: a queue destroyed before a newer one
    // must not be left for that one to bring back as the thread's queue.
    for (Impl** link = &t_queue; *link; link = &(*link)->previous) {
        if (*link == impl_.get()) {
            *link = impl_->previous;
            break;
        }
    }
}

HostError MessageQueue::status() const { return impl_->status; }

// For the caller's event loop: when it becomes readable, dispatch() has incoming traffic or
// deferred posts to handle.
int MessageQueue::fd() const { return impl_->outer.get(); }

void MessageQueue::dispatch() { impl_->dispatch(false); }

// Binds the socket first and writes the registration second, so a window that can be found already
// listens. A failure in either later step removes both files, and handle is set on success alone.
HostError MessageQueue::createWindow(std::string_view className, std::string_view title, WindowProc proc,
                                     uint32_t& handle) {
    if (impl_->status != kErrorSuccess) return impl_->status;
    if (className.empty() || !validWindowText(className) || !validWindowText(title)) return kErrorInvalidParameter;
    std::filesystem::path folder;
    if (const HostError err = detail::userRunFolder("windows", folder)) return err;
    const std::optional<uint64_t> startTime = detail::processStartTime(::getpid());
    if (!startTime) return kErrorNotReady;

    auto window = std::make_shared<Impl::Window>();
    window->proc = std::move(proc);
    // Random handles are tried until one binds. A collision costs an attempt, and after 64 the
    // call gives up with kErrorAlreadyExists.
    for (int attempt = 0; attempt < 64 && !window->listen.valid(); ++attempt) {
        uint32_t candidate = 0;
        if (::getrandom(&candidate, sizeof candidate, 0) != sizeof candidate) return fromErrno(errno);
        if (candidate == 0 || impl_->windows.count(candidate)) continue;
        struct stat st {};
        // The file may be left from a dead process. Taking its handle would be risky: liveWindow,
        // run elsewhere, could judge the old registration dead and unlink the new socket with it.
        if (::lstat(infoPath(folder, candidate).c_str(), &st) == 0) continue;  // a registration still names it
        // Binding without replacing takes the handle: a name that exists in any form is skipped.
        const HostError err = detail::listenAt(socketPath(folder, candidate), 64, false, window->listen);
        if (err == kErrorAlreadyExists) continue;
        if (err != kErrorSuccess) return err;
        window->handle = candidate;
    }
    if (!window->listen.valid()) return kErrorAlreadyExists;
    window->socket = socketPath(folder, window->handle);
    window->info = infoPath(folder, window->handle);

    const WindowInfo info{::getpid(), *startTime, std::string(className), std::string(title)};
    // Written in one step, so that a search in another process does not read half a registration
    // and remove it as invalid.
    HostError err = writeFileAtomically(window->info, formatInfo(info), 0600);
    if (err == kErrorSuccess) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = kListenTag | window->handle;
        if (::epoll_ctl(impl_->incoming.get(), EPOLL_CTL_ADD, window->listen.get(), &ev) != 0) err = fromErrno(errno);
    }
    if (err != kErrorSuccess) {
        ::unlink(window->info.c_str());
        ::unlink(window->socket.c_str());
        return err;
    }
    handle = window->handle;
    impl_->windows.emplace(handle, std::move(window));
    return kErrorSuccess;
}

HostError MessageQueue::destroyWindow(uint32_t handle) { return impl_->destroyWindow(handle); }

namespace {

// One request to a window, from any thread. While it waits, the thread's own queue (if any)
// keeps running the messages sent to its windows.
class Transfer {
public:
    // The deadline is fixed here and covers connecting, writing, waiting for the reply and the
    // handlers run meanwhile. own_ is a plain pointer, so those handlers must not destroy the
    // thread's queue.
    explicit Transfer(uint32_t timeoutMs)
        : own_(t_queue),
          endless_(timeoutMs == kInfinite),
          deadline_(Steady::now() + std::chrono::milliseconds(endless_ ? 0 : timeoutMs)) {}

    HostError run(uint32_t window, const WireRequest& head, std::span<const uint8_t> data, int64_t* result) {
        if (window == 0) return kErrorInvalidWindowHandle;
        std::filesystem::path folder;
        if (const HostError err = detail::userRunFolder("windows", folder)) return err;
        for (;;) {
            // Non-blocking, so a full backlog comes back as kErrorPipeBusy and the wait below can
            // serve the own windows before the next try.
            const HostError err = detail::connectTo(socketPath(folder, window), true, fd_);
            if (err == kErrorSuccess) break;
            if (err == kErrorFileNotFound) return kErrorInvalidWindowHandle;
            if (err != kErrorPipeBusy) return err;
            if (const HostError waited = wait(-1, 0, kBusyRetryMs)) return waited;
        }
        uid_t uid = 0;
        pid_t pid = 0;
        // Checked before a byte is written, so that a socket held by another user does not get the
        // message.
        if (!detail::peerOf(fd_.get(), uid, pid) || uid != ::geteuid()) return kErrorAccessDenied;

        const std::span<const uint8_t> header(reinterpret_cast<const uint8_t*>(&head), sizeof head);
        if (const HostError err = writeAll(header)) return err;
        if (const HostError err = writeAll(data)) return err;
        // A post ends once its bytes are handed over. Success does not mean that the window has
        // handled it or will still exist then.
        if (head.kind == kKindPost) return kErrorSuccess;

        WireReply reply{};
        if (const HostError err = readAll({reinterpret_cast<uint8_t*>(&reply), sizeof reply})) return err;
        // The receiver's status becomes the return value, and result is left alone unless it is
        // success.
        if (const HostError err{reply.status}) return err;
        if (result) *result = reply.result;
        return kErrorSuccess;
    }

private:
    // Waits until fd is ready for events (fd -1: only for at most capMs), running sent
    // messages of the own queue as they come. kErrorTimeout once the deadline has passed.
    HostError wait(int fd, short events, int capMs = -1) {
        int waitMs = capMs;
        if (!endless_) {
            // Rounded up, so that a remainder of 0.4 ms still waits 1 ms and does not count as
            // expired.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Steady::now()).count();
            if (left <= 0) return kErrorTimeout;
            // The shorter of cap and remaining time wins: with a cap of 10, 25 ms left give 10 and
            // 4 ms left give 4. Without a cap, the time is held to what poll's int can take.
            waitMs = capMs < 0 ? int(std::min<int64_t>(left, INT32_MAX)) : int(std::min<int64_t>(left, capMs));
        }
        // poll skips negative descriptors. With fd -1 and no own queue this is a plain sleep.
        pollfd fds[2] = {{fd, events, 0}, {own_ ? own_->incoming.get() : -1, POLLIN, 0}};
        const int ready = ::poll(fds, 2, waitMs);
        if (ready < 0 && errno != EINTR) return fromErrno(errno);
        // This also lets a thread send to its own window: the request arrives in incoming, is
        // answered here, and the reply is then ready to read.
        if (ready > 0 && (fds[1].revents & POLLIN)) own_->dispatch(true);
        return kErrorSuccess;
    }

    HostError writeAll(std::span<const uint8_t> bytes) {
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::send(fd_.get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n >= 0) {
                done += size_t(n);
            } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                // A large data block can fill the socket buffer. The receiver may itself be
                // waiting for this thread, so the wait must serve incoming sends here too.
                if (const HostError err = wait(fd_.get(), POLLOUT)) return err;
            } else {
                // The window's end was closed in the middle of the request, which a caller sees as
                // a window that no longer exists.
                return (errno == EPIPE || errno == ECONNRESET) ? kErrorInvalidWindowHandle : fromErrno(errno);
            }
        }
        return kErrorSuccess;
    }

    HostError readAll(std::span<uint8_t> bytes) {
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::recv(fd_.get(), bytes.data() + done, bytes.size() - done, MSG_DONTWAIT);
            if (n > 0) {
                done += size_t(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                if (const HostError err = wait(fd_.get(), POLLIN)) return err;
            } else {
                return kErrorInvalidWindowHandle;  // the window went away before it answered
            }
        }
        return kErrorSuccess;
    }

    MessageQueue::Impl* own_;
    bool endless_;
    Steady::time_point deadline_;
    UniqueFd fd_;
};

}  // namespace

namespace {

// The first live window of this user whose registration matches.
template <typename Match>
uint32_t findLiveWindow(Match matches) {
    std::filesystem::path folder;
    if (detail::userRunFolder("windows", folder) != kErrorSuccess) return 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::filesystem::path& path = entry.path();
        // Sockets lie in the same folder and are passed over; the registration alone decides
        // whether a window exists.
        if (path.extension() != ".info") continue;
        const std::optional<uint32_t> handle = handleOfName(path.stem().native());
        WindowInfo info;
        if (!handle || !liveWindow(folder, *handle, info)) continue;
        if (matches(info)) return *handle;
    }
    return 0;
}

}  // namespace

uint32_t findWindow(std::string_view className, std::optional<std::string_view> title) {
    return findLiveWindow([&](const WindowInfo& info) {
        // A missing title matches any window of the class, while an empty one matches only windows
        // whose title is empty.
        return equalNoCase(info.className, className) && (!title || equalNoCase(info.title, *title));
    });
}

uint32_t findWindowByTitle(std::string_view title) {
    return findLiveWindow([&](const WindowInfo& info) { return equalNoCase(info.title, title); });
}

bool isWindow(uint32_t handle) { return windowProcess(handle) != 0; }

// Returns 0 for a handle without a live window. Like the searches, it clears the files of a dead
// owner as a side effect.
pid_t windowProcess(uint32_t handle) {
    std::filesystem::path folder;
    WindowInfo info;
    if (handle == 0 || detail::userRunFolder("windows", folder) != kErrorSuccess || !liveWindow(folder, handle, info))
        return 0;
    return info.pid;
}

HostError sendMessage(uint32_t window, uint32_t message, uint64_t wparam, int64_t lparam, int64_t* result,
                      uint32_t timeoutMs) {
    if (message == WM_COPYDATA) return kErrorInvalidParameter;  // its data goes through sendCopyData
    // The zeros at the end leave the data tag and data size empty, as validHead demands of a
    // message other than WM_COPYDATA.
    const WireRequest head{kWireMagic, kKindSend, window, message, wparam, lparam, 0, 0, 0};
    return Transfer(timeoutMs).run(window, head, {}, result);
}

HostError sendCopyData(uint32_t window, uint64_t wparam, uint64_t tag, std::span<const uint8_t> data, int64_t* result,
                       uint32_t timeoutMs) {
    // Tested before the size is narrowed to 32 bits, and against the same limit that the receiver
    // applies in validHead.
    if (data.size() > kMaxCopyDataSize) return kErrorInvalidParameter;
    const WireRequest head{kWireMagic, kKindSend, window, WM_COPYDATA, wparam, 0, tag, uint32_t(data.size()), 0};
    return Transfer(timeoutMs).run(window, head, data, result);
}

HostError postMessage(uint32_t window, uint32_t message, uint64_t wparam, int64_t lparam) {
    if (message == WM_COPYDATA) return kErrorInvalidParameter;
    const WireRequest head{kWireMagic, kKindPost, window, message, wparam, lparam, 0, 0, 0};
    // A post takes no time-out from its caller, so a fixed limit of 2 seconds bounds the wait for
    // a receiver whose backlog stays full. Sends to the caller's own windows may run during it.
    return Transfer(kPostTimeoutMs).run(window, head, {}, nullptr);
}

}  // namespace platform::ipc
