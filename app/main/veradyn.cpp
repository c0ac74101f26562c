// The main program Veradyn. Without a display (VERADYN_PICTURES names a folder) it writes the
// pictures of its windows there once the frame has come up, and closes.
#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/dialogs/profile_manager.h"
#include "app/main/program.h"
#include "common/library.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (VdlanCmnStart() != 1) return 1;
    int code = 0;
    {
        vdmain::CVeradynProgram program(vddialogs::makeProfileManagerEditor);
        std::vector<std::string> args;
        const QStringList arguments = QApplication::arguments();
        for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
        if (program.start(std::move(args))) {
            if (const char* pictures = std::getenv("VERADYN_PICTURES"); pictures && *pictures) {
                const QString folder = QString::fromLocal8Bit(pictures);
                QTimer::singleShot(0, &program, [&program, folder] { program.picturesAndClose(folder); });
            }
            code = QApplication::exec();
        }
        program.exit();
    }
    VdlanCmnEnd();
    return code;
}
