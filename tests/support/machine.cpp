#include "tests/support/machine.h"

#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/core/machine.h"
#include "platform/registry/registry.h"

namespace vdtest {

platform::FileTime ManualClock::now() {
    std::lock_guard guard(lock_);
    return platform::FileTime::from(now_);
}

uint64_t ManualClock::tickCount() {
    std::lock_guard guard(lock_);
    return ticks_;
}

void ManualClock::advance(uint64_t milliseconds) {
    std::lock_guard guard(lock_);
    now_ += milliseconds * 10000;
    ticks_ += milliseconds;
    advanced_ += milliseconds;
}

uint64_t ManualClock::slept() const {
    std::lock_guard guard(lock_);
    return advanced_;
}

void MachineTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vdmachine.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    machine_ = pattern;
    ::chmod(machine_.c_str(), 0755);
    ::setenv("VERADYN_MACHINE", machine_.c_str(), 1);
    platform::setClock(&clock_);
}

void MachineTest::TearDown() {
    platform::setClock(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(machine_, ignored);
    ::unsetenv("VERADYN_MACHINE");
}

pid_t startChild(const std::function<int()>& body, uid_t uid) {
    // The user's own areas of the machine are the machine's set-up's, as for any account of it.
    if (uid != uid_t(-1) && ::geteuid() == 0 && std::getenv("VERADYN_MACHINE")) {
        // What could not be made fails the child's first use of it, which the test sees.
        static_cast<void>(platform::makeUserFolders(uid));
        static_cast<void>(platform::registry::createUserHive(uid));
    }
    // The account is looked up before the fork: a lookup in the child could wait forever on a
    // lock that another thread of the test held when it forked.
    const passwd* pw = uid != uid_t(-1) ? ::getpwuid(uid) : nullptr;
    const gid_t gid = pw ? pw->pw_gid : gid_t(-1);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (uid != uid_t(-1)) {
            if (gid == gid_t(-1) || ::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(98);
        }
        int code = 99;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    return pid;
}

int waitChild(pid_t pid) {
    if (pid <= 0) return -1;  // a fork that failed: never wait for just any child
    int status = 0;
    pid_t got = 0;
    while ((got = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (got != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int runChild(const std::function<int()>& body, uid_t uid) { return waitChild(startChild(body, uid)); }

uid_t nobodyUid() {
    const passwd* pw = ::getpwnam("nobody");
    return pw ? pw->pw_uid : uid_t(-1);
}

}  // namespace vdtest
