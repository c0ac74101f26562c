// The profile manager: loading and writing the work copy, the tree each user sees, the order
// moves, the duplicate marks and the checks of OK and Cancel without a window; offscreen the
// tree's veto by mouse and keys, Esc and Enter.
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/dialogs/profile_manager.h"
#include "common/library.h"
#include "common/log_file.h"
#include "common/profile_conversion.h"
#include "common/profile_store.h"
#include "platform/core/machine.h"
#include "platform/registry/registry.h"
#include "tests/dialogs/dialog_fakes.h"
#include "tests/dialogs/dialog_package.h"
#include "tests/dialogs/profile_fakes.h"
#include "tests/support/machine.h"
#include "tests/support/profiles.h"

using namespace vddialogs;

namespace {

// Drives the profile manager against a scripted store and then against the library's own store,
// first without a window and then offscreen. A test fills the store, loads it into the manager's
// book, edits the book or the settings, and calls a check or a move. The outcome is read in the
// book, in the store's lists and in the message ids that rig.box collects. Nothing added to the
// store shows in the book before the next load, and OkChecks is the step that writes the book
// back. The window tests add the tree's current item, which has to agree with the book after every
// refused or accepted step.
class ManagerLogicTest : public testing::Test {
protected:
    // Fills in both records of one profile and appends them to the store. The order of calls
    // counts, since tests address records by position: store.personal[1] is the second personal
    // profile added.
    uint32_t add(uint32_t id, const char* name, const char* ssid, uint32_t kind = kKindPersonal, uint32_t adhoc = 0) {
        BASICPROFILE_INFO basic;
        EAP_INFO ext;
        vdtest::makeRecords(basic, ext, id, name, ssid, kind, adhoc);
        store.add(basic, ext);
        return id;
    }
    // Takes the top level only; children are not followed, so a test compares one level of the
    // tree at a time.
    std::vector<uint32_t> codes(const std::vector<TreeItem>& items) {
        std::vector<uint32_t> out;
        for (const TreeItem& item : items) out.push_back(item.code);
        return out;
    }

    // Members are initialised in the order they are declared, and logic is built from the three
    // above it, so it has to stay last.
    vdtest::SecurityRig rig;
    vdtest::ScriptedProfileStore store;
    CLogFile log;
    CProfileManagerLogic logic{store, rig.context, log};
};

// Both lists are filled in the wrong order on purpose: a load that kept the store's order would
// give 0x2001, 0x2002 and 0x1001, 0x1002. Each list is sorted by its own rule, ad hoc in the
// personal one and local in the shared one.
TEST_F(ManagerLogicTest, LoadPutsAdhocAndLocalProfilesLast) {
    add(0x2001, "Party", "party", kKindPersonal, 1);
    add(0x2002, "Home", "home");
    add(0x1001, "Lab", "lab", kKindLocal);
    add(0x1002, "Office", "corp", kKindShared);
    ASSERT_TRUE(logic.LoadAllProfiles());
    EXPECT_EQ(logic.book().personal, (ProfileOrder{0x2002, 0x2001}));
    EXPECT_EQ(logic.book().shared, (ProfileOrder{0x1002, 0x1001}));
}

// Two of the three personal records answer with statuses that drop the record but not the load.
// One is left, and OkChecks must write exactly that one, so the store ends with a count of 1 and
// not the 3 it began with.
TEST_F(ManagerLogicTest, SkippedEntriesLeaveTheCountsEqualToTheRecords) {
    add(0x2001, "Home", "home");
    add(0x2002, "Gone", "gone");
    add(0x2003, "Broken", "broken");
    add(0x1001, "Office", "corp", kKindShared);
    store.personal[1].status = 0xD0080001;
    store.personal[2].status = 0xD0080016;
    // The third argument is the right to edit shared profiles; with it OkChecks writes both lists.
    logic.SetControlMode(1, 1, true);
    ASSERT_TRUE(logic.LoadAllProfiles());
    EXPECT_EQ(logic.book().personalCount(), 1u);
    ASSERT_TRUE(logic.OkChecks(0));
    EXPECT_EQ(store.personal.size(), 1u);
    EXPECT_EQ(store.shared.size(), 1u);
    EXPECT_TRUE(rig.box.ids.empty());
}

// Fails the load at three places: a basic record, an EAP record and the count. Unlike the skipped
// statuses of the test before, these make LoadAllProfiles return false.
TEST_F(ManagerLogicTest, ReadFailuresEndTheLoad) {
    add(0x2001, "Home", "home");
    store.personal[0].status = 0xD0020003;
    EXPECT_FALSE(logic.LoadAllProfiles());
    ASSERT_EQ(rig.box.texts.size(), 1u);
    EXPECT_TRUE(rig.box.texts[0].startsWith(QStringLiteral("#2533"))) << rig.box.texts[0].toStdString();
    // The first failure is cleared so that the load gets past the basic record and can only stop
    // at the status set for the EAP record.
    store.personal[0].status = 0;
    store.personal[0].basic.securitySize = 960;
    store.eapStatus = 0xD0080005;
    EXPECT_FALSE(logic.LoadAllProfiles());
    // The EAP status still fails here. That the last message is the one about the count shows that
    // the count is asked for before the records are read.
    store.countStatus = 0xFFFFFFFF;
    EXPECT_FALSE(logic.LoadAllProfiles());
    EXPECT_EQ(rig.box.ids.back(), CProfileManagerLogic::kMsgCountUnreadable);
}

// Grows the store step by step and loads again after each step, because BuildTree works on the
// book and not on the store.
TEST_F(ManagerLogicTest, TreesByRightsAndStores) {
    // No shared profiles: the personal root alone, even without personal profiles.
    ASSERT_TRUE(logic.LoadAllProfiles());
    EXPECT_EQ(codes(logic.BuildTree()), (std::vector<uint32_t>{kPersonalRootCode}));

    add(0x1001, "Lab", "lab", kKindLocal);
    ASSERT_TRUE(logic.LoadAllProfiles());
    auto tree = logic.BuildTree();
    // A local profile is loaded but never shown.
    EXPECT_EQ(codes(tree), (std::vector<uint32_t>{kSharedRootCode, kPersonalRootCode}));
    EXPECT_TRUE(tree[0].children.empty());

    // The shared list now holds Lab and Office, yet the shared root gets one child: the local
    // profile is left out of the tree but stays in the book.
    add(0x1002, "Office", "corp", kKindShared);
    add(0x2001, "Home", "home");
    ASSERT_TRUE(logic.LoadAllProfiles());
    logic.SetControlMode(1, 1, false);
    tree = logic.BuildTree();
    ASSERT_EQ(tree[0].children.size(), 1u);
    // An item code is made of page, group and profile id. The profile's own item carries the
    // general page; the other pages are its children.
    EXPECT_EQ(tree[0].children[0].code, itemCode(kPageGeneral, kGroupCodeShared, 0x1002));
    EXPECT_TRUE(tree[0].children[0].children.empty()) << "no pages of a shared profile for a user";
    // The same book gives another tree once the rights change, without a new load.
    logic.SetControlMode(1, 1, true);
    tree = logic.BuildTree();
    EXPECT_EQ(codes(tree[1].children[0].children),
              (std::vector<uint32_t>{itemCode(kPageSsid, 3, 0x2001), itemCode(kPageSecurity, 3, 0x2001),
                                     itemCode(kPageIp, 3, 0x2001)}));
    // Hiding the IP page takes one of the three children away and leaves the network name and
    // security items.
    logic.ipPageShown = false;
    EXPECT_EQ(logic.BuildTree()[1].children[0].children.size(), 2u);
}

TEST_F(ManagerLogicTest, SecurityChildFollowsTheChoices) {
    add(0x2001, "Home", "home");
    ASSERT_TRUE(logic.LoadAllProfiles());
    // References into the book, so each row below changes the very records that securityChild
    // reads and no load is needed in between.
    BASICPROFILE_INFO& basic = logic.book().basics.at(0x2001);
    EAP_INFO& ext = logic.book().securities.at(0x2001);
    struct Row {
        uint32_t authentication, encryption, ieee8021x, child;
    };
    // Open authentication with WEP or CKIP leads to the WEP page until 802.1X is on; then the EAP
    // page takes its place. The pre-shared key row has 802.1X set and still gets no child, so the
    // flag alone does not decide. Open with no encryption or with TKIP gets 0, which means no
    // child item.
    for (const Row& row :
         {Row{kAuthOpen, kEncWep, 0, kPageWep}, Row{kAuthOpen, kEncCkip, 0, kPageWep},
          Row{kAuthOpen, kEncWep, 1, kPageEap}, Row{kAuthWpa2, kEncAes, 1, kPageEap}, Row{kAuthWpa2Psk, kEncAes, 1, 0},
          Row{kAuthOpen, kEncNone, 0, 0}, Row{kAuthOpen, kEncTkip, 0, 0}}) {
        basic.authentication = row.authentication;
        basic.encryption = row.encryption;
        ext.eap.ieee8021x = row.ieee8021x;
        EXPECT_EQ(logic.securityChild(0x2001), row.child) << row.authentication << "/" << row.encryption;
    }
}

// After the load the personal list is A, B and the ad hoc C, the shared list S1, S2 and the local
// L. Buttons and moves are checked apart, because an enabled button does not promise that the move
// is allowed.
TEST_F(ManagerLogicTest, UpAndDownKeepAdhocProfilesLast) {
    add(0x2001, "A", "a");
    add(0x2002, "B", "b");
    add(0x2003, "C", "c", kKindPersonal, 1);
    add(0x1001, "S1", "s1", kKindShared);
    add(0x1002, "S2", "s2", kKindShared);
    add(0x1003, "L", "l", kKindLocal);
    ASSERT_TRUE(logic.LoadAllProfiles());
    auto personal = [](uint32_t id) { return itemCode(kPageGeneral, kGroupCodePersonal, id); };
    // Uses a page other than the general one, so the buttons must go by the profile in the code
    // and not by the page shown.
    auto shared = [](uint32_t id) { return itemCode(kPageSsid, kGroupCodeShared, id); };
    struct Row {
        uint32_t code;
        bool up, down;
    };
    // The buttons go by position: B may go down and C may go up, although both moves are refused
    // below. S2 counts as the last shared profile, because the local one behind it is not shown. A
    // root has nothing to move.
    for (const Row& row :
         {Row{personal(0x2001), false, true}, Row{personal(0x2002), true, true}, Row{personal(0x2003), true, false},
          Row{shared(0x1001), false, true}, Row{shared(0x1002), true, false}, Row{kPersonalRootCode, false, false}}) {
        const OrderButtons b = logic.orderButtons(row.code);
        EXPECT_EQ(b.up, row.up) << std::hex << row.code;
        EXPECT_EQ(b.down, row.down) << std::hex << row.code;
    }
    // B below C, or C above B, would put an ad hoc profile before an infrastructure one. Each
    // direction has its own message.
    EXPECT_FALSE(logic.MoveDown(personal(0x2002)));
    EXPECT_FALSE(logic.MoveUp(personal(0x2003)));
    EXPECT_EQ(rig.box.ids,
              (std::vector<uint32_t>{CProfileManagerLogic::kMsgInfrastructureDown, CProfileManagerLogic::kMsgAdhocUp}));
    // The refused moves changed nothing, so this swap starts from 0x2001, 0x2002, 0x2003 and
    // leaves the ad hoc profile at the end.
    EXPECT_TRUE(logic.MoveUp(personal(0x2002)));
    EXPECT_EQ(logic.book().personal, (ProfileOrder{0x2002, 0x2001, 0x2003}));
    EXPECT_TRUE(logic.MoveDown(shared(0x1001)));
    EXPECT_EQ(logic.book().shared, (ProfileOrder{0x1002, 0x1001, 0x1003}));
}

TEST_F(ManagerLogicTest, DuplicatesMarkAndTheLastPairDecides) {
    add(0x1001, "Office", "corp", kKindShared);
    add(0x1002, "Lab", "lab", kKindShared);
    // Clashes with two different profiles at once: the name with 0x1001 and the SSID with 0x1002.
    // Both are in the other list, so the comparison has to cross the lists.
    add(0x2001, "Office", "lab");
    ASSERT_TRUE(logic.LoadAllProfiles());
    // Office names the first shared profile, lab is the second one's SSID: the SSID pair comes last.
    EXPECT_EQ(logic.CheckDuplicates(), 2u);
    // Both marks must be set although the return value tells of one clash only; the mask keeps
    // other flags out of the comparison.
    EXPECT_EQ(logic.book().basics.at(0x2001).modeChkFlags & kChkDuplicateMarks, kChkDuplicateMarks);
    // The result of CheckDuplicates is handed to OkChecks, where 2 selects the SSID message. The
    // refusal comes before any list is written.
    EXPECT_FALSE(logic.OkChecks(2));
    EXPECT_EQ(rig.box.ids, (std::vector<uint32_t>{CProfileManagerLogic::kMsgDuplicateSsid}));
    EXPECT_TRUE(store.written.empty());

    // Marked profiles show the unusable icon until their flags are recomputed.
    store.invalidFlags = kChkDuplicateMarks;
    EXPECT_EQ(logic.iconOf(0x2001), kIconUnusable);
    platform::copyToField(logic.book().basics.at(0x2001).name, "Home");
    platform::copyToField(logic.book().basics.at(0x2001).ssid, "home");
    // Editing the fields does not touch the flags stored in the record, so the icon changes only
    // after this call.
    logic.RefreshFlags(0x2001);
    EXPECT_EQ(logic.iconOf(0x2001), kIconFirstProfile);
    EXPECT_EQ(logic.CheckDuplicates(), 0u);

    // Both equal in one pair: the name is compared last.
    platform::copyToField(logic.book().basics.at(0x2001).name, "Lab");
    EXPECT_EQ(logic.CheckDuplicates(), 1u);
}

TEST_F(ManagerLogicTest, OkWritesBothListsAndReadsBackTheSameRecords) {
    add(0x1001, "Office", "corp", kKindShared);
    add(0x2001, "Home", "home");
    add(0x2002, "Party", "party", kKindPersonal, 1);
    logic.SetControlMode(1, 1, true);
    ASSERT_TRUE(logic.LoadAllProfiles());
    // Edits both the basic and the security record, so the read-back shows that neither is written
    // from the copy first loaded.
    platform::copyToField(logic.book().basics.at(0x2001).name, "Home again");
    logic.book().securities.at(0x2001).ip.dhcp = 0;
    ASSERT_TRUE(logic.OkChecks(logic.CheckDuplicates()));
    // The shared list is written first, then the personal one.
    EXPECT_EQ(store.written, (std::vector<uint32_t>{kKindShared, kKindPersonal}));
    ASSERT_EQ(store.personal.size(), 2u);
    EXPECT_STREQ(store.personal[0].basic.name, "Home again");
    // Both sizes have to be in the written record: 1080 for the basic record itself and 960 for
    // the security record that goes with it.
    EXPECT_EQ(store.personal[0].basic.recordSize, 1080u);
    EXPECT_EQ(store.personal[0].basic.securitySize, 960u);
    EXPECT_EQ(store.personal[1].basic.profileId, 0x2002u);

    // A second manager on the same store sees only what was written, not what the first one holds
    // in memory.
    CProfileManagerLogic again{store, rig.context, log};
    again.SetControlMode(1, 1, true);
    ASSERT_TRUE(again.LoadAllProfiles());
    for (const auto& [id, basic] : logic.book().basics) {
        // Compares whole records byte by byte, including what lies behind the end of a string, so
        // a field that is merely equal as text would not be enough.
        EXPECT_EQ(std::memcmp(&basic, &again.book().basics.at(id), sizeof basic), 0) << id;
        EXPECT_EQ(std::memcmp(&logic.book().securities.at(id), &again.book().securities.at(id), sizeof(EAP_INFO)), 0);
    }

    // A user who may not write shared profiles writes only the personal ones.
    store.written.clear();
    again.SetControlMode(1, 1, false);
    ASSERT_TRUE(again.OkChecks(0));
    EXPECT_EQ(store.written, (std::vector<uint32_t>{kKindPersonal}));

    // From here the store refuses to write. The single message in the box also proves that the
    // successful runs before it raised none.
    store.writeStatus = 0xD0020002;
    EXPECT_FALSE(again.OkChecks(0));
    EXPECT_EQ(rig.box.ids, (std::vector<uint32_t>{CProfileManagerLogic::kMsgWriteFailed}));
}

TEST_F(ManagerLogicTest, UnusableProfilesKeepOkOpen) {
    add(0x2001, "Home", "home");
    ASSERT_TRUE(logic.LoadAllProfiles());
    // The flag is set in the record and also named as an invalid one in the store, since the store
    // decides which flags make a profile unusable. With 0 duplicates passed in, this is the only
    // reason left to refuse.
    logic.book().basics.at(0x2001).modeChkFlags = kChkVendorEap;
    store.invalidFlags = kChkVendorEap;
    EXPECT_FALSE(logic.OkChecks(0));
    EXPECT_EQ(rig.box.ids, (std::vector<uint32_t>{CProfileManagerLogic::kMsgUnusable}));
}

// The scripted answers are used up in order: the first call gets No and keeps the dialog, the
// second gets Yes. While modified is false no question is asked, so no answer is needed.
TEST_F(ManagerLogicTest, CancelAsksOnlyAfterARemovalOrImport) {
    EXPECT_TRUE(logic.CancelAllowed());
    EXPECT_TRUE(rig.box.ids.empty());
    logic.modified = true;
    rig.box.answers = {vdmain::mb::kIdNo, vdmain::mb::kIdYes};
    EXPECT_FALSE(logic.CancelAllowed());
    EXPECT_TRUE(logic.CancelAllowed());
    EXPECT_EQ(rig.box.ids, (std::vector<uint32_t>{CProfileManagerLogic::kAskCancel, CProfileManagerLogic::kAskCancel}));
    EXPECT_EQ(rig.box.types[0], vdmain::mb::kYesNo | vdmain::mb::kIconExclamation);
}

// Control mode 0 cannot carry a profile whose flag the store calls invalid. The user may refuse,
// which leaves the mode at 0, or agree, which switches the book to mode 1 and lets the step go on.
TEST_F(ManagerLogicTest, WzcModeAsksBeforeLeavingAProfileItCannotCarry) {
    add(0x2001, "Home", "home");
    ASSERT_TRUE(logic.LoadAllProfiles());
    logic.SetControlMode(0, 1, true);
    logic.book().basics.at(0x2001).modeChkFlags = kChkVendorEap;
    store.invalidFlags = kChkVendorEap;
    rig.context.vendorModeUsable = true;
    rig.box.answers = {vdmain::mb::kIdNo};
    EXPECT_FALSE(logic.CheckControlMode(0x2001));
    EXPECT_EQ(logic.book().controlMode, 0u);
    rig.box.answers = {vdmain::mb::kIdYes};
    EXPECT_TRUE(logic.CheckControlMode(0x2001));
    EXPECT_EQ(logic.book().controlMode, 1u);
    // The question is put together from two strings, 2702 before 2701.
    EXPECT_EQ(rig.box.texts.back(), QStringLiteral("#2702#2701"));
    // In a vendor mode nothing is asked.
    EXPECT_TRUE(logic.CheckControlMode(0x2001));
    // Still the two questions from above: the call in mode 1 added none.
    EXPECT_EQ(rig.box.texts.size(), 2u);
}

// The window offscreen.
class ManagerDialogTest : public ManagerLogicTest {
protected:
    // Sets the rights before Open, so the first tree is already built for that user. The
    // expectation on Open is an EXPECT because ASSERT macros need a function returning void.
    std::unique_ptr<CProfileManagerDlg> open(uint32_t preselect = 0, bool administrator = true) {
        auto dialog = std::make_unique<CProfileManagerDlg>(env, preselect);
        dialog->SetControlMode(1, 1, administrator);
        EXPECT_TRUE(dialog->Open());
        dialog->show();
        return dialog;
    }
    void click(CProfileManagerDlg& d, uint32_t code) {
        QTreeWidgetItem* item = d.itemOf(code);
        ASSERT_NE(item, nullptr) << std::hex << code;
        // Brings the item into the viewport and opens collapsed parents, which page items under a
        // profile need before they have a rectangle to click.
        d.tree()->scrollToItem(item);
        // Mouse events of an item view arrive at its viewport, and the item's rectangle is given
        // in viewport coordinates.
        QTest::mouseClick(d.tree()->viewport(), Qt::LeftButton, {}, d.tree()->visualItemRect(item).center());
    }

    vdmain::CBitmapGroupList symbols{QSize(32, 32)};
    ProfileManagerEnv env{vdtest::dialogPackage(), rig.context, store, log, symbols, 20, true, {}, {}};
    void SetUp() override {
        // Home stands before Cafe in the personal list. The tests of the Up button and of the Down
        // key rely on that order.
        vdtest::fillSymbols(symbols, 4);
        add(0x1001, "Office", "corp", kKindShared);
        add(0x2001, "Home", "home");
        add(0x2002, "Cafe", "cafe");
    }
};

TEST_F(ManagerDialogTest, OpensOnThePreselectedProfileOrTheFirstRoot) {
    auto d = open(0x2002);
    EXPECT_EQ(d->currentCode(), itemCode(kPageGeneral, kGroupCodePersonal, 0x2002));
    EXPECT_EQ(d->currentPage(), &d->generalPage());
    // Without a preselected id the first root is current, which is the shared one here because a
    // shared profile exists. A root cannot be moved, so Up is off.
    d = open();
    EXPECT_EQ(d->currentCode(), kSharedRootCode);
    EXPECT_EQ(d->currentPage(), &d->rootPage());
    EXPECT_FALSE(d->button(CProfileManagerDlg::kUp)->isEnabled());
}

TEST_F(ManagerDialogTest, TreeKeepsTheUserOnAPageThatFails) {
    auto d = open(0x2001);
    // An empty name makes the general page fail its check, and the page is checked before the tree
    // may leave it.
    d->generalPage().find<QLineEdit>(CProfileGeneralPage::kName)->clear();
    // By mouse.
    click(*d, itemCode(kPageGeneral, kGroupCodePersonal, 0x2002));
    EXPECT_EQ(d->currentCode(), itemCode(kPageGeneral, kGroupCodePersonal, 0x2001));
    EXPECT_EQ(rig.box.ids, (std::vector<uint32_t>{kMsgNameEmpty}));
    // By keys.
    d->tree()->setFocus();
    QTest::keyClick(d->tree(), Qt::Key_Down);
    EXPECT_EQ(d->currentCode(), itemCode(kPageGeneral, kGroupCodePersonal, 0x2001));
    // One more message, not two: the move by key runs the same check once.
    EXPECT_EQ(rig.box.ids.size(), 2u);
    // Fixed, the move goes through and the item takes the new name.
    d->generalPage().find<QLineEdit>(CProfileGeneralPage::kName)->setText(QStringLiteral("Home 2"));
    // Home has page items below it, but its branch is collapsed, so one press of Down reaches
    // Cafe.
    QTest::keyClick(d->tree(), Qt::Key_Down);
    EXPECT_EQ(d->currentCode(), itemCode(kPageGeneral, kGroupCodePersonal, 0x2002));
    EXPECT_EQ(d->itemOf(itemCode(kPageGeneral, kGroupCodePersonal, 0x2001))->text(0), QStringLiteral("Home 2"));
    // Leaving the page stored the name in the book; the new text of the tree item comes with it.
    EXPECT_STREQ(d->book().basic(0x2001)->name, "Home 2");
}

TEST_F(ManagerDialogTest, SharedProfilesAreLockedForAUser) {
    auto d = open(0, false);
    // The shared profile has an item in the user's tree but cannot be opened: the click brings the
    // message and the root stays current.
    click(*d, itemCode(kPageGeneral, kGroupCodeShared, 0x1001));
    EXPECT_EQ(rig.box.ids, (std::vector<uint32_t>{CProfileManagerLogic::kMsgSharedLocked}));
    EXPECT_EQ(d->currentCode(), kSharedRootCode);
    EXPECT_FALSE(d->rootPage().find<QPushButton>(CProfileRootPage::kExport)->isEnabled());
    EXPECT_EQ(d->itemOf(itemCode(kPageSsid, kGroupCodeShared, 0x1001)), nullptr);
}

TEST_F(ManagerDialogTest, UpMovesTheProfileAndKeepsItSelected) {
    auto d = open(0x2002);
    // The buttons have to follow the new position at once: Cafe is now first, so Up goes off, and
    // Home below it keeps Down on.
    d->button(CProfileManagerDlg::kUp)->click();
    EXPECT_EQ(d->book().personal, (ProfileOrder{0x2002, 0x2001}));
    EXPECT_EQ(d->currentCode(), itemCode(kPageGeneral, kGroupCodePersonal, 0x2002));
    EXPECT_FALSE(d->button(CProfileManagerDlg::kUp)->isEnabled());
    EXPECT_TRUE(d->button(CProfileManagerDlg::kDown)->isEnabled());
}

TEST_F(ManagerDialogTest, EscCancelsAndAsksOnlyAfterARemoval) {
    auto d = open(0x2001);
    // A line edit leaves Esc to its parent, so the key reaches the dialog even with the focus in a
    // field.
    QTest::keyClick(d->generalPage().find<QLineEdit>(CProfileGeneralPage::kName), Qt::Key_Escape);
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_TRUE(rig.box.ids.empty());

    d = open(0x2001);
    // The removed item can no longer be current, so the selection falls back to its root. The
    // removal itself asks nothing, as the message list at the end shows.
    d->generalPage().find<QPushButton>(CProfileGeneralPage::kRemove)->click();
    EXPECT_EQ(d->currentCode(), kPersonalRootCode);
    EXPECT_EQ(d->itemOf(itemCode(kPageGeneral, kGroupCodePersonal, 0x2001)), nullptr);
    rig.box.answers = {vdmain::mb::kIdNo};
    d->setResult(-1);
    QTest::keyClick(d->tree(), Qt::Key_Escape);
    // The answer was No, so the window stays open.
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(rig.box.ids, (std::vector<uint32_t>{CProfileManagerLogic::kAskCancel}));
}

// The name is typed without leaving the page, so OK has to take the page into the book before it
// writes the store.
TEST_F(ManagerDialogTest, EnterIsOkAndWritesTheWorkCopy) {
    auto d = open(0x2001);
    auto* name = d->generalPage().find<QLineEdit>(CProfileGeneralPage::kName);
    name->setText(QStringLiteral("Home, renamed"));
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    ASSERT_EQ(store.personal.size(), 2u);
    EXPECT_STREQ(store.personal[0].basic.name, "Home, renamed");
}

TEST_F(ManagerDialogTest, EapItemNeeds8021x) {
    auto d = open(0x2001);
    EAP_INFO& ext = *d->book().security(0x2001);
    ext.eap.ieee8021x = 1;
    // The tree does not watch the book; the EAP item appears only with this call.
    d->UpdateSecurityItems(0x2001);
    ASSERT_NE(d->itemOf(itemCode(kPageEap, kGroupCodePersonal, 0x2001)), nullptr);
    // The flag is cleared without updating the tree, so the item is still there to be clicked. The
    // refusal must come from the record at the time of the click.
    ext.eap.ieee8021x = 0;
    click(*d, itemCode(kPageEap, kGroupCodePersonal, 0x2001));
    EXPECT_EQ(rig.box.ids.back(), CProfileManagerLogic::kMsg8021xOff);
    EXPECT_EQ(d->currentCode(), itemCode(kPageGeneral, kGroupCodePersonal, 0x2001));
}

}  // namespace

namespace {

// The work copy of the real store on a machine of its own.
class ManagerStoreTest : public vdtest::MachineTest {
protected:
    void SetUp() override {
        // The base class comes first, because the folders, the hive and the files below belong to
        // the machine it sets up.
        MachineTest::SetUp();
        ASSERT_EQ(platform::makeUserFolders(::geteuid()), platform::kErrorSuccess);
        ASSERT_EQ(platform::registry::createUserHive(::geteuid()), platform::kErrorSuccess);
        std::filesystem::create_directories(machine() / "etc");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the next line runs.
        std::ofstream(machine() / "etc" / "cipher.phrase", std::ios::binary) << "Dialog test phrase 0123456789a";
        vdlan::openProfileMutex();
    }
    vdtest::SecurityRig rig;
    CLogFile log;
    CLibraryProfileStore store;
};

TEST_F(ManagerStoreTest, OkWritesTheWorkCopyThatTheStoreReadsBack) {
    BASICPROFILE_INFO basics[2];
    EAP_INFO exts[2];
    vdtest::makePskProfile("Home", "home-net", "correct horse", basics[0], exts[0]);
    vdtest::makePskProfile("Cafe", "cafe-net", "battery staple", basics[1], exts[1]);
    // The two arrays run in parallel: basics[i] and exts[i] describe the same profile.
    ASSERT_EQ(SetAllProfileInfo(0, 2, 0, kKindPersonal, basics, exts), 0u);
    ASSERT_EQ(SaveAllData(), 0u);

    CProfileManagerLogic logic{store, rig.context, log};
    logic.SetControlMode(1, 1, false);
    ASSERT_TRUE(logic.LoadAllProfiles());
    ASSERT_EQ(logic.book().personal.size(), 2u);
    // The id is taken from the loaded list instead of being assumed; position 1 is Cafe, the
    // second profile handed to the store.
    const uint32_t cafe = logic.book().personal[1];
    platform::copyToField(logic.book().basics.at(cafe).name, "Cafe corner");
    StoreNetworkKey(logic.book().securities.at(cafe), "a new pass phrase");
    // Name, key and order all change before one OK, so a single write has to carry all three.
    ASSERT_TRUE(logic.MoveUp(itemCode(kPageGeneral, kGroupCodePersonal, cafe)));
    ASSERT_TRUE(logic.OkChecks(logic.CheckDuplicates()));

    CProfileManagerLogic again{store, rig.context, log};
    again.SetControlMode(1, 1, false);
    ASSERT_TRUE(again.LoadAllProfiles());
    ASSERT_EQ(again.book().personal.size(), 2u);
    const uint32_t first = again.book().personal[0];
    EXPECT_STREQ(again.book().basics.at(first).name, "Cafe corner");
    // The key must come back as the very text given to StoreNetworkKey, whatever form the store
    // keeps it in.
    EXPECT_STREQ(again.book().securities.at(first).keys[0].key, "a new pass phrase");
    EXPECT_STREQ(again.book().basics.at(again.book().personal[1]).name, "Home");
    EXPECT_TRUE(rig.box.ids.empty());
}

}  // namespace
