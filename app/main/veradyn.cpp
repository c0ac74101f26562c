// The main program Veradyn. Without a display (VERADYN_PICTURES names a folder) it writes the
// pictures of its windows there once the frame has come up, and closes; a dialog that the start
// opens (the first-profile offer) is pictured there too and closed unanswered.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/dialogs/profile_manager.h"
#include "app/dialogs/program_dialogs.h"
#include "app/main/program.h"
#include "common/library.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (VdlanCmnStart() != 1) return 1;
    int code = 0;
    {
        vdmain::CVeradynProgram program({vddialogs::makeSettingsDialogs, vddialogs::makeProfileManagerEditor});
        std::vector<std::string> args;
        const QStringList arguments = QApplication::arguments();
        for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
        const char* pictures = std::getenv("VERADYN_PICTURES");
        const QString folder = pictures && *pictures ? QString::fromLocal8Bit(pictures) : QString();
        QTimer unanswered;
        int dialogs = 0;
        if (!folder.isEmpty()) {
            QObject::connect(&unanswered, &QTimer::timeout, [&folder, &dialogs] {
                auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!dialog) return;
                QDir().mkpath(folder);
                dialog->grab().save(QDir(folder).filePath(QStringLiteral("start-dialog-%1.png").arg(++dialogs)));
                dialog->done(QDialog::Rejected);
            });
            unanswered.start(0);
        }
        const bool started = program.start(std::move(args));
        unanswered.stop();
        if (started) {
            if (!folder.isEmpty())
                QTimer::singleShot(0, &program, [&program, folder] { program.picturesAndClose(folder); });
            code = QApplication::exec();
        }
        program.exit();
    }
    VdlanCmnEnd();
    return code;
}
