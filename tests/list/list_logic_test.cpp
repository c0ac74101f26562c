// The network list over the scripted library: order and groups of a refreshed model, sorting and
// grouping by header clicks, the double-click connect and the linked row's signal.
#include <gtest/gtest.h>

#include "app/main/list_logic.h"
#include "tests/list/list_fakes.h"
#include "tests/support/machine.h"

namespace {

using namespace vdmain;
using listtest::storedProfile;
using maintest::entry;
using Strings = std::vector<std::string>;

// Gives the list five items: Meridian with profile 11 and a link, Attic with profile 12 but out of
// range, and three networks without a profile, one of them with an empty name.
class ListLogic : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        auto& api = rig_.model.api;
        api.networks = {entry("Harbour", 0, 0, -70), entry("Meridian", 1, 0, -58), entry("Quayside", 1, 0, -45),
                        entry("", 1, 0, -88)};
        api.personal = {storedProfile("Meridian", "Meridian", 6, 11), storedProfile("Attic", "Attic", 6, 12)};
        api.air = {{0, "Meridian"}};
        rig_.model.start();
        // `list_` is constructed before `SetUp` runs, when the model has no data yet, so it needs
        // a refresh once the model has started.
        list_.Refresh();
    }
    // The arranged list as texts: "[group]" title lines and the rows' names.
    Strings lines() const {
        Strings out;
        // The group is tested first because a title line has no row to index; its `row` is -1.
        for (const ListLine& l : list_.lines())
            out.push_back(l.group ? "[" + std::to_string(l.group) + "]"
                                  : list_.rows()[size_t(l.row)].text[kColName].toStdString());
        return out;
    }
    // Returns the model index, which is what `DoubleClick` takes, not the position in `rows()`.
    // The name is the shown text, with "---" where there is no profile.
    int indexOf(const char* name) const {
        for (const ListRow& r : list_.rows())
            if (r.text[kColName] == QString::fromLatin1(name)) return r.modelIndex;
        return -1;
    }

    listtest::ListRig rig_;
    CMainListLogic list_{rig_.services()};
};

TEST_F(ListLogic, LinkedThenProfilesThenTheRest) {
    // Without a sort the last group keeps the scan's order: Harbour at -70 stands before Quayside
    // at -45.
    EXPECT_EQ(lines(), (Strings{"[1]", "Meridian(Meridian)", "[2]", "Attic(Attic)", "[3]", "---(Harbour)",
                                "---(Quayside)", "---"}));
    // The id comes from the link here, as the scripted `GetAppliedProfile` fails by default.
    EXPECT_EQ(list_.appliedId(), 11u);
    EXPECT_EQ(list_.rows()[0].mark, '*');
}

TEST_F(ListLogic, AppliedProfileIsMarkedWhileNothingIsLinked) {
    // Both conditions are needed for the X: no link, and an applied profile whose id matches the
    // row, here 12.
    rig_.model.api.air.clear();
    rig_.api.appliedResult = 0;
    rig_.api.applied = storedProfile("Attic", "Attic", 6, 12);
    list_.Refresh();
    EXPECT_EQ(list_.appliedId(), 12u);
    EXPECT_EQ(list_.rows()[size_t(0)].text[kColName], "Meridian(Meridian)");
    EXPECT_EQ(list_.rows()[0].mark, ' ');
    EXPECT_EQ(list_.rows()[1].mark, 'X');
}

TEST_F(ListLogic, HeaderClicksSortAndGroup) {
    // The kind column keeps the groups and shows no mark.
    list_.ColumnClick(kColKind);
    EXPECT_TRUE(list_.groupedView());
    EXPECT_EQ(list_.sortMark(), -1);
    // Any other column: a flat list with its mark; again reverses it.
    list_.ColumnClick(kColSignal);
    EXPECT_FALSE(list_.groupedView());
    EXPECT_EQ(list_.sortMark(), kColSignal);
    // Ascending means strongest first: -45, -58, -70, -88. Attic has no scan entry and so no
    // signal, which puts it last.
    EXPECT_EQ(lines(), (Strings{"---(Quayside)", "Meridian(Meridian)", "---(Harbour)", "---", "Attic(Attic)"}));
    list_.ColumnClick(kColSignal);
    EXPECT_FALSE(list_.ascending());
    // The exact reverse, so the row without a signal now comes first.
    EXPECT_EQ(lines(), (Strings{"Attic(Attic)", "---", "---(Harbour)", "Meridian(Meridian)", "---(Quayside)"}));
    // Back to the kind column: groups again.
    list_.ColumnClick(kColKind);
    EXPECT_TRUE(list_.groupedView());
    EXPECT_EQ(lines().front(), "[1]");
    // A rebuild forgets the sort.
    list_.Refresh();
    EXPECT_EQ(list_.sortColumn(), -1);
}

TEST_F(ListLogic, WithGroupingOffEveryColumnShowsItsMark) {
    list_.ToggleGroup();
    EXPECT_FALSE(list_.groupingChoice());
    list_.ColumnClick(kColKind);
    EXPECT_FALSE(list_.groupedView());
    EXPECT_EQ(list_.sortMark(), kColKind);
    // The sort by kind outlives the toggle: with grouping back on, the same column shows groups
    // again and loses its mark.
    list_.ToggleGroup();
    EXPECT_TRUE(list_.groupedView());
    EXPECT_EQ(list_.sortMark(), -1);
}

TEST_F(ListLogic, DoubleClickOnAProfileAsksThenConnects) {
    const int attic = indexOf("Attic(Attic)");
    list_.DoubleClick(attic, {});
    // The trailing 1 is the `always` flag. The connect follows only after a yes, as the second
    // half shows.
    EXPECT_EQ(rig_.commands.calls, (Strings{"ConfirmConnect " + std::to_string(attic) + " 1", "ConnectSelected"}));

    rig_.commands.calls.clear();
    rig_.commands.confirmAnswer = false;
    list_.DoubleClick(attic, {});
    EXPECT_EQ(rig_.commands.calls, (Strings{"ConfirmConnect " + std::to_string(attic) + " 1"}));
}

TEST_F(ListLogic, DoubleClickWithoutProfileMakesOneSelectsAndConnects) {
    // Taken before the double-click, since the refresh after adding a profile can move the item to
    // another index.
    const int quayside = indexOf("---(Quayside)");
    rig_.commands.newProfileId = 20;
    // Puts the profile where the refreshed model finds it, under the same id 20 that the command
    // hands back. The list selects the new row by that id and then connects, without asking for
    // confirmation.
    rig_.commands.onAdd = [&] { rig_.model.api.personal.push_back(storedProfile("Quayside", "Quayside", 6, 20)); };
    int selected = -1;
    list_.DoubleClick(quayside, [&](int i) { selected = i; });
    EXPECT_EQ(rig_.commands.calls, (Strings{"AddProfileForItem " + std::to_string(quayside), "ConnectSelected"}));
    EXPECT_EQ(selected, indexOf("Quayside(Quayside)"));
    EXPECT_EQ(list_.ProfileIdOf(selected), 20u);
}

TEST_F(ListLogic, DoubleClickStopsWhereTheProfileIsNotMade) {
    rig_.commands.addAnswer = false;
    list_.DoubleClick(indexOf("---(Quayside)"), {});
    EXPECT_EQ(rig_.commands.calls, (Strings{"AddProfileForItem " + std::to_string(indexOf("---(Quayside)"))}));
    rig_.commands.calls.clear();
    // Made, but not found after the refresh.
    rig_.commands.addAnswer = true;
    // No `onAdd` is set, so nothing with id 99 is stored. The one recorded call is the add; no
    // connect follows.
    rig_.commands.newProfileId = 99;
    list_.DoubleClick(indexOf("---(Quayside)"), {});
    EXPECT_EQ(rig_.commands.calls.size(), 1u);
    rig_.commands.calls.clear();
    // Indexes below and beyond the five items end before any command is called.
    list_.DoubleClick(-1, {});
    list_.DoubleClick(1000, {});
    EXPECT_TRUE(rig_.commands.calls.empty());
}

TEST_F(ListLogic, LinkedRowTakesTheLiveSignal) {
    // The 3 is the network type whose columns are the A ones, so -52 goes both into the common
    // signal column and into that one.
    SIGNAL_RECORD record{-52, 3, 0};
    const int row = list_.UpdateRowSignal(&record);
    ASSERT_EQ(row, 0);
    EXPECT_EQ(list_.rows()[0].text[kColSignal], "-52");
    EXPECT_EQ(list_.rows()[0].text[kColSignalA], "-52");
    // Without a record there is no row to report, and the same holds below once the link is gone.
    EXPECT_EQ(list_.UpdateRowSignal(nullptr), -1);
    rig_.model.api.air.clear();
    list_.Refresh();
    EXPECT_EQ(list_.UpdateRowSignal(&record), -1);
}

TEST_F(ListLogic, RadioModeFallsBackToAllBands) {
    rig_.api.supported = 0x011;
    list_.UpdateRadioMode();
    EXPECT_EQ(list_.bandMask(), 0x011u);
    // A failed read does not keep the earlier 0x011: the mask becomes 0x111 and the mode 0.
    rig_.api.radioModeResult = vdlan::kErrNotLinked;
    list_.UpdateRadioMode();
    EXPECT_EQ(list_.bandMask(), 0x111u);
    EXPECT_EQ(list_.bandMode(), 0u);
}

TEST_F(ListLogic, RowDataThatIsNoItemIsRefused) {
    // The fixture has five items, so 2 is in range and is returned unchanged, while 50 is not.
    EXPECT_EQ(list_.ValidIndex(2), 2);
    EXPECT_EQ(list_.ValidIndex(-1), -1);
    EXPECT_EQ(list_.ValidIndex(50), -1);
}

}  // namespace
