// The export and import dialogs offscreen: their lists with check boxes, the password edit and
// the target radios, driven as a user would.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "app/dialogs/profile_file_dialogs.h"
#include "tests/dialogs/dialog_package.h"
#include "tests/dialogs/file_fakes.h"

using namespace vddialogs;
using vdtest::fileEntry;
using vdtest::fileProfile;

namespace {

// Column 0 carries the check box. The row must exist, because topLevelItem returns null for one
// out of range.
void check(QTreeWidget* list, int row) { list->topLevelItem(row)->setCheckState(0, Qt::Checked); }

}  // namespace

TEST(ExportDialog, ExportsTheTickedRowsWithThePassword) {
    vdtest::FileRig rig;
    // The store is keyed by kind, and the rows come out with kind 1 first: office, home, cafe.
    rig.api.store[1] = {fileProfile(0x1001, 1, "office")};
    rig.api.store[2] = {fileProfile(0x2001, 2, "home"), fileProfile(0x2002, 2, "cafe")};
    CExportProfileDlg dialog(vdtest::dialogPackage(), rig.context());
    ASSERT_TRUE(dialog.filled());
    QTreeWidget* list = dialog.list();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->columnCount(), 3);
    // Texts appear as a hash sign and their id, so this pins which text heads the column.
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("#184"));
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("office"));
    // Rows start unticked, which the first click on OK below relies on.
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);

    QLineEdit* password = dialog.passwordEdit();
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->maxLength(), 32);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    password->setText(QStringLiteral("s3cret"));

    // Controls are found by object name, which is their number in the dialog written as text.
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("1"));
    ASSERT_NE(ok, nullptr);
    ok->click();
    EXPECT_EQ(rig.ids(), (std::vector<uint32_t>{2582})) << "nothing ticked";
    // 0 is the result a QDialog starts with, so the refused click has not accepted it.
    EXPECT_EQ(dialog.result(), 0);

    // Ticked from the bottom up on purpose: the export must still list 0x1001 before 0x2002, in
    // row order and not in click order.
    check(list, 2);
    check(list, 0);
    ok->click();
    ASSERT_EQ(rig.api.exports.size(), 1u);
    EXPECT_EQ(rig.api.exports[0].ids, (std::vector<uint32_t>{0x1001, 0x2002}));
    EXPECT_EQ(rig.api.exports[0].password, "s3cret");
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

TEST(ExportDialog, AFailedFillEndsTheDialogBeforeItShows) {
    vdtest::FileRig rig;
    // An impossible count for the personal kind makes the fill in the constructor fail.
    rig.api.countOverride[2] = 0xFFFFFFFF;
    CExportProfileDlg dialog(vdtest::dialogPackage(), rig.context());
    EXPECT_FALSE(dialog.filled());
    // Nobody clicks anything here, so exec must return by itself instead of waiting in its event
    // loop.
    EXPECT_EQ(dialog.exec(), int(QDialog::Rejected));
}

TEST(ImportDialog, TheTargetRadiosRefillTheListAndOkImportsTheTickedEntries) {
    vdtest::FileRig rig;
    // With this item selected and shared profiles editable, the dialog starts on the shared
    // target.
    rig.owner.itemCode = 0x99920000;
    rig.api.entries = {fileEntry("office", 1), fileEntry("party", 0), fileEntry("lab", 1)};
    CImportProfileDlg dialog(vdtest::dialogPackage(), rig.context());
    // Called directly and not through exec, so that the test keeps control and can click the
    // radios itself.
    ASSERT_TRUE(dialog.Open());
    auto* shared = dialog.findChild<QRadioButton*>(QStringLiteral("1188"));
    auto* personal = dialog.findChild<QRadioButton*>(QStringLiteral("1189"));
    auto* path = dialog.findChild<QLabel*>(QStringLiteral("1190"));
    ASSERT_TRUE(shared && personal && path && dialog.list());
    EXPECT_TRUE(shared->isEnabled());
    EXPECT_TRUE(shared->isChecked());
    EXPECT_EQ(path->text(), QStringLiteral("/tmp/in.vpf"));
    // Plain text keeps a path that contains markup characters from being rendered as rich text.
    EXPECT_EQ(path->textFormat(), Qt::PlainText);
    // The entry "party" is not shareable, so the shared target shows two of the three.
    EXPECT_EQ(dialog.list()->topLevelItemCount(), 2);

    personal->click();
    ASSERT_EQ(dialog.list()->topLevelItemCount(), 3);
    // After the refill row 1 is "party", the entry the shared list left out, so importing it
    // proves that the new list is the one in use.
    check(dialog.list(), 1);
    EXPECT_EQ(dialog.checkedEntries(), (std::vector<int>{1}));
    dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
    ASSERT_EQ(rig.api.imports.size(), 1u);
    // The second value is the kind written to, 2 for personal.
    EXPECT_EQ(rig.api.imports[0], (std::pair<std::string, uint32_t>{"party", 2}));
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

TEST(ImportDialog, WithoutSharedRightsTheSharedRadioIsOff) {
    vdtest::FileRig rig;
    rig.owner.itemCode = 0x99920000;
    // The selected item still asks for the shared target; the missing right overrides it and moves
    // the choice to personal.
    rig.owner.sharedEditable = false;
    rig.api.entries = {fileEntry("office", 1)};
    CImportProfileDlg dialog(vdtest::dialogPackage(), rig.context());
    ASSERT_TRUE(dialog.Open());
    auto* shared = dialog.findChild<QRadioButton*>(QStringLiteral("1188"));
    auto* personal = dialog.findChild<QRadioButton*>(QStringLiteral("1189"));
    ASSERT_TRUE(shared && personal);
    EXPECT_FALSE(shared->isEnabled());
    EXPECT_TRUE(personal->isChecked());
    EXPECT_EQ(dialog.logic().ImportedKind(), 2u);
}

TEST(ImportDialog, ACancelledFileChoiceEndsTheDialog) {
    vdtest::FileRig rig;
    // An empty optional stands for a cancelled file dialog, which ends the import quietly with no
    // message box.
    rig.chooser.openPath.reset();
    CImportProfileDlg dialog(vdtest::dialogPackage(), rig.context());
    EXPECT_EQ(dialog.exec(), int(QDialog::Rejected));
    EXPECT_TRUE(rig.ids().empty());
}
