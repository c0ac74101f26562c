// The add-profile wizard's window offscreen: pages shown one at a time, the buttons, Enter, and a
// profile made by clicking through.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

#include "app/dialogs/profile_pages.h"
#include "app/dialogs/security_choices.h"
#include "app/dialogs/wizard_dialog.h"
#include "tests/dialogs/dialog_package.h"
#include "tests/dialogs/wizard_fakes.h"

using namespace vddialogs;

namespace {

// Drives the wizard's window with real clicks and key presses, then checks both what it shows and
// what reached the fakes. A test first scripts the rig's scan entries and answers, because open()
// prepares the dialog from them; after that it steps with next and back and finds controls by page
// and id. Pages the chosen security does not need are skipped, so many checks are about which page
// comes up. The rig also records the messages shown and the profiles written, which is how refused
// and cancelled runs are told from completed ones.
class WizardDialog : public testing::Test {
protected:
    WizardDialog() { loadProfileSymbols(vdtest::dialogPackage(), symbols); }
    // An item of -1 starts on the network type page; other values are the index of an entry the
    // test has put into rig.host.entries. The control mode and vendor go to the host as well as to
    // Prepare so that both agree. Null means that Prepare refused, so callers assert on the result
    // before using it.
    std::unique_ptr<CProfileWizardDlg> open(int item, uint32_t controlMode = 1, uint32_t vendor = 1) {
        rig.host.controlMode = controlMode;
        rig.host.vendor = vendor;
        auto dialog = std::make_unique<CProfileWizardDlg>(rig.wizard, env, rig.log);
        if (!dialog->Prepare(item, false, controlMode, vendor)) return nullptr;
        dialog->show();
        return dialog;
    }
    // A disabled button ignores the click, so a test that reaches the following page has also
    // shown that Next was enabled.
    static void next(CProfileWizardDlg& dialog) {
        QTest::mouseClick(dialog.button(CProfileWizardDlg::kNext), Qt::LeftButton);
    }
    static void back(CProfileWizardDlg& dialog) {
        QTest::mouseClick(dialog.button(CProfileWizardDlg::kBack), Qt::LeftButton);
    }
    template <class T>
    static T* control(CProfileWizardDlg& dialog, uint32_t page, unsigned id) {
        // The same id can stand for different controls on different pages: 1030 is a radio button
        // on the 802.1X page and the key field on the key page. The page is therefore part of the
        // lookup, and T has to match the control found there.
        return dialog.page(page)->find<T>(id);
    }
    // A negative result means the code is not in the list. The assertions leave only this helper,
    // not the calling test, which goes on after recording the failure.
    static void choose(CItemDataCombo* combo, uint32_t code) {
        ASSERT_NE(combo, nullptr);
        ASSERT_GE(combo->SelectData(code), 0) << "code " << code << " not offered";
    }

    // env is built from the rig's context and the symbols, so it has to stay the last of the three
    // members.
    vdtest::WizardRig rig;
    vdmain::CBitmapGroupList symbols;
    WizardEnv env{vdtest::dialogPackage(), rig.security.context, symbols, nullptr};
};

TEST_F(WizardDialog, EveryPageHasItsControls) {
    const auto dialog = open(-1);
    ASSERT_NE(dialog, nullptr);
    const std::vector<std::pair<uint32_t, std::vector<unsigned>>> pages{{kWizPageNetType, {1143, 1013, 1015}},
                                                                        {kWizPageSsid, {1143, 1016}},
                                                                        {kWizPageSecurity, {1143, 1027, 1028}},
                                                                        {kWizPage8021x, {1143, 1029, 1030}},
                                                                        {kWizPageKey,
                                                                         {1143, 1030, 1051, 1179, 1149, 1142, 1177}},
                                                                        {kWizPageEap, {1143, 1032, 1033, 1034, 1071}},
                                                                        {kWizPageName, {1143, 1037, 1036, 1212, 1000}},
                                                                        {kWizPageSummary, {1143, 1034}}};
    // Asks for plain QWidget, so only the presence of each id is tested and not its class.
    for (const auto& [page, ids] : pages)
        for (unsigned id : ids) EXPECT_NE(control<QWidget>(*dialog, page, id), nullptr) << page << ": " << id;
    for (unsigned id : {CProfileWizardDlg::kBack, CProfileWizardDlg::kNext, CProfileWizardDlg::kCancel})
        EXPECT_NE(dialog->button(id), nullptr) << id;
}

TEST_F(WizardDialog, OnePageAtATimeAndBackOnlyAfterNext) {
    const auto dialog = open(-1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->shownPage(), dialog->page(kWizPageNetType));
    EXPECT_FALSE(dialog->button(CProfileWizardDlg::kBack)->isEnabled());
    // On the summary page the same button reads #404 instead.
    EXPECT_EQ(dialog->button(CProfileWizardDlg::kNext)->text(), QStringLiteral("#401"));
    next(*dialog);
    EXPECT_EQ(dialog->shownPage(), dialog->page(kWizPageSsid));
    EXPECT_TRUE(dialog->button(CProfileWizardDlg::kBack)->isEnabled());
    // shownPage() names a single page even if another one were left visible, so the visible pages
    // are counted too.
    int visible = 0;
    for (uint32_t i = 0; i < kWizPageCount; ++i) visible += dialog->page(i)->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 1);
    back(*dialog);
    EXPECT_EQ(dialog->shownPage(), dialog->page(kWizPageNetType));
    EXPECT_FALSE(dialog->button(CProfileWizardDlg::kBack)->isEnabled());
}

TEST_F(WizardDialog, AnOpenNetworkInRangeIsMadeByClickingThrough) {
    // The index must match the one passed to open(3).
    rig.host.entries[3] = vdtest::scanEntry("Harbour Cafe", 0, 0);
    rig.api.scanAnswer = 0;
    rig.api.scanFill = true;
    rig.api.scanEncryption = kEncNone;
    const auto dialog = open(3);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->shownPage(), dialog->page(kWizPageSecurity));
    // The scan supplied the name, so the wizard starts on the security page and there is nothing
    // to go back to.
    EXPECT_FALSE(dialog->button(CProfileWizardDlg::kBack)->isEnabled());
    // Starts at 99 so that a call that writes nothing cannot pass for kEncNone.
    uint32_t encryption = 99;
    control<CItemDataCombo>(*dialog, kWizPageSecurity, 1028)->GetSelData(encryption);
    EXPECT_EQ(encryption, kEncNone);
    // Without encryption there is neither a key nor 802.1X to ask for, so Next goes straight to
    // the name page.
    next(*dialog);
    ASSERT_EQ(dialog->shownPage(), dialog->page(kWizPageName));
    EXPECT_EQ(control<QLineEdit>(*dialog, kWizPageName, 1037)->text(), QStringLiteral("Harbour Cafe"));
    EXPECT_EQ(control<QListWidget>(*dialog, kWizPageName, 1036)->currentRow(), 0);
    next(*dialog);
    ASSERT_EQ(dialog->shownPage(), dialog->page(kWizPageSummary));
    EXPECT_EQ(dialog->button(CProfileWizardDlg::kNext)->text(), QStringLiteral("#404"));
    EXPECT_GT(control<QListWidget>(*dialog, kWizPageSummary, 1034)->count(), 5);
    next(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(rig.api.writes.size(), 1u);
    EXPECT_STREQ(rig.api.writes[0].basic.ssid, "Harbour Cafe");
    EXPECT_EQ(rig.api.writes[0].basic.encryption, kEncNone);
    EXPECT_EQ(rig.api.writes[0].basic.manual, 0u);
    // Comparing the whole list checks the order and also that no further message was shown.
    EXPECT_EQ(rig.shown(), (std::vector<uint32_t>{kWizMsgNoEncryptionWarning, kWizMsgOpenAutomatic}));
}

TEST_F(WizardDialog, TheEapPageKeepsTheEditedBlockAndNextChecksIt) {
    rig.host.entries[3] = vdtest::scanEntry("Corp", 0, 0);
    // A scan that reports WPA2 with 802.1X opens the wizard directly on the EAP page.
    rig.api.scanAnswer = 2;
    rig.api.scanFill = true;
    rig.api.scanAuthentication = kAuthWpa2;
    rig.api.scanEncryption = kEncAes;
    rig.api.scan8021x = 1;
    const auto dialog = open(3);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->shownPage(), dialog->page(kWizPageEap));
    auto* page = static_cast<CWizardEapPage*>(dialog->page(kWizPageEap));
    choose(control<CItemDataCombo>(*dialog, kWizPageEap, CWizardEapPage::kType), kEapPeapMschapv2);
    // The sheet's work, as EditEap does it: the model converted to the type, then the fields typed.
    uint32_t source = kSourceStatic;
    // The editor's answer: 1 stands for OK and 2 for Cancel. This and source are captured by
    // reference, so changing them between clicks changes what the next click does.
    int answer = 1;
    EapBlockBytes edited{};
    page->setEditor([&](CEapSettings& model, uint32_t type) {
        EXPECT_EQ(model.GetControlMode(), 1u);
        EXPECT_EQ(model.GetVendorNumber(), 1u);
        // The conversion comes first, because copying the converted block in afterwards would
        // overwrite the fields written below.
        model.Copy(model.ConvertToType(type));
        writeU32(model.block(), 20, source);
        writeText(model.block(), 24, kUserNameSize, "alice");
        // Recorded only for OK, so after a Cancel the comparison is still made with the last
        // accepted block.
        if (answer == 1) edited = model.block();
        return answer;
    });
    auto* settings = control<QAbstractButton>(*dialog, kWizPageEap, CWizardEapPage::kSettings);
    ASSERT_NE(settings, nullptr);
    const auto stored = [&] {
        const EapBlockBytes& block = edited;
        // Compares the whole block byte for byte, so a change outside the fields written by the
        // editor would be noticed too.
        return std::memcmp(&rig.wizard.ext().eap, block.data(), block.size()) == 0;
    };
    settings->click();
    EXPECT_TRUE(stored()) << "OK puts the model's block into bytes 340 to 959";
    // A stored user name without its password does not pass Next.
    next(*dialog);
    EXPECT_EQ(dialog->shownPage(), dialog->page(kWizPageEap));
    EXPECT_EQ(rig.shown(), std::vector<uint32_t>{kMsgEapInvalid});
    // Cancel leaves the record as the last OK made it.
    answer = 2;
    // Gives the cancelled edit a different source. If the page kept it in spite of the Cancel,
    // stored() would turn false.
    source = kSourceNone;
    settings->click();
    EXPECT_TRUE(stored());
    answer = 1;
    // With the login asked from the user no stored password is required, so the check that refused
    // the static source now lets Next through.
    source = kSourceUserInput;
    settings->click();
    ASSERT_TRUE(stored());
    next(*dialog);
    EXPECT_EQ(dialog->shownPage(), dialog->page(kWizPageName));
    EXPECT_TRUE(stored()) << "the checked block is the edited one";
    EXPECT_EQ(rig.wizard.ext().eap.eapType, kEapPeapMschapv2);
}

TEST_F(WizardDialog, EnterGoesOnButNeverFinishesWithoutTheWrite) {
    rig.host.entries[1] = vdtest::scanEntry("Harbour", 0, 0);
    rig.api.scanAnswer = 0;
    // Makes the write report a failure; the rig still records the attempt.
    rig.api.writeStatus = 0xD0080001;
    const auto dialog = open(1);
    ASSERT_NE(dialog, nullptr);
    choose(control<CItemDataCombo>(*dialog, kWizPageSecurity, 1028), kEncNone);
    // The key goes to the dialog itself and not to the Next button, so this tests the window's own
    // handling of Enter.
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    ASSERT_EQ(dialog->shownPage(), dialog->page(kWizPageName));
    control<QCheckBox>(*dialog, kWizPageName, 1212)->setChecked(false);
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    ASSERT_EQ(dialog->shownPage(), dialog->page(kWizPageSummary));
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    // One write was attempted and failed, so the wizard stays open on the summary and is not
    // accepted.
    EXPECT_EQ(rig.api.writes.size(), 1u);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->shownPage(), dialog->page(kWizPageSummary));
    // Even a direct accept() must not close the window while the profile is unwritten.
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(WizardDialog, EscOnAPageCancelsWithoutAWrite) {
    rig.host.entries[1] = vdtest::scanEntry("Harbour", 0, 0);
    rig.api.scanAnswer = 0;
    const auto dialog = open(1);
    ASSERT_NE(dialog, nullptr);
    choose(control<CItemDataCombo>(*dialog, kWizPageSecurity, 1028), kEncNone);
    next(*dialog);
    auto* name = control<QLineEdit>(*dialog, kWizPageName, 1037);
    // Sent to the name field, which has no use for Escape, so the key passes up to the dialog and
    // cancels it.
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(rig.api.writes.empty());
}

TEST_F(WizardDialog, TheKeyPageFollowsTheSecurity) {
    const auto dialog = open(-1);
    ASSERT_NE(dialog, nullptr);
    next(*dialog);
    control<QLineEdit>(*dialog, kWizPageSsid, 1016)->setText(QStringLiteral("Harbour"));
    next(*dialog);
    choose(control<CItemDataCombo>(*dialog, kWizPageSecurity, 1027), kAuthWpa2Psk);
    next(*dialog);
    ASSERT_EQ(dialog->shownPage(), dialog->page(kWizPageKey));
    // A pre-shared key has no key number, so the spin box is hidden here; it returns for WEP
    // below.
    EXPECT_FALSE(control<QSpinBox>(*dialog, kWizPageKey, 1051)->isVisible());
    auto* key = control<QLineEdit>(*dialog, kWizPageKey, 1030);
    QTest::keyClicks(key, QString(70, 'a'));
    // Of 70 typed characters 64 are kept, the length of a WPA key written in hexadecimal.
    EXPECT_EQ(key->text().size(), 64);
    EXPECT_EQ(control<QLabel>(*dialog, kWizPageKey, 1143)->text(), QStringLiteral("#321"));
    back(*dialog);
    choose(control<CItemDataCombo>(*dialog, kWizPageSecurity, 1027), kAuthOpen);
    // Open with WEP leads through the 802.1X page, and only the choice made there brings the key
    // page back.
    choose(control<CItemDataCombo>(*dialog, kWizPageSecurity, 1028), kEncWep);
    next(*dialog);
    ASSERT_EQ(dialog->shownPage(), dialog->page(kWizPage8021x));
    control<QRadioButton>(*dialog, kWizPage8021x, 1030)->setChecked(true);
    next(*dialog);
    ASSERT_EQ(dialog->shownPage(), dialog->page(kWizPageKey));
    EXPECT_TRUE(control<QSpinBox>(*dialog, kWizPageKey, 1051)->isVisible());
    // The page keeps its controls when the security changes, so the pointer from the first visit
    // is still good. The field is emptied before typing so that the length check counts only the
    // new characters.
    key->clear();
    QTest::keyClicks(key, QString(30, 'a'));
    // The limit has followed the security: 26 of 30 characters stay, the hexadecimal length of a
    // 104-bit WEP key.
    EXPECT_EQ(key->text().size(), 26);
    key->clear();
    QTest::keyClicks(key, QStringLiteral("abcdefghijklm"));
    EXPECT_EQ(control<QLabel>(*dialog, kWizPageKey, 1177)->text(), QStringLiteral("#352"));
    control<QSpinBox>(*dialog, kWizPageKey, 1051)->setValue(3);
    next(*dialog);
    ASSERT_EQ(dialog->shownPage(), dialog->page(kWizPageName));
    // The spin box counts from 1 and the record from 0, so key number 3 is stored as index 2 and
    // its text lands in keys[2].
    EXPECT_EQ(rig.wizard.ext().defaultKey, 2u);
    EXPECT_STREQ(rig.wizard.ext().keys[2].key, "abcdefghijklm");
}

TEST_F(WizardDialog, TickingAutomaticUseOnAnOpenNetworkWarns) {
    rig.host.entries[0] = vdtest::scanEntry("Harbour", 0, 0);
    rig.api.scanAnswer = 0;
    const auto dialog = open(0);
    ASSERT_NE(dialog, nullptr);
    choose(control<CItemDataCombo>(*dialog, kWizPageSecurity, 1028), kEncNone);
    next(*dialog);
    ASSERT_EQ(dialog->shownPage(), dialog->page(kWizPageName));
    auto* automatic = control<QCheckBox>(*dialog, kWizPageName, 1212);
    automatic->setChecked(false);
    // Drops the messages shown on the way here, so that only the one caused by the tick is left to
    // compare.
    rig.shown().clear();
    // click() acts as the user does and emits the clicked signal, which setChecked() would not.
    automatic->click();
    EXPECT_EQ(rig.shown(), std::vector<uint32_t>{kWizMsgOpenAutomaticTick});
}

TEST_F(WizardDialog, TheSharedCheckFollowsTheRights) {
    for (const bool editable : {false, true}) {
        // Each pass has a rig of its own, so the second wizard does not start from a record the
        // first one has changed.
        vdtest::WizardRig own;
        own.host.entries[0] = vdtest::scanEntry("Harbour", 0, 0);
        own.api.scanAnswer = 0;
        const WizardEnv ownEnv{vdtest::dialogPackage(), own.security.context, symbols, nullptr};
        CProfileWizardDlg dialog(own.wizard, ownEnv, own.log);
        ASSERT_TRUE(dialog.Prepare(0, editable, 1, 1));
        dialog.show();
        choose(control<CItemDataCombo>(dialog, kWizPageSecurity, 1028), kEncNone);
        next(dialog);
        ASSERT_EQ(dialog.shownPage(), dialog.page(kWizPageName));
        EXPECT_EQ(control<QCheckBox>(dialog, kWizPageName, 1000)->isEnabled(), editable) << editable;
    }
}

// The ids are listed by hand, so a string newly used by the wizard has to be added here to be
// covered. The loops include both ends, for example 197 to 206 adds ten ids. Failures are
// expectations and not assertions, so one run names each missing id.
TEST(WizardPackage, HoldsEveryStringTheWizardShows) {
    std::vector<uint32_t> ids{400,  401,  402,  404,  2566, 2702, 2701, 3202, 2535, 2517, 2518, 2559, 2519,
                              2521, 2520, 2522, 2536, 2532, 2633, 2569, 2560, 2572, 2573, 2567, 2540, 2537,
                              706,  2513, 2510, 2523, 2557, 2508, 2716, 2717, 2605, 2538, 320,  321,  337,
                              338,  339,  340,  341,  169,  170,  193,  194,  195,  196,  229,  230,  231,
                              242,  243,  244,  245,  248,  249,  5001, 5002, 5003, 5004};
    for (uint32_t id = 197; id <= 206; ++id) ids.push_back(id);
    for (uint32_t id = 213; id <= 217; ++id) ids.push_back(id);
    for (uint32_t id = 232; id <= 239; ++id) ids.push_back(id);
    for (uint32_t id : ids) EXPECT_TRUE(vdtest::dialogPackage().hasString(id)) << id;
}

}  // namespace
