// The work copy of the profile manager and the duplicate marks.
#include <gtest/gtest.h>

#include "common/duplicate_marks.h"
#include "tests/common/store_fixture.h"

namespace {

using namespace vdlan;
using platform::registry::Key;
using vdtest::makeProfile;
using vdtest::Profile;

// Covers the work copy of the profile lists and the marks on personal profiles that repeat a
// shared one. Tests append profiles to the committed lists, let SaveAllData copy them, edit the
// copy through replace with 1 as last argument, and commit with UpdateAllData. That order matters:
// a commit with no SaveAllData before it fails and changes nothing. The tests then compare key
// names, ids and raw values of both lists, and check what the back end was told. The Marks fixture
// builds on the same store to check marking, rechecking and inspection.
class WorkCopy : public vdtest::StoreTest {
protected:
    // Drops the registry type, so comparisons made with this helper cover the bytes only.
    static std::vector<uint8_t> value(const Key& key, const char* name) {
        uint32_t type = 0;
        std::vector<uint8_t> data;
        static_cast<void>(key.readValue(name, type, data));  // a missing value reads as no bytes
        return data;
    }
};

TEST_F(WorkCopy, CopyKeepsKeyNamesRecordsIdsAndIdControlWithFreshStamps) {
    // The four appends take keys 0001 to 0004 and ids 0x2001 to 0x2004, so deleting 0x2003 below
    // removes C and leaves a gap in the middle.
    for (const char* name : {"A", "B", "C", "D"}) {
        Profile p = makeProfile(name, name, kKindPersonal);
        ASSERT_EQ(append(kKindPersonal, p), kSuccess);
    }
    ASSERT_EQ(DeleteProfile2(0, 0x2003), kSuccess);  // keys 0001, 0002, 0004
    // A key without values is copied as it is, and the copy goes on.
    Key empty;
    // The key fills the gap left by C, so the copy meets it before it reaches D under 0004.
    ASSERT_EQ(Key::create(Hive::CurrentUser, listPath() + "\\0003", empty), platform::kErrorSuccess);
    // Aged stamps: the copies get new ones.
    moveClockTo(platform::clock().now().value() + (uint64_t(3) << 32));
    // The clock has moved on by 3 in its upper 32 bits, so a stamp made during this call cannot
    // equal one made by the appends.
    ASSERT_EQ(SaveAllData(), kSuccess);

    // The copy keeps the key names and does not renumber them; D stays under 0004.
    EXPECT_EQ(keyNames(kKindPersonal, kSavedList), (std::vector<std::string>{"0001", "0002", "0003", "0004"}));
    EXPECT_EQ(idControl(kKindPersonal, kSavedList), 0x2004u);
    // Four keys give three names, because the key without values does not count as a profile.
    EXPECT_EQ(names(kKindPersonal, 1), (std::vector<std::string>{"A", "B", "D"}));
    EXPECT_EQ(ids(kKindPersonal, 1), (std::vector<uint32_t>{0x2001, 0x2002, 0x2004}));
    for (const char* name : {"0001", "0002", "0004"}) {
        SCOPED_TRACE(name);
        Key from = profileKey(kKindPersonal, name), to = profileKey(kKindPersonal, name, kSavedList);
        EXPECT_EQ(value(from, "BasicInfo"), value(to, "BasicInfo"));
        EXPECT_EQ(value(from, "ExtInfo"), value(to, "ExtInfo"));
        // The records must match byte for byte while the stamp must not; the next check shows that
        // the new stamp is valid for the copied key.
        EXPECT_NE(value(from, "FootPrint"), value(to, "FootPrint"));
        EXPECT_EQ(CProfileRegistry::CheckFootPrint(to), kSuccess);
    }
    platform::registry::KeyInfo info;
    ASSERT_EQ(profileKey(kKindPersonal, "0003", kSavedList).info(info), platform::kErrorSuccess);
    // The copy must not add a stamp of its own to a key that had no values.
    EXPECT_EQ(info.values, 0u);
}

TEST_F(WorkCopy, CommitReplacesTheCommittedListsAndTellsTheBackEnd) {
    Profile shared = makeProfile("S", "S", kKindShared), personal = makeProfile("P", "P", kKindPersonal);
    ASSERT_EQ(append(kKindShared, shared), kSuccess);
    ASSERT_EQ(append(kKindPersonal, personal), kSuccess);
    // The applied profile is recorded before the copy is made, and must still read back as 0x2001
    // after the commit and the clean-up.
    ASSERT_EQ(SetAppliedProfile(0, &personal.basic, 0), kSuccess);
    ASSERT_EQ(SaveAllData(), kSuccess);
    // P carries its id 0x2001 and stays the same profile; Q has none, and is found under the next
    // one, 0x2002, after the commit.
    std::vector<Profile> edited = {makeProfile("P", "P", 2, 0, 0x2001), makeProfile("Q", "Q", 2)};
    ASSERT_EQ(replace(kKindPersonal, edited, 1), kSuccess);
    std::vector<Profile> noShared;
    // An empty work list has to be committed too: the shared list ends up empty instead of keeping
    // S.
    ASSERT_EQ(replace(kKindShared, noShared, 1), kSuccess);
    EXPECT_EQ(names(kKindPersonal), std::vector<std::string>{"P"}) << "edits touch only the work copy";

    ASSERT_EQ(UpdateAllData(), kSuccess);
    EXPECT_EQ(names(kKindPersonal), (std::vector<std::string>{"P", "Q"}));
    EXPECT_EQ(ids(kKindPersonal), (std::vector<uint32_t>{0x2001, 0x2002}));
    EXPECT_EQ(idControl(kKindPersonal), 0x2002u);
    EXPECT_TRUE(names(kKindShared).empty());
    // Both lists were replaced, yet the back end gets a single call.
    ASSERT_EQ(network_.calls.size(), 1u);
    EXPECT_EQ(network_.calls[0].name, kWriteProfile);

    ASSERT_EQ(DeleteSaveData(), kSuccess);
    EXPECT_TRUE(keyNames(kKindPersonal, kSavedList).empty());
    EXPECT_TRUE(keyNames(kKindShared, kSavedList).empty());
    Key saved;
    // Opening the key directly shows that it is gone, not just empty. The committed applied
    // profile, read next, has to survive.
    EXPECT_EQ(Key::open(Hive::CurrentUser, std::string(kStoreRootPath) + "\\Applied\\SaveAppliedProfile", Access::Read,
                        saved),
              platform::kErrorFileNotFound);
    BASICPROFILE_INFO applied{};
    ASSERT_EQ(GetAppliedProfile(&applied), kSuccess);
    EXPECT_EQ(applied.profileId, 0x2001u);
}

TEST_F(WorkCopy, CommitWithoutAWorkCopyCommitsNothing) {
    Profile p = makeProfile("P", "P", kKindPersonal);
    ASSERT_EQ(append(kKindPersonal, p), kSuccess);
    // Only failure is required here, not a particular code. The committed list must stay as it was
    // and the back end must not be called.
    EXPECT_NE(UpdateAllData(), kSuccess);
    EXPECT_EQ(names(kKindPersonal), std::vector<std::string>{"P"});
    EXPECT_TRUE(network_.calls.empty());
}

TEST_F(WorkCopy, CommitTellsAMissingBackEndEntry) {
    ASSERT_EQ(SaveAllData(), kSuccess);
    network_.missing.insert(kWriteProfile);
    EXPECT_EQ(UpdateAllData(), kErrMissingFunction);
    EXPECT_TRUE(logged("1-31-2 error.code=7f.ret=d0010003."));
    network_.missing.clear();
    network_.answers[kWriteProfile] = kErrServiceUnreachable;
    // A fresh work copy is made, so the second commit does not depend on what the failed one left
    // behind.
    ASSERT_EQ(SaveAllData(), kSuccess);
    // An error answered by the back end reaches the caller unchanged.
    EXPECT_EQ(UpdateAllData(), kErrServiceUnreachable);
}

TEST_F(WorkCopy, DeleteStoreKeysRemovesTheListWithItsProfiles) {
    Profile p = makeProfile("P", "P", kKindPersonal);
    ASSERT_EQ(append(kKindPersonal, p), kSuccess);
    ASSERT_EQ(SaveAllData(), kSuccess);
    CProfileRegistry store;
    ASSERT_EQ(store.OpenBase(kKindPersonal, 1), kSuccess);
    EXPECT_EQ(store.DeleteStoreKeys(1), kSuccess);
    // Deleting is repeatable: a list that is already gone counts as success.
    EXPECT_EQ(store.DeleteStoreKeys(1), kSuccess) << "nothing left to delete";
    Key list;
    // The list key itself must disappear along with its profiles, while the committed list keeps
    // P.
    EXPECT_EQ(Key::open(Hive::CurrentUser, listPath(kSavedList), Access::Read, list), platform::kErrorFileNotFound);
    EXPECT_EQ(names(kKindPersonal), std::vector<std::string>{"P"});
}

// --- duplicate marks ---

class Marks : public WorkCopy {
protected:
    // A failed ASSERT_EQ returns from this helper only; the failure is recorded and the calling
    // test goes on.
    void add(const char* name, const char* ssid, uint32_t kind, uint32_t adhoc = 0) {
        Profile p = makeProfile(name, ssid, kind, adhoc);
        ASSERT_EQ(append(kind, p), kSuccess);
    }
    // Masks off the other check flags, so the expected vectors hold duplicate marks only, in the
    // order of the personal list.
    static std::vector<uint32_t> marks() {
        std::vector<uint32_t> out;
        for (const auto& b : records(kKindPersonal)) out.push_back(b.modeChkFlags & kChkDuplicateMarks);
        return out;
    }
};

TEST_F(Marks, OnlyTheFirstRepeatIsMarked) {
    add("shared", "X", kKindShared);
    add("one", "X", kKindPersonal);
    add("two", "X", kKindPersonal);
    add("adhoc", "X", kKindPersonal, 1);
    add("shared", "Y", kKindPersonal);
    EXPECT_EQ(MarkDuplicateProfiles(), kSuccess);
    // Personal order: infrastructure first, so "shared" went before "adhoc".
    EXPECT_EQ(names(kKindPersonal), (std::vector<std::string>{"one", "two", "shared", "adhoc"}));
    // "one" is the first to repeat SSID X and gets the mark; "two" and "adhoc" repeat it again and
    // get 0. "shared" has its own SSID Y, so only its name is marked.
    EXPECT_EQ(marks(), (std::vector<uint32_t>{kChkDuplicateSsid, 0, kChkDuplicateName, 0}));
    EXPECT_TRUE(logged("1-55-2 Find duplicate ssid(X)."));
}

TEST_F(Marks, RecheckClearsWhatNoLongerHolds) {
    add("s1", "X", kKindShared);
    add("s2", "X", kKindShared);
    add("s3", "Z", kKindShared);
    // This profile repeats the SSID of s1 and s2 and the name of s3, so it gets both marks. Two
    // shared holders of X let one go while the repeat still holds.
    add("s3", "X", kKindPersonal);
    MarkDuplicateProfiles();
    ASSERT_EQ(marks(), std::vector<uint32_t>{kChkDuplicateSsid | kChkDuplicateName});

    ASSERT_EQ(DeleteProfile2(0, 0x1001), kSuccess);  // clears 0x1000 on its own
    MarkDuplicateProfiles();                         // s2 still repeats the SSID
    EXPECT_EQ(RecheckDuplicateMarks(), kSuccess);
    EXPECT_EQ(marks(), std::vector<uint32_t>{kChkDuplicateSsid | kChkDuplicateName});
    EXPECT_TRUE(logged("1-60-4 Ssid(X) is still duplicate."));
    EXPECT_TRUE(logged("1-60-7 Profile(s3) is still duplicate."));

    std::vector<Profile> none;
    ASSERT_EQ(replace(kKindShared, none), kSuccess);
    EXPECT_EQ(RecheckDuplicateMarks(), kSuccess);
    // The braces make a vector with one element of value 0: the profile is still there, and both
    // marks are gone.
    EXPECT_EQ(marks(), std::vector<uint32_t>{0});
}

TEST_F(Marks, InspectionDeletesBrokenProfilesAndMarks) {
    add("shared", "X", kKindShared);
    add("mine", "X", kKindPersonal);
    add("broken", "B", kKindPersonal);
    add("brokenShared", "B", kKindShared);
    // Key 0002 is the second profile added to each list. Losing ExtInfo alone, with BasicInfo
    // still present, is enough to count as broken.
    ASSERT_EQ(profileKey(kKindPersonal, "0002").deleteValue("ExtInfo"), platform::kErrorSuccess);
    ASSERT_EQ(profileKey(kKindShared, "0002").deleteValue("ExtInfo"), platform::kErrorSuccess);
    // The result is 0 even though two profiles are deleted on the way.
    EXPECT_EQ(InspectProfiles(), 0u);
    EXPECT_EQ(names(kKindPersonal), std::vector<std::string>{"mine"});
    EXPECT_EQ(names(kKindShared), std::vector<std::string>{"shared"});
    // The two broken profiles shared SSID B, but both are deleted, so the only mark left is the
    // one for X on "mine".
    EXPECT_EQ(marks(), std::vector<uint32_t>{kChkDuplicateSsid});
}

TEST_F(Marks, RecheckTellsEveryRepeatMarkedOrNot) {
    add("shared", "X", kKindShared);
    add("shared", "X", kKindPersonal);  // repeats both, never marked
    ASSERT_EQ(marks(), std::vector<uint32_t>{0});
    // MarkDuplicateProfiles has not run, so the recheck must find the repeats by comparing the
    // lists, not by reading marks.
    EXPECT_EQ(RecheckDuplicateMarks(), kSuccess);
    EXPECT_TRUE(logged("1-60-4 Ssid(X) is still duplicate."));
    EXPECT_TRUE(logged("1-60-7 Profile(shared) is still duplicate."));
    EXPECT_EQ(marks(), std::vector<uint32_t>{0}) << "the recheck sets no mark";
}

}  // namespace
