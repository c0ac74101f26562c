#pragma once
// The options dialog and the start-up password prompt as the main program's windows reach them.
// The dialogs library gives the real ones (the program's main() passes its factory); without
// them the options command only logs and start-up only reads the protection.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "app/kit/program_ui.h"

class CLogFile;

namespace vdkit {
class ResourcePackage;
}

namespace vdmain {

class CBusyLock;
class CErrorPresenter;
class CNetworkModel;
class IModelHost;

class ISettingsDialogs {
public:
    virtual ~ISettingsDialogs() = default;
    // Runs the options dialog modally; true when a page changed what the views show.
    virtual bool RunOptions() = 0;
    // Reads the protection and, when it is on, asks for the settings password.
    virtual void PromptPassword() = 0;
};

// The program's objects that the dialogs work with.
struct SettingsDialogParts {
    const vdkit::ResourcePackage& package;
    const vdkit::IStrings& strings;
    vdkit::IMessageBox& box;
    CErrorPresenter& presenter;
    CNetworkModel& model;
    IModelHost& host;
    CBusyLock& busy;
    CLogFile& log;
    uint32_t& showFlags;                               // the application's Show flags
    std::function<QWidget*()> window;                  // the active main window
    std::function<void(quint32 context)> contextHelp;  // the application's context help
};
using SettingsDialogsFactory = std::function<std::unique_ptr<ISettingsDialogs>(const SettingsDialogParts&)>;

}  // namespace vdmain
