// The scan: the driver's entries, the security elements, the merge, the connected network.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/status_codes.h"
#include "netmgmt/library_state.h"
#include "netmgmt/scan.h"
#include "netmgmt/vdlannet.h"
#include "platform/ndis/records.h"
#include "tests/netmgmt/fixture.h"
#include "tests/netmgmt/sim_machine.h"
#include "tests/support/bytes.h"

namespace nettest {
namespace {

using namespace vdlan;
using namespace vdlan::scan;
using Bytes = std::vector<uint8_t>;

// One extended BSSID list entry.
struct Bss {
    // The order of the parameters matters, because the tests build these from bare braces. The
    // defaults give an open infrastructure BSS on 2437 MHz at -60, so {"Harbour"} alone is a
    // complete entry.
    Bss(std::string ssid_, uint8_t last_ = 1, uint32_t inUse_ = platform::ndis::kNetworkTypeOfdm24,
        uint32_t mhz_ = 2437, int32_t rssi_ = -60, bool adhoc_ = false, bool privacy_ = false)
        : ssid(std::move(ssid_)),
          last(last_),
          inUse(inUse_),
          mhz(mhz_),
          rssi(rssi_),
          adhoc(adhoc_),
          privacy(privacy_) {}
    std::string ssid;
    uint8_t last;  // the BSSID's last byte
    uint32_t inUse;
    uint32_t mhz;
    int32_t rssi;
    bool adhoc;
    bool privacy;
    Bytes elements;  // after the fixed fields
    // This goes into the beacon's fixed fields and is independent of the privacy flag above, which
    // entryOf writes as a word of its own. The merge tests set the flag, the security tests set
    // this.
    uint16_t capabilities = 0x0001;
};

Bytes entryOf(const Bss& b) {
    vdtest::ByteWriter ies;
    // Timestamp, beacon interval and capabilities take 8 + 2 + 2 = 12 bytes and come before the
    // elements.
    ies.zeros(8).u16(100).u16(b.capabilities);
    ies.bytes.insert(ies.bytes.end(), b.elements.begin(), b.elements.end());
    vdtest::ByteWriter e;
    // The fixed part of an entry is 116 bytes, and the total is rounded up to a multiple of four.
    // Without elements that is 116 + 12 = 128. With a 22-byte element it is 150, which becomes
    // 152.
    const uint32_t length = uint32_t((116 + ies.bytes.size() + 3) & ~size_t(3));
    e.u32(length).u8({0x02, 0, 0, 0, 0, b.last}).zeros(2);
    // The SSID field is 32 bytes wide whatever the name's length. A longer name would make the
    // unsigned subtraction wrap, so ssid must not exceed 32 bytes.
    e.u32(uint32_t(b.ssid.size())).text(b.ssid).zeros(32 - b.ssid.size());
    e.u32(b.privacy).u32(uint32_t(b.rssi)).u32(b.inUse);
    // The frequency is stored in kHz: 2437 MHz is written as 2437000.
    e.u32(32).u32(100).u32(0).u32(b.mhz * 1000).zeros(16);
    // Mode 0 is ad hoc and 1 is infrastructure, the reverse of the flag. The length word that
    // follows counts the fixed fields and elements without the padding.
    e.u32(b.adhoc ? 0 : 1).zeros(16).u32(uint32_t(ies.bytes.size()));
    e.bytes.insert(e.bytes.end(), ies.bytes.begin(), ies.bytes.end());
    // The rounding bytes are filled with zeros, so the next entry in a list starts exactly where
    // this one's length says.
    e.bytes.resize(length, 0);
    return e.bytes;
}

// The count is passed separately from the entries so that a test can name more items than the list
// holds.
Bytes listOf(const std::vector<Bytes>& entries, uint32_t items) {
    vdtest::ByteWriter list;
    list.u32(items);
    for (const auto& e : entries) list.bytes.insert(list.bytes.end(), e.begin(), e.end());
    return list.bytes;
}

// The result of convert is dereferenced unchecked, so this is only for entries that convert
// accepts; a frequency-hopping one would have no value to read.
NETWORK_ENTRY network(const Bss& b) { return *convert(entryOf(b)); }

// ---- the driver's entries

TEST(BssidList, EveryLengthIsCheckedBeforeUse) {
    const Bytes good = entryOf({"Harbour"});
    Bytes zeroLength = good;
    // The first four bytes are the entry's own length, the distance to the next entry.
    std::memset(zeroLength.data(), 0, 4);
    Bytes tooLong = good;
    // The length becomes 0xFFFF, 65535 bytes, where the entry really has 128.
    tooLong[0] = 0xFF;
    tooLong[1] = 0xFF;
    Bytes longSsid = good;
    // The SSID length starts at offset 12, after the 4-byte length, the 6-byte address and 2 bytes
    // of padding. 33 is one more than the field can hold.
    longSsid[12] = 33;

    EXPECT_EQ(entriesOf(listOf({good, good}, 2)).size(), 2u);
    EXPECT_EQ(entriesOf(listOf({good}, 5)).size(), 1u) << "more items named than present";
    // With a length of zero there is no step to the next entry, so the good one behind it is not
    // reached either.
    EXPECT_EQ(entriesOf(listOf({good, zeroLength, good}, 3)).size(), 1u) << "a zero length ends the list";
    EXPECT_EQ(entriesOf(listOf({tooLong}, 1)).size(), 0u);
    // Two bytes cannot even hold the four-byte item count.
    EXPECT_EQ(entriesOf(Bytes{1, 0}).size(), 0u);
    const Bytes list = listOf({longSsid}, 1);  // the entries point into it
    const auto entries = entriesOf(list);
    // The entry's own length is right, so entriesOf lets it through. The SSID length is checked
    // one stage later, by convert.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_FALSE(convert(entries[0]).has_value());
}

TEST(BssidList, ConversionOfOneEntry) {
    struct Row {
        uint32_t inUse, mhz, type, channel;
    };
    using namespace platform::ndis;
    // In the 2.4 GHz band the channel is (MHz - 2407) / 5, so 2412 gives 1; 2484 is the exception
    // and is channel 14. In the 5 GHz band it is (MHz - 5000) / 5, so 5180 gives 36 and 5745 gives
    // 149. The last row has an in-use type outside the named ones and still expects type 3.
    for (const Row& r : {Row{kNetworkTypeDs, 2412, 1, 1}, Row{kNetworkTypeOfdm24, 2484, 2, 14},
                         Row{kNetworkTypeOfdm5, 5180, 3, 36}, Row{7, 5745, 3, 149}}) {
        const NETWORK_ENTRY n = network({"Quay", 9, r.inUse, r.mhz, -48, true, true});
        EXPECT_STREQ(n.ssid, "Quay");
        EXPECT_EQ(n.adhoc, 1u);
        EXPECT_EQ(n.privacy, 1u);
        EXPECT_EQ(n.band[0].networkType, r.type);
        EXPECT_EQ(n.band[0].channel, r.channel) << r.mhz;
        EXPECT_EQ(n.band[0].rssi, -48);
        EXPECT_EQ(n.band[0].bssid[5], 9);
        // A network type of 0 marks a band slot that is not in use; shapeOf relies on the same
        // mark.
        EXPECT_EQ(n.band[1].networkType, 0u);
    }
    // A frequency-hopping BSS is refused outright, whatever its other fields hold.
    EXPECT_FALSE(convert(entryOf({"Hop", 1, kNetworkTypeFh})).has_value());
}

// ---- the security elements

Bytes rsn(uint8_t group, std::vector<uint8_t> pairwise, uint8_t akm, uint16_t version = 1) {
    // Builds an RSN element: version, group suite, counted pairwise suites, one AKM suite and
    // empty capabilities. With one pairwise suite the body is 2 + 4 + 2 + 4 + 2 + 4 + 2 = 20
    // bytes. The version can be changed to test that others are ignored.
    vdtest::ByteWriter b;
    b.u16(version).u8({0x00, 0x0F, 0xAC, group}).u16(uint16_t(pairwise.size()));
    for (uint8_t p : pairwise) b.u8({0x00, 0x0F, 0xAC, p});
    b.u16(1).u8({0x00, 0x0F, 0xAC, akm}).u16(0);
    // The length byte counts the body only, not the two bytes of identifier and length in front of
    // it.
    Bytes e = {48, uint8_t(b.bytes.size())};
    e.insert(e.end(), b.bytes.begin(), b.bytes.end());
    return e;
}

Bytes wpa(uint8_t group, std::vector<uint8_t> pairwise, uint8_t akm) {
    vdtest::ByteWriter b;
    // WPA travels in a vendor element, so the body starts with the 00-50-F2 identifier and type 1
    // before the version. Unlike the RSN element it ends at the AKM suite, which makes 22 bytes
    // with one pairwise suite.
    b.u8({0x00, 0x50, 0xF2, 1}).u16(1).u8({0x00, 0x50, 0xF2, group}).u16(uint16_t(pairwise.size()));
    for (uint8_t p : pairwise) b.u8({0x00, 0x50, 0xF2, p});
    b.u16(1).u8({0x00, 0x50, 0xF2, akm});
    Bytes e = {221, uint8_t(b.bytes.size())};
    e.insert(e.end(), b.bytes.begin(), b.bytes.end());
    return e;
}

// Joins elements in the order they stand in the beacon, which matters where a later element
// overrides an earlier one.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct IeCase {
    const char* name;
    uint16_t capabilities;
    Bytes elements;
    uint32_t code, authentication, encryption, keyLength, ieee8021x;
};
class SecurityElements : public testing::TestWithParam<IeCase> {};

TEST_P(SecurityElements, GiveTheProfilesSecurity) {
    const IeCase& c = GetParam();
    Bss b{"Net"};
    b.capabilities = c.capabilities;
    b.elements = c.elements;
    const Bytes entry = entryOf(b);
    // Both records start zeroed, so a value that neither call sets is compared as 0.
    BASICPROFILE_INFO basic{};
    EAP_INFO ext{};
    parseSecurity(entry, basic, ext);
    // This has to run before the fields are compared, since it completes the records that
    // parseSecurity began.
    EXPECT_EQ(makeTargetProfile(true, 1, basic, ext), c.code);
    EXPECT_EQ(basic.authentication, c.authentication);
    EXPECT_EQ(basic.encryption, c.encryption);
    EXPECT_EQ(ext.keys[0].length, c.keyLength);
    EXPECT_EQ(ext.eap.ieee8021x, c.ieee8021x);
}

// The two values differ in bit 0x0010, the privacy bit of the 802.11 capabilities.
const uint16_t kOpen = 0x0001, kPrivate = 0x0011;

// A private beacon whose elements cannot be used ends like the plain Wep row, 5, 0, 0, 5, 0; that
// covers the other version, the unknown AKM and the short element. The short one has 8 bytes, 2 +
// 4 + 2, and announces a pairwise suite that does not follow. The element that runs past the entry
// claims 200 bytes with 3 present, and since its beacon is open, the result is that of the Open
// row. Where RSN and WPA both appear, the later WPA decides: its 3, 4, 4, 8, 1 equals the WpaPsk
// row.
INSTANTIATE_TEST_SUITE_P(
    Beacons, SecurityElements,
    testing::Values(IeCase{"Open", kOpen, {}, 0, 0, 1, 0, 0}, IeCase{"Wep", kPrivate, {}, 5, 0, 0, 5, 0},
                    IeCase{"Wpa2Psk", kPrivate, rsn(4, {4}, 2), 3, 7, 6, 8, 1},
                    IeCase{"Wpa2Eap", kPrivate, rsn(2, {2}, 1), 2, 6, 4, 0, 1},
                    IeCase{"RsnUnknownPairwiseFallsBackToGroup", kPrivate, rsn(2, {7}, 2), 3, 7, 4, 8, 1},
                    IeCase{"RsnWep104Group", kPrivate, rsn(5, {}, 1), 2, 6, 0, 13, 1},
                    IeCase{"RsnOtherVersionIgnored", kPrivate, rsn(4, {4}, 2, 2), 5, 0, 0, 5, 0},
                    IeCase{"RsnUnknownAkmIsWep", kPrivate, rsn(4, {4}, 9), 5, 0, 0, 5, 0},
                    IeCase{"WpaPsk", kPrivate, wpa(2, {2}, 2), 3, 4, 4, 8, 1},
                    IeCase{"WpaNoPairwise", kPrivate, wpa(2, {}, 1), 2, 3, 2, 0, 1},
                    IeCase{"RsnThenWpaEndsWithWpa", kPrivate, rsn(4, {4}, 1) + wpa(2, {2}, 2), 3, 4, 4, 8, 1},
                    IeCase{"CiscoIsLeap", kPrivate, Bytes{133, 2, 0, 0}, 4, 0, 0, 0, 1},
                    IeCase{"ElementPastTheEntryEndsTheWalk", kOpen, Bytes{221, 200, 0x00, 0x50, 0xF2}, 0, 0, 1, 0, 0},
                    IeCase{"RsnTooShortForItsAkmIsSkipped", kPrivate, Bytes{48, 8, 1, 0, 0x00, 0x0F, 0xAC, 4, 1, 0}, 5,
                           0, 0, 5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TargetProfile, CompletesTheRecords) {
    BASICPROFILE_INFO basic{};
    EAP_INFO ext{};
    std::strcpy(basic.ssid, "Harbour");
    basic.encryption = 1;
    EXPECT_EQ(makeTargetProfile(true, 1, basic, ext), 0u);
    EXPECT_EQ(basic.manual, 1u);
    // The profile had no name, so it takes the SSID.
    EXPECT_STREQ(basic.name, "Harbour");
    EXPECT_EQ(basic.kind, 2u);
    EXPECT_EQ(basic.newProfile, 1u);
    EXPECT_EQ(basic.recordSize, 1080u);
    EXPECT_EQ(basic.securitySize, 960u);
    // The stored flags must equal those computed from the completed record, so they have to be
    // worked out after the other fields are settled.
    EXPECT_EQ(basic.modeChkFlags, modeCheckFlags(basic, ext));

    struct Row {
        uint32_t auth, adhoc, authAfter, encAfter;
    };
    // The second argument is 2 here. An infrastructure profile with authentication 0 then becomes
    // 2, whereas the Open beacon above, completed with 1, keeps 0; an ad hoc one also stays at 0.
    // Authentication 6 becomes 100 and 4 becomes 101, and both replace the encryption of 1 with 8.
    for (const Row& r : {Row{0, 0, 2, 1}, Row{0, 1, 0, 1}, Row{6, 0, 100, 8}, Row{4, 0, 101, 8}}) {
        BASICPROFILE_INFO b{};
        EAP_INFO e{};
        b.authentication = r.auth;
        b.adhoc = r.adhoc;
        b.encryption = 1;
        makeTargetProfile(true, 2, b, e);
        EXPECT_EQ(b.authentication, r.authAfter) << r.auth;
        EXPECT_EQ(b.encryption, r.encAfter) << r.auth;
        EXPECT_EQ(b.icon, r.adhoc);
    }
    BASICPROFILE_INFO missing{};
    // False as the first argument yields code 1, the same answer ScanTargetDetails gives below
    // when it finds no matching network.
    EXPECT_EQ(makeTargetProfile(false, 1, missing, ext), 1u);
}

// ---- the merge

std::vector<NETWORK_ENTRY> merged(const std::vector<Bss>& bsses, uint32_t level, LinkCache& link) {
    // The BSSes go in one at a time, in the order given, so a case's order is the order of
    // arrival. The link is handed through because the merge can write to it.
    std::vector<NETWORK_ENTRY> list;
    for (const Bss& b : bsses) mergeNetwork(list, network(b), level, link);
    return list;
}

// A network reduced to what the merge decides: its name and the order, type and signal of its
// bands. Channels and addresses are left out, so a case need not state them.
struct Shape {
    std::string ssid;
    std::vector<std::pair<uint32_t, int32_t>> bands;  // type, rssi
};
std::vector<Shape> shapeOf(const std::vector<NETWORK_ENTRY>& list) {
    std::vector<Shape> out;
    for (const auto& n : list) {
        Shape s{n.ssid, {}};
        // Unused slots have type 0 and are skipped, so a network heard on one band compares as a
        // list of one.
        for (const auto& b : n.band)
            if (b.networkType) s.bands.emplace_back(b.networkType, b.rssi);
        out.push_back(s);
    }
    return out;
}
bool operator==(const Shape& a, const Shape& b) { return a.ssid == b.ssid && a.bands == b.bands; }
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Shape. Without it a failed case would print raw bytes.
void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.ssid << "{";
    for (auto [t, r] : s.bands) *os << t << ":" << r << " ";
    *os << "}";
}

// The name fills the whole SSID field of 32 bytes, so entryOf adds no padding after it. The merge
// treats this one name differently from others at level 0.
const std::string kFiller = std::string(
    "\x06\x1D\x02\x16\x12\x1F\x1D\x0C\x0F\x0A\x12\x1C\x14\x16\x1D\x1E"
    "\x19\x0B\x0D\x05\x16\x01\x1A\x06\x0C\x11\x1C\x14\x16\x17\x06\x0D",
    32);

struct MergeCase {
    const char* name;
    uint32_t level;
    std::vector<Bss> bsses;
    std::vector<Shape> result;
};
class Merge : public testing::TestWithParam<MergeCase> {};

TEST_P(Merge, ByListLevel) {
    // The link is empty, so no case here is influenced by a connected network.
    LinkCache link{};
    EXPECT_EQ(shapeOf(merged(GetParam().bsses, GetParam().level, link)), GetParam().result);
}

// In the expected shapes these three appear as types 1, 2 and 3.
const uint32_t kB = platform::ndis::kNetworkTypeDs, kG = platform::ndis::kNetworkTypeOfdm24,
               kA = platform::ndis::kNetworkTypeOfdm5;

// At level 0 BSSes with the same name and privacy share one network with one band per type,
// strongest first. In the third-type case, -40 arrives after -60 and -70 and pushes both down a
// slot. A stronger BSS of a type already present replaces that band only: -50 takes the place of
// -60 while -70 stays. At level 1 each BSS has its own entry, ordered by signal, with ties left in
// order of arrival. The filler name is dropped only at level 0, and only when the list already
// holds something.
INSTANTIATE_TEST_SUITE_P(
    Networks, Merge,
    testing::Values(
        MergeCase{
            "BandsOfOneNetwork", 0, {{"N", 1, kG, 2437, -60}, {"N", 2, kB, 2412, -70}}, {{"N", {{2, -60}, {1, -70}}}}},
        MergeCase{"StrongerOfATypeReplacesIt",
                  0,
                  {{"N", 1, kG, 2437, -60}, {"N", 2, kB, 2412, -70}, {"N", 3, kG, 2462, -50}},
                  {{"N", {{2, -50}, {1, -70}}}}},
        MergeCase{"WeakerOfATypeIsDropped", 0, {{"N", 1, kG, 2437, -60}, {"N", 2, kG, 2412, -70}}, {{"N", {{2, -60}}}}},
        MergeCase{"StrongerOfAnotherTypeMovesTheOthersDown",
                  0,
                  {{"N", 1, kG, 2437, -60}, {"N", 2, kB, 2412, -70}, {"N", 3, kA, 5180, -40}},
                  {{"N", {{3, -40}, {2, -60}, {1, -70}}}}},
        MergeCase{"DifferentPrivacyIsAnotherNetwork",
                  0,
                  {{"N", 1, kG, 2437, -60}, {"N", 2, kG, 2437, -50, false, true}},
                  {{"N", {{2, -50}}}, {"N", {{2, -60}}}}},
        MergeCase{"OneEntryPerBssAtLevelOne",
                  1,
                  {{"N", 1, kG, 2437, -60}, {"N", 2, kB, 2412, -70}, {"N", 3, kG, 2462, -50}},
                  {{"N", {{2, -50}}}, {"N", {{2, -60}}}, {"N", {{1, -70}}}}},
        MergeCase{"EqualSignalsKeepTheirOrder",
                  1,
                  {{"A", 1, kG, 2437, -60}, {"B", 2, kG, 2437, -60}},
                  {{"A", {{2, -60}}}, {"B", {{2, -60}}}}},
        MergeCase{"FillerListedWhileTheListIsEmpty",
                  0,
                  {{kFiller, 1}, {"N", 2, kG, 2437, -70}},
                  {{kFiller, {{2, -60}}}, {"N", {{2, -70}}}}},
        MergeCase{"FillerDroppedOnceTheListHoldsOne", 0, {{"N", 2, kG, 2437, -70}, {kFiller, 1}}, {{"N", {{2, -70}}}}},
        MergeCase{"FillerAlwaysListedAtOtherLevels",
                  1,
                  {{"N", 2, kG, 2437, -70}, {kFiller, 1}},
                  {{kFiller, {{2, -60}}}, {"N", {{2, -70}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MergeBand, TheConnectedNetworksBssidIsKept) {
    LinkCache link{};
    std::strcpy(link.ssid, "N");
    // The second BSS is stronger, -50 against -60. The link's address began as zeros, so the 7
    // expected below can only have been written by the merge.
    const auto list = merged({{"N", 7, kG, 2437, -60}, {"N", 8, kB, 2412, -50, false, false}}, 0, link);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(link.bssid[5], 7) << "the strongest BSS before the merge";
}

TEST(CurrentNetwork, MovesFirstOrIsAdded) {
    LinkCache link{};
    auto list = merged({{"A", 1, kG, 2437, -40}, {"B", 2, kG, 2437, -50}, {"C", 3, kG, 2437, -60, false, true}}, 0,
                       link);
    link.valid = 1;
    std::strcpy(link.ssid, "C");
    // C has the weakest signal but moves ahead of A and B, which keep their order. The link's
    // privacy is taken from the entry found, the only private one of the three.
    putCurrentFirst(list, link);
    EXPECT_EQ(shapeOf(list), (std::vector<Shape>{{"C", {{2, -60}}}, {"A", {{2, -40}}}, {"B", {{2, -50}}}}));
    EXPECT_EQ(link.privacy, 1u);

    std::strcpy(link.ssid, "Gone");
    link.adhoc = 0;
    link.networkType = 1;
    link.channel = 6;
    link.rssi = -77;
    // No entry is called Gone, so one is built from the link's own fields and put in front; the
    // list grows from three to four.
    putCurrentFirst(list, link);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_STREQ(list[0].ssid, "Gone");
    EXPECT_EQ(list[0].band[0].rssi, -77);
    EXPECT_EQ(list[0].band[0].channel, 6u);

    link.ssid[0] = '\0';
    // A link without a name cannot be listed. The list stays as it was and the link is marked
    // invalid.
    putCurrentFirst(list, link);
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(link.valid, 0u);
}

// ---- the exports on the simulated machine

class Scan : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // Two BSSes share the name Harbour with different types, so merging them or not shows in
        // the count. Cove has the strongest signal but is hidden, which keeps it out of the lower
        // list levels.
        writeMachine(R"(
          {"ssid": "Harbour", "bssid": "02:00:00:00:00:01", "channel": 1, "type": "g", "signal": -70},
          {"ssid": "Harbour", "bssid": "02:00:00:00:00:02", "channel": 6, "type": "b", "signal": -50},
          {"ssid": "Quay", "bssid": "02:00:00:00:00:03", "channel": 11, "type": "g", "signal": -60,
           "auth": "wpa2-psk", "cipher": "ccmp", "passphrase": "quay-passphrase"},
          {"ssid": "Cove", "hidden": true, "bssid": "02:00:00:00:00:04", "channel": 11, "type": "b", "signal": -40},
          {"ssid": "Far", "bssid": "02:00:00:00:00:05", "channel": 3, "type": "b", "signal": -80})");
        // ScanTargetDetails is given no adapter name, so the current adapter is chosen here.
        setCurrentAdapter(kAdapter);
    }
    std::vector<std::string> scan(uint32_t level) {
        // The level is not an argument of the scan but part of the library's shared state, so it
        // must be set before the call.
        state().listLevel = level;
        uint32_t count = 0;
        NETWORK_ENTRY* list = nullptr;
        EXPECT_EQ(ScanNetwork(kAdapter, 0, &count, &list), 0u);
        std::vector<std::string> names;
        for (uint32_t i = 0; i < count; ++i) names.push_back(list[i].ssid);
        // The list belongs to the caller and is released with free; a null list from an empty scan
        // is harmless here.
        std::free(list);
        return names;
    }
};

TEST_F(Scan, ListsByLevelAndSignal) {
    using Names = std::vector<std::string>;
    // At level 0 the two Harbour BSSes are one network at its best signal, -50, ahead of Quay at
    // -60 and Far at -80. Level 1 lists the second Harbour separately at -70, between Quay and
    // Far. Level 2 adds hidden Cove at -40, first and with an empty name.
    EXPECT_EQ(scan(0), (Names{"Harbour", "Quay", "Far"}));
    EXPECT_EQ(scan(1), (Names{"Harbour", "Quay", "Harbour", "Far"}));
    EXPECT_EQ(scan(2), (Names{"", "Harbour", "Quay", "Harbour", "Far"}));
    uint32_t count = 0;
    // With 1 as the second argument only the count is wanted, so the list pointer may be null.
    EXPECT_EQ(ScanNetwork(kAdapter, 1, &count, nullptr), 0u);
    EXPECT_EQ(count, 5u) << "the driver's entries, before filtering";
}

TEST_F(Scan, TheConnectedNetworkComesFirst) {
    joinOpen("Far");
    state().listLevel = 0;
    uint32_t count = 0;
    NETWORK_ENTRY* list = nullptr;
    ASSERT_EQ(ScanNetwork(kAdapter, 0, &count, &list), 0u);
    // Far is already among the scanned networks, so it is moved and not added. At -80 it would
    // otherwise be last.
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(list[0].ssid, "Far");
    EXPECT_STREQ(list[1].ssid, "Harbour");
    std::free(list);
    EXPECT_EQ(state().link.valid, 1u);
    EXPECT_STREQ(state().link.ssid, "Far");
}

// What a caller's list pointer holds before the call; every answer must replace it.
NETWORK_ENTRY* const kStale = reinterpret_cast<NETWORK_ENTRY*>(uintptr_t(0x10));

TEST_F(Scan, AnEmptyAirIsWaitedForSixTimes) {
    writeMachine("");
    uint32_t count = 3;
    NETWORK_ENTRY* list = kStale;
    EXPECT_EQ(ScanNetwork(kAdapter, 0, &count, &list), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(list, nullptr);
    // Six waits of 1000 each. The total is read before the next call, which could add waits of its
    // own.
    EXPECT_EQ(clock_.slept(), 6000u);
    list = kStale;
    EXPECT_EQ(ScanTargetNetwork(kAdapter, "Harbour", 1, &count, &list), 0u);
    EXPECT_EQ(list, nullptr);
}

TEST_F(Scan, AnAdapterThatDoesNotOpen) {
    uint32_t count = 3;
    NETWORK_ENTRY* list = kStale;
    // A failed open is reported with this code by both exports, and the count and list are still
    // reset, so a caller who ignores the code finds no stale pointer.
    EXPECT_EQ(ScanNetwork("{00000000-0000-0000-0000-000000000000}", 0, &count, &list), kErrOutOfMemory);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(list, nullptr);
    list = kStale;
    EXPECT_EQ(ScanTargetNetwork("{00000000-0000-0000-0000-000000000000}", "Harbour", 1, &count, &list),
              kErrOutOfMemory);
    EXPECT_EQ(list, nullptr);
    // The missing count is refused although the list pointer is valid.
    EXPECT_EQ(ScanNetwork(kAdapter, 0, nullptr, &list), kErrBadArgument);
}

TEST_F(Scan, DemoModeHandsBackAnEmptyList) {
    state().demo = true;
    uint32_t count = 3;
    NETWORK_ENTRY* list = kStale;
    // The machine from SetUp has networks in the air, so the empty answer comes from demo mode and
    // not from the scan.
    EXPECT_EQ(ScanNetwork(kAdapter, 0, &count, &list), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(list, nullptr);
    list = kStale;
    EXPECT_EQ(ScanTargetNetwork(kAdapter, "Harbour", 1, &count, &list), 0u);
    EXPECT_EQ(list, nullptr);
}

TEST_F(Scan, DamagedEntriesEndTheList) {
    writeMachine(R"(
      {"ssid": "Good", "bssid": "02:00:00:00:00:01", "channel": 1, "type": "g", "signal": -50},
      {"ssid": "Bad", "bssid": "02:00:00:00:00:02", "channel": 4, "type": "b", "signal": -40,
       "fault": {"entryLength": 0}},
      {"ssid": "After", "bssid": "02:00:00:00:00:03", "channel": 6, "type": "b", "signal": -60})");
    // An entry length of 0 stops the walk: Bad is lost and so is After behind it, while Good in
    // front is kept.
    EXPECT_EQ(scan(0), (std::vector<std::string>{"Good"}));
    writeMachine(R"(
      {"ssid": "Long", "bssid": "02:00:00:00:00:02", "channel": 4, "type": "b", "fault": {"ssidLength": 40}},
      {"ssid": "Good", "bssid": "02:00:00:00:00:01", "channel": 1, "type": "g", "signal": -50})");
    // An SSID length of 40 exceeds the field's 32, but the entry's own length is right, so only
    // this entry is dropped and the walk goes on to Good.
    EXPECT_EQ(scan(0), (std::vector<std::string>{"Good"}));
}

TEST_F(Scan, TargetNetworkListsTheBssesOfOneSsid) {
    uint32_t count = 0;
    NETWORK_ENTRY* list = nullptr;
    ASSERT_EQ(ScanTargetNetwork(kAdapter, "Harbour", 1, &count, &list), 0u);
    ASSERT_EQ(count, 2u);
    // Both BSSes are listed separately, strongest first: type b at -50, then type g at -70.
    EXPECT_EQ(list[0].band[0].networkType, 1u);
    EXPECT_EQ(list[1].band[0].networkType, 2u);
    std::free(list);
}

TEST_F(Scan, TargetDetailsFromTheBeacon) {
    BASICPROFILE_INFO basic{};
    EAP_INFO ext{};
    std::strcpy(basic.ssid, "Quay");
    // The same numbers as the Wpa2Psk beacon above: code 3, authentication 7, encryption 6.
    EXPECT_EQ(ScanTargetDetails(&basic, &ext), 3u);
    EXPECT_EQ(basic.authentication, 7u);
    EXPECT_EQ(basic.encryption, 6u);

    BASICPROFILE_INFO open{};
    // The first call filled this record with Quay's security, so it is cleared before the open
    // network is looked up.
    ext = EAP_INFO{};
    std::strcpy(open.ssid, "Harbour");
    EXPECT_EQ(ScanTargetDetails(&open, &ext), 0u);
    EXPECT_EQ(open.manual, 1u);

    BASICPROFILE_INFO adhoc{};
    std::strcpy(adhoc.ssid, "Harbour");
    // The flag is part of the search. Harbour is in the air, but only as infrastructure, so the
    // name alone does not match.
    adhoc.adhoc = 1;
    EXPECT_EQ(ScanTargetDetails(&adhoc, &ext), 1u) << "no ad hoc network of that name";
}

}  // namespace
}  // namespace nettest
