#include "platform/sync/sync.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/sha.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/error.h"
#include "platform/core/fd.h"
#include "platform/core/immortal.h"
#include "platform/core/machine.h"

namespace platform {

// The record in a mutex file. Every process of the machine runs the same build, so the
// layout is shared as it is.
struct SharedMutex {
    uint32_t magic;
    uint32_t version;
    char boot[40];  // boot id of the kernel that built the file
    pthread_mutex_t mutex;
};
static_assert(offsetof(SharedMutex, boot) == 8);
static_assert(offsetof(SharedMutex, mutex) == 48);

// This process's one mapping of a mutex file.
struct MutexMapping {
    SharedMutex* shared = nullptr;
    std::pair<dev_t, ino_t> file;
    int handles = 0;           // open handles; guarded by the table's lock
    std::atomic<int> held{0};  // levels owned by threads of this process
};

namespace {

constexpr uint32_t kMagic = 0x584d4456;  // "VDMX"
constexpr uint32_t kVersion = 1;
constexpr size_t kPlainNameMax = 150;
constexpr char kHex[] = "0123456789abcdef";

const std::string& bootId() {
    static const std::string id = [] {
        std::string text;
        std::ifstream("/proc/sys/kernel/random/boot_id") >> text;
        return text.substr(0, sizeof(SharedMutex::boot) - 1);
    }();
    return id;
}

// Letters, digits, '-' and '_' stay; every other byte becomes %XX, so the result is one
// file name that never starts with '.'. A long result keeps its start, readable, and ends
// in '~' and the SHA-256 of the whole name; '~' never appears in a short one.
std::string fileNameOf(std::string_view name) {
    std::string out;
    for (const unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (out.size() <= kPlainNameMax) return out;
    unsigned char digest[SHA256_DIGEST_LENGTH];
    ::SHA256(reinterpret_cast<const unsigned char*>(name.data()), name.size(), digest);
    out.resize(kPlainNameMax);
    out += '~';
    for (const unsigned char c : digest) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// Fills a new file with an unowned mutex.
int build(int fd) {
    if (::ftruncate(fd, sizeof(SharedMutex)) != 0) return errno;
    void* memory = ::mmap(nullptr, sizeof(SharedMutex), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) return errno;
    auto* shared = static_cast<SharedMutex*>(memory);
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    const int err = pthread_mutex_init(&shared->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    shared->magic = kMagic;
    shared->version = kVersion;
    std::memcpy(shared->boot, bootId().c_str(), bootId().size() + 1);
    ::munmap(memory, sizeof(SharedMutex));
    return err;
}

// Builds a mutex file under a temporary name and puts it at path: linked, so that an
// existing file wins (EEXIST), or renamed over the file there.
int publish(const std::filesystem::path& folder, const std::filesystem::path& path, bool replace) {
    std::string temp = (folder / ".new-XXXXXX").string();
    const UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd) return errno;
    int err = build(fd.get());
    if (err == 0 && replace && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err == 0 && !replace && ::link(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0 || !replace) ::unlink(temp.c_str());
    return err;
}

// A file built by this boot with this layout.
bool isCurrent(int fd, const struct stat& st) {
    SharedMutex header{};
    if (st.st_size < off_t(sizeof(SharedMutex))) return false;
    if (::pread(fd, &header, offsetof(SharedMutex, mutex), 0) != ssize_t(offsetof(SharedMutex, mutex))) return false;
    header.boot[sizeof(header.boot) - 1] = '\0';
    return header.magic == kMagic && header.version == kVersion && bootId() == header.boot;
}

struct MappingTable {
    std::mutex lock;
    std::map<std::pair<dev_t, ino_t>, std::unique_ptr<MutexMapping>> byFile;
};

// Never destroyed: a NamedMutex held by a static object may close after this table would be gone.
MappingTable& mappings() {
    static Immortal<MappingTable> table;
    return table.get();
}

HostError attach(int fd, const struct stat& st, MutexMapping*& out) {
    MappingTable& table = mappings();
    std::lock_guard guard(table.lock);
    const std::pair file{st.st_dev, st.st_ino};
    if (const auto found = table.byFile.find(file); found != table.byFile.end()) {
        ++found->second->handles;
        out = found->second.get();
        return kErrorSuccess;
    }
    void* memory = ::mmap(nullptr, sizeof(SharedMutex), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) return fromErrno(errno);
    auto mapping = std::make_unique<MutexMapping>();
    mapping->shared = static_cast<SharedMutex*>(memory);
    mapping->file = file;
    mapping->handles = 1;
    out = mapping.get();
    table.byFile.emplace(file, std::move(mapping));
    return kErrorSuccess;
}

void detach(MutexMapping* mapping) {
    MappingTable& table = mappings();
    std::lock_guard guard(table.lock);
    if (--mapping->handles > 0 || mapping->held.load() > 0) return;
    ::munmap(mapping->shared, sizeof(SharedMutex));
    table.byFile.erase(mapping->file);
}

}  // namespace

NamedMutex::~NamedMutex() { close(); }

NamedMutex::NamedMutex(NamedMutex&& other) noexcept : mapping_(std::exchange(other.mapping_, nullptr)) {}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
    if (this != &other) {
        close();
        mapping_ = std::exchange(other.mapping_, nullptr);
    }
    return *this;
}

void NamedMutex::close() {
    if (mapping_) detach(std::exchange(mapping_, nullptr));
}

HostError NamedMutex::create(std::string_view name, NamedMutex& out) { return get(name, true, out); }

HostError NamedMutex::open(std::string_view name, NamedMutex& out) { return get(name, false, out); }

HostError NamedMutex::get(std::string_view name, bool create, NamedMutex& out) {
    out.close();
    if (name.empty()) return kErrorInvalidParameter;
    std::filesystem::path folder;
    if (const HostError err = ensureUserFolder(machineFolder() / "run" / "sync", folder)) return err;
    const std::filesystem::path path = folder / fileNameOf(name);
    bool built = false;
    // Each turn either maps a current file or changes what lies at path; a few turns
    // settle any race between processes.
    for (int turn = 0; turn < 8; ++turn) {
        const UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
        if (!fd) {
            if (errno != ENOENT) return fromErrno(errno);
            if (!create) return kErrorFileNotFound;
            const int err = publish(folder, path, false);
            if (err != 0 && err != EEXIST) return fromErrno(err);
            built = err == 0;
            continue;
        }
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) return fromErrno(errno);
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return kErrorAccessDenied;
        if (isCurrent(fd.get(), st)) {
            if (const HostError err = attach(fd.get(), st, out.mapping_)) return err;
            setLastError(create && !built ? kErrorAlreadyExists : kErrorSuccess);
            return kErrorSuccess;
        }
        if (!create) return kErrorFileNotFound;
        // Left by an earlier boot (or damaged): replaced under a lock on the old file, so
        // that processes replacing it at once agree on one new file.
        if (::flock(fd.get(), LOCK_EX) != 0) return fromErrno(errno);
        struct stat now {};
        if (::stat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
            if (const int err = publish(folder, path, true); err != 0) return fromErrno(err);
            built = true;
        }
    }
    return kErrorAccessDenied;
}

WaitResult NamedMutex::wait(uint32_t milliseconds) const {
    if (!mapping_) {
        setLastError(kErrorInvalidHandle);
        return WaitResult::Failed;
    }
    pthread_mutex_t* mutex = &mapping_->shared->mutex;
    int err = 0;
    if (milliseconds == kInfinite) {
        err = pthread_mutex_lock(mutex);
    } else if (milliseconds == 0) {
        err = pthread_mutex_trylock(mutex);
    } else {
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += milliseconds / 1000;
        deadline.tv_nsec += long(milliseconds % 1000) * 1000000;
        if (deadline.tv_nsec >= 1000000000) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000;
        }
        err = pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &deadline);
    }
    switch (err) {
    case 0: ++mapping_->held; return WaitResult::Acquired;
    case EOWNERDEAD:
        pthread_mutex_consistent(mutex);
        ++mapping_->held;
        return WaitResult::Abandoned;
    case EBUSY:
    case ETIMEDOUT: return WaitResult::Timeout;
    default: setLastError(fromErrno(err)); return WaitResult::Failed;
    }
}

HostError NamedMutex::release() const {
    HostError result = kErrorInvalidHandle;
    if (mapping_) {
        const int err = pthread_mutex_unlock(&mapping_->shared->mutex);
        if (err == 0) {
            --mapping_->held;
            return kErrorSuccess;
        }
        result = err == EPERM ? kErrorNotOwner : fromErrno(err);
    }
    setLastError(result);
    return result;
}

MutexLock::MutexLock(const NamedMutex& mutex, uint32_t milliseconds)
    : mutex_(mutex), result_(mutex.wait(milliseconds)) {}

MutexLock::~MutexLock() {
    if (owns()) mutex_.release();
}

void Event::set() {
    std::lock_guard guard(lock_);
    set_ = true;
    if (manual_) changed_.notify_all();
    else changed_.notify_one();
}

void Event::reset() {
    std::lock_guard guard(lock_);
    set_ = false;
}

bool Event::wait(uint32_t milliseconds) {
    std::unique_lock guard(lock_);
    const auto isSet = [this] { return set_; };
    if (milliseconds == kInfinite) changed_.wait(guard, isSet);
    else if (!changed_.wait_for(guard, std::chrono::milliseconds(milliseconds), isSet)) return false;
    if (!manual_) set_ = false;
    return true;
}

}  // namespace platform
