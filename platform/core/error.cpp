/*
 * Holds one error value per thread and translates errno values into host errors. The two are
 * independent: translating does not touch the stored value.
 */
#include "platform/core/error.h"

#include <cerrno>

namespace platform {

namespace {
// Starts as success in every thread, because a default HostError has code 0.
thread_local HostError t_lastError;
}

HostError lastError() { return t_lastError; }
void setLastError(HostError error) { t_lastError = error; }

HostError fromErrno(int err) {
    switch (err) {
    case 0: return kErrorSuccess;
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kErrorAccessDenied;
    case ENAMETOOLONG: return kErrorFilenameExcedRange;
    case ENOEXEC: return kErrorBadExeFormat;
    case EPIPE: return kErrorNoData;
    case EOPNOTSUPP: return kErrorNotSupported;
    case EBADF: return kErrorInvalidHandle;
    case ENOMEM: return kErrorNotEnoughMemory;
    case EEXIST: return kErrorAlreadyExists;
    case EINVAL: return kErrorInvalidParameter;
    case ETIMEDOUT: return kErrorTimeout;
    case ELOOP: return kErrorAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EIO: return kErrorWriteFault;
    // An unlisted errno still becomes an error, so a caller testing the result never takes a
    // failure for success.
    default: return kErrorInvalidParameter;
    }
}

}  // namespace platform
