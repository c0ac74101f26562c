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

struct Binding {
    std::mutex lock;
    platform::Module module;
};

// Never destroyed: an export may be looked up from another object's destructor at exit.
Binding& binding() {
    static platform::Immortal<Binding> instance;
    return instance.get();
}

}  // namespace

uint32_t loadNetworkLibrary() {
    Binding& b = binding();
    std::lock_guard guard(b.lock);
    if (b.module) return platform::kErrorSuccess;
    return platform::Module::load((programFolder() / kNetworkLibraryFile).string(), b.module);
}

void freeNetworkLibrary() {
    Binding& b = binding();
    std::lock_guard guard(b.lock);
    b.module.free();
}

void* networkSymbol(const char* name, uint32_t& code) {
    Binding& b = binding();
    std::lock_guard guard(b.lock);
    if (!b.module) {
        code = platform::kErrorInvalidHandle;
        return nullptr;
    }
    void* address = b.module.symbol(name);
    code = address ? platform::kErrorSuccess : platform::lastError();
    if (!address && code == platform::kErrorSuccess) code = platform::kErrorProcNotFound;
    return address;
}

}  // namespace vdlan

extern "C" VDLANCMN_API uint32_t VdlanCmnStart() {
    vdlan::configureLibraryLog();
    vdlan::silentImportLog().Configure();
    if (vdlan::loadNetworkLibrary() != platform::kErrorSuccess) {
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
