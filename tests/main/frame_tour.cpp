// Writes pictures of the list-mode frame, its menus and its small dialogs and controls to the
// folder given (scripts/screens.sh), on a scripted adapter that hears a few networks.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/kit/interrupt.h"
#include "app/kit/resource_package.h"
#include "app/main/bar_state.h"
#include "app/main/busy_section.h"
#include "app/main/html_log_dialog.h"
#include "app/main/main_frame.h"
#include "app/main/main_list.h"
#include "app/main/program_host.h"
#include "app/main/small_controls.h"
#include "app/main/status_view.h"
#include "app/main/toolbar_customize.h"
#include "tests/kit/tour_frame.h"
#include "tests/list/list_fakes.h"
#include "tests/main/bar_store_fake.h"
#include "tests/main/manager_fakes.h"
#include "tests/main/model_fakes.h"
#include "tests/main/tour_adapters.h"

using namespace vdmain;

// Builds the frame on scripted fakes, brings it into one state after another and saves a picture
// of each, then does the same for the dialogs and small controls. TourFrame takes the arguments
// first, and a status other than 0 ends the run before anything else is built. The frame is
// declared after the model, log, stores and command objects it is handed, so it is destroyed
// before them. Later pictures depend on the state earlier steps leave in the frame, such as its
// text option.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vdtour::TourFrame tour(argc, argv, "frame_tour", VDTOUR_HARDWARE);
    if (tour.status() != 0) return tour.status();
    const vdkit::ResourcePackage& package = tour.package();
    auto save = [&](QWidget& widget, const QString& name) { tour.save(widget, name); };

    maintest::ScriptedApi api;
    api.networks = {maintest::entry("Home & Garden", 1, 0, -48), maintest::entry("cafe-guest", 0, 0, -71),
                    maintest::entry("OFFICE-5G", 1, 0, -60)};
    // The network's name is spelled alike in the scan, the profile and the air list; change it in
    // all three together.
    api.personal = {maintest::profile("Home", "Home & Garden", 4)};
    api.air = {{0, "Home & Garden"}};
    maintest::FakeHost host;
    CResourceStrings strings(package);
    maintest::ScriptedBox box;
    CLogFile log;
    CErrorPresenter presenter(strings, box, log);
    CNetworkModel model(api, host, presenter, log);
    model.SelectAdapter(maintest::kAdapter, false);
    vdkit::CInterrupt interrupt;
    // Both functions are idle: one answers null, the other drops the function handed to it without
    // running it.
    CBusyLock busy([] { return nullptr; }, [](std::function<void()>) {});
    maintest::FrameManager manager(model, api, presenter, log, busy);
    CManagerFrameCommands& commands = manager.commands;
    maintest::MemoryBarStore bars;
    WindowPlacement placement;

    listtest::ScriptedListApi listApi;
    listApi.current = 0x110;
    CManagerListCommands& listCommands = manager.listCommands;

    // The machine's adapters, as the adapter scan and the adapters' details answer them.
    manager.conn.adapters.clear();
    for (const AdapterName& adapter : vdtour::machineAdapters()) {
        manager.conn.adapters.push_back(adapter.name);
        // Filed under the same name as the list entry, which is the key that joins the two.
        api.descriptions[adapter.name] = adapter.description;
    }

    // The closing 1 keeps the band commands in the menus; with 0 the frame has none.
    CMainFrame frame(FrameParts{package, model, commands, busy, presenter, log, interrupt, bars, placement, {0, 0}, 1});
    // Has to come before the calls below that go through the list and the status view.
    frame.buildListPanes({model, api, listApi, listCommands, strings, package, log});
    // The panes' pictures, from the program folder as the program finds them beside itself.
    frame.networkList()->SetBackgroundFile(tour.programFile(CMainList::kBackgroundFile));
    frame.statusView()->SetDetailImage(tour.programFile(CStatusView::kDetailFile));
    frame.LoadWindowSettings();
    frame.show();
    frame.refreshViews();
    frame.setStatusText(strings.text(3010));
    // Lets pending layout and paint events run, so that the picture shows the finished window.
    QCoreApplication::processEvents();
    save(frame, "frame");
    // Option 2 is left out because it is the default, which the frame's own picture already shows.
    for (const int option : {0, 1, 3}) {
        frame.setTextOption(option);
        QCoreApplication::processEvents();
        save(*frame.toolbar(), QStringLiteral("frame_toolbar_text%1").arg(option));
    }
    // Back to the default, since the customize dialog further down starts from the frame's toolbar
    // state.
    frame.setTextOption(2);

    int index = 0;
    for (QAction* top : frame.menuBar()->actions()) {
        QMenu* menu = top->menu();
        // An action without a menu is passed over before index grows, so the picture numbers have
        // no gaps.
        if (!menu) continue;
        frame.updateCommands();
        menu->adjustSize();
        save(*menu, QStringLiteral("frame_menu_%1").arg(index));
        int sub = 0;
        for (QAction* item : menu->actions())
            if (QMenu* submenu = item->menu()) {
                emit submenu->aboutToShow();  // fills the adapter submenu as opening it does
                // Sized after the signal, because the entries it adds change the size needed.
                submenu->adjustSize();
                save(*submenu, QStringLiteral("frame_menu_%1_%2").arg(index).arg(sub++));
            }
        ++index;
    }

    QList<CToolbarCustomizeDlg::Button> buttons;
    for (QAction* a : frame.toolbar()->actions())
        if (!a->isSeparator()) buttons.append({a->data().toUInt(), a->iconText(), a->icon()});
    CToolbarCustomizeDlg customize(package, buttons, frame.toolbarState());
    customize.show();
    save(customize, "toolbar_customize");

    CAboutDlg about(package);
    about.show();
    save(about, "about");

    CHtmlLogDlg report(package,
                       "<html><body><h1>Conversion</h1><p>2 profiles of version 1.0 were converted.</p>"
                       "<p>Home &amp; Garden: converted</p><p>Office: converted</p></body></html>");
    report.show();
    save(report, "conversion_report");

    QWidget controls;
    // The layout and the controls below are children of this widget or its own layout, so Qt
    // deletes them with it.
    auto* layout = new QVBoxLayout(&controls);
    auto* label = new CSmoothLabel(&controls);
    label->setText("Network key");
    layout->addWidget(label);
    auto* secret = new CSecretEdit(&controls);
    // Filled through SetSecret, the next field through setText, so that both ways of filling it
    // are pictured.
    secret->SetSecret("abc");
    layout->addWidget(secret);
    auto* typed = new CSecretEdit(&controls);
    typed->setText("typed");
    layout->addWidget(typed);
    controls.show();
    save(controls, "small_controls");

    // Stops the workers while the model, the fakes and the log still exist; they go when main
    // returns.
    frame.stopWorkers();
    return tour.finish();
}
