#pragma once
// The application's start-up and shut-down as one ordered sequence over what the process does
// (AppEnvironment): the resource package, the single instance, the log, help, the placement, the
// command line, the image lists, the conversion report, the adapter, the settings, the frame,
// the password prompt, the first refresh and the first-profile offer; at exit the agent's
// finish notice, the placement, the instance and the log line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/main/command_line.h"

namespace vdmain {

// The application's Window values Position and Show while it runs; saved at exit.
struct WindowPlacement {
    uint32_t position = 0;  // left and top, packed as vdkit::WindowPoint
    uint32_t show = 0x80000003;
};

class AppEnvironment {
public:
    virtual ~AppEnvironment() = default;
    virtual bool loadResources() = 0;
    // The plain system box of a start-up that cannot go on (no owner, stop icon).
    virtual void showPlainError(std::string_view text, std::string_view caption) = 0;
    // False when another instance runs.
    virtual bool acquireInstance() = 0;
    virtual void raiseRunningInstance() = 0;
    virtual void configureLog() = 0;
    virtual void logInfo(std::string_view line) = 0;
    virtual void logDebug(std::string_view line) = 0;
    virtual void initHelp() = 0;
    virtual uint32_t readPosition() = 0;
    virtual uint32_t readShow() = 0;
    virtual void createImageLists() = 0;
    virtual void showConversionReport() = 0;
    virtual void selectAdapter(const std::string& name, bool disabled) = 0;
    virtual void loadSettings() = 0;
    virtual void createFrame() = 0;
    // False while the program has no simple mode.
    virtual bool hasSimpleMode() const = 0;
    virtual int runSimpleMode(bool firstStart) = 0;
    virtual void showFrame(bool maximized) = 0;  // shows, redraws and publishes the frame
    // Loads the protection and, when it asks for the password at start, prompts inside a busy section.
    virtual void passwordPrompt() = 0;
    virtual void refreshViews() = 0;  // rebuilds the views, which refreshes the model
    virtual bool hasNoProfile() = 0;
    virtual void offerFirstProfile() = 0;
    virtual void startMonitoring() = 0;
    // The agent's finish notice with the model's adapter name (empty before one was selected).
    virtual void sendFinish() = 0;
    virtual void savePlacement(uint32_t position, uint32_t show) = 0;
    virtual void releaseInstance() = 0;
};

class CVeradynApp {
public:
    static constexpr const char* kName = "Veradynite";
    static constexpr const char* kNoResources = "A resource cannot be loaded.";

    explicit CVeradynApp(AppEnvironment& env) : env_(env) {}

    // Start-up; false ends the program (ExitInstance follows either way).
    bool InitInstance(std::vector<std::string> args);
    void ExitInstance();

    // The caption of every message box: the name and one blank.
    static std::string messageCaption() { return std::string(kName) + " "; }

    const CVeradynCommandLineInfo& commandLine() const { return commandLine_; }
    uint32_t show() const { return placement_.show; }
    uint32_t position() const { return placement_.position; }
    // The frame keeps its part of Show and its position here.
    WindowPlacement& placement() { return placement_; }
    bool listMode() const { return listMode_; }

private:
    AppEnvironment& env_;
    CVeradynCommandLineInfo commandLine_;
    WindowPlacement placement_;
    bool placementLoaded_ = false;
    bool logConfigured_ = false;
    bool listMode_ = false;
};

}  // namespace vdmain
