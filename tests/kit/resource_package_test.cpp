/*
 * Exercises the loader that turns numbered package entries into strings, images, icons, menus,
 * toolbars, animations and dialogs. The first tests mostly read a small test package with known
 * contents and also ask for numbers it lacks, which must give a null or empty result. The last
 * ones turn to the programs' real package: a table lists what the code asks for by number, one
 * test looks those entries up, and another loads every dialog and menu the package reports.
 */
#include "app/kit/resource_package.h"
#include "app/kit/menu_description.h"
#include "app/kit/message_dialog.h"
#include "common/status_codes.h"
#include "tests/kit/kit_package.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMovie>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

using vdkit::MenuEntry;
using vdkit::ResourcePackage;
using vdtest::programPackage;
using vdtest::testPackage;

// A package that did not open can still be asked: it answers as if the number were absent, with an
// empty string, a null image or no menu.
TEST(ResourcePackage, OpensOnlyByAnAbsolutePathToAFileThatIsThere) {
    EXPECT_TRUE(testPackage().isOpen());
    EXPECT_FALSE(ResourcePackage("tests/kit_test.rcc", "/relative").isOpen());
    const ResourcePackage missing(VDTEST_PROGRAM_DIR "/NoSuchPackage.rcc", "/missing");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_TRUE(missing.string(402).isEmpty());
    EXPECT_TRUE(missing.image(233).isNull());
    EXPECT_EQ(missing.menu(506), nullptr);
}

// String 77 shows the escapes turned into a real tab, line break and single backslash. An empty
// answer from string() does not say whether the entry exists; hasString() does.
TEST(ResourcePackage, StringsComeFromEveryTableAndAMissingOneIsEmpty) {
    EXPECT_EQ(testPackage().string(77), "tab\there, line\nbreak, backslash \\ end");
    EXPECT_EQ(testPackage().string(78), "from a second table");
    EXPECT_TRUE(testPackage().string(79).isEmpty());
    EXPECT_FALSE(testPackage().hasString(79));
}

// imageRun() counts up from the given number until one is missing: from 5001 it takes 5001 and
// 5002, stops at 5003 and does not reach 5004, although that exists. Starting on the gap gives an
// empty list instead of skipping ahead.
TEST(ResourcePackage, ARunOfImagesStopsAtItsFirstGap) {
    EXPECT_EQ(testPackage().image(5001).size(), QSize(4, 4));
    EXPECT_TRUE(testPackage().image(5003).isNull());
    EXPECT_FALSE(testPackage().image(5004).isNull());
    EXPECT_EQ(testPackage().imageRun(5001).size(), 2);
    EXPECT_TRUE(testPackage().imageRun(5003).isEmpty());
}

// Transparent pixels come back as opaque magenta, 0xFFFF00FF, with no alpha left in them, while a
// coloured pixel keeps its value, as 0xFF102030 at (3, 0) shows.
TEST(ResourcePackage, TransparencyOfAPictureBecomesMagenta) {
    const QImage strip = testPackage().image(900);
    ASSERT_EQ(strip.size(), QSize(40, 6));
    EXPECT_EQ(strip.pixel(0, 0), 0xFFFF00FFu);
    EXPECT_EQ(strip.pixel(7, 5), 0xFFFF00FFu);
    EXPECT_EQ(strip.pixel(3, 0), 0xFF102030u);
}

TEST(ResourcePackage, AnIconHasItsSmallAndLargeForm) {
    const QIcon icon = testPackage().icon(128);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
    EXPECT_TRUE(testPackage().icon(129).isNull());
}

// The command number travels in QAction::data(), and the entries of a popup hang under its menu().
// Here they nest two deep: 1321 is inside the second entry of &Profiles. The ampersand stays in
// the text for Qt to use as the mnemonic, and the quotes around north must survive parsing.
TEST(ResourcePackage, AMenuCarriesItsCommandIdsAndNesting) {
    const auto menu = testPackage().menu(506);
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> top = menu->actions();
    ASSERT_EQ(top.size(), 4);
    EXPECT_EQ(top[0]->text(), "&Open");
    EXPECT_EQ(top[0]->data().toUInt(), 1300u);
    EXPECT_TRUE(top[1]->isSeparator());
    ASSERT_NE(top[2]->menu(), nullptr);
    EXPECT_EQ(top[2]->text(), "&Profiles");
    const QList<QAction*> profiles = top[2]->menu()->actions();
    ASSERT_EQ(profiles.size(), 2);
    EXPECT_EQ(profiles[0]->text(), "Home \"north\"");
    EXPECT_EQ(profiles[0]->data().toUInt(), 1320u);
    ASSERT_NE(profiles[1]->menu(), nullptr);
    EXPECT_EQ(profiles[1]->menu()->actions().at(0)->data().toUInt(), 1321u);
    EXPECT_EQ(top[3]->data().toUInt(), 1305u);
    EXPECT_EQ(testPackage().menu(507), nullptr);
}

TEST(ResourcePackage, AToolbarListsItsButtonsAndSeparators) {
    const auto bar = testPackage().toolbar(128);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->buttonSize, QSize(16, 15));
    // A 0 marks a separator, so this is two buttons with a separator between them.
    EXPECT_EQ(bar->commands, (QList<unsigned>{57600, 0, 57601}));
    EXPECT_FALSE(testPackage().toolbar(129));
}

struct BrokenMenu {
    const char* text;
};
void PrintTo(const BrokenMenu& c, std::ostream* os) { *os << '"' << c.text << '"'; }
// One bad line refuses the whole text; no partial menu is returned.
class MenuDescriptionRefuses : public testing::TestWithParam<BrokenMenu> {};
TEST_P(MenuDescriptionRefuses, ATextOutOfForm) { EXPECT_FALSE(vdkit::parseMenu(GetParam().text)); }
INSTANTIATE_TEST_SUITE_P(Texts, MenuDescriptionRefuses,
                         testing::Values(BrokenMenu{"popup \"Open\"\n item 1 \"a\"\n"},  // never closed
                                         BrokenMenu{"end\n"},                            // closes nothing
                                         BrokenMenu{"item x \"a\"\n"},                   // no number
                                         BrokenMenu{"item 1 \"a\n"},                     // open quote
                                         BrokenMenu{"item 1 a b\n"},                     // text not one word
                                         BrokenMenu{"menuitem 1 \"a\"\n"}));

// A command of 0 would read as a separator in the parsed list, so it is refused. A size without
// buttons is accepted as an empty toolbar.
TEST(MenuDescription, AToolbarWithoutItsSizeOrWithACommandZeroIsRefused) {
    EXPECT_FALSE(vdkit::parseToolbar("button 1\n"));
    EXPECT_FALSE(vdkit::parseToolbar("size 16 15\nbutton 0\n"));
    EXPECT_TRUE(vdkit::parseToolbar("size 16 15\n"));
}

// Each check looks at a whole composed frame. Pixel (23, 23) is red in the first frame and fully
// transparent in the third, so the earlier picture must be cleared and not left underneath. The
// colour checks mask off the alpha byte, and the delay of 100 is in milliseconds.
TEST(ResourcePackage, AnAnimationPlaysItsFrames) {
    const auto movie = testPackage().movie(289);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->frameCount(), 3);
    ASSERT_TRUE(movie->jumpToFrame(0));
    EXPECT_EQ(movie->currentImage().size(), QSize(24, 24));
    EXPECT_EQ(movie->currentImage().pixel(23, 23) & 0xFFFFFF, 0xFF0000u);
    ASSERT_TRUE(movie->jumpToNextFrame());
    ASSERT_TRUE(movie->jumpToNextFrame());
    EXPECT_EQ(qAlpha(movie->currentImage().pixel(0, 0)), 0);  // left transparent
    EXPECT_EQ(movie->currentImage().pixel(12, 12) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(qAlpha(movie->currentImage().pixel(23, 23)), 0);
    EXPECT_EQ(movie->nextFrameDelay(), 100);
    EXPECT_EQ(testPackage().movie(290), nullptr);
}

TEST(ResourcePackage, ADialogFillsItsHostAndAFactoryReplacesAControl) {
    QWidget host;
    // Returning null leaves a control to the loader, while a returned widget takes its place. This
    // factory sets neither a name nor a text, yet the button is found as "1001" and reads "Press",
    // so the loader applies both afterwards. The "own" property proves that the widget is the
    // factory's.
    const vdkit::WidgetFactory factory = [](const QString& className, const QString& name,
                                            QWidget* parent) -> QWidget* {
        if (className != "QPushButton" || name != "1001") return nullptr;
        auto* own = new QPushButton(parent);
        own->setProperty("own", true);
        return own;
    };
    ASSERT_NE(testPackage().loadDialog(300, &host, factory), nullptr);
    EXPECT_EQ(host.windowTitle(), "Test dialog");
    ASSERT_NE(host.findChild<QLabel*>("1000"), nullptr);
    auto* button = host.findChild<QPushButton*>("1001");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->property("own").toBool());
    EXPECT_EQ(button->text(), "Press");  // the layout's properties still apply
    QWidget other;
    EXPECT_EQ(testPackage().loadDialog(301, &other), nullptr);
}

// What the code names in the real package. A class that takes something from the package adds
// its ids here; a missing id or control fails the test by name.
struct DialogNeed {
    unsigned id;
    QList<unsigned> controls;
};
// Entries are filled in by position, and images, strings and menus have the same type: a list put
// in the wrong place still compiles and is then looked up as the wrong kind.
struct PackageNeeds {
    const char* user;
    QList<DialogNeed> dialogs;
    QList<unsigned> images;
    QList<unsigned> strings;
    QList<unsigned> menus;
};

// Every status a library returns has its message (the two that are only logged need none).
QList<unsigned> statusMessages() {
    using namespace vdlan;
    // messageNumber() gives the string number that belongs to a status. The list is kept by hand,
    // so a new status is checked once it is added here.
    QList<unsigned> ids;
    for (ERROR_CODE status : {kErrBadArgument,
                              kErrLoadLibrary,
                              kErrMissingFunction,
                              kErrOutOfMemory,
                              kErrNoAdapter,
                              kErrNotLinked,
                              kErrServiceStart,
                              kErrCannotCarry,
                              kErrSwitchedOff,
                              kErrBackEndStale,
                              kErrRegOpen,
                              kErrRegWrite,
                              kErrRegRead,
                              kErrRegClose,
                              kErrRegAbsent,
                              kErrRegCreate,
                              kErrRegValueSizes,
                              kErrDeviceOpen,
                              kErrVendorVersion,
                              kErrVendorNoManager,
                              kErrVendorCall,
                              kErrVendorNoAdapter,
                              kErrWzcUnsupported,
                              kErrWzcNotRunning,
                              kErrWzcNotControlling,
                              kErrWzcLayout,
                              kErrWzcQuery,
                              kErrWzcNoEntry,
                              kErrNotSupported,
                              kErrPipeWrite,
                              kErrProfileNotFound,
                              kErrNameExists,
                              kErrSsidExists,
                              kErrFileOpen,
                              kErrAppliedId,
                              kErrNotProfileFile,
                              kErrFilePassword,
                              kErrSecurityRecord,
                              kErrCryptProvider,
                              kErrCryptHash,
                              kErrCryptHashData,
                              kErrCryptDeriveKey,
                              kErrEncrypt,
                              kErrDecrypt,
                              kErrFootPrint,
                              kErrFileLength,
                              kErrBrokenDelete,
                              kErrProcessList,
                              kErrProcessOpen,
                              kErrProcessModuleName,
                              kErrProcessEnd,
                              kErrProcessModules,
                              kErrServiceUnreachable,
                              kErrServiceManager})
        ids << messageNumber(status);
    return ids;
}

const QList<PackageNeeds>& packageNeeds() {
    using vdkit::CMessageDlg;
    // Built on the first call and then shared, so the returned reference stays valid. Both message
    // box templates need the text, the icon and three buttons, even for sets that show fewer; the
    // agent's also needs the check box.
    static const QList<PackageNeeds> needs{
        {"message box",
         {{CMessageDlg::kMainTemplate,
           {CMessageDlg::kText, CMessageDlg::kIcon, CMessageDlg::kFirst, CMessageDlg::kSecond, CMessageDlg::kThird}},
          {CMessageDlg::kAgentTemplate,
           {CMessageDlg::kText, CMessageDlg::kIcon, CMessageDlg::kFirst, CMessageDlg::kSecond, CMessageDlg::kThird,
            CMessageDlg::kCheck}}},
         {CMessageDlg::kButtonStrip, CMessageDlg::kBackground},
         {402, 403, 405, 406, 407, 408, 409},
         {}},
        {"image button colours", {}, {}, {4000, 4001}, {}},
        {"status messages", {}, {}, statusMessages(), {}},
    };
    return needs;
}

// A missing dialog ends the test, since its controls could not be looked up. A missing control,
// image, string or menu is only recorded and the walk goes on, so one run can name several gaps.
// SCOPED_TRACE adds the user of the entry to each failure.
TEST(ProgramPackage, HoldsEverythingTheCodeNames) {
    const ResourcePackage& package = programPackage();
    ASSERT_TRUE(package.isOpen());
    for (const PackageNeeds& need : packageNeeds()) {
        SCOPED_TRACE(need.user);
        for (const DialogNeed& dialog : need.dialogs) {
            // A new host for each dialog keeps a control of an earlier one from satisfying the
            // lookup.
            QWidget host;
            ASSERT_NE(package.loadDialog(dialog.id, &host), nullptr) << "dialog " << dialog.id;
            for (unsigned control : dialog.controls)
                EXPECT_NE(host.findChild<QWidget*>(QString::number(control)), nullptr)
                    << "dialog " << dialog.id << " control " << control;
        }
        for (unsigned image : need.images) EXPECT_FALSE(package.image(image).isNull()) << "image " << image;
        for (unsigned string : need.strings) EXPECT_TRUE(package.hasString(string)) << "string " << string;
        for (unsigned menu : need.menus) EXPECT_NE(package.menu(menu), nullptr) << "menu " << menu;
    }
}

TEST(ProgramPackage, EveryDialogAndMenuInItLoadsAndNamesItsControlsByNumber) {
    const ResourcePackage& package = programPackage();
    // With no dialogs at all the loop below would pass without checking anything.
    ASSERT_FALSE(package.dialogIds().isEmpty());
    for (unsigned id : package.dialogIds()) {
        QWidget host;
        QWidget* content = package.loadDialog(id, &host);
        ASSERT_NE(content, nullptr) << "dialog " << id;
        for (QWidget* control : content->findChildren<QWidget*>()) {
            // Unnamed widgets and Qt's own helper children, whose names begin with qt_, are
            // outside the rule that controls are named by number.
            if (control->objectName().isEmpty() || control->objectName().startsWith("qt_")) continue;
            bool numeric = false;
            // Only the flag matters: a name such as "1001" sets it, and one with letters in it
            // clears it.
            control->objectName().toUInt(&numeric);
            EXPECT_TRUE(numeric) << "dialog " << id << " control " << control->objectName().toStdString();
        }
    }
    for (unsigned id : package.menuIds()) EXPECT_NE(package.menu(id), nullptr) << "menu " << id;
}
