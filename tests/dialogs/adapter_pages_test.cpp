// The adapter pages' logic: the information shown, who manages the adapter and what Apply
// changes in which order, the band choice and the Cisco options.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/dialogs/adapter_pages.h"
#include "app/kit/message_dialog.h"
#include "common/log_file.h"
#include "tests/dialogs/dialog_fakes.h"

using namespace vddialogs;
namespace mb = vdkit::mb;

namespace {

// The scripted calls ignore the adapter name, so no result here depends on this value.
constexpr const char* kAdapter = "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}";

// The libraries as a script; calls records what was changed, in order.
struct ScriptedPagesApi final : IAdapterPagesApi {
    // A failure leaves the caller's struct untouched. The version and 5 GHz queries below differ:
    // they fill in their output even when their status is a failure, so a page that ignored the
    // status would show the scripted values.
    uint32_t GetAdapterInfo(const char*, ADAPTER_DETAIL* detail) override {
        if (infoStatus) return infoStatus;
        *detail = this->detail;
        return 0;
    }
    uint32_t GetDriverVersion(const char*, VERSION_INFO* out) override {
        *out = version;
        return versionStatus;
    }
    uint32_t Get5gSupportInfo(uint32_t* answer) override {
        *answer = fiveG;
        return fiveGStatus;
    }
    // Records the mode and the radio state; the argument before them is left out of the record.
    uint32_t SetVendorRadioMode(const char*, uint32_t, uint32_t mode, uint32_t radioOff) override {
        calls.push_back("bands " + std::to_string(mode) + " " + std::to_string(radioOff));
        return bandStatus;
    }
    uint32_t SetIndicator(const char*, uint32_t on) override {
        calls.push_back("indicator " + std::to_string(on));
        return indicatorStatus;
    }
    uint32_t CheckVendorInstall(uint32_t) override { return vendorTool; }
    uint32_t ChangeCcxOption(const CCX_OPTION*) override {
        calls.push_back("change ccx");
        return 0;
    }
    uint32_t GetSwitchMode() override { return switchMode; }
    // Records the request without changing switchMode, so a later Init still reads the scripted
    // mode.
    uint32_t SetSwitchMode(uint32_t mode) override {
        calls.push_back("switch " + std::to_string(mode));
        return 1;
    }
    uint32_t GetShowAgent(const char*) override { return showAgent; }
    uint32_t SetShowAgent(const char*, uint32_t value) override {
        calls.push_back("agent " + std::to_string(value));
        return 1;
    }
    uint32_t GetCiscoCompatiExt(CCX_OPTION* out) override {
        *out = ccx;
        return ccxStatus;
    }
    // Keeps the stored options, so a test can read them back from ccx even when the page's Apply
    // fails later on.
    uint32_t SetCiscoCompatiExt(const CCX_OPTION* option) override {
        calls.push_back("store ccx " + std::to_string(option->EnableCcx));
        ccx = *option;
        return 0;
    }
    uint32_t IsExtProfile(uint32_t, uint32_t, uint32_t, uint32_t) override { return extProfiles; }

    ADAPTER_DETAIL detail{};
    VERSION_INFO version{};
    uint32_t infoStatus = 0, versionStatus = 0, fiveG = 0, fiveGStatus = 0, bandStatus = 0, indicatorStatus = 0;
    uint32_t vendorTool = 1, switchMode = 2, showAgent = 1, ccxStatus = 0, extProfiles = 0;
    CCX_OPTION ccx{};
    std::vector<std::string> calls;
};

// Stands for the program around the pages. shiftStatus answers both mode shifts, and errors
// collects the ids of the error messages, apart from the questions and notes that go to the
// message box.
struct RecordingHost final : IAdapterPagesHost {
    uint32_t ShiftToVendorMode() override {
        calls.push_back("vendor mode");
        return shiftStatus;
    }
    uint32_t ShiftToWzcMode() override {
        calls.push_back("wzc mode");
        return shiftStatus;
    }
    uint32_t InitializeAdapter() override {
        calls.push_back("initialize");
        return 0;
    }
    uint32_t CurrentControlMode() const override { return mode; }
    void NotifyAgent(uint32_t code, uint32_t value) override {
        calls.push_back("notice " + std::to_string(code) + " " + std::to_string(value));
    }
    void SetSettingsChanged() override { settingsChanged = true; }
    void ShowError(uint32_t, uint32_t id) override { errors.push_back(id); }

    uint32_t mode = 1, shiftStatus = 0;
    bool settingsChanged = false;
    std::vector<std::string> calls;
    std::vector<uint32_t> errors;
};

class AdapterPages : public testing::Test {
protected:
    // What was changed, the libraries' and the program's calls together in their own order.
    std::vector<std::string> apiCalls() const { return api.calls; }
    // Kept apart from apiCalls(): the order holds within each list, and nothing here shows the
    // order between the two.
    std::vector<std::string> hostCalls() const { return host.calls; }

    ScriptedPagesApi api;
    RecordingHost host;
    vdtest::IdStrings strings;
    vdtest::RecordingBox box;
    CLogFile log;
    AdapterPageEnv env{api, host, strings, box, log, kAdapter, 1, 2, true, true, 1};
};

TEST_F(AdapterPages, InformationShowsTheAdapterAndItsBands) {
    std::strcpy(api.detail.deviceDescription, "Intel Wireless LAN 4222AG Adapter");
    // The bytes 0x00 and 0x0f check the padding: each byte must come out as two upper-case digits,
    // as in "0F".
    const uint8_t mac[6] = {0x00, 0x1b, 0x77, 0xa0, 0x0f, 0x3c};
    std::memcpy(api.detail.macAddress, mac, 6);
    // The day shown is the fourth number of the date, 15; the third, 2, does not appear in
    // "2006/03/15".
    api.version = {9, 0, 4, 39, {2006, 3, 2, 15, 10, 0, 0, 0}, u"Intel Corporation", 0};
    api.fiveG = 1;
    const AdapterInfoView view = LoadAdapterInfo(env, 0x1111, QStringLiteral("%Y/%m/%d"));
    EXPECT_EQ(view.description, "Intel Wireless LAN 4222AG Adapter");
    EXPECT_EQ(view.driverVersion, "9.0.4.39");
    EXPECT_EQ(view.driverDate, "2006/03/15");
    EXPECT_EQ(view.company, "Intel Corporation");
    EXPECT_EQ(view.mac, "00:1B:77:A0:0F:3C");
    EXPECT_EQ(view.band, AdapterInfoView::Picture::Shown);
    EXPECT_EQ(view.bandBitmap, 300u);
    EXPECT_EQ(view.fiveG, AdapterInfoView::Picture::Shown);
    EXPECT_EQ(view.fiveGBitmap, 456u);

    // The queries fail: empty texts, six zero bytes, no band picture, the 5 GHz one left as it is.
    api.infoStatus = 0xD0010005;
    api.versionStatus = 0xD0010005;
    api.fiveGStatus = 0xD0030001;
    // The band picture follows the mask and not the queries: 0x0111 gives none here, while 0x1110
    // below gives bitmap 299 with the same queries still failing.
    const AdapterInfoView failed = LoadAdapterInfo(env, 0x0111, QStringLiteral("%Y/%m/%d"));
    EXPECT_EQ(failed.description, "");
    EXPECT_EQ(failed.mac, "00:00:00:00:00:00");
    EXPECT_EQ(failed.driverVersion, "0.0.0.0");
    EXPECT_EQ(failed.driverDate, "");
    EXPECT_EQ(failed.band, AdapterInfoView::Picture::Hidden);
    EXPECT_EQ(failed.fiveG, AdapterInfoView::Picture::Unchanged);

    // Without 802.11a the 5 GHz picture is hidden; an answer beyond 2 hides it too.
    EXPECT_EQ(LoadAdapterInfo(env, 0x1110, {}).bandBitmap, 299u);
    // The 5 GHz query still fails, yet the result is Hidden and not Unchanged: without the lowest
    // bit of the mask the failure no longer matters.
    EXPECT_EQ(LoadAdapterInfo(env, 0x1110, {}).fiveG, AdapterInfoView::Picture::Hidden);
    api.fiveGStatus = 0;
    api.fiveG = 3;
    // The lowest bit is set and the query succeeds, so it is the answer 3 alone that hides the
    // picture.
    EXPECT_EQ(LoadAdapterInfo(env, 0x0001, {}).fiveG, AdapterInfoView::Picture::Hidden);
}

// The absent tool outweighs the stored switch mode, and ChooseManager(true) has no effect. The
// indicator change gives Apply something to do, so the empty message list shows that the question
// was skipped and not that Apply was idle.
TEST_F(AdapterPages, WithoutTheVendorToolThisProgramManages) {
    api.vendorTool = 0;
    api.switchMode = 0;  // would mean the vendor tool, were it installed
    CAdapterCtrlLogic page;
    page.Init(env);
    EXPECT_FALSE(page.VendorToolOffered());
    EXPECT_FALSE(page.values.vendorTool);
    page.ChooseManager(true);
    EXPECT_FALSE(page.values.vendorTool);
    page.values.indicator = true;
    // The second argument is the Cisco page's logic, which Apply consults when switching to
    // Windows mode; null goes in where no such page takes part.
    EXPECT_TRUE(page.Apply(env, nullptr));
    EXPECT_TRUE(box.ids.empty());  // never asked 2590
    EXPECT_EQ(apiCalls(), std::vector<std::string>{"indicator 1"});
}

// Handing over to the vendor tool clears the agent icon and disables both checks; coming back
// ticks the icon again.
TEST_F(AdapterPages, ControlChecksFollowTheManager) {
    CAdapterCtrlLogic page;
    page.Init(env);
    EXPECT_FALSE(page.values.windowsMode);
    EXPECT_TRUE(page.WindowsModeEnabled());
    page.ChooseManager(true);
    EXPECT_FALSE(page.values.agentIcon);
    EXPECT_FALSE(page.WindowsModeEnabled());
    EXPECT_FALSE(page.AgentIconEnabled());
    // Windows mode is not read while the vendor tool manages.
    page.values.windowsMode = true;
    page.ChooseManager(false);
    EXPECT_TRUE(page.values.agentIcon);
    // The manager and the icon are back at their first values, so the Windows mode tick is the one
    // difference left. Taking it away makes the page unmodified.
    EXPECT_TRUE(page.IsModified());
    page.values.windowsMode = false;
    EXPECT_FALSE(page.IsModified());

    env.wzcModeOffered = false;
    // WindowsModeEnabled() takes no env, so a changed offer reaches it only through Init.
    page.Init(env);
    EXPECT_FALSE(page.WindowsModeEnabled());
}

// No leaves everything as it was, including the choice on the page, so the second Apply asks again
// without a new ChooseManager.
TEST_F(AdapterPages, HandingTheAdapterToTheVendorTool) {
    CAdapterCtrlLogic page;
    page.Init(env);
    page.ChooseManager(true);
    box.answers = {mb::kIdNo};
    EXPECT_FALSE(page.Apply(env, nullptr));
    EXPECT_TRUE(apiCalls().empty());

    box.answers = {mb::kIdYes};
    EXPECT_TRUE(page.Apply(env, nullptr));
    // The ids pile up over both calls: 2590 from the refused one, then 2590 and 2591 from the one
    // that went through.
    EXPECT_EQ(box.ids, (std::vector<uint32_t>{2590, 2590, 2591}));
    // The cleared agent icon is not written: handing over sends the switch and no "agent 0".
    EXPECT_EQ(apiCalls(), std::vector<std::string>{"switch 1"});
    EXPECT_EQ(hostCalls(), std::vector<std::string>{"initialize"});
    EXPECT_TRUE(host.settingsChanged);
    // The applied values are the new starting point, although the scripted switchMode still says
    // 2.
    EXPECT_FALSE(page.IsModified());
}

TEST_F(AdapterPages, SwitchingToWindowsMode) {
    struct Case {
        const char* label;
        uint32_t extProfiles;
        bool ccxOn;
        int answer;
        std::vector<uint32_t> messages;
        std::vector<std::string> host;
        bool result;
    };
    // Each row expects a single message, so a refusal over profiles or Cisco ends Apply before the
    // question 3132 is asked. Only the last row gets as far as the host.
    const Case cases[] = {
        {"profiles_wzc_cannot_carry", 1, false, mb::kIdYes, {3131}, {}, false},
        {"ccx_on_refuses_after_applying_it", 0, true, mb::kIdYes, {3130}, {}, false},
        {"question_answered_no", 0, false, mb::kIdNo, {3132}, {}, false},
        {"switched", 0, false, mb::kIdYes, {3132}, {"wzc mode"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Assigned in place, because env refers to these objects; the assignment also clears the
        // calls recorded by the row before.
        api = ScriptedPagesApi{};
        host = RecordingHost{};
        box = vdtest::RecordingBox{};
        api.extProfiles = c.extProfiles;
        CCcxLogic ccx;
        ASSERT_TRUE(ccx.Init(env));
        // Set after Init, so it counts as a change not yet stored. The reset host is in control
        // mode 1, so storing it does not bring up the WZC question that CiscoOptions checks, and
        // 3130 stays the only message.
        ccx.record.EnableCcx = c.ccxOn ? 1 : 0;
        CAdapterCtrlLogic page;
        page.Init(env);
        page.values.windowsMode = true;
        box.answers = {c.answer};
        EXPECT_EQ(page.Apply(env, &ccx), c.result);
        EXPECT_EQ(box.ids, c.messages);
        EXPECT_EQ(hostCalls(), c.host);
        // The Cisco page was applied first when it held a change.
        EXPECT_EQ(api.ccx.EnableCcx, c.ccxOn ? 1u : 0u);
        // A refused switch leaves the tick as an open change, so the next Apply tries it again.
        EXPECT_EQ(page.IsModified(), !c.result);
    }
}

TEST_F(AdapterPages, FailedIndicatorGoesOnToTheAgentIcon) {
    api.indicatorStatus = 0xD0020002;
    CAdapterCtrlLogic page;
    page.Init(env);
    page.values.indicator = true;
    page.values.agentIcon = false;
    // A failed indicator is reported through the host but does not fail Apply, unlike a failed
    // band change in BandChoice.
    EXPECT_TRUE(page.Apply(env, nullptr));
    EXPECT_EQ(host.errors, std::vector<uint32_t>{2632});
    EXPECT_EQ(apiCalls(), (std::vector<std::string>{"indicator 1", "agent 0"}));
    // The agent is told the new value, 0, besides its being stored through the library.
    EXPECT_EQ(hostCalls(), std::vector<std::string>{"notice 5 0"});
    EXPECT_EQ(box.ids, std::vector<uint32_t>{2579});
    // The indicator stays to be applied.
    EXPECT_TRUE(page.IsModified());
}

// At least one band has to be chosen: with both off, Apply shows 2634 and returns before it calls
// the library.
TEST_F(AdapterPages, BandChoice) {
    CAdapterBandLogic page;
    page.Init(true, true);
    page.a = page.bg = false;
    EXPECT_FALSE(page.Apply(env));
    EXPECT_EQ(box.ids, std::vector<uint32_t>{2634});
    EXPECT_TRUE(apiCalls().empty());

    page.bg = true;
    env.status = 1;  // radio off
    EXPECT_TRUE(page.Apply(env));
    EXPECT_EQ(hostCalls(), std::vector<std::string>{"notice 2 1"});
    // 272 is the mode sent for bg without a, and the 1 after it is env.status handed on as the
    // radio state. Changing bands therefore keeps a switched-off radio off.
    EXPECT_EQ(apiCalls(), std::vector<std::string>{"bands 272 1"});
    EXPECT_TRUE(host.settingsChanged);
    EXPECT_FALSE(page.IsModified());

    api.bandStatus = 0xD0060001;
    // The successful Apply made bg alone the starting point, so this is a new change. The failure
    // below must leave it open.
    page.a = true;
    EXPECT_FALSE(page.Apply(env));
    EXPECT_EQ(host.errors, std::vector<uint32_t>{2632});
    EXPECT_TRUE(page.IsModified());
}

TEST_F(AdapterPages, CiscoOptions) {
    // Not offered without vendor mode, or when the options cannot be read.
    CCcxLogic page;
    // Refused silently: the error list checked further down holds just the 3101 of the failed
    // read.
    env.vendorModeUsable = false;
    EXPECT_FALSE(page.Init(env));
    env.vendorModeUsable = true;
    api.ccxStatus = 0xD0020001;
    EXPECT_FALSE(page.Init(env));
    EXPECT_EQ(host.errors, std::vector<uint32_t>{3101});
    api.ccxStatus = 0xD0020005;  // never stored: all off
    // All ones on purpose: a record copied from the failed read would show 1, so the expected 0
    // proves that it was cleared.
    api.ccx = {1, 1, 1};
    ASSERT_TRUE(page.Init(env));
    EXPECT_EQ(page.record.EnableCcx, 0u);
    EXPECT_FALSE(page.OptionsEnabled());

    // Sub-options count only while the extensions are on.
    page.record.EnableMixedCell = 1;
    EXPECT_FALSE(page.IsModified());

    // Switched on in WZC mode: the question; No stores nothing.
    host.mode = 0;
    page.record.EnableCcx = 1;
    box.answers = {mb::kIdNo};
    EXPECT_FALSE(page.Apply(env));
    // The question is put together from two strings, 2721 followed by 2720.
    EXPECT_EQ(box.texts.back(), "#2721#2720");
    EXPECT_TRUE(apiCalls().empty());

    box.answers = {mb::kIdYes};
    EXPECT_TRUE(page.Apply(env));
    // The options are stored first and the change is announced after that. The list holds one
    // pair, as the refused Apply added nothing.
    EXPECT_EQ(apiCalls(), (std::vector<std::string>{"store ccx 1", "change ccx"}));
    // Yes also moves the program from WZC to vendor mode.
    EXPECT_EQ(hostCalls(), std::vector<std::string>{"vendor mode"});
    EXPECT_FALSE(page.IsModified());
}

}  // namespace
