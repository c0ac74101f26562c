/*
 * Forwards the calls of the CommonLibrary interface to the global C functions of the same names
 * and keeps the one instance that the process uses. commonLibrary() creates the forwarding object
 * when none is held, setCommonLibrary() swaps in another, and both work on the pointer inside
 * installed(). The forwarding object has no state of its own, so it can be dropped and created
 * again without loss.
 */
#include "netmgmt/common_library.h"

#include <cstring>

#include "common/secret_bytes.h"
#include "common/vdlancmn.h"

namespace vdlan {

namespace {

// The profile store's and the settings' functions.
class StoreOfCommonLibrary final : public CommonLibrary {
public:
    // The leading :: is needed here and in the methods below: without it the name would find the
    // member itself.
    uint32_t IsAdministrator() override { return ::IsAdministrator(); }
    uint32_t GetProtectInfo(uint32_t (&record)[16]) override {
        static_assert(sizeof record == sizeof(PROTECT_INFO));
        PROTECT_INFO info{};
        const uint32_t status = ::GetProtectInfo(&info);
        std::memcpy(record, &info, sizeof record);
        // The caller has its copy by now, so the protection record need not stay on the stack.
        wipeMemory(&info, sizeof info);
        return status;
    }
    uint32_t GetCiscoCompatiExt(uint32_t (&record)[3]) override {
        static_assert(sizeof record == sizeof(CCX_OPTION));
        CCX_OPTION option{};
        const uint32_t status = ::GetCiscoCompatiExt(&option);
        std::memcpy(record, &option, sizeof record);
        return status;
    }
    uint32_t GetAppliedProfile(BASICPROFILE_INFO* out) override { return ::GetAppliedProfile(out); }
    int32_t GetProfileNum(uint32_t saved, uint32_t kind) override { return int32_t(::GetProfileNum(saved, kind)); }
    uint32_t GetProfileInfo(uint32_t saved, uint32_t kind, uint32_t id, uint32_t position,
                            BASICPROFILE_INFO* out) override {
        return ::GetProfileInfo(saved, kind, id, position, out);
    }
    uint32_t GetProfileEapInfo(uint32_t saved, uint32_t id, EAP_INFO* out) override {
        return ::GetProfileEapInfo(saved, id, out);
    }
    uint32_t DeleteAppliedProfile() override { return ::DeleteAppliedProfile(); }
    uint32_t GetSwitchMode() override { return ::GetSwitchMode(); }
    uint32_t GetSSOState() override { return ::GetSSOState(); }
    uint32_t GetControlMode(uint32_t* mode) override { return ::GetControlMode(mode); }
};

// A static inside a function is built at the first call, so use during another file's static
// initialisation finds it ready.
std::unique_ptr<CommonLibrary>& installed() {
    static std::unique_ptr<CommonLibrary> library;
    return library;
}

}  // namespace

// The reference holds until the next setCommonLibrary(), which destroys the object behind it.
CommonLibrary& commonLibrary() {
    auto& library = installed();
    if (!library) library = std::make_unique<StoreOfCommonLibrary>();
    return *library;
}

void setCommonLibrary(std::unique_ptr<CommonLibrary> replacement) { installed() = std::move(replacement); }

}  // namespace vdlan
