// The library's start and end, and its binding of the network management library.
#include <mutex>

#include "common/library.h"
#include "common/library_state.h"
#include "common/network_library.h"
#include "common/silent_import_log.h"
#include "platform/core/error.h"
#include "platform/core/immortal.h"
#include "platform/module/module.h"

namespace vdlan {

namespace {

// The loaded library as the binding of every call into it.
class ModuleBinding final : public NetworkBinding {
public:
    void* find(const char* name) override {
        std::lock_guard guard(lock_);
        if (!module_) {
            platform::setLastError(platform::kErrorInvalidHandle);
            return nullptr;
        }
        return module_.symbol(name);
    }
    platform::HostError load() {
        std::lock_guard guard(lock_);
        if (module_) return platform::kErrorSuccess;
        return platform::Module::load((programFolder() / kNetworkLibraryFile).string(), module_);
    }
    void free() {
        std::lock_guard guard(lock_);
        module_.free();
    }

private:
    std::mutex lock_;
    platform::Module module_;
};

// Never destroyed: an export may be looked up from another object's destructor at exit.
ModuleBinding& binding() {
    static platform::Immortal<ModuleBinding> instance;
    return instance.get();
}

}  // namespace

platform::HostError loadNetworkLibrary() {
    const platform::HostError code = binding().load();
    if (code == platform::kErrorSuccess) setNetworkBinding(&binding());
    return code;
}

void freeNetworkLibrary() {
    setNetworkBinding(nullptr);
    binding().free();
}

}  // namespace vdlan

extern "C" VDLANCMN_API uint32_t VdlanCmnStart() {
    vdlan::configureLibraryLog();
    vdlan::silentImportLog().Configure();
    if (vdlan::loadNetworkLibrary()) {
        vdlan::libraryLog().Error("1-2-1 %s load error.", vdlan::kNetworkLibraryFile);
        return 0;
    }
    vdlan::openProfileMutex();
    return 1;
}

extern "C" VDLANCMN_API void VdlanCmnEnd() {
    vdlan::freeNetworkLibrary();
    vdlan::closeProfileMutex();
}
