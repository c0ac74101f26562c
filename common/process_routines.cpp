// Tools the library starts, the tray agent it closes, the vendor utility it ends, and
// the check of a fixed IP setting.
#include "common/process_routines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "common/library.h"
#include "common/library_state.h"
#include "common/status_codes.h"
#include "platform/core/error.h"
#include "platform/ipc/window.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "platform/sync/sync.h"
#include "platform/text/text.h"

namespace vdlan {

namespace {

constexpr const char* kAgentWindowClass = "VeradynRun";
constexpr const char* kVendorUtility = "acu.exe";
constexpr const char* kConvertReport = "VdLanCmd.htm";
// Size in bytes of the caller's buffer in GetCmdConvertLogFile, terminator included, so the
// longest path it can hold is 260 characters.
constexpr std::size_t kPathField = 261;

// The owner of a process, from its /proc entry; -1 when it is gone.
uid_t ownerOf(pid_t pid) {
    struct stat st {};
    // A process can end between the listing and this call. The -1 it then yields differs from the
    // caller's own user id, so terminateAcuProcess passes the entry over.
    if (::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0) return uid_t(-1);
    return st.st_uid;
}

}  // namespace

bool runTool(std::string_view program, std::span<const std::string> args, bool wait) {
    std::vector<std::string> argv;
    argv.reserve(args.size() + 1);
    // args holds the arguments alone. The tool's full path goes in front as argv[0], which is the
    // one extra slot reserved above.
    argv.push_back((programFolder() / std::string(program)).string());
    argv.insert(argv.end(), args.begin(), args.end());
    platform::Process process;
    const platform::HostError code = platform::startProcess(argv, process);
    if (code != platform::kErrorSuccess) {
        libraryLog().Error("1-1-1 error.code=%x.ret=%x.", code.code(), 0u);
        return false;
    }
    if (wait) static_cast<void>(process.wait(platform::kInfinite));  // only its end is waited for
    // true says only that the tool started; after a wait its exit code is dropped, so a tool that
    // failed still yields true.
    return true;
}

uint32_t checkOldVersionData() {
    platform::registry::Key old;
    const platform::HostError code = platform::registry::Key::open(platform::registry::Hive::CurrentUser,
                                                                   "SOFTWARE\\KORVINE\\Veradynite\\V1.0",
                                                                   platform::registry::Access::All, old);
    // The usual case for a user without old settings: nothing to convert, hence success and not an
    // error.
    if (code == platform::kErrorFileNotFound) {
        libraryLog().Info("2-53-1 Reg key(V1.0) not found.");
        return kSuccess;
    }
    if (code != platform::kErrorSuccess) {
        libraryLog().Warn("2-53-2 Failed to Open reg key(V1.0).code=%x.", code.code());
        return kErrRegOpen;
    }
    libraryLog().Info("2-53-3 Found old reg data.");
    // The key was opened only to learn whether it exists. Putting an empty one in its place lets
    // go of it before the tool runs, so it is not held during the wait.
    old = platform::registry::Key();
    const std::string args[] = {"/userconvert"};
    const bool started = runTool("vdlancmd", args, true);
    libraryLog().Info("2-53-4 Run_process returned code(%x).", started ? 1u : 0u);
    // Success even when the tool could not be started; the outcome is only logged, 1 for started
    // and 0 for not.
    return kSuccess;
}

uint32_t terminateAcuProcess() {
    const uid_t self = ::geteuid();
    for (const platform::ProcessEntry& entry : platform::listProcesses()) {
        // Entries without a known executable cannot be matched, and the calling process is passed
        // over so that it does not end itself.
        if (entry.executable.empty() || entry.pid == ::getpid()) continue;
        if (!platform::equalNoCase(entry.executable.filename().string(), kVendorUtility)) continue;
        if (ownerOf(entry.pid) != self) continue;
        const platform::HostError code = platform::endProcess(entry.pid);
        if (code != platform::kErrorSuccess) {
            libraryLog().Error("1-59-5 Failed to terminate process(%d).code=%x.ret=%x.", int(entry.pid), code.code(),
                               kErrProcessEnd);
            // The first match decides the answer: a failure here ends the search, and further
            // matches are not tried.
            return kErrProcessEnd;
        }
        libraryLog().Info("1-59-6 Completed to terminate a_process(%d).", int(entry.pid));
        return kSuccess;
    }
    return kSuccess;
}

}  // namespace vdlan

extern "C" VDLANCMN_API uint32_t KillWlanAgent() {
    const uint32_t agent = platform::ipc::findWindow(vdlan::kAgentWindowClass);
    if (agent == 0) return 0;
    // The agent is asked to close, not killed. The 1 returned below means that its window was
    // found and the message sent, not that the agent has ended.
    platform::ipc::sendMessage(agent, platform::ipc::WM_CLOSE, 0, 0);
    return 1;
}

extern "C" VDLANCMN_API uint32_t IPaddressProprietyCheck(const uint8_t address[4], const uint8_t mask[4]) {
    if (!address || !mask) return 0;
    const auto number = [](const uint8_t b[4]) {
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
    };
    const uint32_t a = number(address);
    const uint32_t m = number(mask);
    if (a == 0 || m == 0) return 0;
    if ((~m & (~m + 1)) != 0) return 0;  // the clear bits must form one run at the bottom
    const uint32_t host = a & ~m;
    if (host == 0 || host == ~m) return 0;
    if ((a & m) == 0) return 0;
    // 127 is loopback; 224 and above are multicast and reserved addresses.
    if (address[0] == 127 || address[0] >= 224) return 0;
    return 1;
}

extern "C" VDLANCMN_API uint32_t GetCmdConvertLogFile(char* path) {
    if (!path) return 0;
    std::filesystem::path folder;
    if (platform::temporaryFolder(folder) != platform::kErrorSuccess) return 0;
    const std::string report = (folder / vdlan::kConvertReport).string();
    struct stat st {};
    // The report must exist as a regular file. The length test keeps the copy below, terminator
    // included, within the 261 bytes; path is written only when the answer is 1.
    if (::stat(report.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || report.size() >= vdlan::kPathField) return 0;
    std::memcpy(path, report.c_str(), report.size() + 1);
    return 1;
}
