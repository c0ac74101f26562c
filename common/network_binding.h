#pragma once
// The one seam between the profile store and the network management library, which
// the common library binds at run time (the network library links against this one).
// Every call looks its entry point up by name at the moment of the call, so a missing
// export fails that operation alone.
#include <cstdint>
#include <type_traits>

#include "common/export.h"
#include "common/network_exports.h"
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

// The entry points that the library calls, typed by their declarations.
using AddProfileProc = decltype(&::AddProfile);
using ProfilePairProc = decltype(&::RemoveProfile);  // RemoveProfile, (Re)ActiveProfile
static_assert(std::is_same_v<ProfilePairProc, decltype(&::ActiveProfile)> &&
              std::is_same_v<ProfilePairProc, decltype(&::ReActiveProfile)>);
using WriteProfileProc = decltype(&::WriteProfile);
using ChangeCcxOptionProc = decltype(&::ChangeCcxOption);
using ChangeSsoProc = decltype(&::ChangeSso);
using ChangeUtySettingProc = decltype(&::ChangeUtySetting);
using IsInvalidProfile2Proc = decltype(&::IsInvalidProfile2);

inline constexpr const char* kAddProfile = "AddProfile";
inline constexpr const char* kRemoveProfile = "RemoveProfile";
inline constexpr const char* kActiveProfile = "ActiveProfile";
inline constexpr const char* kReActiveProfile = "ReActiveProfile";
inline constexpr const char* kWriteProfile = "WriteProfile";
inline constexpr const char* kChangeCcxOption = "ChangeCcxOption";
inline constexpr const char* kChangeSso = "ChangeSso";
inline constexpr const char* kChangeUtySetting = "ChangeUtySetting";
inline constexpr const char* kIsInvalidProfile2 = "IsInvalidProfile2";

// An entry point of the current binding, typed. When it is missing, code holds the
// host error (never 0) for the caller's log line.
template <class Proc>
Proc networkEntry(const char* name, platform::HostError& code) {
    platform::setLastError(platform::kErrorSuccess);
    void* address = networkBinding().find(name);
    code = address ? platform::kErrorSuccess : platform::lastError();
    if (!address && code == platform::kErrorSuccess) code = platform::kErrorProcNotFound;
    return reinterpret_cast<Proc>(address);
}

}  // namespace vdlan
