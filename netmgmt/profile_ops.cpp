// The profile operations: activation and re-activation with the rewrite-and-retry and the
// IP settings, adding, removing and rewriting profiles, the profile filter, and the settings
// the back-end must hear about.
#include <cstring>

#include "common/control_mode.h"
#include "common/settings.h"
#include "common/status_codes.h"
#include "netmgmt/common_library.h"
#include "netmgmt/library_state.h"
#include "netmgmt/profile_rewrite.h"
#include "netmgmt/tcpip_setting.h"
#include "netmgmt/vdlannet.h"
#include "netmgmt/wzc_control.h"

namespace vdlan {

namespace {

using VenCall = uint32_t (CVenTable::*)(const BASICPROFILE_INFO*, const EAP_INFO*) const;

// Results other than kErrBackEndStale pass through unchanged. A stale one is replaced by the
// status of the full rewrite. The adding and removing functions end there; only activate repeats
// its call afterwards.
uint32_t rewriteAfterStale(uint32_t result, const char* staleNote) {
    if (result != kErrBackEndStale) return result;
    netLog().Warn("%s", staleNote);
    return ReplaceAllProfiles();
}

// One attempt and, when the back-end's profiles are stale, the rewrite and one more. The
// rewrite leaves the table in place.
uint32_t activate(VenCall call, const char* staleNote, const BASICPROFILE_INFO* b, const EAP_INFO* e) {
    // The reference needs a back-end to be there, which applyProfile has tested. A second stale
    // answer is returned as it is, so there is at most one rewrite for each activation.
    const CVenTable& table = *state().backend;
    const uint32_t first = (table.*call)(b, e);
    if (first != kErrBackEndStale) return first;
    const uint32_t rewrite = rewriteAfterStale(first, staleNote);
    return rewrite == kSuccess ? (table.*call)(b, e) : rewrite;
}

// The current settings before the attempt, when they are to be applied.
IP_INFO ipBefore() {
    IP_INFO ip{};
    // With applyIp off the record stays zeroed and is not used, because applyIp() tests the same
    // flag.
    if (state().applyIp) GetIpInfo(state().adapter, 0, &ip);
    return ip;
}

// Applies the profile's settings after a successful activation when they differ.
void applyIp(uint32_t result, const IP_INFO& before, const EAP_INFO* e) {
    if (result != kSuccess || !state().applyIp) return;
    // Compared byte by byte over the whole record, so a single differing byte is enough to have
    // the settings applied again.
    if (std::memcmp(&before, &e->ip, sizeof before) == 0) return;
    // Neither call changes the outcome: the caller still gets the activation's result.
    SetIpInfo(state().adapter, &e->ip);
    UpdateIp(state().adapter);
}

// Activation (again: re-activation) with the IP settings. The last activated profile is the
// one tried when a back-end was there; a re-activation records it in any case.
uint32_t applyProfile(bool again, const BASICPROFILE_INFO* b, const EAP_INFO* e) {
    LibraryState& s = state();
    uint32_t result = kErrNoAdapter;
    if (s.backend) {
        // Must be read before the attempt, since applyIp() compares the adapter's earlier settings
        // with those of the profile.
        const IP_INFO before = ipBefore();
        // Recorded before the attempt, so it stands even when the activation fails, and a rewrite
        // within the attempt already finds it in the state. A re-activation records it only
        // afterwards.
        if (!again) s.lastProfile = *b;
        result = again ? activate(&CVenTable::ReActiveProfile, "REQUEST: refresh profiles, in reacitive profile.", b, e)
                       : activate(&CVenTable::ActiveProfile, "REQUEST: refresh profiles, in active profile.", b, e);
        applyIp(result, before, e);
    }
    if (again) s.lastProfile = *b;
    return result;
}

}  // namespace

}  // namespace vdlan

using namespace vdlan;

VDLANNET_API uint32_t ActiveProfile(const BASICPROFILE_INFO* b, const EAP_INFO* e) {
    if (!b || !e) return kErrBadArgument;
    // The demo answer comes before applyProfile, so the last activated profile and the IP settings
    // stay untouched.
    if (state().demo) return kSuccess;
    const uint32_t result = applyProfile(false, b, e);
    netLog().Warn("5-4: Activate Profile. [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- Failed to activate profile.[0x%x]", result);
    return result;
}

VDLANNET_API uint32_t ReActiveProfile(const BASICPROFILE_INFO* b, const EAP_INFO* e) {
    if (!b || !e) return kErrBadArgument;
    if (state().demo) return kSuccess;
    const uint32_t result = applyProfile(true, b, e);
    netLog().Warn("5-5: Re-Activate Profile. [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- Failed to re-activate profile.[0x%x]", result);
    return result;
}

VDLANNET_API uint32_t IsInvalidProfile2(uint32_t flags, uint32_t controlMode, uint32_t vendor) {
    return checkProfile(flags, controlMode, vendor);
}

// Fills in the current control mode and vendor, so the same flags can give another answer after
// either has changed.
VDLANNET_API uint32_t IsInvalidProfile(uint32_t flags) {
    return IsInvalidProfile2(flags, state().controlMode, state().vendor);
}

VDLANNET_API uint32_t AddProfile(uint32_t position, const BASICPROFILE_INFO* b, const EAP_INFO* e) {
    if (!b || !e) return kErrBadArgument;
    LibraryState& s = state();
    if (s.demo) return kSuccess;
    uint32_t result;
    // The filter runs before the back-end test: a profile that cannot be carried gives
    // kErrCannotCarry even when no back-end is bound.
    if (IsInvalidProfile(b->modeChkFlags) != 0) result = kErrCannotCarry;
    else if (!s.backend) result = kErrNoAdapter;
    else
        result = rewriteAfterStale(s.backend->AddProfile(position, b, e), "REQUEST: refresh profiles, in add profile.");
    netLog().Warn("5-6: Add Profile. [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- Failed to add profile. [0x%x]", result);
    return result;
}

VDLANNET_API uint32_t RemoveProfile(const BASICPROFILE_INFO* b, const EAP_INFO* e) {
    if (!b || !e) return kErrBadArgument;
    LibraryState& s = state();
    if (s.demo) return kSuccess;
    // After a stale answer the result is that of the rewrite; the removal itself is not called a
    // second time.
    const uint32_t result = s.backend ? rewriteAfterStale(s.backend->RemoveProfile(b, e),
                                                          "REQUEST: refresh profiles, in remove profile.")
                                      : kErrNoAdapter;
    netLog().Warn("5-7: Remove Profile. [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- Failed to remove profile. [%x]", result);
    return result;
}

VDLANNET_API uint32_t WriteProfile() {
    if (state().demo) return kSuccess;
    const uint32_t result = ReplaceAllProfiles();
    netLog().Warn("5-3: Replace Profiles. [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- Failed to replace profiles.[0x%x]", result);
    return result;
}

VDLANNET_API uint32_t InactiveProfile(const void*) {
    LibraryState& s = state();
    // Without an extras object the call succeeds at once, and the applied profile is not deleted.
    if (!s.extras) return kSuccess;
    // Only the Atheros control mode has a default profile to switch to. The applied profile is
    // deleted below in the other modes too, and also when this call fails.
    const uint32_t result = controlModeOf(s.controlMode) == ControlMode::Atheros ? s.extras->ActiveDefaultProfile()
                                                                                 : kSuccess;
    // The store logs a deletion that fails; the result stays the back-end's.
    static_cast<void>(commonLibrary().DeleteAppliedProfile());
    if (result != kSuccess) netLog().Error("!--- Failed to set inactive profile. [0x%x]", result);
    return result;
}

VDLANNET_API uint32_t GetActiveProfileName(char* name) {
    if (!name) return kErrBadArgument;
    LibraryState& s = state();
    // Outside the Atheros control mode this succeeds without writing name, so the caller should
    // set it to an empty string beforehand.
    if (controlModeOf(s.controlMode) != ControlMode::Atheros || !s.extras) return kSuccess;
    const uint32_t result = s.extras->GetActiveProfileName(name);
    if (result != kSuccess) netLog().Error("!--- Failed to get active profile name. [0x%x]", result);
    return result;
}

VDLANNET_API uint32_t ChangeCcxOption(const CCX_OPTION* ccx) {
    if (!ccx) return kErrBadArgument;
    const CVenTable* table = state().backend.get();
    // The caller's record is const, so the back-end is handed a local copy, which lives only until
    // the call returns.
    CCX_OPTION copy = *ccx;
    return table ? table->ChangeConfig(kConfigCcx, sizeof copy, &copy) : kErrNoAdapter;
}

VDLANNET_API uint32_t ChangeUtySetting(uint32_t on) {
    const LibraryState& s = state();
    if (!s.backend) return kErrNoAdapter;
    // Only switching on under Intel control reaches the back-end; other cases succeed with nothing
    // sent. A missing back-end is an error even for 0, as it is tested first.
    if (on == 0 || controlModeOf(s.controlMode) != ControlMode::Intel) return kSuccess;
    uint32_t one = 1;
    return s.backend->ChangeConfig(kConfigUtility, sizeof one, &one);
}

// Answers 1 for success and 0 for failure, unlike the neighbouring functions, which return a
// status code.
VDLANNET_API uint32_t ChangeSso(uint32_t on) {
    const LibraryState& s = state();
    if (!s.backend) {
        netLog().Error("!--- Failed to change SSO, not initialized.");
        return 0;
    }
    return RegisterGina(on != 0, s.controlMode) ? 1 : 0;
}

// Changes only the flag held in this process. It is read at the next activation, and startLibrary
// sets it anew from the protect information.
VDLANNET_API uint32_t ChangeEnableIpSet(uint32_t on) {
    state().applyIp = on != 0;
    return kSuccess;
}

VDLANNET_API uint32_t GetPacList(uint32_t* count, PAC_ENTRY* entries) {
    if (!count) return kErrBadArgument;
    const CVenTable* table = state().backend.get();
    // Only count is tested here; entries goes to the back-end as the caller gave it.
    const uint32_t result = table ? table->GetPacList(count, entries) : kErrNoAdapter;
    netLog().Warn("5-12: Get PAC List. [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- Failed to get pac list. [%d]", result);
    return result;
}
