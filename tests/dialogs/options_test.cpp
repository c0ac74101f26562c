// The options dialog: which pages it has, the tree, Apply and OK over the pages, Esc; and the
// general page's settings.
#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "app/dialogs/general_pages.h"
#include "app/dialogs/options_dialog.h"
#include "app/dialogs/settings_password.h"
#include "tests/dialogs/options_fakes.h"

using namespace vddialogs;
using vdmain::AdaptorStatus;
using vdtest::OptionsRig;
using vdtest::protectedWith;
using vdtest::storedPassword;

namespace {

// Checks the options dialog at three levels: the page list computed from plain facts, the whole
// dialog driven by clicks and keys, and the general settings on their own. An OptionsRig answers
// for the system and records what is stored, called and shown, so a test scripts the rig, builds a
// dialog or settings object on its context, acts, and then reads the rig. OnInitDialog or Load has
// to run before pages or values are used. The rig is declared first so that it outlives what is
// built on it.
std::vector<uint32_t> treeItems(const CPageTreeCtrl& tree) {
    std::vector<uint32_t> ids;
    // A std::function, because the lambda calls itself and an auto variable cannot be used in its
    // own initializer. An item is recorded before its children, so the ids come out in the order
    // the tree shows them from top to bottom.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        // The captions in this rig are "#" and the item's id, so "#811" gives 811; a caption whose
        // rest is not a number would give 0.
        ids.push_back(item->text(0).mid(1).toUInt());
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i) walk(tree.topLevelItem(i));
    return ids;
}

// A control's object name is its decimal id. The result is null when the page has no such button,
// so a test that dereferences it has to check it first.
QAbstractButton* check(QWidget* page, unsigned id) { return page->findChild<QAbstractButton*>(QString::number(id)); }

}  // namespace

TEST(OptionPages, WhichPagesExist) {
    struct Case {
        const char* name;
        PageFacts facts;
        std::vector<uint32_t> pages;
    };
    // Page 812 depends on this mask: with an adapter it is expected for 0x111 and missing for
    // 0x110 and for 0x001.
    constexpr uint32_t kBoth = 0x111, kNoChoice = 0x110;
    // The first two facts are administrator and editing restricted. Pages 801 and 803 need the
    // first without the second and without a cancelled prompt; a radio that is off further drops
    // 811, 813 and 814 but keeps 810.
    const Case cases[] = {
        {"no adapter, administrator", {true, false, kPassNotAsked, AdaptorStatus::NoCard, kBoth}, {800, 801, 803}},
        {"no adapter, user", {false, false, kPassNotAsked, AdaptorStatus::NoCard, kBoth}, {800}},
        {"administrator, linked",
         {true, false, kPassGiven, AdaptorStatus::LinkOn, kBoth},
         {800, 801, 803, 810, 811, 812, 813, 814}},
        {"administrator, no band choice",
         {true, false, kPassNotAsked, AdaptorStatus::LinkOff, kNoChoice},
         {800, 801, 803, 810, 811, 813, 814}},
        {"administrator, a only",
         {true, false, kPassNotAsked, AdaptorStatus::LinkOff, 0x001},
         {800, 801, 803, 810, 811, 813, 814}},
        {"user with a band choice", {false, false, kPassNotAsked, AdaptorStatus::LinkOn, kBoth}, {800, 810, 812}},
        {"user without one", {false, false, kPassNotAsked, AdaptorStatus::LinkOn, kNoChoice}, {800, 810}},
        {"prompt cancelled", {true, false, kPassCancelled, AdaptorStatus::LinkOn, kBoth}, {800, 810, 812}},
        {"editing restricted", {true, true, kPassNotAsked, AdaptorStatus::LinkOff, kNoChoice}, {800, 810}},
        {"radio off", {true, false, kPassNotAsked, AdaptorStatus::WaveOff, kBoth}, {800, 801, 803, 810, 812}},
        {"radio off, user", {false, false, kPassNotAsked, AdaptorStatus::WaveOff, kNoChoice}, {800, 810}},
    };
    // Comparing whole vectors checks the order of the pages too, not just which ones are there.
    for (const Case& c : cases) EXPECT_EQ(plannedPages(c.facts), c.pages) << c.name;
}

TEST(OptionsDialog, TheTreeShowsThePagesOfAnAdministrator) {
    OptionsRig rig;
    COptionDlg dialog(rig.context);
    // Called directly rather than through exec(), so the pages and the tree exist without an event
    // loop waiting for a user.
    dialog.OnInitDialog();
    ASSERT_NE(dialog.tree(), nullptr);
    // No parameters are described, so that page is not offered.
    EXPECT_EQ(treeItems(*dialog.tree()), (std::vector<uint32_t>{800, 801, 803, 810, 811, 812, 814}));
    EXPECT_EQ(dialog.tree()->currentPage(), dialog.page(kItemVersion));
    EXPECT_TRUE(dialog.tree()->topLevelItem(0)->isExpanded());
    ASSERT_NE(dialog.applyButton(), nullptr);
    EXPECT_FALSE(dialog.applyButton()->isEnabled());
    EXPECT_EQ(dialog.radioModes().supported, 0x111u);
    for (uint32_t item : {kItemVersion, kItemGeneral, kItemProtect})
        EXPECT_EQ(dialog.page(item)->ownerTree(), dialog.tree()) << item;
}

// The failed query has to leave the supported mask at 0 rather than at a default, because a mask
// of 0x111 would bring page 812 into the tree.
TEST(OptionsDialog, AFailedRadioQueryIsShownAndLeavesNoBandChoice) {
    OptionsRig rig;
    rig.api.radioResult = 0xD0010006;
    rig.api.administrator = 0;
    COptionDlg dialog(rig.context);
    dialog.OnInitDialog();
    EXPECT_EQ(rig.shownIds(), std::vector<uint32_t>{COptionDlg::kMsgRadioMode});
    EXPECT_EQ(dialog.radioModes().supported, 0u);
    EXPECT_EQ(treeItems(*dialog.tree()), (std::vector<uint32_t>{800, 810}));
}

// The dialog of an administrator with an adapter, shown.
class ShownOptions : public testing::Test {
protected:
    void SetUp() override {
        dialog.OnInitDialog();
        // Without this, isVisible() would be false for the dialog and its pages whatever the code
        // under test did.
        dialog.show();
        general = dialog.page(kItemGeneral);
        protect = dialog.page(kItemProtect);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use both
        // pointers without checking them again.
        ASSERT_TRUE(general && protect);
    }
    // The page need not be the one on display: the OK test clicks the general page while the
    // version page is still current.
    void click(QWidget* page, unsigned id) { QTest::mouseClick(check(page, id), Qt::LeftButton); }
    // Goes through the tree's current item, so the pages are switched by the same path as when a
    // user picks an item.
    void select(COptionPage* page) { dialog.tree()->setCurrentItem(dialog.tree()->itemOf(page)); }

    OptionsRig rig;
    // Declared after the rig because it is built from the rig's context; members are destroyed in
    // reverse, so the dialog goes first.
    COptionDlg dialog{rig.context};
    COptionPage* general = nullptr;
    COptionPage* protect = nullptr;
};

// The stored bit is the reverse of the check box: 0x20 clear means ticked, so unticking the offer
// has to set it.
TEST_F(ShownOptions, APageChangeEnablesApplyAndApplyStoresIt) {
    select(general);
    QAbstractButton* offer = check(general, kCheckOffer);
    ASSERT_TRUE(offer && offer->isChecked()) << "the offer is on while its Show bit is clear";
    QTest::mouseClick(offer, Qt::LeftButton);
    EXPECT_TRUE(dialog.applyButton()->isEnabled());

    QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
    EXPECT_EQ(rig.showFlags & 0x20u, 0x20u);
    EXPECT_FALSE(dialog.applyButton()->isEnabled());
    EXPECT_TRUE(dialog.isVisible()) << "Apply keeps the dialog open";
}

TEST_F(ShownOptions, OkStopsAtAFailingPageAndKeepsWhatWasApplied) {
    click(general, kCheckOffer);
    select(protect);
    click(protect, kCheckProtect);
    // Moves away from the protect page, so that finding it current later proves that the failed OK
    // brought it back.
    select(dialog.page(kItemVersion));

    dialog.accept();
    // 0 is also the result of a dialog that was never closed, which is why visibility is checked
    // next.
    EXPECT_EQ(dialog.result(), 0) << "the protect page has no password";
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.tree()->currentPage(), protect);
    EXPECT_EQ(rig.box.ids, std::vector<uint32_t>{kMsgPasswordLength});
    EXPECT_EQ(rig.showFlags & 0x20u, 0x20u) << "the general page was applied before";
    // The protect page still has its unsaved tick, so Apply stays available although the general
    // page is already stored.
    EXPECT_TRUE(dialog.applyButton()->isEnabled());

    auto* password = protect->findChild<QLineEdit*>(QString::number(kEditProtectPassword));
    password->setText("abcdef");
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "Enter on a page is the dialog's OK";
    EXPECT_EQ(storedPassword(rig.rig.api.protect), "abcdef");
}

// QDialog rejects itself on Esc, and a key that a child ignores travels up through its parents.
// The key is therefore sent to the dialog, to the tree and to an edit inside a page, where the
// page could close before the dialog does.
TEST_F(ShownOptions, EscapeLeavesTheDialogOpen) {
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(dialog.tree(), Qt::Key_Escape);
    select(protect);
    click(protect, kCheckProtect);
    QTest::keyClick(protect->findChild<QLineEdit*>(QString::number(kEditProtectPassword)), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(protect->isVisible());
    EXPECT_EQ(dialog.result(), 0);
}

TEST(GeneralSettings, EachSettingIsStoredWhereItBelongs) {
    struct Case {
        const char* name;
        void (*change)(GeneralControls&);
        std::vector<std::string> calls;
        uint32_t showFlags;
    };
    // The flags start at 0x80000003. Only the offer touches them, and adding 0x20 gives
    // 0x80000023; the other two settings go out as calls. The notifier is stored inverted, so
    // switching it off writes 1.
    const Case cases[] = {
        {"single sign-on on", [](GeneralControls& c) { c.sso = true; }, {"EnableSSO 1"}, 0x80000003},
        {"offer off", [](GeneralControls& c) { c.offer = false; }, {}, 0x80000023},
        {"notifier off", [](GeneralControls& c) { c.notifier = false; }, {"WriteDisableNotifier 1"}, 0x80000003},
    };
    for (const Case& c : cases) {
        // A fresh rig for each case, so the recorded calls belong to that case alone.
        OptionsRig rig;
        CProtectSettings protect(rig.context);
        protect.Load();
        CGeneralSettings general(rig.context, protect, {});
        general.Load();
        // A copy that plays the part of the controls on screen, while the settings object keeps
        // the loaded values to compare it with.
        GeneralControls shown = general.loaded();
        EXPECT_TRUE(shown.notifier) << c.name << ": a missing value means enabled";
        c.change(shown);
        EXPECT_TRUE(general.IsModified(shown)) << c.name;
        ASSERT_TRUE(general.Apply(shown)) << c.name;
        EXPECT_EQ(rig.api.calls, c.calls) << c.name;
        EXPECT_EQ(rig.showFlags, c.showFlags) << c.name;
        // A successful Apply makes the applied values the new baseline; otherwise the page would
        // go on reporting a change.
        EXPECT_FALSE(general.IsModified(shown)) << c.name;
        // The IP setting did not change, so the protection record must not be written again.
        EXPECT_TRUE(rig.rig.api.calls.end() ==
                    std::find(rig.rig.api.calls.begin(), rig.rig.api.calls.end(), "SetProtectInfo"))
            << c.name;
    }
}

TEST(GeneralSettings, SingleSignOnUnavailableIsHiddenAndNeverApplied) {
    OptionsRig rig;
    rig.api.sso = 0;
    // Declared before the page, so the page is destroyed first and leaves its parent. In the other
    // order the holder would delete a child that lives on the stack.
    QWidget holder;
    CProtectPage protect(rig.context);
    protect.settings().Load();
    CGeneralPage page(rig.context, protect.settings(), &protect);
    ASSERT_TRUE(PageCreateAt(&page, vdtest::dialogPackage(), kGeneralTemplate, {}, &holder));
    // With the holder and the page shown, an invisible check box can only be hidden itself.
    holder.show();
    page.show();
    QAbstractButton* sso = check(&page, kCheckSso);
    ASSERT_NE(sso, nullptr);
    EXPECT_FALSE(sso->isVisible());
    EXPECT_FALSE(sso->isChecked());
    // Ticks the hidden box from code, to prove that its state counts neither as a change nor in
    // Apply.
    sso->setChecked(true);
    EXPECT_FALSE(page.IsModified());
    QTest::mouseClick(check(&page, kCheckNotifier), Qt::LeftButton);
    ASSERT_TRUE(page.Apply());
    EXPECT_EQ(rig.api.calls, std::vector<std::string>{"WriteDisableNotifier 1"});
}

TEST(GeneralSettings, FailuresKeepThePageOpen) {
    struct Case {
        const char* name;
        void (*script)(vdtest::ScriptedOptionsApi&);
        void (*change)(GeneralControls&);
        std::vector<uint32_t> shown;
    };
    // A refused single sign-on fails without a message from this layer, while a failed notifier
    // write reports its own.
    const Case cases[] = {
        {"single sign-on refused",
         [](vdtest::ScriptedOptionsApi& a) { a.ssoAnswer = 0; },
         [](GeneralControls& c) { c.sso = true; },
         {}},
        {"notifier not written",
         [](vdtest::ScriptedOptionsApi& a) { a.notifierWriteResult = 5; },
         [](GeneralControls& c) { c.notifier = false; },
         {kMsgNotifierNotStored}},
    };
    for (const Case& c : cases) {
        OptionsRig rig;
        c.script(rig.api);
        CProtectSettings protect(rig.context);
        protect.Load();
        CGeneralSettings general(rig.context, protect, {});
        general.Load();
        GeneralControls shown = general.loaded();
        c.change(shown);
        EXPECT_FALSE(general.Apply(shown)) << c.name;
        EXPECT_EQ(rig.box.ids, c.shown) << c.name;
        // The change is still pending after the failure, so a second Apply would try it again.
        EXPECT_TRUE(general.IsModified(shown)) << c.name;
    }
}

TEST(GeneralSettings, TheIpSettingIsAnnouncedAndStoredWithTheStoredPassword) {
    for (const bool on : {true, false}) {
        PROTECT_INFO stored = protectedWith("oldsecret");
        // Starts from the opposite value, so each pass is a real change: 0 to 1 when switching on,
        // 1 to 0 when switching off.
        stored.applyIp = on ? 0 : 1;
        OptionsRig rig(stored);
        CProtectSettings protect(rig.context);
        protect.Load();
        CGeneralSettings general(rig.context, protect, {});
        general.Load();
        GeneralControls shown = general.loaded();
        shown.applyIp = on;
        ASSERT_TRUE(general.Apply(shown));
        EXPECT_EQ(rig.box.ids, std::vector<uint32_t>{on ? kMsgApplyIpOn : kMsgApplyIpOff});
        EXPECT_EQ(rig.rig.api.protect.applyIp, on ? 1u : 0u);
        // The whole record is written, so the password and the protect flag have to be carried
        // over unchanged.
        EXPECT_EQ(storedPassword(rig.rig.api.protect), "oldsecret");
        EXPECT_EQ(rig.rig.api.protect.protect, 1u);
    }
}

// A protection just ticked on the protect page is never stored by the general page without
// its new password.
TEST_F(ShownOptions, TheProtectPageIsAppliedFirstByTheGeneralPage) {
    // Leaves a ticked protection without a password on one page and a changed IP setting on the
    // other, both of which end up in the same stored record.
    click(protect, kCheckProtect);
    click(general, kCheckApplyIp);

    dialog.accept();
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(dialog.tree()->currentPage(), protect);
    // The IP announcement comes first, then the refusal of the protect page, and after that
    // neither change may reach the store.
    EXPECT_EQ(rig.box.ids, (std::vector<uint32_t>{kMsgApplyIpOn, kMsgPasswordLength}));
    EXPECT_EQ(rig.rig.api.protect.protect, 0u) << "nothing was stored";
    EXPECT_EQ(rig.rig.api.protect.applyIp, 0u);
}
