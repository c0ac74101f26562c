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
platform::HostError loadNetworkLibrary();
void freeNetworkLibrary();

}  // namespace vdlan
