#include "netmgmt/common_library.h"

#include "common/profile_store.h"
#include "common/status_codes.h"

namespace vdlan {

namespace {

// The profile store's functions; the settings values are not in yet.
// TODO(merge common3): the protection record and the Cisco options from the settings.
class StoreOfCommonLibrary final : public CommonLibrary {
public:
    uint32_t IsAdministrator() override { return ::IsAdministrator(); }
    uint32_t GetProtectInfo(uint32_t (&record)[16]) override {
        for (auto& word : record) word = 0;
        return kSuccess;
    }
    uint32_t GetCiscoCompatiExt(uint32_t (&)[3]) override { return kErrRegAbsent; }
    uint32_t GetAppliedProfile(BASICPROFILE_INFO* out) override { return ::GetAppliedProfile(out); }
    int32_t GetProfileNum(uint32_t saved, uint32_t kind) override { return int32_t(::GetProfileNum(saved, kind)); }
    uint32_t GetProfileInfo(uint32_t saved, uint32_t kind, uint32_t id, uint32_t position,
                            BASICPROFILE_INFO* out) override {
        return ::GetProfileInfo(saved, kind, id, position, out);
    }
    uint32_t GetProfileEapInfo(uint32_t saved, uint32_t id, EAP_INFO* out) override {
        return ::GetProfileEapInfo(saved, id, out);
    }
};

std::unique_ptr<CommonLibrary>& installed() {
    static std::unique_ptr<CommonLibrary> library;
    return library;
}

}  // namespace

CommonLibrary& commonLibrary() {
    auto& library = installed();
    if (!library) library = std::make_unique<StoreOfCommonLibrary>();
    return *library;
}

void setCommonLibrary(std::unique_ptr<CommonLibrary> replacement) { installed() = std::move(replacement); }

}  // namespace vdlan
