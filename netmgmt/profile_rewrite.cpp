/*
 * Rereads the stored profiles, drops those that cannot be read or whose flags clash with the
 * present control mode and vendor, and hands the rest to the back-end. ReplaceAllProfiles takes
 * the store's count as the limit, collectUsable fills the two arrays kind by kind, and
 * invalidProfileMask picks the flag bits that refuse a profile. Control mode, vendor, WZC level
 * and back-end come from the shared library state.
 */
#include "netmgmt/profile_rewrite.h"

#include <vector>

#include "common/control_mode.h"
#include "common/status_codes.h"
#include "netmgmt/common_library.h"
#include "netmgmt/library_state.h"
#include "platform/time/clock.h"

namespace vdlan {

namespace {

// The records of the rewrite, as many as the store counted when it began.
struct Collected {
    std::vector<BASICPROFILE_INFO> basics;
    // Runs parallel to basics: index i in both is the same profile, so the two must grow together.
    std::vector<EAP_INFO> exts;
    size_t capacity = 0;
};

// Appends the usable profiles of one kind. A profile that cannot be read is skipped wherever
// it stands, the last one too; profiles beyond the count the rewrite began with are left out.
void collectUsable(uint32_t kind, Collected& out) {
    CommonLibrary& common = commonLibrary();
    const int32_t count = common.GetProfileNum(0, kind);
    const LibraryState& s = state();
    for (int32_t index = 0; index < count && out.basics.size() < out.capacity; ++index) {
        BASICPROFILE_INFO basic{};
        EAP_INFO ext{};
        if (common.GetProfileInfo(0, kind, 0, uint32_t(index), &basic) != kSuccess) continue;
        if (common.GetProfileEapInfo(0, basic.profileId, &ext) != kSuccess) continue;
        if (checkProfile(basic.modeChkFlags, s.controlMode, s.vendor) != 0) continue;
        out.basics.push_back(basic);
        out.exts.push_back(ext);
    }
}

}  // namespace

uint32_t invalidProfileMask(uint32_t flags, uint32_t controlMode, uint32_t vendor, uint32_t wzcLevel) {
    uint32_t mask = flags & kChkDuplicateMarks;
    const ControlMode mode = controlModeOf(controlMode);
    if (mode == ControlMode::Wzc) {
        // At level 2 both WPA flags refuse a profile, at level 3 only kChkWpa2 does, and from
        // level 5 neither.
        if (wzcLevel < 3) mask |= flags & kChkWpa;
        if (wzcLevel < 5) mask |= flags & kChkWpa2;
        mask |= flags & kChkVendorEap;
    } else {
        mask |= flags & kChkCertificate;
    }
    if (mode == ControlMode::Atheros) mask |= flags & kChkSource;
    if (vendorOf(vendor) != Vendor::Atheros) mask |= flags & kChkLongKey;
    return mask;
}

uint32_t checkProfile(uint32_t flags, uint32_t controlMode, uint32_t vendor) {
    const uint32_t mask = invalidProfileMask(flags, controlMode, vendor, state().wzcLevel);
    netLog().Debug("2-14: Invalid profile? Flag=[0x%x] CtlMode=[%d] Vendor=[%d]", flags, controlMode, vendor);
    if (mask != 0) netLog().Warn("!--- profiled is invalid. [0x%x]", mask);
    return mask;
}

uint32_t ReplaceAllProfiles() {
    const int32_t count = commonLibrary().GetProfileNum(0, 0);
    if (count < 0) return kErrRegOpen;
    Collected collected;
    if (count > 0) {
        collected.capacity = size_t(count);
        collected.basics.reserve(collected.capacity);
        collected.exts.reserve(collected.capacity);
        for (const uint32_t kind : {kKindShared, kKindPersonal}) collectUsable(kind, collected);
    }
    uint32_t status = kErrNoAdapter;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Fetched anew for each try, so a back-end that appears during the wait is used. Having
        // none counts as a failed try and waits as well, so a call that never succeeds sleeps 15 s
        // in all. An empty collection is still written, as count 0 with null arrays.
        const CVenTable* table = state().backend.get();
        const uint32_t n = uint32_t(collected.basics.size());
        status = table ? table->WriteProfile(n, n ? collected.basics.data() : nullptr,
                                             n ? collected.exts.data() : nullptr)
                       : kErrNoAdapter;
        if (status == kSuccess) break;
        platform::clock().sleep(5000);
    }
    return status;
}

}  // namespace vdlan
