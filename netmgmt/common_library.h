#pragma once
// The functions of the common library's store and settings that this library uses.
// Behind an interface so that a test can answer them itself.
#include <cstdint>
#include <memory>

#include "common/profile_records.h"

namespace vdlan {

class CommonLibrary {
public:
    virtual ~CommonLibrary() = default;
    virtual uint32_t IsAdministrator() = 0;
    // The 64-byte settings protection record; its second word asks that activation applies
    // the profile's IP settings.
    [[nodiscard]] virtual uint32_t GetProtectInfo(uint32_t (&record)[16]) = 0;
    // The three words of the Cisco options (12 bytes).
    [[nodiscard]] virtual uint32_t GetCiscoCompatiExt(uint32_t (&record)[3]) = 0;
    [[nodiscard]] virtual uint32_t GetAppliedProfile(BASICPROFILE_INFO* out) = 0;
    virtual int32_t GetProfileNum(uint32_t saved, uint32_t kind) = 0;
    [[nodiscard]] virtual uint32_t GetProfileInfo(uint32_t saved, uint32_t kind, uint32_t id, uint32_t position,
                                                  BASICPROFILE_INFO* out) = 0;
    [[nodiscard]] virtual uint32_t GetProfileEapInfo(uint32_t saved, uint32_t id, EAP_INFO* out) = 0;
    [[nodiscard]] virtual uint32_t DeleteAppliedProfile() = 0;
    // 0: the system's functions are switched off.
    virtual uint32_t GetSwitchMode() = 0;
    // 2: single sign-on is on.
    virtual uint32_t GetSSOState() = 0;
    [[nodiscard]] virtual uint32_t GetControlMode(uint32_t* mode) = 0;
};

// The library in use: the common library, unless a test installed another.
CommonLibrary& commonLibrary();
// Replaces it for the process; null puts the common library back.
void setCommonLibrary(std::unique_ptr<CommonLibrary> replacement);

}  // namespace vdlan
