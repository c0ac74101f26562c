// The exported store functions: routing, machine fallback, the back-end's answers,
// retries, and writers that die or run side by side.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "common/duplicate_marks.h"
#include "common/profile_sync.h"
#include "tests/common/store_fixture.h"

namespace {

using namespace vdlan;
using platform::registry::Key;
using vdtest::makeProfile;
using vdtest::Profile;

class StoreFunctions : public vdtest::StoreTest {
protected:
    // Shared S1, S2 and local L1 in the machine store; personal P1 to P3.
    void fill() {
        // Ids and positions follow the order of these appends, and later tests name them by
        // number: S1 and S2 get 0x1001 and 0x1002, L1 is third in the machine list, and P1 to P3
        // get 0x2001 to 0x2003.
        for (auto [name, kind] : {std::pair{"S1", 1u}, {"S2", 1u}, {"L1", 3u}}) {
            Profile p = makeProfile(name, name, kind);
            ASSERT_EQ(append(kind, p), kSuccess);
        }
        for (const char* name : {"P1", "P2", "P3"}) {
            Profile p = makeProfile(name, name, kKindPersonal);
            ASSERT_EQ(append(kKindPersonal, p), kSuccess);
        }
    }
    // A work copy with one shared and two personal profiles.
    void editWorkCopy() {
        // SaveAllData has to come first, since it makes the work copy of both lists. The
        // replacements with bSaved 1 then change that copy alone, and the committed profiles stay
        // as fill wrote them.
        ASSERT_EQ(SaveAllData(), kSuccess);
        std::vector<Profile> shared = {makeProfile("WS1", "WS1", 1)};
        std::vector<Profile> personal = {makeProfile("WP1", "WP1", 2), makeProfile("WP2", "WP2", 2)};
        ASSERT_EQ(replace(kKindShared, shared, 1), kSuccess);
        ASSERT_EQ(replace(kKindPersonal, personal, 1), kSuccess);
    }
    size_t callsOf(const char* name) const {
        size_t n = 0;
        for (const auto& call : network_.calls) n += call.name == name;
        return n;
    }
};

// --- counting and reading ---

TEST_F(StoreFunctions, ProfileCountsByStoreAndWorkCopy) {
    fill();
    editWorkCopy();
    struct Case {
        uint32_t bSaved, kind, count;
    };
    // Kinds 1 and 3 share the machine store, so each counts S1, S2 and L1. Kind 0 adds both
    // stores: 3 + 3 = 6 committed and 1 + 2 = 3 in the work copy.
    for (const Case c : {Case{0, 1, 3}, Case{0, 3, 3}, Case{0, 2, 3}, Case{0, 0, 6}, Case{1, 1, 1}, Case{1, 3, 1},
                         Case{1, 2, 2}, Case{1, 0, 3}}) {
        EXPECT_EQ(GetProfileNum(c.bSaved, c.kind), c.count) << "bSaved " << c.bSaved << " kind " << c.kind;
    }
    // With the work copy gone, an administrator's count of it is 0 and does not fall back to the
    // committed three, unlike the count of a user without those rights.
    ASSERT_EQ(DeleteSaveData(), kSuccess);
    EXPECT_EQ(GetProfileNum(1, kKindPersonal), 0u) << "no work copy, no store";
    EXPECT_EQ(GetProfileNum(1, kKindShared), 0u);
}

TEST_F(StoreFunctions, ReadsRouteByKindIdAndPosition) {
    fill();
    editWorkCopy();
    struct Case {
        uint32_t bSaved, kind, id, position;
        const char* name;
    };
    // An id other than 0 decides before the position: the first row has position 0 and still gives
    // P3. With kind 0 the id also tells the store, 0x2003 being personal and 0x1002 shared. With
    // kind 0 and no id, positions start in the machine store, so position 2 is L1.
    for (const Case c :
         {Case{0, 0, 0x2003, 0, "P3"}, Case{0, 0, 0, 2, "L1"}, Case{0, 0, 0x1002, 0, "S2"}, Case{0, 2, 0, 1, "P2"},
          Case{0, 1, 0, 0, "S1"}, Case{1, 1, 0, 0, "WS1"}, Case{1, 2, 0, 1, "WP2"}}) {
        BASICPROFILE_INFO out{};
        ASSERT_EQ(GetProfileInfo(c.bSaved, c.kind, c.id, c.position, &out), kSuccess) << c.name;
        EXPECT_STREQ(out.name, c.name);
    }
    BASICPROFILE_INFO out{};
    EXPECT_EQ(GetProfileInfo(0, 2, 0x2009, 0, &out), kErrProfileNotFound);
    // Position 3 is one past P3, the last personal profile at position 2.
    EXPECT_EQ(GetProfileInfo(0, 2, 0, 3, &out), kErrProfileNotFound);
    EXPECT_EQ(GetProfileInfo(0, 2, 0, 0, nullptr), kErrBadArgument);
    EAP_INFO ext{};
    EXPECT_EQ(GetProfileEapInfo(0, 0x1001, &ext), kSuccess);
    EXPECT_EQ(ext.keys[0].length, 5u);
    // This call has its own status for a miss, where the read above answers kErrProfileNotFound.
    // Id 0 is a miss as well, because there is no position to fall back on.
    EXPECT_EQ(GetProfileEapInfo(0, 0x2009, &ext), kErrSecurityRecord);
    EXPECT_EQ(GetProfileEapInfo(0, 0, &ext), kErrSecurityRecord);
    EXPECT_EQ(GetProfileEapInfo(0, 0x2001, nullptr), kErrBadArgument);
}

TEST_F(StoreFunctions, ReadRetriesAreBounded) {
    Profile p = makeProfile("noid", "noid", kKindPersonal);
    ASSERT_EQ(append(kKindPersonal, p), kSuccess);
    // A stored record without an id is read again and again, then given up.
    Key key = profileKey(kKindPersonal, "0001");
    // Overwrites the stored basic record with one whose id is 0, encrypted in the same way as the
    // store writes it, so that the read meets a readable record without an id.
    p.basic.profileId = 0;
    uint32_t size = sizeof p.basic;
    ASSERT_EQ(CProfileRegistry::WriteEncryptedValue(key, "BasicInfo", &p.basic, &size), kSuccess);
    ASSERT_EQ(CProfileRegistry::WriteFootPrint(key), kSuccess);
    // Taken after the setup writes, because their waits run on the same clock and would be counted
    // otherwise.
    const uint64_t before = clock_.slept();
    BASICPROFILE_INFO out{};
    // The 77 shows that a failed read does not leave the caller's old id standing: it must be 0
    // afterwards.
    out.profileId = 77;
    EXPECT_EQ(GetProfileInfo(0, kKindPersonal, 0, 0, &out), kErrProfileNotFound);
    // Fits 100 reads with a pause of 50 ms between each two and none after the last: 99 * 50 =
    // 4950 ms. The clock is a manual one, so the test does not wait that long.
    EXPECT_EQ(clock_.slept() - before, 99u * 50u);
    EXPECT_EQ(out.profileId, 0u);
}

TEST_F(StoreFunctions, DuplicateChecks) {
    fill();
    editWorkCopy();
    struct Case {
        uint32_t bSaved;
        const char* text;
        uint32_t name, ssid;
    };
    // The flag switches the store that is searched and does not add one: WP1 is found with bSaved
    // 1 alone, S1 with bSaved 0 alone. Both the shared and the personal list are searched. Name
    // and SSID are equal in these profiles, so one text serves both checks.
    for (const Case c : {Case{0, "P2", 1, 1}, Case{0, "S1", 1, 1}, Case{0, "WP1", 0, 0}, Case{1, "WP1", 1, 1},
                         Case{1, "WS1", 1, 1}, Case{1, "S1", 0, 0}, Case{0, "none", 0, 0}}) {
        EXPECT_EQ(ProfileDuplicateCheck(c.bSaved, c.text), c.name) << c.text << " " << c.bSaved;
        EXPECT_EQ(SsidDuplicateCheck(c.bSaved, c.text, 0), c.ssid) << c.text << " " << c.bSaved;
    }
    EXPECT_EQ(SsidDuplicateCheck(0, "P2", 1), 0u) << "the ad hoc flag must match";
    EXPECT_EQ(ProfileDuplicateCheck(0, nullptr), 0u);
}

TEST_F(StoreFunctions, ShareProfilePossible) {
    struct Case {
        const char* label;
        uint32_t adhoc, auth, ieee8021x, eapType, possible;
    };
    // Among the 802.1X rows PEAP with MSCHAPv2 may be shared, while TLS, FAST, SIM and PEAP-TLS
    // may not. An EAP type that is named but not in use does not count: with a pre-shared key, or
    // with ieee8021x at 0, a row naming TLS still gives 1. The ad hoc row is refused without
    // 802.1X.
    for (const Case c :
         {Case{"adhocOpen", 1, kAuthOpen, 0, 0, 0}, Case{"wpaTls", 0, kAuthWpa, 1, kEapTls, 0},
          Case{"wpaPskNamingTls", 0, kAuthWpaPsk, 1, kEapTls, 1}, Case{"wpaPeap", 0, kAuthWpa, 1, kEapPeapMschapv2, 1},
          Case{"openFast", 0, kAuthOpen, 1, kEapFast, 0}, Case{"wpa2Sim", 0, kAuthWpa2, 1, kEapSim, 0},
          Case{"wpa2PeapTls", 0, kAuthWpa2, 1, kEapPeapTls, 0}, Case{"tlsWithout8021x", 0, kAuthOpen, 0, kEapTls, 1}}) {
        Profile p = makeProfile("x", "x", 1, c.adhoc);
        p.basic.authentication = c.auth;
        p.ext.eap.ieee8021x = c.ieee8021x;
        p.ext.eap.eapType = c.eapType;
        EXPECT_EQ(IsShareProfilePossible(&p.basic, &p.ext), c.possible) << c.label;
    }
}

// --- the back-end's answers ---

struct AddCase {
    const char* label;
    bool missing;
    ERROR_CODE answer;  // of AddProfile
    bool kept;
};

class AddToBackEnd : public StoreFunctions, public testing::WithParamInterface<AddCase> {};

TEST_P(AddToBackEnd, KeepsOrTakesBackTheProfile) {
    const AddCase& c = GetParam();
    for (auto [name, kind] : {std::pair{"S1", 1u}, {"S2", 1u}, {"P1", 2u}, {"P2", 2u}, {"P3", 2u}}) {
        Profile p = makeProfile(name, name, kind);
        ASSERT_EQ(append(kind, p), kSuccess);
    }
    if (c.missing) network_.missing.insert(kAddProfile);
    network_.answers[kAddProfile] = c.answer;
    Profile added = makeProfile("new", "new", kKindPersonal);
    const ERROR_CODE st = SetAllProfileInfo(0, 1, 1, kKindPersonal, &added.basic, &added.ext);
    // The back-end's answer is handed on unchanged, also for kErrCannotCarry, where the profile
    // stays stored. An error from this call is therefore no proof that nothing was written.
    EXPECT_EQ(st, c.missing ? kErrMissingFunction : c.answer);
    if (!c.missing) {
        ASSERT_EQ(network_.calls.size(), 1u);
        // The back-end numbers both lists as one, shared profiles first, so the fourth personal
        // profile is at 2 + 3 = 5, counted from 0.
        EXPECT_EQ(network_.calls[0].position, 5u) << "after two shared and three personal profiles";
        // The id is already in the record when the back-end gets it, so the store has assigned it
        // before the call.
        EXPECT_EQ(network_.calls[0].basic.profileId, 0x2004u);
        EXPECT_STREQ(network_.calls[0].basic.name, "new");
    } else {
        // The 7f is the last error that the fake's find sets for a missing entry point.
        EXPECT_TRUE(logged("1-8-4 error.code=7f.ret=d0010003."));
    }
    const std::vector<std::string> expected = c.kept ? std::vector<std::string>{"P1", "P2", "P3", "new"}
                                                     : std::vector<std::string>{"P1", "P2", "P3"};
    EXPECT_EQ(names(kKindPersonal), expected);
}

// Of these answers kErrCannotCarry is the one error after which the profile stays. The other
// errors and the missing entry point take the append back, so that store and back-end hold the
// same profiles.
INSTANTIATE_TEST_SUITE_P(Answers, AddToBackEnd,
                         testing::Values(AddCase{"accepted", false, kSuccess, true},
                                         AddCase{"cannotCarry", false, kErrCannotCarry, true},
                                         AddCase{"refused", false, kErrBadArgument, false},
                                         AddCase{"stale", false, kErrBackEndStale, false},
                                         AddCase{"missing", true, 0, false}),
                         [](const auto& info) { return info.param.label; });

TEST_F(StoreFunctions, OnlyACommittedSingleAppendGoesToTheBackEnd) {
    Profile shared1 = makeProfile("S1", "S1", 1), shared2 = makeProfile("S2", "S2", 1);
    ASSERT_EQ(SetAllProfileInfo(0, 1, 1, kKindShared, &shared1.basic, &shared1.ext), kSuccess);
    ASSERT_EQ(SetAllProfileInfo(0, 1, 1, kKindShared, &shared2.basic, &shared2.ext), kSuccess);
    ASSERT_EQ(network_.calls.size(), 2u);
    EXPECT_EQ(network_.calls[1].position, 1u) << "a shared profile's position is among the shared ones";
    ASSERT_EQ(SaveAllData(), kSuccess);
    // An append to the work copy must not reach the back-end before it is committed, so the number
    // of calls stays at 2.
    Profile work = makeProfile("W", "W", 2);
    ASSERT_EQ(SetAllProfileInfo(1, 1, 1, kKindPersonal, &work.basic, &work.ext), kSuccess);
    std::vector<BASICPROFILE_INFO> basics = {shared1.basic};
    std::vector<EAP_INFO> exts = {shared1.ext};
    // This list holds a single profile too, so it is the 0 for replacement, not the count, that
    // keeps it from the back-end.
    ASSERT_EQ(SetAllProfileInfo(0, 1, 0, kKindShared, basics.data(), exts.data()), kSuccess);
    EXPECT_EQ(network_.calls.size(), 2u);
}

// The deletion happens in the store first; writtenBack tells whether the back-end's answer makes
// the store restore the profile.
struct RemoveCase {
    const char* label;
    bool missing;
    ERROR_CODE answer;  // of RemoveProfile
    bool writtenBack;
};

class RemoveFromBackEnd : public StoreFunctions, public testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveFromBackEnd, WritesBackWhatTheBackEndKeeps) {
    const RemoveCase& c = GetParam();
    for (const char* name : {"P1", "P2", "P3"}) {
        Profile p = makeProfile(name, name, kKindPersonal);
        ASSERT_EQ(append(kKindPersonal, p), kSuccess);
    }
    if (c.missing) network_.missing.insert(kRemoveProfile);
    network_.answers[kRemoveProfile] = c.answer;
    const ERROR_CODE st = DeleteVeradynProfile(0, 0x2002);
    EXPECT_EQ(st, c.missing ? kErrMissingFunction : c.answer);
    if (!c.missing) {
        ASSERT_EQ(callsOf(kRemoveProfile), 1u);
        // The back-end gets both records of the deleted profile, so they have to be read before
        // the key is removed.
        EXPECT_STREQ(network_.calls[0].basic.name, "P2");
        EXPECT_EQ(network_.calls[0].ext.keys[0].length, 5u);
    }
    if (c.writtenBack) {
        // Three keys with their old ids in order show that P2 went back into key 0002. Written
        // back by an append it would stand last, behind P3.
        EXPECT_EQ(keyNames(kKindPersonal), (std::vector<std::string>{"0001", "0002", "0003"}));
        EXPECT_EQ(ids(kKindPersonal), (std::vector<uint32_t>{0x2001, 0x2002, 0x2003})) << "under its old key";
        EXPECT_TRUE(logged("1-9-7 Recover profile(P2)."));
    } else {
        EXPECT_EQ(names(kKindPersonal), (std::vector<std::string>{"P1", "P3"}));
    }
    // Logged in each of the cases, also after the profile has been written back, so this line
    // alone does not tell that the profile is gone.
    EXPECT_TRUE(logged("1-9-13 Completed to Delete profile(P2) normally."));
}

// As with adding, kErrCannotCarry counts as agreement: the status is handed on, but the deletion
// stands. A refusal or a missing entry point brings the profile back.
INSTANTIATE_TEST_SUITE_P(Answers, RemoveFromBackEnd,
                         testing::Values(RemoveCase{"removed", false, kSuccess, false},
                                         RemoveCase{"cannotCarry", false, kErrCannotCarry, false},
                                         RemoveCase{"refused", false, kErrVendorCall, true},
                                         RemoveCase{"missing", true, 0, true}),
                         [](const auto& info) { return info.param.label; });

TEST_F(StoreFunctions, DeletingAMarkedPersonalProfileSkipsTheBackEnd) {
    Profile p = makeProfile("P", "P", kKindPersonal);
    // With a duplicate mark on a personal profile the deletion stays within the store, so no
    // answer from the back-end can undo it.
    p.basic.modeChkFlags = kChkDuplicateSsid;
    ASSERT_EQ(append(kKindPersonal, p), kSuccess);
    EXPECT_EQ(DeleteVeradynProfile(0, p.basic.profileId), kSuccess);
    EXPECT_EQ(callsOf(kRemoveProfile), 0u);
    EXPECT_TRUE(keyNames(kKindPersonal).empty());
    EXPECT_TRUE(logged("duplicated my profile is removed."));
    // No profile has this id, so the deletion is answered as not found.
    EXPECT_EQ(DeleteVeradynProfile(0, 0x2005), kErrProfileNotFound);
}

TEST_F(StoreFunctions, DeletingASharedProfileClearsThePersonalMarks) {
    Profile shared = makeProfile("same", "net", kKindShared);
    ASSERT_EQ(append(kKindShared, shared), kSuccess);
    // Each personal profile shares one property with the shared one: the first its SSID net, the
    // second its name same. The two marks are thus tested apart from each other.
    Profile bySsid = makeProfile("mine", "net", kKindPersonal), byName = makeProfile("same", "other", kKindPersonal);
    // The unrelated kChkWpa bit is set as well, to show that clearing the mark takes out one bit
    // and leaves the rest of the flags.
    bySsid.basic.modeChkFlags = kChkDuplicateSsid | kChkWpa;
    byName.basic.modeChkFlags = kChkDuplicateName;
    ASSERT_EQ(append(kKindPersonal, bySsid), kSuccess);
    ASSERT_EQ(append(kKindPersonal, byName), kSuccess);
    ASSERT_EQ(DeleteVeradynProfile(0, shared.basic.profileId), kSuccess);
    const auto personal = records(kKindPersonal);
    ASSERT_EQ(personal.size(), 2u);
    EXPECT_EQ(personal[0].modeChkFlags, uint32_t(kChkWpa));
    EXPECT_EQ(personal[1].modeChkFlags, 0u);

    // Without the back-end the name mark stays.
    Profile again = makeProfile("same", "net", kKindShared);
    ASSERT_EQ(append(kKindShared, again), kSuccess);
    // Works the marks out again from the stored lists. The new shared profile matches both
    // personal ones once more, so the second half starts from the same state as the first.
    MarkDuplicateProfiles();
    ASSERT_EQ(DeleteProfile2(0, again.basic.profileId), kSuccess);
    const auto after = records(kKindPersonal);
    // The SSID mark is cleared by this way of deleting too, which leaves the WPA bit alone in the
    // first profile; the name mark of the second one stays.
    EXPECT_EQ(after[0].modeChkFlags, uint32_t(kChkWpa));
    EXPECT_EQ(after[1].modeChkFlags, uint32_t(kChkDuplicateName));
}

TEST_F(StoreFunctions, AppliedProfileIsActivatedWithItsCommittedSecurityRecord) {
    Profile p = makeProfile("P", "P", kKindPersonal);
    // The caller passes just the basic record when it applies a profile. A length of 13 in the
    // recorded call can therefore come only from the security record that the library read from
    // the store.
    p.ext.keys[1].length = 13;
    ASSERT_EQ(append(kKindPersonal, p), kSuccess);
    struct Case {
        uint32_t reactivate;
        const char* entry;
        bool missing;
        ERROR_CODE answer;
    };
    for (const Case c : {Case{0, kActiveProfile, false, kSuccess}, Case{1, kReActiveProfile, false, kSuccess},
                         Case{0, kActiveProfile, false, kErrNotLinked}, Case{1, kReActiveProfile, true, 0}}) {
        SCOPED_TRACE(c.entry);
        network_.calls.clear();
        network_.missing.clear();
        network_.answers.clear();
        // Clears what the previous row recorded, so that the read at the end of the round proves
        // that this row stored the applied profile.
        DeleteAppliedProfile();
        if (c.missing) network_.missing.insert(c.entry);
        network_.answers[c.entry] = c.answer;
        EXPECT_EQ(SetAppliedProfile(c.reactivate, &p.basic, 1), c.missing ? kErrMissingFunction : c.answer);
        if (!c.missing) {
            ASSERT_EQ(network_.calls.size(), 1u);
            EXPECT_EQ(network_.calls[0].name, c.entry);
            EXPECT_EQ(network_.calls[0].ext.keys[1].length, 13u);
        }
        BASICPROFILE_INFO applied{};
        ASSERT_EQ(GetAppliedProfile(&applied), kSuccess) << "recorded whatever the activation answered";
        EXPECT_EQ(applied.profileId, p.basic.profileId);
    }
    network_.calls.clear();
    // With 0 as the last argument the profile is recorded as applied without being activated, so
    // neither entry point is called.
    EXPECT_EQ(SetAppliedProfile(0, &p.basic, 0), kSuccess);
    EXPECT_TRUE(network_.calls.empty());
    Profile unknown = makeProfile("U", "U", 2, 0, 0x2009);
    // The id 0x2009 is not stored, so there is no security record to activate the profile with,
    // and that status comes back.
    EXPECT_EQ(SetAppliedProfile(0, &unknown.basic, 1), kErrSecurityRecord);
}

TEST_F(StoreFunctions, ModifyKeepsIdAndPosition) {
    fill();
    BASICPROFILE_INFO p2{};
    ASSERT_EQ(GetProfileInfo(0, 2, 0x2002, 0, &p2), kSuccess);
    EAP_INFO ext{};
    ASSERT_EQ(GetProfileEapInfo(0, 0x2002, &ext), kSuccess);
    std::strcpy(p2.name, "renamed");
    ext.keys[0].length = 13;
    // The id in the record picks the profile to change, which is why a new name can be given in
    // the same call and the profile keeps its place between P1 and P3.
    ASSERT_EQ(ModifyProfileInfo(&p2, &ext), kSuccess);
    EXPECT_EQ(names(kKindPersonal), (std::vector<std::string>{"P1", "renamed", "P3"}));
    ASSERT_EQ(GetProfileEapInfo(0, 0x2002, &ext), kSuccess);
    EXPECT_EQ(ext.keys[0].length, 13u);
    p2.profileId = 0x2009;
    EXPECT_EQ(ModifyProfileInfo(&p2, &ext), kErrProfileNotFound);
    // A change stays within the store: even the successful one called no entry point.
    EXPECT_TRUE(network_.calls.empty());
}

// --- retries of a write that meets a key deleted by another process ---

// Fails the changes of the registry that fail() picks; removed when the test ends.
class WriteFaults {
public:
    explicit WriteFaults(std::function<platform::HostError(uint64_t)> fail) {
        // The hook captures this and lives in the registry layer, beyond the object's scope. The
        // destructor has to remove it before failed goes away.
        platform::registry::setWriteFault([this, fail = std::move(fail)](uint64_t nth) {
            const platform::HostError err = fail(nth);
            if (err) ++failed;
            return err;
        });
    }
    ~WriteFaults() { platform::registry::setWriteFault({}); }
    int failed = 0;
};

TEST_F(StoreFunctions, WriteMeetingADeletedKeyWritesAgain) {
    Profile first = makeProfile("first", "first", kKindPersonal);
    ASSERT_EQ(append(kKindPersonal, first), kSuccess);
    // The append's first change meets a key deleted meanwhile; it rolls back and retries.
    WriteFaults faults([](uint64_t nth) { return nth == 1 ? platform::kErrorKeyDeleted : platform::kErrorSuccess; });
    Profile added = makeProfile("added", "added", kKindPersonal);
    const ERROR_CODE st = SetAllProfileInfo(0, 1, 1, kKindPersonal, &added.basic, &added.ext);
    EXPECT_EQ(st, kSuccess);
    EXPECT_EQ(faults.failed, 1);
    // In hexadecimal 3fa is 1018, the host's error for a key marked for deletion.
    EXPECT_TRUE(logged("1-8-1 set profileinfo(added) error.ret=3fa.retry to set profile."));
    EXPECT_EQ(names(kKindPersonal), (std::vector<std::string>{"first", "added"}));
    // The attempt that was rolled back used up no id: the new profile gets 0x2002, directly after
    // the first one.
    EXPECT_EQ(ids(kKindPersonal), (std::vector<uint32_t>{0x2001, 0x2002}));
    // The back-end is called once for two attempts, so it hears of the profile after the write has
    // succeeded.
    EXPECT_EQ(callsOf(kAddProfile), 1u);
}

TEST_F(StoreFunctions, WriteRetriesAreBounded) {
    Key list;
    ASSERT_EQ(Key::create(Hive::CurrentUser, listPath(), list),
              platform::kErrorSuccess);  // opening the store changes nothing
    WriteFaults faults([](uint64_t) { return platform::kErrorKeyDeleted; });
    const uint64_t before = clock_.slept();
    Profile added = makeProfile("added", "added", kKindPersonal);
    const ERROR_CODE st = SetAllProfileInfo(0, 1, 1, kKindPersonal, &added.basic, &added.ext);
    EXPECT_EQ(st, vdlan::hostStatus(platform::kErrorKeyDeleted));
    // Each attempt ends at its first change, so the number of failed changes equals the number of
    // attempts.
    EXPECT_EQ(faults.failed, 20) << "20 writes";
    // The pauses make 19 * 500 = 9500 ms of manual clock; after the twentieth attempt none
    // follows, as the call gives up.
    EXPECT_EQ(clock_.slept() - before, 20u * kFootPrintWaitMs + 19u * 500u) << "their stamp waits, 19 pauses between";
    // The line break right after the dot marks the last attempt. The lines of the earlier ones go
    // on with the note about the retry.
    EXPECT_TRUE(logged("1-8-1 set profileinfo(added) error.ret=3fa.\n"));
    EXPECT_EQ(added.basic.profileId, 0u) << "no id handed out for a write that did not land";
    EXPECT_TRUE(keyNames(kKindPersonal).empty());
    EXPECT_EQ(callsOf(kAddProfile), 0u);
}

TEST_F(StoreFunctions, WorkCopyOfThePersonalListFailingIsReportedWhenTheSharedOneSucceeds) {
    fill();
    // The first change is the personal copy's.
    WriteFaults faults([](uint64_t nth) { return nth == 1 ? platform::kErrorWriteFault : platform::kErrorSuccess; });
    const ERROR_CODE st = SaveAllData();
    EXPECT_EQ(faults.failed, 1);
    // The shared list is copied although the personal one has failed, and its success must not
    // cover the earlier error.
    EXPECT_EQ(st, kErrRegWrite);
    EXPECT_TRUE(keyNames(kKindPersonal, kSavedList).empty());
    EXPECT_EQ(names(kKindShared, 1), (std::vector<std::string>{"S1", "S2", "L1"}));
}

TEST_F(StoreFunctions, ReorderFailingMidwayUndoesTheWholeAppend) {
    // The last argument makes two of the profiles ad hoc. An infrastructure profile is placed
    // ahead of those, so a completed append would give i1, new, ah1, ah2, and both ad hoc profiles
    // have to move down one key to make room.
    std::vector<Profile> before = {makeProfile("i1", "i1", 2), makeProfile("ah1", "ah1", 2, 1),
                                   makeProfile("ah2", "ah2", 2, 1)};
    ASSERT_EQ(replace(kKindPersonal, before), kSuccess);
    // Puts the counter at a known value, so that the check after the rollback can tell whether the
    // append's own change to it was undone.
    setIdControl(kKindPersonal, 0x2003);
    // Changes: IdControl (1), the new key 0004 and its three values (2-5), ah2 moved
    // into 0004 (6-8), ah1 into 0003 (9-11); the new profile's move into 0002 fails (12).
    WriteFaults faults([](uint64_t nth) { return nth == 12 ? platform::kErrorWriteFault : platform::kErrorSuccess; });
    Profile added = makeProfile("new", "new", kKindPersonal);
    const ERROR_CODE st = SetAllProfileInfo(0, 1, 1, kKindPersonal, &added.basic, &added.ext);
    EXPECT_EQ(faults.failed, 1);
    EXPECT_EQ(st, kErrRegWrite);
    // The same status appears in the log twice, under two different numbers, as it passes through
    // two levels on its way to the caller.
    EXPECT_TRUE(logged("2-41-12 error.ret=d0020002."));
    EXPECT_TRUE(logged("2-7-7 error.ret=d0020002."));
    // Undoing the last move alone would leave key 0004 in place and both ad hoc profiles one key
    // too far down. Names, ids and the counter must all be as before, so the append and the
    // reordering share one transaction.
    EXPECT_EQ(keyNames(kKindPersonal), (std::vector<std::string>{"0001", "0002", "0003"}));
    EXPECT_EQ(names(kKindPersonal), (std::vector<std::string>{"i1", "ah1", "ah2"}));
    EXPECT_EQ(ids(kKindPersonal), (std::vector<uint32_t>{0x2001, 0x2002, 0x2003}));
    EXPECT_EQ(idControl(kKindPersonal), 0x2003u);
    EXPECT_EQ(added.basic.profileId, 0u);
    EXPECT_EQ(callsOf(kAddProfile), 0u);
}

// --- other processes ---

struct KillCase {
    const char* label;
    uint64_t stopAt;  // the change of the registry at which the writer is killed
    std::function<ERROR_CODE()> write;
};

class KilledWriter : public StoreFunctions, public testing::WithParamInterface<KillCase> {};

TEST_P(KilledWriter, LeavesTheStoreWholeAndUsable) {
    for (const char* name : {"P1", "P2", "P3"}) {
        Profile p = makeProfile(name, name, kKindPersonal);
        ASSERT_EQ(append(kKindPersonal, p), kSuccess);
    }
    ASSERT_EQ(SaveAllData(), kSuccess);
    // Gives the work copy other names than the committed list, so that a commit broken off halfway
    // would show as a mixture of P and W profiles.
    std::vector<Profile> edited = {makeProfile("W1", "w1", 2), makeProfile("W2", "w2", 2), makeProfile("W3", "w3", 2)};
    ASSERT_EQ(replace(kKindPersonal, edited, 1), kSuccess);

    vdtest::Signal reached;
    const pid_t child = vdtest::startChild([&] {
        // Stopped inside the write's transaction, before its nth change.
        platform::registry::setWriteFault([&](uint64_t nth) -> platform::HostError {
            if (nth == GetParam().stopAt) {
                reached.send();
                // The child sleeps with its transaction open, which fixes the point at which the
                // kill falls. The loop is there because pause returns after a signal has been
                // handled.
                for (;;) ::pause();
            }
            return platform::kErrorSuccess;
        });
        GetParam().write();
        reached.send();  // not reached: killed at its stop
        return 0;
    });
    ASSERT_TRUE(reached.receive());
    ::kill(child, SIGKILL);
    // That is 128 + 9 = 137. A child that finished its write would end with 0 instead.
    EXPECT_EQ(vdtest::waitChild(child), 128 + SIGKILL) << "stopped at its change, not after the write";
    EXPECT_EQ(names(kKindPersonal), (std::vector<std::string>{"P1", "P2", "P3"}));
    EXPECT_EQ(ids(kKindPersonal), (std::vector<uint32_t>{0x2001, 0x2002, 0x2003}));
    EXPECT_EQ(idControl(kKindPersonal), 0x2003u);
    // A count by an administrator deletes broken profiles on its way, so a half-written one would
    // have been lost here; three of three shows that there was none.
    EXPECT_EQ(GetProfileNum(0, kKindPersonal), 3u) << "no half-written profile was met and deleted";
    EXPECT_EQ(names(kKindPersonal, 1), (std::vector<std::string>{"W1", "W2", "W3"}));
    Profile next = makeProfile("P4", "P4", kKindPersonal);
    // A new append shows that the killed writer left nothing behind that blocks the store. It gets
    // 0x2004, so the number of the broken-off append was not used up.
    ASSERT_EQ(append(kKindPersonal, next), kSuccess);
    EXPECT_EQ(next.basic.profileId, 0x2004u);
}

// The stop falls before the given change. An append stopped at 3 has already raised IdControl and
// created its key but written none of the values, which leaves the most to roll back by halves.
// The other writes are likewise stopped with at least one change done.
INSTANTIATE_TEST_SUITE_P(Writes, KilledWriter,
                         testing::Values(KillCase{"append", 3,
                                                  [] {
                                                      Profile p = makeProfile("X", "X", kKindPersonal);
                                                      return SetAllProfileInfo(0, 1, 1, kKindPersonal, &p.basic,
                                                                               &p.ext);
                                                  }},
                                         KillCase{"replace", 6,
                                                  [] {
                                                      std::vector<BASICPROFILE_INFO> b(3);
                                                      std::vector<EAP_INFO> e(3);
                                                      for (int i = 0; i < 3; ++i) {
                                                          Profile p = makeProfile("R", "R", kKindPersonal);
                                                          b[i] = p.basic;
                                                          e[i] = p.ext;
                                                      }
                                                      return SetAllProfileInfo(0, 3, 0, kKindPersonal, b.data(),
                                                                               e.data());
                                                  }},
                                         KillCase{"commit", 9, [] { return UpdateAllData(); }},
                                         KillCase{"modify", 2,
                                                  [] {
                                                      // The id 0x2002 aims the change at P2, so a partial
                                                      // write would show in the middle of the list.
                                                      Profile p = makeProfile("M", "M", kKindPersonal, 0, 0x2002);
                                                      return ModifyProfileInfo(&p.basic, &p.ext);
                                                  }}),
                         [](const auto& info) { return info.param.label; });

TEST_F(StoreFunctions, TwoProcessesAppendingUnderTheProfileLock) {
    constexpr int kEach = 5;
    const auto writer = [](const char* prefix) {
        return [prefix] {
            for (int i = 0; i < kEach; ++i) {
                // A new lock object for each append ends its life with the round, which lets the
                // other process in between two appends instead of after five.
                CProfileSync sync;
                // The exit codes keep the causes apart: 1 for a lock that was not obtained, 2 for
                // an append that failed.
                if (sync.Lock(10000) != 1) return 1;
                Profile p = makeProfile((std::string(prefix) + std::to_string(i)).c_str(), prefix, kKindPersonal);
                if (SetAllProfileInfo(0, 1, 1, kKindPersonal, &p.basic, &p.ext) != kSuccess) return 2;
            }
            return 0;
        };
    };
    const pid_t a = vdtest::startChild(writer("a"));
    const pid_t b = vdtest::startChild(writer("b"));
    EXPECT_EQ(vdtest::waitChild(a), 0);
    EXPECT_EQ(vdtest::waitChild(b), 0);
    const auto keys = keyNames(kKindPersonal);
    const auto stored = ids(kKindPersonal);
    EXPECT_EQ(keys.size(), size_t(2 * kEach));
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
    // Two times five appends use the ids 0x2001 to 0x200A, as 0x2001 + 9 = 0x200A. Had both
    // processes read the same counter value, an id would occur twice and the set would be smaller.
    EXPECT_EQ(std::set<uint32_t>(stored.begin(), stored.end()),
              (std::set<uint32_t>{0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A}));
}

TEST_F(StoreFunctions, ReadsByIdDuringReplacementsAnswerTheProfileAskedFor) {
    constexpr int kProfiles = 3;
    constexpr int kReads = 300;
    // Each profile's SSID and first key slot name its id.
    const auto profile = [](uint32_t id) {
        const std::string tag = "net-" + std::to_string(id);
        Profile p = makeProfile(tag.c_str(), tag.c_str(), kKindPersonal, 0, id);
        // For id 0x2001, which is 8193, the tag is net-8193 with 8 bytes. No terminator is copied,
        // so the length stored with the key has to mark its end.
        std::memcpy(p.ext.keys[1].key, tag.data(), tag.size());
        p.ext.keys[1].length = uint32_t(tag.size());
        return p;
    };
    std::vector<Profile> list;
    for (int i = 0; i < kProfiles; ++i) list.push_back(profile(0x2001 + i));
    ASSERT_EQ(replace(kKindPersonal, list), kSuccess);

    // One thread replaces the list again and again, each time in another order, once
    // for every read this one begins.
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    // Needs no atomic type: the writer thread alone changes it, and it is read here after the
    // join.
    int replaced = 0;
    std::thread writer([&] {
        std::vector<Profile> order = list;
        // Round n waits until more than n reads have begun, which spreads the replacements over
        // the reads instead of letting one side run ahead. The wait also looks at done, because
        // otherwise the join could hang once the reads have ended.
        for (int round = 0; !done; ++round, ++replaced) {
            while (!done && reads <= round) std::this_thread::yield();
            // With three profiles round % 2 is 0 or 1, so the list is rotated by 1 or 2 places. It
            // never turns by 0 or 3, which would leave the order as it was.
            std::rotate(order.begin(), order.begin() + 1 + round % (kProfiles - 1), order.end());
            // The helper writes ids back into the list it is given, so it gets a copy and order
            // stays as it is for the next round.
            std::vector<Profile> copy = order;
            if (replace(kKindPersonal, copy) != kSuccess) break;
        }
    });
    int wrong = 0;
    for (uint32_t n = 0; n < kReads; ++n) {
        ++reads;
        const uint32_t id = 0x2001 + n % kProfiles;
        const std::string tag = "net-" + std::to_string(id);
        BASICPROFILE_INFO out{};
        // A read that fails during a replacement is allowed and not counted. What must not happen
        // is a success that carries another profile's id or SSID.
        if (GetProfileInfo(0, kKindPersonal, id, 0, &out) == kSuccess && (out.profileId != id || tag != out.ssid))
            ++wrong;
        EAP_INFO ext{};
        // The security record is fetched by a separate call, which may meet a later state of the
        // list. It is therefore compared with the id asked for and not with the basic record read
        // before.
        if (GetProfileEapInfo(0, id, &ext) == kSuccess &&
            std::string(reinterpret_cast<const char*>(ext.keys[1].key), ext.keys[1].length) != tag)
            ++wrong;
    }
    done = true;
    writer.join();
    // Without this check the test would also pass if the writer had stopped at its first round and
    // the reads had met no replacement.
    EXPECT_GT(replaced, 0);
    EXPECT_EQ(wrong, 0) << "of " << kReads << " reads";
    EXPECT_EQ(GetProfileNum(0, kKindPersonal), uint32_t(kProfiles));
}

// --- a user who is no administrator ---

class NotAdministrator : public StoreFunctions {
protected:
    void SetUp() override {
        StoreFunctions::SetUp();
        nobody_ = vdtest::nobodyUid();
        // Skipping inside SetUp keeps the test body from running, so no test goes on with an
        // invalid user id.
        if (nobody_ == uid_t(-1)) GTEST_SKIP() << "no account nobody";
    }
    // Runs body as nobody; each failed check sets a bit of the exit code.
    int asNobody(const std::function<int()>& body) { return vdtest::runChild(body, nobody_); }
    uid_t nobody_ = uid_t(-1);
};

TEST_F(NotAdministrator, ReadsTheCommittedMachineStore) {
    fill();
    editWorkCopy();  // the administrator's work copy: WS1 only
    const int failed = asNobody([] {
        int bits = 0;
        if (IsAdministrator() != 0) bits |= 1;
        if (GetProfileNum(1, kKindShared) != 3) bits |= 2;  // the committed three, not the work copy's one
        if (GetProfileNum(0, kKindShared) != 3) bits |= 4;
        if (GetProfileNum(1, 0) != 3) bits |= 8;  // both committed; nobody has no personal profiles
        BASICPROFILE_INFO out{};
        // The fallback holds for reading as well as for counting: position 0 gives the committed
        // S1, although the flag asks for the work copy, which starts with WS1.
        if (GetProfileInfo(1, kKindShared, 0, 0, &out) != kSuccess || std::strcmp(out.name, "S1") != 0) bits |= 16;
        EAP_INFO ext{};
        if (GetProfileEapInfo(1, 0x1002, &ext) != kSuccess || ext.keys[0].length != 5) bits |= 32;
        // The machine store refuses its writes; the user's own store takes them.
        Profile shared = makeProfile("mine", "x", kKindShared);
        // The write is refused when the store is opened, before a change is made; the count after
        // the child has ended still gives three.
        if (SetAllProfileInfo2(0, 1, 1, kKindShared, &shared.basic, &shared.ext) != kErrRegOpen) bits |= 64;
        Profile personal = makeProfile("mine", "x", kKindPersonal);
        if (SetAllProfileInfo2(0, 1, 1, kKindPersonal, &personal.basic, &personal.ext) != kSuccess) bits |= 64;
        if (ProfileDuplicateCheck(1, "S2") != 0) bits |= 128;  // no work copy of its own: answers 0 at once
        // The order of these two checks matters. The one above needs a user without a work copy;
        // SaveAllData then makes one, and from there on the same question reaches the committed
        // machine list and finds S2.
        if (SaveAllData() != kSuccess || ProfileDuplicateCheck(1, "S2") != 1) bits |= 128;  // the committed S2
        if (AllUserSsidDuplicateCheck("P1", 0, 1) != 0) bits |= 256;  // only administrators get an answer
        return bits;
    });
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(GetProfileNum(0, kKindShared), 3u);
}

TEST_F(NotAdministrator, BrokenSharedProfileIsSkippedNotDeleted) {
    fill();
    Key key = profileKey(kKindShared, "0002");
    // Key 0002 belongs to S2. Without this value the key is still listed, but its basic record
    // cannot be read, which makes the profile a broken one.
    ASSERT_EQ(key.deleteValue("BasicInfo"), platform::kErrorSuccess);
    const int failed = asNobody([] {
        int bits = 0;
        if (GetProfileNum(0, kKindShared) != 2) bits |= 1;
        BASICPROFILE_INFO out{};
        // Position 1 is the broken profile. The status is the one for a broken profile that gets
        // deleted, although this user's read leaves the key where it is.
        if (GetProfileInfo(0, kKindShared, 0, 1, &out) != kErrBrokenDelete) bits |= 2;
        if (GetProfileInfo(0, kKindShared, 0x1004, 0, &out) != kSuccess) bits |= 4;  // L1, beyond the broken one
        return bits;
    });
    EXPECT_EQ(failed, 0);
    // Has to be checked before the administrator's count below, which removes the broken key and
    // brings the number down to two.
    EXPECT_EQ(keyNames(kKindShared).size(), 3u);
    EXPECT_EQ(GetProfileNum(0, kKindShared), 2u) << "the administrator's count deletes it";
    EXPECT_EQ(keyNames(kKindShared).size(), 2u);
}

TEST_F(NotAdministrator, OtherUsersProfilesAreFoundByAnAdministrator) {
    Profile mine = makeProfile("mine", "my-net", kKindPersonal);
    ASSERT_EQ(append(kKindPersonal, mine), kSuccess);
    // The comparison gives 1 for a failed append and 0 for success, which becomes the child's exit
    // code. The profile lands in the personal store of nobody, not in that of the administrator.
    ASSERT_EQ(asNobody([] {
                  Profile theirs = makeProfile("theirs", "their-net", kKindPersonal);
                  return int(SetAllProfileInfo2(0, 1, 1, kKindPersonal, &theirs.basic, &theirs.ext) != kSuccess);
              }),
              0);
    // The second argument is the ad hoc flag and has to match the stored profile, as the same
    // question with 1 shows. The third tells whether the caller's own store is searched too:
    // my-net is found with 1 and not with 0.
    EXPECT_EQ(AllUserSsidDuplicateCheck("their-net", 0, 0), 1u);
    EXPECT_TRUE(logged("1-52-5 Other user's ssid(their-net) duplicated."));
    EXPECT_EQ(AllUserSsidDuplicateCheck("their-net", 1, 0), 0u);
    EXPECT_EQ(AllUserProfileDuplicateCheck("theirs", 0), 1u);
    EXPECT_EQ(AllUserSsidDuplicateCheck("my-net", 0, 0), 0u) << "the caller's own store is left out";
    EXPECT_EQ(AllUserSsidDuplicateCheck("my-net", 0, 1), 1u);
    EXPECT_EQ(AllUserProfileDuplicateCheck("nobody's", 1), 0u);
}

}  // namespace
