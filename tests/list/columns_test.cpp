// The list's columns: the values under Window\List, which columns a layout shows, and how cells
// compare when the list is sorted.
#include <vector>

#include <gtest/gtest.h>

#include "app/main/list_columns.h"
#include "tests/list/list_fakes.h"

namespace {

using namespace vdmain;

TEST(ListColumns, StoredValuesDecode) {
    struct Case {
        uint32_t value;
        bool chosen;
        uint16_t width;
    };
    const Case cases[] = {
        {0xFFFFFFFF, true, 0xFFFF},   // missing, or stored as missing
        {0xFFFFFFFE, false, 0xFFFE},  // the summary BSSID's default
        {0x00000078, true, 120},     {0x80000064, false, 100}, {0x8000FFFF, false, 0xFFFF},
    };
    for (const Case& c : cases) {
        bool chosen = !c.chosen;
        uint16_t width = 0;
        decodeColumnValue(c.value, chosen, width);
        EXPECT_EQ(chosen, c.chosen) << std::hex << c.value;
        EXPECT_EQ(width, c.width) << std::hex << c.value;
    }
}

// Physical index of each logical column for the layout, the band mask and the choices.
TEST(ListColumns, MapFollowsLayoutBandsAndChoices) {
    struct Case {
        const char* what;
        uint32_t mode;
        uint32_t mask;
        std::vector<int> hidden;  // not chosen
        ColumnMap map;
    };
    const int n = kNoColumn;
    const Case cases[] = {
        {"fresh summary", 1, 0x111, {6}, {0, 1, 2, 3, 4, 5, n, n, n, n, n, n, n, n, n, n}},
        {"summary, all chosen", 1, 0x111, {}, {0, 1, 2, 3, 4, 5, 6, n, n, n, n, n, n, n, n, n}},
        {"per band, all bands", 0, 0x111, {}, {0, 1, 2, 3, n, n, n, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"per band, no 802.11a", 0, 0x110, {}, {0, 1, 2, 3, n, n, n, n, n, n, 4, 5, 6, 7, 8, 9}},
        {"per band, only b", 0, 0x010, {2, 11}, {0, 1, n, 2, n, n, n, n, n, n, 3, n, 4, n, n, n}},
        {"summary ignores the mask", 1, 0x001, {}, {0, 1, 2, 3, 4, 5, 6, n, n, n, n, n, n, n, n, n}},
    };
    for (const Case& c : cases) {
        ColumnSettings s;
        s.chosen.fill(true);
        for (const int h : c.hidden) s.chosen[size_t(h)] = false;
        s.mode = c.mode;
        EXPECT_EQ(makeColumnMap(s, c.mask), c.map) << c.what;
    }
    EXPECT_EQ(makeColumnMap(defaultColumnSettings(), kAllBands), cases[0].map);
}

TEST(ListColumns, SettingsRoundTripThroughTheKey) {
    listtest::ListRig rig;
    CMainListLogic list(rig.services());
    listtest::MapSettings key;
    key.values = {{"0", 33}, {"2", 0x80000000 | 90}, {"6", 140}, {"9", 0xFFFFFFFF}, {"Mode", 0}};
    list.LoadSettings(key);
    EXPECT_EQ(list.columns().mode, 0u);
    EXPECT_TRUE(list.columns().chosen[6]);
    EXPECT_FALSE(list.columns().chosen[2]);
    EXPECT_EQ(list.StartWidth(0), 33);
    EXPECT_EQ(list.StartWidth(9), 120);  // default width

    std::array<uint16_t, kColumnCount> widths;
    for (int c = 0; c < kColumnCount; ++c) widths[c] = list.columns().width[c];
    listtest::MapSettings saved;
    list.SaveSettings(saved, widths);
    CMainListLogic again(rig.services());
    again.LoadSettings(saved);
    EXPECT_EQ(again.columns(), list.columns());
}

// The summary columns are out of the per-band layout, yet the user chose them: they come back
// when the layout is switched back.
TEST(ListColumns, ChoiceOfTheOtherLayoutSurvivesASave) {
    listtest::ListRig rig;
    CMainListLogic list(rig.services());
    ColumnSettings s = defaultColumnSettings();
    s.chosen[6] = true;
    s.mode = 0;  // per band: 4 to 6 not available
    list.SetColumns(s);
    std::array<uint16_t, kColumnCount> widths;
    widths.fill(0xFFFF);
    listtest::MapSettings saved;
    list.SaveSettings(saved, widths);
    EXPECT_EQ(saved.values["4"], 0xFFFFu);
    EXPECT_EQ(saved.values["6"], 0xFFFFu);
    EXPECT_EQ(saved.values["2"], 0xFFFFu);

    s.chosen[13] = false;
    list.SetColumns(s);
    list.SaveSettings(saved, widths);
    EXPECT_EQ(saved.values["13"], 0x8000FFFFu);
}

TEST(ListColumns, NumbersCompareAsNumbersAndEmptyCellsLast) {
    struct Case {
        int column;
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {kColSignal, "-45", "-70", -1},      {kColSignal, "-70", "", -1},
        {kColSignal, "0", "-90", 1},         {kColChannel, "6", "11", -1},  // as text "11" would come first
        {kColSignalA, "-9", "-10", -1},                                     // per-band signal
        {kColSignalB + 1, "6", "11", -1},                                   // per-band channel
        {kColSignalG + 1, "", "1", 1},       {kColName, "alpha", "Beta", -1},
        {kColName, "HARBOUR", "harbour", 0}, {kColBssid, "00:1B", "00:0A", 1},
    };
    for (const Case& c : cases) {
        const int r = compareCells(c.column, QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.column << " " << c.a << " " << c.b;
    }
}

}  // namespace
