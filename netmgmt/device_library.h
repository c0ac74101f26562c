#pragma once
// The functions of the device library vdlandev that this library uses, bound by ordinal
// on first use. Behind an interface so that a test can answer them itself.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/module/module.h"

#include "device/records.h"

namespace vdlan {

class DeviceLibrary {
public:
    virtual ~DeviceLibrary() = default;
    [[nodiscard]] virtual uint32_t GetAdapterList(uint32_t type, uint32_t* count, ADAPTER_ENTRY* entries) = 0;      // 1
    [[nodiscard]] virtual uint32_t GetAdapterDetail(const char* adapter, ADAPTER_DETAIL* detail) = 0;               // 2
    [[nodiscard]] virtual uint32_t SetAdapterEnable(const char* adapter, uint32_t enable) = 0;                      // 3
    [[nodiscard]] virtual uint32_t GetVerInfoByGuid(const char* adapter, VERSION_INFO* info) = 0;                   // 4
    [[nodiscard]] virtual uint32_t GetVerInfoByFile(const char* path, VERSION_INFO* info) = 0;                      // 5
    [[nodiscard]] virtual uint32_t SetAdapterIndicator(const char* adapter, uint32_t show) = 0;                     // 6
    [[nodiscard]] virtual uint32_t GetVendoerInfo(const char* adapter, uint32_t* vendorType, uint32_t* flags) = 0;  // 7
    [[nodiscard]] virtual uint32_t ReloadDriver(const char* adapter) = 0;                                           // 9
    [[nodiscard]] virtual uint32_t GetModuleVersion(void* module, FIXED_FILE_VERSION* version) = 0;  // 11
};

// The library in use: vdlandev, unless a test installed another.
DeviceLibrary& deviceLibrary();
// Replaces it for the process; null puts vdlandev back.
void setDeviceLibrary(std::unique_ptr<DeviceLibrary> replacement);

}  // namespace vdlan
