// The exports of vdchip00: the back-end contract and the two service extras, as
// netmgmt/ven_contract.h declares them.
#include "chips/service/backend.h"
#include "common/status_codes.h"
#include "netmgmt/ven_contract.h"

// Turns the flat C calls of the contract into calls on one Backend shared by the whole process.
// The profile calls all meet in ProfileRequest and differ only in command, count and value word.
// The session lives in that one object, so a call works with the state that earlier calls left.
#define VDCHIP_API extern "C" __attribute__((visibility("default")))

namespace {

using vdchip00::Backend;
namespace ctl = vdlan::ctl;

// One back-end per process, from load to unload.
Backend& backend() {
    // Built by the first export that runs. The environment's own static is finished before this
    // one, so it is destroyed later and the reference held here stays valid.
    static Backend instance(vdchip00::systemEnvironment());
    return instance;
}

}  // namespace

VDCHIP_API uint32_t VenInitialize(const char* adapter, uint32_t vendor, uint32_t controlMode) {
    return backend().Initialize(adapter, vendor, controlMode);
}
VDCHIP_API uint32_t VenRelease() { return backend().Release(); }
VDCHIP_API uint32_t VenGetStatus(STATUS_RECORD* status) { return backend().GetStatus(status); }
// Count is passed on as given; profileBodyLength makes 2164 bytes of 2 profiles and no body of 0.
VDCHIP_API uint32_t VenWriteProfile(uint32_t count, const BASICPROFILE_INFO* basics, const EAP_INFO* exts) {
    return backend().ProfileRequest(ctl::kWriteProfiles, count, 0, basics, exts);
}
VDCHIP_API uint32_t VenActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) {
    return backend().ProfileRequest(ctl::kActivate, 1, 0, basic, ext);
}
VDCHIP_API uint32_t VenReActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) {
    return backend().ProfileRequest(ctl::kReactivate, 1, 0, basic, ext);
}
// Position travels as the body's value word, which the other profile calls leave 0.
VDCHIP_API uint32_t VenAddProfile(uint32_t position, const BASICPROFILE_INFO* basic, const EAP_INFO* ext) {
    return backend().ProfileRequest(ctl::kAddProfile, 1, position, basic, ext);
}
VDCHIP_API uint32_t VenRemoveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) {
    return backend().ProfileRequest(ctl::kRemoveProfile, 1, 0, basic, ext);
}
// The type picks the command: 3, 4 and 5 belong to commands 10, 14 and 16.
VDCHIP_API uint32_t VenChangeConfig(uint32_t type, uint32_t size, void* data) {
    return backend().ChangeConfig(type, size, data);
}
// Reports an empty list as success; the entries are left untouched, and count may be null.
VDCHIP_API uint32_t VenGetPacList(uint32_t* count, PAC_ENTRY*) {
    if (count) *count = 0;
    return vdlan::kSuccess;
}
// No single sign-on, no SIM and no user credentials through the service.
VDCHIP_API uint32_t VenIsSsoInstall() { return 0; }
VDCHIP_API uint32_t VenIsSimInstall() { return 0; }
VDCHIP_API uint32_t VenSetUserInfo(const void*, const void*) { return 0; }
VDCHIP_API uint32_t VenWriteInfolog() { return 0; }

VDCHIP_API uint32_t SvcEnableAdapter(const SVC_ADAPTER_ENABLE* record) { return backend().EnableAdapter(record); }
VDCHIP_API uint32_t SvcParamAdapter(const SVC_ADAPTER_PARAM* record) { return backend().ParamAdapter(record); }
