// Writes pictures of the agent's notifier popup to the folder given (scripts/screens.sh).
#include <QApplication>

#include "agent/sync/taskbar_notifier.h"
#include "app/kit/resource_package.h"
#include "tests/kit/tour_frame.h"

using namespace vdagent;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vdtour::TourFrame tour(argc, argv, "agentsync_tour");
    // Nothing is drawn if the frame could not be set up; its status becomes the exit code.
    if (tour.status() != 0) return tour.status();
    const vdkit::ResourcePackage& package = tour.package();

    struct Shot {
        const char* name;
        const char* text;
        int icon;
    };
    for (const Shot& shot :
         {Shot{"notifier_radio_off", "The radio of \"Wireless LAN Card\" is off.", CTaskbarNotifier::kIconInformation},
          Shot{"notifier_long",
               "The radio of the adapter \"Wireless LAN Card (Mini PCI Express)\" is off. Switch it "
               "on to connect to the networks of your profiles.",
               CTaskbarNotifier::kIconWarning}}) {
        // Each picture gets a new notifier. A used one would still be staying, and a second
        // Popup() then only restarts the stay.
        CTaskbarNotifier notifier(package);
        // A fixed bar gives the same place on any desktop.
        notifier.setTaskbar([] { return ScreenRect{0, 738, 1024, 768}; });
        if (!SetupAgentNotifier(notifier)) return 1;
        notifier.SetIcon(shot.icon);
        notifier.Popup(QString::fromUtf8(shot.text), 5, 15000, 5);
        // 5 ms is below one step time, so this single call finishes the slide without an event
        // loop.
        notifier.animation().OnTimer(INotifierTimers::kAppear);  // at full size
        tour.save(notifier, QString::fromLatin1(shot.name));
    }
    return tour.finish();
}
