#include "netmgmt/common_library.h"

#include "common/status_codes.h"

namespace vdlan {

namespace {

// TODO(merge store, common3): answer from the common library's profile store and settings
// once they are in; until then the store is empty and no setting is configured.
class StoreOfCommonLibrary final : public CommonLibrary {
public:
    uint32_t IsAdministrator() override { return 0; }
    uint32_t GetProtectInfo(uint32_t (&record)[16]) override {
        for (auto& word : record) word = 0;
        return kSuccess;
    }
    uint32_t GetCiscoCompatiExt(uint32_t (&)[3]) override { return kErrRegAbsent; }
    uint32_t GetAppliedProfile(BASICPROFILE_INFO*) override { return kErrProfileNotFound; }
    int32_t GetProfileNum(uint32_t, uint32_t) override { return 0; }
    uint32_t GetProfileInfo(uint32_t, uint32_t, uint32_t, uint32_t, BASICPROFILE_INFO*) override {
        return kErrProfileNotFound;
    }
    uint32_t GetProfileEapInfo(uint32_t, uint32_t, EAP_INFO*) override { return kErrSecurityRecord; }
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
