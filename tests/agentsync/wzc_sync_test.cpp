// The store brought in line with the WZC list, on a fixture store.
#include <cstring>

#include <gtest/gtest.h>

#include "agent/sync/wzc_list.h"
#include "tests/agentsync/sync_fixture.h"

namespace {

using namespace synctest;
using vdlan::kKindPersonal;
using vdlan::kKindShared;

constexpr uint32_t kOwn = kKindPersonal, kShared = kKindShared;

struct SyncCase {
    const char* name;
    std::vector<Net> stored, wzc;
    uint32_t administrator;
    // Has to be in the order that stored() sorts by, shared profiles first, because the lists are
    // compared as they stand.
    std::vector<Seen> after;
    // Whether the main window is told; false when the store ends up unchanged.
    bool notice;
    std::vector<std::string> lines;  // among the log lines
};

class SyncTable : public StoreTest, public testing::WithParamInterface<SyncCase> {};

TEST_P(SyncTable, StoreFollowsTheList) {
    const SyncCase& c = GetParam();
    // The wrapper ends the test when a profile cannot be saved, since the assertion inside store()
    // would only leave that helper.
    for (const Net& net : c.stored) ASSERT_NO_FATAL_FAILURE(store(net));
    store_.administrator = c.administrator;
    // An empty list is passed as no bytes at all, not as a count of 0, because that is the form in
    // which the client delivers a message without a body.
    const std::vector<uint8_t> body = c.wzc.empty() ? std::vector<uint8_t>{} : listBody(c.wzc);
    sync_.OnWzcEvent(body);
    EXPECT_EQ(stored(), c.after);
    // One event gives one notice at most, however many profiles it changes. The assertion is fatal
    // because the first notice is read next.
    ASSERT_EQ(host_.notices.size(), c.notice ? 1u : 0u);
    if (c.notice) {
        EXPECT_EQ(host_.notices[0].code, uint32_t(vdkit::SYNCMSG_UPDATE_INFO));
        EXPECT_EQ(host_.notices[0].value, 0u);
    }
    for (const std::string& line : c.lines) EXPECT_TRUE(log_.has(line)) << line;
    // The store is locked once for the whole event, also when nothing has to change, and is
    // released again on each of the paths in the table.
    EXPECT_EQ(store_.locks, 1);
    EXPECT_EQ(store_.unlocks, 1);
}

const Net kMeridian{"Meridian"}, kQuayside{"Quayside", kOwn, 0, "quayside-passphrase"};
const Net kSharedMeridian{"Meridian", kShared};

// A stored profile and a listed one belong together when both SSID and ad hoc agree. A different
// ad hoc value therefore gives an addition and a removal, not a change. Without administrator
// rights a shared profile is neither changed nor removed, but personal ones still are, and a new
// one may be added beside it. A changed key does not show in Seen, so those cases are told apart
// by their log line and by the notice.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncTable,
    testing::Values(SyncCase{"NewNetworkIsAdded",
                             {},
                             {kMeridian},
                             1,
                             {{kOwn, "Meridian", 0}},
                             true,
                             {"profile: Veradynite=[0]  WZC=[1]", "WZC sync: Add Profile [Meridian]"}},
                    SyncCase{"EqualNetworkChangesNothing",
                             {kMeridian},
                             {kMeridian},
                             1,
                             {{kOwn, "Meridian", 0}},
                             false,
                             {"profile: Veradynite=[1]  WZC=[1]"}},
                    SyncCase{"NetworkGoneFromTheListIsRemoved",
                             {kMeridian, kQuayside},
                             {kMeridian},
                             1,
                             {{kOwn, "Meridian", 0}},
                             true,
                             {"WZC sync: Remove Profile. [Quayside]"}},
                    SyncCase{"OnlyAdhocDiffers",
                             {kMeridian},
                             {{"Meridian", kOwn, 1}},
                             1,
                             {{kOwn, "Meridian", 1}},
                             true,
                             {"WZC sync: Add Profile [Meridian]", "WZC sync: Remove Profile. [Meridian]"}},
                    SyncCase{"OnlyAdhocDiffersFromASharedOneWithoutRights",
                             {kSharedMeridian},
                             {{"Meridian", kOwn, 1}},
                             0,
                             {{kShared, "Meridian", 0}, {kOwn, "Meridian", 1}},
                             true,
                             {"WZC sync: Cannot remove shared profile. [Meridian]"}},
                    SyncCase{"EmptyListRemovesEverythingForAnAdministrator",
                             {kSharedMeridian, kQuayside},
                             {},
                             1,
                             {},
                             true,
                             {"profile: Veradynite=[2]  WZC=[0]"}},
                    SyncCase{"EmptyListKeepsSharedOnesWithoutRights",
                             {kSharedMeridian, kQuayside},
                             {},
                             0,
                             {{kShared, "Meridian", 0}},
                             true,
                             {"WZC sync: Cannot remove shared profile. [Meridian]",
                              "WZC sync: Remove Profile. [Quayside]"}},
                    SyncCase{"ChangedSharedOneWithoutRightsStays",
                             {kSharedMeridian},
                             {{"Meridian", kShared, 0, "another-secret-9"}},
                             0,
                             {{kShared, "Meridian", 0}},
                             false,
                             {"WZC sync: Cannot change shared profile. [Meridian]"}},
                    SyncCase{"ChangedSharedOneForAnAdministrator",
                             {kSharedMeridian},
                             {{"Meridian", kShared, 0, "another-secret-9"}},
                             1,
                             {{kShared, "Meridian", 0}},
                             true,
                             {"WZC sync: Modify Profile [Meridian]"}}),
    [](const testing::TestParamInfo<SyncCase>& info) { return std::string(info.param.name); });

TEST_F(StoreTest, AtMaxItemsTheRestOfTheNewNetworksIsDropped) {
    std::vector<Net> list;
    // With 19 profiles stored and a limit of 20 there is one free place. NewA takes it, and NewB
    // and NewC are dropped. The stored networks are listed too, so none of them is removed to make
    // room.
    for (int i = 0; i < 19; ++i) {
        const Net net{"Stored" + std::to_string(i)};
        ASSERT_NO_FATAL_FAILURE(store(net));
        list.push_back(net);
    }
    for (const char* ssid : {"NewA", "NewB", "NewC"}) list.push_back({ssid});
    sync_.OnWzcEvent(listBody(list));
    EXPECT_EQ(GetProfileNum(0, kOwn), 20u);
    EXPECT_TRUE(log_.has("WZC sync: Add Profile [NewA]"));
    EXPECT_FALSE(log_.hasPrefix("WZC sync: Add Profile [NewB]"));
    EXPECT_FALSE(log_.hasPrefix("WZC sync: Add Profile [NewC]"));
}

TEST_F(StoreTest, NewProfileTakesTheDefaults) {
    // The entry arrives as a shared, ad hoc network. It is still saved as a personal profile,
    // since the kind in the list is not taken over for a new one.
    sync_.OnWzcEvent(listBody({{"Harbour", kShared, 1, "harbour-key-12"}}));
    BASICPROFILE_INFO basic;
    EAP_INFO ext;
    ASSERT_TRUE(find("Harbour", basic, ext));
    EXPECT_EQ(basic.kind, uint32_t(kOwn));
    EXPECT_STREQ(basic.name, "Harbour");
    // The icon follows the ad hoc flag, which is 1 here.
    EXPECT_EQ(basic.icon, 1u);
    EXPECT_EQ(basic.newProfile, 1u);
    // The address, DNS and WINS settings of a new profile are all automatic.
    EXPECT_EQ(ext.ip.dhcp, 1u);
    EXPECT_EQ(ext.ip.dnsAuto, 1u);
    EXPECT_EQ(ext.ip.winsAuto, 1u);
    EXPECT_EQ(std::string(platform::fieldText(ext.keys[0].key)), "harbour-key-12");
}

TEST_F(StoreTest, ChangedPreSharedKeyBecomesSixtyFourBytes) {
    ASSERT_NO_FATAL_FAILURE(store({"Meridian", kOwn, 0, "thirteen-char"}));
    const std::string hex(64, 'a');
    sync_.OnWzcEvent(listBody({{"Meridian", kOwn, 0, hex}}));
    BASICPROFILE_INFO basic;
    EAP_INFO ext;
    ASSERT_TRUE(find("Meridian", basic, ext));
    EXPECT_EQ(ext.keys[0].length, 64u);
    // The key is read with an explicit length of 64, so the check does not depend on a terminator
    // after it.
    EXPECT_EQ(std::string(ext.keys[0].key, 64), hex);
    // The network uses a pre-shared key, so the change must not be logged as one of a WEP key,
    // though both are kept in the same slots.
    EXPECT_FALSE(log_.has("changed: [Meridian] WEP key."));
    EXPECT_TRUE(log_.has("WZC sync: Modify Profile [Meridian]"));
}

TEST_F(StoreTest, NewKeyIndexClearsTheOtherSlots) {
    Net wep{"Lantern", kOwn, 0, "11111", vdlan::kAuthOpen};
    BASICPROFILE_INFO basic;
    EAP_INFO ext;
    makeRecords(wep, basic, ext);
    // makeRecords() builds a pre-shared key profile, so the encryption and the key slots are
    // replaced afterwards.
    basic.encryption = vdlan::kEncWep;
    ext.keys[0] = {5, "11111"};
    ext.keys[1] = {5, "22222"};
    ext.keys[2] = {5, "44444"};
    ASSERT_EQ(SetAllProfileInfo2(0, 1, 1, kOwn, &basic, &ext), 0u);
    BASICPROFILE_INFO entry = basic;
    EAP_INFO entryExt = ext;
    // The list moves the index from 0 to 1 and brings a new key there. It still carries the old
    // keys in slots 0 and 2.
    entryExt.defaultKey = 1;
    entryExt.keys[1] = {5, "33333"};
    sync_.OnWzcEvent(listBody({{entry, entryExt}}));

    ASSERT_TRUE(find("Lantern", basic, ext));
    EXPECT_EQ(ext.defaultKey, 1u);
    EXPECT_STREQ(ext.keys[1].key, "33333");
    // Only the slot of the new index survives. Slots 0 and 2 are emptied although the list had
    // keys in them, so after a change of index the other slots are not copied.
    for (uint32_t k : {0u, 2u, 3u}) {
        EXPECT_EQ(ext.keys[k].length, 0u) << k;
        EXPECT_STREQ(ext.keys[k].key, "") << k;
    }
    EXPECT_TRUE(log_.has("changed: [Lantern] keyIndex [0]>>[1]"));
    EXPECT_TRUE(log_.has("changed: [Lantern] WEP key."));
}

TEST_F(StoreTest, EventWhileProtectedOrBusyChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(store(kMeridian));
    host_.protectedFlag = true;
    // An empty list would normally remove the stored profile, so finding it still there shows that
    // the event was refused.
    sync_.OnWzcEvent({});
    EXPECT_TRUE(log_.has("protected!!"));
    // Cleared again, so that the second refusal can come only from the poll flag.
    host_.protectedFlag = false;
    host_.poll = false;
    sync_.OnWzcEvent({});
    EXPECT_TRUE(log_.has("during another function - in wzc event."));
    EXPECT_EQ(stored(), (std::vector<Seen>{{kOwn, "Meridian", 0}}));
    EXPECT_TRUE(host_.notices.empty());
    // Both checks come before the store is locked, so a refused event does not touch the lock.
    EXPECT_EQ(store_.locks, 0);
}

// A profile the control mode cannot carry sits before a usable one: it is neither compared nor
// removed, and the usable one is compared with its own WZC entry.
TEST_F(StoreTest, ProfileThatTakesNoPartIsLeftAlone) {
    // Quayside is saved first so that it comes before Meridian. If skipped profiles shifted the
    // positions, Meridian would be compared with the wrong entry.
    ASSERT_NO_FATAL_FAILURE(store(kQuayside));
    ASSERT_NO_FATAL_FAILURE(store(kMeridian));
    BASICPROFILE_INFO basic;
    EAP_INFO ext;
    ASSERT_TRUE(find("Quayside", basic, ext));
    // The bit is put into the stored record itself, and invalidFlags below makes the store report
    // such a record as one that cannot be carried.
    basic.modeChkFlags |= 0x0800;
    ASSERT_EQ(ModifyProfileInfo(&basic, &ext), 0u);
    store_.invalidFlags = 0x0800;

    // Quayside is missing from this list, which would normally mean its removal.
    sync_.OnWzcEvent(listBody({{"Meridian", kOwn, 0, "meridian-new-secret"}}));
    EXPECT_EQ(stored(), (std::vector<Seen>{{kOwn, "Meridian", 0}, {kOwn, "Quayside", 0}}));
    // The count of stored profiles leaves out the skipped one: 1 and not 2.
    EXPECT_TRUE(log_.has("profile: Veradynite=[1]  WZC=[1]"));
    EXPECT_TRUE(log_.has("WZC sync: Modify Profile [Meridian]"));
    ASSERT_TRUE(find("Meridian", basic, ext));
    // Only the first 19 characters are compared, which is the length of the new key.
    EXPECT_EQ(std::string(platform::fieldText(ext.keys[0].key)).substr(0, 19), "meridian-new-secret");
}

TEST_F(StoreTest, MalformedListIsRefusedWhole) {
    ASSERT_NO_FATAL_FAILURE(store(kMeridian));
    // Taking this list over would add Quayside and remove Meridian, so an unchanged store shows
    // that no part of it was used.
    std::vector<uint8_t> body = listBody({kQuayside});
    // There are four key slots, 0 to 3, so 4 is the first index out of range.
    const uint32_t badIndex = 4;
    // With one entry the extended record starts at 4 + 120, after the count and the single basic
    // record.
    std::memcpy(body.data() + 4 + 120 + offsetof(EAP_INFO, defaultKey), &badIndex, 4);
    sync_.OnWzcEvent(body);
    // Now the body is also one byte short of the 1084 that its count calls for.
    body.pop_back();
    sync_.OnWzcEvent(body);
    EXPECT_EQ(stored(), (std::vector<Seen>{{kOwn, "Meridian", 0}}));
    EXPECT_TRUE(host_.notices.empty());
}

// Each differing field is logged with the stored value first and taken over from WZC.
TEST(DiffProfile, LogsAndTakesOverEachField) {
    KeptLog log;
    BASICPROFILE_INFO stored, entry;
    EAP_INFO storedExt, entryExt;
    makeRecords({"Meridian", kOwn, 0, "same-key-both", vdlan::kAuthWpa2}, stored, storedExt);
    entry = stored;
    entryExt = storedExt;
    // The id belongs to the store and not to the network, so a different one is not a difference.
    stored.profileId = 0x2001;
    EXPECT_FALSE(vdagent::DiffProfile(entry, entryExt, stored, storedExt, log));
    EXPECT_TRUE(log.lines().empty());

    // Six fields are changed at once to check that each gets a line of its own and that the lines
    // come in a fixed order.
    entry.manual = 1;
    entry.encryption = vdlan::kEncTkip;
    entryExt.eap.eapType = vdlan::kEapPeapMschapv2;
    // The data changes together with the EAP type. It is taken over with the type and gets no line
    // of its own.
    entryExt.eap.typeData.raw[10] = 7;
    entryExt.eap.ieee8021x = 1;
    entryExt.eap.machineAuth = 1;
    entryExt.eap.guestAuth = 1;
    EXPECT_TRUE(vdagent::DiffProfile(entry, entryExt, stored, storedExt, log));
    const std::vector<std::string> expected = {
        "changed: [Meridian] autoapply [0]>>[1]",
        "changed: [Meridian] wep [6]>>[4]",
        "changed: [Meridian] eaptype [0]>>[2]",
        "changed: [Meridian] IEEE 802.1x [0]>>[1]",
        "changed: [Meridian] Certification by Machine [0]>>[1]",
        "changed: Certification by Guest [0]>>[1]",
    };
    EXPECT_EQ(log.lines(), expected);
    // The length is set to the full 596 bytes of type data when the type is taken over.
    EXPECT_EQ(storedExt.eap.typeDataLength, 596u);
    EXPECT_EQ(storedExt.eap.typeData.raw[10], 7);
    // The entry now carries the stored profile's id with the WZC values.
    EXPECT_EQ(entry.profileId, 0x2001u);
    // Only the id is taken from the stored profile; the changed field keeps its value from the
    // list.
    EXPECT_EQ(entry.manual, 1u);

    // Same type, other data: the data alone.
    entryExt.eap.typeData.raw[11] = 9;
    EXPECT_TRUE(vdagent::DiffProfile(entry, entryExt, stored, storedExt, log));
    // Only the last line is checked, since the log still holds those of the call before.
    EXPECT_EQ(log.lines().back(), "changed: [Meridian] eapUnion");
}

TEST(WzcListBody, BoundsOutsideData) {
    std::vector<uint8_t> body = listBody({Net{"Meridian"}});
    BASICPROFILE_INFO* basic = reinterpret_cast<BASICPROFILE_INFO*>(body.data() + 4);
    // The whole field is filled, so there is no terminator. Parsing has to cut the text to 35
    // characters and end it, or later string calls would read on into the next field.
    std::memset(basic->name, 'x', sizeof basic->name);
    std::memset(basic->ssid, 'y', sizeof basic->ssid);
    EAP_INFO* ext = reinterpret_cast<EAP_INFO*>(body.data() + 4 + 120);
    // Lengths that are too large are lowered to what the record can hold, 500 to 64 and 9999 to
    // 596. The list stays valid, whereas a key index out of range refuses it whole.
    ext->keys[2].length = 500;
    ext->eap.typeDataLength = 9999;
    vdagent::WzcList list;
    ASSERT_TRUE(vdagent::parseWzcList(body, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(std::strlen(list.basics[0].name), 35u);
    EXPECT_EQ(std::strlen(list.basics[0].ssid), 35u);
    EXPECT_EQ(list.exts[0].keys[2].length, 64u);
    EXPECT_EQ(list.exts[0].eap.typeDataLength, 596u);

    // Sizes that do not fit, and a count whose product wraps in 32 bits.
    const uint32_t wrapping = 0x20000000;  // 4 + n x 1080 is 4 in 32 bits
    std::vector<uint8_t> tooMany(4, 0);
    std::memcpy(tooMany.data(), &wrapping, 4);
    for (const std::vector<uint8_t>& bad :
         {std::vector<uint8_t>{1, 0, 0}, tooMany, std::vector<uint8_t>(body.begin(), body.end() - 1)})
        EXPECT_FALSE(vdagent::parseWzcList(bad, list)) << bad.size();
    // No bytes at all is a valid list without entries. It also replaces what the list held before.
    EXPECT_TRUE(vdagent::parseWzcList({}, list));
    EXPECT_EQ(list.size(), 0u);
}

}  // namespace
