#include "netmgmt/profile_rewrite.h"

#include <vector>

#include "common/status_codes.h"
#include "netmgmt/common_library.h"
#include "netmgmt/library_state.h"
#include "platform/time/clock.h"

namespace vdlan {

namespace {

// Appends the usable profiles of one kind; the status of the last read.
uint32_t collectUsable(uint32_t kind, std::vector<BASICPROFILE_INFO>& basics, std::vector<EAP_INFO>& exts) {
    CommonLibrary& common = commonLibrary();
    const int32_t count = common.GetProfileNum(0, kind);
    uint32_t status = kSuccess;
    for (int32_t index = 0; index < count; ++index) {
        BASICPROFILE_INFO basic{};
        EAP_INFO ext{};
        status = common.GetProfileInfo(0, kind, 0, uint32_t(index), &basic);
        if (status != kSuccess) continue;
        status = common.GetProfileEapInfo(0, basic.profileId, &ext);
        if (status != kSuccess) continue;
        const LibraryState& s = state();
        if (invalidProfileMask(basic.modeChkFlags, s.controlMode, s.vendor, s.wzcLevel) != 0) continue;
        basics.push_back(basic);
        exts.push_back(ext);
    }
    return status;
}

}  // namespace

uint32_t invalidProfileMask(uint32_t flags, uint32_t controlMode, uint32_t vendor, uint32_t wzcLevel) {
    uint32_t mask = flags & kChkDuplicateMarks;
    if (controlMode == 0) {
        if (wzcLevel < 3) mask |= flags & kChkWpa;
        if (wzcLevel < 5) mask |= flags & kChkWpa2;
        mask |= flags & kChkVendorEap;
    } else {
        mask |= flags & kChkCertificate;
    }
    if (controlMode == 2) mask |= flags & kChkSource;
    if (vendor != 2) mask |= flags & kChkLongKey;
    return mask;
}

uint32_t ReplaceAllProfiles() {
    const int32_t count = commonLibrary().GetProfileNum(0, 0);
    if (count < 0) return kErrRegOpen;
    std::vector<BASICPROFILE_INFO> basics;
    std::vector<EAP_INFO> exts;
    if (count > 0) {
        basics.reserve(size_t(count));
        exts.reserve(size_t(count));
        for (const uint32_t kind : {kKindShared, kKindPersonal})
            if (const uint32_t status = collectUsable(kind, basics, exts)) return status;
    }
    uint32_t status = kErrNoAdapter;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const CVenTable* table = state().backend.get();
        const uint32_t n = uint32_t(basics.size());
        status = table ? table->WriteProfile(n, n ? basics.data() : nullptr, n ? exts.data() : nullptr)
                       : kErrNoAdapter;
        if (status == kSuccess) break;
        platform::clock().sleep(5000);
    }
    return status;
}

}  // namespace vdlan
