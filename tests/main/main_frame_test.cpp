// The frame's window on a scripted adapter: its bars from the package, the 5 GHz items, the
// toolbar's layout saved and restored (and the defaults after damage), the customised layout.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/kit/interrupt.h"
#include "app/kit/resource_package.h"
#include "app/kit/text_format.h"
#include "app/main/busy_section.h"
#include "app/main/column_select_dialog.h"
#include "app/main/connection_status_dialog.h"
#include "app/main/main_frame.h"
#include "app/main/main_list.h"
#include "app/main/program_host.h"
#include "app/main/status_view.h"
#include "app/main/target_network_dialog.h"
#include "tests/list/list_fakes.h"
#include "tests/main/bar_store_fake.h"
#include "tests/main/manager_fakes.h"
#include "tests/main/model_fakes.h"
#include "tests/support/machine.h"

namespace {

using vdmain::CMainFrame;
using vdmain::ToolbarState;

// Checks the frame's window by setting up fakes, building a frame on them and comparing its
// widgets, texts and saved values. A test first fills api_, listApi_, bars_ or placement_, then
// takes the bare window from frame() or one with working panes from listFrame(). The frame is a
// local of the test, so it goes before the members it was given, and bars_ lets a second frame
// read what the first one saved. The members refer to ones declared above them, so their order has
// to stay.
class MainFrame : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // A fatal failure here keeps the test body from running; the texts the tests compare come
        // from this package.
        ASSERT_TRUE(package_.isOpen());
        api_.networks = {maintest::entry("one", 0), maintest::entry("two", 1)};
        model_.SelectAdapter(maintest::kAdapter, false);
    }
    // With disable5G at 1, the default here, the frame has the band commands; with 0 it has
    // neither of them.
    std::unique_ptr<CMainFrame> frame(uint32_t disable5G = 1) {
        auto f = std::make_unique<CMainFrame>(vdmain::FrameParts{
            package_, model_, commands_, busy_, presenter_, log_, interrupt_, bars_, placement_, {0, 0}, disable5G});
        // Reads the stored bars and the placement, so a test must set those before it asks for a
        // frame.
        f->LoadWindowSettings();
        return f;
    }
    std::vector<uint32_t> toolbarLayout(CMainFrame& f) { return f.toolbarState().commands; }
    // A frame with the network list and the status view as its panes.
    std::unique_ptr<CMainFrame> listFrame() {
        auto f = frame();
        f->buildListPanes({model_, api_, listApi_, listCommands_, strings_, package_, log_});
        // The callback holds a plain pointer and is kept in a fixture member that outlives the
        // frame, so it must not be called once the frame is gone.
        listCommands_.setConnect([frame = f.get()] { frame->logic().ConnectSelected(); });
        // Tests may fill api_.personal after SetUp has already selected the adapter; the views are
        // filled here, once the panes exist.
        f->refreshViews();
        return f;
    }
    // The names of the list's rows, in order.
    static QStringList rowNames(CMainFrame& f) {
        QStringList names;
        vdmain::CListModel& rows = f.networkList()->listModel();
        // Lines that belong to no model item have a negative modelIndex and are left out. The name
        // is the text at index 1, such as Mine(two) for a profile and ---(one) for a network
        // without one.
        for (int line = 0; line < rows.rowCount(); ++line)
            if (const vdmain::ListRow* row = rows.rowAt(line); row && row->modelIndex >= 0) names << row->text[1];
        return names;
    }
    void select(CMainFrame& f, int modelIndex) {
        // Model indexes and list lines are numbered differently, so the index is translated first.
        // A failed assertion leaves just this helper, which is why tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        f.networkList()->selectRow(f.networkList()->listModel().rowOfModelIndex(modelIndex));
        ASSERT_EQ(f.selectedIndex(), modelIndex);
    }

    vdkit::ResourcePackage package_{QStringLiteral(VDTEST_PROGRAM_DIR "/VdlanRes.rcc")};
    maintest::ScriptedApi api_;
    maintest::FakeHost host_;
    vdmain::CResourceStrings strings_{package_};
    maintest::ScriptedBox box_;
    CLogFile log_;
    vdmain::CErrorPresenter presenter_{strings_, box_, log_};
    vdmain::CNetworkModel model_{api_, host_, presenter_, log_};
    vdkit::CInterrupt interrupt_;
    vdmain::CBusyLock busy_{[] { return nullptr; }, [](std::function<void()>) {}};
    // Owns the command objects that commands_ and listCommands_ refer to, and so must be declared
    // before both.
    maintest::FrameManager manager_{model_, api_, presenter_, log_, busy_};
    vdmain::CManagerFrameCommands& commands_ = manager_.commands;
    maintest::MemoryBarStore bars_;
    vdmain::WindowPlacement placement_;
    listtest::ScriptedListApi listApi_;
    vdmain::CManagerListCommands& listCommands_ = manager_.listCommands;
};

// Which modal dialog a call opened; it is closed again at once.
std::string modalOpenedBy(const std::function<void()>& call) {
    std::string seen;
    QTimer probe;
    probe.setSingleShot(true);
    // A modal dialog runs its own event loop inside call(), and the probe fires there. If call()
    // opens none and runs no loop, the probe is destroyed unfired and the answer stays empty.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (dynamic_cast<vdmain::CConnectStatusDlg*>(dialog)) seen = "connection status";
        else if (dynamic_cast<vdmain::CTargetNetworkDlg*>(dialog)) seen = "target network";
        else if (dynamic_cast<vdmain::CColumnSelectDlg*>(dialog)) seen = "columns";
        else seen = "other";
        // Ends the dialog's loop; without it call() would not return and the test would hang.
        dialog->reject();
    });
    // Must be started before call(), which blocks for as long as a dialog is open.
    probe.start(0);
    call();
    return seen;
}

TEST_F(MainFrame, HasItsBarsPanesAndTheIndicatorAfterTheFirstRefresh) {
    auto f = frame();
    f->refreshViews();
    EXPECT_FALSE(f->menuBar()->actions().isEmpty());
    EXPECT_NE(f->action(vdmain::cmd::kBandOn), nullptr);
    // No panes were built for this frame, yet the splitter already holds two widgets under the
    // names the list and the status view use later.
    EXPECT_EQ(f->splitter()->count(), 2);
    EXPECT_EQ(f->splitter()->widget(0)->objectName(), QStringLiteral("networkList"));
    EXPECT_EQ(f->splitter()->widget(1)->objectName(), QStringLiteral("statusView"));
    // The 2 is the number of networks SetUp scripts.
    EXPECT_EQ(f->indicatorPane()->text(), strings_.text(59144).arg(2));
    // Text option 2: the search button shows only its picture, Add its text beside it.
    auto style = [&](uint32_t command) {
        return qobject_cast<QToolButton*>(f->toolbar()->widgetForAction(f->action(command)))->toolButtonStyle();
    };
    EXPECT_EQ(style(vdmain::cmd::kSearch), Qt::ToolButtonIconOnly);
    EXPECT_EQ(style(vdmain::cmd::kAddProfile), Qt::ToolButtonTextBesideIcon);
}

TEST_F(MainFrame, WithoutThe5GHzSettingTheBandCommandsAreGone) {
    auto f = frame(0);
    EXPECT_EQ(f->action(vdmain::cmd::kBandOn), nullptr);
    EXPECT_EQ(f->action(vdmain::cmd::kBandOff), nullptr);
}

TEST_F(MainFrame, TheToolbarsLayoutIsSavedAndRestored) {
    // Read from a throwaway frame before anything is stored, so these are the built-in buttons
    // whatever they are.
    const std::vector<uint32_t> defaults = [&] { return toolbarLayout(*frame()); }();
    {
        auto f = frame();
        // The 1 is the text option, read back further down. Two commands go in and three entries
        // come out, as the layout gets a 0 between them.
        f->applyCustomized({1, {vdmain::cmd::kSearch, vdmain::cmd::kOptions}});
        EXPECT_EQ(toolbarLayout(*f), (std::vector<uint32_t>{vdmain::cmd::kSearch, 0, vdmain::cmd::kOptions}));
        // Saving is an explicit call, made before the block ends and the first frame is destroyed.
        f->SaveWindowSettings();
    }
    auto again = frame();
    EXPECT_EQ(toolbarLayout(*again), (std::vector<uint32_t>{vdmain::cmd::kSearch, 0, vdmain::cmd::kOptions}));
    EXPECT_EQ(again->textOption(), 1);

    // A damaged value: the default buttons and option 2.
    bars_.binaries["Window/Toolbar"] = {1, 2, 3};
    // The three bytes replace the value saved above, and the frame drops it as a whole: the option
    // is 2 again and not the saved 1.
    auto damaged = frame();
    EXPECT_EQ(toolbarLayout(*damaged), defaults);
    EXPECT_EQ(damaged->textOption(), 2);
}

TEST_F(MainFrame, TheBarsContextMenuLocksAndHidesTheToolbar) {
    auto f = frame();
    // Qt leaves the popup menu to the caller, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(f->createPopupMenu());
    ASSERT_EQ(menu->actions().size(), 2);
    QAction* lock = menu->actions()[0];
    QAction* shown = menu->actions()[1];
    EXPECT_FALSE(lock->isChecked());
    EXPECT_TRUE(shown->isChecked());
    lock->trigger();
    EXPECT_TRUE(f->logic().bandsLocked());
    EXPECT_FALSE(f->toolbar()->isMovable());
    shown->trigger();
    // The frame itself is never shown in this test, so isVisible would be false in any case;
    // isHidden tells whether the bar was hidden explicitly.
    EXPECT_TRUE(f->toolbar()->isHidden());
    // Takes a new menu, so that its check marks come from the frame's state and not from the
    // clicks on the old one.
    menu.reset(f->createPopupMenu());
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    EXPECT_FALSE(menu->actions()[1]->isChecked());
}

TEST_F(MainFrame, WithoutTheHelpFileHelpSaysSo) {
    auto f = frame();
    f->logic().onCommand(vdmain::cmd::kHelp);  // no help file beside the test binary
    ASSERT_EQ(box_.shown.size(), 1u);
    EXPECT_EQ(box_.shown[0].first, strings_.text(CMainFrame::kHelpFailed));
    // Two empty texts would also compare equal, so the text must be proved to exist. Other tests
    // here check their status bar texts for the same reason.
    EXPECT_FALSE(box_.shown[0].first.isEmpty());
}

TEST_F(MainFrame, HiddenBarsAndThePositionGoIntoTheApplicationsPlacement) {
    // 0x04 is the bit for a hidden toolbar. Hiding the status bar adds 0x08, so the value goes
    // from 0x80000007 to 0x8000000F and the high bit and low bits stay as they were.
    placement_.show = 0x80000003 | 0x04;
    auto f = frame();
    EXPECT_TRUE(f->toolbar()->isHidden());
    f->move(40, 30);
    f->logic().onCommand(vdmain::cmd::kViewStatusBar);  // hides it
    f->SaveWindowSettings();
    EXPECT_EQ(placement_.show, 0x80000003u | 0x04 | 0x08);
    // The position is stored as one packed number, so it is unpacked before it is compared.
    EXPECT_EQ(vdkit::unpackWindowPoint(placement_.position), (vdkit::WindowPoint{40, 30}));
}

TEST_F(MainFrame, TheListAndTheStatusViewAreThePanesAndShowTheModel) {
    api_.personal = {maintest::profile("Mine", "two", 1)};
    auto f = listFrame();
    ASSERT_NE(f->networkList(), nullptr);
    EXPECT_EQ(f->splitter()->widget(0), f->networkList());
    EXPECT_EQ(f->splitter()->widget(1), f->statusView());
    EXPECT_EQ(f->splitter()->widget(0)->objectName(), QStringLiteral("networkList"));
    // The profile's row comes first, and network two still has a row of its own beside it.
    EXPECT_EQ(rowNames(*f),
              (QStringList{QStringLiteral("Mine(two)"), QStringLiteral("---(one)"), QStringLiteral("---(two)")}));

    // Focus given to the frame goes to the list.
    f->show();
    // A widget gets the keyboard focus only in the active window, so the frame is shown and
    // activated, and events run before hasFocus is asked.
    QApplication::setActiveWindow(f.get());
    f->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->networkList()->hasFocus());

    // The list's selection is the frame's: with the profile row chosen, connecting is possible.
    EXPECT_FALSE(f->action(vdmain::cmd::kConnect)->isEnabled());
    // Looked up instead of assumed; if no item has a profile, the -1 fails the assertion below.
    int mine = -1;
    for (int i = 0; i < model_.GetItemCount(); ++i)
        if (model_.GetItem(i).profile) mine = i;
    ASSERT_GE(mine, 0);
    ASSERT_NO_FATAL_FAILURE(select(*f, mine));
    EXPECT_TRUE(f->action(vdmain::cmd::kConnect)->isEnabled());
}

// Which command reaches which part: the list's own commands first, the dialogs from the frame.
TEST_F(MainFrame, CommandsRouteToTheListOrOpenTheirDialogs) {
    api_.air = {{0, "one"}};
    api_.personal = {maintest::profile("Mine", "two", 1)};
    auto f = listFrame();
    const int one = [&] {
        // Items without a scan entry are skipped before the name is read. The string_view makes
        // this a comparison of characters and not of addresses.
        for (int i = 0; i < model_.GetItemCount(); ++i)
            if (model_.GetItem(i).scan && std::string_view(model_.GetItem(i).scan->ssid) == "one") return i;
        return -1;
    }();
    ASSERT_GE(one, 0);
    ASSERT_NO_FATAL_FAILURE(select(*f, one));

    struct Case {
        uint32_t command;
        std::string dialog;  // empty: none
        std::function<void()> check;
    };
    // Read before the cases run: the first toggle must differ from it and the second must bring it
    // back. The cases share one frame and build on each other, so their order counts.
    const bool grouped = f->networkList()->logic().groupedView();
    const std::vector<Case> cases{
        {vdmain::cmd::kGroupToggle, "", [&] { EXPECT_NE(f->networkList()->logic().groupedView(), grouped); }},
        {vdmain::cmd::kGroupToggle, "", [&] { EXPECT_EQ(f->networkList()->logic().groupedView(), grouped); }},
        {vdmain::kViewProfiles, "",
         [&] {
             EXPECT_EQ(listCommands_.ViewMode(), vdmain::kViewProfiles);
             EXPECT_EQ(rowNames(*f), QStringList{QStringLiteral("Mine(two)")});
             EXPECT_TRUE(f->action(vdmain::kViewProfiles)->isChecked());
             EXPECT_FALSE(f->action(vdmain::kViewAll)->isChecked());
         }},
        {vdmain::kViewAll, "",
         [&] {
             EXPECT_EQ(rowNames(*f).size(), model_.GetItemCount());
             // The profile view had no row for network one, so it is selected again; the target
             // network case at the end expects that name in the scan call.
             select(*f, one);
         }},
        {vdmain::cmd::kSelectColumns, "columns", [] {}},
        {vdmain::cmd::kConnectionStatus, "connection status",
         [&] { EXPECT_EQ(f->logic().timerStatus(), vdmain::CMonitorState::Status::Idle); }},
        {vdmain::cmd::kTargetNetwork, "target network",
         [&] { EXPECT_EQ(listApi_.calls.back(), "ScanTargetNetwork one"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_NE(f->action(c.command), nullptr);
        // The check below runs after the dialog has closed, so it sees what the command left
        // behind.
        EXPECT_EQ(modalOpenedBy([&] { f->action(c.command)->trigger(); }), c.dialog);
        c.check();
    }
    // The list's row menu reaches the same commands.
    EXPECT_EQ(modalOpenedBy([&] { emit f->networkList()->commandChosen(vdmain::cmd::kTargetNetwork); }),
              "target network");
}

TEST_F(MainFrame, TheStatusPaneShowsItsDetailsWhole) {
    api_.air = {{0, "one"}};
    auto f = listFrame();
    // The widths hold for the frame's default size; the frame must be shown and its events handled
    // before they can be measured.
    f->resize(CMainFrame::kDefaultSize);
    f->show();
    f->refreshViews();
    QCoreApplication::processEvents();
    const vdmain::CNetworkDetailList& details = f->statusView()->details();
    // Keeps the loop from passing on an empty or nearly empty table.
    ASSERT_GT(details.rowCount(), 5);
    for (int row = 0; row < details.rowCount(); ++row)
        for (int column = 0; column < 2; ++column) {
            if (const QTableWidgetItem* item = details.item(row, column)) {
                // Each column must be at least as wide as its text, while the last check limits
                // both together to the viewport, so nothing is cut and nothing has to be scrolled
                // sideways.
                EXPECT_GE(details.columnWidth(column), details.fontMetrics().horizontalAdvance(item->text()))
                    << item->text().toStdString();
            }
        }
    EXPECT_LE(details.columnWidth(0) + details.columnWidth(1), details.viewport()->width());
}

TEST_F(MainFrame, ASearchEndsWithTheCountOfNetworksInTheStatusBar) {
    auto f = listFrame();
    f->startSearch(0, false);
    // The 2 is again SetUp's two networks. This call, with false, ends in text 3000; the one
    // below, with true and network one on the air, ends in text 3001.
    EXPECT_EQ(f->messagePane()->text(), vdkit::formatText(strings_.text(3000), 2));
    EXPECT_FALSE(strings_.text(3000).isEmpty());
    api_.air = {{0, "one"}};
    f->startSearch(0, true);
    EXPECT_EQ(f->messagePane()->text(), vdkit::formatText(strings_.text(3001), 2));
}

TEST_F(MainFrame, AProfileMadeForAnOpenNetworkIsNamedInTheStatusBar) {
    auto f = listFrame();
    f->networkList()->selectRow(f->networkList()->listModel().rowOfModelIndex(0));
    ASSERT_EQ(f->selectedIndex(), 0);
    // Queued before the command, because the questions are asked while it runs and are answered in
    // this order.
    box_.answers = {vdmain::mb::kIdYes, vdmain::mb::kIdNo};  // make one; not manual
    f->logic().onCommand(vdmain::cmd::kAddProfile);
    ASSERT_EQ(manager_.conn.stored.size(), 1u);
    // The stored profile takes the network's name, which also shows that model index 0 was network
    // one.
    EXPECT_STREQ(manager_.conn.stored[0].name, "one");
    EXPECT_EQ(f->messagePane()->text(), vdkit::formatText(strings_.text(3006), QStringLiteral("one")));
    EXPECT_FALSE(strings_.text(3006).isEmpty());
}

// The band commands follow the adapter's mask and mode as the list reads them.
TEST_F(MainFrame, TheBandCommandsFollowTheListsBandMode) {
    // The adapter supports 0x001 besides the current 0x110, so there is something to switch on and
    // nothing to switch off.
    listApi_.supported = 0x111;
    listApi_.current = 0x110;  // b and g
    auto f = listFrame();
    EXPECT_TRUE(f->action(vdmain::cmd::kBandOn)->isEnabled());
    EXPECT_FALSE(f->action(vdmain::cmd::kBandOff)->isEnabled());
    // Without 0x001 nothing is left to switch on. The fake changes behind the frame's back, so the
    // bands are read again and then the actions updated.
    listApi_.supported = 0x110;
    f->rereadBands();
    f->updateCommands();
    EXPECT_FALSE(f->action(vdmain::cmd::kBandOn)->isEnabled());
}

// Choosing an adapter from its menu deletes the rows, and with them the selection, before the
// views are built again for that adapter.
TEST_F(MainFrame, ChoosingAnAdapterEmptiesTheListBeforeTheViewsAreRebuilt) {
    api_.personal = {maintest::profile("Mine", "two", 1)};
    auto f = listFrame();
    // Something must be selected first, or the -1 at the end would prove nothing.
    ASSERT_NO_FATAL_FAILURE(select(*f, 0));
    vdmain::CListModel& rows = f->networkList()->listModel();
    const int shown = rows.rowCount();
    ASSERT_GT(shown, 0);
    std::vector<int> rowsAtReset;
    // Notes the row count at each reset, so the order of emptying and refilling can be compared
    // afterwards.
    QObject::connect(&rows, &QAbstractItemModel::modelReset, [&] { rowsAtReset.push_back(rows.rowCount()); });
    manager_.conn.adapters = {maintest::kAdapter, "{0A0B0C0D-0000-4000-8000-00000000BEEF}"};
    // Adapter commands count from kAdapterFirst, so + 1 picks the second name in the list above.
    f->onCommand(vdmain::cmd::kAdapterFirst + 1);
    ASSERT_STREQ(model_.GetAdapterId().name, "{0A0B0C0D-0000-4000-8000-00000000BEEF}");
    // One reset with no rows, then one with the former count, since the scripted adapter answers
    // the same for both names.
    EXPECT_EQ(rowsAtReset, (std::vector<int>{0, shown}));
    EXPECT_EQ(f->selectedIndex(), -1);
}

// The end of a connect wait names the network in the status bar: linked or not.
TEST_F(MainFrame, AConnectEndsWithTheNetworkNamedLinkedOrNot) {
    api_.personal = {maintest::profile("Mine", "two", 1)};
    auto f = listFrame();
    int mine = -1;
    for (int i = 0; i < model_.GetItemCount(); ++i)
        if (model_.GetItem(i).profile) mine = i;
    ASSERT_GE(mine, 0);
    struct Case {
        std::vector<maintest::Air> air;
        uint32_t text;
    };
    // With network two on the air the wait ends in text 3011; with nothing there it ends in 3009.
    const Case cases[] = {{{{0, "two"}}, 3011}, {{}, 3009}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Replaced in each round, so the link from the first one does not last into the second.
        api_.air = c.air;
        f->startConnect(mine, false);
        QCoreApplication::processEvents();
        EXPECT_FALSE(strings_.text(c.text).isEmpty());
        // The text names the profile, Mine, and not its network, two.
        EXPECT_EQ(f->messagePane()->text(), vdkit::formatText(strings_.text(c.text), QStringLiteral("Mine")));
    }
}

}  // namespace
