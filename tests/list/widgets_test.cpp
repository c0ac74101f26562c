// The list's widgets offscreen over the scripted library: the network list's lines, columns and
// header, what its model tells the view, the double-click, the status pane and the two dialogs.
#include <algorithm>

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/kit/resource_package.h"
#include "app/main/column_select_dialog.h"
#include "app/main/connection_status_dialog.h"
#include "app/main/main_list.h"
#include "app/main/status_view.h"
#include "app/main/target_network_dialog.h"
#include "common/status_codes.h"
#include "tests/list/list_fakes.h"
#include "tests/support/machine.h"

namespace {

using namespace vdmain;
using listtest::storedProfile;
using maintest::entry;

// Drives the list, status pane and dialog widgets over the scripted library and checks what they
// show and which commands they send. A fixture fills the fake library and starts the model; a test
// then changes the library, refreshes or clicks, and reads the result from the item model, the
// header, a signal spy or the pixels of a grabbed viewport. The functions that work out column
// choices and status pictures are tested without the fixture. The resource package is opened on
// the first call and shared by every later one.
const vdkit::ResourcePackage& package() {
    static const vdkit::ResourcePackage p(QStringLiteral(VDTEST_PROGRAM_DIR "/VdlanRes.rcc"));
    return p;
}

// Harbour and Quayside have no profile, Meridian is linked and stored as profile 11, and Attic is
// stored as 12 but not in range. The row numbers and texts expected in the tests rest on these
// four.
class ListWindows : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(package().isOpen());
        auto& api = rig_.model.api;
        api.networks = {entry("Harbour", 0, 0, -70), entry("Meridian", 1, 0, -58), entry("Quayside", 1, 0, -45)};
        api.personal = {storedProfile("Meridian", "Meridian", 6, 11), storedProfile("Attic", "Attic", 6, 12)};
        api.air = {{0, "Meridian"}};
        rig_.model.start();
    }
    vdmain::ListWidgets services() {
        return {rig_.model.model, rig_.model.api, rig_.api, rig_.commands, rig_.strings, package(), rig_.model.log};
    }
    // Reads the display texts from top to bottom, title lines included, so one comparison checks
    // both contents and row order.
    static QStringList column(const QAbstractItemModel& m, int c) {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r) out << m.index(r, c).data().toString();
        return out;
    }

    listtest::ListRig rig_;
};

TEST_F(ListWindows, FreshListShowsGroupsAndTheSummaryColumns) {
    CMainList list(services());
    list.resize(800, 400);
    list.Refresh();
    const CListModel& m = list.listModel();
    ASSERT_EQ(m.columnCount(), 6);  // 0 to 5; the summary BSSID is not chosen
    for (int p = 0; p < 6; ++p) EXPECT_EQ(m.logicalOf(p), p);
    // Four networks make seven lines: titles at rows 0, 2 and 4, with Meridian at 1, Attic at 3
    // and Harbour and Quayside at 5 and 6. The star marks the linked one.
    EXPECT_EQ(column(m, 0), (QStringList{"s1123", "*", "s1120", " ", "s1122", " ", " "}));
    EXPECT_EQ(column(m, kColName),
              (QStringList{"", "Meridian(Meridian)", "", "Attic(Attic)", "", "---(Harbour)", "---(Quayside)"}));
    EXPECT_EQ(list.columnSpan(0, 0), 6);  // the group's title line
    EXPECT_EQ(list.rowHeight(1), 32);
    // Kind while grouped: no mark; signal: flat and marked.
    list.ClickColumn(kColKind);
    EXPECT_FALSE(list.header().isSortIndicatorShown());
    list.ClickColumn(kColSignal);
    EXPECT_TRUE(list.header().isSortIndicatorShown());
    EXPECT_EQ(list.header().sortIndicatorSection(), 4);
    // Sorting by signal drops the three title lines. The strongest comes first, and Attic, which
    // has no reading, comes last with an empty cell.
    EXPECT_EQ(column(m, kColSignal), (QStringList{"-45", "-58", "-70", ""}));
}

TEST_F(ListWindows, PerBandLayoutOfAnAdapterWithoutA) {
    // This mask leaves out logical columns 7 to 9, so position 4 holds column 10, and positions
    // and logical numbers differ from there on.
    rig_.api.supported = 0x110;
    listtest::MapSettings key;
    key.values["Mode"] = 0;
    CMainList list(services());
    list.logic().LoadSettings(key);
    list.RebuildColumns();
    std::vector<int> logical;
    for (int p = 0; p < list.listModel().columnCount(); ++p) logical.push_back(list.listModel().logicalOf(p));
    EXPECT_EQ(logical, (std::vector<int>{0, 1, 2, 3, 10, 11, 12, 13, 14, 15}));
    // The title may need more than the default of 50, and then the title wins.
    EXPECT_EQ(list.columnWidth(4), std::max(50, list.header().titleWidth(4)));  // a default width
    // Indexed by logical number, not position: column 7 is not shown and is reported as 0xFFFF.
    EXPECT_EQ(list.GetColumnWidths()[7], 0xFFFF);
}

TEST_F(ListWindows, TheModelTellsOnlyWhatChanged) {
    CMainList list(services());
    list.Refresh();
    // Watched only after the first Refresh(), whose own changes would otherwise be counted.
    QSignalSpy changed(&list.listModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&list.listModel(), &QAbstractItemModel::modelReset);
    list.Refresh();  // nothing changed
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(reset.count(), 0);

    const SIGNAL_RECORD record{-52, 2, 0};
    // The linked network is at row 1, under its title. A new reading must touch just its signal
    // cell; a model reset would also clear the view's selection.
    list.UpdateRowSignal(&record);
    ASSERT_EQ(changed.count(), 1);
    const auto from = changed[0][0].value<QModelIndex>(), to = changed[0][1].value<QModelIndex>();
    EXPECT_EQ(from.row(), 1);
    EXPECT_EQ(to.row(), 1);
    EXPECT_EQ(from.column(), 4);
    EXPECT_EQ(to.column(), 4);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Qt::DisplayRole});
    EXPECT_EQ(reset.count(), 0);

    // Another network in range: the lines differ, the view starts over.
    rig_.model.api.networks.push_back(entry("Driftwood", 0));
    list.Refresh();
    EXPECT_EQ(reset.count(), 1);
}

TEST_F(ListWindows, DoubleClickConnectsTheRow) {
    CMainList list(services());
    list.resize(800, 400);
    list.show();
    list.Refresh();
    const int attic = list.listModel().rowOfModelIndex(rig_.model.model.FindItemByProfileId(12));
    ASSERT_GT(attic, 0);
    // Item views take mouse events on their viewport, and the click point comes from visualRect(),
    // so the list is sized, shown and filled first.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.listModel().index(attic, 1)).center());
    EXPECT_EQ(rig_.commands.calls.back(), "ConnectSelected");
    // The command names no row, so the double-click must also have moved the selection to Attic,
    // profile 12.
    EXPECT_EQ(list.GetSelectedProfileId(), 12u);
    rig_.commands.calls.clear();
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.listModel().index(0, 1)).center());
    EXPECT_TRUE(rig_.commands.calls.empty());  // a group's title line
}

TEST_F(ListWindows, StatusPaneShowsTheLinkedNetwork) {
    CStatusView view({rig_.model.model, rig_.api, rig_.strings, package(), rig_.model.log});
    // The constructor already fills the pane; no Refresh() has been called yet.
    EXPECT_TRUE(view.pictures().linkVisible);
    EXPECT_EQ(view.pictures().state, 4);   // the address is usable
    EXPECT_EQ(view.pictures().signal, 4);  // -65 dBm
    EXPECT_EQ(view.details().rowCount(), 12);
    EXPECT_EQ(view.details().item(1, 1)->text(), "Meridian");

    rig_.model.api.air.clear();
    // The pane takes the link from the model, so the model is refreshed first.
    rig_.model.model.Refresh();
    view.Refresh();
    EXPECT_FALSE(view.pictures().linkVisible);
    EXPECT_EQ(view.pictures().state, int(AdaptorStatus::LinkOff));
    EXPECT_EQ(view.details().rowCount(), 0);
}

TEST(StatusPictures, StateModeAndSignal) {
    StatusPictures p = statusPictures(AdaptorStatus::LinkOn, 1);
    EXPECT_EQ(p, (StatusPictures{4, 0, 0, true}));
    const SIGNAL_RECORD weak{-75, 1, 2};
    // The reading sets the third number to 2 and lowers the first, the state, from 4 to 3; passing
    // null undoes both.
    takeSignal(p, AdaptorStatus::LinkOn, &weak);
    EXPECT_EQ(p, (StatusPictures{3, 0, 2, true}));
    takeSignal(p, AdaptorStatus::LinkOn, nullptr);
    EXPECT_EQ(p, (StatusPictures{4, 0, 0, true}));
    p = statusPictures(AdaptorStatus::WaveOff, 0);
    // Without a link a reading has no effect: the state ends as 1, not as the 3 that the same
    // record gave above.
    takeSignal(p, AdaptorStatus::WaveOff, &weak);
    EXPECT_EQ(p.state, 1);
    EXPECT_FALSE(p.linkVisible);
}

TEST_F(ListWindows, ConnectionStatusDialogRowsAndMessage) {
    rig_.api.details = CONNECTION_DETAILS{};
    rig_.api.details.rssi = -60;
    CConnectStatus status(rig_.model.model, rig_.api, rig_.strings, rig_.model.log, rig_.model.presenter, rig_.busy);
    CConnectStatusDlg dialog(status, rig_.strings, package(), 2000);
    ASSERT_FALSE(dialog.Failed());
    EXPECT_TRUE(dialog.timer().isActive());
    // isHidden() is used because the dialog is never shown: isVisible() would be false for the
    // list and the message alike.
    EXPECT_TRUE(dialog.message()->isHidden());
    EXPECT_GT(dialog.list()->topLevelItemCount(), 5);
    rig_.api.detailsResult = vdlan::kErrNotLinked;
    // Called directly instead of waiting for the timer. A missing link swaps the list for the
    // message.
    dialog.RefreshNow();
    EXPECT_TRUE(dialog.list()->isHidden());
    EXPECT_FALSE(dialog.message()->isHidden());

    rig_.api.detailsResult = vdlan::kErrNoAdapter;
    // With no adapter at construction the dialog reports Failed() and its timer stays stopped, so
    // nothing goes on polling for it.
    CConnectStatus failing(rig_.model.model, rig_.api, rig_.strings, rig_.model.log, rig_.model.presenter, rig_.busy);
    CConnectStatusDlg closed(failing, rig_.strings, package(), 2000);
    EXPECT_TRUE(closed.Failed());
    EXPECT_FALSE(closed.timer().isActive());
}

TEST_F(ListWindows, TargetDialogListsAndSortsTheAccessPoints) {
    auto ap = [](int32_t rssi, uint8_t last) {
        NETWORK_ENTRY e = entry("Meridian", 1, 0, rssi);
        e.band[0].bssid[5] = last;
        return e;
    };
    rig_.api.target = {ap(-80, 1), ap(-50, 2), ap(-65, 3)};
    CTargetNetworkDlg dialog(rig_.model.model, rig_.api, rig_.strings, package(), rig_.model.log);
    dialog.Open("Meridian");
    EXPECT_EQ(dialog.list().rowCount(), 3);
    dialog.list().ClickColumn(kTargetSignal);
    EXPECT_EQ(column(*dialog.list().model(), kTargetSignal), (QStringList{"-50", "-65", "-80"}));
    EXPECT_TRUE(dialog.list().header().isSortIndicatorShown());
}

}  // namespace

namespace {

using namespace vdmain;

TEST(ColumnChoices, WhatEachLayoutOffers) {
    const listtest::ListStrings strings;
    const ColumnSettings fresh = defaultColumnSettings();
    std::vector<ColumnChoice> summary = columnChoices(fresh, false, kAllBands, strings);
    ASSERT_EQ(summary.size(), 7u);
    // The values are logical number, title, ticked and changeable: the name is ticked and locked,
    // the summary BSSID unticked and free.
    EXPECT_EQ(summary[1], (ColumnChoice{1, "s271", true, false}));  // the name stays
    EXPECT_EQ(summary[6], (ColumnChoice{6, "s276", false, true}));

    const std::vector<ColumnChoice> perBand = columnChoices(fresh, true, 0x110, strings);
    std::vector<int> logical;
    for (const ColumnChoice& c : perBand) logical.push_back(c.logical);
    EXPECT_EQ(logical, (std::vector<int>{0, 1, 2, 3, 10, 11, 12, 13, 14, 15}));
    // Position 4 is logical column 10; its title joins two strings, the second in brackets, where
    // the summary titles have one.
    EXPECT_EQ(perBand[4].title, "s274(s187)");

    // Unticking the summary BSSID leaves the per-band columns as they were chosen.
    ColumnSettings s = fresh;
    s.chosen[12] = false;
    summary[6].checked = true;
    summary[2].checked = false;
    // Ticks are written back for the offered columns: 6 becomes shown and 2 hidden. Column 12
    // belongs to the other layout, so its false comes through from s.
    const ColumnSettings applied = applyColumnChoices(s, false, summary);
    EXPECT_EQ(applied.mode, kModeSummary);
    EXPECT_TRUE(applied.chosen[6]);
    EXPECT_FALSE(applied.chosen[2]);
    EXPECT_FALSE(applied.chosen[12]);
}

TEST(ColumnChooser, SwitchingTheLayoutDropsUnsavedTicks) {
    const listtest::ListStrings strings;
    CColumnSelectDlg dialog(defaultColumnSettings(), kAllBands, strings, package());
    ASSERT_FALSE(dialog.layoutBox()->isChecked());
    ASSERT_EQ(dialog.list()->count(), 7);
    EXPECT_FALSE(dialog.list()->item(1)->flags() & Qt::ItemIsEnabled);
    dialog.list()->item(6)->setCheckState(Qt::Checked);
    dialog.layoutBox()->setChecked(true);
    // Four common columns and three for each of three bands make 13; the summary layout has the
    // same four and three of its own.
    EXPECT_EQ(dialog.list()->count(), 13);
    dialog.layoutBox()->setChecked(false);
    EXPECT_EQ(dialog.list()->item(6)->checkState(), Qt::Unchecked);

    dialog.layoutBox()->setChecked(true);
    // The index is a position in the list: columns 0 to 3 come first, then 7 and 8, so item 5 is
    // logical column 8.
    dialog.list()->item(5)->setCheckState(Qt::Unchecked);  // 802.11a channel
    const ColumnSettings chosen = dialog.result();
    EXPECT_EQ(chosen.mode, 0u);
    EXPECT_FALSE(chosen.chosen[8]);
    EXPECT_FALSE(chosen.chosen[6]);  // not listed: kept
}

}  // namespace

TEST_F(ListWindows, ChosenColumnsAreShownWithTheirWidths) {
    CMainList list(services());
    list.Refresh();
    list.setColumnWidth(1, 230);
    ColumnSettings chosen = list.logic().columns();
    chosen.chosen[6] = true;
    chosen.chosen[2] = false;
    list.ApplyColumnChoice(chosen);
    std::vector<int> logical;
    for (int p = 0; p < list.listModel().columnCount(); ++p) logical.push_back(list.listModel().logicalOf(p));
    // With 2 hidden and 6 added, position 5 now holds column 6, while the name keeps position 1
    // and the width set by hand.
    EXPECT_EQ(logical, (std::vector<int>{0, 1, 3, 4, 5, 6}));
    EXPECT_EQ(list.columnWidth(1), 230);
    EXPECT_GE(list.columnWidth(5), 120);  // a newly shown column at its default
    EXPECT_EQ(list.listModel().rowCount(), 7);
}

TEST_F(ListWindows, EmptyModelKeepsTheColumnsAndWithoutBackgroundNothingIsSkinned) {
    rig_.model.api.networks.clear();
    rig_.model.api.personal.clear();
    rig_.model.api.air.clear();
    CMainList list(services());
    // SetUp() has already started the model with networks, so the list only comes out empty if
    // building and refreshing it reads the library again.
    list.Refresh();
    EXPECT_EQ(list.listModel().rowCount(), 0);
    EXPECT_EQ(list.listModel().columnCount(), 6);
    EXPECT_EQ(list.header().colour(), 0u);  // no listback.bmp beside the test
    EXPECT_EQ(list.GetSelectedIndex(), -1);
    EXPECT_EQ(list.GetSelectedProfileId(), 0u);
}

namespace {

using namespace vdmain;

// A 2 x 2 picture with four colours, to tell where it was drawn and whether it was tiled.
class ListBackgrounds : public ListWindows {
protected:
    void SetUp() override {
        ListWindows::SetUp();
        // Red and green on top, blue and yellow below. BMP stores these colours exactly, which
        // lets the tests compare pixels for equality.
        QImage image(2, 2, QImage::Format_RGB32);
        image.setPixelColor(0, 0, Qt::red);
        image.setPixelColor(1, 0, Qt::green);
        image.setPixelColor(0, 1, Qt::blue);
        image.setPixelColor(1, 1, Qt::yellow);
        picture_ = QString::fromStdString((machine() / "picture.bmp").string());
        ASSERT_TRUE(image.save(picture_, "BMP"));
        notPicture_ = QString::fromStdString((machine() / "not-a-picture.bmp").string());
        QFile text(notPicture_);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        // It starts with BM, as a bitmap does, so neither the extension nor the first bytes give
        // it away. The QFile closes and flushes as it leaves scope.
        text.write("BM but no picture");
    }
    static QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

    QString picture_, notPicture_;
};

TEST_F(ListBackgrounds, TheNetworkListTilesItsPictureAndSkinsItsHeader) {
    rig_.model.api.networks.clear();
    rig_.model.api.personal.clear();
    rig_.model.api.air.clear();
    CMainList list(services());
    list.resize(400, 300);
    list.Refresh();
    ASSERT_TRUE(list.SetBackgroundFile(picture_));
    EXPECT_EQ(list.header().colour(), CListHeader::kSkinColour);
    const QImage shown = list.viewport()->grab().toImage();
    for (const QPoint p : {QPoint(10, 10), QPoint(101, 50), QPoint(200, 151), QPoint(301, 201)}) {
        SCOPED_TRACE(p.x());
        // Indexed by x first, then y, so each row here is a column of the picture: (101, 50) has
        // an odd x and an even y and must be green.
        const QColor expected[2][2] = {{Qt::red, Qt::blue}, {Qt::green, Qt::yellow}};
        EXPECT_EQ(at(shown, p.x(), p.y()), expected[p.x() % 2][p.y() % 2]);
    }

    // A file that is no picture: rows opaque over the plain background, the header native.
    EXPECT_FALSE(list.SetBackgroundFile(notPicture_));
    EXPECT_EQ(list.header().colour(), 0u);
    const QImage plain = list.viewport()->grab().toImage();
    EXPECT_EQ(at(plain, 10, 10), list.palette().color(QPalette::Base));
    EXPECT_EQ(at(plain, 11, 10), list.palette().color(QPalette::Base));
}

TEST_F(ListBackgrounds, TheRowsOfASkinnedListLetThePictureThrough) {
    CMainList list(services());
    list.resize(600, 300);
    list.Refresh();
    const QImage plain = list.viewport()->grab().toImage();
    ASSERT_TRUE(list.SetBackgroundFile(picture_));
    const QImage skinned = list.viewport()->grab().toImage();
    // Inside the first row's name cell, away from its text: the half-transparent cell over the tiles.
    const QRect cell = list.visualRect(list.listModel().index(1, kColName));
    const QPoint p(cell.right() - 4, cell.top() + 2);
    // The tiles repeat every two pixels, so neighbours differ if the picture shows through and
    // match on the plain list.
    EXPECT_NE(at(skinned, p.x(), p.y()), at(skinned, p.x() + 1, p.y()));
    EXPECT_EQ(at(plain, p.x(), p.y()), at(plain, p.x() + 1, p.y()));
}

TEST_F(ListBackgrounds, TheTargetListIsSkinnedTheSameWay) {
    CTargetNetworkDlg dialog(rig_.model.model, rig_.api, rig_.strings, package(), rig_.model.log);
    EXPECT_EQ(dialog.list().header().colour(), 0u);  // no listback.bmp beside the test
    EXPECT_TRUE(dialog.list().SetBackgroundFile(picture_));
    EXPECT_EQ(dialog.list().header().colour(), CListHeader::kSkinColour);
    // A bad file after a good one takes the skin off again instead of keeping the old picture.
    EXPECT_FALSE(dialog.list().SetBackgroundFile(notPicture_));
    EXPECT_EQ(dialog.list().header().colour(), 0u);
}

TEST_F(ListBackgrounds, TheDetailsPictureSitsInTheLowerRightCornerAndColoursThePane) {
    CStatusView view({rig_.model.model, rig_.api, rig_.strings, package(), rig_.model.log});
    CNetworkDetailList& details = view.details();
    // Without detail.bmp beside the test the pane takes the list's own background colour.
    const QColor plain = details.backgroundColour();
    EXPECT_EQ(view.palette().color(QPalette::Window), plain);

    view.resize(300, 500);
    view.show();
    view.SetDetailImage(picture_);
    EXPECT_EQ(details.backgroundColour(), QColor(Qt::red));
    EXPECT_EQ(view.palette().color(QPalette::Window), QColor(Qt::red));
    // The resize and show have to be handled before the grab, or the corner could be measured on
    // an old size.
    QCoreApplication::processEvents();
    const QImage shown = details.viewport()->grab().toImage();
    const int r = shown.width() - 1, b = shown.height() - 1;
    ASSERT_GT(b, details.rowCount() * 17);  // the corner lies below the rows
    EXPECT_EQ(at(shown, r, b), QColor(Qt::yellow));
    EXPECT_EQ(at(shown, r - 1, b), QColor(Qt::blue));
    EXPECT_EQ(at(shown, r, b - 1), QColor(Qt::green));
    // A tiled picture would put yellow here again.
    EXPECT_EQ(at(shown, r - 2, b - 2), QColor(Qt::red));  // beyond the picture: its corner colour

    // A file that cannot be read changes nothing.
    EXPECT_FALSE(details.SetBkImageFile(notPicture_, false, 100, 100));
    EXPECT_EQ(details.backgroundColour(), QColor(Qt::red));
    EXPECT_EQ(at(details.viewport()->grab().toImage(), r, b), QColor(Qt::yellow));
}

TEST(ProgramPictures, TheProgramFolderHoldsBothBackgrounds) {
    CListBackground list, details;
    EXPECT_TRUE(list.Load(QStringLiteral(VDTEST_PROGRAM_DIR "/listback.bmp"), true));
    // Asserted rather than expected, because the corner colour below means nothing without a
    // loaded picture.
    ASSERT_TRUE(details.Load(QStringLiteral(VDTEST_PROGRAM_DIR "/detail.bmp"), false, 100, 100));
    EXPECT_EQ(details.cornerColour(), QColor(0xB7, 0xE2, 0xD4));  // the pane's colour
}

}  // namespace
