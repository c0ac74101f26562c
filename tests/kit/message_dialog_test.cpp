/*
 * Drives message boxes without a modal loop: prepare() sets the text, caption and button set,
 * show() puts the box up, a simulated click or key ends it, and then result() and checkValue() are
 * read. One table of button sets feeds the tests of captions, clicks, Esc, closing and Enter, so a
 * new set needs just one row. The other tests cover wrapping, layout, the two forms, the check
 * box, the busy section and the scopes that answer a box in place of a dialog.
 */
#include "app/kit/message_dialog.h"

#include "app/kit/bitmap_button.h"
#include "tests/kit/kit_package.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using vdkit::CMessageDlg;
using vdkit::MessageIcon;
namespace mb = vdkit::mb;

namespace {

// Holds a dialog that is prepared but not yet shown, so a test can inspect it first and must call
// show() before sending input. The desktop width is passed in, which keeps wrapping independent of
// the screen the test runs on.
struct Dialog {
    explicit Dialog(unsigned type, CMessageDlg::Form form = CMessageDlg::Form::Main,
                    const QString& text = "Message text.", int desktop = 1280)
        : dialog(vdtest::programPackage(), form, nullptr, nullptr, desktop) {
        dialog.prepare(text, "Veradynite ", type);
    }
    // Controls carry their number as object name. The result is null when the form has no such
    // control.
    QAbstractButton* button(unsigned id) { return dialog.findChild<QAbstractButton*>(QString::number(id)); }
    QLabel* label(unsigned id) { return dialog.findChild<QLabel*>(QString::number(id)); }
    // isHidden() tells whether the button itself was hidden, not whether it is on screen, so the
    // list is right before show() too. The order is first, second, third, which lets an index here
    // match one in SetCase::results.
    QList<QAbstractButton*> visibleButtons() {
        QList<QAbstractButton*> out;
        for (unsigned id : {CMessageDlg::kFirst, CMessageDlg::kSecond, CMessageDlg::kThird})
            if (button(id) && !button(id)->isHidden()) out << button(id);
        return out;
    }
    CMessageDlg dialog;
};

struct SetCase {
    unsigned type;
    QStringList captions;  // of the visible buttons, first to third
    QList<int> results;    // of those buttons
    int closeResult;       // -1: Esc and the close box do nothing
    MessageIcon icon;
};
void PrintTo(const SetCase& c, std::ostream* os) { *os << "type " << c.type; }

class MessageButtonSets : public testing::TestWithParam<SetCase> {};

TEST_P(MessageButtonSets, ShowTheirButtonsIconAndCloseRule) {
    const SetCase& c = GetParam();
    Dialog d(c.type);
    QStringList captions;
    for (QAbstractButton* b : d.visibleButtons()) captions << b->text();
    EXPECT_EQ(captions, c.captions);
    // The icon is worked out from the type the dialog holds after prepare(), not from the row:
    // kYesNo without icon bits must still give Question.
    EXPECT_EQ(vdkit::iconFor(d.dialog.type()), c.icon);
    EXPECT_EQ(!d.label(CMessageDlg::kIcon)->isHidden(), c.icon != MessageIcon::None);
    EXPECT_EQ(d.dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint), c.closeResult >= 0);
}

TEST_P(MessageButtonSets, EachButtonAnswersItsResult) {
    const SetCase& c = GetParam();
    for (qsizetype i = 0; i < c.results.size(); ++i) {
        // A press ends the dialog, so each button gets a fresh one.
        Dialog d(c.type);
        d.dialog.show();
        QTest::mouseClick(d.visibleButtons().at(i), Qt::LeftButton);
        EXPECT_EQ(d.dialog.result(), c.results[i]) << "button " << i;
        EXPECT_FALSE(d.dialog.isVisible());
    }
}

// With a close result of -1 the box stays open and result() is still 0, which is why
// max(closeResult, 0) is expected. Esc is sent to a button and has to reach the dialog from there;
// close() returns false when the dialog refuses.
TEST_P(MessageButtonSets, EscAndTheCloseBoxAnswerTheCloseResultOrNothing) {
    const SetCase& c = GetParam();
    {
        Dialog d(c.type);
        d.dialog.show();
        QTest::keyClick(d.visibleButtons().first(), Qt::Key_Escape);
        EXPECT_EQ(d.dialog.isVisible(), c.closeResult < 0);
        EXPECT_EQ(d.dialog.result(), std::max(c.closeResult, 0));
    }
    {
        Dialog d(c.type);
        d.dialog.show();
        EXPECT_EQ(d.dialog.close(), c.closeResult >= 0);
        EXPECT_EQ(d.dialog.result(), std::max(c.closeResult, 0));
    }
}

TEST_P(MessageButtonSets, EnterPressesTheFocusedButton) {
    const SetCase& c = GetParam();
    for (qsizetype i = 0; i < c.results.size(); ++i) {
        Dialog d(c.type);
        d.dialog.show();
        QAbstractButton* target = d.visibleButtons().at(i);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        // keyClick() returns before the button is pressed, so the dialog is still open here. The
        // result exists only after processEvents() has delivered the posted press.
        EXPECT_TRUE(d.dialog.isVisible()) << "the press is posted";
        QCoreApplication::processEvents();
        EXPECT_EQ(d.dialog.result(), c.results[i]) << "button " << i;
    }
}

// Icon bits in the type win over the set's own icon: kYesNo alone gives Question, with
// kIconAsterisk it gives Information. The bits 0x50 match no icon, so none is shown and the
// buttons stay as they are. Set 6 falls back to a lone OK, whose result also answers Esc and the
// close box.
INSTANTIATE_TEST_SUITE_P(
    Types, MessageButtonSets,
    testing::Values(
        SetCase{mb::kOk, {"OK"}, {mb::kIdOk}, mb::kIdOk, MessageIcon::Exclamation},
        SetCase{mb::kOkCancel, {"OK", "Cancel"}, {mb::kIdOk, mb::kIdCancel}, mb::kIdCancel, MessageIcon::Exclamation},
        SetCase{mb::kAbortRetryIgnore,
                {"&Abort", "&Retry", "&Ignore"},
                {mb::kIdAbort, mb::kIdRetry, mb::kIdIgnore},
                -1,
                MessageIcon::None},
        SetCase{mb::kYesNoCancel,
                {"&Yes", "&No", "Cancel"},
                {mb::kIdYes, mb::kIdNo, mb::kIdCancel},
                mb::kIdCancel,
                MessageIcon::Question},
        SetCase{mb::kYesNo, {"&Yes", "&No"}, {mb::kIdYes, mb::kIdNo}, -1, MessageIcon::Question},
        SetCase{
            mb::kRetryCancel, {"&Retry", "Cancel"}, {mb::kIdRetry, mb::kIdCancel}, mb::kIdCancel, MessageIcon::None},
        // icon bits given are kept; a set the system does not know still has a way out
        SetCase{mb::kOk | mb::kIconHand, {"OK"}, {mb::kIdOk}, mb::kIdOk, MessageIcon::Hand},
        SetCase{mb::kYesNo | mb::kIconAsterisk, {"&Yes", "&No"}, {mb::kIdYes, mb::kIdNo}, -1, MessageIcon::Information},
        SetCase{mb::kRetryCancel | 0x50,
                {"&Retry", "Cancel"},
                {mb::kIdRetry, mb::kIdCancel},
                mb::kIdCancel,
                MessageIcon::None},
        SetCase{6, {"OK"}, {mb::kIdOk}, mb::kIdOk, MessageIcon::None}));

// Return in the check box must neither press a button nor change the tick, which is set at the
// start. Events are processed before the checks because a wrong press would take effect only then.
TEST(MessageDialog, EnterOnAControlThatIsNoButtonPressesNothing) {
    Dialog d(mb::kYesNo, CMessageDlg::Form::Agent);
    d.dialog.show();
    auto* check = d.dialog.findChild<QCheckBox*>(QString::number(CMessageDlg::kCheck));
    check->setFocus();
    QTest::keyClick(check, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.dialog.isVisible());
    EXPECT_TRUE(check->isChecked());
}

struct WrapCase {
    int desktop;
    int limit;
};
void PrintTo(const WrapCase& c, std::ostream* os) { *os << "desktop " << c.desktop; }
class MessageWrapWidth : public testing::TestWithParam<WrapCase> {};
// The limit is 7/10 of the desktop width, counted as at most 1024 and rounded down: 640 gives 448,
// 1024 gives 716.8 and so 716, and 1920 gives 716 again. Lines break between words, so the label
// may end short of the limit, and 120 pixels of slack allow for that. The height check proves that
// the text really wrapped.
TEST_P(MessageWrapWidth, IsSevenTenthsOfTheDesktopAtMost1024Wide) {
    EXPECT_EQ(vdkit::wrapWidthFor(GetParam().desktop), GetParam().limit);
    Dialog d(mb::kOk, CMessageDlg::Form::Main, QString("A long message about the wireless network. ").repeated(40),
             GetParam().desktop);
    const QSize text = d.label(CMessageDlg::kText)->size();
    EXPECT_LE(text.width(), GetParam().limit + 1);
    EXPECT_GT(text.width(), GetParam().limit - 120);
    EXPECT_GT(text.height(), 5 * d.label(CMessageDlg::kText)->fontMetrics().height());
}
INSTANTIATE_TEST_SUITE_P(Desktops, MessageWrapWidth,
                         testing::Values(WrapCase{640, 448}, WrapCase{800, 560}, WrapCase{1024, 716},
                                         WrapCase{1920, 716}, WrapCase{3840, 716}));

TEST(MessageDialog, AShortTextShrinksItsBoxButTheDialogKeepsRoomForItsButtons) {
    Dialog d(mb::kYesNoCancel, CMessageDlg::Form::Main, "No.");
    d.dialog.show();
    QLabel* text = d.label(CMessageDlg::kText);
    EXPECT_LT(text->width(), 60);
    EXPECT_EQ(text->height(), text->fontMetrics().height());
    // Three buttons of 99 pixels with 6 more for each gap, plus 24, make 339, far more than this
    // text needs.
    EXPECT_GE(d.dialog.width(), (99 + 6) * 3 + 24);
    // the row is centred: the space left of the first button is the space right of the last
    const QList<QAbstractButton*> row = d.visibleButtons();
    // mapTo() gives positions in the dialog even if the buttons sit in a nested widget. One pixel
    // of difference is allowed because an odd remainder cannot be halved.
    const int left = row.first()->mapTo(&d.dialog, QPoint(0, 0)).x();
    const int right = d.dialog.width() - (row.last()->mapTo(&d.dialog, QPoint(0, 0)).x() + row.last()->width());
    EXPECT_NEAR(left, right, 1);
    EXPECT_EQ(row[1]->x() - row[0]->x(), 99 + 6);
}

// The tag, the ampersand and the %1 must all appear as typed, and the caption keeps its trailing
// space.
TEST(MessageDialog, TheTextIsPlainText) {
    Dialog d(mb::kOk, CMessageDlg::Form::Main, "<b>net</b> & %1");
    EXPECT_EQ(d.label(CMessageDlg::kText)->textFormat(), Qt::PlainText);
    EXPECT_EQ(d.label(CMessageDlg::kText)->text(), "<b>net</b> & %1");
    EXPECT_EQ(d.dialog.windowTitle(), "Veradynite ");
}

TEST(MessageDialog, TheMainFormHasImageButtonsOnItsPatternAndTheAgentsPlainOnes) {
    Dialog main(mb::kYesNo);
    Dialog agent(mb::kYesNo, CMessageDlg::Form::Agent);
    // The cast tells the forms apart: it yields null for the agent's button, which is of another
    // class.
    auto* image = qobject_cast<vdkit::CBitmapButtonEx*>(main.button(CMessageDlg::kFirst));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->drawsText());
    EXPECT_EQ(image->captionColour(), QColor(0, 0, 0));
    EXPECT_EQ(image->size(), QSize(99, 22));
    EXPECT_EQ(qobject_cast<vdkit::CBitmapButtonEx*>(agent.button(CMessageDlg::kFirst)), nullptr);
    EXPECT_FALSE(main.dialog.palette().window().texture().isNull());
    EXPECT_TRUE(agent.dialog.palette().window().texture().isNull());
    EXPECT_EQ(main.dialog.findChild<QCheckBox*>(QString::number(CMessageDlg::kCheck)), nullptr);
}

struct CheckCase {
    unsigned type;
    bool ticked;
    int button;  // index among the visible buttons
    int checkValue;
};
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << "type " << c.type << " ticked " << c.ticked << " button " << c.button;
}
class AgentCheckBox : public testing::TestWithParam<CheckCase> {};
// checkValue() is 1 only if the box is unticked when the first button ends a kYesNo or
// kYesNoCancel dialog, so 1 means the tick was cleared. The same cleared tick gives 0 after No or
// Cancel, and with kOkCancel.
TEST_P(AgentCheckBox, IsReadWhenTheFirstButtonEndsAYesNoBox) {
    Dialog d(GetParam().type, CMessageDlg::Form::Agent);
    auto* check = d.dialog.findChild<QCheckBox*>(QString::number(CMessageDlg::kCheck));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isChecked());
    check->setChecked(GetParam().ticked);
    d.dialog.show();
    QTest::mouseClick(d.visibleButtons().at(GetParam().button), Qt::LeftButton);
    EXPECT_EQ(d.dialog.checkValue(), GetParam().checkValue);
}
INSTANTIATE_TEST_SUITE_P(Answers, AgentCheckBox,
                         testing::Values(CheckCase{mb::kYesNo, true, 0, 0}, CheckCase{mb::kYesNo, false, 0, 1},
                                         CheckCase{mb::kYesNo, false, 1, 0}, CheckCase{mb::kYesNoCancel, false, 0, 1},
                                         CheckCase{mb::kYesNoCancel, false, 2, 0},
                                         CheckCase{mb::kOkCancel, false, 0, 0}));

// The path names no file, so the form cannot come from the package, yet the control numbers,
// captions and check box must work as they do with it. The third button exists here as well, but
// hidden.
TEST(MessageDialog, WithoutThePackageTheAgentsBoxStandsOnItsBuiltInLayout) {
    const vdkit::ResourcePackage none(VDTEST_PROGRAM_DIR "/NoSuchPackage.rcc", "/none");
    CMessageDlg dialog(none, CMessageDlg::Form::Agent, nullptr, nullptr, 1024);
    dialog.prepare("Hide the icon?", "Veradynite", mb::kYesNo);
    dialog.show();
    auto* yes = dialog.findChild<QAbstractButton*>(QString::number(CMessageDlg::kFirst));
    auto* check = dialog.findChild<QCheckBox*>(QString::number(CMessageDlg::kCheck));
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(yes->text(), "&Yes");
    EXPECT_EQ(dialog.findChild<QAbstractButton*>(QString::number(CMessageDlg::kSecond))->text(), "&No");
    EXPECT_TRUE(dialog.findChild<QAbstractButton*>(QString::number(CMessageDlg::kThird))->isHidden());
    check->setChecked(false);
    QTest::mouseClick(yes, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), mb::kIdYes);
    EXPECT_EQ(dialog.checkValue(), 1);
}

class CountingSection : public vdkit::ModalSection {
public:
    void enter() override { ++entered; }
    void leave() override { ++left; }
    int entered = 0, left = 0;
};

// The constructor enters the section and the destructor leaves it, so the section must outlive the
// dialog; show() plays no part. The agent form is given the same pointer and leaves both counts
// alone.
TEST(MessageDialog, TheMainFormHoldsTheBusySectionFromConstructionToDestructionShownOrNot) {
    CountingSection busy;
    {
        CMessageDlg dialog(vdtest::programPackage(), CMessageDlg::Form::Main, nullptr, &busy, 1024);
        EXPECT_EQ(busy.entered, 1);
        EXPECT_EQ(busy.left, 0);
    }
    EXPECT_EQ(busy.left, 1);
    { CMessageDlg agent(vdtest::programPackage(), CMessageDlg::Form::Agent, nullptr, &busy, 1024); }
    EXPECT_EQ(busy.entered, 1);
    EXPECT_EQ(busy.left, 1);
}

// Scopes nest: the newest one answers, and its end brings back the one before. With no scope in
// force, show() returns the result 0. The list ends with one request because the inner scope did
// not pass its own on; it is declared before the outer scope, whose presenter writes to it.
TEST(MessageBoxes, EveryBoxGoesThroughThePresenterOfTheInnermostScope) {
    using vdkit::MessageAnswer;
    using vdkit::MessageBoxes;
    using vdkit::MessageRequest;
    EXPECT_EQ(MessageBoxes::show(nullptr, {"unanswered", "c", mb::kOk}).result, 0);
    QList<MessageRequest> asked;
    {
        MessageBoxes::Scope outer([&](QWidget*, const MessageRequest& r) {
            asked << r;
            return MessageAnswer{mb::kIdYes, 1};
        });
        {
            MessageBoxes::Scope inner([](QWidget*, const MessageRequest&) { return MessageAnswer{mb::kIdNo, 0}; });
            EXPECT_EQ(MessageBoxes::show(nullptr, {"inner", "c", mb::kYesNo}).result, mb::kIdNo);
        }
        const MessageAnswer answer = MessageBoxes::show(nullptr,
                                                        {"Hide?", "Veradynite", mb::kYesNo, CMessageDlg::Form::Agent});
        EXPECT_EQ(answer.result, mb::kIdYes);
        EXPECT_EQ(answer.checkValue, 1);
    }
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, "Hide?");
    EXPECT_EQ(asked[0].form, CMessageDlg::Form::Agent);
    EXPECT_EQ(MessageBoxes::show(nullptr, {"after", "c", mb::kOk}).result, 0);
}

}  // namespace
