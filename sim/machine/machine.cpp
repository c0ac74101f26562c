#include "sim/machine/machine.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/core/error.h"
#include "platform/core/fd.h"
#include "platform/core/file.h"
#include "platform/core/machine.h"
#include "sim/machine/json.h"

namespace sim {

namespace {

std::filesystem::path airFolder() { return platform::machineFolder() / "run" / "air"; }

uint32_t ensureAir() {
    const auto folder = airFolder();
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return platform::kErrorSuccess;
    if (uint32_t err = platform::ensureFolder(folder)) return err;
    return ::chmod(folder.c_str(), 0777) == 0 ? platform::kErrorSuccess : platform::fromErrno(errno);
}

// Holds the machine lock for one read or change.
class MachineLock {
public:
    explicit MachineLock(bool exclusive) {
        const auto path = airFolder() / "lock";
        // The folder is open to every user, so the name may have been planted: never follow a
        // link, and widen the mode only of a plain file of our own with no other name.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != ELOOP)
            fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);  // flock needs no write access
        if (fd < 0) {
            // No air yet (a machine without hardware, or one being made): nothing to keep apart.
            status_ = errno == ENOENT ? platform::kErrorSuccess : platform::fromErrno(errno);
            return;
        }
        fd_ = platform::UniqueFd(fd);
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            status_ = platform::kErrorAccessDenied;
            return;
        }
        if (st.st_uid == ::geteuid() && st.st_nlink == 1) ::fchmod(fd, 0666);
        while (::flock(fd, exclusive ? LOCK_EX : LOCK_SH) != 0)
            if (errno != EINTR) {
                status_ = platform::fromErrno(errno);
                return;
            }
    }
    uint32_t status() const { return status_; }  // closing the descriptor drops the lock

private:
    platform::UniqueFd fd_;
    uint32_t status_ = platform::kErrorSuccess;
};

// The file's text; a missing file is empty text with found false.
uint32_t readText(const std::filesystem::path& path, std::string& text, bool& found) {
    text.clear();
    found = false;
    platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return errno == ENOENT ? platform::kErrorSuccess : platform::fromErrno(errno);
    found = true;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return platform::fromErrno(errno);
        if (n == 0) return platform::kErrorSuccess;
        text.append(buffer, size_t(n));
    }
}

uint32_t readUnlocked(World& out) {
    out = World{};
    std::string text;
    bool found = false;
    if (uint32_t err = readText(hardwarePath(), text, found)) return err;
    if (found)
        if (uint32_t err = parseHardware(text, out.hardware)) return err;
    if (uint32_t err = readText(statePath(), text, found)) return err;
    if (found)
        if (uint32_t err = parseState(text, out.state)) return err;
    return platform::kErrorSuccess;
}

}  // namespace

std::filesystem::path hardwarePath() { return platform::machineFolder() / "hardware.json"; }
std::filesystem::path statePath() { return airFolder() / "state.json"; }

uint32_t replaceFile(const std::filesystem::path& path, std::string_view text, unsigned mode) {
    return platform::writeFileAtomically(path, text, mode);
}

uint32_t readWorld(World& out) {
    MachineLock lock(false);
    if (lock.status()) return lock.status();
    return readUnlocked(out);
}

uint32_t updateWorld(const std::function<uint32_t(World&)>& change) {
    if (uint32_t err = ensureAir()) return err;
    MachineLock lock(true);
    if (lock.status()) return lock.status();
    World before;
    if (uint32_t err = readUnlocked(before)) return err;
    World after = before;
    if (uint32_t err = change(after)) return err;
    if (!(after.hardware == before.hardware))
        if (uint32_t err = replaceFile(hardwarePath(), dumpHardware(after.hardware), 0644)) return err;
    if (!(after.state == before.state))
        if (uint32_t err = replaceFile(statePath(), dumpState(after.state), 0666)) return err;
    return platform::kErrorSuccess;
}

uint32_t createAir() {
    if (uint32_t err = ensureAir()) return err;
    MachineLock lock(true);  // makes the lock file
    if (lock.status()) return lock.status();
    return replaceFile(statePath(), dumpState(State{}), 0666);
}

}  // namespace sim
