/*
 * Calls the functions of vdlandev.dll by ordinal and gives the process one shared object for doing
 * so. A method asks bind() for its function, which loads the module if it is not yet loaded, and
 * then passes its arguments on or answers kErrLoadLibrary. installed() holds the shared object:
 * deviceLibrary() fills it when it is empty and setDeviceLibrary() replaces it.
 */
#include "netmgmt/device_library.h"

#include <cstring>

#include "common/status_codes.h"
#include "device/vdlandev.h"
#include "platform/text/text.h"

namespace vdlan {

namespace {

// The ordinals' functions, typed by their declarations.
using GetAdapterListFn = decltype(&::GetAdapterList);
using GetAdapterDetailFn = decltype(&::GetAdapterDetail);
using SetAdapterEnableFn = decltype(&::SetAdapterEnable);
using GetVerInfoByGuidFn = decltype(&::GetVerInfoByGuid);
using GetVerInfoByFileFn = decltype(&::GetVerInfoByFile);
using SetAdapterIndicatorFn = decltype(&::SetAdapterIndicator);
using GetVendoerInfoFn = decltype(&::GetVendoerInfo);
using ReloadDriverFn = decltype(&::ReloadAdapterDriver);
using GetModuleVersionFn = decltype(&::GetModuleFileVersion);

// vdlandev, loaded on first use and kept while the process runs.
class LoadedDeviceLibrary final : public DeviceLibrary {
public:
    // kErrLoadLibrary covers two cases that the caller cannot tell apart: the library did not
    // load, or it has no function under this ordinal.
    uint32_t GetAdapterList(uint32_t type, uint32_t* count, ADAPTER_ENTRY* entries) override {
        auto fn = bind<GetAdapterListFn>(1);
        return fn ? fn(type, count, entries) : kErrLoadLibrary;
    }
    uint32_t GetAdapterDetail(const char* adapter, ADAPTER_DETAIL* detail) override {
        auto fn = bind<GetAdapterDetailFn>(2);
        return fn ? fn(adapter, detail) : kErrLoadLibrary;
    }
    // The entry is a local copy, so the pointer passed on is good for the duration of the call and
    // no longer.
    uint32_t SetAdapterEnable(const char* adapter, uint32_t enable) override {
        auto fn = bind<SetAdapterEnableFn>(3);
        const ADAPTER_ENTRY entry = entryOf(adapter);
        return fn ? fn(&entry, enable) : kErrLoadLibrary;
    }
    uint32_t GetVerInfoByGuid(const char* adapter, VERSION_INFO* info) override {
        auto fn = bind<GetVerInfoByGuidFn>(4);
        return fn ? fn(adapter, info) : kErrLoadLibrary;
    }
    uint32_t GetVerInfoByFile(const char* path, VERSION_INFO* info) override {
        auto fn = bind<GetVerInfoByFileFn>(5);
        return fn ? fn(path, info) : kErrLoadLibrary;
    }
    uint32_t SetAdapterIndicator(const char* adapter, uint32_t show) override {
        auto fn = bind<SetAdapterIndicatorFn>(6);
        return fn ? fn(adapter, show) : kErrLoadLibrary;
    }
    uint32_t GetVendoerInfo(const char* adapter, uint32_t* vendorType, uint32_t* flags) override {
        auto fn = bind<GetVendoerInfoFn>(7);
        const ADAPTER_ENTRY entry = entryOf(adapter);
        return fn ? fn(&entry, vendorType, flags) : kErrLoadLibrary;
    }
    // The ordinals are the library's own numbering and have gaps: 8 and 10 are not bound here, so
    // a number must not be derived from a method's position.
    uint32_t ReloadDriver(const char* adapter) override {
        auto fn = bind<ReloadDriverFn>(9);
        return fn ? fn(adapter) : kErrLoadLibrary;
    }
    uint32_t GetModuleVersion(void* module, FIXED_FILE_VERSION* version) override {
        auto fn = bind<GetModuleVersionFn>(11);
        return fn ? fn(module, version) : kErrLoadLibrary;
    }

private:
    // The ordinal is the sole link between Fn and the function found. Nothing checks the cast, so
    // a wrong number would call a function through the wrong signature. The pointer is looked up
    // for each call and not stored, and while module_ is not valid each call tries the load again.
    template <class Fn>
    Fn bind(uint32_t ordinal) {
        // A library that does not load binds no function, which the caller reports.
        if (!module_.valid()) static_cast<void>(platform::Module::load("vdlandev.dll", module_));
        return reinterpret_cast<Fn>(module_.symbolByOrdinal(ordinal));
    }
    // The device library takes an adapter entry where it reads only the name; it gets a
    // whole entry, so it never reads past the caller's string.
    static ADAPTER_ENTRY entryOf(const char* adapter) {
        // The fields other than the name stay zero, and a null adapter gives an entry with an
        // empty name.
        ADAPTER_ENTRY entry{};
        if (adapter) platform::copyToField(entry.name, adapter);
        return entry;
    }

    platform::Module module_;
};

std::unique_ptr<DeviceLibrary>& installed() {
    static std::unique_ptr<DeviceLibrary> library;
    return library;
}

}  // namespace

// The reference must not be kept across setDeviceLibrary(), which destroys the object it names.
DeviceLibrary& deviceLibrary() {
    auto& library = installed();
    if (!library) library = std::make_unique<LoadedDeviceLibrary>();
    return *library;
}

void setDeviceLibrary(std::unique_ptr<DeviceLibrary> replacement) { installed() = std::move(replacement); }

}  // namespace vdlan
