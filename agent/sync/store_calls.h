/*
 * Lets code written against IStoreCalls reach the real libraries, with the profile lock as the
 * only state kept between calls.
 */
#pragma once
// The libraries behind IStoreCalls: the common library's store and settings exports and the
// network library's. The common library must have been started (VdlanCmnStart).
#include <memory>

#include "agent/sync/sync_ports.h"

// Declared outside vdagent because the class is global. The declaration is enough for the
// unique_ptr member and spares users of this header the library's own.
class CProfileSync;

namespace vdagent {

// Cannot be copied, because the lock object has a single owner.
class CLibraryStoreCalls : public IStoreCalls {
public:
    CLibraryStoreCalls();
    ~CLibraryStoreCalls() override;

    void LockProfiles(uint32_t milliseconds) override;
    void UnlockProfiles() override;
    uint32_t IsAdministrator() override;
    uint32_t GetProfileNum(uint32_t saved, uint32_t kind) override;
    uint32_t GetProfileInfo(uint32_t saved, uint32_t kind, uint32_t id, uint32_t position,
                            BASICPROFILE_INFO* out) override;
    uint32_t GetProfileEapInfo(uint32_t saved, uint32_t id, EAP_INFO* out) override;
    uint32_t IsInvalidProfile(uint32_t flags) override;
    uint32_t SelectModeChkFlg(BASICPROFILE_INFO* basic, EAP_INFO* ext) override;
    uint32_t SetAllProfileInfo2(uint32_t saved, uint32_t count, uint32_t add, uint32_t kind, BASICPROFILE_INFO* basics,
                                EAP_INFO* exts) override;
    uint32_t ModifyProfileInfo(BASICPROFILE_INFO* basic, EAP_INFO* ext) override;
    uint32_t DeleteProfile2(uint32_t saved, uint32_t id) override;
    uint32_t InspectProfiles() override;
    uint32_t CheckInstallTimeStamp() override;
    uint32_t DeleteProgVerReg(uint32_t machine) override;
    uint32_t GetControlMode(uint32_t* mode) override;
    uint32_t GetUserControlMode(uint32_t* mode) override;
    uint32_t ConvertAllUserProfiles(uint32_t mode, uint32_t vendor) override;
    uint32_t WriteProfile() override;

private:
    // Also set after a lock attempt that timed out, so a non-null pointer does not prove that the
    // lock is held. It is null before LockProfiles and after UnlockProfiles.
    std::unique_ptr<CProfileSync> lock_;  // while the profile lock is held
};

}  // namespace vdagent
