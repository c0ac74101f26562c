/*
 * Picks a chip back-end library by control mode, resolves the contract's entries from it by name
 * and passes calls through to them. Load has to succeed before a forwarder reaches the back-end,
 * and Release closes the path again. In between, initialized_ is the gate: it goes up once
 * VenInitialize has answered 0, and each forwarder tests it together with its own entry pointer.
 */
#include "netmgmt/ven_table.h"

#include <utility>

#include "common/control_mode.h"
#include "common/status_codes.h"

namespace vdlan {

// Wzc and Other leave the switch by break, so the return after it also serves a mode the
// enumeration does not name.
const char* CVenTable::FileFor(uint32_t controlMode) {
    switch (controlModeOf(controlMode)) {
    case ControlMode::Intel: return "vdchip01.dll";
    case ControlMode::Atheros: return "vdchip02.dll";
    case ControlMode::Wzc:
    case ControlMode::Other: break;
    }
    return "vdchip00.dll";
}

// A library that does not load returns before a member is touched, so a back-end bound earlier
// stays usable after kErrLoadLibrary.
uint32_t CVenTable::Load(const char* adapter, uint32_t vendor, uint32_t controlMode) {
    platform::Module loaded;
    if (platform::Module::load(FileFor(controlMode), loaded) != platform::kErrorSuccess) return kErrLoadLibrary;
    // The new reference is taken before the old one goes (see the header).
    module_ = std::move(loaded);
    // Lowered before the entries are replaced: if a required name is missing below, the partly
    // filled table stays closed to the forwarders.
    initialized_ = false;

    VEN_TABLE& t = entries_;
    t.VenInitialize = module_.function<VenInitializeFn>("VenInitialize");
    t.VenRelease = module_.function<VenReleaseFn>("VenRelease");
    t.VenGetStatus = module_.function<VenGetStatusFn>("VenGetStatus");
    t.VenWriteProfile = module_.function<VenWriteProfileFn>("VenWriteProfile");
    t.VenActiveProfile = module_.function<VenActiveProfileFn>("VenActiveProfile");
    t.VenReActiveProfile = module_.function<VenReActiveProfileFn>("VenReActiveProfile");
    t.VenAddProfile = module_.function<VenAddProfileFn>("VenAddProfile");
    t.VenRemoveProfile = module_.function<VenRemoveProfileFn>("VenRemoveProfile");
    t.VenIsSsoInstall = module_.function<VenIsSsoInstallFn>("VenIsSsoInstall");
    t.VenIsSimInstall = module_.function<VenIsSimInstallFn>("VenIsSimInstall");
    t.VenChangeConfig = module_.function<VenChangeConfigFn>("VenChangeConfig");
    t.VenGetPacList = module_.function<VenGetPacListFn>("VenGetPacList");
    t.VenWriteInfolog = module_.function<VenWriteInfologFn>("VenWriteInfolog");
    // VenWriteInfolog is left out of this test because it is optional, so a user of that entry has
    // to check it for null.
    if (!t.VenInitialize || !t.VenRelease || !t.VenGetStatus || !t.VenWriteProfile || !t.VenActiveProfile ||
        !t.VenReActiveProfile || !t.VenAddProfile || !t.VenRemoveProfile || !t.VenIsSsoInstall || !t.VenIsSimInstall ||
        !t.VenChangeConfig || !t.VenGetPacList)
        return kErrMissingFunction;

    const uint32_t status = t.VenInitialize(adapter, vendor, controlMode);
    initialized_ = status == kSuccess;
    return status;
}

// The order matters: VenRelease runs while its code is still loaded, then the pointers are cleared
// so that none outlives the library, and the library goes last. A second call, such as the
// destructor's after an explicit Release, skips VenRelease because the flag is already down.
void CVenTable::Release() {
    if (initialized_ && entries_.VenRelease) entries_.VenRelease();
    initialized_ = false;
    entries_ = VEN_TABLE{};
    module_.free();
}

// As in the forwarders below, the flag is tested as well as the pointer, because a failed
// VenInitialize leaves the entries filled.
uint32_t CVenTable::GetStatus(STATUS_RECORD* status) const {
    return callable(entries_.VenGetStatus) ? entries_.VenGetStatus(status) : kErrNoAdapter;
}

uint32_t CVenTable::WriteProfile(uint32_t count, const BASICPROFILE_INFO* basics, const EAP_INFO* exts) const {
    return callable(entries_.VenWriteProfile) ? entries_.VenWriteProfile(count, basics, exts) : kErrNoAdapter;
}

uint32_t CVenTable::ActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) const {
    return callable(entries_.VenActiveProfile) ? entries_.VenActiveProfile(basic, ext) : kErrNoAdapter;
}

uint32_t CVenTable::ReActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) const {
    return callable(entries_.VenReActiveProfile) ? entries_.VenReActiveProfile(basic, ext) : kErrNoAdapter;
}

uint32_t CVenTable::AddProfile(uint32_t position, const BASICPROFILE_INFO* basic, const EAP_INFO* ext) const {
    return callable(entries_.VenAddProfile) ? entries_.VenAddProfile(position, basic, ext) : kErrNoAdapter;
}

uint32_t CVenTable::RemoveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) const {
    return callable(entries_.VenRemoveProfile) ? entries_.VenRemoveProfile(basic, ext) : kErrNoAdapter;
}

uint32_t CVenTable::ChangeConfig(uint32_t command, uint32_t size, void* data) const {
    return callable(entries_.VenChangeConfig) ? entries_.VenChangeConfig(command, size, data) : kErrNoAdapter;
}

uint32_t CVenTable::GetPacList(uint32_t* count, PAC_ENTRY* entries) const {
    return callable(entries_.VenGetPacList) ? entries_.VenGetPacList(count, entries) : kErrNoAdapter;
}

}  // namespace vdlan
