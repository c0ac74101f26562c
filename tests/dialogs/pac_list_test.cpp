// The PAC list: rows from the back-end, the no-PAC row, the choice by row.
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/dialogs/pac_list_dialog.h"
#include "tests/dialogs/dialog_fakes.h"
#include "tests/dialogs/dialog_package.h"

using namespace vddialogs;
using vdtest::makePac;

namespace {

// Checks how PAC records are compared and copied, how the list is built from the back-end, and how
// the dialog turns a chosen row back into a record. buildPacList asks for a count and then for the
// records, adds the no-PAC row at the end and finds the row of the stored PAC. The dialog shows
// those rows, and GetSelectedPac hands out the chosen record after OK or the stored one after
// Cancel. The helper here selects a row, accepts and reads the result, and can be used repeatedly
// on one dialog.
PAC_ENTRY choose(CPacListDlg& dialog, int row) {
    dialog.list()->setCurrentItem(dialog.list()->topLevelItem(row));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    PAC_ENTRY out{};
    dialog.GetSelectedPac(out);
    return out;
}

}  // namespace

TEST(PacRecord, EqualityByBoundedAidAndCopyWithoutPadding) {
    const PAC_ENTRY a = makePac({1, 2, 3}, "one", "x");
    PAC_ENTRY b = makePac({1, 2, 3}, "other text", "y");
    EXPECT_TRUE(PacRecordEquals(a, b)) << "texts do not count";
    // Changes the last byte that the length of 3 still covers, so the comparison has to read the
    // whole identifier.
    b.aid[2] = 9;
    EXPECT_FALSE(PacRecordEquals(a, b));
    EXPECT_TRUE(PacRecordEquals(PAC_ENTRY{}, makePac({}, "t", "u")));
    // A damaged length compares the 64-byte field at most.
    PAC_ENTRY big1{}, big2{};
    big1.aidLength = big2.aidLength = 100000;
    EXPECT_TRUE(PacRecordEquals(big1, big2));

    PAC_ENTRY to{};
    // A marker that has to survive the copy, showing that padding bytes of the target are left
    // alone.
    to.padding[0] = 0x5A;
    PacRecordCopy(to, a);
    EXPECT_TRUE(PacRecordEquals(to, a));
    EXPECT_STREQ(to.text1, "one");
    EXPECT_EQ(to.padding[0], 0x5A);

    PAC_ENTRY full{};
    // Fills the field to its last byte, so no terminator is left to end the text.
    std::memset(full.text1, 'T', sizeof full.text1);
    EXPECT_EQ(pacText(full.text1).size(), 64) << "a text without its NUL stops at its field";
}

TEST(PacList, RowsSelectionAndTheNoPacRow) {
    struct Case {
        const char* name;
        std::vector<PAC_ENTRY> pacs;
        PAC_ENTRY current;
        size_t rows;
        // The index of the stored PAC, or -1 when it is no longer listed. With none stored it is
        // the no-PAC row, which is the last one: index 2 for two PACs.
        int selected;
    };
    const PAC_ENTRY p1 = makePac({1}, "alpha", "first"), p2 = makePac({2}, "beta", "second");
    const Case cases[] = {
        {"no PACs, none stored", {}, PAC_ENTRY{}, 1, 0},
        {"the stored one", {p1, p2}, p2, 3, 1},
        {"stored but gone", {p1}, p2, 2, -1},
        {"none stored", {p1, p2}, PAC_ENTRY{}, 3, 2},
    };
    for (const Case& c : cases) {
        vdtest::SecurityRig rig;
        rig.api.pacs = c.pacs;
        const PacList list = buildPacList(rig.api, c.current, "#626");
        ASSERT_TRUE(list.listed) << c.name;
        EXPECT_EQ(list.rows.size(), c.rows) << c.name;
        EXPECT_EQ(list.selected, c.selected) << c.name;
        EXPECT_EQ(list.rows.back().first, "#626") << c.name;
        // The no-PAC row is a real record with its caption as text and a length of 0, so choosing
        // it needs no special case.
        EXPECT_STREQ(list.rows.back().entry.text1, "#626") << c.name;
        EXPECT_EQ(list.rows.back().entry.aidLength, 0u) << c.name;
    }
}

TEST(PacList, FailuresEndTheDialogAsCancelledAndCountsAreBounded) {
    vdtest::SecurityRig rig;
    rig.api.countStatus = 0xD0040001;
    EXPECT_FALSE(buildPacList(rig.api, PAC_ENTRY{}, "none").listed);
    CPacListDlg dialog(vdtest::dialogPackage(), rig.context, PAC_ENTRY{});
    // exec() has to return by itself here, since nobody is there to close the dialog.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(rig.box.ids.empty()) << "no message";
    rig.api.countStatus = 0;
    rig.api.pacs = {makePac({1}, "a", "b")};
    // The count now succeeds and the second call fails, which must also leave the list unusable.
    rig.api.listStatus = 0xD0040001;
    EXPECT_FALSE(buildPacList(rig.api, PAC_ENTRY{}, "none").listed);

    // A back-end that reports more records than it was given room for.
    rig.api.listStatus = 0;
    rig.api.reportedCount = 1;
    rig.api.pacs = {makePac({1}, "a", "b"), makePac({2}, "c", "d")};
    uint32_t count = 0;
    ASSERT_EQ(rig.api.GetPacList(&count, nullptr), 0u);
    rig.api.reportedCount = 50;
    const PacList list = buildPacList(rig.api, PAC_ENTRY{}, "none");
    ASSERT_TRUE(list.listed);
    // 50 records for the reported count and the no-PAC row make 51.
    EXPECT_EQ(list.rows.size(), 51u) << "the room asked for, not beyond";
}

TEST(PacListDialog, RowsSharingATextReturnTheirOwnPac) {
    vdtest::SecurityRig rig;
    // Two records share a text and the third looks like the no-PAC row, so a choice looked up by
    // its text would return the wrong record.
    const PAC_ENTRY first = makePac({1}, "corp", "one"), second = makePac({2}, "corp", "two"),
                    lookalike = makePac({3}, "#626", "looks like none");
    rig.api.pacs = {first, second, lookalike};
    CPacListDlg dialog(vdtest::dialogPackage(), rig.context, first);
    ASSERT_NE(dialog.list(), nullptr);
    ASSERT_EQ(dialog.list()->topLevelItemCount(), 4);
    EXPECT_EQ(dialog.list()->topLevelItem(1)->text(0), "corp");
    EXPECT_EQ(dialog.list()->topLevelItem(1)->text(1), "two");
    EXPECT_EQ(dialog.list()->currentItem(), dialog.list()->topLevelItem(0));

    EXPECT_TRUE(PacRecordEquals(choose(dialog, 1), second));
    EXPECT_TRUE(PacRecordEquals(choose(dialog, 2), lookalike));
    const PAC_ENTRY none = choose(dialog, 3);
    // The caption equals that of the row above; only the length of 0 tells that no PAC was chosen.
    EXPECT_EQ(none.aidLength, 0u);
    EXPECT_STREQ(none.text1, "#626");
}

TEST(PacListDialog, OkWithoutSelectionShows606AndCancelKeepsTheStoredPac) {
    vdtest::SecurityRig rig;
    // This PAC is not among the listed ones, so the dialog opens with no row selected and OK has
    // nothing to return.
    const PAC_ENTRY stored = makePac({9}, "gone", "x");
    rig.api.pacs = {makePac({1}, "there", "y")};
    CPacListDlg dialog(vdtest::dialogPackage(), rig.context, stored);
    EXPECT_EQ(dialog.list()->currentItem(), nullptr);
    dialog.accept();
    EXPECT_EQ(rig.box.ids, std::vector<uint32_t>{kMsgNoPacChosen});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.reject();
    PAC_ENTRY out{};
    dialog.GetSelectedPac(out);
    EXPECT_TRUE(PacRecordEquals(out, stored));
}
