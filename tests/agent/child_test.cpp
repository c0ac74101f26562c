// The adapter child over scripted libraries and a fake tray: the tray state of the poll and of
// the refresh, the icon's registration and updates, the main program's notices, the menu, the
// commands.
#include <gtest/gtest.h>

#include "agent/tray_state.h"
#include "app/kit/message_dialog.h"
#include "tests/agent/agent_fakes.h"

namespace {

using namespace agenttest;
using vdagent::LinkedStatus;
using vdagent::SignalRule;
using vdagent::TrayEvent;
namespace timer = vdagent::timer;
namespace cmd = vdagent::cmd;

// One row for linkedTrayState: the rule, the reading and the tray state expected from both. An
// empty status stands for no reading at all, which each rule answers with a state of its own. A
// LinkedStatus takes the signal first.
struct SignalCase {
    SignalRule rule;
    std::optional<LinkedStatus> status;
    uint32_t state;
};
class TrayStateRule : public testing::TestWithParam<SignalCase> {};
TEST_P(TrayStateRule, FollowsTheLimitsOfEachRule) {
    EXPECT_EQ(vdagent::linkedTrayState(GetParam().rule, GetParam().status), GetParam().state);
}
// The rows step over each limit one unit at a time. Poll gives 500 down to -68, 501 from -69 to
// -81 and 502 from -82; Refresh changes one unit earlier at both limits, so -68 is 500 for Poll
// but 501 for Refresh. With no reading, Poll gives 501 and Refresh 502. A second member other than
// 0 wins over a strong signal: -40 with 2 or with 1 gives 505.
INSTANTIATE_TEST_SUITE_P(Limits, TrayStateRule,
                         testing::Values(SignalCase{SignalRule::Poll, LinkedStatus{-67, 0}, 500},
                                         SignalCase{SignalRule::Poll, LinkedStatus{-68, 0}, 500},
                                         SignalCase{SignalRule::Poll, LinkedStatus{-69, 0}, 501},
                                         SignalCase{SignalRule::Poll, LinkedStatus{-80, 0}, 501},
                                         SignalCase{SignalRule::Poll, LinkedStatus{-81, 0}, 501},
                                         SignalCase{SignalRule::Poll, LinkedStatus{-82, 0}, 502},
                                         SignalCase{SignalRule::Poll, std::nullopt, 501},
                                         SignalCase{SignalRule::Poll, LinkedStatus{-40, 2}, 505},
                                         SignalCase{SignalRule::Refresh, LinkedStatus{-67, 0}, 500},
                                         SignalCase{SignalRule::Refresh, LinkedStatus{-68, 0}, 501},
                                         SignalCase{SignalRule::Refresh, LinkedStatus{-69, 0}, 501},
                                         SignalCase{SignalRule::Refresh, LinkedStatus{-80, 0}, 501},
                                         SignalCase{SignalRule::Refresh, LinkedStatus{-81, 0}, 502},
                                         SignalCase{SignalRule::Refresh, LinkedStatus{-82, 0}, 502},
                                         SignalCase{SignalRule::Refresh, std::nullopt, 502},
                                         SignalCase{SignalRule::Refresh, LinkedStatus{-40, 1}, 505}));

TEST(TrayStateName, NamesEveryStateAndMarksOthers) {
    EXPECT_STREQ(vdagent::trayStateName(500), "con3");
    EXPECT_STREQ(vdagent::trayStateName(503), "off");
    EXPECT_STREQ(vdagent::trayStateName(505), "warn");
    // A number that is no state still yields a printable string and not a null pointer, so a
    // caller can log the result unchecked.
    EXPECT_STREQ(vdagent::trayStateName(0), "?");
}

using ChildIcon = ChildTest;

TEST_F(ChildIcon, StartRegistersTheIconPollsAndShowsTheLinkedState) {
    api_.linkedSsid = "Harbour";
    // -70 gives 501 under both the Poll and the Refresh rule, so the expected state doesn't depend
    // on which of them the start applies.
    api_.rssi = -70;
    vdagent::CChildFrame& child = start();
    EXPECT_TRUE(child.initialised());
    EXPECT_TRUE(child.iconShown());
    EXPECT_EQ(child.trayState(), 501u);
    EXPECT_EQ(tray_.icon, 501u);
    EXPECT_TRUE(timers_.isArmed(timer::kPoll));
    EXPECT_TRUE(timers_.isArmed(timer::kMainRunning));
    EXPECT_EQ(api_.count("InitializeAdapter " + std::string(kAdapter) + " 1 1"), 1u);
}

TEST_F(ChildIcon, ATaskbarThatIsNotReadyIsRetriedFromATimerUntilTheIconIsThere) {
    // The scripted results are used up in order: the first add times out, the second returns 5,
    // and a third add finds the list empty and works.
    tray_.addResults = {vdagent::ITray::kTrayTimeout, 5};
    // Only one modify result is scripted. The later modify fails because the fake has no icon
    // shown, so a retry has to fall through to another add each time.
    tray_.modifyResults = {1168};
    vdagent::CChildFrame& child = start();
    // Nothing waited on the UI thread: the retry is a timer, and the adapter is polled meanwhile.
    EXPECT_TRUE(timers_.isArmed(timer::kIconRetry));
    EXPECT_TRUE(timers_.isArmed(timer::kPoll));
    // The test delivers the tick itself. A retry tries modify before add, since an add that timed
    // out may still have registered the icon.
    child.OnTimer(timer::kIconRetry);  // modify fails, the second add fails
    EXPECT_TRUE(timers_.isArmed(timer::kIconRetry));
    child.OnTimer(timer::kIconRetry);  // modify fails (not shown), the third add works
    EXPECT_FALSE(timers_.isArmed(timer::kIconRetry));
    EXPECT_TRUE(tray_.shown);
    EXPECT_TRUE(timers_.isArmed(timer::kPoll));
    // Updates reach the icon now.
    api_.linkedSsid = "Harbour";
    // The last add only proves that the icon exists. A change from not linked to linked must also
    // arrive as a new picture.
    child.CheckStatus();
    EXPECT_EQ(tray_.icon, 500u);
}

// Hiding concerns only the icon: the child still polls and works out its state, so the right
// picture is ready if the icon is shown later.
TEST_F(ChildIcon, AHiddenIconIsNeverRegisteredAndUpdatesKeepTheState) {
    api_.showAgent = 0;
    vdagent::CChildFrame& child = start();
    EXPECT_FALSE(child.iconShown());
    // rfind with position 0 can match only at the very start, so a result other than 0 means that
    // the first recorded call isn't an add.
    EXPECT_TRUE(tray_.calls.empty() || tray_.calls.front().rfind("add", 0) != 0);
    EXPECT_EQ(child.trayState(), 504u);
    EXPECT_EQ(child.shownState(), 504u);  // kept for when it is shown
}

// The child remembers which picture it last sent and skips an equal one. A failed modify must
// therefore clear that memory, or the icon would keep the old picture for as long as the state
// stays the same.
TEST_F(ChildIcon, AFailedRenewalSendsThePictureAgainNextTime) {
    vdagent::CChildFrame& child = start();
    ASSERT_EQ(tray_.icon, 504u);
    api_.linkedSsid = "Harbour";
    // One failure is scripted, so the first CheckStatus fails to update the icon and the second
    // succeeds.
    tray_.modifyResults = {31};
    child.CheckStatus();
    // 0 is no tray state, so it differs from whatever the next check finds. That check compares
    // 500 with 0 and sends the picture again, although the link hasn't changed in between.
    EXPECT_EQ(child.shownState(), 0u);
    EXPECT_EQ(tray_.icon, 504u);
    child.CheckStatus();
    EXPECT_EQ(tray_.icon, 500u);
    EXPECT_EQ(child.shownState(), 500u);
}

TEST_F(ChildIcon, TooltipHasTheLinkAndAddressAndIsRebuiltAtMostEveryTwoSeconds) {
    // The texts are looked up by number, and %1 is replaced by the name of the linked network. The
    // address line is added only while linked, as the last expected text shows.
    strings_.table = {{57344, "Veradynite"}, {4203, "Connected to %1"}, {4204, "Not connected"}};
    api_.linkedSsid = "Harbour";
    vdagent::CChildFrame& child = start();
    child.OnTrayNotify(TrayEvent::MouseMove);
    EXPECT_EQ(tray_.tip, "Veradynite\nConnected to Harbour\n192.168.1.20");
    api_.linkedSsid.clear();
    // The clock hasn't moved since the first rebuild, so the old text must stay even though the
    // link is already gone.
    child.OnTrayNotify(TrayEvent::MouseMove);
    EXPECT_EQ(tray_.tip, "Veradynite\nConnected to Harbour\n192.168.1.20");
    // Exactly 2000 ms is enough: the limit itself already allows a rebuild.
    clock_.advance(2000);
    child.OnTrayNotify(TrayEvent::MouseMove);
    EXPECT_EQ(tray_.tip, "Veradynite\nNot connected");
    // No CheckStatus was called here, so the rebuild of the tooltip must have refreshed the tray
    // state as well.
    EXPECT_EQ(child.trayState(), 504u);
}

// Losing the link must not write anything back: no address settings, no activation of a profile
// and no change to the applied profile, even with applyIp set.
TEST_F(ChildIcon, ALostLinkOnlyForgetsTheNetwork) {
    api_.protect.applyIp = 1;
    api_.linkedSsid = "Harbour";
    vdagent::CChildFrame& child = start();
    api_.linkedSsid.clear();
    // Several checks in a row make sure that the reaction to the loss isn't merely put off to a
    // later poll.
    for (int i = 0; i < 3; ++i) child.CheckStatus();
    child.joinConnection(false);
    EXPECT_EQ(api_.count("SetIpInfo"), 0u);
    EXPECT_EQ(api_.count("ActiveProfile"), 0u);
    EXPECT_EQ(api_.count("SetAppliedProfile"), 0u);
}

using ChildNotices = ChildTest;

// A notice with value 1 begins an operation and one with value 0 ends it. The child is busy in
// between, and the end decides what the icon shows.
TEST_F(ChildNotices, TheMainProgramsNoticesSetTheBusyMarkAndTheState) {
    vdagent::CChildFrame& child = start();
    child.AgentSync(record(vdkit::SYNCMSG_SPEC_CONNECTION, 1));
    EXPECT_TRUE(child.busy());
    // The end with a tray state shows it; without one it shows not linked.
    const uint32_t linked = 502;
    vdagent::SyncRecord end = record(vdkit::SYNCMSG_SPEC_CONNECTION, 0);
    // The span doesn't own its bytes: it points at the local variable, which must outlive the
    // AgentSync call. The state travels as four bytes in the machine's own order.
    end.extra = std::span(reinterpret_cast<const uint8_t*>(&linked), 4);
    child.AgentSync(end);
    EXPECT_FALSE(child.busy());
    EXPECT_EQ(tray_.icon, 502u);
    child.AgentSync(record(vdkit::STATUSMSG_VERADYN_ADAPER_STATUS_CHANGE, 1));
    EXPECT_TRUE(child.busy());
    // The busy mark was set by a different code, yet this end clears it: the child keeps one mark
    // for all operations, not one for each code.
    child.AgentSync(record(vdkit::SYNCMSG_SPEC_CONNECTION, 0));
    EXPECT_FALSE(child.busy());
    EXPECT_EQ(tray_.icon, 504u);
    // Radio notices take effect at their end.
    child.AgentSync(record(vdkit::SYNCMSG_DISABLE_ADAPTER, 1));
    // The beginning of a radio notice leaves the state alone. Only the value 0 that follows moves
    // it to 503.
    EXPECT_EQ(child.trayState(), 504u);
    child.AgentSync(record(vdkit::SYNCMSG_DISABLE_ADAPTER, 0));
    EXPECT_EQ(tray_.icon, 503u);
    EXPECT_FALSE(child.radioOn());
    // An end without a beginning is accepted, so a child that missed the first half still learns
    // that the radio is on.
    child.AgentSync(record(vdkit::SYNCMSG_ENABLE_ADAPTER, 0));
    EXPECT_EQ(tray_.icon, 504u);
    EXPECT_TRUE(child.radioOn());
}

TEST_F(ChildNotices, OtherAdaptersAndEmptyNamesAreIgnoredExceptProtectionAndTheResumeRecord) {
    frame_.mainRunning = true;
    vdagent::CChildFrame& child = start(true);
    child.AgentSync(record(vdkit::SYNCMSG_SPEC_CONNECTION, 1, kOtherAdapter));
    EXPECT_FALSE(child.busy());
    // An empty name matches no adapter, so this finish must not clear the running mark. The same
    // notice with the child's own name does so two lines on.
    child.AgentSync(record(vdkit::STATUSMSG_VERADYN_FINISH, 0, ""));
    EXPECT_TRUE(child.mainRunning());
    child.AgentSync(record(vdkit::STATUSMSG_VERADYN_FINISH, 0));
    EXPECT_FALSE(child.mainRunning());
    api_.protect.protect = 1;
    api_.protect.lock2 = 1;
    child.AgentSync(record(vdkit::SYNCMSG_PROTECT_CHANGE, 0, kOtherAdapter));
    EXPECT_FALSE(child.SetupMenu().profiles) << "the restriction was read again";
    vdagent::SyncRecord every = record(vdkit::SYNCMSG_SPEC_CONNECTION, 1, "");
    // A name whose first byte is 0xAB addresses every adapter, as the resume does. The cast is
    // needed because 0xAB doesn't fit a signed char.
    every.head.adapter[0] = char(0xAB);
    child.AgentSync(every);
    EXPECT_TRUE(child.busy());
    EXPECT_EQ(child.trayState(), 504u);
    // The mark for every adapter isn't honoured for each code. The same record as a show change
    // with value 0 is ignored, or one record would hide all icons.
    every.head.code = vdkit::SYNCMSG_SHOW_CHANGE;
    every.head.value = 0;
    child.AgentSync(every);
    EXPECT_TRUE(child.iconShown());
}

TEST_F(ChildNotices, ShowChangeRemovesAndAddsTheIcon) {
    vdagent::CChildFrame& child = start();
    child.AgentSync(record(vdkit::SYNCMSG_SHOW_CHANGE, 0));
    EXPECT_FALSE(tray_.shown);
    child.AgentSync(record(vdkit::SYNCMSG_SHOW_CHANGE, 1));
    EXPECT_TRUE(tray_.shown);
}

// One menu to build: what the libraries report and which band items must be offered. The mode
// fields are bit masks in which 0x001 is band A. At most one of the two band items is expected,
// since they are opposites.
struct MenuCase {
    const char* name;
    uint32_t radio;
    int32_t disable5G;
    uint32_t supported, current;
    uint32_t radioModeResult;
    bool bandAOff, bandAOn;
};
class ChildMenuBands : public ChildTest, public testing::WithParamInterface<MenuCase> {};
TEST_P(ChildMenuBands, OffersTheBandItemsByTheRadioModes) {
    const MenuCase& c = GetParam();
    api_.radio = c.radio;
    api_.supportedModes = c.supported;
    api_.currentModes = c.current;
    frame_.disable5G = c.disable5G;
    vdagent::CChildFrame& child = start();
    // Set after the start, so only the menu's own read of the modes fails and the child has
    // started normally.
    api_.radioModeResult = c.radioModeResult;
    const vdagent::MenuPlan plan = child.SetupMenu();
    // The menu offers only the change that is possible: the on item while the radio is 0, the off
    // item otherwise.
    EXPECT_EQ(plan.radioOn, c.radio == 0);
    EXPECT_EQ(plan.radioOff, c.radio != 0);
    EXPECT_EQ(plan.bandAOff, c.bandAOff);
    EXPECT_EQ(plan.bandAOn, c.bandAOn);
}
// With 0x111 supported, a current 0x111 offers band A off, and 0x110, which lacks bit 0x001,
// offers it on. 0x011 has the bit but not the full set, so neither is offered. A disable5G of 0,
// not of 1, takes both items away, as do a radio of 0 and a supported mask without the bit. A
// failed read still offers the on item.
INSTANTIATE_TEST_SUITE_P(Table, ChildMenuBands,
                         testing::Values(MenuCase{"allBands", 1, 1, 0x111, 0x111, 0, true, false},
                                         MenuCase{"aOff", 1, 1, 0x111, 0x110, 0, false, true},
                                         MenuCase{"aAndBOnly", 1, 1, 0x111, 0x011, 0, false, false},
                                         MenuCase{"noA", 1, 1, 0x110, 0x110, 0, false, false},
                                         MenuCase{"disable5GOff", 1, 0, 0x111, 0x111, 0, false, false},
                                         MenuCase{"radioOff", 0, 1, 0x111, 0x111, 0, false, false},
                                         MenuCase{"unreadable", 1, 1, 0x111, 0x111, 31, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

using ChildMenu = ChildTest;

// An item's command is 1320 plus the profile's position in the shared list followed by the own
// list. Office is 0, Lobby 1 and Home 2, and an unreadable profile still uses up its number.
TEST_F(ChildMenu, ProfileItemsKeepTheirPositionsPastAnUnreadableProfile) {
    api_.shared = {profile("Office", "Beacon-Corp", 0x1001), profile("Lobby", "Lobby", 0x1002)};
    api_.own = {profile("Home", "Harbour", 0x2001)};
    api_.unreadable = {{1, 0}};
    api_.invalidFlags = {7};
    // Home carries flags that the script declares invalid, so its item must be greyed. It is still
    // listed, and still checked because Harbour is the linked network.
    api_.own[0].modeChkFlags = 7;
    api_.linkedSsid = "Harbour";
    vdagent::CChildFrame& child = start();
    child.OnTrayNotify(TrayEvent::MouseMove);  // reads the current network
    const vdagent::MenuPlan plan = child.SetupMenu();
    ASSERT_TRUE(plan.profiles);
    ASSERT_EQ(plan.profileItems.size(), 2u);
    // If the items were renumbered after Office is left out, Lobby would get 1320, and a choice
    // would connect a different profile from the one named.
    EXPECT_EQ(plan.profileItems[0].command, 1321u);
    EXPECT_EQ(plan.profileItems[0].name, "Lobby");
    EXPECT_EQ(plan.profileItems[1].command, 1322u);
    EXPECT_TRUE(plan.profileItems[1].checked);
    EXPECT_TRUE(plan.profileItems[1].greyed);
    // Choosing the item connects the profile that it names.
    child.OnCommand(1321);
    EXPECT_EQ(api_.count("ActiveProfile Lobby"), 1u);
}

TEST_F(ChildMenu, TheProfileSubmenuNeedsRadioNoRestrictionTheFunctionsAndProfiles) {
    api_.own = {profile("Home", "Harbour", 0x2001)};
    vdagent::CChildFrame& child = start();
    EXPECT_TRUE(child.SetupMenu().profiles);
    api_.checkFunction = 1;
    EXPECT_FALSE(child.SetupMenu().profiles);
    // Restored first, so that the last check can fail only for want of profiles.
    api_.checkFunction = 0;
    api_.own.clear();
    EXPECT_FALSE(child.SetupMenu().profiles);
}

using ChildCommands = ChildTest;

TEST_F(ChildCommands, ConnectFromTheMenuIsFramedForTheMainProgramAndRecordsTheProfile) {
    api_.own = {profile("Home", "Harbour", 0x2001)};
    api_.reachable = {"Harbour"};
    api_.controlMode = 0;  // no automatic connection of its own
    vdagent::CChildFrame& child = start();
    // The fake tray returns this as the user's choice, so one ContextMenu notice opens the menu
    // and carries out the command. 1320 is the first profile position.
    tray_.chosen = 1320;
    child.OnTrayNotify(TrayEvent::ContextMenu);
    // The connection is framed by two notices of code 3: value 1 before it and value 0 after it,
    // so that the main program can hold back while the agent works.
    ASSERT_EQ(frame_.sent.size(), 2u);
    EXPECT_EQ(frame_.sent[0].code, 3u);
    EXPECT_EQ(frame_.sent[0].value, 1u);
    EXPECT_EQ(frame_.sent[1].value, 0u);
    EXPECT_STREQ(frame_.sent[0].adapter, kAdapter);
    EXPECT_EQ(api_.count("ActiveProfile Home"), 1u);
    EXPECT_EQ(api_.count("SetAppliedProfile Home 0"), 1u);
    EXPECT_TRUE(timers_.isArmed(timer::kPoll));
    // The applied profile again is reactivated.
    child.OnTrayNotify(TrayEvent::ContextMenu);
    EXPECT_EQ(api_.count("ReActiveProfile Home"), 1u);
}

TEST_F(ChildCommands, DoubleClickRaisesARunningMainProgramOrStartsItByItsPath) {
    vdagent::CChildFrame& child = start();
    // Changed after the start, so the child must ask the frame at the click and can't rely on what
    // it saw when it started.
    frame_.mainRunning = true;
    child.OnTrayNotify(TrayEvent::DoubleClick);
    EXPECT_TRUE(started_.empty());
    frame_.mainRunning = false;
    api_.radio = 0;
    // Lets the child notice that the radio is off, which the last argument of the started command
    // then reports as Disabled.
    child.CheckStatus();
    child.OnTrayNotify(TrayEvent::DoubleClick);
    ASSERT_EQ(started_.size(), 1u);
    // The path and the arguments are separate strings, so a blank in one of them can't split it.
    EXPECT_EQ(started_[0], (std::vector<std::string>{"/opt/veradyn/Veradyn", kAdapter, "Disabled"}));
    EXPECT_TRUE(child.mainRunning());
}

TEST_F(ChildCommands, RadioOnWithTheSwitchOffOnlyWarns) {
    api_.radio = 0;
    api_.radioHw = 0;
    vdagent::CChildFrame& child = start();
    child.OnCommand(cmd::kRadioOn);
    EXPECT_EQ(api_.count("RadioChange"), 0u);
    EXPECT_EQ(tray_.balloonIcon, vdagent::BalloonIcon::Warning);
    api_.radioHw = 1;
    child.OnCommand(cmd::kRadioOn);
    EXPECT_EQ(api_.count("RadioChange 1"), 1u);
    // Two notices in all, the beginning and the end of code 1. The refused attempt above therefore
    // sent none.
    ASSERT_EQ(frame_.sent.size(), 2u);
    EXPECT_EQ(frame_.sent[0].code, 1u);
    EXPECT_EQ(child.trayState(), 504u);
}

TEST_F(ChildCommands, ABandToggleAfterAFailedReadChangesNothing) {
    vdagent::CChildFrame& child = start();
    child.OnCommand(cmd::kBandAOff);
    // Switching band A off writes the modes without bit 0x001. The new mask is built from the
    // modes just read, so a failed read leaves nothing to build on.
    EXPECT_EQ(api_.count("SetVendorRadioMode 272"), 1u);  // 0x110
    api_.radioModeResult = 31;
    child.OnCommand(cmd::kBandAOn);
    // The bare name also counts calls recorded with an argument, so this is still the one write
    // from above.
    EXPECT_EQ(api_.count("SetVendorRadioMode"), 1u);
    // The failed toggle is framed as well: a beginning without its end would leave the main
    // program waiting.
    EXPECT_EQ(frame_.sent.size(), 4u);  // each toggle framed by code 2
}

TEST_F(ChildCommands, HideStoresTheChoiceAndTheIconGoesWhenItsBalloonEnds) {
    frame_.list.Add(kAdapter);
    vdagent::CChildFrame& child = start();
    // While this scope lives, the handler answers the message boxes in place of a user, so it must
    // exist before the command that asks.
    const vdkit::MessageBoxes::Scope boxes([](QWidget*, const vdkit::MessageRequest& r) {
        EXPECT_EQ(r.form, vdkit::CMessageDlg::Form::Agent);
        return vdkit::MessageAnswer{vdkit::mb::kIdYes, 0};  // the check box ticked
    });
    child.OnCommand(cmd::kHide);
    EXPECT_EQ(api_.showStored[kAdapter], 0u);
    // 3 is the state that MarkQuit gives an adapter in the list, which has to hold the adapter
    // already.
    EXPECT_EQ(frame_.list.GetState(kAdapter), 3u);
    // The balloon belongs to the icon, so the icon has to stay until the balloon has ended.
    EXPECT_TRUE(tray_.shown);
    child.OnTrayNotify(TrayEvent::BalloonTimeout);
    EXPECT_FALSE(tray_.shown);
}

TEST_F(ChildCommands, AHideChoiceThatCannotBeStoredIsReported) {
    frame_.list.Add(kAdapter);
    api_.setShowResult = 0x80020005;
    vdagent::CChildFrame& child = start();
    std::vector<unsigned> types;
    const vdkit::MessageBoxes::Scope boxes([&](QWidget*, const vdkit::MessageRequest& r) {
        types.push_back(r.type);
        return vdkit::MessageAnswer{vdkit::mb::kIdYes, 1};
    });
    child.OnCommand(cmd::kHide);
    // The question comes first with yes and no. The failed store then adds a second box with only
    // OK.
    EXPECT_EQ(types, (std::vector<unsigned>{vdkit::mb::kYesNo, vdkit::mb::kOk}));
}

TEST_F(ChildCommands, EndOfSessionDeactivatesAManualProfileAndCloses) {
    // A result of 0 lets the child read the applied profile, and the last argument of profile
    // marks it as the manual kind.
    api_.appliedResult = 0;
    api_.applied = profile("By hand", "Harbour", 0x2001, 1);
    vdagent::CChildFrame& child = start();
    child.OnEndSession();
    EXPECT_EQ(api_.count("InactiveProfile"), 1u);
    // The fixture still holds the child after it has closed, so its flag can be read here.
    EXPECT_TRUE(child.closed());
    EXPECT_EQ(api_.count("ReleaseAdapter"), 1u);
    EXPECT_FALSE(tray_.shown);
}

TEST_F(ChildCommands, TheLogonWaitResetsItsFailureCountOnSuccess) {
    vdagent::CChildFrame& child = start();
    child.StartLogonWait();
    hiveResult_ = 2;
    // Each failed look at the hive adds one to a count that the frame keeps, so five ticks give 5.
    for (int i = 0; i < 5; ++i) child.OnTimer(timer::kLogonWait);
    EXPECT_EQ(frame_.failures, 5u);
    hiveResult_ = 0;
    child.OnTimer(timer::kLogonWait);
    EXPECT_EQ(frame_.failures, 0u);
    EXPECT_FALSE(timers_.isArmed(timer::kLogonWait));
    // Success doesn't run the update at once: a second timer puts a pause in between. Comparing
    // the whole list also shows that the update ran exactly once.
    child.OnTimer(timer::kLogonPause);
    EXPECT_EQ(parts_.calls, (std::vector<std::string>{"logonUpdate " + std::string(kAdapter)}));
}

}  // namespace
