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
    position_ = env_.readPosition();
    show_ = env_.readShow();
    placementLoaded_ = true;
    commandLine_.Parse(args);
    env_.createImageLists();
    env_.showConversionReport();
    env_.selectAdapter(commandLine_.adapterName(), commandLine_.disabled());
    env_.loadSettings();
    env_.createFrame();
    if ((show_ & vdkit::kShowListMode) == 0 && env_.hasSimpleMode()) {
        env_.runSimpleMode(true);
        return true;
    }
    listMode_ = true;
    env_.showFrame((show_ & vdkit::kShowMaximized) != 0);
    env_.passwordPrompt();
    env_.logDebug("ListMode Window Initialize...");
    env_.refreshViews();
    if (env_.hasNoProfile() && (show_ & vdkit::kShowNoFirstProfile) == 0) env_.offerFirstProfile();
    env_.startMonitoring();
    return true;
}

void CVeradynApp::ExitInstance() {
    env_.sendFinish();
    if (placementLoaded_) env_.savePlacement(position_, show_);
    env_.releaseInstance();
    if (logConfigured_) env_.logInfo("Veradyn.Main Exit...");
}

}  // namespace vdmain
