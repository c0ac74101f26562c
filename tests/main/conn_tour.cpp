// Writes pictures of the connection manager's questions and menu and of the simple mode's search
// animation to the folder given (scripts/screens.sh), with the texts of the resource package.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>

#include "app/kit/message_dialog.h"
#include "app/kit/resource_package.h"
#include "app/main/connection_manager.h"
#include "app/main/error_presentation.h"
#include "app/main/search_animation_widget.h"
#include "tests/kit/tour_frame.h"

using namespace vdkit;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vdtour::TourFrame tour(argc, argv, "conn_tour");
    if (tour.status() != 0) return tour.status();
    const ResourcePackage& package = tour.package();
    auto save = [&](QWidget& widget, const QString& name) { tour.save(widget, name); };
    auto joined = [&](std::initializer_list<unsigned> ids) {
        QString text;
        for (const unsigned id : ids)
            text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + package.string(id);
        return vdmain::formatText(text, QStringLiteral("Harbour Café & Bar"));
    };

    const struct {
        const char* name;
        QString text;
        unsigned type;
    } boxes[] = {
        {"conn_ask_open_connect", joined({2603, 2602}), mb::kYesNo | mb::kIconExclamation},
        {"conn_ask_create", joined({2603, 2546}), mb::kYesNo | mb::kIconExclamation},
        {"conn_ask_manual", joined({2604}), mb::kYesNo | mb::kIconExclamation},
        {"conn_ask_delete_linked", joined({3201, 2545}), mb::kYesNo | mb::kIconQuestion},
        {"conn_profiles_full", joined({2542}), mb::kOk},
        {"conn_radio_edit", joined({3207}), mb::kOk},
        {"conn_commit_failed", joined({3204}) + QStringLiteral("(0xd0020002)"), mb::kOk},
    };
    for (const auto& box : boxes) {
        CMessageDlg dialog(package, CMessageDlg::Form::Main, nullptr, nullptr, 1280);
        dialog.prepare(box.text, "Veradynite ", box.type);
        dialog.show();
        save(dialog, box.name);
    }

    // The adapter menu as the simple mode's adapter button shows it.
    QMenu menu;
    auto* group = new QActionGroup(&menu);
    const char* descriptions[] = {"Wireless LAN Mini PCI Adapter", "USB 802.11g Adapter & Stick", nullptr,
                                  "Fourth Adapter"};
    for (int i = 0; i < 4; ++i) {
        QString description = descriptions[i] ? QString::fromUtf8(descriptions[i]) : QString();
        description.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* action = menu.addAction(descriptions[i] ? QStringLiteral("%1(&%2)").arg(description).arg(i + 1)
                                                         : QStringLiteral("---"));
        action->setData(40000 + i);
        action->setCheckable(i < 3);
        action->setChecked(i == 1);
        if (i < 3) group->addAction(action);
    }
    menu.adjustSize();
    menu.show();
    save(menu, "conn_adapter_menu");
    menu.hide();

    // The simple mode's search animation over the wheel.
    QWidget simple;
    simple.resize(406, 431);
    simple.setAutoFillBackground(true);
    vdmain::CSearchAnimationDlg animation(&package, nullptr, &simple);
    animation.Start(289, 0xFFFFCC);
    simple.show();
    save(simple, "simple_search_animation");

    return tour.finish();
}
