/*
 * Loads the maker's client library once, at the first request for the API object or the string
 * functions, and serves both from that one module for as long as the static object lives. The
 * logon extension goes its own way: each credential read loads it again into a local module.
 */
#include "chips/atheros/library.h"

#include <mutex>

#include "common/secret_bytes.h"
#include "platform/module/module.h"

namespace vdchip02 {

namespace {

class SystemLibrary final : public ClientLibrary {
public:
    ApiPtr LoadApi() override {
        Load();
        return ApiPtr(load_ ? load_(nullptr) : nullptr);
    }

    const TextFunctions* Text() override {
        Load();
        // All four functions or none, so that a caller holding the table need not check its
        // pointers.
        return text_.init && text_.assign && text_.text && text_.free ? &text_ : nullptr;
    }

    void ReadLogon(std::span<uint8_t, wcapi::kLogonRecordSize> record, CLogFile& log) override {
        platform::Module extension;
        if (platform::Module::load(wcapi::kLogonExtension, extension)) {
            log.Error("failed to load %s.", wcapi::kLogonExtension);
            return;
        }
        const auto entry = reinterpret_cast<wcapi::LogonCredentialsFn>(extension.symbolByOrdinal(wcapi::kLogonOrdinal));
        if (!entry) {
            log.Error("failed to get the logon credentials of %s.", wcapi::kLogonExtension);
            return;
        }
        // Non-zero means success here, the reverse of the client library's operations. On zero the
        // whole record is wiped, so nothing half-written stays in it.
        if (entry(record.data()) != 0) return;
        vdlan::wipeMemory(record.data(), record.size());
        log.Error("%s gave no logon credentials.", wcapi::kLogonExtension);
    }

private:
    void Load() {
        std::call_once(once_, [this] {
            // A failed load leaves the pointers null, and call_once does not run again, so it
            // stays failed until the process ends.
            if (platform::Module::load(wcapi::kClientLibrary, module_)) return;
            load_ = module_.function<wcapi::WcLoadAPIFn>(wcapi::kWcLoadAPI);
            text_.init = module_.function<wcapi::WuStrBaseInitFn>(wcapi::kWuStrBaseInit);
            text_.assign = module_.function<wcapi::WuStrBaseAssignFn>(wcapi::kWuStrBaseAssign);
            text_.text = module_.function<wcapi::WuStrBaseTextFn>(wcapi::kWuStrBaseText);
            text_.free = module_.function<wcapi::WuStrBaseFreeFn>(wcapi::kWuStrBaseFree);
        });
    }

    std::once_flag once_;
    platform::Module module_;
    wcapi::WcLoadAPIFn load_ = nullptr;
    TextFunctions text_{};
};

}  // namespace

ClientLibrary& systemLibrary() {
    static SystemLibrary library;
    return library;
}

}  // namespace vdchip02
