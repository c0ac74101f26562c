#include "sim/machine/machine.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/core/error.h"
#include "platform/core/fd.h"
#include "platform/core/file.h"
#include "platform/core/immortal.h"
#include "platform/core/machine.h"
#include "sim/machine/json.h"

namespace sim {

namespace {

std::filesystem::path airFolder() { return platform::machineFolder() / "run" / "air"; }

platform::HostError ensureAir() {
    const auto folder = airFolder();
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return platform::kErrorSuccess;
    if (platform::HostError err = platform::ensureFolder(folder)) return err;
    return ::chmod(folder.c_str(), 01777) == 0 ? platform::kErrorSuccess : platform::fromErrno(errno);
}

// Holds the machine lock for one read or change.
class MachineLock {
public:
    explicit MachineLock(bool exclusive) {
        const auto path = airFolder() / "lock";
        // The folder is open to every user, so the name may have been planted: never follow a
        // link, and set the mode only of a plain file of our own with no other name.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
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
        if (st.st_uid == ::geteuid() && st.st_nlink == 1) ::fchmod(fd, 0644);
        while (::flock(fd, exclusive ? LOCK_EX : LOCK_SH) != 0)
            if (errno != EINTR) {
                status_ = platform::fromErrno(errno);
                return;
            }
    }
    platform::HostError status() const { return status_; }  // closing the descriptor drops the lock

private:
    platform::UniqueFd fd_;
    platform::HostError status_ = platform::kErrorSuccess;
};

// The last world that this process parsed, with the bytes it came from.
struct Parsed {
    std::string hardware, state;
    bool hardwareFound = false, stateFound = false;
    std::shared_ptr<const World> world;
};

struct Kept {
    std::mutex lock;
    Parsed parsed;
};

// Never destroyed: threads of the machine's services may still read while the process exits.
Kept& kept() {
    static platform::Immortal<Kept> value;
    return value.get();
}

platform::HostError readUnlocked(std::shared_ptr<const World>& out) {
    Parsed now;
    if (platform::HostError err = readStateFile(hardwarePath(), now.hardware, now.hardwareFound)) return err;
    if (platform::HostError err = readStateFile(statePath(), now.state, now.stateFound)) return err;
    Kept& k = kept();
    const std::lock_guard guard(k.lock);
    Parsed& parsed = k.parsed;
    if (parsed.world && parsed.hardwareFound == now.hardwareFound && parsed.stateFound == now.stateFound &&
        parsed.hardware == now.hardware && parsed.state == now.state) {
        out = parsed.world;
        return platform::kErrorSuccess;
    }
    auto world = std::make_shared<World>();
    if (now.hardwareFound)
        if (platform::HostError err = parseHardware(now.hardware, world->hardware)) return err;
    if (now.stateFound)
        if (platform::HostError err = parseState(now.state, world->state)) return err;
    now.world = world;
    parsed = std::move(now);
    out = std::move(world);
    return platform::kErrorSuccess;
}

// The state is changed in place: the folder lets no user replace another's file, and every
// user's software changes the one state. Readers hold the shared lock, so none sees half.
platform::HostError writeState(std::string_view text) {
    // Without waiting: a pipe in the file's place never holds the writer.
    platform::UniqueFd fd(::open(statePath().c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!fd) return platform::fromErrno(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) return platform::kErrorAccessDenied;
    if (st.st_uid == ::geteuid()) ::fchmod(fd.get(), 0666);
    if (::ftruncate(fd.get(), 0) != 0) return platform::fromErrno(errno);
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd.get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? platform::fromErrno(errno) : platform::kErrorWriteFault;
        done += size_t(n);
    }
    return platform::kErrorSuccess;
}

}  // namespace

platform::HostError readStateFile(const std::filesystem::path& path, std::string& text, bool& found) {
    constexpr size_t kLargestFile = size_t(64) << 20;
    found = platform::readPlainFile(path, text, kLargestFile, false);
    if (found) return platform::kErrorSuccess;
    text.clear();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return platform::kErrorSuccess;
    return platform::kErrorAccessDenied;
}

platform::HostError openPrivateStore(const std::filesystem::path& folder, const std::filesystem::path& file, bool write,
                                     platform::UniqueFd& lock, std::string& text, bool& found) {
    found = false;
    if (const platform::HostError err = platform::ensurePrivateFolder(folder)) return err;
    const auto lockPath = folder / "lock";
    lock = platform::UniqueFd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock) return platform::fromErrno(errno);
    while (::flock(lock.get(), write ? LOCK_EX : LOCK_SH) != 0)
        if (errno != EINTR) return platform::fromErrno(errno);
    return readStateFile(file, text, found);
}

std::filesystem::path hardwarePath() { return platform::machineFolder() / "hardware.json"; }
std::filesystem::path statePath() { return airFolder() / "state.json"; }

platform::HostError replaceFile(const std::filesystem::path& path, std::string_view text, unsigned mode) {
    return platform::writeFileAtomically(path, text, mode);
}

platform::HostError currentWorld(std::shared_ptr<const World>& out) {
    MachineLock lock(false);
    if (lock.status()) return lock.status();
    return readUnlocked(out);
}

platform::HostError readWorld(World& out) {
    std::shared_ptr<const World> world;
    if (platform::HostError err = currentWorld(world)) return err;
    out = *world;
    return platform::kErrorSuccess;
}

platform::HostError updateWorld(const std::function<platform::HostError(World&)>& change) {
    if (platform::HostError err = ensureAir()) return err;
    MachineLock lock(true);
    if (lock.status()) return lock.status();
    std::shared_ptr<const World> before;
    if (platform::HostError err = readUnlocked(before)) return err;
    World after = *before;
    if (platform::HostError err = change(after)) return err;
    if (!(after.hardware == before->hardware))
        if (platform::HostError err = replaceFile(hardwarePath(), dumpHardware(after.hardware), 0644)) return err;
    if (!(after.state == before->state))
        if (platform::HostError err = writeState(dumpState(after.state))) return err;
    return platform::kErrorSuccess;
}

platform::HostError createAir() {
    if (platform::HostError err = ensureAir()) return err;
    MachineLock lock(true);  // makes the lock file
    if (lock.status()) return lock.status();
    return writeState(dumpState(State{}));
}

}  // namespace sim
