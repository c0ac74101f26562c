#pragma once
// The 32-bit status of every library function of the system: 0 success, else
// 0xD00g00nn with the group g (1 to 9) in bits 16 to 27 and the number n in bits 0 to 15.
// Statuses pass up unchanged; only the programs turn one into a message.
//
// Log tags: the common library begins each log text with three decimal numbers,
// area-function-point, area 1 the exported functions, 2 the registry store, 3 the
// profile-file functions, 4 the profile-file class, 5 the cipher, 6 the settings
// registry; e.g. "2-5-3 error.ret=%x." (the status) or "2-4-1 error.code=%x.ret=%x."
// (the host error, then the status). The network management library uses two
// numbers, group and function: "5-4: Activate Profile. [0x%x]".
#include <cstdint>

#include "platform/core/error.h"

using ERROR_CODE = uint32_t;

namespace vdlan {

inline constexpr ERROR_CODE kSuccess = 0;

// 1: general
inline constexpr ERROR_CODE kErrBadArgument = 0xD0010001;      // null pointer, unknown adapter, invalid object
inline constexpr ERROR_CODE kErrLoadLibrary = 0xD0010002;      // a library cannot be loaded
inline constexpr ERROR_CODE kErrMissingFunction = 0xD0010003;  // a function is missing from a loaded library
inline constexpr ERROR_CODE kErrOutOfMemory = 0xD0010004;
inline constexpr ERROR_CODE kErrNoAdapter = 0xD0010005;     // none initialised, or the back-end lacks the function
inline constexpr ERROR_CODE kErrNotLinked = 0xD0010006;     // not linked, or a device query failed
inline constexpr ERROR_CODE kErrServiceStart = 0xD0010007;  // a service cannot be started, or the manager refused
inline constexpr ERROR_CODE kErrCannotCarry = 0xD0010008;   // the back-end cannot use the profile's security
inline constexpr ERROR_CODE kErrSwitchedOff = 0xD0010009;   // the switch setting is 0
inline constexpr ERROR_CODE kErrBackEndStale = 0xD001000A;  // rewrite all profiles to the back-end, try once more

// 2: registry
inline constexpr ERROR_CODE kErrRegOpen = 0xD0020001;
inline constexpr ERROR_CODE kErrRegWrite = 0xD0020002;
inline constexpr ERROR_CODE kErrRegRead = 0xD0020003;
inline constexpr ERROR_CODE kErrRegClose = 0xD0020004;
inline constexpr ERROR_CODE kErrRegAbsent = 0xD0020005;  // a settings key or value is absent: take defaults
inline constexpr ERROR_CODE kErrRegCreate = 0xD0020006;
inline constexpr ERROR_CODE kErrRegValueSizes = 0xD0020007;

// 3: adapter device
inline constexpr ERROR_CODE kErrDeviceOpen = 0xD0030001;

// 4: back-end vendor library
inline constexpr ERROR_CODE kErrVendorVersion = 0xD0040002;    // the Intel adapter library's version is not supported
inline constexpr ERROR_CODE kErrVendorNoManager = 0xD0040003;  // the Atheros client library offers no adapter manager
inline constexpr ERROR_CODE kErrVendorCall = 0xD0040004;
inline constexpr ERROR_CODE kErrVendorNoAdapter = 0xD0040005;  // the adapter is initialised again

// 5: Wireless Zero Configuration
inline constexpr ERROR_CODE kErrWzcUnsupported = 0xD0050001;
inline constexpr ERROR_CODE kErrWzcNotRunning = 0xD0050002;
inline constexpr ERROR_CODE kErrWzcNotControlling = 0xD0050003;
inline constexpr ERROR_CODE kErrWzcLayout = 0xD0050004;
inline constexpr ERROR_CODE kErrWzcQuery = 0xD0050009;
inline constexpr ERROR_CODE kErrWzcNoEntry = 0xD005000B;

// 6: vendor extras object
inline constexpr ERROR_CODE kErrNotSupported = 0xD0060001;

// 7: service pipe write
inline constexpr ERROR_CODE kErrPipeWrite = 0xD0070003;

// 8: profile store, profile files, cipher, process list
inline constexpr ERROR_CODE kErrProfileNotFound = 0xD0080001;  // also: no applied profile, end of a list
inline constexpr ERROR_CODE kErrNameExists = 0xD0080002;
inline constexpr ERROR_CODE kErrSsidExists = 0xD0080003;
inline constexpr ERROR_CODE kErrFileOpen = 0xD0080004;
inline constexpr ERROR_CODE kErrAppliedId = 0xD0080005;
inline constexpr ERROR_CODE kErrNotProfileFile = 0xD0080006;
inline constexpr ERROR_CODE kErrFilePassword = 0xD0080007;
inline constexpr ERROR_CODE kErrSecurityRecord = 0xD0080008;
inline constexpr ERROR_CODE kErrCryptProvider = 0xD008000C;
inline constexpr ERROR_CODE kErrCryptHash = 0xD008000D;
inline constexpr ERROR_CODE kErrCryptHashData = 0xD008000E;
inline constexpr ERROR_CODE kErrCryptDeriveKey = 0xD008000F;
inline constexpr ERROR_CODE kErrCryptKeyParam = 0xD0080010;   // logged only, never returned
inline constexpr ERROR_CODE kErrCryptKeyParam2 = 0xD0080011;  // logged only, never returned
inline constexpr ERROR_CODE kErrEncrypt = 0xD0080012;
inline constexpr ERROR_CODE kErrDecrypt = 0xD0080013;
inline constexpr ERROR_CODE kErrFootPrint = 0xD0080014;  // a stored profile fails its consistency stamp
inline constexpr ERROR_CODE kErrFileLength = 0xD0080015;
inline constexpr ERROR_CODE kErrBrokenDelete = 0xD0080016;  // a broken profile cannot be deleted
inline constexpr ERROR_CODE kErrProcessList = 0xD008001B;
inline constexpr ERROR_CODE kErrProcessOpen = 0xD008001C;
inline constexpr ERROR_CODE kErrProcessModuleName = 0xD008001D;
inline constexpr ERROR_CODE kErrProcessEnd = 0xD008001E;
inline constexpr ERROR_CODE kErrProcessModules = 0xD008001F;

// 9: service control manager and the maker's service
inline constexpr ERROR_CODE kErrServiceUnreachable = 0xD0090001;
inline constexpr ERROR_CODE kErrServiceManager = 0xD0090003;

// The one way a host error becomes a status: for the functions that answer the host's
// number as it is (a key deleted meanwhile, a pipe that cannot be opened, ...).
constexpr ERROR_CODE hostStatus(platform::HostError error) { return error.code(); }

constexpr uint32_t statusGroup(ERROR_CODE status) { return (status >> 16) & 0x0FFF; }
constexpr uint32_t statusNumber(ERROR_CODE status) { return status & 0xFFFF; }

// The resource string that explains a status: 10000 + 100 x (g - 1) + n, or 0 (no
// text) for a value outside the scheme.
constexpr uint32_t messageNumber(ERROR_CODE status) {
    const uint32_t group = statusGroup(status);
    if ((status >> 28) != 0xD || group < 1 || group > 9) return 0;
    return 10000 + 100 * (group - 1) + statusNumber(status);
}

}  // namespace vdlan
