#pragma once
// The network management library, loaded by the library's start from the program
// folder. It links against this library, so this one binds it at run time through
// networkEntry (network_binding.h): every call looks its entry point up by name at that
// moment, and a missing one fails that operation alone (kErrMissingFunction).
//
// Internal to the library.
#include <cstdint>

#include "common/network_binding.h"
#include "common/profile_records.h"
#include "common/settings.h"
#include "common/status_codes.h"

namespace vdlan {

inline constexpr const char* kNetworkLibraryFile = "libvdlannet.so";

// Loads the library from the program folder and makes it the binding of
// network_binding.h; answers 0 or the host error. Loading again while loaded does nothing.
uint32_t loadNetworkLibrary();
void freeNetworkLibrary();

using ChangeCcxOptionProc = uint32_t (*)(const CCX_OPTION*);
using ChangeSsoProc = uint32_t (*)(uint32_t on);
using ChangeUtySettingProc = uint32_t (*)(uint32_t value);
using IsInvalidProfile2Proc = uint32_t (*)(uint32_t flags, uint32_t mode, uint32_t vendor);

inline constexpr const char* kChangeCcxOption = "ChangeCcxOption";
inline constexpr const char* kChangeSso = "ChangeSso";
inline constexpr const char* kChangeUtySetting = "ChangeUtySetting";
inline constexpr const char* kIsInvalidProfile2 = "IsInvalidProfile2";

}  // namespace vdlan
