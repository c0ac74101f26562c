#pragma once
// The interface of the machine's WZC library (system/libwzcsapi.so, loaded as "wzcsapi.dll")
// as its callers bind it by name: the functions, the records they exchange, and how the
// records changed between the library's versions.
//
// Records are little-endian with 32-bit fields at fixed offsets; where a 32-bit build held a
// pointer, this build holds a 64-bit one at the same offset (read and written with memcpy,
// as some of those offsets are not 8-aligned). Each pointer comes with a byte length, so a
// caller never reads past what the library handed out.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace wzc {

// The service, its registry keys and the interface flag by which WZC controls an adapter
// (ControlFlags of the adapter's interface value, and of a queried interface entry).
inline constexpr std::string_view kServiceName = "WZCSVC";
inline constexpr std::string_view kParametersKey = "SOFTWARE\\Microsoft\\WZCSVC\\Parameters";
inline constexpr std::string_view kInterfacesKey = "SOFTWARE\\Microsoft\\WZCSVC\\Parameters\\Interfaces";
inline constexpr uint32_t kControlsAdapter = 0x8000;

// The interface versions by the library's file version; 0 for a file that is not one.
//   5.1.2600: revision up to 1105 -> 1, to 1180 -> 2, to 2054 -> 3, to 2589 -> 4, from 2590 -> 5.
//   5.2.3790: revision below 1830 -> 2, from 1830 -> 4.
constexpr uint32_t interfaceVersion(uint16_t major, uint16_t minor, uint16_t build, uint16_t revision) {
    if (major != 5) return 0;
    if (minor == 1 && build == 2600) {
        if (revision <= 1105) return 1;
        if (revision <= 1180) return 2;
        if (revision <= 2054) return 3;
        if (revision <= 2589) return 4;
        return 5;
    }
    if (minor == 2 && build == 3790) return revision < 1830 ? 2 : 4;
    return 0;
}

// A network configuration: these fields, then zeroes to the version's configuration size.
struct ConfigHead {
    uint32_t length;        // the version's configuration size
    uint32_t controlFlags;  // kConfigHexKey, kConfigManual
    uint8_t macAddress[6];
    uint8_t reserved[2];
    uint32_t ssidLength;
    uint8_t ssid[32];
    uint32_t privacy;  // NDIS encryption-status numbering
    int32_t rssi;
    uint32_t networkTypeInUse;
    uint8_t configuration[32];
    uint32_t infrastructureMode;  // 0 ad hoc, 1 infrastructure
    uint8_t supportedRates[8];
    uint32_t keyIndex;
    uint32_t keyLength;
    uint8_t keyMaterial[32];
    uint32_t authenticationMode;
};
static_assert(sizeof(ConfigHead) == 152);
static_assert(offsetof(ConfigHead, ssidLength) == 16);
static_assert(offsetof(ConfigHead, ssid) == 20);
static_assert(offsetof(ConfigHead, privacy) == 52);
static_assert(offsetof(ConfigHead, infrastructureMode) == 96);
static_assert(offsetof(ConfigHead, keyIndex) == 108);
static_assert(offsetof(ConfigHead, keyLength) == 112);
static_assert(offsetof(ConfigHead, keyMaterial) == 116);
static_assert(offsetof(ConfigHead, authenticationMode) == 148);

enum : uint32_t {
    kConfigHexKey = 0x2,    // the key material is shown as hex digits
    kConfigManual = 0x100,  // not applied automatically
};

// The preferred list: {u32 count; u32 index;} then count configurations.
struct ListHead {
    uint32_t count;
    uint32_t index;
};
static_assert(sizeof(ListHead) == 8);

// An interface entry. Fixed part, then at the version's list offset the preferred list:
// a pointer (8 bytes) and its length in bytes (u32). The rest of the entry is zero.
inline constexpr size_t kEntryKey = 0;          // const char16_t*: the adapter's GUID, wide
inline constexpr size_t kEntryDescription = 8;  // const char16_t*
inline constexpr size_t kEntryMediaState = 16;
inline constexpr size_t kEntryControlFlags = 20;  // the interface's control flags
inline constexpr size_t kListPointerSize = 8;

struct Layout {
    uint32_t configSize;
    uint32_t entrySize;
    uint32_t listOffset;  // of the preferred list's pointer; its length follows the pointer
};
// By interface version; versions 0 and 1 have no layout of their own here.
inline constexpr Layout kLayouts[6] = {
    {160, 80, 64}, {160, 80, 64}, {160, 80, 64}, {160, 80, 68}, {712, 88, 76}, {712, 96, 84},
};
static_assert(kLayouts[5].listOffset + kListPointerSize + 4 <= kLayouts[5].entrySize);
static_assert(kLayouts[2].listOffset + kListPointerSize + 4 <= kLayouts[2].entrySize);

// Fields of a query or set (in and out flags).
enum : uint32_t {
    kFieldControlFlags = 0x00008000,
    kFieldPreferred = 0x00040000,
    kFieldAll = 0xFFFFFFFF,
};

// What the enumeration hands out: one malloc'ed block that the caller frees with free().
struct KeyEntry {
    const char16_t* guid;
};
struct KeyTable {
    uint32_t count;
    uint32_t reserved;
    KeyEntry* keys;
};
static_assert(sizeof(KeyTable) == 16);

// Answers besides the host's error numbers.
inline constexpr uint32_t kErrorServerUnavailable = 1722;  // the WZC service is not running

// The functions, by name. server is always null (this machine).
using EnumInterfacesFn = uint32_t (*)(const char16_t* server, KeyTable* table);
// entry: the version's entry size, key set by the caller. Allocations it makes are freed by
// DeleteIntfObj.
using QueryInterfaceFn = uint32_t (*)(const char16_t* server, uint32_t inFlags, void* entry, uint32_t* outFlags);
using SetInterfaceFn = uint32_t (*)(const char16_t* server, uint32_t inFlags, void* entry, uint32_t* outFlags);
using RefreshInterfaceFn = uint32_t (*)(const char16_t* server, uint32_t inFlags, void* entry, uint32_t* outFlags);
using DeleteIntfObjFn = void (*)(void* entry);
// The 802.1X functions of the library; the system binds them and never calls them.
using EapolCustomAuthDataFn = uint32_t (*)(const char16_t* server, const char16_t* guid, uint32_t eapType,
                                           uint32_t ssidLength, const uint8_t* ssid, uint8_t* data, uint32_t* size);
using EapolInterfaceParamsFn = uint32_t (*)(const char16_t* server, void* params);

}  // namespace wzc
