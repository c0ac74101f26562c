/*
 * Finds the machine folder and creates the folders below it with fixed owners and modes. The
 * helpers share one pattern: try mkdir, accept that the entry exists, then examine what really
 * stands there. Success therefore describes the folder found, whoever made it, and repeating a
 * call is harmless.
 */
#include "platform/core/machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/core/error.h"

namespace platform {

namespace {

// A folder that belongs to uid alone: its own, and no one else may use it.
HostError checkOwnFolder(const std::filesystem::path& folder, uid_t uid) {
    struct stat st {};
    // lstat, so that a link is judged as a link and refused even when it leads to a suitable
    // folder.
    if (::lstat(folder.c_str(), &st) != 0) return fromErrno(errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != uid || (st.st_mode & 0077) != 0) return kErrorAccessDenied;
    return kErrorSuccess;
}

}  // namespace

std::filesystem::path machineFolder() {
    const char* folder = std::getenv("VERADYN_MACHINE");
    // An empty variable counts as unset.
    return (folder && *folder) ? std::filesystem::path(folder) : std::filesystem::path("/var/lib/veradyn");
}

HostError ensureFolder(const std::filesystem::path& folder, unsigned mode) {
    std::filesystem::path sofar;
    // Builds the path level by level: for /var/lib it tries /, then /var, then /var/lib. Only
    // levels created here get the mode; existing ones keep theirs.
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
    // EEXIST is also the answer for a plain file, so the last level is checked. stat follows
    // links, so a link to a folder passes here, unlike in the functions below.
    if (::stat(folder.c_str(), &st) != 0) return fromErrno(errno);
    return S_ISDIR(st.st_mode) ? kErrorSuccess : kErrorPathNotFound;
}

HostError ensureSharedFolder(const std::filesystem::path& folder) {
    if (const HostError err = ensureFolder(folder.parent_path())) return err;
    if (::mkdir(folder.c_str(), 01777) == 0) {
        // The umask may have cleared bits in mkdir, and without all of 1777 other users could not
        // add entries.
        if (::chmod(folder.c_str(), 01777) != 0) return fromErrno(errno);
    } else if (errno != EEXIST) {
        return fromErrno(errno);
    }
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return fromErrno(errno);
    return S_ISDIR(st.st_mode) ? kErrorSuccess : kErrorPathNotFound;
}

HostError ensurePrivateFolder(const std::filesystem::path& folder) {
    if (const HostError err = ensureFolder(folder.parent_path())) return err;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fromErrno(errno);
    // Runs for new and existing folders alike, since the existing one may belong to someone else.
    return checkOwnFolder(folder, ::geteuid());
}

HostError ensureUserArea(const std::filesystem::path& area) {
    if (const HostError err = ensureFolder(area, 0755)) return err;
    struct stat st {};
    if (::lstat(area.c_str(), &st) != 0) return fromErrno(errno);
    if (!S_ISDIR(st.st_mode)) return kErrorPathNotFound;
    // Only the owner can change the mode, so an area open to others but owned by another user is
    // left as it is and still accepted.
    if ((st.st_mode & 0022) && st.st_uid == ::geteuid() && ::chmod(area.c_str(), 0755) != 0) return fromErrno(errno);
    return kErrorSuccess;
}

namespace {

// area/<uid>, made 0700 and given to uid when missing.
HostError makeUserFolder(const std::filesystem::path& area, uid_t uid, std::filesystem::path& out) {
    std::filesystem::path folder = area / std::to_string(uid);
    if (::mkdir(folder.c_str(), 0700) == 0) {
        // A new folder belongs to the caller, so ownership is passed on only for a different uid;
        // the group stays unchanged. If either step fails, the folder is removed again, so that a
        // later call does not find it half made.
        if (::chmod(folder.c_str(), 0700) != 0 ||
            (uid != ::geteuid() && ::lchown(folder.c_str(), uid, gid_t(-1)) != 0)) {
            // Saved first, because rmdir may overwrite errno.
            const int err = errno;
            ::rmdir(folder.c_str());
            return fromErrno(err);
        }
    } else if (errno != EEXIST) {
        return fromErrno(errno);  // an ordinary user, where no folder was made for it: access denied
    }
    // out is set only after this check, so a caller never receives a refused folder.
    if (const HostError err = checkOwnFolder(folder, uid)) return err;
    out = std::move(folder);
    return kErrorSuccess;
}

}  // namespace

HostError ensureUserFolder(const std::filesystem::path& area, std::filesystem::path& out) {
    if (const HostError err = ensureUserArea(area)) return err;
    return makeUserFolder(area, ::geteuid(), out);
}

// Stops at the first failure and leaves the folders already made; a later run accepts them and
// carries on.
HostError makeUserFolders(uid_t uid) {
    for (const char* area : kUserAreas) {
        const std::filesystem::path folder = machineFolder() / area;
        if (const HostError err = ensureUserArea(folder)) return err;
        std::filesystem::path made;
        if (const HostError err = makeUserFolder(folder, uid, made)) return err;
    }
    return kErrorSuccess;
}

}  // namespace platform
