// The settings password: the protect page's rules and store, and the password dialog's modes.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "app/dialogs/options_dialog.h"
#include "app/dialogs/settings_password.h"
#include "tests/dialogs/options_fakes.h"

using namespace vddialogs;
using vdtest::OptionsRig;
using vdtest::protectedWith;
using vdtest::storedPassword;

namespace {

// The arguments follow the field order of ProtectControls, so protect comes first and the two
// locks sit side by side; swapping two bools still compiles. The password defaults to empty, which
// stands for a user who typed nothing.
ProtectControls controls(bool protect, bool lock1, bool lock2, bool change, std::string password = {}) {
    return {protect, lock1, lock2, change, std::move(password)};
}

}  // namespace

// Covers both starting points of Load. The second record has lock 1 set and lock 2 clear, so an
// unticked lock 2 proves that the stored locks were read and not the both-ticked default used
// while protection is off.
TEST(ProtectSettings, LoadStartsAnOffProtectionWithBothLocksAndAnEmptyField) {
    OptionsRig off;
    CProtectSettings a(off.context);
    a.Load();
    EXPECT_EQ(a.controls().lock1, true);
    EXPECT_EQ(a.controls().lock2, true);
    EXPECT_FALSE(a.controls().protect);

    OptionsRig on(protectedWith("secret1", 1, 0));
    CProtectSettings b(on.context);
    b.Load();
    EXPECT_TRUE(b.controls().protect);
    EXPECT_FALSE(b.controls().lock2);
    EXPECT_EQ(b.controls().password, "") << "the stored password is never shown";
    EXPECT_FALSE(b.IsModified());
}

// The edits are compared with the stored record, and the locks count only while protection is on:
// the first row moves both locks with protection off and is still unmodified.
TEST(ProtectSettings, WhatIsModifiedAndWhatIsEnabled) {
    struct Case {
        const char* name;
        bool storedOn;
        ProtectControls shown;
        bool modified;
        ProtectEnables enables;
    };
    // "switched on" and "on, lock 2 ticked" show the same controls but enable different fields,
    // because the answer also depends on the stored state. With nothing stored a password must be
    // typed, so its field is open. With one stored, the field stays closed until change is ticked.
    const Case cases[] = {
        {"off stays off, locks moved", false, controls(false, false, false, false), false, {false, false, false}},
        {"switched on", false, controls(true, true, true, false), true, {false, true, true}},
        {"on unchanged", true, controls(true, true, false, false), false, {true, false, true}},
        {"on, lock 2 ticked", true, controls(true, true, true, false), true, {true, false, true}},
        {"on, change ticked", true, controls(true, true, false, true), true, {true, true, true}},
        {"switched off", true, controls(false, true, false, false), true, {false, false, false}},
    };
    for (const Case& c : cases) {
        OptionsRig rig(c.storedOn ? protectedWith("secret1", 1, 0) : PROTECT_INFO{});
        CProtectSettings s(rig.context);
        s.Load();
        // take replaces the controls that Load filled in, so it has to come after Load. It stands
        // in for the user's edits without building a page.
        s.take(c.shown);
        EXPECT_EQ(s.IsModified(), c.modified) << c.name;
        const ProtectEnables e = s.enables();
        EXPECT_EQ(e.changePassword, c.enables.changePassword) << c.name;
        EXPECT_EQ(e.password, c.enables.password) << c.name;
        EXPECT_EQ(e.locks, c.enables.locks) << c.name;
    }
}

// A new password needs 6 to 32 characters. One of 33 is refused outright rather than cut to 32,
// since the user would otherwise have a password different from the one typed.
TEST(ProtectSettings, NewPasswordLengthsAndCharacters) {
    struct Case {
        const char* name;
        std::string typed;
        uint32_t message;  // 0: stored
    };
    // The double-byte row is nine bytes long, within the length limits, so only the character rule
    // can refuse it. Its literal is split because d, e and f are hex digits and would otherwise be
    // read as part of the escape before them.
    const Case cases[] = {
        {"none typed", "", kMsgPasswordLength},
        {"five", "abcde", kMsgPasswordLength},
        {"six", "abcdef", 0},
        {"thirty-two", std::string(32, 'x'), 0},
        {"thirty-three, though 32 are kept", std::string(33, 'x'), kMsgPasswordLength},
        {"a double-byte character",
         "abc\xE3\x81\x82"
         "def",
         kMsgPasswordDoubleByte},
    };
    for (const Case& c : cases) {
        // A fresh rig for each row keeps the lists of messages and notices at zero, so the exact
        // comparisons below also catch a message or notice sent twice.
        OptionsRig rig;
        CProtectSettings s(rig.context);
        s.Load();
        // Change is not ticked here. The typed text is used all the same because protection is
        // being switched on and there is no earlier password to keep.
        s.take(controls(true, true, false, false, c.typed));
        const bool applied = s.Apply();
        EXPECT_EQ(applied, c.message == 0) << c.name;
        if (c.message != 0) {
            EXPECT_EQ(rig.box.ids, std::vector<uint32_t>{c.message}) << c.name;
            EXPECT_EQ(rig.rig.api.protect.protect, 0u) << c.name << ": nothing stored";
            EXPECT_EQ(rig.passState, kPassNotAsked) << c.name;
            continue;
        }
        EXPECT_EQ(storedPassword(rig.rig.api.protect), c.typed) << c.name;
        EXPECT_EQ(rig.rig.api.protect.protect, 1u) << c.name;
        // Whoever has just set the password counts as having given it.
        EXPECT_EQ(rig.passState, kPassGiven) << c.name;
        EXPECT_EQ(rig.notices, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 0}})) << c.name;
        // A successful store must also move the state that edits are compared with, or the page
        // would keep reporting a change already saved.
        EXPECT_FALSE(s.IsModified()) << c.name;
    }
}

// The password in the record is replaced only when a new one is called for. The ignored text is 17
// characters long and would pass the length rule, so it is the unticked change box that keeps
// "oldsecret" in place.
TEST(ProtectSettings, TheStoredPasswordSurvivesLockChangesAndSwitchingOff) {
    struct Case {
        const char* name;
        ProtectControls shown;
        uint32_t protect, lock1, lock2, passState;
    };
    // The expected numbers are protect, lock1, lock2 and passState. Switching off leaves both the
    // password and lock 1 in the record, and returns the answer state to not asked.
    const Case cases[] = {
        {"lock 2 only, change not ticked", controls(true, true, true, false, "typed but ignored"), 1, 1, 1, kPassGiven},
        {"switched off", controls(false, true, false, false), 0, 1, 0, kPassNotAsked},
    };
    for (const Case& c : cases) {
        OptionsRig rig(protectedWith("oldsecret"));
        CProtectSettings s(rig.context);
        s.Load();
        s.take(c.shown);
        ASSERT_TRUE(s.Apply()) << c.name;
        const PROTECT_INFO& stored = rig.rig.api.protect;
        EXPECT_EQ(storedPassword(stored), "oldsecret") << c.name;
        EXPECT_EQ(stored.protect, c.protect) << c.name;
        EXPECT_EQ(stored.lock1, c.lock1) << c.name;
        EXPECT_EQ(stored.lock2, c.lock2) << c.name;
        EXPECT_EQ(rig.passState, c.passState) << c.name;
    }
}

TEST(ProtectSettings, ARefusedStoreIsShownAndThePageKeepsItsEdits) {
    OptionsRig rig(protectedWith("oldsecret"));
    // The fake returns this nonzero result from the save, which Apply must treat as a failure.
    rig.rig.api.protectSaveResult = 0xD0020001;
    CProtectSettings s(rig.context);
    s.Load();
    s.take(controls(true, true, true, false));
    EXPECT_FALSE(s.Apply());
    EXPECT_EQ(rig.shownIds(), std::vector<uint32_t>{kMsgProtectStore});
    // The edits stay pending so that the user can try again. The notice and the answer state
    // belong to a successful store, so neither may change here.
    EXPECT_TRUE(s.IsModified());
    EXPECT_TRUE(rig.notices.empty());
    EXPECT_EQ(rig.passState, kPassNotAsked);
}

TEST(ProtectSettings, TheIpFieldAloneIsStoredWithTheStoredRecord) {
    OptionsRig rig(protectedWith("oldsecret"));
    CProtectSettings s(rig.context);
    s.Load();
    // Edits on the page that are not applied stay out of the general page's store.
    s.take(controls(false, false, false, false));
    // The page holds an unapplied switch-off at this point. ApplyIpSetting must start from the
    // stored record and not from the controls, or protect would be written as 0. Its return value
    // of 0 means success.
    ASSERT_EQ(s.ApplyIpSetting(1), 0u);
    const PROTECT_INFO& stored = rig.rig.api.protect;
    EXPECT_EQ(stored.applyIp, 1u);
    EXPECT_EQ(stored.protect, 1u);
    EXPECT_EQ(storedPassword(stored), "oldsecret");
    EXPECT_TRUE(s.IsModified()) << "the page's own edit is still pending";
}

// Lock 2 may not stand without lock 1, and the box that was clicked decides which way a conflict
// is settled.
TEST(ProtectLocks, LockTwoImpliesLockOne) {
    struct Case {
        ProtectControls before;
        unsigned clicked;
        bool lock1, lock2;
    };
    // The controls are given as they stand once the clicked box has already toggled. Rows one and
    // two start from the same state, lock 2 without lock 1: a click on lock 2 pulls lock 1 on,
    // while a click on lock 1 takes lock 2 off. The last row shows that a click on another box
    // leaves even that pair alone.
    const Case cases[] = {
        {controls(true, false, true, false), kCheckLock2, true, true},
        {controls(true, false, true, false), kCheckLock1, false, false},
        {controls(true, true, false, false), kCheckLock2, true, false},
        {controls(true, false, true, false), kCheckProtect, false, true},
    };
    for (const Case& c : cases) {
        // clickLock changes its argument in place, so it works on a copy of the constant row.
        ProtectControls shown = c.before;
        clickLock(shown, c.clicked);
        EXPECT_EQ(shown.lock1, c.lock1) << c.clicked;
        EXPECT_EQ(shown.lock2, c.lock2) << c.clicked;
    }
}

TEST(ProtectPage, ClicksEnableTheFieldsAndTellTheHolder) {
    OptionsRig rig;
    QWidget holder;
    CProtectPage page(rig.context);
    // The controls exist only after the page is created from its template, so the lookups below
    // must follow. Each child is found by its control number written in decimal as its object
    // name.
    ASSERT_TRUE(PageCreateAt(&page, vdtest::dialogPackage(), kProtectTemplate, {}, &holder));
    holder.show();
    page.show();
    auto* protect = page.findChild<QAbstractButton*>(QString::number(kCheckProtect));
    auto* lock1 = page.findChild<QAbstractButton*>(QString::number(kCheckLock1));
    auto* lock2 = page.findChild<QAbstractButton*>(QString::number(kCheckLock2));
    auto* edit = page.findChild<QLineEdit*>(QString::number(kEditProtectPassword));
    ASSERT_TRUE(protect && lock1 && lock2 && edit);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(lock1->isEnabled());
    EXPECT_FALSE(page.IsModified());

    // Protection has to be clicked first, because the locks start disabled and a disabled button
    // ignores clicks.
    QTest::mouseClick(protect, Qt::LeftButton);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(lock2->isEnabled());
    EXPECT_TRUE(page.IsModified());
    // Both locks were ticked by the load of an off record, so one click on lock 1 clears the pair,
    // and the later click on lock 2 ticks the pair again.
    QTest::mouseClick(lock1, Qt::LeftButton);
    EXPECT_FALSE(lock1->isChecked());
    EXPECT_FALSE(lock2->isChecked()) << "clearing lock 1 clears lock 2";
    QTest::mouseClick(lock2, Qt::LeftButton);
    EXPECT_TRUE(lock1->isChecked());

    // Six characters is the shortest password that Apply accepts.
    QTest::keyClicks(edit, "abcdef");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(page.Apply());
    EXPECT_EQ(storedPassword(rig.rig.api.protect), "abcdef");
    // The field is emptied after the store, so the password does not stay on the page.
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_FALSE(page.IsModified());
}

TEST(PasswordDialog, StartUpPromptRightWrongAndCancelled) {
    OptionsRig rig(protectedWith("opensesame", 1, 1));
    {
        // A leftover answer is planted to prove that this mode resets it when the dialog starts.
        rig.passState = kPassCancelled;
        CPasswordDlg dialog(rig.context, CPasswordCheck::kCheckSettings);
        dialog.OnInitDialog();
        EXPECT_EQ(rig.passState, kPassNotAsked) << "mode 0 starts from no answer";
        ASSERT_NE(dialog.edit(), nullptr);
        dialog.show();

        dialog.edit()->setText("opensesam");
        dialog.accept();
        EXPECT_EQ(rig.box.ids, std::vector<uint32_t>{kMsgWrongPassword});
        // QDialog::Rejected is also 0, so the result alone cannot tell a refused password from a
        // closed dialog. The visible window shows that the prompt is still waiting.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.edit()->text().isEmpty());
        EXPECT_EQ(dialog.result(), 0);

        dialog.edit()->setText("opensesame");
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(rig.passState, kPassGiven);
        EXPECT_FALSE(rig.rig.model.IsRestricted(vdmain::CNetworkModel::kRestrictSwitching));
    }
    {
        // The second prompt shares the rig, so the correct answer from the first must not carry
        // over. Both locks are set in the record, and cancelling therefore restricts editing as
        // well as switching.
        CPasswordDlg dialog(rig.context, CPasswordCheck::kCheckSettings);
        dialog.OnInitDialog();
        dialog.show();
        QTest::keyClick(dialog.edit(), Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(rig.passState, kPassCancelled);
        EXPECT_TRUE(rig.rig.model.IsRestricted(vdmain::CNetworkModel::kRestrictEditing));
        EXPECT_TRUE(rig.rig.model.IsRestricted(vdmain::CNetworkModel::kRestrictSwitching));
    }
    // Restricted now: the options offer neither the general nor the protect page.
    COptionDlg options(rig.context);
    options.OnInitDialog();
    EXPECT_EQ(options.page(kItemGeneral), nullptr);
    EXPECT_EQ(options.page(kItemProtect), nullptr);
    // The version page proves that the options were built and that only the two restricted pages
    // were left out.
    EXPECT_NE(options.page(kItemVersion), nullptr);
}

TEST(PasswordDialog, CollectingAcceptsAnyTextAndTouchesNoState) {
    OptionsRig rig(protectedWith("opensesame"));
    // This value differs from what the checking mode would set on start or on success, so any
    // write to the shared state shows up at the end.
    rig.passState = kPassCancelled;
    // Neither text matches the stored password, and both are accepted: collecting hands the text
    // to the caller without comparing it.
    for (const char* typed : {"", "anything"}) {
        CPasswordDlg dialog(rig.context, CPasswordCheck::kCollect);
        dialog.SetShowHint(false);
        dialog.SetPrompt(QStringLiteral("Type the file's password:"));
        dialog.OnInitDialog();
        // A child of a hidden window never counts as visible, so the dialog must be shown before
        // the hint's own hiding can be tested.
        dialog.show();
        EXPECT_FALSE(dialog.findChild<QWidget*>(QString::number(kStaticHint))->isVisible());
        EXPECT_EQ(dialog.findChild<QLabel*>(QString::number(kStaticPrompt))->text(), "Type the file's password:");
        dialog.edit()->setText(typed);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << typed;
        EXPECT_EQ(dialog.password(), typed);
    }
    CPasswordDlg cancelled(rig.context, CPasswordCheck::kCollect);
    cancelled.OnInitDialog();
    // Protection is on in the record, yet cancelling here restricts nothing, unlike cancelling the
    // start-up prompt.
    cancelled.reject();
    EXPECT_EQ(rig.passState, kPassCancelled);
    EXPECT_TRUE(rig.box.ids.empty());
    EXPECT_FALSE(rig.rig.model.IsRestricted(0));
}
