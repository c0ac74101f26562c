// The frame's window on a scripted adapter: its bars from the package, the 5 GHz items, the
// toolbar's layout saved and restored (and the defaults after damage), the customised layout.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/kit/resource_package.h"
#include "app/main/busy_section.h"
#include "app/main/interrupt.h"
#include "app/main/main_frame.h"
#include "app/main/program_host.h"
#include "tests/main/bar_store_fake.h"
#include "tests/main/model_fakes.h"
#include "tests/support/machine.h"

namespace {

using vdmain::CMainFrame;
using vdmain::ToolbarState;

class MainFrame : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(package_.isOpen());
        api_.networks = {maintest::entry("one", 0), maintest::entry("two", 1)};
        model_.SelectAdapter(maintest::kAdapter, false);
    }
    std::unique_ptr<CMainFrame> frame(uint32_t disable5G = 1) {
        auto f = std::make_unique<CMainFrame>(vdmain::FrameParts{
            package_, model_, commands_, busy_, presenter_, log_, interrupt_, bars_, placement_, {0, 0}, disable5G});
        f->LoadWindowSettings();
        return f;
    }
    std::vector<uint32_t> toolbarLayout(CMainFrame& f) { return f.toolbarState().commands; }

    vdkit::ResourcePackage package_{QStringLiteral(VDTEST_PROGRAM_DIR "/VdlanRes.rcc")};
    maintest::ScriptedApi api_;
    maintest::FakeHost host_;
    vdmain::CResourceStrings strings_{package_};
    maintest::ScriptedBox box_;
    CLogFile log_;
    vdmain::CErrorPresenter presenter_{strings_, box_, log_};
    vdmain::CNetworkModel model_{api_, host_, presenter_, log_};
    vdmain::CModelFrameCommands commands_{model_};
    vdmain::CInterrupt interrupt_;
    vdmain::CBusyLock busy_{[] { return nullptr; }, [](std::function<void()>) {}};
    maintest::MemoryBarStore bars_;
    vdmain::WindowPlacement placement_;
};

TEST_F(MainFrame, HasItsBarsPanesAndTheIndicatorAfterTheFirstRefresh) {
    auto f = frame();
    f->refreshViews();
    EXPECT_FALSE(f->menuBar()->actions().isEmpty());
    EXPECT_NE(f->action(vdmain::cmd::kBandOn), nullptr);
    EXPECT_EQ(f->splitter()->count(), 2);
    EXPECT_EQ(f->splitter()->widget(0)->objectName(), QStringLiteral("networkList"));
    EXPECT_EQ(f->splitter()->widget(1)->objectName(), QStringLiteral("statusView"));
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
    const std::vector<uint32_t> defaults = [&] { return toolbarLayout(*frame()); }();
    {
        auto f = frame();
        f->applyCustomized({1, {vdmain::cmd::kSearch, vdmain::cmd::kOptions}});
        EXPECT_EQ(toolbarLayout(*f), (std::vector<uint32_t>{vdmain::cmd::kSearch, 0, vdmain::cmd::kOptions}));
        f->SaveWindowSettings();
    }
    auto again = frame();
    EXPECT_EQ(toolbarLayout(*again), (std::vector<uint32_t>{vdmain::cmd::kSearch, 0, vdmain::cmd::kOptions}));
    EXPECT_EQ(again->textOption(), 1);

    // A damaged value: the default buttons and option 2.
    bars_.binaries["Window/Toolbar"] = {1, 2, 3};
    auto damaged = frame();
    EXPECT_EQ(toolbarLayout(*damaged), defaults);
    EXPECT_EQ(damaged->textOption(), 2);
}

TEST_F(MainFrame, TheBarsContextMenuLocksAndHidesTheToolbar) {
    auto f = frame();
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
    EXPECT_TRUE(f->toolbar()->isHidden());
    menu.reset(f->createPopupMenu());
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    EXPECT_FALSE(menu->actions()[1]->isChecked());
}

TEST_F(MainFrame, WithoutTheHelpFileHelpSaysSo) {
    auto f = frame();
    f->logic().onCommand(vdmain::cmd::kHelp);  // no help file beside the test binary
    ASSERT_EQ(box_.shown.size(), 1u);
    EXPECT_EQ(box_.shown[0].first, strings_.text(CMainFrame::kHelpFailed));
    EXPECT_FALSE(box_.shown[0].first.isEmpty());
}

TEST_F(MainFrame, HiddenBarsAndThePositionGoIntoTheApplicationsPlacement) {
    placement_.show = 0x80000003 | 0x04;
    auto f = frame();
    EXPECT_TRUE(f->toolbar()->isHidden());
    f->move(40, 30);
    f->logic().onCommand(vdmain::cmd::kViewStatusBar);  // hides it
    f->SaveWindowSettings();
    EXPECT_EQ(placement_.show, 0x80000003u | 0x04 | 0x08);
    EXPECT_EQ(vdkit::unpackWindowPoint(placement_.position), (vdkit::WindowPoint{40, 30}));
}

}  // namespace
