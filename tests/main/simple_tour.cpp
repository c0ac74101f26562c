// Writes pictures of the simple-mode window, its button bar, its information panel and its
// symbol menus to the folder given (scripts/screens.sh), on a scripted adapter in a few states.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>

#include <cstdio>
#include <tuple>

#include "app/kit/interrupt.h"
#include "app/kit/resource_package.h"
#include "app/main/busy_section.h"
#include "app/main/program_host.h"
#include "app/main/simple_window.h"
#include "app/main/status_view.h"
#include "tests/kit/tour_frame.h"
#include "tests/list/list_fakes.h"
#include "tests/main/manager_fakes.h"
#include "tests/main/model_fakes.h"

using namespace vdmain;

namespace {

// Both calls do nothing, so a settings request from the window opens no dialog that could hold up
// the run.
struct NoSettings final : ISimpleSettings {
    void RunOptions() override {}
    void StartupPassword() override {}
};

}  // namespace

// One window goes through every picture, so each step starts from the state the one before it
// left. The order matters: the wheel is turned back before the menus are built, and the radio and
// the adapter go last because nothing brings them back.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vdtour::TourFrame tour(argc, argv, "simple_tour");
    if (tour.status() != 0) return tour.status();
    const vdkit::ResourcePackage& package = tour.package();
    auto save = [&](QWidget& widget, const QString& name) { tour.save(widget, name); };

    maintest::ScriptedApi api;
    api.networks = {maintest::entry("Home & Garden", 1, 0, -48), maintest::entry("cafe-guest", 0, 0, -71),
                    maintest::entry("OFFICE-5G-NORTH-WING", 1, 0, -60), maintest::entry("party", 0, 1, -80)};
    BASICPROFILE_INFO home = maintest::profile("Home", "Home & Garden", 4);
    home.profileId = 0x2001;
    BASICPROFILE_INFO office = maintest::profile("Office", "OFFICE-5G-NORTH-WING", 4);
    office.icon = 1;
    // The id is the handle by which this profile's item is looked up later for the panel picture.
    office.profileId = 0x2002;
    api.personal = {home, office};
    api.air = {{0, "Home & Garden"}};
    maintest::FakeHost host;
    host.interrupted = true;
    CResourceStrings strings(package);
    maintest::ScriptedBox box;
    CLogFile log;
    CErrorPresenter presenter(strings, box, log);
    CNetworkModel model(api, host, presenter, log);
    model.SelectAdapter(maintest::kAdapter, false);
    model.Refresh();
    vdkit::CInterrupt interrupt;
    // There is no window to hand back, and the second callable drops the function it receives, so
    // work passed to it never runs.
    CBusyLock busy([] { return nullptr; }, [](std::function<void()>) {});
    maintest::FrameManager manager(model, api, presenter, log, busy);
    listtest::ScriptedListApi listApi;
    NoSettings settings;

    CSimpleModeDlg window(SimpleWindowParts{
        package, model, api, manager.manager, listApi, settings, presenter, busy, interrupt, log, 0, 0, {}, {}});
    window.logic().BuildNetworkOrder();
    window.show();
    window.logic().LayoutWheel(true);
    window.mySymbol()->show();
    window.logic().ShowNetworkCount();
    QCoreApplication::processEvents();
    save(window, "simple");

    // Qt counts one notch of a common wheel as 120, in eighths of a degree.
    window.logic().onMouseWheel(120);
    window.logic().SetStatusText(strings.text(3010), true);
    QCoreApplication::processEvents();
    save(window, "simple_turned");

    // The opposite notch undoes the turn, so the symbols used for the menus below are those of the
    // first picture.
    window.logic().onMouseWheel(-120);
    window.logic().ShowButtonBar(true);
    window.logic().ShowInfoPanel(model.GetLinkedIndex(), true);
    {
        // The bar and the panel roll out over 200 ms.
        QEventLoop wait;
        // The wait is twice the roll-out time and runs an event loop, because Qt's timers don't
        // fire during a plain sleep.
        QTimer::singleShot(400, &wait, &QEventLoop::quit);
        wait.exec();
    }
    save(window, "simple_panels");
    save(*window.buttonBar(), "simple_bar");
    save(*window.infoPanel(), "simple_panel");
    window.infoPanel()->ShowNetwork(model.FindItemByProfileId(0x2002), false);
    save(*window.infoPanel(), "simple_panel_network");
    window.infoPanel()->ShowNetwork(-1, true);
    save(*window.infoPanel(), "simple_panel_not_linked");
    window.infoPanel()->ShowMessage(410, 0);
    save(*window.infoPanel(), "simple_panel_search");

    int menu = 0;
    // The casts to the shared base give all three tuples one type, which the braced list needs to
    // be deduced.
    for (const auto& [button, sub, index, mine] :
         {std::tuple{static_cast<CSymbolButton*>(window.symbol(0)), 0, window.symbol(0)->item().index, false},
          std::tuple{static_cast<CSymbolButton*>(window.symbol(1)), 1, window.symbol(1)->item().index, false},
          std::tuple{static_cast<CSymbolButton*>(window.mySymbol()), 2, model.GetLinkedIndex(), true}}) {
        if (std::unique_ptr<QMenu> m = button->buildMenu(sub, index, mine)) {
            m->adjustSize();
            save(*m, QStringLiteral("simple_menu%1").arg(menu));
        }
        // The number goes up even when a button has no menu, so a file name stays tied to its
        // button: without a second menu the files are 0 and 2.
        ++menu;
    }

    // The change is made in the scripted library alone. Refresh() brings it into the model, and
    // RefreshAll() then brings it to the window.
    api.radio = 0;
    model.Refresh();
    window.logic().RefreshAll();
    window.logic().SetStatusText(strings.text(3003), true);
    QCoreApplication::processEvents();
    save(window, "simple_radio_off");

    api.present = 0;
    model.CheckAdapter();
    window.logic().RefreshAll();
    QCoreApplication::processEvents();
    save(window, "simple_no_adapter");

    window.shutdown(false);
    return tour.finish();
}
