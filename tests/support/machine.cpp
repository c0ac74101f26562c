#include "tests/support/machine.h"

#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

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
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (uid != uid_t(-1)) {
            const passwd* pw = ::getpwuid(uid);
            if (!pw || ::setgroups(0, nullptr) != 0 || ::setgid(pw->pw_gid) != 0 || ::setuid(uid) != 0) ::_exit(98);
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
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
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
