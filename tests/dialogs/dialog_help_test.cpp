// Context help of the dialogs offscreen: F1 on a control and the title bar's help request on one
// become the context id that the program's context help is asked for.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "app/dialogs/eap_pages.h"
#include "app/dialogs/network_chooser.h"
#include "app/dialogs/options_dialog.h"
#include "app/dialogs/profile_file_dialogs.h"
#include "app/dialogs/profile_manager.h"
#include "app/dialogs/profile_pages.h"
#include "app/dialogs/wizard_dialog.h"
#include "common/log_file.h"
#include "tests/dialogs/dialog_fakes.h"
#include "tests/dialogs/dialog_package.h"
#include "tests/dialogs/file_fakes.h"
#include "tests/dialogs/options_fakes.h"
#include "tests/dialogs/profile_fakes.h"
#include "tests/dialogs/wizard_fakes.h"

using namespace vddialogs;

namespace {

// The id of a control of a dialog without a context of its own.
constexpr quint32 contextOf(quint32 dialog, quint32 control) { return (dialog + 0x8000u) << 16 | (control & 0xFFFFu); }

// Collects the context ids that a dialog asks help for. The callback keeps a pointer to this
// object, so the object must stay in place and outlive each dialog that holds the callback; the
// tests therefore declare it before the dialog. A last() of 0 cannot be mistaken for a request
// made by contextOf with the dialog ids used here, since those have the top bit set.
struct RecordingHelp {
    std::vector<quint32> asked;
    ContextHelp callback() {
        return [this](quint32 context) { asked.push_back(context); };
    }
    // The context asked for by the last request; 0 when none was made.
    quint32 last() const { return asked.empty() ? 0 : asked.back(); }
};

// Controls carry their id as a decimal object name. The search goes through nested children too
// and gives null when no widget has the name.
QWidget* child(const QWidget* in, unsigned id) { return in->findChild<QWidget*>(QString::number(id)); }

// F1 pressed on control, as a user who put the focus there.
quint32 pressF1(RecordingHelp& help, QWidget* control) {
    // Emptying the list first makes the count below belong to this key press alone. If a page and
    // its dialog both answered the same F1, the count would be 2.
    help.asked.clear();
    control->setFocus();
    QTest::keyClick(control, Qt::Key_F1);
    EXPECT_EQ(help.asked.size(), 1u) << "one request for one F1";
    return help.last();
}

// The title bar's help request, then a click on widget.
quint32 whatsThis(RecordingHelp& help, QWidget* widget) {
    help.asked.clear();
    QHelpEvent event(QEvent::WhatsThis, widget->rect().center(), widget->mapToGlobal(widget->rect().center()));
    // sendEvent delivers at once, so the event may live on the stack and the answer is already
    // recorded when the call returns.
    QApplication::sendEvent(widget, &event);
    EXPECT_EQ(help.asked.size(), 1u);
    return help.last();
}

// Finds a label through its buddy, the control it labels, because the label itself need not have
// an id. Null means that no label points at that control.
QLabel* labelFor(const QWidget* in, unsigned buddy) {
    for (QLabel* label : in->findChildren<QLabel*>())
        if (label->buddy() && label->buddy()->objectName() == QString::number(buddy)) return label;
    return nullptr;
}

// Opens the profile manager on one stored profile, 0x2001, with open authentication and WEP, so
// that the WEP page can be reached in the tree. SetUp installs the help callback before a test
// calls open().
class ManagerHelp : public testing::Test {
protected:
    void SetUp() override {
        rig.context.help = help.callback();
        vdtest::fillSymbols(symbols, 4);
        BASICPROFILE_INFO basic;
        EAP_INFO ext;
        vdtest::makeRecords(basic, ext, 0x2001, "Home", "home");
        basic.authentication = kAuthOpen;
        basic.encryption = kEncWep;
        store.add(basic, ext);
    }
    std::unique_ptr<CProfileManagerDlg> open(uint32_t vendor) {
        auto dialog = std::make_unique<CProfileManagerDlg>(env, 0x2001);
        dialog->SetControlMode(1, vendor, true);
        // EXPECT is needed here since a gtest ASSERT returns without a value and cannot stand in a
        // function that returns one. After a failed Open the dialog is still shown and handed
        // back.
        EXPECT_TRUE(dialog->Open());
        dialog->show();
        return dialog;
    }
    // Shows the page of the profile's item code, as a click in the tree does.
    static void showPage(CProfileManagerDlg& dialog, uint32_t page) {
        QTreeWidgetItem* item = dialog.itemOf(itemCode(page, kGroupCodePersonal, 0x2001));
        // This ASSERT leaves showPage only, not the test that called it, so callers check
        // currentPage() themselves before they go on.
        ASSERT_NE(item, nullptr) << page;
        // The click below needs the item's rectangle on screen. Scrolling also expands collapsed
        // parents; without it the rectangle could be empty and the click would miss the item.
        dialog.tree()->scrollToItem(item);
        QTest::mouseClick(dialog.tree()->viewport(), Qt::LeftButton, {}, dialog.tree()->visualItemRect(item).center());
        QApplication::processEvents();
    }

    RecordingHelp help;
    vdtest::SecurityRig rig;
    vdtest::ScriptedProfileStore store;
    CLogFile log;
    vdmain::CBitmapGroupList symbols{QSize(32, 32)};
    // Must stay the last member: it is built from the rig, store, log and symbols above, and
    // members are built in the order of their declaration.
    ProfileManagerEnv env{vdtest::dialogPackage(), rig.context, store, log, symbols, 20, true, {}, {}};
};

// One F1 request on the WEP page: the adapter's vendor, the control id and the full context
// expected for that pair.
struct WepCase {
    const char* name;
    uint32_t vendor;
    unsigned control;
    quint32 context;
};
// Joins the manager fixture with the parameter, so a TEST_P body has both open() and GetParam().
class WepKeyHelp : public ManagerHelp, public testing::WithParamInterface<WepCase> {};

// For vendor 1 the controls 1285 to 1288 and 1311 to 1314 share one topic, 0x80A8FF01. Its upper
// half is that of page 168, 0x8000 + 0xA8, but FF01 takes the place of the control id. Other
// vendors and controls keep the plain form: 1285 with vendor 2 gives 0x80A80505. The rows try both
// ends of each range, and 1281 and 1315 as ids outside them.
TEST_P(WepKeyHelp, TheIntelTopicServesTheKeysOfAnIntelAdapter) {
    const WepCase& c = GetParam();
    const auto dialog = open(c.vendor);
    QWidget* page = &dialog->wepPage();
    QWidget* control = child(page, c.control);
    if (!control) {
        // The page's layout has no control of that id; one stands in for it.
        control = new QLineEdit(page);
        // The object name is where the id is read from, so this is what makes the new edit count
        // as that control.
        control->setObjectName(QString::number(c.control));
    }
    EXPECT_EQ(pressF1(help, control), c.context);
}
// The last argument turns the name of a row into the test's name, so row names may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Requests, WepKeyHelp,
                         testing::Values(WepCase{"intel_first_key", 1, 1285, 0x80A8FF01u},
                                         WepCase{"intel_last_key", 1, 1288, 0x80A8FF01u},
                                         WepCase{"intel_control_1311", 1, 1311, 0x80A8FF01u},
                                         WepCase{"intel_control_1314", 1, 1314, 0x80A8FF01u},
                                         WepCase{"atheros_key", 2, 1285, contextOf(168, 1285)},
                                         WepCase{"other_vendor_control_1311", 3, 1311, contextOf(168, 1311)},
                                         WepCase{"intel_default_radio", 1, 1281, contextOf(168, 1281)},
                                         WepCase{"intel_control_1315", 1, 1315, contextOf(168, 1315)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagerHelp, EachPageAnswersForItsControlsAndTheManagerForItsOwn) {
    const auto dialog = open(1);
    EXPECT_EQ(pressF1(help, child(dialog.get(), CProfileManagerDlg::kTree)), contextOf(156, 1245));
    // The upper half names the page that holds the control, 166 or 167, and not the manager's 156.
    // Neither page is brought to the front first.
    EXPECT_EQ(pressF1(help, child(&dialog->securityPage(), 1065)), contextOf(166, 1065));
    EXPECT_EQ(pressF1(help, child(&dialog->eapPage(), CProfileEapPage::kType)), contextOf(167, 1067));
    // Without a focused control the request is the manager's own.
    help.asked.clear();
    dialog->setFocus();
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    // Control 0 stands for the dialog itself, which gives 0x809C0000. Comparing the whole list
    // also proves that there was one request.
    EXPECT_EQ(help.asked, (std::vector<quint32>{contextOf(156, 0)}));
}

TEST_F(ManagerHelp, ALabelStandsForTheControlItLabels) {
    const auto dialog = open(1);
    showPage(*dialog, kPageSecurity);
    CSecurityPage& security = dialog->securityPage();
    ASSERT_EQ(dialog->currentPage(), &security);
    QLabel* label = labelFor(&security, 1065);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(whatsThis(help, label), contextOf(166, 1065));
    // A label that labels nothing is a control without an id.
    showPage(*dialog, kPageWep);
    CWepKeyPage& wep = dialog->wepPage();
    ASSERT_EQ(dialog->currentPage(), &wep);
    QLabel* heading = nullptr;
    // Takes the last label that has neither a name nor a buddy; any such label will do.
    for (QLabel* l : wep.findChildren<QLabel*>())
        if (l->objectName().isEmpty() && !l->buddy()) heading = l;
    ASSERT_NE(heading, nullptr);
    // A missing id fills the lower half with 0xFFFF and gives 0x80A8FFFF, which keeps it apart
    // from 0, the dialog itself.
    EXPECT_EQ(whatsThis(help, heading), contextOf(168, 0xFFFF));
    // A control asked by the title bar's request answers as by F1.
    EXPECT_EQ(whatsThis(help, wep.key(0)), 0x80A8FF01u);
}

// The sheet and its page answer separately: a control of the page reports page 419, and the
// sheet's own button reports dialog 0, which makes 0x80000001.
TEST(SheetHelp, ThePageAnswersForItsControlsAndTheSheetForItsButtons) {
    RecordingHelp help;
    vdtest::SecurityRig rig;
    rig.context.help = help.callback();
    CEapSettings model;
    BASICPROFILE_INFO basic{};
    EAP_INFO ext{};
    model.Init(eapBlockOf(ext), 1, 1, 0, basic, rig.api);
    const EapPageEnv env{vdtest::dialogPackage(), rig.context, {}, {}, {}};
    const auto sheet = makeEapSheet(model, kEapPeapMschapv2, env);
    ASSERT_NE(sheet, nullptr);
    sheet->show();
    EXPECT_EQ(pressF1(help, sheet->page()->control(1297)), contextOf(419, 1297));
    EXPECT_EQ(pressF1(help, child(sheet.get(), 1)), contextOf(0, 1));
    // Without this flag the title bar offers no help button, and the user could not start the
    // request that whatsThis imitates.
    EXPECT_TRUE(sheet->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
}

// The same split holds in the wizard: the radio button belongs to page 141 and the Next button to
// the wizard's own 196.
TEST(WizardHelp, TheShownPageAnswersForItsControls) {
    RecordingHelp help;
    vdtest::WizardRig rig;
    rig.security.context.help = help.callback();
    vdmain::CBitmapGroupList symbols;
    loadProfileSymbols(vdtest::dialogPackage(), symbols);
    const WizardEnv env{vdtest::dialogPackage(), rig.security.context, symbols, nullptr};
    CProfileWizardDlg dialog(rig.wizard, env, rig.log);
    ASSERT_TRUE(dialog.Prepare(-1, false, 1, 1));
    dialog.show();
    EXPECT_EQ(pressF1(help, dialog.page(kWizPageNetType)->find<QWidget>(CWizardNetTypePage::kAdhoc)),
              contextOf(141, 1015));
    EXPECT_EQ(pressF1(help, dialog.button(CProfileWizardDlg::kNext)), contextOf(196, 160));
}

TEST(FileDialogHelp, ExportAndImportAnswerForTheirControls) {
    RecordingHelp help;
    vdtest::FileRig rig;
    rig.security.context.help = help.callback();
    rig.api.store[2] = {vdtest::fileProfile(0x2001, 2, "home")};
    CExportProfileDlg exporter(vdtest::dialogPackage(), rig.context());
    exporter.show();
    EXPECT_EQ(pressF1(help, exporter.passwordEdit()), contextOf(439, 1309));
    EXPECT_EQ(pressF1(help, exporter.list()), contextOf(439, 1253));
    // The entry is in place before Open, so the importer has a profile to offer when it is shown.
    rig.api.entries = {vdtest::fileEntry("office", 1)};
    CImportProfileDlg importer(vdtest::dialogPackage(), rig.context());
    ASSERT_TRUE(importer.Open());
    importer.show();
    EXPECT_EQ(pressF1(help, child(&importer, CImportProfileDlg::kPersonal)), contextOf(438, 1189));
}

// The chooser takes the callback as a constructor argument, not through a SecurityContext like the
// dialogs above.
TEST(ChooserHelp, TheNetworkListAnswersForTheChooser) {
    RecordingHelp help;
    vdtest::IdStrings strings;
    vdtest::RecordingBox box;
    CSelectNetworkDlg chooser(vdtest::dialogPackage(), strings, box, {{2, QStringLiteral("cafe"), 0}}, nullptr,
                              help.callback());
    chooser.show();
    EXPECT_EQ(pressF1(help, chooser.list()), contextOf(453, 1097));
}

TEST(OptionsHelp, TheTreeAnswersForTheDialogAndAPageForItsControls) {
    RecordingHelp help;
    vdtest::OptionsRig rig;
    rig.context.contextHelp = help.callback();
    COptionDlg dialog(rig.context);
    dialog.OnInitDialog();
    dialog.show();
    EXPECT_EQ(pressF1(help, dialog.tree()), contextOf(COptionDlg::kHelpId, COptionDlg::kTree));
    // A control of a page, in whichever page has one.
    QWidget* control = nullptr;
    const QWidget* layout = nullptr;
    // Stops at the first page with a usable control; within that page the last match wins. Tree
    // items without a page are skipped.
    for (QTreeWidgetItemIterator it(dialog.tree()); *it && !control; ++it) {
        COptionPage* page = dialog.tree()->pageOf(*it);
        if (!page) continue;
        // The page's first direct child holds the dialog id in its name. value(0) gives null
        // instead of failing when a page has no child. The loop ends once a control is found, so
        // layout and control come from the same page.
        layout = page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).value(0);
        for (QWidget* w : page->findChildren<QWidget*>())
            if (w->focusPolicy() != Qt::NoFocus && w->objectName().toUInt() != 0 && w->isEnabled()) control = w;
    }
    ASSERT_NE(control, nullptr);
    ASSERT_NE(layout, nullptr);
    // Both halves are read from the widgets found, so the test holds for whichever page supplied
    // the control.
    EXPECT_EQ(pressF1(help, control), contextOf(layout->objectName().toUInt(), control->objectName().toUInt()));
}

}  // namespace
