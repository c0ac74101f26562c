/*
 * Gives callers C functions that read, write, copy and delete wireless profiles kept in the
 * registry. Functions that touch the registry open their own short-lived CProfileRegistry on the
 * shared, personal or local store and, through bSaved, on the committed copy (0) or the work copy
 * (1). SaveAllData fills the work copy from the committed one, and UpdateAllData commits it back.
 * A single profile that is added or deleted is changed in the registry first and then passed to
 * the network back-end through networkEntry; if the back-end refuses, the added profile is removed
 * again or the deleted one written back.
 */
#include "common/profile_store.h"

#include <cstring>
#include <functional>
#include <string>

#include "common/duplicate_marks.h"
#include "common/library_state.h"
#include "common/network_binding.h"
#include "common/profile_registry.h"
#include "platform/core/error.h"
#include "platform/core/user.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"

using namespace vdlan;

namespace {

// Reads meet a concurrent rewrite of the store and try again: at most 100 reads 50 ms
// apart (5 s). Writes meet a key deleted by another process and write again: at most
// 20 writes 500 ms apart (10 s). Then the last status stands.
constexpr uint32_t kReadTries = 100;
constexpr uint32_t kReadPauseMs = 50;
constexpr uint32_t kWriteTries = 20;
constexpr uint32_t kWritePauseMs = 500;
constexpr uint32_t kInspectPauseMs = 50;
constexpr size_t kMaxSidChars = 260;

CLogFile& log() { return libraryLog(); }

// The id alone tells which store a profile is in, so callers that have an id need no kind.
uint32_t storeKindOf(uint32_t id) { return inMachineStore(id) ? kKindShared : kKindPersonal; }

// The work copy or the committed machine store, after the machine fallback.
uint32_t machineSaved(uint32_t bSaved) { return bSaved != 0 && IsAdministrator() ? 1 : 0; }

// A store opened to read it. Where this process may write it, the reads delete the
// broken profiles they meet.
ERROR_CODE openStore(CProfileRegistry& store, uint32_t bSaved, uint32_t kind) { return store.Open(bSaved, kind, 0, 1); }

// A store that cannot be opened counts as 0, so the caller cannot tell it from an empty one.
uint32_t countStore(uint32_t bSaved, uint32_t kind) {
    CProfileRegistry store;
    if (openStore(store, bSaved, kind) != kSuccess) return 0;
    uint32_t count = 0;
    static_cast<void>(store.CountProfiles(&count));  // the answer is the count, as far as it went
    return count;
}

// A shared profile is gone: the first personal profile that repeated its SSID and ad
// hoc flag loses 0x1000 and, when name texts are given, the first that repeated its
// name loses 0x2000.
ERROR_CODE forgetSharedProfile(uint32_t bSaved, const BASICPROFILE_INFO& shared, const MarkTexts& ssidTexts,
                               const MarkTexts* nameTexts) {
    CProfileRegistry personal;
    // Without write access to the personal store there is no mark this process could clear, so
    // that counts as success and the shared profile's deletion stands.
    if (personal.Open(bSaved, kKindPersonal, 1) != kSuccess) return kSuccess;
    uint32_t id = 0;
    // The lookup fills id with the personal profile to change. At most one profile is changed per
    // mark, and a failure here leaves the name mark untouched.
    if (personal.IsSsidDuplicated(shared.ssid, shared.adhoc, &id))
        if (const ERROR_CODE st = changeMark(personal, id, kChkDuplicateSsid, false, ssidTexts); st != kSuccess)
            return st;
    if (!nameTexts) return kSuccess;
    BASICPROFILE_INFO named{};
    if (personal.IsNameDuplicated(shared.name, &named))
        return changeMark(personal, named.profileId, kChkDuplicateName, false, *nameTexts);
    return kSuccess;
}

// Opens the store and writes; with retry, a key deleted by another process meanwhile
// makes it open the store again and write again.
ERROR_CODE writeStore(uint32_t bSaved, uint32_t count, uint32_t bAdd, uint32_t kind, BASICPROFILE_INFO* basics,
                      const EAP_INFO* exts, bool retry) {
    CProfileRegistry store;
    if (store.Open(bSaved, kind, 1) != kSuccess) return kErrRegOpen;
    ERROR_CODE status = store.WriteProfiles(count, bAdd, basics, exts);
    const std::string first = count != 0 && basics ? profileName(basics[0]) : std::string();
    // tries starts at 1 because the write above was the first, so a kWriteTries of 20 means 20
    // writes with 19 pauses between them.
    for (uint32_t tries = 1; retry && status == hostStatus(platform::kErrorKeyDeleted) && tries < kWriteTries;
         ++tries) {
        log().Warn("1-8-1 set profileinfo(%s) error.ret=%x.retry to set profile.", first.c_str(), status);
        platform::clock().sleep(kWritePauseMs);
        // The handle of a deleted key stays unusable, so the same object is opened again to reach
        // the key that replaced it.
        if (store.Open(bSaved, kind, 1) != kSuccess) return kErrRegOpen;
        status = store.WriteProfiles(count, bAdd, basics, exts);
    }
    if (status != kSuccess) {
        if (retry) log().Error("1-8-1 set profileinfo(%s) error.ret=%x.", first.c_str(), status);
        else log().Error("1-46-3 error.ret=%x.", status);
    }
    return status;
}

// A new committed profile goes to the back-end at its position among all profiles,
// shared ones first. When the back-end lacks the entry or refuses the profile (other
// than by not being able to carry it), the profile is taken out of the store again.
ERROR_CODE handToBackEnd(uint32_t kind, BASICPROFILE_INFO* basics, EAP_INFO* exts) {
    uint32_t shared = 0;
    {
        CProfileRegistry store;
        ERROR_CODE st = openStore(store, 0, kKindShared);
        if (st == kSuccess) st = store.CountProfiles(&shared);
        if (st != kSuccess) {
            log().Error("1-8-2 error.ret=%x.", st);
            return st;
        }
    }
    // The count was taken after the write, hence the minus 1: with 3 shared profiles, the new one
    // among them, the position is 2. With no shared profiles this wraps around, but for a profile
    // of another kind the position is set again below.
    uint32_t position = shared - 1;
    if (basics[0].kind != kKindShared) {
        CProfileRegistry store;
        uint32_t written = 0;
        ERROR_CODE st = openStore(store, 0, kind);
        if (st == kSuccess) st = store.CountProfiles(&written);
        if (st != kSuccess) {
            log().Error("1-8-3 error.ret=%x.", st);
            return st;
        }
        // 3 shared and 2 personal profiles give 4, the last place when counting from 0.
        position = shared + written - 1;
    }
    platform::HostError code;
    // Stands when the entry is not found, so that a missing entry leads to the removal below just
    // as a refusal does.
    ERROR_CODE answer = kErrMissingFunction;
    if (const auto add = networkEntry<AddProfileProc>(kAddProfile, code); !add) {
        log().Error("1-8-4 error.code=%x.ret=%x.", code.code(), kErrMissingFunction);
    } else {
        answer = add(position, basics, exts);
        // kErrCannotCarry leaves the profile in the store, yet the caller still gets to see that
        // status.
        if (answer == kSuccess || answer == kErrCannotCarry) return answer;
        log().Error("1-8-5 error.ret=%x.", answer);
    }
    if (const ERROR_CODE st = DeleteProfile2(0, basics[0].profileId); st != kSuccess)
        log().Error("1-8-6 error.ret=%x.", st);
    return answer;
}

// Answers 1 when another user's committed personal store holds a profile that matches.
uint32_t otherUsersHold(uint32_t bIncludeSelf, const std::function<bool(CProfileRegistry&)>& holds) {
    // The answer 0 covers more than no match: it is also given to a process without write access
    // to the shared store, and when the list of users cannot be opened.
    if (!IsAdministrator()) return 0;
    const std::string self = platform::userSid();
    platform::registry::Key users;
    // HKEY_USERS lists only the user hives loaded at the moment, so other accounts are not
    // searched.
    if (platform::registry::Key::open(platform::registry::Hive::Users, "", platform::registry::Access::Read, users) !=
        platform::kErrorSuccess)
        return 0;
    std::string sid;
    for (uint32_t i = 0; users.enumSubKey(i, sid) == platform::kErrorSuccess; ++i) {
        // Names with _Classes hold a user's class registrations beside the hive itself, so they
        // are not users to search.
        if (sid.size() > kMaxSidChars || sid.find("_Classes") != std::string::npos) continue;
        if (!bIncludeSelf && platform::compareNoCase(sid, self) == 0) continue;
        CProfileRegistry other;
        if (other.OpenOtherUser(sid) != kSuccess) continue;
        if (holds(other)) return 1;
    }
    return 0;
}

// Reads each profile of an open store once, 50 ms apart, so that broken ones go.
void readEachProfile(CProfileRegistry& store, uint32_t count) {
    for (uint32_t position = 0; position < count; ++position) {
        if (position != 0) platform::clock().sleep(kInspectPauseMs);
        BASICPROFILE_INFO basic{};
        const ERROR_CODE st = store.ReadProfile(0, position, &basic, nullptr);
        // Goes on after a good read and after kErrProfileNotFound or kErrBrokenDelete. It stops on
        // any other status, and on a read that succeeds but gives id 0.
        if (st == kSuccess ? basic.profileId == 0 : st != kErrProfileNotFound && st != kErrBrokenDelete) break;
    }
}

}  // namespace

extern "C" {

// The test is whether the committed shared store opens for writing, not whether the user belongs
// to a group. Each call opens the store anew.
uint32_t IsAdministrator() {
    CProfileRegistry store;
    return store.Open(0, kKindShared, 1) == kSuccess ? 1 : 0;
}

uint32_t GetProfileNum(uint32_t bSaved, uint32_t kind) {
    if (kind == 0) {
        const StoreReadScope scope;
        // The copy is chosen once, so both counts come from the same one: without write access to
        // the shared store, a bSaved of 1 gives the committed copy for shared and personal
        // profiles alike.
        const uint32_t saved = machineSaved(bSaved);
        return countStore(saved, kKindShared) + countStore(saved, kKindPersonal);
    }
    const StoreReadScope scope(kind);
    if (kind == kKindShared) return countStore(machineSaved(bSaved), kKindShared);
    return countStore(bSaved, kind);
}

ERROR_CODE GetProfileInfo(uint32_t bSaved, uint32_t kind, uint32_t id, uint32_t position, BASICPROFILE_INFO* out) {
    if (!out) return kErrBadArgument;
    uint32_t storeKind = kind;
    uint32_t saved = bSaved;
    if (kind == kKindShared) saved = machineSaved(bSaved);
    // Without a kind the id picks the store; without an id too, position counts in the shared
    // store.
    if (kind == 0) storeKind = id != 0 ? storeKindOf(id) : kKindShared;
    ERROR_CODE status = kErrProfileNotFound;
    for (uint32_t tries = 0; tries < kReadTries; ++tries) {
        // The scope and store of the try before were destroyed at the end of its pass, so neither
        // is held during the wait.
        if (tries != 0) platform::clock().sleep(kReadPauseMs);
        // Cleared on every try, so nothing of a half-read record mixes into the next.
        std::memset(out, 0, sizeof *out);
        // Opened afresh each time: a list replaced meanwhile is a new key.
        const StoreReadScope scope(storeKind);
        CProfileRegistry store;
        if (openStore(store, saved, storeKind) != kSuccess) return kErrRegOpen;
        status = store.ReadProfile(id, position, out, nullptr);
        // Success with id 0 is taken as a record still being rewritten and is read again.
        if (status == kSuccess && out->profileId != 0) return kSuccess;
        // These two are final: waiting would not bring the profile back, so the caller gets them
        // at once.
        if (status == kErrProfileNotFound || status == kErrBrokenDelete) return status;
    }
    // The tries ran out. A last read that succeeded with id 0 must not look like a profile, so it
    // becomes kErrProfileNotFound.
    std::memset(out, 0, sizeof *out);
    return status != kSuccess ? status : kErrProfileNotFound;
}

ERROR_CODE GetProfileEapInfo(uint32_t bSaved, uint32_t id, EAP_INFO* out) {
    if (!out) return kErrBadArgument;
    // Cleared before the store is opened, so a failed open leaves zeros and not the caller's old
    // contents.
    std::memset(out, 0, sizeof *out);
    const uint32_t kind = storeKindOf(id);
    // Declared before the store and therefore destroyed after it, so the scope spans the store's
    // whole life.
    const StoreReadScope scope(kind);
    CProfileRegistry store;
    if (openStore(store, kind == kKindShared ? machineSaved(bSaved) : bSaved, kind) != kSuccess) return kErrRegOpen;
    return store.ReadExtInfo(id, out, nullptr);
}

ERROR_CODE GetLocalProfile(BASICPROFILE_INFO* basic, EAP_INFO* ext) {
    if (!basic || !ext) return kErrBadArgument;
    const StoreReadScope scope;
    CProfileRegistry store;
    if (openStore(store, 0, kKindLocal) != kSuccess) return kErrRegOpen;
    uint32_t count = 0;
    if (const ERROR_CODE st = store.CountProfiles(&count); st != kSuccess) log().Error("1-27-1 error.ret=%x.", st);
    const ERROR_CODE st = store.FindLocalProfile(basic, ext);
    if (st != kSuccess && st != kErrProfileNotFound) log().Error("1-27-2 error.ret=%x.", st);
    return st;
}

ERROR_CODE GetAppliedProfile(BASICPROFILE_INFO* out) {
    if (!out) return kErrBadArgument;
    const StoreReadScope scope;
    uint32_t id = 0;
    {
        // The applied id is kept with the personal store even when it names a shared profile, so
        // this base is opened first and closed before the profile's own store is opened.
        CProfileRegistry base;
        if (base.OpenBase(kKindPersonal, 1) != kSuccess) return kErrRegOpen;
        if (const ERROR_CODE st = base.GetAppliedId(&id, 0); st != kSuccess) return st;
    }
    if (id == 0) return kErrProfileNotFound;
    const bool personal = (id & kIdStoreMask) == kIdUserStore;
    CProfileRegistry store;
    // Read into a local record, so the caller's record changes only on success.
    BASICPROFILE_INFO basic{};
    ERROR_CODE st = openStore(store, 0, personal ? kKindPersonal : kKindShared);
    if (st == kSuccess) st = store.ReadProfile(id, 0, &basic, nullptr);
    if (st != kSuccess) {
        const platform::HostError code = platform::lastError();
        if (personal && st == kErrProfileNotFound)
            log().Warn("1-25-1 AppliedProfile(%d) is not found.ret=%x.", int(id), st);
        else if (personal)
            log().Error("1-25-2 Failed to get AppliedProfile(%d).code=%x.ret=%x.", int(id), code.code(), st);
        else if (st == kErrProfileNotFound) log().Warn("1-25-3 AppliedProfile(%d) not found.ret=%x.", int(id), st);
        else log().Error("1-25-4 AppliedProfile(%d) not found.ret=%x.", int(id), st);
        return kErrProfileNotFound;
    }
    *out = basic;
    return kSuccess;
}

// Looks in the personal store first, and in the shared one only if the name is not found there. A
// store that cannot be opened gives 0, the same as no duplicate.
uint32_t ProfileDuplicateCheck(uint32_t bSaved, const char* name) {
    if (!name) return 0;
    const StoreReadScope scope;
    {
        CProfileRegistry personal;
        if (openStore(personal, bSaved, kKindPersonal) != kSuccess) return 0;
        if (personal.IsNameDuplicated(name, nullptr)) return 1;
    }
    CProfileRegistry shared;
    // Without write access to the shared store, the work copy is replaced by the committed one: a
    // bSaved of 1 becomes 0.
    const uint32_t saved = bSaved == 1 && !IsAdministrator() ? 0 : bSaved;
    if (openStore(shared, saved, kKindShared) != kSuccess) return 0;
    return shared.IsNameDuplicated(name, nullptr);
}

uint32_t SsidDuplicateCheck(uint32_t bSaved, const char* ssid, uint32_t adhoc) {
    if (!ssid) return 0;
    const StoreReadScope scope;
    {
        CProfileRegistry personal;
        if (openStore(personal, bSaved, kKindPersonal) != kSuccess) return 0;
        if (personal.IsSsidDuplicated(ssid, adhoc, nullptr)) return 1;
    }
    CProfileRegistry shared;
    if (openStore(shared, bSaved, kKindShared) != kSuccess) return 0;
    return shared.IsSsidDuplicated(ssid, adhoc, nullptr);
}

uint32_t AllUserSsidDuplicateCheck(const char* ssid, uint32_t adhoc, uint32_t bIncludeSelf) {
    if (!ssid) return 0;
    return otherUsersHold(bIncludeSelf, [&](CProfileRegistry& other) {
        if (!other.IsSsidDuplicated(ssid, adhoc, nullptr)) return false;
        // The text may fill its field without a terminating zero, so the copy for the log stops at
        // the field's size.
        log().Warn("1-52-5 Other user's ssid(%s) duplicated.",
                   std::string(ssid, strnlen(ssid, sizeof(BASICPROFILE_INFO::ssid))).c_str());
        return true;
    });
}

uint32_t AllUserProfileDuplicateCheck(const char* name, uint32_t bIncludeSelf) {
    if (!name) return 0;
    return otherUsersHold(bIncludeSelf, [&](CProfileRegistry& other) {
        if (!other.IsNameDuplicated(name, nullptr)) return false;
        log().Warn("1-53-5 Other user's profilename(%s) duplicated.",
                   std::string(name, strnlen(name, sizeof(BASICPROFILE_INFO::name))).c_str());
        return true;
    });
}

uint32_t IsShareProfilePossible(BASICPROFILE_INFO* basic, EAP_INFO* ext) {
    if (!basic || !ext) return 0;
    if (basic->adhoc) return 0;
    // Types that need the user's own certificate, PAC or SIM.
    const uint32_t type = ext->eap.eapType;
    // The EAP type counts only for an 802.1X profile; a type left in the record of any other
    // profile does not prevent sharing.
    if (is8021xProfile(*basic, *ext) && (type == kEapTls || type == kEapPeapTls || type == kEapFast || type == kEapSim))
        return 0;
    return 1;
}

ERROR_CODE SetAllProfileInfo(uint32_t bSaved, uint32_t count, uint32_t bAdd, uint32_t kind, BASICPROFILE_INFO* basics,
                             EAP_INFO* exts) {
    if (count != 0 && (!basics || !exts)) return kErrBadArgument;
    if (const ERROR_CODE st = writeStore(bSaved, count, bAdd, kind, basics, exts, true); st != kSuccess) return st;
    // The back-end is told only of a single profile appended to the committed store. Replaced
    // lists and changes to the work copy end here.
    if (bSaved != 0 || count != 1 || bAdd == 0) return kSuccess;
    return handToBackEnd(kind, basics, exts);
}

ERROR_CODE SetAllProfileInfo2(uint32_t bSaved, uint32_t count, uint32_t bAdd, uint32_t kind, BASICPROFILE_INFO* basics,
                              EAP_INFO* exts) {
    if (count != 0 && (!basics || !exts)) return kErrBadArgument;
    // The same write as in SetAllProfileInfo, but tried once and without telling the back-end.
    return writeStore(bSaved, count, bAdd, kind, basics, exts, false);
}

ERROR_CODE ModifyProfileInfo(BASICPROFILE_INFO* basic, EAP_INFO* ext) {
    if (!basic || !ext) return kErrBadArgument;
    CProfileRegistry store;
    if (store.Open(0, storeKindOf(basic->profileId), 1) != kSuccess) return kErrRegOpen;
    const ERROR_CODE st = store.ModifyProfile(basic, ext);
    if (st != kSuccess) log().Error("1-24-1 error.ret=%x.", st);
    return st;
}

ERROR_CODE DeleteVeradynProfile(uint32_t bSaved, uint32_t id) {
    const bool shared = inMachineStore(id);
    CProfileRegistry store;
    if (store.Open(bSaved, storeKindOf(id), 1) != kSuccess) return kErrRegOpen;
    BASICPROFILE_INFO basic{};
    WipedExt ext;
    // Both records are read before the delete, because the back-end needs them to remove the
    // profile and RewriteProfile needs them to put it back.
    if (const ERROR_CODE st = store.ReadProfile(id, 0, &basic, nullptr); st != kSuccess) {
        log().Error("1-9-1 error.ret=%x.", st);
        return st;
    }
    if (const ERROR_CODE st = store.ReadExtInfo(id, &ext.ext, nullptr); st != kSuccess) {
        log().Error("1-9-2 error.ret=%x.", st);
        return st;
    }
    const std::string name = profileName(basic);
    // A profile that is already gone counts as deleted, and neither the back-end nor the duplicate
    // marks are touched then.
    if (const platform::HostError err = store.DeleteProfile(id); err == platform::kErrorFileNotFound) {
        log().Warn("1-9-3 Not found deleting profile(%x).but ret=0.", id);
        return kSuccess;
    } else if (err != platform::kErrorSuccess) {
        log().Error("1-9-4 Failed to delete profile in reg.ret=%x.", err.code());
        return hostStatus(err);
    }
    // A marked personal profile was never given to the back-end.
    if (bSaved == 0 && !shared && (basic.modeChkFlags & kChkDuplicateMarks) != 0) {
        log().Warn("duplicated my profile is removed.");
        return kSuccess;
    }
    platform::HostError code;
    ERROR_CODE answer = kErrMissingFunction;
    // A missing entry keeps answer at kErrMissingFunction and so leads to the restore, like a
    // refusal.
    if (const auto remove = networkEntry<ProfilePairProc>(kRemoveProfile, code); !remove) {
        log().Error("1-9-5 error.code=%x.ret=%x.", code.code(), kErrMissingFunction);
    } else {
        answer = remove(&basic, &ext.ext);
        if (answer != kSuccess && answer != kErrCannotCarry)
            log().Error("1-9-6 Failde to remove profile.ret=%x.", answer);
    }
    bool restored = false;
    if (answer != kSuccess && answer != kErrCannotCarry) {
        // The back-end still has it: so does the store again, under its old key.
        if (const ERROR_CODE st = store.RewriteProfile(&basic, &ext.ext); st != kSuccess) {
            log().Error("1-9-7 Failed to recover profile(%s).ret=%x.", name.c_str(), st);
        } else {
            log().Warn("1-9-7 Recover profile(%s).", name.c_str());
            restored = true;
        }
    }
    // The marks go only when the shared profile is really gone, which includes a restore that
    // failed. A restored profile still duplicates the personal one.
    if (shared && !restored) {
        static constexpr MarkTexts kSsid{"1-9-8 Failed to get user_profile for duplicate ssid check.",
                                         "1-9-9 Failed to get ext_info of user_profile for duplicate ssid check.",
                                         "1-9-10 Failed to modify user_profile(%s) for duplicate ssid check."};
        static constexpr MarkTexts kName{
            nullptr, "1-9-11 Failed to get ext_info of user_profile for duplicate profilename check.",
            "1-9-12 Failed to modify user_profile(%s) for duplicate profilename check."};
        if (const ERROR_CODE st = forgetSharedProfile(bSaved, basic, kSsid, &kName); st != kSuccess) return st;
    }
    log().Info("1-9-13 Completed to Delete profile(%s) normally.", name.c_str());
    return answer;
}

ERROR_CODE DeleteProfile2(uint32_t bSaved, uint32_t id) {
    CProfileRegistry store;
    if (store.Open(bSaved, storeKindOf(id), 1) != kSuccess) return kErrRegOpen;
    BASICPROFILE_INFO basic{};
    // The read comes before the delete because forgetSharedProfile needs the SSID and the ad hoc
    // flag afterwards.
    if (const ERROR_CODE st = store.ReadProfile(id, 0, &basic, nullptr); st != kSuccess) {
        log().Error("1-47-0 error.ret=%x.", st);
        return st;
    }
    log().Warn("1-47-1 Start Deleting profile(%s) in delete profile.", profileName(basic).c_str());
    if (const platform::HostError err = store.DeleteProfile(id); err != platform::kErrorSuccess) {
        log().Error("1-47-2 error.ret=%x.", err.code());
        return hostStatus(err);
    }
    if (!inMachineStore(id)) return kSuccess;
    static constexpr MarkTexts kSsid{"1-47-3 Failed to get user_profile for duplicate check.",
                                     "1-47-4 Failed to get ext_info of user_profile for duplicate check.",
                                     "1-47-5 Failed to modify user_profile(%s) for duplicate check."};
    // No name texts are passed, so only the SSID mark is cleared.
    return forgetSharedProfile(bSaved, basic, kSsid, nullptr);
}

uint32_t InspectProfiles() {
    log().Info("1-51-0 Start InspectProfiles.");
    CProfileRegistry personal;
    if (personal.Open(0, kKindPersonal, 1) != kSuccess) {
        log().Error("1-51-2 User profile authority error.");
        return 0;
    }
    uint32_t personalCount = 0;
    if (personal.CountProfiles(&personalCount) != kSuccess) {
        log().Error("1-51-3 Failed to get a number of user_profiles.");
        return 1;
    }
    readEachProfile(personal, personalCount);
    personal.Close();
    CProfileRegistry shared;
    if (shared.Open(0, kKindShared, 1) == kSuccess) {
        uint32_t sharedCount = 0;
        if (shared.CountProfiles(&sharedCount) != kSuccess) {
            log().Error("1-51-5 Failed to get a number of share_profiles.");
            return 1;
        }
        readEachProfile(shared, sharedCount);
    } else {
        log().Info("1-51-4 No authority to delete share_profiles.");
    }
    shared.Close();
    // The marks belong to personal profiles, so without any there is nothing to mark or recheck.
    if (personalCount == 0) return 0;
    // Marks are set first and rechecked after that; the answer is the recheck's.
    MarkDuplicateProfiles();
    return RecheckDuplicateMarks();
}

ERROR_CODE SaveAllData() {
    CProfileRegistry personal;
    if (personal.OpenBase(kKindPersonal, 1) != kSuccess) return kErrRegOpen;
    ERROR_CODE status = personal.CopyStore(1);
    // A failed copy of the applied id is logged but does not change the result, while
    // UpdateAllData reports it.
    if (const ERROR_CODE st = personal.CopyAppliedId(1); st != kSuccess) log().Error("1-13-1 error.code=%x.", st);
    // Copying the shared store needs write access to it; without that only the personal data is
    // copied, and this is no failure.
    if (IsAdministrator()) {
        CProfileRegistry shared;
        const ERROR_CODE st = shared.OpenBase(kKindShared, 1) == kSuccess ? shared.CopyStore(1) : kErrRegOpen;
        // A failed personal copy is not hidden by the shared copy's success.
        if (status == kSuccess) status = st;
    }
    return status;
}

ERROR_CODE UpdateAllData() {
    ERROR_CODE status = kSuccess;
    bool committed = false;
    if (IsAdministrator()) {
        CProfileRegistry shared;
        const ERROR_CODE st = shared.OpenBase(kKindShared, 1) == kSuccess ? shared.CopyStore(0) : kErrRegOpen;
        // committed notes that at least one list reached the committed store, whatever happened to
        // the other.
        if (st == kSuccess) committed = true;
        else status = st;
    }
    CProfileRegistry personal;
    if (personal.OpenBase(kKindPersonal, 1) != kSuccess) return kErrRegOpen;
    if (const ERROR_CODE st = personal.CopyStore(0); st != kSuccess) {
        if (status == kSuccess) status = st;
    } else {
        committed = true;
        // The applied id of the work copy belongs with the list just committed.
        if (const ERROR_CODE applied = personal.CopyAppliedId(0); applied != kSuccess) {
            log().Error("1-31-1 error.ret=%x.", applied);
            if (status == kSuccess) status = applied;
        }
    }
    if (!committed) return status;
    platform::HostError code;
    const auto write = networkEntry<WriteProfileProc>(kWriteProfile, code);
    if (!write) {
        log().Error("1-31-2 error.code=%x.ret=%x.", code.code(), kErrMissingFunction);
        return status != kSuccess ? status : kErrMissingFunction;
    }
    if (const ERROR_CODE answer = write(); answer != kSuccess) {
        log().Error("1-31-3 error.ret=%x.", answer);
        if (status == kSuccess) status = answer;
    }
    return status;
}

ERROR_CODE DeleteSaveData() {
    bool opened = false;
    {
        CProfileRegistry personal;
        if (personal.OpenBase(kKindPersonal, 1) == kSuccess) {
            opened = true;
            personal.DeleteStoreKeys(1);
            personal.DeleteSavedAppliedId();
        }
    }
    CProfileRegistry shared;
    // One store is enough for success: a user who may not write the shared store still gets
    // kSuccess from the personal one.
    if (shared.Open(1, kKindShared, 1) == kSuccess) {
        opened = true;
        shared.DeleteStoreKeys(1);
    }
    return opened ? kSuccess : kErrRegOpen;
}

ERROR_CODE SetAppliedProfile(uint32_t bReactivate, BASICPROFILE_INFO* basic, uint32_t bActivate) {
    if (!basic) return kErrBadArgument;
    {
        CProfileRegistry base;
        if (base.OpenBase(kKindPersonal, 1) != kSuccess) return kErrRegOpen;
        // The id is stored before the activation and stays stored if that fails; with bActivate 0
        // this is all that happens.
        if (const ERROR_CODE st = base.SetAppliedId(basic, 0); st != kSuccess) {
            log().Error("1-26-1 error.ret=%x.", st);
            return st;
        }
    }
    if (!bActivate) return kSuccess;
    WipedExt ext;
    // The security record is read from the committed store by id and not taken from the caller.
    if (const ERROR_CODE st = GetProfileEapInfo(0, basic->profileId, &ext.ext); st != kSuccess) return st;
    platform::HostError code;
    const auto activate = networkEntry<ProfilePairProc>(bReactivate ? kReActiveProfile : kActiveProfile, code);
    if (!activate) {
        if (bReactivate) log().Error("1-26-5 error.code=%x.ret=%x.", code.code(), kErrMissingFunction);
        else log().Error("1-26-3 error.code=%x.ret=%x.", code.code(), kErrMissingFunction);
        return kErrMissingFunction;
    }
    const ERROR_CODE answer = activate(basic, &ext.ext);
    if (answer != kSuccess) {
        if (bReactivate) log().Error("1-26-6 error.ret=%x.", answer);
        else log().Error("1-26-4 Failed to active profile.ret=%x.", answer);
    }
    return answer;
}

ERROR_CODE DeleteAppliedProfile() {
    CProfileRegistry base;
    if (base.OpenBase(kKindPersonal, 1) != kSuccess) return kErrRegOpen;
    base.DeleteApplied();
    return kSuccess;
}

// Opens no store and answers 0 whatever the argument; the next two functions do the same.
uint32_t StartCheckLogonUserProfile(uint32_t) { return 0; }
uint32_t EndCheckLogonUserProfile() { return 0; }
uint32_t EndImportProcess() { return 0; }

}  // extern "C"
