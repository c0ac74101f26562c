#include "netmgmt/library_state.h"

#include "netmgmt/common_library.h"
#include "netmgmt/wzc_level.h"
#include "platform/core/immortal.h"
#include "platform/ini/ini.h"
#include "platform/text/text.h"

namespace vdlan {

namespace {

// Never destroyed: the library's end releases what it holds, and lines may still be
// logged from other objects' destructors while the process exits.
struct Instance {
    LibraryState state;
    CLogFile log;
};

Instance& instance() {
    static platform::Immortal<Instance> value;
    return value.get();
}

}  // namespace

LibraryState& state() { return instance().state; }
CLogFile& netLog() { return instance().log; }

int32_t GetIniInt(std::string_view section, std::string_view key, int32_t fallback) {
    return platform::ini::getPrivateProfileInt(section, key, fallback, programPath().parent_path() / "Veradyn.ini");
}

void setCurrentAdapter(const char* adapter) { platform::copyToField(state().adapter, adapter); }

void releaseBackend() {
    LibraryState& s = state();
    s.backend.reset();
    s.extras.reset();
}

void startLibrary() {
    releaseBackend();
    state() = LibraryState{};
    netLog().Configure("vdlannet", nullptr);
    // The machines served are of the generation whose WZC the level describes.
    CheckWzcLevel();
    if (commonLibrary().IsAdministrator()) {
        uint32_t protect[16] = {};
        if (commonLibrary().GetProtectInfo(protect) == 0 && protect[1] != 0) state().applyIp = true;
    }
}

void endLibrary() { releaseBackend(); }

}  // namespace vdlan
