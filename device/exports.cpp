// The doors of the device library's adapter exports: check the arguments, do the work in
// adapters.cpp, answer the status.
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string_view>

#include "device/adapters.h"
#include "device/vdlandev.h"
#include "platform/core/error.h"
#include "platform/device/device.h"
#include "platform/module/module.h"
#include "platform/process/process.h"
#include "platform/text/text.h"

using platform::device::Scope;

namespace {

// The name field of an entry, or the GUID string that callers pass in its place: its text up
// to the first NUL within the 40 bytes of a name.
std::string_view nameOf(const ADAPTER_ENTRY* entry) {
    // A braced GUID has 38 characters, so with its NUL it takes 39 bytes and ends inside the
    // 40-byte field. This is what lets a bare GUID string stand in for an entry; only the name may
    // be read from such an argument, never vendorType.
    return platform::fieldText(std::span(entry->name, sizeof entry->name));
}

// The handle is turned into a path through the loader's link map. The main program has an empty
// name there, so an empty name, like a null handle or a failed query, falls back to the program's
// own path.
std::filesystem::path moduleFile(void* module) {
    if (!module) return platform::programPath();
    link_map* map = nullptr;
    if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name)
        return platform::programPath();
    return map->l_name;
}

// Any address inside this library would do for dladdr; an exported function is used because it
// surely lies here. The path is empty when the loader cannot place it.
std::filesystem::path ownFolder() {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&GetModuleFileVersion), &info) || !info.dli_fname) return {};
    return std::filesystem::path(info.dli_fname).parent_path();
}

// The system's own files carry the product's version; where the machine's description
// names a file's version, that one counts.
constexpr uint16_t kProductVersion[4] = {VDLANDEV_PRODUCT_VERSION};

}  // namespace

extern "C" {

VDLANDEV_API uint32_t GetAdapterList(uint32_t type, uint32_t* count, ADAPTER_ENTRY* entries) {
    // A count of 0 may come with null entries, and the list call then gets null even if the caller
    // passed an array.
    if (!count || (*count && !entries)) return vdlan::kErrBadArgument;
    return vdlandev::listAdapters(type, Scope::Present, *count, *count ? entries : nullptr);
}

VDLANDEV_API uint32_t GetAdapterDetail(const char* name, ADAPTER_DETAIL* detail) {
    if (!name || !detail) return vdlan::kErrBadArgument;
    return vdlandev::readConnection(name, *detail) ? vdlan::kSuccess : vdlan::kErrRegOpen;
}

VDLANDEV_API uint32_t SetAdapterEnable(const ADAPTER_ENTRY* entry, uint32_t enable) {
    if (!entry) return vdlan::kErrBadArgument;
    return vdlandev::setAdapterEnabled(nameOf(entry), enable != 0);
}

VDLANDEV_API uint32_t GetVerInfoByGuid(const char* name, VERSION_INFO* info) {
    if (!name || !info) return vdlan::kErrBadArgument;
    const auto file = vdlandev::driverFileOf(name);
    // An adapter without a driver file still answers success, with info left as the caller passed
    // it.
    if (!file) return vdlan::kSuccess;
    return vdlandev::readVersion(*file, *info);
}

VDLANDEV_API uint32_t GetVerInfoByFile(const char* path, VERSION_INFO* info) {
    if (!path || !info) return vdlan::kSuccess;
    // Cleared before the read, so a caller does not find old contents in the record even when the
    // read fails.
    std::memset(info, 0, sizeof *info);
    return vdlandev::readVersion(path, *info);
}

VDLANDEV_API uint32_t SetAdapterIndicator(const char* name, uint32_t show) {
    if (!name) return vdlan::kErrBadArgument;
    return vdlandev::setIndicator(name, show);
}

VDLANDEV_API uint32_t GetVendoerInfo(const ADAPTER_ENTRY* entry, uint32_t* vendorType, uint32_t* flags) {
    if (!entry || !vendorType || !flags) return vdlan::kErrBadArgument;
    return vdlandev::vendorInfo(nameOf(entry), Scope::Present, *vendorType, *flags);
}

VDLANDEV_API uint32_t ReloadAdapterDriver(const char* name) {
    if (!name) return vdlan::kErrBadArgument;
    return vdlandev::reloadDriver(name);
}

// Only the signature, the structure version and the four version words are written; the other
// fields keep what the caller put there. When 1 is returned, out is untouched.
VDLANDEV_API uint32_t GetModuleFileVersion(void* module, FIXED_FILE_VERSION* out) {
    if (!out) return vdlan::kErrBadArgument;
    const std::filesystem::path file = moduleFile(module);
    platform::device::FileVersion v;
    uint16_t words[4] = {};
    if (platform::device::fileVersion(file, v) == platform::kErrorSuccess) {
        words[0] = v.major, words[1] = v.minor, words[2] = v.build, words[3] = v.revision;
    } else if (file.parent_path() == platform::programFolder() || file.parent_path() == ownFolder()) {
        // A file without a readable version gets the product's version if it lies beside the
        // program or this library; elsewhere it has none.
        std::memcpy(words, kProductVersion, sizeof words);
    } else {
        return 1;
    }
    out->signature = kFixedFileVersionSignature;
    out->structVersion = 0x00010000;
    // Two 16-bit parts share each word, the first in the upper half: 5.1.2600.3 becomes 0x00050001
    // and 0x0A280003.
    out->fileVersionMs = out->productVersionMs = uint32_t(words[0]) << 16 | words[1];
    out->fileVersionLs = out->productVersionLs = uint32_t(words[2]) << 16 | words[3];
    return vdlan::kSuccess;
}

// Linux has no ordinals: the network library binds these by number through this table.
VDLANDEV_API extern const platform::OrdinalEntry vd_ordinal_table[];
// The extern declaration above gives this const array external linkage, which its definition alone
// would not. Numbers are the binding contract, so an entry must keep its number; the row with 0
// and null ends the table.
const platform::OrdinalEntry vd_ordinal_table[] = {
    {1, "GetAdapterList"},
    {2, "GetAdapterDetail"},
    {3, "SetAdapterEnable"},
    {4, "GetVerInfoByGuid"},
    {5, "GetVerInfoByFile"},
    {6, "SetAdapterIndicator"},
    {7, "GetVendoerInfo"},
    {8, "IsAthInstalled"},
    {9, "ReloadAdapterDriver"},
    {10, "DisableWlan"},
    {11, "GetModuleFileVersion"},
    {12, "DisableWlan2"},
    {13, "EnableInAth"},
    {14, "GetIntelType"},
    {15, "IsExecuteVDMain"},
    {16, "GetVendorDevice"},
    {17, "SaveInfo"},
    {18, "RestoreInfo"},
    {19, "SaveWzcProfile"},
    {20, "GetDeviceID"},
    {0, nullptr},
};

}  // extern "C"
