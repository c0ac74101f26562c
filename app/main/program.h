#pragma once
// The main program's process: its process-wide objects, built before start-up and kept to the
// end, and the start-up steps on them (AppEnvironment). main() and the start-up benchmark run it.
#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main/application.h"
#include "app/main/settings_dialogs.h"
#include "platform/ipc/mapping.h"

class CLogFile;
class QWidget;

namespace vdkit {
class ResourcePackage;
class IMessageBox;
class IStrings;
}  // namespace vdkit

namespace vdmain {

class CMainFrame;
class CSimpleModeDlg;
class IProfileEditor;

// What the program gives the maker of its profile editor.
struct ProfileEditorParts {
    const vdkit::ResourcePackage& package;
    const vdkit::IStrings& strings;
    vdkit::IMessageBox& box;
    CLogFile& log;
    std::function<QWidget*()> parent;
    // The program settings offer vendor mode and the adapter's vendor can use it.
    std::function<bool(uint32_t vendor)> vendorModeUsable;
    uint32_t maxItems;
    std::function<void(quint32 context)> contextHelp;  // the application's context help
};
using ProfileEditorFactory = std::function<std::unique_ptr<IProfileEditor>(const ProfileEditorParts&)>;

// The dialogs the program opens, from the dialogs library; a missing one: its command does nothing
// (the options and the password prompt) or is cancelled (the profile editor).
struct ProgramDialogFactories {
    SettingsDialogsFactory settings;
    ProfileEditorFactory editors;
};

class CVeradynProgram final : public QObject, private AppEnvironment {
public:
    explicit CVeradynProgram(ProgramDialogFactories dialogs = {});
    ~CVeradynProgram() override;

    // Start-up; false: the program ends (run exit() then).
    bool start(std::vector<std::string> args);
    // Shut-down; answers the exit code.
    int exit();

    CMainFrame* frame() const;
    // The simple-mode window while it runs.
    CSimpleModeDlg* simpleMode() const;
    CVeradynApp& app() { return app_; }
    // Writes the shown windows' pictures into folder and closes the frame (no display).
    void picturesAndClose(const QString& folder);

protected:
    bool event(QEvent* event) override;

private:
    struct Parts;

    bool loadResources() override;
    void showPlainError(std::string_view text, std::string_view caption) override;
    bool acquireInstance() override;
    void raiseRunningInstance() override;
    void configureLog() override;
    void logInfo(std::string_view line) override;
    void logDebug(std::string_view line) override;
    void initHelp() override;
    uint32_t readPosition() override;
    uint32_t readShow() override;
    void createImageLists() override;
    void showConversionReport() override;
    void selectAdapter(const std::string& name, bool disabled) override;
    void loadSettings() override;
    void createFrame() override;
    bool hasSimpleMode() const override { return true; }
    int runSimpleMode(bool firstStart) override;
    void showFrame(bool maximized) override;
    void passwordPrompt() override;
    void refreshViews() override;
    bool hasNoProfile() override;
    void offerFirstProfile() override;
    void startMonitoring() override;
    void sendFinish() override;
    void savePlacement(uint32_t position, uint32_t show) override;
    void releaseInstance() override;

    void onSystemEvent(uint32_t event);
    // The simple-mode window's end: -1 hands over to the list mode, any other result ends the program.
    void endSimpleMode(int result);

    SettingsDialogsFactory makeSettingsDialogs_;
    std::unique_ptr<Parts> parts_;
    CVeradynApp app_{*this};
};

}  // namespace vdmain
