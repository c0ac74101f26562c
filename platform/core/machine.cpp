#include "platform/core/machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/core/error.h"

namespace platform {

std::filesystem::path machineFolder() {
    const char* folder = std::getenv("VERADYN_MACHINE");
    return (folder && *folder) ? std::filesystem::path(folder) : std::filesystem::path("/var/lib/veradyn");
}

uint32_t ensureFolder(const std::filesystem::path& folder, unsigned mode) {
    std::filesystem::path sofar;
    for (const auto& part : folder) {
        sofar /= part;
        if (::mkdir(sofar.c_str(), mode) == 0) {
            // The umask must not take rights away that other users of the machine need.
            if (::chmod(sofar.c_str(), mode) != 0) return fromErrno(errno);
        } else if (errno != EEXIST) {
            return fromErrno(errno);
        }
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return fromErrno(errno);
    return S_ISDIR(st.st_mode) ? kErrorSuccess : kErrorPathNotFound;
}

uint32_t ensureSharedFolder(const std::filesystem::path& folder) {
    if (const uint32_t err = ensureFolder(folder.parent_path()); err != kErrorSuccess) return err;
    if (::mkdir(folder.c_str(), 01777) == 0) {
        if (::chmod(folder.c_str(), 01777) != 0) return fromErrno(errno);
    } else if (errno != EEXIST) {
        return fromErrno(errno);
    }
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return fromErrno(errno);
    return S_ISDIR(st.st_mode) ? kErrorSuccess : kErrorPathNotFound;
}

uint32_t ensurePrivateFolder(const std::filesystem::path& folder) {
    if (const uint32_t err = ensureFolder(folder.parent_path()); err != kErrorSuccess) return err;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fromErrno(errno);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return fromErrno(errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 0077) != 0) return kErrorAccessDenied;
    return kErrorSuccess;
}

uint32_t ensureUserFolder(const std::filesystem::path& area, std::filesystem::path& out) {
    if (const uint32_t err = ensureSharedFolder(area); err != kErrorSuccess) return err;
    std::filesystem::path folder = area / std::to_string(::geteuid());
    if (const uint32_t err = ensurePrivateFolder(folder); err != kErrorSuccess) return err;
    out = std::move(folder);
    return kErrorSuccess;
}

}  // namespace platform
