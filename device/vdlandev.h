#pragma once
// The device library's exports. Adapter names are braced GUID strings; a name that is not
// one names no adapter. Null pointer arguments give 0xD0010001 unless stated otherwise.
#include <cstdint>

#include "device/export.h"
#include "device/records.h"

extern "C" {

// Adapters (bound by ordinal by the network library: 1 to 7, 9 and 11).
VDLANDEV_API uint32_t GetAdapterList(uint32_t type, uint32_t* count, ADAPTER_ENTRY* entries);
VDLANDEV_API uint32_t GetAdapterDetail(const char* name, ADAPTER_DETAIL* detail);
// entry: an ADAPTER_ENTRY, or the adapter's GUID string where its name stands.
VDLANDEV_API uint32_t SetAdapterEnable(const ADAPTER_ENTRY* entry, uint32_t enable);
VDLANDEV_API uint32_t GetVerInfoByGuid(const char* name, VERSION_INFO* info);
// 0 without reading when an argument is null.
VDLANDEV_API uint32_t GetVerInfoByFile(const char* path, VERSION_INFO* info);
VDLANDEV_API uint32_t SetAdapterIndicator(const char* name, uint32_t show);
VDLANDEV_API uint32_t GetVendoerInfo(const ADAPTER_ENTRY* entry, uint32_t* vendorType, uint32_t* flags);
// Disables and enables the adapter's device again: 0 or a status.
VDLANDEV_API uint32_t ReloadAdapterDriver(const char* name);
// The fixed file version of a loaded module (a handle of the host's loader; null: the running
// program) into a zeroed record: 0, or 1 when the module's file carries no version.
VDLANDEV_API uint32_t GetModuleFileVersion(void* module, FIXED_FILE_VERSION* out);

// Adapter control and recovery, by name.
VDLANDEV_API uint32_t IsAthInstalled();
VDLANDEV_API uint32_t DisableWlan();
VDLANDEV_API uint32_t DisableWlan2();
VDLANDEV_API uint32_t EnableInAth();
VDLANDEV_API uint32_t GetIntelType();
VDLANDEV_API uint32_t IsExecuteVDMain(uint32_t terminate);
VDLANDEV_API uint32_t GetVendorDevice(char16_t* vendorText, char16_t* versionText);
VDLANDEV_API uint32_t SaveInfo();
VDLANDEV_API uint32_t RestoreInfo();
VDLANDEV_API uint32_t SaveWzcProfile();
VDLANDEV_API uint32_t GetDeviceID(char16_t* idText);

}  // extern "C"
