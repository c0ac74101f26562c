/*
 * Turns profile pairs and a password into a profile file and back. Reading checks the clear head,
 * deciphers the rest as one piece, and lets parseVpfBody test the sizes before it copies records;
 * images in memory and files on disk share these steps. On a CVpfFile the calls go Open, ReadHead,
 * then ReadBody, which relies on the length ReadHead stored. Writing is separate: buildVpfImage
 * makes the bytes and CVpfFile::Write puts them in place.
 */
#include "common/vpf_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "common/data_cipher.h"
#include "common/library_state.h"
#include "platform/core/error.h"

namespace vdlan {

namespace {

uint32_t u32At(std::span<const uint8_t> bytes, std::size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

void putU32(std::vector<uint8_t>& out, uint32_t value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

// The signature, then the flag and the reserved word.
ERROR_CODE checkHead(std::span<const uint8_t> head, uint32_t& imported, uint32_t& reserved) {
    if (head.size() < kVpfHeadSize) return kErrNotProfileFile;
    if (std::memcmp(head.data(), kVpfSignature.data(), kVpfSignature.size()) != 0) return kErrNotProfileFile;
    imported = u32At(head, kVpfFlagOffset);
    reserved = u32At(head, kVpfFlagOffset + 4);
    return kSuccess;
}

ERROR_CODE decipherBody(std::span<const uint8_t> cipherText, VpfBody& out) {
    // A file that ends right after its 44-byte head passes the head check and is refused here.
    if (cipherText.empty()) return kErrNotProfileFile;
    const CDataCipher cipher;
    if (!cipher.HasPhrase()) return kErrOutOfMemory;
    SecretBytes plain;
    if (const ERROR_CODE status = cipher.decipher(cipherText, plain); status != kSuccess) return status;
    return parseVpfBody(plain, out);
}

bool readAll(int fd, uint8_t* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, data, size, offset);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the file ended before size bytes came, which counts as a failure, not a short
        // read.
        if (got <= 0) return false;
        data += got;
        size -= std::size_t(got);
        offset += got;
    }
    return true;
}

bool writeAll(int fd, const uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        size -= std::size_t(put);
    }
    return true;
}

}  // namespace

// Bounded by strnlen because a 32-character password fills the field and leaves no NUL. A null
// argument compares as the empty password.
bool VpfBody::passwordMatches(const char* given) const {
    const std::string_view stored(password.data(), strnlen(password.data(), password.size()));
    return stored == std::string_view(given ? given : "");
}

// The pairs are collected aside and out is assigned after the last one has passed, so a refused
// body leaves it unchanged.
ERROR_CODE parseVpfBody(std::span<const uint8_t> plain, VpfBody& out) {
    if (plain.size() < kVpfBodyHead) return kErrNotProfileFile;
    const uint32_t count = u32At(plain, 0);
    if (u32At(plain, 4) != kVpfPasswordField) return kErrNotProfileFile;
    // The pairs' length and the zero word after them tell a whole body.
    const uint64_t pairBytes = uint64_t(count) * kRecordPairSize;
    // For n = 2 the length word must be 2160 and the zero word lies at 44 + 2160 = 2204, so at
    // least 2208 bytes are needed; bytes beyond that are accepted. The 64-bit product keeps a huge
    // count from wrapping: 3976822 x 1080 is 4294967760, which cut to 32 bits would read as 464.
    if (u32At(plain, 40) != pairBytes || plain.size() - kVpfBodyHead < pairBytes + 4 ||
        u32At(plain, kVpfBodyHead + std::size_t(pairBytes)) != 0)
        return kErrNotProfileFile;
    ProfilePairs pairs;
    // The count is now known to fit the bytes at hand, so a damaged file cannot cause a huge
    // reservation.
    pairs.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const std::size_t at = kVpfBodyHead + std::size_t(i) * kRecordPairSize;
        PROFILE_PAIR& pair = pairs.emplace_back();
        std::memcpy(&pair.basic, plain.data() + at, sizeof pair.basic);
        if (pair.basic.recordSize != kRecordPairSize && pair.basic.recordSize != kOldRecordSize)
            return kErrNotProfileFile;
        const uint32_t security = pair.basic.securitySize;
        // This size becomes the length of the copy below, so it must not exceed the record it
        // fills.
        if (security > kSecurityRecordSize) return kErrNotProfileFile;
        std::memcpy(&pair.ext, plain.data() + at + sizeof pair.basic, security);
        // Callers see the current sizes, 1080 and 960, even when the file held 120 or a shorter
        // security record.
        pair.basic.recordSize = kRecordPairSize;
        pair.basic.securitySize = kSecurityRecordSize;
        pair.basic.name[sizeof pair.basic.name - 1] = '\0';
        pair.basic.ssid[sizeof pair.basic.ssid - 1] = '\0';
    }
    std::memcpy(out.password.data(), plain.data() + 8, kVpfPasswordField);
    out.pairs = std::move(pairs);
    return kSuccess;
}

ERROR_CODE readVpfImage(std::span<const uint8_t> file, uint32_t& imported, VpfBody& out) {
    uint32_t reserved = 0;
    if (const ERROR_CODE status = checkHead(file, imported, reserved); status != kSuccess) return status;
    return decipherBody(file.subspan(kVpfHeadSize), out);
}

ERROR_CODE buildVpfImage(std::span<const PROFILE_PAIR> pairs, std::string_view password, std::vector<uint8_t>& out) {
    if (password.size() > kVpfPasswordField) return kErrBadArgument;
    const std::size_t pairBytes = pairs.size() * kRecordPairSize;
    // Zero-filled, so the password's padding and the closing zero word need no further step. One
    // pair gives 44 + 1080 + 4 = 1128 bytes.
    SecretBytes plain(kVpfBodyHead + pairBytes + 4, 0);
    const auto put = [&](std::size_t offset, uint32_t value) { std::memcpy(plain.data() + offset, &value, 4); };
    put(0, uint32_t(pairs.size()));
    put(4, kVpfPasswordField);
    std::copy(password.begin(), password.end(), plain.begin() + 8);
    put(40, uint32_t(pairBytes));
    // The pairs go in as they are: each must already carry record and security sizes that
    // parseVpfBody accepts, or the file cannot be read back.
    if (!pairs.empty()) std::memcpy(plain.data() + kVpfBodyHead, pairs.data(), pairBytes);

    const CDataCipher cipher;
    if (!cipher.HasPhrase()) return kErrOutOfMemory;
    std::vector<uint8_t> body;
    if (const ERROR_CODE status = cipher.encipher(plain, body); status != kSuccess) return status;
    std::vector<uint8_t> image(kVpfSignature.begin(), kVpfSignature.end());
    putU32(image, 0);
    putU32(image, 0);
    image.insert(image.end(), body.begin(), body.end());
    out = std::move(image);
    return kSuccess;
}

ERROR_CODE CVpfFile::Open(const char* path, bool write, platform::HostError* hostError) {
    fd_.reset();
    const auto fail = [&](int err) {
        if (hostError) *hostError = platform::fromErrno(err);
        fd_.reset();
        return kErrFileOpen;
    };
    if (!path) return fail(EINVAL);
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, since the file type is
    // tested only afterwards, on the descriptor.
    fd_ = platform::UniqueFd(::open(path, (write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd_) return fail(errno);
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) return fail(errno);
    if (!S_ISREG(st.st_mode)) return fail(EISDIR);
    // The lock is advisory, so it keeps out only callers that use flock too; a file already locked
    // answers EBUSY at once.
    if (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) return fail(errno == EWOULDBLOCK ? EBUSY : errno);
    if (hostError) *hostError = platform::kErrorSuccess;
    return kSuccess;
}

ERROR_CODE CVpfFile::ReadHead() {
    struct stat st {};
    if (!fd_ || ::fstat(fd_.get(), &st) != 0) {
        libraryLog().Error("4-4-1 error.ret=%x.", kErrFileLength);
        return kErrFileLength;
    }
    length_ = uint64_t(st.st_size);
    if (length_ == 0 || length_ > kVpfMaxFileSize) {
        libraryLog().Error("4-4-2 error.ret=%x.", kErrNotProfileFile);
        return kErrNotProfileFile;
    }
    uint8_t head[kVpfHeadSize];
    if (length_ < kVpfHeadSize || !readAll(fd_.get(), head, sizeof head, 0) ||
        checkHead(head, imported_, reserved_) != kSuccess) {
        libraryLog().Error("4-4-3 error.ret=%x.", kErrNotProfileFile);
        return kErrNotProfileFile;
    }
    return kSuccess;
}

ERROR_CODE CVpfFile::ReadBody(VpfBody& out) {
    std::vector<uint8_t> body;
    try {
        // Needs a successful ReadHead before it: that guarantees at least 44 bytes, so the
        // subtraction cannot wrap, and caps the buffer at kVpfMaxFileSize.
        body.resize(std::size_t(length_ - kVpfHeadSize));
    } catch (const std::bad_alloc&) {
        return kErrOutOfMemory;
    }
    if (!readAll(fd_.get(), body.data(), body.size(), off_t(kVpfHeadSize))) return kErrNotProfileFile;
    return decipherBody(body, out);
}

ERROR_CODE CVpfFile::MarkImported() {
    const uint32_t one = 1;
    // Overwrites four bytes of the clear head in place, so the body need not be enciphered again.
    // The file must have been opened with write set.
    if (::pwrite(fd_.get(), &one, sizeof one, off_t(kVpfFlagOffset)) != ssize_t(sizeof one)) return kErrFileOpen;
    imported_ = 1;
    return kSuccess;
}

ERROR_CODE CVpfFile::Write(const char* path, std::span<const uint8_t> image, platform::HostError* hostError,
                           bool* created) {
    if (created) *created = false;
    const auto fail = [&](int err) {
        if (hostError) *hostError = platform::fromErrno(err);
        return kErrFileOpen;
    };
    // Created as any new file is (the umask decides who may read it): profile files
    // move between users. A name of its own, never an existing file.
    static std::atomic<uint32_t> serial{0};
    std::string temporary;
    platform::UniqueFd fd;
    for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
        // The process id separates processes and the serial separates calls, e.g. x.vpf.812.0.tmp
        // for x.vpf. Staying in the target's folder keeps the rename within one file system.
        temporary = std::string(path) + "." + std::to_string(::getpid()) + "." + std::to_string(serial++) + ".tmp";
        fd = platform::UniqueFd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        // Only a name already taken is worth another attempt; other errors would come again.
        if (!fd && errno != EEXIST) break;
    }
    if (!fd) return fail(errno);
    if (created) *created = true;
    // The data is flushed before the rename, so the target's name does not pass to content still
    // unwritten. Until then an older file at path stays untouched.
    if (!writeAll(fd.get(), image.data(), image.size()) || ::fsync(fd.get()) != 0 ||
        ::rename(temporary.c_str(), path) != 0) {
        // Kept before unlink can overwrite errno, so the caller learns the first failure.
        const int err = errno;
        ::unlink(temporary.c_str());
        return fail(err);
    }
    if (hostError) *hostError = platform::kErrorSuccess;
    return kSuccess;
}

}  // namespace vdlan
