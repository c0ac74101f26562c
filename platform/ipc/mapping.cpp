/*
 * Maps a file from the user's run folder into memory as a shared view that one object owns. open
 * creates or finds the file, makes it large enough and maps it; the view is unmapped when its
 * owner is destroyed or assigned over. The file itself is not removed here, so its content stays
 * for the next opener.
 */
#include "platform/ipc/mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "platform/core/error.h"
#include "platform/ipc/endpoint.h"

namespace platform::ipc {

namespace {
constexpr size_t kMaxMappingSize = 64 * 1024;
}

SharedMapping::SharedMapping() = default;

SharedMapping::~SharedMapping() { release(); }

// The source is left empty, so its destructor unmaps nothing.
SharedMapping::SharedMapping(SharedMapping&& other) noexcept
    : view_(std::exchange(other.view_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SharedMapping& SharedMapping::operator=(SharedMapping&& other) noexcept {
    // Without this test, self-assignment would release the view and leave the object empty.
    if (this != &other) {
        release();
        view_ = std::exchange(other.view_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void SharedMapping::release() {
    if (view_) ::munmap(view_, size_);
    view_ = nullptr;
    size_ = 0;
}

HostError SharedMapping::open(std::string_view name, size_t size, SharedMapping& out, bool* existed) {
    if (!detail::isPlainName(name)) return kErrorInvalidName;
    if (size == 0 || size > kMaxMappingSize) return kErrorInvalidParameter;
    std::filesystem::path folder;
    if (const HostError err = detail::userRunFolder("mapping", folder)) return err;
    const std::filesystem::path path = folder / name;

    bool created = true;
    // O_EXCL makes exactly one of several racing openers the creator; the others get EEXIST and
    // open the existing file. O_NOFOLLOW makes a symbolic link at this name fail.
    detail::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid() && errno == EEXIST) {
        created = false;
        fd.reset(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    }
    if (!fd.valid()) return fromErrno(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fromErrno(errno);
    if (!S_ISREG(st.st_mode)) return kErrorAccessDenied;
    // Growing only: a concurrent opener that asked for less keeps its view valid.
    if (size_t(st.st_size) < size && ::ftruncate(fd.get(), off_t(size)) != 0) return fromErrno(errno);
    // The file was grown first because touching pages beyond its end raises SIGBUS. The view
    // outlasts fd, which closes on return.
    void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (view == MAP_FAILED) return fromErrno(errno);

    SharedMapping mapping;
    mapping.view_ = static_cast<uint8_t*>(view);
    mapping.size_ = size;
    // Reached only on success, so a failed open leaves the caller's earlier mapping intact.
    out = std::move(mapping);
    if (existed) *existed = !created;
    return kErrorSuccess;
}

uint32_t SharedMapping::load32(size_t offset) const {
    if (!view_ || offset % 4 != 0 || offset + 4 > size_) return 0;
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(view_ + offset)).load(std::memory_order_acquire);
}

// The release store pairs with the acquire in load32: a process that reads this value also sees
// what was written to the mapping before it.
void SharedMapping::store32(uint32_t value, size_t offset) const {
    if (!view_ || offset % 4 != 0 || offset + 4 > size_) return;
    std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(view_ + offset)).store(value, std::memory_order_release);
}

}  // namespace platform::ipc
