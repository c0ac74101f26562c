/*
 * Reads small files up to a limit and replaces files by writing a temporary one and renaming it.
 * Both loops go on after interrupted and partial transfers.
 */
#include "platform/core/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/core/error.h"
#include "platform/core/fd.h"

namespace platform {

bool readPlainFile(const std::filesystem::path& path, std::string& out, size_t limit, bool followLinks) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW)));
    struct stat st {};
    // The check uses the open descriptor, not the path, so it concerns the very file that is read
    // afterwards.
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // A refused file leaves out untouched; a read error further down leaves it partly filled.
    out.clear();
    char buffer[4096];
    while (out.size() < limit) {
        const ssize_t n = ::read(fd.get(), buffer, std::min(sizeof buffer, limit - out.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        out.append(buffer, size_t(n));
    }
    return true;
}

HostError writeFileAtomically(const std::filesystem::path& path, std::string_view content, unsigned mode) {
    // A temporary name of its own for each write: two writers of one file (threads of one
    // process among them) must not write into one temporary file.
    std::string temporary = path.string() + ".XXXXXX";
    // The temporary file lies in the target's folder because rename works only within one file
    // system.
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid()) return fromErrno(errno);
    // Sets the exact mode before the file appears under its final name; mkostemp creates it as
    // 0600.
    HostError result = ::fchmod(fd.get(), mode) == 0 ? kErrorSuccess : fromErrno(errno);
    for (size_t done = 0; result == kErrorSuccess && done < content.size();) {
        const ssize_t n = ::write(fd.get(), content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno and would otherwise loop forever.
        if (n <= 0) result = n < 0 ? fromErrno(errno) : kErrorWriteFault;
        else done += size_t(n);
    }
    // Flushed before the rename, so that the final name does not come to stand for unwritten data
    // after a crash.
    if (result == kErrorSuccess && ::fsync(fd.get()) != 0) result = fromErrno(errno);
    if (result == kErrorSuccess && ::rename(temporary.c_str(), path.c_str()) != 0) result = fromErrno(errno);
    if (result != kErrorSuccess) ::unlink(temporary.c_str());
    return result;
}

}  // namespace platform
