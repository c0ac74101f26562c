#pragma once
// The network management library's exports. Adapter names are braced GUID strings. Null
// pointer arguments give 0xD0010001; most exports answer a status, the queries noted below a
// value. The records are the caller's buffers of their full sizes, except the scan lists,
// which the library allocates and the caller frees.
#include <cstdint>

#include "common/network_exports.h"
#include "common/profile_records.h"
#include "common/settings.h"
#include "device/records.h"
#include "netmgmt/connection_details.h"
#include "netmgmt/export.h"
#include "netmgmt/scan_records.h"
#include "netmgmt/ven_contract.h"

// The profile operations that the common library binds at run time (ActiveProfile,
// ReActiveProfile, AddProfile, RemoveProfile, WriteProfile, ChangeCcxOption, ChangeSso,
// ChangeUtySetting, IsInvalidProfile2) are declared in common/network_exports.h.

// The adapter and its back-end.
VDLANNET_API uint32_t InitializeAdapter(const char* adapter, uint32_t vendor, uint32_t controlMode);
VDLANNET_API uint32_t ReleaseAdapter(const char* adapter, uint32_t vendor);
VDLANNET_API uint32_t ScanAdapter(uint32_t* count, ADAPTER_ENTRY* list);
VDLANNET_API uint32_t GetAdapterInfo(const char* adapter, ADAPTER_DETAIL* detail);
VDLANNET_API uint32_t GetDeviceStatus(const char* adapter, uint32_t* status, uint32_t* problem);
VDLANNET_API uint32_t SetIndicator(const char* adapter, uint32_t on);
VDLANNET_API uint32_t ReloadAdapter(const char* adapter, uint32_t vendor);
VDLANNET_API uint32_t GetVendorNumber(const char* adapter, uint32_t* vendor);
VDLANNET_API uint32_t GetDriverVersion(const char* adapter, VERSION_INFO* version);
VDLANNET_API uint32_t ChangeConfig(uint32_t command, uint32_t size, void* data);

// Scans. The list is allocated by the library and freed by the caller.
VDLANNET_API uint32_t ScanNetwork(const char* adapter, uint32_t countOnly, uint32_t* count, NETWORK_ENTRY** list);
VDLANNET_API uint32_t ScanTargetNetwork(const char* adapter, const char* ssid, uint32_t flag, uint32_t* count,
                                        NETWORK_ENTRY** list);
// Answers 0 to 5.
VDLANNET_API uint32_t ScanTargetDetails(BASICPROFILE_INFO* basic, EAP_INFO* ext);

// Link, status and radio. LinkCheck, RadioCheck and RadioHwCheck answer a state.
VDLANNET_API uint32_t StatusCheck(const char* adapter, STATUS_RECORD* status, IP_INFO* ip);
VDLANNET_API uint32_t LinkCheck(const char* adapter);
VDLANNET_API uint32_t SignalCheck(const char* adapter, int32_t* rssi);
VDLANNET_API uint32_t GetCurrentSsid(char* ssid, uint32_t* adhoc);
VDLANNET_API uint32_t GetCurrentRate(uint32_t* rate);
VDLANNET_API uint32_t RadioCheck(const char* adapter);
VDLANNET_API uint32_t RadioHwCheck(const char* adapter);
VDLANNET_API uint32_t GetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t* supported, uint32_t* current);
VDLANNET_API uint32_t SetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t mode, uint32_t flag);
VDLANNET_API uint32_t RadioChange(uint32_t on);
VDLANNET_API uint32_t Get5gSupportInfo(uint32_t* answer);

// The vendor extras: connection details and the driver's parameters.
VDLANNET_API uint32_t GetConnectionDetails(CONNECTION_DETAILS* details);
VDLANNET_API uint32_t GetAdapterParam(const char* name, uint32_t* size, void* buffer);
VDLANNET_API uint32_t SetAdapterParam(const char* name, uint32_t type, uint32_t size, const void* data);

// Profiles, beside those of common/network_exports.h. IsInvalidProfile answers a flag.
VDLANNET_API uint32_t IsInvalidProfile(uint32_t flags);
VDLANNET_API uint32_t InactiveProfile(const void* unused);
VDLANNET_API uint32_t GetActiveProfileName(char* name);
VDLANNET_API uint32_t ChangeEnableIpSet(uint32_t on);
VDLANNET_API uint32_t GetPacList(uint32_t* count, PAC_ENTRY* entries);

// The adapter's TCP/IP settings.
VDLANNET_API uint32_t GetIpInfo(const char* adapter, uint32_t withDhcp, IP_INFO* ip);
VDLANNET_API uint32_t SetIpInfo(const char* adapter, const IP_INFO* ip);
VDLANNET_API uint32_t UpdateIp(const char* adapter);

// WZC control and the installed components. IsWzcMode, IsWzcRunning, GetWzcLevel (0 to 5),
// CheckVendorInstall, IsSsoInstall and IsSimInstall answer a value.
VDLANNET_API uint32_t IsWzcMode(const char* adapter);
VDLANNET_API uint32_t SetWzcMode(const char* adapter, uint32_t flag);
VDLANNET_API uint32_t StartWzc(const char* adapter);
VDLANNET_API uint32_t IsWzcRunning();
VDLANNET_API uint32_t GetWzcLevel();
VDLANNET_API uint32_t CheckFunction(uint32_t vendorMode);
VDLANNET_API uint32_t CheckVendorInstall(uint32_t vendor);
VDLANNET_API uint32_t IsSsoInstall();
VDLANNET_API uint32_t IsSimInstall();
VDLANNET_API uint32_t SetUserInfo();

// Writes the information report Log/VdInfo.log.
VDLANNET_API uint32_t OutputInfoLog();
