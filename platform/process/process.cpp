#include "platform/process/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern "C" {  // this glibc's header declares these without C linkage
#include <sys/pidfd.h>
}

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/core/error.h"
#include "platform/core/immortal.h"
#include "platform/core/machine.h"
#include "platform/sync/sync.h"
#include "platform/text/text.h"

extern char** environ;

namespace platform {

namespace {

// Programs dropped while running, held by their pidfds: reaped at later starts so that
// none stays a zombie. A pidfd names one process for good, so an orphan that someone
// else reaped never takes a later child that got its pid.
struct Orphans {
    std::mutex lock;
    std::vector<UniqueFd> pidfds;
};

// Never destroyed: a Process held by a static object may drop its program after this table would be gone.
Orphans& orphans() {
    static Immortal<Orphans> table;
    return table.get();
}

enum class Reap { Running, Reaped, Gone };

// Reaps the process of pidfd once it has ended (block: waits for that); Gone when another
// waiter reaped it first. A reaped one's exit code: 128 + the signal for one ended by it.
Reap reap(const UniqueFd& pidfd, bool block, uint32_t* exitCode = nullptr) {
    siginfo_t info{};
    int rc = 0;
    do {
        rc = ::waitid(idtype_t(P_PIDFD), id_t(pidfd.get()), &info, WEXITED | (block ? 0 : WNOHANG));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return Reap::Gone;
    if (info.si_pid == 0) return Reap::Running;
    if (exitCode) *exitCode = uint32_t(info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status);
    return Reap::Reaped;
}

void reapOrphans() {
    Orphans& table = orphans();
    std::lock_guard guard(table.lock);
    std::erase_if(table.pidfds, [](const UniqueFd& pidfd) { return reap(pidfd, false) != Reap::Running; });
}

bool isProgram(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}

// Where a program named without a folder lives: the program folder, then PATH. Relative
// PATH entries are skipped: they would name programs by the current folder.
std::filesystem::path findProgram(std::string_view name) {
    if (name.find('/') != std::string_view::npos) return std::filesystem::path(name);
    if (name.size() > 4 && equalNoCase(name.substr(name.size() - 4), ".exe")) name.remove_suffix(4);
    if (const auto here = programFolder() / name; isProgram(here)) return here;
    const char* path = std::getenv("PATH");
    for (std::string_view rest = path ? path : ""; !rest.empty();) {
        const size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
        if (!folder.starts_with('/')) continue;
        if (const auto there = std::filesystem::path(folder) / name; isProgram(there)) return there;
    }
    return {};
}

}  // namespace

std::filesystem::path programPath() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

std::filesystem::path programFolder() { return programPath().parent_path(); }

Process::~Process() { drop(); }

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      pidfd_(std::move(other.pidfd_)),
      ended_(other.ended_),
      exitCode_(other.exitCode_) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        drop();
        pid_ = std::exchange(other.pid_, -1);
        pidfd_ = std::move(other.pidfd_);
        ended_ = other.ended_;
        exitCode_ = other.exitCode_;
    }
    return *this;
}

void Process::drop() {
    if (pid_ > 0 && !ended_ && reap(pidfd_, false) == Reap::Running) {
        Orphans& table = orphans();
        std::lock_guard guard(table.lock);
        table.pidfds.push_back(std::move(pidfd_));
    }
    pid_ = -1;
    pidfd_.reset();
    ended_ = false;
}

HostError Process::wait(uint32_t milliseconds, uint32_t* exitCode) {
    if (pid_ <= 0) return kErrorInvalidHandle;
    if (!ended_) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            int timeout = -1;
            if (milliseconds != kInfinite) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                timeout = int(std::clamp<int64_t>(left.count(), 0, INT_MAX));
            }
            pollfd ready{pidfd_.get(), POLLIN, 0};
            const int n = ::poll(&ready, 1, timeout);
            if (n > 0) break;
            if (n == 0) return kErrorWaitTimeout;
            if (errno != EINTR) return fromErrno(errno);
        }
        // It has ended: this reaps it at once, unless another waiter of this process took it.
        if (reap(pidfd_, true, &exitCode_) != Reap::Reaped) return fromErrno(errno);
        ended_ = true;
        pidfd_.reset();
    }
    if (exitCode) *exitCode = exitCode_;
    return kErrorSuccess;
}

HostError Process::terminate() {
    if (pid_ <= 0) return kErrorInvalidHandle;
    if (ended_) return kErrorAccessDenied;  // as the host answers for a process that has ended
    return ::pidfd_send_signal(pidfd_.get(), SIGKILL, nullptr, 0) == 0 ? kErrorSuccess : fromErrno(errno);
}

HostError startProcess(std::span<const std::string> args, Process& out, const StartOptions& options) {
    out = Process();
    reapOrphans();
    if (args.empty() || args[0].empty()) return kErrorInvalidParameter;
    const std::filesystem::path program = findProgram(args[0]);
    if (program.empty()) return kErrorFileNotFound;

    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.detached) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, short(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                          (options.detached ? POSIX_SPAWN_SETSID : 0)));
    pid_t pid = -1;
    const int err = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return fromErrno(err);

    // The child stays unreaped until we wait, so its pid cannot name another process yet.
    UniqueFd pidfd(::pidfd_open(pid, 0));
    if (!pidfd) {
        const HostError result = fromErrno(errno);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return result;
    }
    out.pid_ = pid;
    out.pidfd_ = std::move(pidfd);
    return kErrorSuccess;
}

HostError runProcess(std::span<const std::string> args, uint32_t milliseconds, uint32_t& exitCode) {
    Process process;
    if (const HostError err = startProcess(args, process)) return err;
    return process.wait(milliseconds, &exitCode);
}

std::vector<ProcessEntry> listProcesses() {
    std::vector<ProcessEntry> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        pid_t pid = 0;
        const auto [end, parsed] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (parsed != std::errc() || end != name.data() + name.size() || pid <= 0) continue;
        std::error_code unreadable;
        out.push_back({pid, std::filesystem::read_symlink(entry.path() / "exe", unreadable)});
    }
    std::sort(out.begin(), out.end(), [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    return out;
}

HostError endProcess(pid_t pid) {
    // kill() reads 0 and negative pids as whole groups: never those.
    if (pid <= 0) return kErrorInvalidParameter;
    if (::kill(pid, SIGKILL) == 0) return kErrorSuccess;
    return errno == ESRCH ? kErrorInvalidParameter : fromErrno(errno);
}

HostError temporaryFolder(std::filesystem::path& out) { return ensureUserFolder(machineFolder() / "tmp", out); }

}  // namespace platform
