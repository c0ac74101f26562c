/*
 * Forwards the store interface to the global library functions of the same names, passing
 * arguments and results through unchanged. The profile lock is the exception: it lives as an
 * object in lock_ from LockProfiles to UnlockProfiles. The leading :: on the forwarded calls is
 * essential, since without it the name would resolve to the member itself and not to the library
 * function.
 */
#include "agent/sync/store_calls.h"

#include "common/vdlancmn.h"
#include "netmgmt/vdlannet.h"

namespace vdagent {

// Constructor and destructor are defined here, where CProfileSync is a complete type, because
// destroying the unique_ptr member needs its full definition.
CLibraryStoreCalls::CLibraryStoreCalls() = default;
CLibraryStoreCalls::~CLibraryStoreCalls() = default;

void CLibraryStoreCalls::LockProfiles(uint32_t milliseconds) {
    // There is one slot only: a second call before UnlockProfiles replaces the earlier object and
    // destroys it.
    lock_ = std::make_unique<CProfileSync>();
    static_cast<void>(lock_->Lock(milliseconds));  // not tested: the work goes on after a timeout
}
// Destroying the object is the whole release, with no separate unlock call. Without a preceding
// LockProfiles this does nothing.
void CLibraryStoreCalls::UnlockProfiles() { lock_.reset(); }
uint32_t CLibraryStoreCalls::IsAdministrator() { return ::IsAdministrator(); }
uint32_t CLibraryStoreCalls::GetProfileNum(uint32_t saved, uint32_t kind) { return ::GetProfileNum(saved, kind); }
uint32_t CLibraryStoreCalls::GetProfileInfo(uint32_t saved, uint32_t kind, uint32_t id, uint32_t position,
                                            BASICPROFILE_INFO* out) {
    return ::GetProfileInfo(saved, kind, id, position, out);
}
uint32_t CLibraryStoreCalls::GetProfileEapInfo(uint32_t saved, uint32_t id, EAP_INFO* out) {
    return ::GetProfileEapInfo(saved, id, out);
}
uint32_t CLibraryStoreCalls::IsInvalidProfile(uint32_t flags) { return ::IsInvalidProfile(flags); }
uint32_t CLibraryStoreCalls::SelectModeChkFlg(BASICPROFILE_INFO* basic, EAP_INFO* ext) {
    return ::SelectModeChkFlg(basic, ext);
}
uint32_t CLibraryStoreCalls::SetAllProfileInfo2(uint32_t saved, uint32_t count, uint32_t add, uint32_t kind,
                                                BASICPROFILE_INFO* basics, EAP_INFO* exts) {
    return ::SetAllProfileInfo2(saved, count, add, kind, basics, exts);
}
uint32_t CLibraryStoreCalls::ModifyProfileInfo(BASICPROFILE_INFO* basic, EAP_INFO* ext) {
    return ::ModifyProfileInfo(basic, ext);
}
uint32_t CLibraryStoreCalls::DeleteProfile2(uint32_t saved, uint32_t id) { return ::DeleteProfile2(saved, id); }
uint32_t CLibraryStoreCalls::InspectProfiles() { return ::InspectProfiles(); }
uint32_t CLibraryStoreCalls::CheckInstallTimeStamp() { return ::CheckInstallTimeStamp(); }
uint32_t CLibraryStoreCalls::DeleteProgVerReg(uint32_t machine) { return ::DeleteProgVerReg(machine); }
uint32_t CLibraryStoreCalls::GetControlMode(uint32_t* mode) { return ::GetControlMode(mode); }
uint32_t CLibraryStoreCalls::GetUserControlMode(uint32_t* mode) { return ::GetUserControlMode(mode); }
uint32_t CLibraryStoreCalls::ConvertAllUserProfiles(uint32_t mode, uint32_t vendor) {
    return ::ConvertAllUserProfiles(mode, vendor);
}
uint32_t CLibraryStoreCalls::WriteProfile() { return ::WriteProfile(); }

}  // namespace vdagent
