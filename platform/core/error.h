#pragma once
// Error numbers of the host, as the system's results and logs know them.
#include <cstdint>

#include "platform/core/export.h"

namespace platform {

enum : uint32_t {
    kErrorSuccess = 0,
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorAccessDenied = 5,
    kErrorInvalidHandle = 6,
    kErrorNotEnoughMemory = 8,
    kErrorInvalidData = 13,
    kErrorNotReady = 21,
    kErrorWriteFault = 29,
    kErrorReadFault = 30,
    kErrorGenFailure = 31,
    kErrorNotSupported = 50,
    kErrorDevNotExist = 55,
    kErrorInvalidParameter = 87,
    kErrorBrokenPipe = 109,  // the peer closed the pipe before the bytes were read
    kErrorSemTimeout = 121,  // a pipe wait ran out
    kErrorInsufficientBuffer = 122,
    kErrorInvalidName = 123,
    kErrorModNotFound = 126,
    kErrorProcNotFound = 127,
    kErrorAlreadyExists = 183,
    kErrorBadExeFormat = 193,
    kErrorFilenameExcedRange = 206,
    kErrorPipeBusy = 231,
    kErrorNoData = 232,  // writing to a pipe whose peer closed it
    kErrorMoreData = 234,
    kErrorWaitTimeout = 258,
    kErrorNoMoreItems = 259,
    kErrorNotOwner = 288,
    kErrorOperationAborted = 995,  // the handle was closed while a call waited on it
    kErrorKeyDeleted = 1018,
    kErrorNotFound = 1168,
    kErrorServiceRequestTimeout = 1053,
    kErrorServiceAlreadyRunning = 1056,
    kErrorServiceDoesNotExist = 1060,
    kErrorServiceNotActive = 1062,
    kErrorServiceExists = 1073,
    kErrorInvalidWindowHandle = 1400,
    kErrorTimeout = 1460,
    kErrorResourceTypeNotFound = 1813,
};

// The calling thread's last error, as the host keeps it beside a failed call.
[[nodiscard]] VDPLATFORM_API uint32_t lastError();
VDPLATFORM_API void setLastError(uint32_t error);

// The host error that best names a POSIX errno.
[[nodiscard]] VDPLATFORM_API uint32_t fromErrno(int err);

}  // namespace platform
