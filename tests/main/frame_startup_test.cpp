// The main program's start-up and shut-down in their order, and its command line.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/kit/app_settings.h"
#include "app/main/application.h"
#include "app/main/command_line.h"

namespace {

using vdmain::CVeradynApp;
using vdmain::CVeradynCommandLineInfo;

// Feeds parameter lists to the command-line parser, and runs the application object against a
// recording environment instead of the real system. Steps answers the application's questions from
// public fields, which a test sets before InitInstance, and puts a word into one list for each
// action asked of it. The start-up tests compare that list, so a call that is added, dropped or
// moved fails them. Log lines go to a list of their own. ExitInstance is also run after an
// InitInstance that returned false, because the finish notice and the release are expected then
// too.
struct CommandLineCase {
    std::vector<std::string> args;
    const char* adapter;
    bool disabled;
};

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, NamesTheAdapterAndItsRadio) {
    CVeradynCommandLineInfo info;
    info.Parse(GetParam().args);
    EXPECT_EQ(info.adapterName(), GetParam().adapter);
    EXPECT_EQ(info.disabled(), GetParam().disabled);
}

// The second word sets the flag in any letter case, bare or after - or /, while another word such
// as off leaves it clear. The first word is the name, less its slash: /x gives x. A lone Disabled
// is therefore a name and not the flag, and an empty list gives an empty name.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLine,
                         testing::Values(CommandLineCase{{"{A}", "disabled"}, "{A}", true},
                                         CommandLineCase{{"{A}", "Disabled"}, "{A}", true},
                                         CommandLineCase{{"{A}", "-DISABLED"}, "{A}", true},
                                         CommandLineCase{{"{A}", "/disabled"}, "{A}", true},
                                         CommandLineCase{{"{A}", "off"}, "{A}", false},
                                         // The first parameter wins, flag or not.
                                         CommandLineCase{{"/x", "{A}"}, "x", false},
                                         CommandLineCase{{"Disabled"}, "Disabled", false},
                                         CommandLineCase{{}, "", false}));

// Records the steps, one word each.
class Steps final : public vdmain::AppEnvironment {
public:
    // The defaults describe an ordinary first start that succeeds, so a test sets just what it
    // wants different.
    bool resources = true, first = true, simpleMode = false, noProfile = false;
    uint32_t show = vdkit::kDefaultShow;
    std::vector<std::string> steps;
    std::vector<std::string> logLines;
    std::string selected;
    bool selectedDisabled = false;
    std::string finishAdapter = "unset";

    // The comma operator records the word before the answer is given, so a step that fails still
    // shows in the list.
    bool loadResources() override { return add("resources"), resources; }
    void showPlainError(std::string_view text, std::string_view caption) override {
        add("error:" + std::string(text) + "|" + std::string(caption));
    }
    bool acquireInstance() override { return add("instance"), first; }
    void raiseRunningInstance() override { add("raise"); }
    void configureLog() override { add("log"); }
    // Kept out of steps, so that an empty logLines proves that nothing was logged, whether or not
    // the log was configured.
    void logInfo(std::string_view line) override { logLines.emplace_back(line); }
    void logDebug(std::string_view line) override { logLines.emplace_back(line); }
    void initHelp() override { add("help"); }
    uint32_t readPosition() override { return add("position"), 0; }
    uint32_t readShow() override { return add("show"), show; }
    void createImageLists() override { add("images"); }
    void showConversionReport() override { add("report"); }
    void selectAdapter(const std::string& name, bool disabled) override {
        add("adapter");
        selected = name;
        selectedDisabled = disabled;
    }
    void loadSettings() override { add("settings"); }
    void createFrame() override { add("frame"); }
    // This question and hasNoProfile leave no word; their effect shows in the steps that follow
    // them.
    bool hasSimpleMode() const override { return simpleMode; }
    int runSimpleMode(bool firstStart) override { return add(firstStart ? "simple(first)" : "simple"), 0; }
    void showFrame(bool maximized) override { add(maximized ? "show(max)" : "show"); }
    void passwordPrompt() override { add("password"); }
    void refreshViews() override { add("refresh"); }
    bool hasNoProfile() override { return noProfile; }
    void offerFirstProfile() override { add("offer"); }
    void startMonitoring() override { add("monitor"); }
    // Uses the name from selectAdapter, so a run that ended before that step leaves a bare
    // "finish:".
    void sendFinish() override { add("finish:" + selected); }
    void savePlacement(uint32_t, uint32_t) override { add("save"); }
    void releaseInstance() override { add("release"); }

private:
    void add(std::string step) { steps.push_back(std::move(step)); }
};

using Words = std::vector<std::string>;

TEST(Startup, ListModeRunsEveryStepInOrderAndExitUndoesThem) {
    Steps env;
    // Without this the offer step would not come and the list below would be one word shorter.
    env.noProfile = true;
    CVeradynApp app(env);
    ASSERT_TRUE(app.InitInstance({"{A}", "disabled"}));
    app.ExitInstance();
    EXPECT_EQ(env.steps, (Words{"resources", "instance", "log", "help", "position", "show", "images", "report",
                                "adapter", "settings", "frame", "show", "password", "refresh", "offer", "monitor",
                                "finish:{A}", "save", "release"}));
    EXPECT_EQ(env.selected, "{A}");
    EXPECT_TRUE(env.selectedDisabled);
    // The last line comes from ExitInstance, the first two from InitInstance.
    EXPECT_EQ(env.logLines, (Words{"Veradyn.Main Start...", "ListMode Window Initialize...", "Veradyn.Main Exit..."}));
}

TEST(Startup, MissingResourcesShowTheMessageAndEndWithoutLog) {
    Steps env;
    env.resources = false;
    CVeradynApp app(env);
    EXPECT_FALSE(app.InitInstance({}));
    app.ExitInstance();
    // The finish notice still goes, naming no adapter.
    EXPECT_EQ(env.steps, (Words{"resources", "error:A resource cannot be loaded.|Veradynite", "finish:", "release"}));
    EXPECT_TRUE(env.logLines.empty());
}

TEST(Startup, SecondInstanceRaisesTheFirstAndEndsSilently) {
    Steps env;
    env.first = false;
    CVeradynApp app(env);
    EXPECT_FALSE(app.InitInstance({"{A}"}));
    app.ExitInstance();
    // The running instance is found before the log is configured and before an adapter is
    // selected, so the {A} given never reaches the finish notice.
    EXPECT_EQ(env.steps, (Words{"resources", "instance", "raise", "finish:", "release"}));
    EXPECT_TRUE(env.logLines.empty());
}

struct ShowCase {
    uint32_t show;
    bool simpleModeBuilt;
    bool noProfile;
    const char* expected;  // the steps after the frame's creation, joined by blanks
};

class ShowBits : public testing::TestWithParam<ShowCase> {};

TEST_P(ShowBits, ChooseTheModeTheSizeAndTheFirstProfileOffer) {
    Steps env;
    env.show = GetParam().show;
    env.simpleMode = GetParam().simpleModeBuilt;
    env.noProfile = GetParam().noProfile;
    CVeradynApp app(env);
    ASSERT_TRUE(app.InitInstance({}));
    std::string after;
    // Skips the eleven steps from resources to frame, indexes 0 to 10. A step added to or taken
    // from that part of the start-up moves this number.
    for (size_t i = 11; i < env.steps.size(); ++i) after += (after.empty() ? "" : " ") + env.steps[i];
    EXPECT_EQ(after, GetParam().expected);
}

// Against 0x80000003, the extra 0x10 opens the frame maximized, and the extra 0x20 suppresses the
// offer although there is no profile. The first row gets no offer because a profile exists.
INSTANTIATE_TEST_SUITE_P(Cases, ShowBits,
                         testing::Values(ShowCase{0x80000003, false, false, "show password refresh monitor"},
                                         ShowCase{0x80000013, false, true, "show(max) password refresh offer monitor"},
                                         ShowCase{0x80000023, false, true, "show password refresh monitor"},
                                         // Bit 31 clear: the simple mode, or list mode while there is none.
                                         ShowCase{0x00000003, true, true, "simple(first)"},
                                         ShowCase{0x00000003, false, false, "show password refresh monitor"}));

// The blank belongs to the value; the caption of the resource error above has none.
TEST(Startup, MessageCaptionEndsWithOneBlank) { EXPECT_EQ(CVeradynApp::messageCaption(), "Veradynite "); }

}  // namespace
