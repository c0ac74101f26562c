#pragma once
// The records of the device library's exports, shared with the network library.
#include <cstddef>
#include <cstdint>

// An element of an adapter list (caller-owned arrays).
struct ADAPTER_ENTRY {
    char name[40];        // the adapter's braced GUID, upper case, NUL-terminated
    uint32_t vendorType;  // 1 Intel, 2 Atheros (from the hardware-id table), 3 any other
};
static_assert(sizeof(ADAPTER_ENTRY) == 44);
static_assert(offsetof(ADAPTER_ENTRY, vendorType) == 40);

// The description of one adapter. This library fills what the registry says of it; the
// network library fills present and the MAC address.
struct ADAPTER_DETAIL {
    uint32_t mediaType;  // 1 wired, 2 wireless, 3 other or none, 4 no connection key
    uint32_t present;
    char deviceDescription[257];
    char connectionName[257];
    uint8_t macAddress[6];
    char pnpInstanceId[260];
    uint32_t showIcon;
    uint32_t ipCheckingEnabled;
};
static_assert(sizeof(ADAPTER_DETAIL) == 796);
static_assert(offsetof(ADAPTER_DETAIL, deviceDescription) == 8);
static_assert(offsetof(ADAPTER_DETAIL, connectionName) == 265);
static_assert(offsetof(ADAPTER_DETAIL, macAddress) == 522);
static_assert(offsetof(ADAPTER_DETAIL, pnpInstanceId) == 528);
static_assert(offsetof(ADAPTER_DETAIL, showIcon) == 788);
static_assert(offsetof(ADAPTER_DETAIL, ipCheckingEnabled) == 792);

enum : uint32_t { kMediaWired = 1, kMediaWireless = 2, kMediaOther = 3, kMediaNoConnection = 4 };
enum : uint32_t { kVendorIntel = 1, kVendorAtheros = 2, kVendorOther = 3 };

struct SYSTEMTIME {
    uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

// The version of a file (caller-owned).
struct VERSION_INFO {
    uint16_t major, minor, build, revision;
    SYSTEMTIME lastWrite;      // local time
    char16_t companyName[64];  // NUL-terminated, at most 63 characters
    uint16_t reserved;         // 0
};
static_assert(sizeof(VERSION_INFO) == 154);
static_assert(offsetof(VERSION_INFO, lastWrite) == 8);
static_assert(offsetof(VERSION_INFO, companyName) == 24);
static_assert(offsetof(VERSION_INFO, reserved) == 152);

// A module's fixed file version information, in the host's layout: the file version as two
// u32 at bytes 8 and 12, most significant first.
struct FIXED_FILE_VERSION {
    uint32_t signature;  // kFixedFileVersionSignature
    uint32_t structVersion;
    uint32_t fileVersionMs, fileVersionLs;
    uint32_t productVersionMs, productVersionLs;
    uint32_t fileFlagsMask, fileFlags, fileOs, fileType, fileSubtype;
    uint32_t fileDateMs, fileDateLs;
};
static_assert(sizeof(FIXED_FILE_VERSION) == 52);
static_assert(offsetof(FIXED_FILE_VERSION, fileVersionMs) == 8);
static_assert(offsetof(FIXED_FILE_VERSION, fileVersionLs) == 12);
inline constexpr uint32_t kFixedFileVersionSignature = 0xFEEF04BD;
