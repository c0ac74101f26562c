#pragma once
// Error numbers of the host, as the system's results and logs know them.
#include <cstdint>

#include "platform/core/error.h"
#include "platform/core/export.h"

namespace platform {

// A host error number (errno turned into the host's numbers, or an error a call of the
// host's interfaces answers). It is not a status of the system: the libraries turn it into
// one only through vdlan::hostStatus, where an export answers the host's number as it is.
// True when it names an error.
class HostError {
public:
    constexpr HostError() = default;
    constexpr explicit HostError(uint32_t code) : code_(code) {}
    constexpr uint32_t code() const { return code_; }
    constexpr explicit operator bool() const { return code_ != 0; }
    friend constexpr bool operator==(HostError, HostError) = default;

private:
    uint32_t code_ = 0;
};

inline constexpr HostError kErrorSuccess{0};
inline constexpr HostError kErrorFileNotFound{2};
inline constexpr HostError kErrorPathNotFound{3};
inline constexpr HostError kErrorAccessDenied{5};
inline constexpr HostError kErrorInvalidHandle{6};
inline constexpr HostError kErrorNotEnoughMemory{8};
inline constexpr HostError kErrorInvalidData{13};
inline constexpr HostError kErrorNotReady{21};
inline constexpr HostError kErrorWriteFault{29};
inline constexpr HostError kErrorReadFault{30};
inline constexpr HostError kErrorGenFailure{31};
inline constexpr HostError kErrorNotSupported{50};
inline constexpr HostError kErrorDevNotExist{55};
inline constexpr HostError kErrorInvalidParameter{87};
inline constexpr HostError kErrorBrokenPipe{109};  // the peer closed the pipe before the bytes were read
inline constexpr HostError kErrorSemTimeout{121};  // a pipe wait ran out
inline constexpr HostError kErrorInsufficientBuffer{122};
inline constexpr HostError kErrorInvalidName{123};
inline constexpr HostError kErrorModNotFound{126};
inline constexpr HostError kErrorProcNotFound{127};
inline constexpr HostError kErrorAlreadyExists{183};
inline constexpr HostError kErrorBadExeFormat{193};
inline constexpr HostError kErrorFilenameExcedRange{206};
inline constexpr HostError kErrorPipeBusy{231};
inline constexpr HostError kErrorNoData{232};  // writing to a pipe whose peer closed it
inline constexpr HostError kErrorMoreData{234};
inline constexpr HostError kErrorWaitTimeout{258};
inline constexpr HostError kErrorNoMoreItems{259};
inline constexpr HostError kErrorNotOwner{288};
inline constexpr HostError kErrorOperationAborted{995};  // the handle was closed while a call waited on it
inline constexpr HostError kErrorKeyDeleted{1018};
inline constexpr HostError kErrorNotFound{1168};
inline constexpr HostError kErrorServiceRequestTimeout{1053};
inline constexpr HostError kErrorServiceAlreadyRunning{1056};
inline constexpr HostError kErrorServiceDoesNotExist{1060};
inline constexpr HostError kErrorServiceNotActive{1062};
inline constexpr HostError kErrorServiceExists{1073};
inline constexpr HostError kErrorInvalidWindowHandle{1400};
inline constexpr HostError kErrorTimeout{1460};
inline constexpr HostError kErrorResourceTypeNotFound{1813};

// The calling thread's last error, as the host keeps it beside a failed call.
[[nodiscard]] VDPLATFORM_API HostError lastError();
VDPLATFORM_API void setLastError(HostError error);

// The host error that best names a POSIX errno.
[[nodiscard]] VDPLATFORM_API HostError fromErrno(int err);

}  // namespace platform
