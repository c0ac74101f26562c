/*
 * Derives a service's state from two small record files, one written by the service itself and one
 * by start(), and believes a record only while its pid and start time still match a living
 * process. Both query() and the two changing operations get the state through statusOf(), which
 * also reaps ended children. The registry key decides whether a service exists and which program
 * it runs; the record files say only who runs now. A caller opens a Manager, gets a Service from
 * it, and then queries, starts or stops; start and stop hold a lock file per service, while
 * queries and reports take none.
 */
#include "platform/service/service.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
extern "C" {  // this glibc's header declares these without C linkage
#include <sys/pidfd.h>
}

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/error.h"
#include "platform/core/file.h"
#include "platform/core/machine.h"
#include "platform/ipc/endpoint.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "platform/sync/sync.h"  // kInfinite
#include "platform/text/text.h"

namespace platform::service {

namespace {

using platform::UniqueFd;
using registry::Hive;
using registry::Key;

constexpr std::string_view kServicesKey = "SYSTEM\\CurrentControlSet\\Services";

std::string serviceKey(std::string_view name) { return std::string(kServicesKey) + "\\" + std::string(name); }

std::filesystem::path stateFolder() { return machineFolder() / "run" / "service"; }

// Service names compare without case, so their files are named in upper case.
std::filesystem::path stateFile(std::string_view name, std::string_view suffix = {}) {
    // The suffix is added after the upper-casing and stays in lower case: "Spooler" gives SPOOLER
    // for its own report, SPOOLER.started for the start record and SPOOLER.lock for the lock.
    return stateFolder() / (toUpper(name) + std::string(suffix));
}

// Who runs: the state a service reported, or the process the manager started. Both are
// "<state> <pid> <start time>", the start time telling a process from a later one of the same pid.
struct Record {
    uint32_t state = SERVICE_STOPPED;
    pid_t pid = 0;
    uint64_t startTime = 0;
};

// An unreadable file and a malformed one both answer nullopt, so callers treat either as no
// record. "4 1234 98765" gives state 4, pid 1234 and start time 98765.
std::optional<Record> readRecord(const std::filesystem::path& path) {
    std::string text;
    if (!ipc::detail::readSmallFile(path, text)) return std::nullopt;
    Record record;
    long pid = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    auto field = [&](auto& value) {
        while (p < end && *p == ' ') ++p;
        const auto [next, ec] = std::from_chars(p, end, value);
        p = next;
        return ec == std::errc();
    };
    // A pid of 0 or below names no single process; to waitpid() it would mean a process group or
    // any child.
    if (!field(record.state) || !field(pid) || !field(record.startTime) || pid <= 0) return std::nullopt;
    record.pid = pid_t(pid);
    return record;
}

// Queries read these files without the lock, so a record has to be replaced atomically. Mode 0644
// lets other users read it.
HostError writeRecord(const std::filesystem::path& path, const Record& record) {
    if (const HostError err = ensureFolder(stateFolder())) return err;
    const std::string text = std::to_string(record.state) + ' ' + std::to_string(record.pid) + ' ' +
                             std::to_string(record.startTime) + '\n';
    return writeFileAtomically(path, text, 0644);
}

// A service that this process started and that has ended is reaped, so that it does not
// linger as a zombie; the start time makes sure that no other child is taken.
void reap(const std::optional<Record>& record) {
    // WNOHANG returns at once when the child still runs. For a process that is not a child of this
    // one waitpid() just fails, so any record may be passed.
    if (record && ipc::detail::processStartTime(record->pid, true) == record->startTime)
        ::waitpid(record->pid, nullptr, WNOHANG);
}

// A process without a start time gives an empty optional, which equals no number, so it counts as
// ended.
bool alive(const Record& record) { return ipc::detail::processStartTime(record.pid) == record.startTime; }

ServiceStatus statusOf(std::string_view name) {
    const std::optional<Record> reported = readRecord(stateFile(name));
    const std::optional<Record> started = readRecord(stateFile(name, ".started"));
    reap(reported);
    reap(started);
    // A live report wins even when the start record names another process or is missing.
    if (reported && reported->state != SERVICE_STOPPED && alive(*reported)) return {reported->state, reported->pid};
    // A stopped report hides the started process only when both records name the same one. A
    // report left by an earlier run, say pid 90, does not hide a new process 100, which then reads
    // as start pending.
    const bool reportedStopped = reported && started && reported->state == SERVICE_STOPPED &&
                                 reported->pid == started->pid && reported->startTime == started->startTime;
    if (started && !reportedStopped && alive(*started)) return {SERVICE_START_PENDING, started->pid};
    return {};
}

// Start and stop of one service exclude each other across processes.
class ServiceLock {
public:
    // A constructor cannot return an error, so callers must ask held() before they go on. Closing
    // the descriptor in the destructor gives the lock up.
    explicit ServiceLock(std::string_view name) {
        if (ensureFolder(stateFolder()) != kErrorSuccess) return;
        const std::filesystem::path path = stateFile(name, ".lock");
        // O_CLOEXEC matters here: a service that inherited this descriptor would keep the lock
        // after start() had returned. The file is never unlinked, since two processes could then
        // lock different files under one name.
        fd_.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        while (fd_.valid() && ::flock(fd_.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    bool held() const { return fd_.valid(); }

private:
    UniqueFd fd_;
};

}  // namespace

HostError Manager::open(Access access, Manager& out) {
    if (access == Access::All) {
        // Only who may write the machine hive may change services.
        Key key;
        if (const HostError err = Key::create(Hive::LocalMachine, kServicesKey, key))
            return err == kErrorAccessDenied ? kErrorAccessDenied : err;
    }
    out.access_ = access;
    out.open_ = true;
    return kErrorSuccess;
}

HostError Manager::openService(std::string_view name, Access access, Service& out) const {
    if (!open_) return kErrorInvalidHandle;
    // The name becomes part of a registry path and of file names, so it is checked before either
    // is built.
    if (!ipc::detail::isPlainName(name)) return kErrorInvalidName;
    // A handle may have fewer rights than its manager, never more.
    if (access == Access::All && access_ != Access::All) return kErrorAccessDenied;
    Key key;
    const HostError err = Key::open(Hive::LocalMachine, serviceKey(name), registry::Access::Read, key);
    if (err == kErrorFileNotFound) return kErrorServiceDoesNotExist;
    if (err != kErrorSuccess) return err;
    out.name_ = std::string(name);
    out.access_ = access;
    return kErrorSuccess;
}

HostError Manager::createService(std::string_view name, const std::filesystem::path& program, Service& out) const {
    if (!open_) return kErrorInvalidHandle;
    if (access_ != Access::All) return kErrorAccessDenied;
    if (!ipc::detail::isPlainName(name)) return kErrorInvalidName;
    if (!program.is_absolute()) return kErrorInvalidParameter;
    Key key;
    bool created = false;
    if (const HostError err = Key::create(Hive::LocalMachine, serviceKey(name), key, &created)) return err;
    // Key::create also succeeds on a key that exists; leaving here keeps the ImagePath of the
    // service already registered.
    if (!created) return kErrorServiceExists;
    if (const HostError err = key.setString("ImagePath", program.string())) return err;
    out.name_ = std::string(name);
    out.access_ = Access::All;
    return kErrorSuccess;
}

HostError Service::query(ServiceStatus& out) const {
    if (!valid()) return kErrorInvalidHandle;
    out = statusOf(name_);
    return kErrorSuccess;
}

HostError Service::start(std::span<const std::string> args) const {
    if (!valid()) return kErrorInvalidHandle;
    if (access_ != Access::All) return kErrorAccessDenied;
    const ServiceLock lock(name_);
    if (!lock.held()) return kErrorAccessDenied;
    // Asked under the lock, so that two starters cannot both see the service stopped. Start
    // pending and stop pending count as running too.
    if (statusOf(name_).state != SERVICE_STOPPED) return kErrorServiceAlreadyRunning;

    Key key;
    std::string program;
    // Looked up anew, because the registration can have gone since this handle was opened.
    HostError err = Key::open(Hive::LocalMachine, serviceKey(name_), registry::Access::Read, key);
    if (err == kErrorFileNotFound) return kErrorServiceDoesNotExist;
    if (err == kErrorSuccess) err = key.readString("ImagePath", program);
    if (err != kErrorSuccess) return err;
    // The registered value is a program path, never a command line.
    if (!std::filesystem::path(program).is_absolute()) return kErrorFileNotFound;

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    Process process;
    if (err = startProcess(argv, process, {.detached = true}); err != kErrorSuccess) return err;
    // The service outlives this handle; statusOf() reaps it once it has ended.
    const pid_t pid = process.pid();
    const std::optional<uint64_t> startTime = ipc::detail::processStartTime(pid);
    // A service that ended at once leaves nothing to record: it reads as stopped.
    if (!startTime) return kErrorSuccess;
    // The service may report before this is written; the order does not matter, as its report goes
    // to another file, which statusOf() looks at first.
    return writeRecord(stateFile(name_, ".started"), {SERVICE_START_PENDING, pid, *startTime});
}

HostError Service::stop(uint32_t timeoutMs, ServiceStatus* out) const {
    if (!valid()) return kErrorInvalidHandle;
    if (access_ != Access::All) return kErrorAccessDenied;
    const ServiceLock lock(name_);
    if (!lock.held()) return kErrorAccessDenied;
    const ServiceStatus before = statusOf(name_);
    if (before.state == SERVICE_STOPPED) {
        if (out) *out = before;
        return kErrorServiceNotActive;
    }
    // Through a pidfd, so that the signal cannot reach a later process that reuses the pid.
    const UniqueFd process(::pidfd_open(before.processId, 0));
    // The pid may have passed to another process before the pidfd was opened. Asking again
    // afterwards shows that the recorded process still has it, so the pidfd means that process.
    if (!process.valid() || statusOf(name_).processId != before.processId) {
        if (out) *out = statusOf(name_);
        return kErrorServiceNotActive;
    }
    // ESRCH means that the process ended in the meantime, which is what was wanted; the poll below
    // then returns at once.
    if (::pidfd_send_signal(process.get(), SIGTERM, nullptr, 0) != 0 && errno != ESRCH) return fromErrno(errno);

    // A pidfd becomes readable when its process ends, which works for processes that are not
    // children too.
    pollfd ended{process.get(), POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int ready = 0;
    int pollError = 0;
    for (;;) {
        int waitMs = -1;
        if (timeoutMs != kInfinite) {
            // Rounded up, so that 0.4 ms left waits 1 ms and not 0. A deadline already past
            // becomes 0, because a negative timeout would make poll() wait without limit.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            waitMs = int(std::clamp<int64_t>(left.count(), 0, INT32_MAX));
        }
        ready = ::poll(&ended, 1, waitMs);
        // Only an interrupted poll goes round again, with the time left worked out anew: a limit
        // of 5000 ms interrupted after 2000 waits 3000 more.
        if (ready >= 0 || errno != EINTR) break;
    }
    if (ready < 0) pollError = errno;             // before statusOf's calls can change it
    const ServiceStatus after = statusOf(name_);  // reaps it when this process started it
    if (out) *out = after;
    if (ready == 0) return kErrorServiceRequestTimeout;
    return ready < 0 ? fromErrno(pollError) : kErrorSuccess;
}

bool isServiceRunning(std::string_view name) {
    Manager manager;
    Service service;
    ServiceStatus status;
    return Manager::open(Access::Query, manager) == kErrorSuccess &&
           manager.openService(name, Access::Query, service) == kErrorSuccess &&
           service.query(status) == kErrorSuccess && status.state == SERVICE_RUNNING;
}

HostError serviceAccount(std::string_view name, uid_t& uid) {
    Manager manager;
    Service service;
    ServiceStatus status;
    if (const HostError err = Manager::open(Access::Query, manager)) return err;
    if (const HostError err = manager.openService(name, Access::Query, service)) return err;
    if (const HostError err = service.query(status)) return err;
    if (status.state == SERVICE_STOPPED || status.processId <= 0) return kErrorFileNotFound;
    struct stat st {};
    // The folder /proc/<pid> normally belongs to the effective uid of the process. It vanishes
    // with the process, which then reads as not running.
    if (::stat(("/proc/" + std::to_string(status.processId)).c_str(), &st) != 0) return kErrorFileNotFound;
    uid = st.st_uid;
    return kErrorSuccess;
}

HostError reportServiceStatus(std::string_view name, uint32_t state) {
    if (!ipc::detail::isPlainName(name)) return kErrorInvalidName;
    // Relies on the states being the consecutive values 1 to 4: 0 and 5 are refused.
    if (state < SERVICE_STOPPED || state > SERVICE_RUNNING) return kErrorInvalidParameter;
    const std::optional<uint64_t> startTime = ipc::detail::processStartTime(::getpid());
    if (!startTime) return kErrorNotReady;
    // The record carries the caller's own pid, so a helper process must not report for the
    // service. No lock is taken: stop() holds it while waiting for the process to end, and a
    // service reporting stop pending would block on it.
    return writeRecord(stateFile(name), {state, ::getpid(), *startTime});
}

}  // namespace platform::service
