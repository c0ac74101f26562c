// Writes pictures of the list-mode frame, its menus and its small dialogs and controls to the
// folder given (scripts/screens.sh), on a scripted adapter that hears a few networks.
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdio>

#include "app/kit/interrupt.h"
#include "app/kit/resource_package.h"
#include "app/main/bar_state.h"
#include "app/main/busy_section.h"
#include "app/main/html_log_dialog.h"
#include "app/main/main_frame.h"
#include "app/main/main_list.h"
#include "app/main/program_host.h"
#include "app/main/small_controls.h"
#include "app/main/toolbar_customize.h"
#include "tests/list/list_fakes.h"
#include "tests/main/bar_store_fake.h"
#include "tests/main/manager_fakes.h"
#include "tests/main/model_fakes.h"

using namespace vdmain;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: frame_tour OUTPUT-FOLDER PROGRAM-FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    const vdkit::ResourcePackage package(
        QDir(QString::fromLocal8Bit(argv[2])).absoluteFilePath(vdkit::ResourcePackage::kFileName));
    if (!package.isOpen()) {
        std::fprintf(stderr, "frame_tour: no package\n");
        return 1;
    }
    int failures = 0;
    auto save = [&](QWidget& widget, const QString& name) {
        if (!widget.grab().save(QDir(out).filePath(name + ".png"))) ++failures;
    };

    maintest::ScriptedApi api;
    api.networks = {maintest::entry("Home & Garden", 1, 0, -48), maintest::entry("cafe-guest", 0, 0, -71),
                    maintest::entry("OFFICE-5G", 1, 0, -60)};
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
    CBusyLock busy([] { return nullptr; }, [](std::function<void()>) {});
    maintest::FrameManager manager(model, api, presenter, log, busy);
    CManagerFrameCommands& commands = manager.commands;
    maintest::MemoryBarStore bars;
    WindowPlacement placement;

    listtest::ScriptedListApi listApi;
    listApi.current = 0x110;
    CManagerListCommands& listCommands = manager.listCommands;

    CMainFrame frame(FrameParts{package, model, commands, busy, presenter, log, interrupt, bars, placement, {0, 0}, 1});
    frame.buildListPanes({model, api, listApi, listCommands, strings, package, log});
    frame.LoadWindowSettings();
    frame.show();
    frame.refreshViews();
    frame.setStatusText(strings.text(3010));
    QCoreApplication::processEvents();
    save(frame, "frame");
    for (const int option : {0, 1, 3}) {
        frame.setTextOption(option);
        QCoreApplication::processEvents();
        save(*frame.toolbar(), QStringLiteral("frame_toolbar_text%1").arg(option));
    }
    frame.setTextOption(2);

    int index = 0;
    for (QAction* top : frame.menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (!menu) continue;
        frame.updateCommands();
        menu->adjustSize();
        save(*menu, QStringLiteral("frame_menu_%1").arg(index));
        int sub = 0;
        for (QAction* item : menu->actions())
            if (QMenu* submenu = item->menu()) {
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
    auto* layout = new QVBoxLayout(&controls);
    auto* label = new CSmoothLabel(&controls);
    label->setText("Network key");
    layout->addWidget(label);
    auto* secret = new CSecretEdit(&controls);
    secret->SetSecret("abc");
    layout->addWidget(secret);
    auto* typed = new CSecretEdit(&controls);
    typed->setText("typed");
    layout->addWidget(typed);
    controls.show();
    save(controls, "small_controls");

    frame.stopWorkers();
    std::printf("frame_tour: pictures in %s\n", qPrintable(out));
    return failures == 0 ? 0 : 1;
}
