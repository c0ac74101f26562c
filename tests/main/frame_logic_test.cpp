// The list-mode frame's logic: enable states, the menu fix-ups, the adapter menu, the commands'
// texts and the monitoring across timers, suspend and resume.
#include <QFile>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/kit/menu_description.h"
#include "app/main/busy_section.h"
#include "app/main/frame_logic.h"
#include "app/main/monitoring_timers.h"
#include "app/main/worker_threads.h"
#include "tests/main/model_fakes.h"
#include "tests/support/machine.h"

namespace {

using maintest::kAdapter;
using vdmain::AdaptorStatus;
using vdmain::CMainFrameLogic;
using vdmain::FrameState;
namespace cmd = vdmain::cmd;

// One row of the table: a command, the state it is judged in and the expected answer. The name
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct EnableCase {
    const char* name;
    uint32_t command;
    FrameState state;
    bool enabled;
};

// Builds a state from a common base, link off with a usable radio, and lets the caller change what
// the case is about. A row therefore shows just its difference from that base.
FrameState with(std::function<void(FrameState&)> change) {
    FrameState s;
    s.status = AdaptorStatus::LinkOff;
    s.radioUsable = true;
    change(s);
    return s;
}

class Enable : public testing::TestWithParam<EnableCase> {};

// commandEnabled gets everything it needs in the state argument, so these cases run without a
// model, a view or a frame.
TEST_P(Enable, FollowsTheFramesState) {
    EXPECT_EQ(vdmain::commandEnabled(GetParam().command, GetParam().state), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Enable,
    testing::Values(
        EnableCase{"ConnectNeedsAProfile", cmd::kConnect, with([](FrameState&) {}), false},
        EnableCase{"ConnectWithProfile", cmd::kConnect, with([](FrameState& s) { s.selectedHasProfile = true; }), true},
        EnableCase{"ConnectRestrictedToAnother", cmd::kConnect,
                   with([](FrameState& s) { s.selectedHasProfile = s.switchRestricted = true; }), false},
        EnableCase{"ConnectRestrictedToTheLinked", cmd::kConnect,
                   with([](FrameState& s) { s.selectedHasProfile = s.switchRestricted = s.selectedIsLinked = true; }),
                   true},
        EnableCase{"DeleteNeedsAProfile", cmd::kDeleteProfiles, with([](FrameState&) {}), false},
        EnableCase{"DeleteRestricted", cmd::kDeleteProfiles,
                   with([](FrameState& s) { s.selectedHasProfile = s.editRestricted = true; }), false},
        EnableCase{"AddRestricted", cmd::kAddProfile, with([](FrameState& s) { s.editRestricted = true; }), false},
        EnableCase{"RadioOffWhenUsable", cmd::kRadioOff, with([](FrameState&) {}), true},
        EnableCase{"RadioOnOnlyWaveOff", cmd::kRadioOn, with([](FrameState&) {}), false},
        EnableCase{"RadioOnWaveOff", cmd::kRadioOn, with([](FrameState& s) { s.status = AdaptorStatus::WaveOff; }),
                   true},
        EnableCase{"StatusLinked", cmd::kConnectionStatus,
                   with([](FrameState& s) { s.status = AdaptorStatus::LinkOn; }), true},
        EnableCase{"StatusLinkWarn", cmd::kConnectionStatus,
                   with([](FrameState& s) { s.status = AdaptorStatus::LinkWarn; }), true},
        EnableCase{"StatusAdhoc", cmd::kConnectionStatus, with([](FrameState& s) {
                       // The link is on, which is enough in the StatusLinked row; the ad hoc flag
                       // alone turns the answer to disabled.
                       s.status = AdaptorStatus::LinkOn;
                       s.linkedAdhoc = true;
                   }),
                   false},
        EnableCase{"BandOnFromBG", cmd::kBandOn, with([](FrameState& s) {
                       // Turning the a band on needs an adapter that supports it and a mode in
                       // which its bit is still clear. This row meets both; the next two each
                       // break one of them.
                       s.supportsA = true;
                       s.bandMode = vdmain::kBandB | vdmain::kBandG;
                   }),
                   true},
        EnableCase{"BandOnOnlyAOn", cmd::kBandOn, with([](FrameState& s) {
                       s.supportsA = true;
                       s.bandMode = vdmain::kBandA;
                   }),
                   false},
        EnableCase{"BandOnWithoutA", cmd::kBandOn, with([](FrameState& s) { s.bandMode = vdmain::kBandG; }), false},
        EnableCase{"BandOffOnlyAOn", cmd::kBandOff, with([](FrameState& s) {
                       // With a as the sole band, taking its bit away would leave an empty mask,
                       // so the command is disabled. The next row keeps g as well and is enabled.
                       s.supportsA = true;
                       s.bandMode = vdmain::kBandA;
                   }),
                   false},
        EnableCase{"BandOffAAndG", cmd::kBandOff, with([](FrameState& s) {
                       s.supportsA = true;
                       s.bandMode = vdmain::kBandA | vdmain::kBandG;
                   }),
                   true},
        EnableCase{"BandOffRadioOff", cmd::kBandOff, with([](FrameState& s) {
                       // Same bands as the row before, but the radio is unusable, and that alone
                       // disables the command.
                       s.supportsA = true;
                       s.radioUsable = false;
                       s.bandMode = vdmain::kBandA | vdmain::kBandG;
                   }),
                   false},
        EnableCase{"TargetNeedsAScan", cmd::kTargetNetwork, with([](FrameState&) {}), false},
        EnableCase{"SearchAlways", cmd::kSearch, FrameState{}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The frame's menu as the package describes it.
QList<vdkit::MenuEntry> frameMenu() {
    // The path is joined from string literals at compile time, so the test reads the menu from the
    // source tree whatever the working directory is.
    QFile file(QStringLiteral(VDTEST_SOURCE_DIR "/resources/menus/128.menu"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const auto menu = vdkit::parseMenu(QString::fromUtf8(file.readAll()));
    EXPECT_TRUE(menu.has_value());
    // The checks above are EXPECT and not ASSERT, because ASSERT needs a function that returns
    // void. After a failure the function goes on and returns an empty list, so callers must check
    // the size before they index it.
    return menu.value_or(QList<vdkit::MenuEntry>{});
}

// Flattens a menu depth first into its command numbers. A popup adds its children but no entry of
// its own, so lists can be compared and counted without regard to nesting.
std::vector<uint32_t> commandsOf(const QList<vdkit::MenuEntry>& entries) {
    std::vector<uint32_t> out;
    for (const auto& e : entries) {
        if (e.kind == vdkit::MenuEntry::Kind::Item) out.push_back(e.command);
        // Separators are written as 0, which lets the test below find two in a row.
        if (e.kind == vdkit::MenuEntry::Kind::Separator) out.push_back(0);
        if (e.kind == vdkit::MenuEntry::Kind::Popup)
            for (uint32_t c : commandsOf(e.children)) out.push_back(c);
    }
    return out;
}

TEST(FrameMenu, Disable5GZeroRemovesTheBandItemsAndTheirSeparator) {
    QList<vdkit::MenuEntry> kept = frameMenu();
    // With 1 the menu must come out unchanged, compared against a freshly parsed copy because
    // fixFrameMenu edits the list in place.
    vdmain::fixFrameMenu(kept, 1);
    EXPECT_EQ(commandsOf(kept), commandsOf(frameMenu()));

    QList<vdkit::MenuEntry> menu = frameMenu();
    vdmain::fixFrameMenu(menu, 0);
    const std::vector<uint32_t> all = commandsOf(menu);
    EXPECT_EQ(std::count(all.begin(), all.end(), cmd::kBandOn), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), cmd::kBandOff), 0);
    // Guards menu[1] below: a failed parse gives an empty list, and ASSERT ends the test before
    // the index is used.
    ASSERT_GT(menu.size(), 1);
    // No two separators in a row are left behind.
    const std::vector<uint32_t> network = commandsOf(menu[1].children);
    for (size_t i = 1; i < network.size(); ++i) EXPECT_FALSE(network[i] == 0 && network[i - 1] == 0) << i;
    // Exactly three entries go from this popup: the two band items and one separator. Taking out
    // the items alone would leave their separators side by side.
    EXPECT_EQ(network.size(), commandsOf(frameMenu()[1].children).size() - 3);
}

TEST(AdapterMenu, ListsEveryAdapterButOnlyThreeCanBeChosen) {
    const std::vector<vdmain::AdapterName> four{{"{1}", "Card & Co"},
                                                {"{2}", "Two"},
                                                {"{3}", "Three"},
                                                {"{4}", "Four"}};
    // The second argument is the id of the adapter in use; its item, here the one at index 1,
    // carries the check mark.
    const auto items = vdmain::adapterMenu(four, "{2}");
    ASSERT_EQ(items.size(), 4u);
    // The digit after the single & is the item's keyboard shortcut. The & in the adapter's name is
    // doubled, or the menu would take it for another shortcut mark.
    EXPECT_EQ(items[0].text, QStringLiteral("&1 Card && Co"));
    // Commands count up from 40000 with the index, so the fourth adapter has 40003. It is still
    // listed, but disabled, since three can be chosen.
    EXPECT_EQ(items[3].command, 40003u);
    EXPECT_EQ(items[3].text, QStringLiteral("&4 Four"));
    EXPECT_TRUE(items[2].enabled);
    EXPECT_FALSE(items[3].enabled);
    EXPECT_TRUE(items[1].checked);
    EXPECT_FALSE(items[0].checked);

    // An empty list of adapters gives one disabled placeholder, so the menu is not left without
    // entries.
    const auto none = vdmain::adapterMenu({}, "");
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].text, QStringLiteral("---"));
    EXPECT_FALSE(none[0].enabled);
}

// The window side of the frame, recording what the logic asks of it.
class FakeView final : public vdmain::FrameView {
public:
    // The single selection and the set of selected rows are separate answers to the logic. A test
    // sets both when a command may look at either; -1 means nothing is selected.
    int selected = -1;
    std::vector<int> rows;
    uint32_t bands = vdmain::kBandB | vdmain::kBandG;
    uint32_t supported = vdmain::kBandA | vdmain::kBandB | vdmain::kBandG;
    std::vector<std::string> dialogs;
    std::vector<uint32_t> vendorBands;
    std::map<uint32_t, int32_t> timers;  // armed ones
    bool notification = false;
    QString status;
    int refreshes = 0;
    std::vector<uint32_t> searches;
    // Runs inside refreshConnectionRows, which the logic calls in the middle of a link check.
    // Tests use it to let a suspend or resume arrive at that moment, without threads.
    std::function<void()> duringCheck;

    int selectedIndex() const override { return selected; }
    std::vector<int> selectedIndexes() const override { return rows; }
    uint32_t bandMode() const override { return bands; }
    uint32_t supportedBands() const override { return supported; }
    uint32_t viewMode() const override { return vdmain::kViewAll; }
    bool grouped() const override { return false; }
    void setStatusText(const QString& text) override { status = text; }
    void refreshViews() override { ++refreshes; }
    void startSearch(uint32_t ms, bool) override { searches.push_back(ms); }
    void startConnect(int, bool) override {}
    // A positive time arms the timer or replaces its time; zero or less disarms it. With the id as
    // the key, arming twice still counts as one timer, so the size of the map is the number of
    // running timers.
    void setTimer(uint32_t id, int32_t ms) override {
        if (ms > 0) timers[id] = ms;
        else timers.erase(id);
    }
    void setDeviceNotification(bool on) override { notification = on; }
    void refreshConnectionRows() override {
        if (duringCheck) duringCheck();
    }
    void rereadBands() override {}
    void emptyList() override {}
    void setBandsLocked(bool) override {}
    void customizeToolbar() override {}
    void showAbout() override {}
    void showHelp() override {}
    void runSimpleMode() override {}
    void writeInfoReport() override {}
    void setVendorBand(uint32_t mode, bool) override { vendorBands.push_back(mode); }
    void notifyAgent(uint32_t, uint32_t) override {}
    void setToolbarShown(bool) override {}
    void setStatusBarShown(bool) override {}
    // Records how many timers are armed at the moment the dialog opens. The list of dialogs thus
    // also shows whether monitoring was stopped before the dialog and not just after it.
    void showConnectionStatus() override { dialogs.push_back("status, timers " + std::to_string(timers.size())); }
    void showTargetNetwork(int index) override { dialogs.push_back("target " + std::to_string(index)); }
};

// Commands that ask nobody and change nothing. Refusal is the answer except for deletion, so a
// test that needs a connect or an edit to succeed needs another fake.
class NoCommands final : public vdmain::IFrameCommands {
public:
    bool ConfirmConnect(int) override { return false; }
    bool RequestConnect(int, bool) override { return false; }
    bool AddProfileForItem(int, BASICPROFILE_INFO&, EAP_INFO&) override { return false; }
    bool EditProfiles(uint32_t) override { return false; }
    // Reports success but removes nothing from the model, so the same rows can be deleted again in
    // one test.
    bool DeleteProfile(int) override { return true; }
    std::vector<vdmain::AdapterName> GetAdapterNames() override { return {}; }
    vdmain::ConnectReporter& reporter() override { return reporter_; }

private:
    // An unnamed type with a single object, kept as a member so that the reference returned by
    // reporter() stays valid as long as this fake does.
    struct : vdmain::ConnectReporter {
        bool connectAndReport(const vdmain::CONNECT_PARAM&, const vdkit::CInterrupt&) override { return false; }
    } reporter_;
};

class FrameLogic : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // 3002 names one deleted profile in quotes and 3200 takes a count. The texts differ so
        // that a test can tell which of the two was used.
        rig_.strings.table = {{3200, "%1 deleted"},
                              {3002, "\"%1\" deleted"},
                              {3215, "no adapter"},
                              {3003, "radio off"},
                              {59144, "Networks: %1"}};
    }
    // The logic is not built in SetUp because tests choose its intervals and whether the adapter
    // is started before or after it. The first interval belongs to the link check and the second
    // to the full refresh; 0 leaves that timer off.
    std::unique_ptr<CMainFrameLogic> make(CMainFrameLogic::Intervals intervals = {2000, 30000}) {
        return std::make_unique<CMainFrameLogic>(rig_.model, commands_, view_, busy_, rig_.presenter, rig_.log,
                                                 intervals, 1);
    }

    maintest::ModelRig rig_;
    FakeView view_;
    NoCommands commands_;
    std::unique_ptr<CMainFrameLogic> logic_;
    // The window is looked up at each call and not captured, because logic_ is still null when
    // busy_ is built and is filled later by make(). The second callback drops the function it is
    // handed, so such work does not run in these tests.
    vdmain::CBusyLock busy_{[this]() -> vdmain::MonitoredWindow* { return logic_.get(); },
                            [](std::function<void()>) {}};
};

constexpr uint32_t kLink = vdmain::MonitoringTimers::kLinkCheck, kFull = vdmain::MonitoringTimers::kFullRefresh;

TEST_F(FrameLogic, TimersRunOnlyWithAnAdapterAndOnlyThoseWithAnInterval) {
    // With a link interval of 0 just the full refresh may be armed. UpdateEnable(true) is called
    // twice, before and after the adapter starts, to show that the request alone is not enough.
    // The device notification is switched together with the timers.
    logic_ = make({0, 30000});
    logic_->UpdateEnable(true);
    EXPECT_TRUE(view_.timers.empty());  // no adapter yet
    rig_.start();
    logic_->UpdateEnable(true);
    EXPECT_EQ(view_.timers, (std::map<uint32_t, int32_t>{{kFull, 30000}}));
    EXPECT_TRUE(view_.notification);
    logic_->UpdateEnable(false);
    EXPECT_TRUE(view_.timers.empty());
    EXPECT_FALSE(view_.notification);
}

TEST_F(FrameLogic, SuspendDuringTheLinkCheckStopsMonitoringWhenItEndsAndTheAgentsResumeRestartsIt) {
    rig_.start();
    logic_ = make();
    logic_->UpdateEnable(true);
    // The hook sees Checking, suspends, and sees Suspended while onTimer is still running. Ending
    // the check must then turn the status to Idle and leave the timers off; if the check armed its
    // timer again as usual, the suspend would be lost.
    view_.duringCheck = [&] {
        EXPECT_EQ(logic_->timerStatus(), vdmain::CMonitorState::Status::Checking);
        logic_->onSuspend(4);
        EXPECT_EQ(logic_->timerStatus(), vdmain::CMonitorState::Status::Suspended);
    };
    logic_->onTimer(kLink);
    EXPECT_EQ(logic_->timerStatus(), vdmain::CMonitorState::Status::Idle);
    EXPECT_TRUE(view_.timers.empty());
    EXPECT_FALSE(view_.notification);

    // Without this, a later link check would suspend the frame again.
    view_.duringCheck = nullptr;
    logic_->onAgentResume();
    EXPECT_EQ(view_.timers.count(kLink), 1u);
    EXPECT_EQ(view_.timers.count(kFull), 1u);
}

TEST_F(FrameLogic, ResumeDuringTheCheckIsNotUndoneWhenTheCheckEnds) {
    rig_.start();
    logic_ = make();
    logic_->UpdateEnable(true);
    logic_->onSuspend(4);
    EXPECT_TRUE(view_.timers.empty());
    // Timer 1 was still queued when the suspend came; the resume arrives while it checks.
    view_.duringCheck = [&] { logic_->onAgentResume(); };
    logic_->onTimer(kLink);
    EXPECT_EQ(logic_->timerStatus(), vdmain::CMonitorState::Status::Idle);
    EXPECT_EQ(view_.timers.count(kLink), 1u);
    EXPECT_EQ(view_.timers.count(kFull), 1u);
}

TEST_F(FrameLogic, TheFullRefreshRebuildsAndArmsAgain) {
    rig_.start();
    logic_ = make();
    // The event is delivered directly, with no earlier UpdateEnable, so the armed timer found
    // below can come from the handler alone. at() throws if it is absent, which fails the test.
    logic_->onTimer(kFull);
    EXPECT_EQ(view_.refreshes, 1);
    EXPECT_EQ(view_.timers.at(kFull), 30000);
}

TEST_F(FrameLogic, SearchWithoutAdapterShowsItsMessageAndStartsNothing) {
    // Built before the adapter starts and used on both sides of rig_.start(): the same logic
    // object must notice the adapter on the second command, so it cannot rely on what it saw when
    // it was made.
    logic_ = make();
    logic_->onCommand(cmd::kSearch);
    ASSERT_EQ(rig_.box.shown.size(), 1u);
    EXPECT_EQ(rig_.box.shown[0].first, QStringLiteral("no adapter"));
    EXPECT_TRUE(view_.searches.empty());
    rig_.start();
    logic_->onCommand(cmd::kSearch);
    EXPECT_EQ(view_.searches, (std::vector<uint32_t>{2000}));
}

TEST_F(FrameLogic, DeletingNamesOneProfileOrCountsSeveral) {
    // Both profiles are set before the start, and the count is asserted below because the test
    // then uses rows 0 and 1.
    rig_.api.personal = {maintest::profile("Home", "home", 1), maintest::profile("Office", "office", 1)};
    rig_.start();
    logic_ = make();
    ASSERT_EQ(rig_.model.GetItemCount(), 2);
    view_.selected = 0;
    view_.rows = {0};
    logic_->onCommand(cmd::kDeleteProfiles);
    // One selected row uses the text with the name. Only the ending is compared, so the test does
    // not depend on which profile is listed first.
    EXPECT_TRUE(view_.status.endsWith(QStringLiteral("\" deleted"))) << view_.status.toStdString();
    // Two rows switch to the counting text: 2 goes in for %1 of "%1 deleted".
    view_.rows = {0, 1};
    logic_->onCommand(cmd::kDeleteProfiles);
    EXPECT_EQ(view_.status, QStringLiteral("2 deleted"));
    // Each command that enters a busy section must leave it again; a depth above 0 here would mean
    // the frame stays busy after a deletion.
    EXPECT_EQ(busy_.depth(), 0u);
}

TEST_F(FrameLogic, DisabledCommandsDoNothing) {
    rig_.start();
    logic_ = make();
    // onCommand must check the enable state itself, as a command can reach it without passing
    // through a greyed menu item. An empty status and no refresh show that neither command got as
    // far as its work.
    view_.selected = -1;
    logic_->onCommand(cmd::kDeleteProfiles);  // no profile selected
    logic_->onCommand(cmd::kRadioOn);         // the radio is on
    EXPECT_TRUE(view_.status.isEmpty());
    EXPECT_EQ(view_.refreshes, 0);
}

TEST_F(FrameLogic, TheIndicatorCountsTheScannedNetworks) {
    // Two scanned networks and no profiles, so the 2 in the text comes from the scan.
    rig_.api.networks = {maintest::entry("one", 0), maintest::entry("two", 1)};
    rig_.start();
    logic_ = make();
    EXPECT_EQ(logic_->indicatorText(), QStringLiteral("Networks: 2"));
}

// The 5 GHz commands read the adapter's band mask and band mode in the radio-mode bits
// (a 0x001, b 0x010, g 0x100) and write the mode back with only the a bit changed.
TEST_F(FrameLogic, BandCommandsFollowTheAdaptersMaskAndMode) {
    rig_.start();
    logic_ = make();
    // g is on and a is off, which would allow the command, but the adapter's mask lacks a.
    view_.supported = vdmain::kBandB | vdmain::kBandG;
    view_.bands = vdmain::kBandG;
    EXPECT_FALSE(logic_->isEnabled(cmd::kBandOn));

    view_.supported = vdmain::kBandA | vdmain::kBandB | vdmain::kBandG;
    EXPECT_TRUE(logic_->isEnabled(cmd::kBandOn));
    EXPECT_FALSE(logic_->isEnabled(cmd::kBandOff));
    logic_->onCommand(cmd::kBandOn);
    // The fake records the vendor call without changing its own bands, so the test moves the mode
    // on by hand before it tries the opposite command.
    view_.bands = vdmain::kBandA | vdmain::kBandG;
    EXPECT_TRUE(logic_->isEnabled(cmd::kBandOff));
    logic_->onCommand(cmd::kBandOff);
    // Traced in bits: from g, 0x100, turning a on writes 0x101; from 0x101, turning it off writes
    // 0x100. Bit b stays clear in both although the adapter supports it, so the new mode comes
    // from the current mode and not from the mask.
    EXPECT_EQ(view_.vendorBands, (std::vector<uint32_t>{vdmain::kBandA | vdmain::kBandG, vdmain::kBandG}));
}

TEST_F(FrameLogic, TheDialogCommandsOpenTheirDialogsWithTheTimersStoppedMeanwhile) {
    // The network on air and the scan entry share a name, which gives the model a link. Without
    // one the status command would be disabled and the test would stop at the first ASSERT.
    rig_.api.air = {{0, "Meridian"}};
    rig_.api.networks = {maintest::entry("Meridian", 0)};
    rig_.start();
    logic_ = make();
    ASSERT_TRUE(logic_->isEnabled(cmd::kConnectionStatus));
    // Monitoring has to be running first, or a count of 0 in the dialog would prove nothing.
    logic_->StartTimers(false);
    logic_->onCommand(cmd::kConnectionStatus);
    EXPECT_EQ(view_.timers.size(), 2u);  // armed again afterwards

    // Looks for the row that has scan data instead of assuming its position; the target command is
    // disabled for a row without it.
    for (int i = 0; i < rig_.model.GetItemCount(); ++i)
        if (rig_.model.GetItem(i).scan) view_.selected = i;
    ASSERT_TRUE(logic_->isEnabled(cmd::kTargetNetwork));
    logic_->onCommand(cmd::kTargetNetwork);
    EXPECT_EQ(view_.dialogs,
              (std::vector<std::string>{"status, timers 0", "target " + std::to_string(view_.selected)}));
}

// The options dialog as the frame runs it: timers stopped meanwhile, the views rebuilt after it
// when it reports a change.
class RecordingSettingsDialogs final : public vdmain::ISettingsDialogs {
public:
    // Holds a reference to the view to read its timers, so the view must outlive this object. The
    // fixture's view does, as the dialogs are local to the test.
    explicit RecordingSettingsDialogs(FakeView& view) : view_(view) {}
    bool RunOptions() override {
        // Taken while the dialog is running, before control returns to the frame and the timers
        // are armed again.
        runs.push_back(view_.timers.size());
        return changed;
    }
    void PromptPassword() override {}
    std::vector<size_t> runs;  // armed timers while the dialog runs
    bool changed = false;

private:
    FakeView& view_;
};

TEST_F(FrameLogic, TheOptionsCommandRunsTheDialogAndRebuildsTheViewsAfterAChange) {
    rig_.start();
    logic_ = make();
    RecordingSettingsDialogs dialogs(view_);
    logic_->onCommand(cmd::kOptions);
    // The dialogs are optional: until setSettingsDialogs is called the command must cope with
    // having none, and it leaves the views alone.
    EXPECT_EQ(view_.refreshes, 0) << "without the dialogs the command only logs";
    logic_->setSettingsDialogs(&dialogs);
    logic_->StartTimers(false);
    logic_->onCommand(cmd::kOptions);
    EXPECT_EQ(view_.refreshes, 0);
    // The same command is run with both results: false leaves the views as they are, true rebuilds
    // them once.
    dialogs.changed = true;
    logic_->onCommand(cmd::kOptions);
    EXPECT_EQ(view_.refreshes, 1);
    // Two entries, because the first command ran without the dialogs. Both are 0, so the timers
    // were stopped each time, and the count of 2 below shows that they were armed again.
    EXPECT_EQ(dialogs.runs, (std::vector<size_t>{0, 0}));
    EXPECT_EQ(view_.timers.size(), 2u);
}

}  // namespace
