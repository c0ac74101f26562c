// Writes pictures of the agent's notifier popup to the folder given (scripts/screens.sh).
#include <QApplication>
#include <QDir>

#include <cstdio>

#include "agent/sync/taskbar_notifier.h"
#include "app/kit/resource_package.h"

using namespace vdagent;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: agentsync_tour OUTPUT-FOLDER PROGRAM-FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    const QString packagePath =
        QDir(QString::fromLocal8Bit(argv[2])).absoluteFilePath(vdkit::ResourcePackage::kFileName);
    const vdkit::ResourcePackage package(packagePath);
    if (!package.isOpen()) {
        std::fprintf(stderr, "agentsync_tour: no package at %s\n", qPrintable(packagePath));
        return 1;
    }
    int failures = 0;
    const auto save = [&](QWidget& widget, const QString& name) {
        if (!widget.grab().save(QDir(out).filePath(name + ".png"))) ++failures;
    };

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
        CTaskbarNotifier notifier(package);
        notifier.setTaskbar([] { return ScreenRect{0, 738, 1024, 768}; });
        if (!SetupAgentNotifier(notifier)) return 1;
        notifier.SetIcon(shot.icon);
        notifier.Popup(QString::fromUtf8(shot.text), 5, 15000, 5);
        notifier.animation().OnTimer(INotifierTimers::kAppear);  // at full size
        save(notifier, QString::fromLatin1(shot.name));
    }
    return failures == 0 ? 0 : 1;
}
