// Writes pictures of the agent's windows to the folder given (scripts/screens.sh): the tray
// menu as the child leaves it, the icons of the tray states, and the hide question.
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

#include "agent/qt_side.h"
#include "app/kit/message_dialog.h"
#include "app/kit/resource_package.h"
#include "tests/kit/tour_frame.h"

using namespace vdagent;

int main(int argc, char** argv) {
    // Qt needs the application object before any widget or pixmap is made.
    QApplication app(argc, argv);
    vdtour::TourFrame tour(argc, argv, "agent_tour");
    if (tour.status() != 0) return tour.status();
    const vdkit::ResourcePackage& package = tour.package();
    // The menus and the icon panel are saved without being shown, so adjustSize has to give them
    // their natural size before the picture is taken.
    auto save = [&](QWidget& widget, const QString& name) {
        widget.adjustSize();
        tour.save(widget, name);
    };

    MenuPlan plan;
    plan.radioOff = true;
    plan.bandAOff = true;
    plan.profiles = true;
    // The three items cover a plain entry and one with each flag set. Qt reads & in menu text as a
    // mnemonic mark, so the second name shows what the menu does with one.
    plan.profileItems = {{1320, "Office (shared)", false, false},
                         {1321, "Home & Garden", true, false},
                         {1322, "Guest network without a key", false, true}};
    if (std::unique_ptr<QMenu> menu = buildTrayMenu(package, plan)) {
        save(*menu, "agent_menu_507");
        // The profiles sit in a submenu, which the parent's picture does not contain, so it is
        // saved by itself.
        for (QAction* action : menu->actions())
            if (QMenu* sub = action->menu()) save(*sub, "agent_menu_507_profiles");
    } else {
        tour.failed();
    }
    MenuPlan off;
    off.radioOn = true;
    if (std::unique_ptr<QMenu> menu = buildTrayMenu(package, off)) save(*menu, "agent_menu_507_radio_off");

    QWidget icons;
    auto* row = new QHBoxLayout(&icons);
    // Six columns, 500 to 505, each with the state's icon at 32 and at 16 pixels over its number.
    for (uint32_t state = 500; state <= 505; ++state) {
        auto* column = new QVBoxLayout;
        auto* big = new QLabel;
        big->setPixmap(trayIcon(package, state).pixmap(32, 32));
        auto* small = new QLabel;
        small->setPixmap(trayIcon(package, state).pixmap(16, 16));
        column->addWidget(big, 0, Qt::AlignHCenter);
        column->addWidget(small, 0, Qt::AlignHCenter);
        column->addWidget(new QLabel(QString::number(state)), 0, Qt::AlignHCenter);
        row->addLayout(column);
    }
    save(icons, "agent_tray_icons");

    for (const auto& [name, text] :
         {std::pair{"agent_hide", package.string(4207)},
          std::pair{"agent_hide_radio_off", package.string(4200).arg("Intel Wireless LAN 4222AG Adapter")}}) {
        vdkit::CMessageDlg box(package, vdkit::CMessageDlg::Form::Agent);
        box.prepare(text, package.string(128), vdkit::mb::kYesNo);
        // show() returns at once, where exec() would wait for an answer and halt the run.
        box.show();
        save(box, name);
    }
    return tour.finish();
}
