#pragma once
// The running program, programs it starts, the processes of the machine, and the
// user's temporary folder. (The user's name and SID are in platform/core/user.h.)
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/core/error.h"
#include "platform/core/export.h"
#include "platform/core/fd.h"

namespace platform {

// The running executable (/proc/self/exe) and its folder, the program folder.
VDPLATFORM_API std::filesystem::path programPath();
VDPLATFORM_API std::filesystem::path programFolder();

// A program started by this process. Move-only. Dropping it neither ends the program nor
// waits for it; a program dropped while running is reaped by a later start.
class VDPLATFORM_API Process {
public:
    Process() = default;
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    bool valid() const { return pid_ > 0; }

    // Waits up to milliseconds (kInfinite of platform/sync: without limit) for the end.
    // Answers 0 with exitCode set (128 + the signal for a program ended by one), or
    // kErrorWaitTimeout while it runs. Once ended, later waits answer the same at once.
    [[nodiscard]] HostError wait(uint32_t milliseconds, uint32_t* exitCode = nullptr);
    // Ends the program at once (SIGKILL).
    [[nodiscard]] HostError terminate();

private:
    friend VDPLATFORM_API HostError startProcess(std::span<const std::string>, Process&, const struct StartOptions&);
    void drop();
    pid_t pid_ = -1;
    UniqueFd pidfd_;
    bool ended_ = false;
    uint32_t exitCode_ = 0;
};

struct StartOptions {
    // A session of its own with stdin from /dev/null, as a service runs.
    bool detached = false;
};

// Starts args[0] with exactly these arguments (no shell, nothing interpreted), the
// caller's environment and folder, and no descriptor but 0, 1 and 2 inherited. A name
// without '/' is looked up in the program folder (a trailing ".exe" dropped) and then in
// the absolute folders of PATH. Missing program: kErrorFileNotFound; not a program:
// kErrorBadExeFormat.
[[nodiscard]] VDPLATFORM_API HostError startProcess(std::span<const std::string> args, Process& out,
                                                    const StartOptions& options = {});
// Starts and waits up to milliseconds; on kErrorWaitTimeout the program runs on.
[[nodiscard]] VDPLATFORM_API HostError runProcess(std::span<const std::string> args, uint32_t milliseconds,
                                                  uint32_t& exitCode);

struct ProcessEntry {
    pid_t pid;
    std::filesystem::path executable;  // empty where it cannot be read (kernel threads, other users)
};
// The processes of the machine in ascending pid order.
VDPLATFORM_API std::vector<ProcessEntry> listProcesses();
// Ends any process at once (SIGKILL). Gone: kErrorInvalidParameter; not ours to end:
// kErrorAccessDenied.
[[nodiscard]] VDPLATFORM_API HostError endProcess(pid_t pid);

// The user's temporary folder $VERADYN_MACHINE/tmp/<uid>, private to the user (0700).
[[nodiscard]] VDPLATFORM_API HostError temporaryFolder(std::filesystem::path& out);

}  // namespace platform
