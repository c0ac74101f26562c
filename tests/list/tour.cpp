// Writes pictures of the network list, the status pane and the two status dialogs to the folder
// given (scripts/screens.sh), on a model of a known world over the scripted library.
#include <QApplication>
#include <QCheckBox>
#include <QSplitter>

#include <cstring>

#include "app/kit/resource_package.h"
#include "app/main/column_select_dialog.h"
#include "app/main/connection_status_dialog.h"
#include "app/main/main_list.h"
#include "app/main/program_host.h"
#include "app/main/status_view.h"
#include "app/main/target_network_dialog.h"
#include "tests/kit/tour_frame.h"
#include "tests/list/list_fakes.h"

using namespace vdmain;

namespace {

// Builds one scripted world and renders the program's list, status and dialog widgets over it to
// pictures. fillWorld() loads the fake library through network() and band() and then starts the
// model; main() shares that one rig among its blocks, which make their widgets, bring them into a
// state and hand them to save(). The blocks that change the link or the details result put them
// back for the next one. Bands go into the entry in the order given, and there must be no more of
// them than e.band holds.
NETWORK_ENTRY network(const char* ssid, uint32_t privacy, uint32_t adhoc, std::initializer_list<BAND_RECORD> bands) {
    NETWORK_ENTRY e = maintest::entry(ssid, privacy, adhoc);
    int r = 0;
    for (const BAND_RECORD& b : bands) e.band[r++] = b;
    return e;
}

// The first five address bytes are fixed, so last alone tells two access points apart; fields not
// set here stay zero.
BAND_RECORD band(uint32_t type, uint32_t channel, int32_t rssi, uint8_t last) {
    BAND_RECORD b{};
    const uint8_t mac[6] = {0x00, 0x1B, 0x2F, 0x4C, 0x81, last};
    std::memcpy(b.bssid, mac, 6);
    b.networkType = type;
    b.channel = channel;
    b.rssi = rssi;
    return b;
}

// The world: the linked network with a profile, a stored one out of range, networks in range.
void fillWorld(listtest::ListRig& rig) {
    auto& api = rig.model.api;
    api.networks = {
        network("Meridian", 1, 0, {band(2, 6, -58, 0x10), band(3, 36, -67, 0x11)}),
        network("Harbour Guest", 0, 0, {band(1, 1, -71, 0x20)}),
        network("Quayside-5G", 1, 0, {band(3, 44, -49, 0x30)}),
        network("", 1, 0, {band(2, 11, -86, 0x40)}),
        network("Driftwood", 1, 1, {band(1, 3, -63, 0x50)}),
        network("Lantern & Oak 50%", 1, 0, {band(2, 9, -77, 0x60), band(1, 9, -80, 0x61)}),
    };
    BASICPROFILE_INFO home = listtest::storedProfile("Home", "Meridian", 6, 11, 0);
    BASICPROFILE_INFO office = listtest::storedProfile("Office", "Northgate", 6, 12, 1);
    BASICPROFILE_INFO cafe = listtest::storedProfile("Corner cafe", "Lantern & Oak 50%", 6, 13, 2);
    // Home matches the linked Meridian and Corner cafe a network in range, while Northgate is not
    // in api.networks, so Office has no entry to match.
    api.personal = {home, office, cafe};
    api.air = {{0, "Meridian"}};
    rig.api.ip = IP_INFO{1, {192, 168, 1, 34}, {255, 255, 255, 0}, {192, 168, 1, 1}, 1, {}, {}, 1, {}, {}, 0};
    CONNECTION_DETAILS& d = rig.api.details;
    // Fields not assigned below keep all bits set rather than zero.
    std::memset(&d, 0xFF, sizeof d);
    d.adhoc = 0;
    d.authMode = 6;
    d.encryption = 7;
    d.securityState = 4;
    // bssid is the address of Meridian's first band, 0x10, and the values below agree with that
    // band: -58 dBm and 2437 MHz, which is channel 6.
    const uint8_t mac[6] = {0x00, 0x1B, 0x77, 0x10, 0x20, 0x30}, bssid[6] = {0x00, 0x1B, 0x2F, 0x4C, 0x81, 0x10};
    std::memcpy(d.mac, mac, 6);
    std::memcpy(d.bssid, bssid, 6);
    d.rssi = -58;
    d.quality = 81;
    d.networkType = 2;
    d.frequency = 2437;
    d.vendorFlag1 = 1;
    d.vendorFlag2 = 0;
    d.linkSpeed = 54000;
    d.rateCount = 8;
    const uint32_t rates[] = {1000, 2000, 5500, 11000, 12000, 24000, 36000, 54000};
    std::memcpy(d.rates, rates, sizeof rates);
    d.txPower = 15;
    d.txLevelCount = 3;
    d.txLevels[0] = 5;
    d.txLevels[1] = 10;
    d.txLevels[2] = 15;
    d.version[0] = 9;
    d.version[1] = 0;
    d.version[2] = 4;
    rig.api.eapType = 3;
    rig.api.target = {network("Meridian", 1, 0, {band(2, 6, -58, 0x10)}),
                      network("Meridian", 1, 0, {band(2, 1, -74, 0x12)}),
                      network("Meridian", 1, 0, {band(3, 36, -67, 0x11)})};
    // Started last, so that the model begins with the finished world.
    rig.model.start();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vdtour::TourFrame tour(argc, argv, "list_tour");
    // A tour that could not be set up ends here, before its package is used.
    if (tour.status() != 0) return tour.status();
    const vdkit::ResourcePackage& package = tour.package();
    auto save = [&](QWidget& widget, const QString& name) {
        widget.show();
        // Lets pending layout and paint events run, so that the picture is not taken of a
        // half-arranged widget.
        QApplication::processEvents();
        tour.save(widget, name);
        widget.hide();
    };
    const QString background = tour.programFile(CMainList::kBackgroundFile);

    listtest::ListRig rig;
    fillWorld(rig);
    const CResourceStrings strings(package);
    auto& model = rig.model.model;
    const ListWidgets services{model, rig.model.api, rig.api, rig.commands, strings, package, rig.model.log};

    {
        CMainList list(services);
        list.resize(760, 340);
        list.Refresh();
        save(list, "list_grouped");
        list.ClickColumn(kColSignal);
        // Selected after the click, since sorting moves the rows.
        list.selectRow(1);
        save(list, "list_sorted_by_signal");
        list.SetBackgroundFile(background);
        save(list, "list_skinned");
    }
    {
        listtest::MapSettings key;
        key.values["Mode"] = 0;
        CMainList list(services);
        // Mode 0 is the per-band layout. The columns are rebuilt after the load so that they
        // follow the new mode.
        list.logic().LoadSettings(key);
        list.RebuildColumns();
        list.Refresh();
        list.resize(1100, 340);
        save(list, "list_per_band");
    }
    {
        QSplitter panes;
        // Made with the splitter as parent, so panes deletes both views at the end of the block;
        // the receiver below can hold bare pointers to them.
        auto* list = new CMainList(services, &panes);
        auto* view = new CStatusView({model, rig.api, strings, package, rig.model.log}, &panes);
        view->SetSignalReceiver([list, view](const SIGNAL_RECORD* r) {
            list->UpdateRowSignal(r);
            view->UpdateSignalIcon(r);
        });
        // The program's own pictures, as the program finds them beside itself.
        list->SetBackgroundFile(background);
        view->SetDetailImage(tour.programFile(CStatusView::kDetailFile));
        panes.addWidget(list);
        panes.addWidget(view);
        list->Refresh();
        view->Refresh();
        panes.resize(1000, 420);
        panes.setSizes({700, 300});
        save(panes, "list_and_status");
        save(*view, "status_view_linked");
        rig.model.api.air.clear();
        // The model has to take in the lost link before the two widgets are refreshed from it.
        model.Refresh();
        list->Refresh();
        view->Refresh();
        save(*view, "status_view_not_linked");
        // Linked again for the dialogs that follow.
        rig.model.api.air = {{0, "Meridian"}};
        model.Refresh();
    }
    {
        CConnectStatus status(model, rig.api, strings, rig.model.log, rig.model.presenter, rig.busy);
        CConnectStatusDlg dialog(status, strings, package, 0);
        save(dialog, "connection_status");
        rig.api.detailsResult = 0xD0010006;
        // The dialog was built on a good result, so this refresh is what brings in the failure.
        dialog.RefreshNow();
        save(dialog, "connection_status_not_connected");
        rig.api.detailsResult = 0;
    }
    {
        CColumnSelectDlg dialog(defaultColumnSettings(), kAllBands, strings, package);
        save(dialog, "column_chooser");
        // Ticking the box refills the same dialog with the per-band columns.
        dialog.layoutBox()->setChecked(true);
        save(dialog, "column_chooser_per_band");
    }
    {
        CTargetNetworkDlg dialog(model, rig.api, strings, package, rig.model.log);
        dialog.list().SetBackgroundFile(background);
        dialog.Open("Meridian");
        dialog.resize(680, 260);
        save(dialog, "target_network");
    }
    return tour.finish();
}
