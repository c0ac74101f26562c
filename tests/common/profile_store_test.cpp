// The registry profile store: layout, ids, broken profiles, stamps, ordering.
#include <utility>

#include <gtest/gtest.h>

#include "common/data_cipher.h"
#include "tests/common/store_fixture.h"

namespace {

using namespace vdlan;
using platform::registry::Key;
using vdtest::makeProfile;
using vdtest::Profile;

class ProfileStore : public vdtest::StoreTest {};

// --- key names and ids ---

struct AppendCase {
    const char* label;
    uint32_t kind;
    // Separates the two numberings: after the delete the key name 0001 is used again, but the id
    // goes on to 0x2002.
    bool deleteFirstBetween;
    std::vector<std::string> keys;
    // Listed in key order; the last one must be the id of the second append, because the test also
    // compares it with the caller's record and the id control.
    std::vector<uint32_t> ids;
};

class AppendKeys : public ProfileStore, public testing::WithParamInterface<AppendCase> {};

TEST_P(AppendKeys, NamesFromTheLastKeyIdsFromIdControl) {
    const AppendCase& c = GetParam();
    Profile a = makeProfile("A", "net-a", c.kind), b = makeProfile("B", "net-b", c.kind);
    ASSERT_EQ(append(c.kind, a), kSuccess);
    EXPECT_EQ(keyNames(c.kind), std::vector<std::string>{"0001"});
    if (c.deleteFirstBetween) {
        // Deletes by id, which works because the first append wrote the final id back into a.
        ASSERT_EQ(DeleteProfile2(0, a.basic.profileId), kSuccess);
    }
    ASSERT_EQ(append(c.kind, b), kSuccess);
    EXPECT_EQ(keyNames(c.kind), c.keys);
    EXPECT_EQ(ids(c.kind), c.ids);
    EXPECT_EQ(b.basic.profileId, c.ids.back()) << "the final id is written back";
    EXPECT_EQ(idControl(c.kind), c.ids.back());
}

// Personal ids start at 0x2001 and shared ones at 0x1001. In the local case the first append takes
// 0x1001 and writing the record takes 0x1002; the second takes 0x1003 and 0x1004, so the stored
// ids are 0x1002 and 0x1004.
INSTANTIATE_TEST_SUITE_P(
    Stores, AppendKeys,
    testing::Values(AppendCase{"personal", kKindPersonal, false, {"0001", "0002"}, {0x2001, 0x2002}},
                    AppendCase{"personalAfterDelete", kKindPersonal, true, {"0001"}, {0x2002}},
                    AppendCase{"shared", kKindShared, false, {"0001", "0002"}, {0x1001, 0x1002}},
                    // A kind-3 store never matches a record's store bits: each record written
                    // through it takes one more id after the append's own.
                    AppendCase{"local", kKindLocal, false, {"0001", "0002"}, {0x1002, 0x1004}}),
    [](const auto& info) { return info.param.label; });

TEST_F(ProfileStore, RenumbersAfterTheLastIdAndTheAppliedIdFollows) {
    // The ids are out of order and include 0x2FFF, the last one of the personal range, so the next
    // append cannot simply count upwards.
    std::vector<Profile> list = {makeProfile("P1", "n1", 2, 0, 0x2005), makeProfile("P2", "n2", 2, 0, 0x2001),
                                 makeProfile("P3", "n3", 2, 0, 0x2FFF)};
    ASSERT_EQ(replace(kKindPersonal, list), kSuccess);
    ASSERT_EQ(ids(kKindPersonal), (std::vector<uint32_t>{0x2005, 0x2001, 0x2FFF}));
    setIdControl(kKindPersonal, 0x2FFF);
    // P3 is made the applied profile while it has id 0x2FFF, which the renumbering is about to
    // take away from it.
    ASSERT_EQ(SetAppliedProfile(0, &list[2].basic, 0), kSuccess);

    Profile added = makeProfile("P4", "n4", 2);
    ASSERT_EQ(append(kKindPersonal, added), kSuccess);
    // Renumbering follows list order, not the old ids: P1 goes from 0x2005 to 0x2002, P2 from
    // 0x2001 to 0x2003, P3 from 0x2FFF to 0x2004, and the added profile gets 0x2005.
    EXPECT_EQ(ids(kKindPersonal), (std::vector<uint32_t>{0x2002, 0x2003, 0x2004, 0x2005}));
    EXPECT_EQ(added.basic.profileId, 0x2005u);
    EXPECT_EQ(idControl(kKindPersonal), 0x2005u);
    BASICPROFILE_INFO applied{};
    ASSERT_EQ(GetAppliedProfile(&applied), kSuccess);
    // The stored applied id has to change together with P3's own id; left at 0x2FFF it would match
    // no profile.
    EXPECT_EQ(applied.profileId, 0x2004u);
    EXPECT_STREQ(applied.name, "P3");
}

TEST_F(ProfileStore, AStoreWithEveryIdInUseRefusesTheNextAppend) {
    std::vector<Profile> full;
    // Uses up the personal range: 0x2001 to 0x2FFF is 4095 ids, so renumbering cannot free one
    // either.
    for (uint32_t id = 0x2001; id <= 0x2FFF; ++id) full.push_back(makeProfile("p", "p", kKindPersonal, 0, id));
    ASSERT_EQ(replace(kKindPersonal, full), kSuccess);
    setIdControl(kKindPersonal, 0x2FFF);
    Profile added = makeProfile("one more", "n", kKindPersonal);
    EXPECT_EQ(append(kKindPersonal, added), kErrRegOpen);
    // A refused append must leave no trace: the caller's record keeps id 0, and the control and
    // the stored ids stay as they were.
    EXPECT_EQ(added.basic.profileId, 0u);
    EXPECT_EQ(idControl(kKindPersonal), 0x2FFFu);
    const auto stored = ids(kKindPersonal);
    ASSERT_EQ(stored.size(), 4095u);
    EXPECT_EQ(stored.front(), 0x2001u);
    EXPECT_EQ(stored.back(), 0x2FFFu);
}

TEST_F(ProfileStore, ReplacementWaitsForItsStampsBeforeItWrites) {
    Key list;
    // Created beforehand so that opening the store makes no change of its own. Otherwise the first
    // write seen by the hook below would be the creation of this key, before any stamp has waited.
    ASSERT_EQ(Key::create(Hive::CurrentUser, listPath(), list), platform::kErrorSuccess);
    std::vector<Profile> five;
    for (int i = 0; i < 5; ++i) five.push_back(makeProfile("p", "p", kKindPersonal));
    const uint64_t before = clock_.slept();
    uint64_t atFirstChange = 0;
    // The hook only observes: returning kErrorSuccess lets each write go ahead, and the first one
    // records how long the clock has slept so far.
    platform::registry::setWriteFault([&](uint64_t nth) -> platform::HostError {
        if (nth == 1) atFirstChange = clock_.slept();
        return platform::kErrorSuccess;
    });
    ASSERT_EQ(replace(kKindPersonal, five), kSuccess);
    // The hook holds references to locals of this test, so it is removed before they go out of
    // scope.
    platform::registry::setWriteFault({});
    EXPECT_EQ(atFirstChange - before, 5u * kFootPrintWaitMs) << "the stamps' waits come first";
    EXPECT_EQ(clock_.slept(), atFirstChange) << "no wait while the hive's write lock is held";
    EXPECT_EQ(GetProfileNum(0, kKindPersonal), 5u) << "every stamp passes its check";
}

TEST_F(ProfileStore, ReplaceWritesExactlyTheGivenKeys) {
    // These five take ids 0x1001 to 0x1005, which is why the replacements below start at 0x1006
    // even though the old records are gone.
    for (int i = 0; i < 5; ++i) {
        Profile p = makeProfile(("old" + std::to_string(i)).c_str(), "old", kKindShared);
        ASSERT_EQ(append(kKindShared, p), kSuccess);
    }
    std::vector<Profile> list = {makeProfile("x", "sx", 1), makeProfile("y", "sy", 1), makeProfile("z", "sz", 1)};
    ASSERT_EQ(replace(kKindShared, list), kSuccess);
    EXPECT_EQ(keyNames(kKindShared), (std::vector<std::string>{"0001", "0002", "0003"}));
    EXPECT_EQ(names(kKindShared), (std::vector<std::string>{"x", "y", "z"}));
    // Records without an id of this store get fresh ones, in array order.
    EXPECT_EQ(ids(kKindShared), (std::vector<uint32_t>{0x1006, 0x1007, 0x1008}));
    // Replacing writes the new ids back into the caller's array, as an append does for its single
    // record.
    EXPECT_EQ(list[2].basic.profileId, 0x1008u);
}

TEST_F(ProfileStore, WithoutIeee8021xTheEapBlockIsStoredAsZeros) {
    // The same block is stored once with 802.1X off and once with it on, so the zeros are shown to
    // come from the switch and not from a block that is always dropped.
    for (const uint32_t on : {0u, 1u}) {
        SCOPED_TRACE(on);
        Profile p = makeProfile("eap", "eap", kKindPersonal);
        p.ext.eap.ieee8021x = on;
        p.ext.eap.eapType = kEapPeapMschapv2;
        std::strcpy(p.ext.eap.typeData.peapMschapv2.userName, "someone");
        p.ext.eap.trailing = 7;
        ASSERT_EQ(append(kKindPersonal, p), kSuccess);
        EAP_INFO stored{};
        ASSERT_EQ(GetProfileEapInfo(0, p.basic.profileId, &stored), kSuccess);
        // The address settings and the keys lie outside the EAP block and must survive in both
        // rounds.
        EXPECT_EQ(std::memcmp(&stored.ip, &p.ext.ip, sizeof stored.ip), 0);
        EXPECT_EQ(stored.keys[0].length, 5u);
        const EAP_BLOCK zero{};
        // Holds both ways: the block is all zeros when the switch is 0, and is not when it is 1.
        EXPECT_EQ(std::memcmp(&stored.eap, &zero, sizeof zero) == 0, on == 0);
        EXPECT_EQ(p.ext.eap.eapType, uint32_t(kEapPeapMschapv2)) << "the caller's record is left alone";
    }
}

TEST_F(ProfileStore, StoredValuesAreEnciphered) {
    Profile p = makeProfile("Visible name", "visible-ssid", kKindPersonal);
    ASSERT_EQ(append(kKindPersonal, p), kSuccess);
    Key key = profileKey(kKindPersonal, "0001");
    for (const char* value : {"BasicInfo", "ExtInfo", "FootPrint"}) {
        uint32_t type = 0;
        std::vector<uint8_t> data;
        ASSERT_EQ(key.readValue(value, type, data), platform::kErrorSuccess) << value;
        EXPECT_EQ(type, uint32_t(platform::registry::REG_BINARY));
        const std::string text(data.begin(), data.end());
        EXPECT_EQ(text.find("visible"), std::string::npos);
        // Each stored size is a multiple of 8, and padding is added even to whole blocks: the
        // 8-byte stamp takes 16 bytes.
        EXPECT_EQ(data.size(), std::string(value) == "BasicInfo" ? 128u : std::string(value) == "ExtInfo" ? 968u : 16u);
    }
}

// --- broken profiles ---

struct DamageCase {
    const char* label;
    bool inExtInfo;  // counting reads only the stamp and the basic record
    // A plain function pointer, so the lambdas in the table cannot capture anything and work on
    // the key alone.
    void (*damage)(Key& key);
};

// Enciphers a value correctly but with a length of the caller's choice, so that deciphering
// succeeds and the length is what is wrong. It returns void because ASSERT_EQ can only be used in
// such functions.
void writeSealed(Key& key, const char* value, size_t size) {
    std::vector<uint8_t> plain(size, 0x41);
    uint32_t length = uint32_t(size);
    ASSERT_EQ(CProfileRegistry::WriteEncryptedValue(key, value, plain.data(), &length), kSuccess);
}

// The damages cover missing values, values of the wrong length and values that cannot be
// deciphered. The flag has to be true exactly for those that touch ExtInfo, because the tests
// below choose the expected count by it.
const DamageCase kDamages[] = {
    {"noExtInfo", true, [](Key& k) { ASSERT_EQ(k.deleteValue("ExtInfo"), platform::kErrorSuccess); }},
    {"noBasicInfo", false, [](Key& k) { ASSERT_EQ(k.deleteValue("BasicInfo"), platform::kErrorSuccess); }},
    {"noFootPrint", false, [](Key& k) { ASSERT_EQ(k.deleteValue("FootPrint"), platform::kErrorSuccess); }},
    {"shortBasicInfo", false, [](Key& k) { writeSealed(k, "BasicInfo", 119); }},
    {"longExtInfo", true, [](Key& k) { writeSealed(k, "ExtInfo", 961); }},
    {"badPadding", false,
     [](Key& k) {
         // 128 bytes is the proper stored size of BasicInfo, so the size gives nothing away and
         // the failure comes from deciphering the content.
         const std::vector<uint8_t> garbage(128, 0x5A);
         ASSERT_EQ(k.setValue("BasicInfo", platform::registry::REG_BINARY, garbage), platform::kErrorSuccess);
     }},
    {"notWholeBlocks", true,
     [](Key& k) {
         // 13 is not a multiple of the 8-byte cipher block, so this value cannot be deciphered at
         // all.
         const std::vector<uint8_t> garbage(13, 0x5A);
         ASSERT_EQ(k.setValue("ExtInfo", platform::registry::REG_BINARY, garbage), platform::kErrorSuccess);
     }},
};

class BrokenProfile : public ProfileStore, public testing::WithParamInterface<DamageCase> {
protected:
    // Three personal profiles; the middle one is damaged.
    void SetUp() override {
        ProfileStore::SetUp();
        for (const char* name : {"first", "middle", "last"}) {
            // The three get ids 0x2001 to 0x2003 under keys 0001 to 0003; the tests below rely on
            // these numbers.
            Profile p = makeProfile(name, name, kKindPersonal);
            ASSERT_EQ(append(kKindPersonal, p), kSuccess);
        }
        Key key = profileKey(kKindPersonal, "0002");
        // The damage changes the key's last write time, but so soon after the stamp that the stamp
        // still passes. That is why a profile with a damaged ExtInfo is still counted.
        GetParam().damage(key);
    }
};

TEST_P(BrokenProfile, IsDeletedWhenReadAndTheReadFails) {
    CProfileRegistry store;
    ASSERT_EQ(store.Open(0, kKindPersonal, 1), kSuccess);
    BASICPROFILE_INFO out{};
    // Index 1 is the middle profile. No EAP record is asked for, yet damage in ExtInfo must still
    // make the read fail.
    const ERROR_CODE st = store.ReadProfile(0, 1, &out, nullptr);
    // The status differs with the damage, so the test only rules out success and the answer for a
    // profile that does not exist.
    EXPECT_NE(st, kSuccess);
    EXPECT_NE(st, kErrProfileNotFound);
    EXPECT_EQ(out.profileId, 0u);
    EXPECT_EQ(keyNames(kKindPersonal), (std::vector<std::string>{"0001", "0003"}));
    EXPECT_TRUE(logged("2-5-7 DELETED ERROR-PROFILE!!"));
    // The index counts the keys that exist, not their names: with 0002 gone, index 1 is key 0003.
    ASSERT_EQ(store.ReadProfile(0, 1, &out, nullptr), kSuccess) << "the next profile moved up";
    EXPECT_STREQ(out.name, "last");
}

TEST_P(BrokenProfile, ByIdIsNeverReturned) {
    BASICPROFILE_INFO out{};
    // 0x2002 belongs to the damaged profile. Looking for it removes that profile and answers as if
    // it had not existed.
    EXPECT_EQ(GetProfileInfo(0, kKindPersonal, 0x2002, 0, &out), kErrProfileNotFound);
    EXPECT_EQ(keyNames(kKindPersonal), (std::vector<std::string>{"0001", "0003"}));
    EXPECT_EQ(GetProfileInfo(0, kKindPersonal, 0x2003, 0, &out), kSuccess);
}

TEST_P(BrokenProfile, LookupsEndAtTheBrokenProfileTheyRemove) {
    CProfileRegistry store;
    ASSERT_EQ(store.Open(0, kKindPersonal, 1), kSuccess);
    // The wanted profile is present behind the broken one, but the search stops where it deletes,
    // so this first answer is 0. A caller that needs a firm answer has to ask again.
    EXPECT_EQ(store.FindProfileById(0x2003), 0u);
    EXPECT_TRUE(logged("2-11-1 error.ret="));
    EXPECT_EQ(keyNames(kKindPersonal), (std::vector<std::string>{"0001", "0003"}));
    EXPECT_EQ(store.FindProfileById(0x2003), 1u) << "the next lookup passes where the broken one was";
}

TEST_P(BrokenProfile, DuplicateTestsEndAtTheBrokenProfileTheyRemove) {
    CProfileRegistry store;
    ASSERT_EQ(store.Open(0, kKindPersonal, 1), kSuccess);
    // The SSID search meets the broken profile and ends there with 0, although "last" is in the
    // list. The name search after it runs over the cleaned list and finds its match.
    EXPECT_EQ(store.IsSsidDuplicated("last", 0, nullptr), 0u);
    EXPECT_EQ(keyNames(kKindPersonal), (std::vector<std::string>{"0001", "0003"}));
    EXPECT_EQ(store.IsNameDuplicated("last", nullptr), 1u);
}

TEST_P(BrokenProfile, IsNotCountedAndIsDeletedByCounting) {
    // Counting does not open ExtInfo, so these profiles are counted and kept; the deletion
    // expected below applies to the other damages only.
    if (GetParam().inExtInfo) {
        EXPECT_EQ(GetProfileNum(0, kKindPersonal), 3u);
        EXPECT_EQ(keyNames(kKindPersonal).size(), 3u);
        return;
    }
    EXPECT_EQ(GetProfileNum(0, kKindPersonal), 2u);
    EXPECT_EQ(keyNames(kKindPersonal), (std::vector<std::string>{"0001", "0003"}));
    EXPECT_TRUE(logged("is cleared because of error"));
    EXPECT_EQ(names(kKindPersonal), (std::vector<std::string>{"first", "last"}));
}

// Counterpart of the tests above: a lookup that deletes the broken profile ends there, while one
// that cannot delete it goes on to the next index. Staying at the same index would meet the same
// profile for ever.
TEST_P(BrokenProfile, ThatCannotBeDeletedIsSkippedAndLoopsEnd) {
    CProfileRegistry store;
    ASSERT_EQ(store.Open(0, kKindPersonal, 0), kSuccess);  // read only: deleting fails
    uint32_t count = 0;
    static_cast<void>(store.CountProfiles(&count));  // its status follows the broken profile: only the count is checked
    EXPECT_EQ(count, GetParam().inExtInfo ? 3u : 2u);
    BASICPROFILE_INFO out{};
    EXPECT_EQ(store.ReadProfile(0, 1, &out, nullptr), kErrBrokenDelete);
    EXPECT_EQ(store.IsNameDuplicated("last", &out), 1u);
    EXPECT_EQ(store.IsNameDuplicated("nowhere", nullptr), 0u);
    // The result says found or not found and is no position: the match is the third key here, and
    // the answer is still 1.
    EXPECT_EQ(store.FindProfileById(0x2003), 1u);
    EXPECT_EQ(keyNames(kKindPersonal).size(), 3u) << "nothing deleted through a read-only store";
}

INSTANTIATE_TEST_SUITE_P(Damages, BrokenProfile, testing::ValuesIn(kDamages),
                         [](const auto& info) { return info.param.label; });

TEST_F(ProfileStore, AppendAfterABrokenLastProfileAnswersTheCountAndTheNextSucceeds) {
    for (const char* name : {"first", "broken"}) {
        Profile p = makeProfile(name, name, kKindPersonal);
        ASSERT_EQ(append(kKindPersonal, p), kSuccess);
    }
    // Without BasicInfo the last profile is one that counting itself notices and deletes, and the
    // append counts before it writes.
    ASSERT_EQ(profileKey(kKindPersonal, "0002").deleteValue("BasicInfo"), platform::kErrorSuccess);
    Profile refused = makeProfile("refused", "refused", kKindPersonal);
    EXPECT_EQ(append(kKindPersonal, refused), kErrRegRead) << "the count's status";
    EXPECT_TRUE(logged("2-7-1 error.ret=d0020003."));
    EXPECT_EQ(refused.basic.profileId, 0u);
    EXPECT_EQ(keyNames(kKindPersonal), std::vector<std::string>{"0001"}) << "the broken one stays deleted";
    Profile added = makeProfile("added", "added", kKindPersonal);
    ASSERT_EQ(append(kKindPersonal, added), kSuccess);
    // The ids run on through the failure: "first" has 0x2001, "broken" had 0x2002, the refused
    // append used up 0x2003, and this one gets 0x2004.
    EXPECT_EQ(added.basic.profileId, 0x2004u) << "the refused append took 0x2003";
    EXPECT_EQ(names(kKindPersonal), (std::vector<std::string>{"first", "added"}));
    // Key names follow the last existing key, so 0002 is used again although its former id is not.
    EXPECT_EQ(keyNames(kKindPersonal), (std::vector<std::string>{"0001", "0002"}));
}

TEST_F(ProfileStore, NothingIsDeletedWithoutThePassPhrase) {
    Profile p = makeProfile("kept", "kept", kKindPersonal);
    ASSERT_EQ(append(kKindPersonal, p), kSuccess);
    // Without the phrase no record can be deciphered, which from the outside resembles damage.
    // Treating it as such would wipe the whole store, so the reads below must fail without
    // deleting.
    removePhrase();
    EXPECT_EQ(GetProfileNum(0, kKindPersonal), 0u);
    CProfileRegistry store;
    ASSERT_EQ(store.Open(0, kKindPersonal, 1), kSuccess);
    BASICPROFILE_INFO out{};
    EXPECT_EQ(store.ReadProfile(0, 0, &out, nullptr), kErrOutOfMemory);
    EAP_INFO ext{};
    EXPECT_NE(store.ReadExtInfo(p.basic.profileId, &ext, nullptr), kSuccess);
    EXPECT_EQ(keyNames(kKindPersonal), std::vector<std::string>{"0001"});
    // A write cannot encipher either, and changes nothing.
    Profile q = makeProfile("new", "new", kKindPersonal);
    EXPECT_EQ(append(kKindPersonal, q), kErrOutOfMemory);
    EXPECT_EQ(keyNames(kKindPersonal), std::vector<std::string>{"0001"});
    // Unlike the append refused after a broken profile, this one must not even use up an id.
    EXPECT_EQ(idControl(kKindPersonal), 0x2001u);

    // With the phrase back in place the profile counts again, which shows that its stored bytes
    // were left intact.
    writePhrase("Store test phrase 0123456789ab");
    EXPECT_EQ(GetProfileNum(0, kKindPersonal), 1u);
}

// --- the consistency stamp ---

class Stamp : public ProfileStore {
protected:
    // One profile; the stamp's FILETIME.
    platform::FileTime writeOne() {
        Profile p = makeProfile("s", "s", kKindPersonal);
        // EXPECT rather than ASSERT, because a function that returns a value cannot use the ASSERT
        // macros.
        EXPECT_EQ(append(kKindPersonal, p), kSuccess);
        Key key = profileKey(kKindPersonal, "0001");
        platform::FileTime stamp{};
        // Goes in as the room available and comes back as the deciphered length, which has to be
        // the 8 bytes of a FILETIME.
        uint32_t size = sizeof stamp;
        EXPECT_EQ(CProfileRegistry::ReadEncryptedValue(key, "FootPrint", &stamp, &size), kSuccess);
        EXPECT_EQ(size, 8u);
        return stamp;
    }
    // One step of a FILETIME's high half: 2^32 ticks of 100 ns, about 429.5 seconds. Stamp ages
    // are measured in these units.
    static uint64_t unit() { return uint64_t(1) << 32; }
};

TEST_F(Stamp, AgesWithChangesThatDoNotRewriteIt) {
    struct Case {
        uint32_t unitsLater;
        ERROR_CODE check;
    };
    // The tolerance is one unit: a key last written in the stamp's unit or the next one passes,
    // and from two units on the check fails.
    for (const Case c : {Case{0, kSuccess}, Case{1, kSuccess}, Case{2, kErrFootPrint}, Case{5, kErrFootPrint}}) {
        SCOPED_TRACE(c.unitsLater);
        // Each round starts from an empty store, so its profile is again key 0001 and carries a
        // fresh stamp.
        std::filesystem::remove_all(machine() / "registry");
        const platform::FileTime stamp = writeOne();
        // Touch the key in the unit so many units after the stamp's.
        if (c.unitsLater) moveClockTo(((uint64_t(stamp.high) + c.unitsLater) << 32) + 1000);
        Key key = profileKey(kKindPersonal, "0001");
        // Writing an unrelated value moves the key's last write time forward while the stamp keeps
        // its old time, which is the kind of change the check is meant to notice.
        ASSERT_EQ(key.setDword("Touched", 1), platform::kErrorSuccess);
        EXPECT_EQ(CProfileRegistry::CheckFootPrint(key), c.check);
    }
}

TEST_F(Stamp, AWriteAcrossAUnitBoundaryPasses) {
    // In ticks of 100 ns, 200000 is 20 ms. The wait before the stamp is subtracted as well,
    // because the append sleeps that long first and would otherwise already be past the boundary.
    const uint64_t now = platform::clock().now().value();
    // The stamp is taken 20 ms before the next unit; the writes begin 40 ms later.
    moveClockTo(((now >> 32) + 1) * unit() - 200000 - kFootPrintWaitMs * 10000);
    Key list;
    ASSERT_EQ(Key::create(Hive::CurrentUser, listPath(), list),
              platform::kErrorSuccess);  // opening the store changes nothing
    // Makes the clock jump once only, at the first write. Those 40 ms lead from 20 ms before the
    // boundary to 20 ms after it, and later writes add nothing.
    bool moved = false;
    platform::registry::setWriteFault([&](uint64_t) -> platform::HostError {
        if (!std::exchange(moved, true)) clock_.advance(40);
        return platform::kErrorSuccess;
    });
    const platform::FileTime stamp = writeOne();
    platform::registry::setWriteFault({});
    Key key = profileKey(kKindPersonal, "0001");
    platform::registry::KeyInfo info;
    ASSERT_EQ(key.info(info), platform::kErrorSuccess);
    // Confirms that the boundary was really crossed; without this the check below could pass on a
    // stamp and a key from the same unit.
    ASSERT_EQ(info.lastWrite.high, stamp.high + 1) << "the stamp's own write crossed the boundary";
    EXPECT_EQ(CProfileRegistry::CheckFootPrint(key), kSuccess);
    EXPECT_EQ(GetProfileNum(0, kKindPersonal), 1u);
}

TEST_F(Stamp, LaterThanTheKeyTimeFails) {
    const platform::FileTime stamp = writeOne();
    Key key = profileKey(kKindPersonal, "0001");
    // Three units ahead of the real stamp. Rewriting the value also renews the key's last write
    // time, but only to the present, so the stamp remains the later of the two.
    const platform::FileTime future = platform::FileTime::from(stamp.value() + 3 * unit());
    uint32_t size = sizeof future;
    ASSERT_EQ(CProfileRegistry::WriteEncryptedValue(key, "FootPrint", &future, &size), kSuccess);
    EXPECT_EQ(CProfileRegistry::CheckFootPrint(key), kErrFootPrint);
    EXPECT_TRUE(logged("2-47-3 time-stamp time over.ret=d0080014."));
    EXPECT_EQ(GetProfileNum(0, kKindPersonal), 0u);
}

// --- ordering of personal profiles ---

struct OrderCase {
    const char* label;
    // The flag is 1 for ad hoc and 0 for infrastructure; the name serves as the SSID too.
    std::vector<std::pair<const char*, uint32_t>> before;  // name, ad hoc
    uint32_t addedAdhoc;
    uint32_t kind;
    std::vector<std::string> after;
};

class AdhocOrder : public ProfileStore, public testing::WithParamInterface<OrderCase> {};

// In the personal list a new infrastructure profile goes right after the last infrastructure one.
// With i1, ah1, ah2 that is position 1, giving i1, new, ah1, ah2; with ah1, i1 no ad hoc profile
// trails, so it goes to the end.
TEST_P(AdhocOrder, NewInfrastructureProfileGoesBeforeTrailingAdhocOnes) {
    const OrderCase& c = GetParam();
    std::vector<Profile> before;
    for (const auto& [name, adhoc] : c.before) before.push_back(makeProfile(name, name, c.kind, adhoc));
    ASSERT_EQ(replace(c.kind, before), kSuccess);  // replacing keeps the given order
    // Filled after the replacement, because only then do the records hold the ids they were given.
    std::map<std::string, uint32_t> idOf;
    for (const Profile& p : before) idOf[p.basic.name] = p.basic.profileId;
    Profile added = makeProfile("new", "new", c.kind, c.addedAdhoc);
    ASSERT_EQ(append(c.kind, added), kSuccess);
    idOf["new"] = added.basic.profileId;
    EXPECT_EQ(names(c.kind), c.after);
    // Ids move with their records; every profile once.
    const auto stored = records(c.kind);
    ASSERT_EQ(stored.size(), c.after.size());
    // A name that is not in the map would yield 0 here and so fail against a stored id.
    for (const auto& b : stored) EXPECT_EQ(b.profileId, idOf[b.name]) << b.name;
}

// Besides the personal orderings, the shared case shows that the rule does not apply there: the
// new infrastructure profile stays behind ah1.
INSTANTIATE_TEST_SUITE_P(
    Lists, AdhocOrder,
    testing::Values(
        OrderCase{
            "wepBeforeTwoAdhoc", {{"i1", 0}, {"ah1", 1}, {"ah2", 1}}, 0, kKindPersonal, {"i1", "new", "ah1", "ah2"}},
        OrderCase{"adhocStaysLast", {{"i1", 0}, {"ah1", 1}, {"ah2", 1}}, 1, kKindPersonal, {"i1", "ah1", "ah2", "new"}},
        OrderCase{"onlyAdhoc", {{"ah1", 1}, {"ah2", 1}}, 0, kKindPersonal, {"new", "ah1", "ah2"}},
        OrderCase{"noAdhoc", {{"i1", 0}, {"i2", 0}}, 0, kKindPersonal, {"i1", "i2", "new"}},
        OrderCase{"adhocInTheMiddle", {{"ah1", 1}, {"i1", 0}}, 0, kKindPersonal, {"ah1", "i1", "new"}},
        OrderCase{"sharedKeepsOrder", {{"i1", 0}, {"ah1", 1}}, 0, kKindShared, {"i1", "ah1", "new"}},
        OrderCase{"intoAnEmptyList", {}, 0, kKindPersonal, {"new"}}),
    [](const auto& info) { return info.param.label; });

// --- text fields, local profiles, applied ids ---

TEST_F(ProfileStore, TextFieldsReadBackEndInsideTheirFields) {
    Profile p = makeProfile("", "", kKindPersonal);
    std::memset(p.basic.name, 'N', sizeof p.basic.name);  // no NUL anywhere in the field
    std::memset(p.basic.ssid, 'S', sizeof p.basic.ssid);
    ASSERT_EQ(append(kKindPersonal, p), kSuccess);
    BASICPROFILE_INFO out{};
    ASSERT_EQ(GetProfileInfo(0, kKindPersonal, 0, 0, &out), kSuccess);
    // The field was filled to its last byte, yet it reads back as 35 characters and a terminator,
    // so callers can treat it as a C string.
    EXPECT_EQ(std::string(out.name), std::string(35, 'N'));
    EXPECT_EQ(std::string(out.ssid), std::string(35, 'S'));
    EXPECT_EQ(ProfileDuplicateCheck(0, std::string(35, 'N').c_str()), 1u);
    EXPECT_EQ(SsidDuplicateCheck(0, std::string(40, 'S').c_str(), 0), 0u) << "compared within the field only";
}

TEST_F(ProfileStore, LocalProfileIsTheFirstOfKindThree) {
    BASICPROFILE_INFO basic{};
    EAP_INFO ext{};
    EXPECT_EQ(GetLocalProfile(&basic, &ext), kErrProfileNotFound);
    Profile shared = makeProfile("shared", "s", kKindShared), local1 = makeProfile("local1", "l1", kKindLocal),
            local2 = makeProfile("local2", "l2", kKindLocal);
    // A length other than the 5 that makeProfile gives, so the EAP record returned below can be
    // told apart from that of the other profiles.
    local1.ext.keys[0].length = 13;
    ASSERT_EQ(append(kKindShared, shared), kSuccess);
    ASSERT_EQ(append(kKindLocal, local1), kSuccess);
    ASSERT_EQ(append(kKindLocal, local2), kSuccess);
    ASSERT_EQ(GetLocalProfile(&basic, &ext), kSuccess);
    EXPECT_STREQ(basic.name, "local1");
    // The shared profile took 0x1001, the append of local1 took 0x1002, and writing its record
    // took one more. The shared profile comes first in the same store but is passed over because
    // of its kind.
    EXPECT_EQ(basic.profileId, 0x1003u);
    EXPECT_EQ(ext.keys[0].length, 13u);
    EXPECT_EQ(GetProfileNum(0, kKindShared), 3u) << "kinds 1 and 3 share the machine store";
    EXPECT_EQ(GetProfileNum(0, kKindLocal), 3u);
}

TEST_F(ProfileStore, AppliedProfile) {
    BASICPROFILE_INFO out{};
    EXPECT_EQ(GetAppliedProfile(&out), kErrProfileNotFound);
    Profile personal = makeProfile("mine", "m", kKindPersonal), shared = makeProfile("ours", "o", kKindShared);
    ASSERT_EQ(append(kKindPersonal, personal), kSuccess);
    ASSERT_EQ(append(kKindShared, shared), kSuccess);
    // The second round replaces the first, so there is one applied profile across both stores, and
    // its id tells which store to look in.
    for (Profile* p : {&personal, &shared}) {
        ASSERT_EQ(SetAppliedProfile(0, &p->basic, 0), kSuccess);
        ASSERT_EQ(GetAppliedProfile(&out), kSuccess);
        EXPECT_STREQ(out.name, p->basic.name);
    }
    // Deleting the profile leaves the applied id behind: the log still names 4097, which is
    // 0x1001, and the lookup fails because nothing has that id now.
    ASSERT_EQ(DeleteProfile2(0, shared.basic.profileId), kSuccess);
    EXPECT_EQ(GetAppliedProfile(&out), kErrProfileNotFound);
    EXPECT_TRUE(logged("1-25-3 AppliedProfile(4097) not found.ret=d0080001."));
    // Removes the Applied key itself, and succeeds even though the profile it pointed to is
    // already gone.
    ASSERT_EQ(DeleteAppliedProfile(), kSuccess);
    Key applied;
    EXPECT_EQ(Key::open(Hive::CurrentUser, std::string(kStoreRootPath) + "\\Applied", Access::Read, applied),
              platform::kErrorFileNotFound);
    EXPECT_EQ(GetAppliedProfile(&out), kErrProfileNotFound);
}

TEST_F(ProfileStore, WorkCopyAppliedIdFollowsItsProfileIntoTheOtherStore) {
    Profile p = makeProfile("moving", "m", kKindPersonal);
    ASSERT_EQ(append(kKindPersonal, p), kSuccess);
    ASSERT_EQ(SetAppliedProfile(0, &p.basic, 0), kSuccess);
    // Sets up the work copy that the calls with a final argument of 1 write to; it has to come
    // after the applied id is set for the copy to hold it.
    ASSERT_EQ(SaveAllData(), kSuccess);
    // The profile manager moves it to the shared list of the work copy.
    std::vector<Profile> shared = {p};
    // The record still carries its personal id 0x2001, which does not belong to the shared store,
    // so the replacement assigns 0x1001.
    shared[0].basic.kind = kKindShared;
    std::vector<Profile> none;
    ASSERT_EQ(replace(kKindShared, shared, 1), kSuccess);
    ASSERT_EQ(replace(kKindPersonal, none, 1), kSuccess);
    EXPECT_EQ(shared[0].basic.profileId, 0x1001u);
    CProfileRegistry base;
    ASSERT_EQ(base.OpenBase(kKindPersonal, 1), kSuccess);
    uint32_t saved = 0, committed = 0;
    // The last argument selects the copy, 1 for the work copy and 0 for the committed data. At
    // this point the two must differ.
    ASSERT_EQ(base.GetAppliedId(&saved, 1), kSuccess);
    ASSERT_EQ(base.GetAppliedId(&committed, 0), kSuccess);
    EXPECT_EQ(saved, 0x1001u);
    EXPECT_EQ(committed, 0x2001u) << "the committed applied id waits for the commit";
    // The commit brings over the moved profile and the applied id together; either one alone would
    // leave an id without a profile.
    ASSERT_EQ(UpdateAllData(), kSuccess);
    BASICPROFILE_INFO out{};
    ASSERT_EQ(GetAppliedProfile(&out), kSuccess);
    EXPECT_EQ(out.profileId, 0x1001u);
    EXPECT_STREQ(out.name, "moving");
}

}  // namespace
