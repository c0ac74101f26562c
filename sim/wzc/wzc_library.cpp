// The machine's WZC library (libwzcsapi.so in the machine's system folder).
//
// It answers for the wireless adapters of the world (hardware.json) in the record layout of
// its own version (hardware.json's "wzc.version"). The preferred lists hold keys, so they are
// kept apart from the air that every process reads: in etc/wzc/preferred.json, a folder and
// file that only the machine's owner may open (the WZC service's account). A caller that may
// not open them gets kErrorAccessDenied, as the service refuses an unprivileged caller.
//
// Every function but the enumeration and the free answers kErrorServerUnavailable while the
// WZCSVC service is not running.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/core/error.h"
#include "platform/core/machine.h"
#include "platform/device/guid.h"
#include "platform/service/service.h"
#include "platform/text/text.h"
#include "platform/wzc/wzcsapi.h"
#include "sim/machine/air.h"
#include "sim/machine/machine.h"
#include "sim/wzc/preferred_lists.h"

#define WZC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using platform::kErrorSuccess;

using wzc::kServiceName;

// The world is read anew on each call, so the layout follows hardware.json as it is then. The
// interface version indexes kLayouts and is capped at 5, so a version of 7, say, gets the same
// layout as 5.
platform::HostError layoutOf(wzc::Layout& out) {
    sim::World world;
    if (const platform::HostError err = sim::readWorld(world)) return err;
    const sim::Version& v = world.hardware.wzc.version;
    out = wzc::kLayouts[std::min<uint32_t>(wzc::interfaceVersion(v.major, v.minor, v.build, v.revision), 5)];
    return kErrorSuccess;
}

// The wireless adapters that WZC serves now.
platform::HostError interfaces(std::vector<const sim::Adapter*>& out, sim::World& world) {
    // The pointers put in out point into world.hardware.adapters, so the caller's world must
    // outlive the list and must not be read again while the list is in use.
    out.clear();
    if (const platform::HostError err = sim::readWorld(world)) return err;
    for (const auto& a : world.hardware.adapters)
        if (a.wireless && world.present(a)) out.push_back(&a);
    return kErrorSuccess;
}

std::string keyOf(const void* entry) {
    const char16_t* key = nullptr;
    std::memcpy(&key, static_cast<const uint8_t*>(entry) + wzc::kEntryKey, sizeof key);
    if (!key) return {};
    return platform::toUpper(platform::toUtf8(key));
}

// An interface that WZC serves, by its key; null when none.
const sim::Adapter* interfaceOf(const void* entry, sim::World& world, platform::HostError& err) {
    std::vector<const sim::Adapter*> list;
    if ((err = interfaces(list, world))) return nullptr;
    const std::string key = keyOf(entry);
    for (const auto* a : list)
        if (platform::isBracedGuid(key) && platform::equalNoCase(a->guid, key)) return a;
    // A key that is no braced GUID ends here too, with the same answer as a well-formed GUID that
    // no present wireless adapter has.
    err = platform::kErrorFileNotFound;
    return nullptr;
}

template <class T>
void put(void* entry, size_t offset, const T& value) {
    std::memcpy(static_cast<uint8_t*>(entry) + offset, &value, sizeof value);
}
template <class T>
T get(const void* entry, size_t offset) {
    T value{};
    std::memcpy(&value, static_cast<const uint8_t*>(entry) + offset, sizeof value);
    return value;
}

// What a call on one interface starts with: the service, the layout, the interface.
struct Call {
    wzc::Layout layout{};
    sim::World world;
    // Points into the world above, so a copied Call would still point at the first one's world;
    // keep it in one place for the length of the call.
    const sim::Adapter* adapter = nullptr;

    platform::HostError begin(const char16_t* server, const void* entry) {
        // The server must be null. This check comes before the service is asked, so bad arguments
        // get kErrorInvalidParameter even while it is stopped. After success adapter is not null.
        if (server || !entry) return platform::kErrorInvalidParameter;
        if (!platform::service::isServiceRunning(kServiceName))
            return platform::HostError{wzc::kErrorServerUnavailable};
        if (const platform::HostError err = layoutOf(layout)) return err;
        platform::HostError err = kErrorSuccess;
        adapter = interfaceOf(entry, world, err);
        return err;
    }
};

// Allocates with calloc because WZCDeleteIntfObj releases the text with free. The extra zeroed
// unit is the terminator: "abc" takes four units, 8 bytes. Null comes back when memory runs out.
char16_t* wideCopy(std::string_view text) {
    const std::u16string wide = platform::toUtf16(text);
    auto* out = static_cast<char16_t*>(std::calloc(wide.size() + 1, sizeof(char16_t)));
    if (out) std::memcpy(out, wide.data(), wide.size() * sizeof(char16_t));
    return out;
}

}  // namespace

// The table is written only on success. Its keys and their strings share one allocation, so the
// single pointer in table->keys releases everything and no guid may be freed alone.
WZC_EXPORT uint32_t WZCEnumInterfaces(const char16_t* server, wzc::KeyTable* table) {
    if (server || !table) return platform::kErrorInvalidParameter.code();
    if (!platform::service::isServiceRunning(kServiceName))
        return (platform::HostError{wzc::kErrorServerUnavailable}).code();
    sim::World world;
    std::vector<const sim::Adapter*> list;
    if (const platform::HostError err = interfaces(list, world)) return err.code();
    // One block: the key array, then the wide strings it points at.
    const size_t keysSize = list.size() * sizeof(wzc::KeyEntry);
    // A braced GUID is 38 characters and the 39th unit is the terminator, so each string takes 78
    // bytes. With two adapters the strings start at keysSize and keysSize + 78.
    const size_t stringSize = 39 * sizeof(char16_t);
    // The extra byte keeps the size above zero when there is no adapter; a zero-sized calloc may
    // return null, which would read as out of memory.
    auto* block = static_cast<uint8_t*>(std::calloc(1, keysSize + list.size() * stringSize + 1));
    if (!block) return platform::kErrorNotEnoughMemory.code();
    auto* keys = reinterpret_cast<wzc::KeyEntry*>(block);
    for (size_t i = 0; i < list.size(); ++i) {
        auto* text = reinterpret_cast<char16_t*>(block + keysSize + i * stringSize);
        const std::u16string wide = platform::toUtf16(list[i]->guid);
        std::memcpy(text, wide.data(), std::min<size_t>(wide.size(), 38) * sizeof(char16_t));
        keys[i].guid = text;
    }
    table->count = uint32_t(list.size());
    table->reserved = 0;
    table->keys = keys;
    return kErrorSuccess.code();
}

WZC_EXPORT uint32_t WZCQueryInterface(const char16_t* server, uint32_t inFlags, void* entry, uint32_t* outFlags) {
    Call call;
    if (const platform::HostError err = call.begin(server, entry)) return err.code();
    const wzc::Layout& layout = call.layout;
    const sim::Adapter* adapter = call.adapter;
    if (inFlags == wzc::kFieldAll && call.world.hardware.wzc.refusesFullQuery)
        return platform::kErrorInvalidParameter.code();

    uint32_t filled = 0;
    if (inFlags & wzc::kFieldControlFlags) {
        put<uint32_t>(entry, wzc::kEntryControlFlags, wzc::kControlsAdapter);
        filled |= wzc::kFieldControlFlags;
    }
    // These two are filled only for the exact full mask, and filled gets no bit for them. The
    // media state is 0 when linked and 1 when not.
    if (inFlags == wzc::kFieldAll) {
        put<char16_t*>(entry, wzc::kEntryDescription, wideCopy(adapter->description));
        put<uint32_t>(entry, wzc::kEntryMediaState, sim::linkOf(call.world, *adapter).connected() ? 0 : 1);
    }
    if (inFlags & wzc::kFieldPreferred) {
        const wzc::PreferredStore store(false);
        if (store.status()) return store.status().code();
        const std::vector<wzc::ConfigHead> configs = store.list(adapter->guid);
        // An empty list still gets a block holding just the head with count 0, so the entry's
        // pointer is not null after a successful preferred query.
        const size_t size = sizeof(wzc::ListHead) + configs.size() * layout.configSize;
        auto* block = static_cast<uint8_t*>(std::calloc(1, size));
        if (!block) return platform::kErrorNotEnoughMemory.code();
        const wzc::ListHead head{uint32_t(configs.size()), 0};
        std::memcpy(block, &head, sizeof head);
        for (size_t i = 0; i < configs.size(); ++i) {
            wzc::ConfigHead config = configs[i];
            // Records are spaced by the layout's configSize, which must be at least
            // sizeof(ConfigHead). The length carries that stride, which WZCSetInterface checks,
            // and the bytes after the copied head stay zero from calloc.
            config.length = layout.configSize;
            std::memcpy(block + sizeof head + i * layout.configSize, &config, sizeof config);
        }
        put<uint8_t*>(entry, layout.listOffset, block);
        put<uint32_t>(entry, layout.listOffset + wzc::kListPointerSize, uint32_t(size));
        filled |= wzc::kFieldPreferred;
    }
    if (outFlags) *outFlags = filled;
    return kErrorSuccess.code();
}

// Replaces the interface's preferred list (kFieldPreferred) with the entry's.
WZC_EXPORT uint32_t WZCSetInterface(const char16_t* server, uint32_t inFlags, void* entry, uint32_t* outFlags) {
    Call call;
    if (const platform::HostError err = call.begin(server, entry)) return err.code();
    const wzc::Layout& layout = call.layout;
    const sim::Adapter* adapter = call.adapter;
    uint32_t done = 0;
    if (inFlags & wzc::kFieldPreferred) {
        const auto* block = get<const uint8_t*>(entry, layout.listOffset);
        const uint32_t size = get<uint32_t>(entry, layout.listOffset + wzc::kListPointerSize);
        std::vector<wzc::ConfigHead> configs;
        // A null list pointer counts as an empty list: the stored list is replaced by nothing and
        // the size field is ignored.
        if (block) {
            // Must come before the subtraction below, which is unsigned and would wrap for a block
            // shorter than the head.
            if (size < sizeof(wzc::ListHead)) return platform::kErrorInvalidParameter.code();
            wzc::ListHead head{};
            std::memcpy(&head, block, sizeof head);
            // Dividing avoids the overflow that count * configSize could have. With room for two
            // whole records after the head, a count of 3 is refused; spare bytes at the end are
            // accepted.
            if (head.count > (size - sizeof head) / layout.configSize) return platform::kErrorInvalidParameter.code();
            for (uint32_t i = 0; i < head.count; ++i) {
                wzc::ConfigHead config{};
                std::memcpy(&config, block + sizeof head + size_t(i) * layout.configSize, sizeof config);
                // One bad record refuses the whole list, and as the store is opened only after
                // this loop, the stored list then stays unchanged.
                if (config.length != layout.configSize || config.ssidLength > 32 || config.keyLength > 32)
                    return platform::kErrorInvalidParameter.code();
                configs.push_back(config);
            }
        }
        wzc::PreferredStore store(true);
        if (store.status()) return store.status().code();
        if (const platform::HostError err = store.replace(adapter->guid, configs)) return err.code();
        done |= wzc::kFieldPreferred;
    }
    if (outFlags) *outFlags = done;
    return kErrorSuccess.code();
}

// Checks the call as the others do but starts no scan; success means only that the interface was
// found, and no field is reported as done.
WZC_EXPORT uint32_t WZCRefreshInterface(const char16_t* server, uint32_t, void* entry, uint32_t* outFlags) {
    Call call;
    if (const platform::HostError err = call.begin(server, entry)) return err.code();
    if (outFlags) *outFlags = 0;
    return kErrorSuccess.code();
}

// Frees what a query put into the entry, for the layout of this library's version.
WZC_EXPORT void WZCDeleteIntfObj(void* entry) {
    if (!entry) return;
    wzc::Layout layout{};
    // The layout gives the list's offset; if it can't be read, nothing is freed and the entry
    // keeps its pointers. The service is not asked, so freeing works while it is stopped.
    if (layoutOf(layout)) return;
    std::free(get<char16_t*>(entry, wzc::kEntryDescription));
    // Nulling each pointer lets a second call on the same entry pass, since free accepts null.
    put<char16_t*>(entry, wzc::kEntryDescription, nullptr);
    std::free(get<uint8_t*>(entry, layout.listOffset));
    put<uint8_t*>(entry, layout.listOffset, nullptr);
    put<uint32_t>(entry, layout.listOffset + wzc::kListPointerSize, 0);
}

// The four EAPOL calls refuse whatever the arguments and the service's state, and write nothing
// through their pointers.
WZC_EXPORT uint32_t WZCEapolGetCustomAuthData(const char16_t*, const char16_t*, uint32_t, uint32_t, const uint8_t*,
                                              uint8_t*, uint32_t*) {
    return platform::kErrorNotSupported.code();
}
WZC_EXPORT uint32_t WZCEapolSetCustomAuthData(const char16_t*, const char16_t*, uint32_t, uint32_t, const uint8_t*,
                                              uint8_t*, uint32_t*) {
    return platform::kErrorNotSupported.code();
}
WZC_EXPORT uint32_t WZCEapolGetInterfaceParams(const char16_t*, void*) { return platform::kErrorNotSupported.code(); }
WZC_EXPORT uint32_t WZCEapolSetInterfaceParams(const char16_t*, void*) { return platform::kErrorNotSupported.code(); }
