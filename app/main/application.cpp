/*
 * Drives start-up and shut-down as a fixed order of calls on env_. InitInstance sets flags as it
 * passes the log and the placement, and ExitInstance tests them, so a start-up that stopped early
 * neither overwrites the saved placement with defaults nor writes to a log that was not
 * configured.
 */
#include "app/main/application.h"

#include "app/kit/app_settings.h"

namespace vdmain {

bool CVeradynApp::InitInstance(std::vector<std::string> args) {
    if (!env_.loadResources()) {
        env_.showPlainError(kNoResources, kName);
        return false;
    }
    if (!env_.acquireInstance()) {
        env_.raiseRunningInstance();
        return false;
    }
    env_.configureLog();
    logConfigured_ = true;
    env_.logInfo("Veradyn.Main Start...");
    env_.initHelp();
    placement_.position = env_.readPosition();
    placement_.show = env_.readShow();
    placementLoaded_ = true;
    commandLine_.Parse(args);
    env_.createImageLists();
    env_.showConversionReport();
    env_.selectAdapter(commandLine_.adapterName(), commandLine_.disabled());
    env_.loadSettings();
    env_.createFrame();
    // When the list-mode bit is clear and a simple mode exists, start-up ends here with listMode_
    // still false, without the password prompt, first refresh and monitoring start below.
    if ((placement_.show & vdkit::kShowListMode) == 0 && env_.hasSimpleMode()) {
        env_.runSimpleMode(true);
        return true;
    }
    listMode_ = true;
    env_.showFrame((placement_.show & vdkit::kShowMaximized) != 0);
    env_.passwordPrompt();
    env_.logDebug("ListMode Window Initialize...");
    env_.refreshViews();
    if (env_.hasNoProfile() && (placement_.show & vdkit::kShowNoFirstProfile) == 0) env_.offerFirstProfile();
    env_.startMonitoring();
    return true;
}

void CVeradynApp::ExitInstance() {
    env_.sendFinish();
    if (placementLoaded_) env_.savePlacement(placement_.position, placement_.show);
    env_.releaseInstance();
    if (logConfigured_) env_.logInfo("Veradyn.Main Exit...");
}

}  // namespace vdmain
