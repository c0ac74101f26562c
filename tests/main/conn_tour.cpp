// Writes pictures of the connection manager's questions and menu and of the simple mode's search
// and connect animations to the folder given (scripts/screens.sh), with the package's texts.
#include <QAction>
#include <QApplication>
#include <QMenu>

#include "app/kit/message_dialog.h"
#include "app/kit/resource_package.h"
#include "app/main/animation_widget.h"
#include "app/main/connection_manager.h"
#include "app/main/error_presentation.h"
#include "app/main/frame_logic.h"
#include "app/main/search_animation_widget.h"
#include "tests/kit/tour_frame.h"
#include "tests/main/tour_adapters.h"

using namespace vdkit;

// Makes the pictures one after another. A missing adapter or clip is noted with tour.failed() and
// the run goes on, so the remaining pictures are still written; the value of tour.finish() becomes
// the exit status.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vdtour::TourFrame tour(argc, argv, "conn_tour", VDTOUR_HARDWARE);
    // A non-zero status ends the run before the package is used.
    if (tour.status() != 0) return tour.status();
    const ResourcePackage& package = tour.package();
    auto save = [&](QWidget& widget, const QString& name) { tour.save(widget, name); };
    // Joins the texts with a blank line between them and fills in the name afterwards, so a
    // placeholder is replaced in whichever part holds it.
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

    // The adapter menu as the program builds it from the machine's adapters, the first selected.
    const std::vector<vdmain::AdapterName> adapters = vdtour::machineAdapters();
    // The menu is still built and saved without adapters. The selected name is then an empty
    // string, because front() on an empty vector is undefined.
    if (adapters.empty()) tour.failed();
    QMenu menu;
    for (const vdmain::AdapterMenuItem& item :
         vdmain::adapterMenu(adapters, adapters.empty() ? std::string() : adapters.front().name)) {
        QAction* action = menu.addAction(item.text);
        action->setData(item.command);
        // An action shows its check mark only while it is checkable, so the adapters that are not
        // selected are made checkable too.
        action->setCheckable(true);
        action->setChecked(item.checked);
        action->setEnabled(item.enabled);
    }
    menu.adjustSize();
    menu.show();
    save(menu, "conn_adapter_menu");
    menu.hide();

    // The simple mode's search and connect animations over the wheel.
    const vdmain::PackageClips clips(package);
    // std::pair deduces const char* for both names, so the two entries have one type in spite of
    // their different lengths and can form a list.
    for (const auto& [name, clip] :
         {std::pair{"simple_search_animation", 289u}, std::pair{"simple_connect_animation", 292u}}) {
        // Created before the animation, which is its child. The animation is thus destroyed first
        // and leaves its parent; in the other order the parent would delete an object that lives
        // on the stack.
        QWidget simple;
        simple.resize(406, 431);
        simple.setAutoFillBackground(true);
        vdmain::CSearchAnimationDlg animation(&package, &clips, &simple);
        animation.Start(clip, 0xFFFFCC);
        if (!animation.movie()) tour.failed();
        simple.show();
        // Lets the events that show() queued be handled before the picture is taken.
        QCoreApplication::processEvents();
        save(simple, QString::fromLatin1(name));
    }

    return tour.finish();
}
