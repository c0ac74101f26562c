#pragma once
// The functions of the device library vdlandev that this library uses, bound by ordinal
// on first use. Behind an interface so that a test can answer them itself.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/module/module.h"

// TODO(merge device): these three records move to the device library's header.
struct ADAPTER_ENTRY {
    char name[40];        // the adapter's GUID string in braces
    uint32_t vendorType;  // 1 Intel, 2 Atheros, 3 other
};
static_assert(sizeof(ADAPTER_ENTRY) == 44);

struct ADAPTER_DETAIL {
    uint32_t mediaType;  // 1 wired, 2 wireless, 3 other, 4 no connection key
    uint32_t present;
    char deviceDescription[257];
    char connectionName[257];
    uint8_t macAddress[6];
    char pnpInstanceId[260];
    uint32_t showIcon;
    uint32_t ipCheckingEnabled;
};
static_assert(sizeof(ADAPTER_DETAIL) == 796);
static_assert(offsetof(ADAPTER_DETAIL, connectionName) == 265);
static_assert(offsetof(ADAPTER_DETAIL, macAddress) == 522);
static_assert(offsetof(ADAPTER_DETAIL, pnpInstanceId) == 528);
static_assert(offsetof(ADAPTER_DETAIL, showIcon) == 788);

struct VERSION_INFO {
    uint16_t major, minor, build, revision;
    uint16_t lastWrite[8];  // SYSTEMTIME, local time
    char16_t companyName[64];
    uint16_t reserved;
};
static_assert(sizeof(VERSION_INFO) == 154);
static_assert(offsetof(VERSION_INFO, companyName) == 24);

namespace vdlan {

class DeviceLibrary {
public:
    virtual ~DeviceLibrary() = default;
    virtual uint32_t GetAdapterList(uint32_t type, uint32_t* count, ADAPTER_ENTRY* entries) = 0;      // 1
    virtual uint32_t GetAdapterDetail(const char* adapter, ADAPTER_DETAIL* detail) = 0;               // 2
    virtual uint32_t SetAdapterEnable(const char* adapter, uint32_t enable) = 0;                      // 3
    virtual uint32_t GetVerInfoByGuid(const char* adapter, VERSION_INFO* info) = 0;                   // 4
    virtual uint32_t GetVerInfoByFile(const char* path, VERSION_INFO* info) = 0;                      // 5
    virtual uint32_t SetAdapterIndicator(const char* adapter, uint32_t show) = 0;                     // 6
    virtual uint32_t GetVendoerInfo(const char* adapter, uint32_t* vendorType, uint32_t* flags) = 0;  // 7
    virtual uint32_t ReloadDriver(const char* adapter) = 0;                                           // 9
    virtual uint32_t GetModuleVersion(void* module, uint8_t* buffer52) = 0;                           // 11
};

// The library in use: vdlandev, unless a test installed another.
DeviceLibrary& deviceLibrary();
// Replaces it for the process; null puts vdlandev back.
void setDeviceLibrary(std::unique_ptr<DeviceLibrary> replacement);

}  // namespace vdlan
