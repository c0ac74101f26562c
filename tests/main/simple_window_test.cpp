// The simple-mode window offscreen over the scripted library: the arrows, the window's mask with
// and without its bar and panel, Escape, the mouse wheel, the panel's texts, the held arrow.
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <deque>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "app/kit/interrupt.h"
#include "app/kit/resource_package.h"
#include "app/main/simple_window.h"
#include "app/main/status_view.h"
#include "tests/list/list_fakes.h"
#include "tests/main/manager_fakes.h"
#include "tests/support/machine.h"

namespace {

using namespace vdmain;
using maintest::entry;
using maintest::profile;

// The window needs a settings object to refer to; these tests ask nothing of it, so both calls are
// empty.
struct NoSettings final : ISimpleSettings {
    void RunOptions() override {}
    void StartupPassword() override {}
};

// Each test gets a fresh window over a scripted library with five networks, of which only Home has
// a stored profile. The window is built from references to the other members, so it is declared
// last and must go first. A test that changes the script afterwards has to call Refresh() or
// CheckAdapter() on the model before the change counts.
class SimpleWindow : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(package_.isOpen());
        rig_.api.networks = {entry("Home", 1, 0, -55), entry("Cafe", 0, 0, -60), entry("Office", 1, 0, -70),
                             entry("Lab", 1, 0, -75), entry("Zoo", 0, 0, -80)};
        rig_.api.personal = {profile("Home", "Home", 6)};
        rig_.strings.table = {{410, "Searching..."}, {411, "Not connected."}, {4101, "Your connection"}};
        parts_.conn.adapters = {maintest::kAdapter};
        // The networks, the profile, the texts and the adapter are all scripted before the start,
        // so the window is built over a model that already has them.
        rig_.start();
        window_ = std::make_unique<CSimpleModeDlg>(SimpleWindowParts{package_,
                                                                     rig_.model,
                                                                     rig_.api,
                                                                     parts_.manager(),
                                                                     listApi_,
                                                                     settings_,
                                                                     rig_.presenter,
                                                                     parts_.busy,
                                                                     interrupt_,
                                                                     rig_.log,
                                                                     0,
                                                                     0,
                                                                     {},
                                                                     {}});
        window_->logic().BuildNetworkOrder();
        window_->show();
        window_->logic().LayoutWheel(true);
    }
    void TearDown() override {
        // The window is shut down and destroyed here, while the model, the manager parts and the
        // package it refers to still exist.
        window_->shutdown(false);
        window_.reset();
        MachineTest::TearDown();
    }
    // False for a control that is hidden and also for an id the window doesn't have, so a false
    // result alone doesn't prove that the control exists.
    bool shown(int id) const { return window_->control(id) && window_->control(id)->isVisible(); }

    vdkit::ResourcePackage package_{QStringLiteral(VDTEST_PROGRAM_DIR "/VdlanRes.rcc")};
    maintest::ModelRig rig_;
    maintest::ManagerParts parts_{rig_};
    listtest::ScriptedListApi listApi_;
    NoSettings settings_;
    vdkit::CInterrupt interrupt_;
    std::unique_ptr<CSimpleModeDlg> window_;
};

// Three symbols over five networks leave the first positions 0, 1 and 2. At 0 only control 1003 is
// visible. At 2 the symbols reach the last network (2 + 3 = 5) and only control 1007 is, and a
// click on it goes back to 1.
TEST_F(SimpleWindow, TheArrowsFollowTheFirstPosition) {
    EXPECT_TRUE(shown(1003));
    EXPECT_FALSE(shown(1007));
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(window_->symbol(k)->isVisible());
    EXPECT_EQ(window_->symbol(0)->pos(), QPoint(116, 79));
    window_->logic().setFirst(2);
    window_->logic().LayoutWheel(true);
    EXPECT_FALSE(shown(1003));
    EXPECT_TRUE(shown(1007));
    QTest::mouseClick(window_->control(1003), Qt::LeftButton);  // hidden: nothing turns
    EXPECT_EQ(window_->logic().first(), 2);
    QTest::mouseClick(window_->control(1007), Qt::LeftButton, {}, {30, 20});
    EXPECT_EQ(window_->logic().first(), 1);
}

// The points are picked against the sizes. (200, 450) lies below the bare window's height of 431
// but inside the 469 it has with the bar. (500, 100) lies right of the width of 406 but inside the
// 631 it has with the panel.
TEST_F(SimpleWindow, TheMaskCoversTheBarAndThePanelOnlyWhenShown) {
    EXPECT_EQ(window_->size(), QSize(406, 431));
    EXPECT_FALSE(window_->mask().contains(QPoint(200, 450)));
    EXPECT_FALSE(window_->mask().contains(QPoint(500, 100)));
    QTest::mouseClick(window_->control(1001), Qt::LeftButton);
    EXPECT_TRUE(window_->buttonBar()->isVisible());
    EXPECT_TRUE(window_->mask().contains(QPoint(200, 450)));
    window_->logic().ShowInfoPanel(-1, true);
    EXPECT_EQ(window_->size(), QSize(631, 469));
    EXPECT_TRUE(window_->mask().contains(QPoint(500, 100)));
    QTest::mouseClick(window_->infoPanel()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(window_->infoPanel()->isVisible());
    EXPECT_FALSE(window_->mask().contains(QPoint(500, 100)));
    // Closing the panel gives back only the width. The bar is still open, so the height stays at
    // 469.
    EXPECT_EQ(window_->size(), QSize(406, 469));
}

// A QDialog by default rejects on Escape, which would emit finished() with 0. Here the key must
// emit nothing, and the close control ends the dialog with 2, which is neither of Qt's own
// Rejected (0) and Accepted (1).
TEST_F(SimpleWindow, EscapeLeavesTheWindowOpenAndCloseEndsItWithTwo) {
    QSignalSpy finished(window_.get(), &QDialog::finished);
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(finished.isEmpty());
    QTest::mouseClick(window_->control(1000), Qt::LeftButton);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toInt(), 2);
}

TEST_F(SimpleWindow, TheMouseWheelTurnsByOnePosition) {
    QWheelEvent forward(QPointF(200, 200), window_->mapToGlobal(QPointF(200, 200)), {}, {0, 120}, Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent() delivers at once and doesn't take ownership, so the event can live on the stack
    // and the new position can be read on the next line.
    QCoreApplication::sendEvent(window_.get(), &forward);
    EXPECT_EQ(window_->logic().first(), 1);
    QWheelEvent back(QPointF(200, 200), window_->mapToGlobal(QPointF(200, 200)), {}, {0, -120}, Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window_.get(), &back);
    EXPECT_EQ(window_->logic().first(), 0);
}

// The panel is filled directly, without being opened through the window's logic. The checks
// therefore use isHidden(), which tells whether the child itself was hidden; isVisible() is also
// false for a child whose parent isn't on screen.
TEST_F(SimpleWindow, ThePanelShowsItsMessagesAndANetworkWithItsDetails) {
    CNetworkInfoPanel& panel = *window_->infoPanel();
    panel.ShowNetwork(-1, true);
    EXPECT_EQ(panel.title()->text(), "Your connection");
    EXPECT_EQ(panel.message()->text(), "Not connected.");
    EXPECT_TRUE(panel.details()->isHidden());
    panel.ShowMessage(410, 0);
    EXPECT_EQ(panel.title()->text(), "");
    EXPECT_EQ(panel.message()->text(), "Searching...");
    EXPECT_TRUE(panel.modeIcon()->isHidden());
    panel.ShowNetwork(0, false);
    EXPECT_EQ(panel.title()->text(), "Home");
    EXPECT_TRUE(panel.message()->isHidden());
    EXPECT_FALSE(panel.details()->isHidden());
    EXPECT_FALSE(panel.modeIcon()->isHidden());
    // Home was scripted with -55, which gives five bars.
    EXPECT_EQ(panel.signalBars(), 5);
    // A stored profile out of range: no signal.
    rig_.api.personal.push_back(profile("Away", "Away", 6));
    rig_.model.Refresh();
    // The new profile has no network of that name in the script and is expected as the last item.
    // The two asserts confirm the name and the missing scan entry before the panel is judged by
    // it.
    const int away = rig_.model.GetItemCount() - 1;
    ASSERT_EQ(rig_.model.GetItem(away).GetName(), "Away");
    ASSERT_FALSE(rig_.model.GetItem(away).scan);
    panel.ShowNetwork(away, false);
    EXPECT_EQ(panel.title()->text(), "Away");
    EXPECT_EQ(panel.signalBars(), 0);
}

TEST_F(SimpleWindow, ThePanelsDetailsShowEveryLabelAndValueWhole) {
    rig_.strings.table.insert({{184, "Profile name"}, {185, "Network name (SSID)"}, {192, "Access point (BSSID)"}});
    const uint8_t bssid[6] = {0xDE, 0xAD, 0xBE, 0xEF, 0xCA, 0xFE};
    std::copy(std::begin(bssid), std::end(bssid), rig_.api.networks[0].band[0].bssid);
    // The address was written into the scripted library only; the refresh carries it into the
    // model before the panel is filled.
    rig_.model.Refresh();
    CNetworkInfoPanel& panel = *window_->infoPanel();
    panel.ShowNetwork(0, false);
    const CNetworkDetailList& list = *panel.details();
    // Without a minimum of rows, the loop below would pass on an empty list.
    ASSERT_GE(list.rowCount(), 4);
    // Both columns together must fit the viewport, so no value is pushed out of sight to the
    // right.
    EXPECT_LE(list.columnWidth(0) + list.columnWidth(1), list.maximumViewportSize().width());
    for (int r = 0; r < list.rowCount(); ++r)
        for (int c = 0; c < 2; ++c) {
            const QTableWidgetItem& cell = *list.item(r, c);
            // The text's width is measured in the cell's own font and must be strictly smaller
            // than the column. On failure the cell's text is printed to tell which one is too
            // wide.
            EXPECT_LT(QFontMetrics(cell.font()).horizontalAdvance(cell.text()), list.columnWidth(c))
                << cell.text().toStdString();
        }
}

TEST_F(SimpleWindow, AHeldArrowRepeatsAfter500MsThenEvery200Ms) {
    window_->logic().setFirst(2);
    window_->logic().LayoutWheel(true);
    auto* back = static_cast<CRepeatButton*>(window_->control(1007));
    int repeats = 0;
    // The counter replaces the handler the button had, so the ticks below are only counted and
    // don't turn the wheel.
    back->onRepeat = [&repeats] { ++repeats; };
    QTimer& timer = back->repeatTimer();
    QTest::mousePress(back, Qt::LeftButton, {}, {30, 20});
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 500);
    for (int tick = 1; tick <= 2; ++tick) {
        // The tick is called by hand, so the test checks the intervals without waiting for them:
        // 500 after the press, 200 from the first tick on.
        back->tick();
        EXPECT_EQ(timer.interval(), 200);
        EXPECT_EQ(repeats, tick);
    }
    QTest::mouseRelease(back, Qt::LeftButton, {}, {30, 20});
    EXPECT_FALSE(timer.isActive());
    // Both repeats went to the counter, so the step from 2 to 1 comes from the release alone.
    EXPECT_EQ(window_->logic().first(), 1);  // the click on release
}

TEST_F(SimpleWindow, WithoutAnAdapterTheRadioButtonIsOffAndTheOwnPcSaysSo) {
    rig_.strings.table[1125] = "No adapter";
    rig_.api.present = 0;
    // The missing adapter is known to the model only after this check. The bar is opened
    // afterwards, so its button is tested in the state it opens with.
    rig_.model.CheckAdapter();
    window_->logic().ShowButtonBar(true);
    EXPECT_FALSE(window_->buttonBar()->button(1010)->isEnabled());
    EXPECT_EQ(window_->mySymbol()->toolTip(), "No adapter");
}

}  // namespace
