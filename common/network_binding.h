#pragma once
// The one seam between the profile store and the network management library, which
// the common library binds at run time (the network library links against this one).
// Every call looks its entry point up by name at the moment of the call, so a missing
// export fails that operation alone.
#include <cstdint>

#include "common/export.h"
#include "common/profile_records.h"
#include "common/status_codes.h"
#include "platform/core/error.h"

namespace vdlan {

// Answers the address of an export of the network management library, or null when
// the library lacks it (platform::lastError() then names why).
class VDLANCMN_API NetworkBinding {
public:
    virtual ~NetworkBinding();
    virtual void* find(const char* name) = 0;
};

// The binding in use: the one set, else one that finds nothing (kErrorProcNotFound).
VDLANCMN_API NetworkBinding& networkBinding();
// Replaces the binding for the whole process; nullptr puts the default back. The
// caller keeps the binding alive while it is set.
VDLANCMN_API void setNetworkBinding(NetworkBinding* binding);

// The entry points that the store calls, with their types.
using AddProfileProc = ERROR_CODE (*)(uint32_t position, BASICPROFILE_INFO*, EAP_INFO*);
using ProfilePairProc = ERROR_CODE (*)(BASICPROFILE_INFO*, EAP_INFO*);  // RemoveProfile, (Re)ActiveProfile
using WriteProfileProc = ERROR_CODE (*)();

inline constexpr const char* kAddProfile = "AddProfile";
inline constexpr const char* kRemoveProfile = "RemoveProfile";
inline constexpr const char* kActiveProfile = "ActiveProfile";
inline constexpr const char* kReActiveProfile = "ReActiveProfile";
inline constexpr const char* kWriteProfile = "WriteProfile";

// An entry point of the current binding, typed. When it is missing, code holds the
// host error (never 0) for the caller's log line.
template <class Proc>
Proc networkEntry(const char* name, uint32_t& code) {
    platform::setLastError(platform::kErrorSuccess);
    void* address = networkBinding().find(name);
    code = address ? platform::kErrorSuccess : platform::lastError();
    if (!address && code == platform::kErrorSuccess) code = platform::kErrorProcNotFound;
    return reinterpret_cast<Proc>(address);
}

}  // namespace vdlan
