// The rows of the network list built from model items, and their arrangement in groups.
#include <gtest/gtest.h>

#include "app/main/list_rows.h"
#include "common/log_file.h"
#include "tests/list/list_fakes.h"

namespace {

using namespace vdmain;

// Supplies a neutral context: nothing linked, a card present, a usable profile, applied id 0 and a
// set of 8 profile icons. `context()` builds a new one at each call, so flags changed in one case
// don't reach the next.
struct RowsTest : testing::Test {
    listtest::ListStrings strings;
    CLogFile log;
    RowContext context() { return RowContext{strings, log, false, false, false, false, 0, 8}; }
};

// Fills the three band records with values that can be told apart. Records 0, 1 and 2 get channels
// 1, 6 and 36, signals -50, -60 and -70, and BSSIDs ending in A0, A1 and A2; `types` alone decides
// which kind of network each one is.
NETWORK_ENTRY bands(const char* ssid, std::array<uint32_t, 3> types) {
    NETWORK_ENTRY e = maintest::entry(ssid, 1);
    for (int r = 0; r < 3; ++r) {
        e.band[r].networkType = types[size_t(r)];
        e.band[r].channel = uint32_t(r == 2 ? 36 : r * 5 + 1);
        e.band[r].rssi = -50 - 10 * r;
        e.band[r].bssid[5] = uint8_t(0xA0 + r);
    }
    return e;
}

TEST_F(RowsTest, ProfileRowsTakeGroupKindAndMark) {
    BASICPROFILE_INFO p = listtest::storedProfile("Home", "Meridian", 6, 7, 3);
    // There is no scan entry, so the rows come from the profile alone. The item keeps a pointer to
    // `p`, which has to outlive it.
    NETWORK_ITEM item{nullptr, &p, 0};
    struct Case {
        const char* what;
        bool linked, anyLinked, noCard, invalid, shared;
        uint32_t applied;
        int group;
        char mark;
        const char* kind;
    };
    // The cases fix which mark wins. A link gives '*'. A missing card gives '!' even though the
    // applied id 7 matches the profile. The X needs that match and no link anywhere, so another
    // linked network leaves the mark blank.
    const Case cases[] = {
        {"linked", true, true, false, false, false, 0, kGroupLinked, '*', "s1120 (connected)"},
        {"linked shared", true, true, false, false, true, 0, kGroupLinked, '*', "s1121 (connected)"},
        {"applied, nothing linked", false, false, false, false, false, 7, kGroupProfiles, 'X', "s1120"},
        {"applied, another linked", false, true, false, false, false, 7, kGroupProfiles, ' ', "s1120"},
        {"no card", false, false, true, false, false, 7, kGroupProfiles, '!', "s1120"},
        {"unusable", false, false, false, true, false, 0, kGroupProfiles, '!', "s1120"},
        {"plain", false, false, false, false, true, 3, kGroupProfiles, ' ', "s1121"},
    };
    for (const Case& c : cases) {
        RowContext ctx = context();
        ctx.linked = c.linked;
        ctx.anyLinked = c.anyLinked;
        ctx.noCard = c.noCard;
        ctx.invalidProfile = c.invalid;
        ctx.appliedId = c.applied;
        // Sharing changes just the kind text, from string 1120 to 1121; group and mark don't
        // depend on it.
        item.shared = c.shared ? 1 : 0;
        const ListRow row = buildRow(item, 4, ctx);
        EXPECT_EQ(row.group, c.group) << c.what;
        EXPECT_EQ(row.mark, c.mark) << c.what;
        EXPECT_EQ(row.text[kColStatus], QString(QChar::fromLatin1(c.mark))) << c.what;
        EXPECT_EQ(row.text[kColKind], QString::fromLatin1(c.kind)) << c.what;
        EXPECT_EQ(row.text[kColName], "Home(Meridian)") << c.what;
        EXPECT_EQ(row.imageGroup, 0) << c.what;
        EXPECT_EQ(row.image, 3u) << c.what;
        EXPECT_EQ(row.modelIndex, 4) << c.what;
        EXPECT_TRUE(row.text[kColSignal].isEmpty()) << c.what;  // no scan entry
    }
}

TEST_F(RowsTest, ProfileIconBeyondTheSetShowsTheFirst) {
    // With 8 icons the valid numbers are 0 to 7, so 8 is the first one outside. The largest 32-bit
    // value checks that the number isn't taken as -1 and let through.
    for (const uint32_t icon : {8u, 0xFFFFFFFFu, 200u}) {
        BASICPROFILE_INFO p = listtest::storedProfile("Home", "Meridian", 6, 7, icon);
        EXPECT_EQ(buildRow(NETWORK_ITEM{nullptr, &p, 0}, 0, context()).image, 0u) << icon;
    }
    BASICPROFILE_INFO p = listtest::storedProfile("Home", "Meridian", 6, 7, 7);
    EXPECT_EQ(buildRow(NETWORK_ITEM{nullptr, &p, 0}, 0, context()).image, 7u);
}

TEST_F(RowsTest, ScanRowsWithoutProfile) {
    NETWORK_ENTRY hidden = maintest::entry("", 0, 0, -71);
    NETWORK_ENTRY adhoc = maintest::entry("Driftwood", 1, 1, -40);
    ListRow row = buildRow(NETWORK_ITEM{&hidden, nullptr, 0}, 2, context());
    // An empty network name leaves out the brackets as well, so the row reads "---" and not
    // "---()".
    EXPECT_EQ(row.text[kColName], "---");
    EXPECT_EQ(row.text[kColKind], "s290");
    EXPECT_EQ(row.group, kGroupOthers);
    EXPECT_EQ(row.mark, ' ');
    EXPECT_EQ(row.text[kColSignal], "-71");
    // Image group 1 is for rows without a profile; profile rows use group 0 and take their image
    // from the profile's icon.
    EXPECT_EQ(row.imageGroup, 1);
    EXPECT_EQ(row.image, 0u);

    RowContext linked = context();
    // Both flags are set because a linked row implies that something is linked. The row moves to
    // the linked group even without a profile.
    linked.linked = linked.anyLinked = true;
    row = buildRow(NETWORK_ITEM{&adhoc, nullptr, 0}, 1, linked);
    EXPECT_EQ(row.text[kColName], "---(Driftwood)");
    EXPECT_EQ(row.text[kColKind], "s290 (connected)");
    EXPECT_EQ(row.group, kGroupLinked);
    EXPECT_EQ(row.mark, '*');
    EXPECT_EQ(row.image, 1u);
    EXPECT_EQ(row.adhoc, 1u);
    EXPECT_EQ(row.privacy, 1u);
}

TEST_F(RowsTest, EveryBandRecordFillsItsColumns) {
    NETWORK_ENTRY e = bands("Meridian", {1, 2, 3});
    const ListRow row = buildRow(NETWORK_ITEM{&e, nullptr, 0}, 0, context());
    EXPECT_EQ(row.text[kColMarks], "bga");
    // Record 0 has the highest signal, so the common channel and BSSID columns are taken from it
    // too: 1 and the address ending in A0.
    EXPECT_EQ(row.text[kColSignal], "-50");  // the strongest record
    EXPECT_EQ(row.text[kColChannel], "1");
    EXPECT_EQ(row.text[kColBssid], "00:00:00:00:00:A0");
    EXPECT_EQ(row.text[kColSignalB], "-50");
    EXPECT_EQ(row.text[kColSignalG], "-60");
    // The columns of one band lie side by side: signal, then channel at +1 and BSSID at +2.
    // Reordering the column constants would break this.
    EXPECT_EQ(row.text[kColSignalG + 1], "6");
    EXPECT_EQ(row.text[kColSignalA], "-70");
    EXPECT_EQ(row.text[kColSignalA + 1], "36");
    EXPECT_EQ(row.text[kColSignalA + 2], "00:00:00:00:00:A2");

    // The type picks the columns, not the position of the record: record 0 has type 4, so its -50
    // lands in the G columns and the B columns stay empty.
    NETWORK_ENTRY odd = bands("Meridian", {4, 9, 0});  // 4 is g; 9 is no type
    const ListRow other = buildRow(NETWORK_ITEM{&odd, nullptr, 0}, 0, context());
    EXPECT_EQ(other.text[kColMarks], "g");
    EXPECT_EQ(other.text[kColSignalG], "-50");
    EXPECT_TRUE(other.text[kColSignalA].isEmpty());
    EXPECT_TRUE(other.text[kColSignalB].isEmpty());
}

// Chained `QString::arg` calls would replace a %1 inside text that was already inserted. The
// profile "%2%1" with the network "a%1" has to come out as "%2%1(a%1)".
TEST_F(RowsTest, NamesWithPlaceholdersStayAsTheyAre) {
    NETWORK_ENTRY e = maintest::entry("50%1 off %s", 0);
    EXPECT_EQ(buildRow(NETWORK_ITEM{&e, nullptr, 0}, 0, context()).text[kColName], "---(50%1 off %s)");
    BASICPROFILE_INFO p = listtest::storedProfile("%2%1", "a%1", 6, 1);
    EXPECT_EQ(buildRow(NETWORK_ITEM{&e, &p, 0}, 0, context()).text[kColName], "%2%1(a%1)");
}

// Makes a row with just what arranging needs: the group, a signal text that may be empty, and a
// kind text that differs between groups.
ListRow row(int group, const char* signal) {
    ListRow r;
    r.group = group;
    r.text[kColSignal] = QString::fromLatin1(signal);
    r.text[kColKind] = QStringLiteral("k%1").arg(group);
    return r;
}

TEST(ListArrange, GroupsTitleTheirRowsAndSortWithin) {
    const std::vector<ListRow> rows = {row(kGroupOthers, "-80"), row(kGroupLinked, "-60"), row(kGroupOthers, "-45"),
                                       row(kGroupOthers, "")};
    using L = std::vector<ListLine>;
    // A line is {group, row}: {1, -1} is the title of group 1 and {0, 1} shows row 1. Sort column
    // -1 keeps the input order inside a group, and group 2 has no rows and so no title.
    EXPECT_EQ(arrangeRows(rows, true, -1, true), (L{{1, -1}, {0, 1}, {3, -1}, {0, 0}, {0, 2}, {0, 3}}));
    // The sort works inside each group: in group 3 row 2 at -45 comes first, then row 0 at -80,
    // then row 3 without a signal. The linked row stays on top although -45 is stronger than its
    // -60.
    EXPECT_EQ(arrangeRows(rows, true, kColSignal, true), (L{{1, -1}, {0, 1}, {3, -1}, {0, 2}, {0, 0}, {0, 3}}));
    // Without groups there are no titles and the linked row is sorted among the others: -45, -60,
    // -80, then the empty one.
    EXPECT_EQ(arrangeRows(rows, false, kColSignal, true), (L{{0, 2}, {0, 1}, {0, 0}, {0, 3}}));
    // Descending reverses the whole order, so the row without a signal leads.
    EXPECT_EQ(arrangeRows(rows, false, kColSignal, false), (L{{0, 3}, {0, 0}, {0, 1}, {0, 2}}));
    EXPECT_TRUE(arrangeRows({}, true, -1, true).empty());
}

}  // namespace
