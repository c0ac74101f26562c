// The exports that go through the vendor extras object: the connection details and the
// driver parameters.
#include <cstring>
#include <string>

#include "common/status_codes.h"
#include "netmgmt/library_state.h"
#include "netmgmt/vdlannet.h"

namespace {

// At most this much of a caller's name or text reaches the log.
constexpr int kLoggedText = 260;

}  // namespace

using namespace vdlan;

// The extras object fills the record first and the back-end then supplies the security state, so
// both must exist; otherwise the record stays as the caller passed it and the answer is
// kErrNoAdapter. The encryption value from the first step decides whether the second is needed:
// with 1 the state is set to none without asking the back-end.
VDLANNET_API uint32_t GetConnectionDetails(CONNECTION_DETAILS* details) {
    if (!details) return kErrBadArgument;
    LibraryState& s = state();
    uint32_t result = kErrNoAdapter;
    if (s.extras && s.backend) {
        result = s.extras->GetConnectionDetails(details);
        if (result == kSuccess) {
            if (details->encryption != 1) {
                STATUS_RECORD status{};
                // A failure here becomes the result of the whole call, so the caller can get an
                // error together with fields that the extras object has already filled.
                result = s.backend->GetStatus(&status);
                // An invalid state is turned into unknown, so callers do not meet kSecurityInvalid
                // in this field.
                details->securityState = status.securityState == kSecurityInvalid ? kSecurityUnknown
                                                                                  : status.securityState;
            } else {
                details->securityState = kSecurityNone;
            }
        }
    }
    netLog().Warn("2-10: Get Connection detailes info[0x%x].", result);
    if (result != kSuccess) netLog().Error("!--- failed to get connection details. [0x%x]", result);
    return result;
}

// The size is read again after the call: when it is 0 the log shows 0 and the buffer is not
// touched, otherwise its first byte stands for the value.
VDLANNET_API uint32_t GetAdapterParam(const char* name, uint32_t* size, void* buffer) {
    if (!name || !size || !buffer) return kErrBadArgument;
    const LibraryState& s = state();
    if (!s.extras) return kErrNoAdapter;
    const uint32_t result = s.extras->GetAdapterParam(name, size, buffer);
    netLog().Warn("1-7: Read Adapter Parameter. [0x%x]", result);
    netLog().Warn("     [%.*s = %d]", kLoggedText, name, *size ? *static_cast<const uint8_t*>(buffer) : 0);
    if (result != kSuccess) netLog().Error("!--- Failed to read adapter parameter=[%.*s].", kLoggedText, name);
    return result;
}

VDLANNET_API uint32_t SetAdapterParam(const char* name, uint32_t type, uint32_t size, const void* data) {
    // Null data is accepted together with size 0, which is why the type 4 log line tests the size
    // before it reads a byte.
    if (!name || (!data && size)) return kErrBadArgument;
    const LibraryState& s = state();
    if (!s.extras) return kErrNoAdapter;
    const uint32_t result = s.extras->SetAdapterParam(name, type, size, data);
    netLog().Warn("1-8: Set Adapter Parameter. [0x%x]", result);
    if (result != kSuccess) {
        netLog().Error("!--- Failed to write adapter parameter=[%.*s].", kLoggedText, name);
        const auto* bytes = static_cast<const char*>(data);
        if (type == 4) netLog().Error("!--- [%.*s] = [%d].", kLoggedText, name, size ? uint8_t(bytes[0]) : 0);
        // The text need not end in a NUL: no more than its size is printed.
        if (type == 1) netLog().Error("!--- [%.*s] = [%.*s].", kLoggedText, name, int(strnlen(bytes, size)), bytes);
    }
    return result;
}
