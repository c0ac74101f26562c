// The connection manager over the scripted library: the notices of a connection and their sizes,
// the tray state, the agent's notices, profiles made, edited and deleted under the profile lock,
// the adapter menu and the context menu, the view filter.
#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/kit/interrupt.h"
#include "app/main/connection_manager.h"
#include "app/main/frame_commands.h"
#include "app/main/frame_logic.h"
#include "tests/main/manager_fakes.h"
#include "tests/support/machine.h"

namespace {

using maintest::Air;
using maintest::entry;
using maintest::profile;
using Sent = maintest::RecordingAgent::Sent;
using vdmain::CConnectionManager;
namespace mb = vdmain::mb;

// In decimal this is 8193, the form in which the recorded deletion calls show it.
constexpr uint32_t kHomeId = 0x2001;

// Sets up the scripted library but does not start it. A test changes the script first where the
// start must see the change, calls rig_.start(), and then acts through m(). With the default
// script the items are 0 Home, 1 Cafe and 2 Away, which the indexes in the tests rely on.
class Manager : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // Home: secured, stored, in range; Cafe: open, in range; Away: stored, out of range.
        rig_.api.networks = {entry("Home", 1, 0, -75), entry("Cafe", 0, 0, -60)};
        rig_.api.personal = {profile("Home", "Home", 6), profile("Away", "Away", 6)};
        rig_.api.personal[0].profileId = kHomeId;
        // Away gets an id of its own, 0x2002, so a lookup by kHomeId can only find Home.
        rig_.api.personal[1].profileId = kHomeId + 1;
        // Short texts let the tests compare whole boxes. A %1 is replaced by the network's name,
        // so 2545 for Home reads "Delete Home?".
        rig_.strings.table = {
            {1100, "Radio on"},         {1101, "Radio off"},         {2542, "Too many"},
            {2545, "Delete %1?"},       {2546, "Make one for %1?"},  {2558, "No adapters"},
            {2601, "Reconnect to %1?"}, {2602, "Connect to %1?"},    {2603, "Open network."},
            {2604, "Manual?"},          {3201, "It is linked."},     {3202, "No init"},
            {3203, "Delete failed"},    {3204, "Commit failed"},     {3205, "Copy failed"},
            {3206, "Radio for adding"}, {3207, "Radio for editing"}, {3208, "Radio for deleting"},
            {3213, "Shared edit"},      {3214, "Shared delete"},     {3215, "No adapter"},
        };
    }
    // Puts Home on the air. Called before start() it is an existing link; called after a connect
    // request it is the link that the connect waits for.
    void linked() { rig_.api.air = {{0, "Home"}}; }
    CConnectionManager& m() { return parts_.manager(); }
    // Gives just the texts in the order shown; the tests check the box types through
    // rig_.box.shown.
    std::vector<QString> boxes() const {
        std::vector<QString> out;
        for (const auto& [text, type] : rig_.box.shown) out.push_back(text);
        return out;
    }
    // The first stored profile as a connect would use it.
    BASICPROFILE_INFO home() { return *rig_.model.GetItem(0).profile; }

    // Declared before parts_, which is built on it and must be destroyed first.
    maintest::ModelRig rig_;
    maintest::ManagerParts parts_{rig_};
};

// The tray state.

struct SignalCase {
    int32_t dbm;
    uint32_t tray;
};
class TraySignal : public testing::TestWithParam<SignalCase> {};

TEST_P(TraySignal, FollowsTheBounds) {
    EXPECT_EQ(CConnectionManager::SignalToTrayStatus(GetParam().dbm), GetParam().tray) << GetParam().dbm;
}

// Each bound is tested from both sides: -68 is the weakest signal for 500, -69 to -81 give 501,
// and -82 or weaker gives 502.
INSTANTIATE_TEST_SUITE_P(Bounds, TraySignal,
                         testing::Values(SignalCase{-40, 500}, SignalCase{-68, 500}, SignalCase{-69, 501},
                                         SignalCase{-81, 501}, SignalCase{-82, 502}, SignalCase{-95, 502}));

struct TrayCase {
    const char* name;
    bool linked;
    uint32_t addressState;
    // The events go to one manager in order, so a later event meets the state that the earlier
    // ones left.
    std::vector<std::pair<uint32_t, int32_t>> events;  // event, signal
    // Code, value and record size in bytes. A bare notice has 48 bytes; one with a tray state has
    // 4 more, hence 52.
    std::vector<Sent> sent;
    uint32_t last;
};
void PrintTo(const TrayCase& c, std::ostream* os) { *os << c.name; }

class TrayState : public Manager, public testing::WithParamInterface<TrayCase> {};

TEST_P(TrayState, ChangesAreToldOnce) {
    const TrayCase& c = GetParam();
    if (c.linked) linked();
    // Set before the start and kept for the whole row; a value other than 0 turns a good signal
    // into 505.
    parts_.conn.addressState = c.addressState;
    rig_.start();
    for (const auto& [event, signal] : c.events) m().UpdateTrayStatus(event, signal);
    EXPECT_EQ(parts_.agent.sent(), c.sent);
    EXPECT_EQ(m().LastTrayStatus(), c.last);
    // The emptiness test comes first because back() on an empty vector is undefined. The notices
    // for events 1 and 2 are bare in this table, so the carried tray state is read only for code
    // 100.
    if (!c.sent.empty() && c.sent.back().code == 100) {
        EXPECT_EQ(parts_.agent.trayOf(c.sent.size() - 1), c.last);
    }
}

// The state starts at 504. A signal of -50 gives 500, and -60 after it gives 500 again, so the
// second event 100 sends nothing, while event 101 sends even when the state is the same. A signal
// of 0 changes nothing. Link off is told once after a link, and is also told after a radio-off
// notice, though a repeated radio-off is not.
INSTANTIATE_TEST_SUITE_P(
    Events, TrayState,
    testing::Values(
        TrayCase{"linked", true, 0, {{100, -50}}, {{100, 0, 52}}, 500},
        TrayCase{"weak", true, 0, {{100, -90}}, {{100, 0, 52}}, 502},
        TrayCase{"linked without a signal changes nothing", true, 0, {{100, 0}}, {}, 504},
        TrayCase{"address not usable", true, 1, {{100, -50}}, {{100, 0, 52}}, 505},
        TrayCase{"unchanged is not told again", true, 0, {{100, -50}, {100, -60}}, {{100, 0, 52}}, 500},
        TrayCase{
            "after editing it is told again", true, 0, {{101, -50}, {101, -50}}, {{100, 0, 52}, {100, 0, 52}}, 500},
        TrayCase{"not linked is 504 already", false, 0, {{100, -50}}, {}, 504},
        TrayCase{"link off after a link", true, 0, {{100, -50}, {1, 0}, {1, 0}}, {{100, 0, 52}, {1, 0, 48}}, 504},
        TrayCase{"radio off, then link off", false, 0, {{2, 0}, {2, 0}, {1, 0}}, {{2, 0, 48}, {1, 0, 48}}, 504},
        TrayCase{"other events are ignored", true, 0, {{7, -50}, {0, -50}}, {}, 504}));

// Connecting.

TEST_F(Manager, RequestConnectTellsTheAgentWithTheProfile) {
    rig_.start();
    // A copy is taken before the request, to be compared with the profile that travels in the
    // notice.
    const BASICPROFILE_INFO chosen = home();
    EXPECT_TRUE(m().RequestConnect(chosen, false));
    // The 168 bytes are the bare 48 and 120 more for the profile. The value 1 marks the start of a
    // connect; its end is told with 0.
    ASSERT_EQ(parts_.agent.sent(), (std::vector<Sent>{{3, 1, 168}}));
    const auto notice = vdkit::parseAgentNotify(parts_.agent.records[0]);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->adapter(), maintest::kAdapter);
    // Compares the profile byte for byte, so a single field changed on the way to the agent would
    // fail.
    EXPECT_EQ(std::memcmp(notice->extra.data(), &chosen, sizeof chosen), 0);
    // The activation is the last library call of the request. The 0 is the second argument of
    // RequestConnect; passing true gives 1.
    EXPECT_EQ(rig_.api.calls.back(), "SetAppliedProfile 0 Home");
    EXPECT_EQ(parts_.window.redraws, 1);
    // The wait cursor goes on and off exactly once, so it does not stay on after the request.
    EXPECT_EQ(parts_.window.cursor, (std::vector<bool>{true, false}));
}

TEST_F(Manager, AFailedActivationEndsTheAgentsBusyMarkAt504) {
    linked();
    rig_.start();
    // Brings the state to 500 first, so that the fall to 504 after the failure can be seen.
    m().UpdateTrayStatus(100, -50);
    ASSERT_EQ(m().LastTrayStatus(), 500u);
    // Drops the notice of that update, leaving just those of the connect to compare.
    parts_.agent.records.clear();
    rig_.api.appliedResult = vdlan::kErrVendorCall;
    EXPECT_FALSE(m().RequestConnect(home(), true));
    EXPECT_EQ(rig_.api.calls.back(), "SetAppliedProfile 1 Home");
    // The start was already told when the activation failed, so a bare notice with value 0 must
    // follow, or the agent would go on showing a connect in progress.
    EXPECT_EQ(parts_.agent.sent(), (std::vector<Sent>{{3, 1, 168}, {3, 0, 48}}));
    EXPECT_EQ(m().LastTrayStatus(), 504u);
}

TEST_F(Manager, AFailedFunctionCheckSendsNothing) {
    rig_.start();
    // Set after the start, so the failing answer is met by the check that the request makes before
    // it tells the agent or activates anything.
    rig_.api.checks = {vdlan::kErrNoAdapter};
    EXPECT_FALSE(m().RequestConnect(home(), false));
    EXPECT_TRUE(parts_.agent.records.empty());
    // rfind with position 0 can match only at the beginning, which makes it a prefix test that
    // ignores the arguments of the recorded call.
    EXPECT_TRUE(std::none_of(rig_.api.calls.begin(), rig_.api.calls.end(),
                             [](const std::string& call) { return call.rfind("SetAppliedProfile", 0) == 0; }));
}

struct ReportCase {
    const char* name;
    // Whether the link comes up after the request, and below it whether the connect is given the
    // scanned network, from which the signal is taken.
    bool air;
    bool withEntry;
    uint32_t addressState;
    bool result;
    Sent sent;
    uint32_t last;
};
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class ConnectReport : public Manager, public testing::WithParamInterface<ReportCase> {};

TEST_P(ConnectReport, EndsWithTheTrayState) {
    const ReportCase& c = GetParam();
    rig_.start();
    // In the row without a link nothing else ends the wait, so the connect must run into this
    // limit.
    rig_.host.timeout = 1;
    parts_.conn.addressState = c.addressState;
    const BASICPROFILE_INFO chosen = home();
    // Copied from the model before the connect begins; makeConnectParam receives pointers, and
    // both copies live until the connect thread has been joined.
    const NETWORK_ENTRY scanned = *rig_.model.GetItem(0).scan;  // -75 dBm
    ASSERT_TRUE(m().RequestConnect(chosen, false));
    // Removes the notice of the request, so that just the one that ends the connect is compared.
    parts_.agent.records.clear();
    if (c.air) linked();
    const vdmain::CONNECT_PARAM param = vdmain::makeConnectParam(1, false, &chosen, c.withEntry ? &scanned : nullptr);
    // Starts as the opposite of what is expected, so a thread that never stored its answer would
    // fail the check.
    bool result = !c.result;
    // The join at the end of this statement makes the write to result complete before it is read.
    std::jthread([&] { result = m().ConnectAndReport(param); }).join();  // the connect thread
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(parts_.agent.sent(), std::vector<Sent>{c.sent});
    EXPECT_EQ(m().LastTrayStatus(), c.last);
    // Only the longer record carries a tray state to read.
    if (c.sent.size == 52) {
        EXPECT_EQ(parts_.agent.trayOf(0), c.last);
    }
}

// Home was scanned at -75, which lies between -69 and -81 and gives 501. An address state of 2
// overrides that with 505. Without the scanned network there is no signal to report, so the notice
// is bare and the state stays 504 although the connect succeeded.
INSTANTIATE_TEST_SUITE_P(
    Ends, ConnectReport,
    testing::Values(ReportCase{"linked", true, true, 0, true, {3, 0, 52}, 501},
                    ReportCase{"linked without address", true, true, 2, true, {3, 0, 52}, 505},
                    ReportCase{"linked, no scanned network", true, false, 0, true, {3, 0, 48}, 504},
                    ReportCase{"timed out", false, true, 0, false, {3, 0, 48}, 504}));

struct ConfirmCase {
    const char* name;
    int index;
    bool alwaysAsk;
    // The whole text expected, including the blank line between the warning and the question.
    const char* question;  // none: no box
    bool answer;
};
void PrintTo(const ConfirmCase& c, std::ostream* os) { *os << c.name; }

class ConfirmConnect : public Manager, public testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmConnect, AsksForOpenNetworksAndOnRequest) {
    const ConfirmCase& c = GetParam();
    // Home is linked in every row, which is why its question says "Reconnect to" while the one for
    // Cafe says "Connect to".
    linked();
    rig_.start();
    // One answer is ready in every row, so a row without a question succeeds because nothing was
    // asked and not because of the answer.
    rig_.box.answers = {mb::kIdYes};
    EXPECT_EQ(m().ConfirmConnect(c.index, c.alwaysAsk), c.answer);
    if (c.question) {
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].toStdString(), c.question);
        EXPECT_EQ(rig_.box.shown[0].second, mb::kYesNo | mb::kIconExclamation);
    } else {
        EXPECT_TRUE(boxes().empty());
    }
}

// An open network is asked about even without the request to do so, with the warning first. A
// secured one is asked about only on request. Index 7 is past the three items and gives false
// without a box, even though asking was requested.
INSTANTIATE_TEST_SUITE_P(Items, ConfirmConnect,
                         testing::Values(ConfirmCase{"open", 1, false, "Open network.\n\nConnect to Cafe?", true},
                                         ConfirmCase{"secured", 0, false, nullptr, true},
                                         ConfirmCase{"secured, always, linked", 0, true, "Reconnect to Home?", true},
                                         ConfirmCase{"invalid", 7, true, nullptr, false}));

// The agent's notices.

struct NoticeCase {
    uint32_t code, value;
    bool ours;
    // What the agent gets back: 1 when the notice leads to a search, 0 when it is passed over.
    uint32_t answer;
    bool search;
};
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.code << "/" << c.value << (c.ours ? "" : " other"); }

class AgentNotice : public Manager, public testing::WithParamInterface<NoticeCase> {};

TEST_P(AgentNotice, IsAnsweredBeforeItsSearchRuns) {
    const NoticeCase& c = GetParam();
    rig_.start();
    vdkit::AGENT_NOTIFY record{c.code, {}, c.value};
    // A notice that names another adapter must be passed over whatever its code, so the field is
    // filled with an id that is not the selected one.
    platform::copyToField(record.adapter, c.ours ? maintest::kAdapter : "{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(m().AgentNotify(record), c.answer);
    // Nothing ran inside the notice but the section's own pause and resume.
    EXPECT_EQ(parts_.monitored.trace, c.search ? "pr" : "");
    // The search is only marked as due at this point. It starts from the posted call, after the
    // answer has gone back to the agent.
    EXPECT_EQ(parts_.busy.IsPending(), c.search);
    parts_.runPosted();
    EXPECT_EQ(parts_.monitored.trace, c.search ? "prs" : "");
    EXPECT_FALSE(parts_.busy.IsPending());
}

// Code 3 depends on its value: with 0 it causes a search, with 1 it is passed over. The last row
// repeats the first for another adapter and turns its answer from 1 to 0.
INSTANTIATE_TEST_SUITE_P(Codes, AgentNotice,
                         testing::Values(NoticeCase{1, 1, true, 1, true}, NoticeCase{2, 0, true, 1, true},
                                         NoticeCase{6, 0, true, 1, true}, NoticeCase{3, 0, true, 1, true},
                                         NoticeCase{3, 1, true, 0, false}, NoticeCase{100, 0, true, 0, false},
                                         NoticeCase{1, 1, false, 0, false}));

// Entering for the box gives the first p and the notice's own section the second. The posted call
// finds the depth at 1 and leaves the mark alone. Closing the box gives r and posts again, and
// that call gives s.
TEST_F(Manager, ANoticeDuringABoxSearchesWhenTheBoxCloses) {
    rig_.start();
    parts_.busy.enter();  // a box is open
    vdkit::AGENT_NOTIFY record{vdkit::SYNCMSG_UPDATE_INFO, {}, 0};
    platform::copyToField(record.adapter, maintest::kAdapter);
    EXPECT_EQ(m().AgentNotify(record), 1u);
    parts_.runPosted();
    EXPECT_EQ(parts_.monitored.trace, "pp");
    parts_.busy.leave();
    parts_.runPosted();
    EXPECT_EQ(parts_.monitored.trace, "pprs");
}

// Editing under the profile lock.

TEST_F(Manager, AcceptedEditsAreCommittedUnderTheLockAndTheDialogRunsWithout) {
    rig_.start();
    // Runs while the editor is open. The lock must be free there, since a dialog can stay open for
    // long, but the busy section must be held so that monitoring stays paused.
    parts_.editor.whileOpen = [&] {
        EXPECT_FALSE(rig_.api.locked);
        EXPECT_EQ(parts_.busy.depth(), 1u);
    };
    EXPECT_TRUE(m().EditProfiles(kHomeId));
    // The sign tells whether the profile lock was held. The work copy is made and committed under
    // the lock and removed after it has been released.
    EXPECT_EQ(parts_.conn.calls, (std::vector<std::string>{"SaveAllData +", "UpdateAllData +", "DeleteSaveData -"}));
    // A fatal check, because the next line takes a reference to the first run.
    ASSERT_EQ(parts_.editor.runs.size(), 1u);
    const vdmain::ProfileEditorRequest& asked = parts_.editor.runs[0];
    EXPECT_EQ(asked.controlMode, 1u);
    EXPECT_EQ(asked.vendor, 1u);
    EXPECT_TRUE(asked.administrator);
    EXPECT_EQ(asked.profileId, kHomeId);
    // The busy section must have ended along with the edit, or monitoring would stay off.
    EXPECT_EQ(parts_.busy.depth(), 0u);
    EXPECT_TRUE(boxes().empty());
}

struct EditCase {
    const char* name;
    // Runs after start(), so a setup that changes something the model has already read must
    // refresh the model itself.
    std::function<void(maintest::ModelRig&, maintest::ManagerParts&)> setup;
    bool result;
    // The store calls in order. They show how far the edit came before it ended.
    std::vector<std::string> calls;
    const char* box;  // the start of the box shown, none: no box
    bool editorRan;
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditFailure : public Manager, public testing::WithParamInterface<EditCase> {};

TEST_P(EditFailure, EndsAsTold) {
    const EditCase& c = GetParam();
    rig_.start();
    c.setup(rig_, parts_);
    EXPECT_EQ(m().EditProfiles(kHomeId), c.result);
    EXPECT_EQ(parts_.conn.calls, c.calls);
    if (c.box) {
        ASSERT_EQ(boxes().size(), 1u);
        // Compares just the start of the box, where the message and its error code stand, and
        // leaves any further text open.
        EXPECT_TRUE(boxes()[0].startsWith(QString::fromUtf8(c.box))) << boxes()[0].toStdString();
    } else {
        EXPECT_TRUE(boxes().empty());
    }
    EXPECT_EQ(parts_.editor.runs.size(), c.editorRan ? 1u : 0u);
    // Each way out must leave the busy section, including those that end before the editor opens.
    EXPECT_EQ(parts_.busy.depth(), 0u);
}

using Rig = maintest::ModelRig;
using Parts = maintest::ManagerParts;
// Once the work copy exists it is removed, whether the user cancels or the commit fails. If making
// it fails there is nothing to remove, and the editor is not opened. Without the lock not even the
// copy is tried. The two store failures show the same code with different messages, which tells
// the steps apart.
INSTANTIATE_TEST_SUITE_P(Cases, EditFailure,
                         testing::Values(EditCase{"cancelled",
                                                  [](Rig&, Parts& p) { p.editor.accept = false; },
                                                  false,
                                                  {"SaveAllData +", "DeleteSaveData -"},
                                                  nullptr,
                                                  true},
                                         EditCase{"work copy fails",
                                                  [](Rig&, Parts& p) { p.conn.saveResult = vdlan::kErrRegWrite; },
                                                  false,
                                                  {"SaveAllData +"},
                                                  "Copy failed(0xd0020002)",
                                                  false},
                                         EditCase{"lock not had",
                                                  [](Rig& r, Parts&) { r.api.lockAnswer = false; },
                                                  false,
                                                  {},
                                                  "Copy failed(0x0102)",
                                                  false},
                                         EditCase{"commit fails",
                                                  [](Rig&, Parts& p) { p.conn.updateResult = vdlan::kErrRegWrite; },
                                                  false,
                                                  {"SaveAllData +", "UpdateAllData +", "DeleteSaveData -"},
                                                  "Commit failed(0xd0020002)",
                                                  true},
                                         EditCase{"radio off",
                                                  [](Rig& r, Parts&) {
                                                      r.api.radio = 0;
                                                      // The start has already read the radio as on, so the
                                                      // model must read it again to see the change.
                                                      r.model.Refresh();
                                                  },
                                                  false,
                                                  {},
                                                  "Radio for editing",
                                                  false}));

TEST_F(Manager, SharedProfilesAreEditedByAdministratorsOnly) {
    rig_.api.shared = {profile("Office", "Office", 6)};
    rig_.api.shared[0].profileId = 0x1001;
    // Set before the start, together with the shared profile, so the model begins with both.
    rig_.api.administrator = 0;
    rig_.start();
    // The refusal comes before the editor opens, so no work copy has to be removed.
    EXPECT_FALSE(m().EditProfiles(0x1001));
    EXPECT_EQ(boxes(), std::vector<QString>{"Shared edit"});
    EXPECT_TRUE(parts_.editor.runs.empty());
    EXPECT_TRUE(m().EditProfiles(kHomeId));  // a personal one is the user's own
}

TEST_F(Manager, AWorkCopyTheBackEndCannotCarryMovesTheAdapterToItsVendorMode) {
    rig_.api.controlMode = 0;  // WZC controls the adapter
    constexpr uint32_t kVendorOnly = 0x40;
    // Profiles with this flag count as ones that the current back end cannot carry.
    rig_.api.invalidFlags = {kVendorOnly};
    linked();
    rig_.start();
    rig_.api.personal.push_back(profile("Corp", "Corp", 6, 0, kVendorOnly));  // added in the dialog
    // Forgets the calls of the start, so that front() below is the first call made by the edit.
    rig_.api.calls.clear();
    EXPECT_TRUE(m().EditProfiles(kHomeId));
    EXPECT_EQ(rig_.api.calls.front(), "CheckFunction 1");  // the vendor's mode is checked
    // Searched for anywhere in the list, because other library calls may stand between the check
    // and the new start.
    EXPECT_NE(std::find(rig_.api.calls.begin(), rig_.api.calls.end(),
                        std::string("InitializeAdapter ") + maintest::kAdapter + " 1 1"),
              rig_.api.calls.end());
    // The linked network's state is told again after the new start.
    EXPECT_EQ(parts_.agent.sent(), (std::vector<Sent>{{100, 0, 52}}));
    // Home is linked at -75, which gives 501.
    EXPECT_EQ(parts_.agent.trayOf(0), 501u);
}

struct ModeCase {
    const char* name;
    uint32_t mode, vendor;
    // One profile is made for each entry, and the position in this list is the position that
    // unreadable refers to.
    std::vector<uint32_t> flags;    // the work copy's personal profiles
    std::set<uint32_t> unreadable;  // positions
    bool usable;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class ModeChange : public Manager, public testing::WithParamInterface<ModeCase> {};

TEST_P(ModeChange, FindsAProfileTheBackEndCannotCarry) {
    const ModeCase& c = GetParam();
    rig_.api.controlMode = c.mode;
    rig_.api.vendor = c.vendor;
    rig_.api.invalidFlags = {0x40};
    rig_.start();
    // Replaced after the start without a refresh, so the check has to read the profiles from the
    // library and cannot rely on what the model loaded.
    rig_.api.personal.clear();
    for (const uint32_t flags : c.flags) rig_.api.personal.push_back(profile("P", "P", 6, 0, flags));
    // The first number is the kind, 2 for personal profiles, and the second is the position within
    // that kind.
    for (const uint32_t position : c.unreadable) rig_.api.unreadable.insert({2, position});
    EXPECT_EQ(m().ModeChangeCheck(2), c.usable);
}

// The profiles matter only in mode 0 with a usable vendor back end; the first two rows pass in
// spite of the flag 0x40. An unreadable profile neither fails the check nor ends it: with position
// 0 unreadable, position 1 is still examined and its 0x40 gives false, while a lone unreadable
// profile gives true.
INSTANTIATE_TEST_SUITE_P(Cases, ModeChange,
                         testing::Values(ModeCase{"vendor mode", 1, 1, {0x40}, {}, true},
                                         ModeCase{"no vendor back-end", 0, 3, {0x40}, {}, true},
                                         ModeCase{"all usable", 0, 1, {0x10, 0x20}, {}, true},
                                         ModeCase{"one unusable", 0, 1, {0x10, 0x40}, {}, false},
                                         ModeCase{"unreadable one is passed over", 0, 1, {0x40, 0x40}, {0}, false},
                                         ModeCase{"unreadable only", 0, 1, {0x40}, {0}, true}));

// Deleting.

TEST_F(Manager, AConfirmedDeletionRunsUnderTheLockInsideABusySection) {
    rig_.start();
    rig_.box.answers = {mb::kIdYes};
    const CConnectionManager::Deletion done = m().DeleteProfile(0);
    EXPECT_EQ(done.result, CConnectionManager::Deletion::Result::Deleted);
    // The name and id come back in the result, because the profile can no longer be looked up once
    // it is deleted.
    EXPECT_EQ(done.name, "Home");
    EXPECT_EQ(done.profileId, kHomeId);
    EXPECT_EQ(parts_.conn.calls, (std::vector<std::string>{"DeleteVeradynProfile 0 8193 +"}));
    EXPECT_EQ(boxes(), std::vector<QString>{"Delete Home?"});
    EXPECT_EQ(rig_.box.shown[0].second, mb::kYesNo | mb::kIconQuestion);
    // One pause and one resume: the question and the deletion share a single outermost section,
    // and no search is started.
    EXPECT_EQ(parts_.monitored.trace, "pr");
}

TEST_F(Manager, AFailedStoreWriteIsNotCountedAsDeleted) {
    rig_.start();
    rig_.box.answers = {mb::kIdYes};
    parts_.conn.deleteResult = vdlan::kErrRegWrite;
    const CConnectionManager::Deletion failed = m().DeleteProfile(0);
    // tried() tells that the deletion was attempted and not that it worked; the result holds the
    // difference.
    EXPECT_TRUE(failed.tried());
    EXPECT_EQ(failed.result, CConnectionManager::Deletion::Result::Failed);
    EXPECT_TRUE(boxes().back().startsWith("Delete failed(0xd0020002)"));

    // The second deletion asks again, so it needs an answer of its own.
    rig_.box.answers = {mb::kIdYes};
    rig_.api.lockAnswer = false;  // the lock is not had: the store is not touched
    // Emptied so that the check below sees the second attempt alone.
    parts_.conn.calls.clear();
    EXPECT_EQ(m().DeleteProfile(0).result, CConnectionManager::Deletion::Result::Failed);
    EXPECT_TRUE(parts_.conn.calls.empty());
}

TEST_F(Manager, TheLinkedProfileIsDeletedWithAWarning) {
    linked();
    rig_.start();
    // The answer No ends the deletion before the store is touched, and the result counts as not
    // tried. The warning about the link is part of the same box, so there is still just one
    // question.
    rig_.box.answers = {mb::kIdNo};
    EXPECT_FALSE(m().DeleteProfile(0).tried());
    EXPECT_EQ(boxes(), std::vector<QString>{"It is linked.\n\nDelete Home?"});
    EXPECT_TRUE(parts_.conn.calls.empty());
    EXPECT_EQ(parts_.busy.depth(), 0u);
}

struct RefusalCase {
    const char* name;
    // Each setup also does the start, unlike the one for the edit cases, so that it can change the
    // script first or leave the start out.
    std::function<void(maintest::ModelRig&)> setup;
    int index;
    const char* box;  // none: refused silently
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class DeleteRefusal : public Manager, public testing::WithParamInterface<RefusalCase> {};

TEST_P(DeleteRefusal, TriesNothing) {
    const RefusalCase& c = GetParam();
    c.setup(rig_);
    EXPECT_FALSE(m().DeleteProfile(c.index).tried());
    // A null text means that the refusal must not show a box at all.
    EXPECT_EQ(boxes(), c.box ? std::vector<QString>{c.box} : std::vector<QString>{});
    EXPECT_TRUE(parts_.conn.calls.empty());
}

// Item 1 is Cafe, which has no profile, and index 9 is past the end; both are refused silently, as
// is a locked and restricted model. The other refusals name their reason. No row gives an answer
// to the box, because the deletion must not get as far as its question.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteRefusal,
    testing::Values(RefusalCase{"restricted",
                                [](maintest::ModelRig& r) {
                                    r.api.protect.lock1 = 1;
                                    r.start();
                                    // The lock is loaded from the library before the restriction
                                    // is switched on, so the refusal is based on lock1 as set
                                    // above.
                                    r.model.LoadProtectInfo();
                                    r.model.SetRestricted(true);
                                },
                                0, nullptr},
                    RefusalCase{"no profile", [](maintest::ModelRig& r) { r.start(); }, 1, nullptr},
                    RefusalCase{"invalid index", [](maintest::ModelRig& r) { r.start(); }, 9, nullptr},
                    RefusalCase{"no adapter", [](maintest::ModelRig& r) { r.model.Refresh(); }, 0, "No adapter"},
                    RefusalCase{"radio off",
                                [](maintest::ModelRig& r) {
                                    r.api.radio = 0;
                                    r.start();
                                },
                                0, "Radio for deleting"},
                    RefusalCase{"shared, not an administrator",
                                [](maintest::ModelRig& r) {
                                    r.api.administrator = 0;
                                    // With the personal profile gone, the shared one is the only
                                    // one that can belong to item 0.
                                    r.api.personal.clear();
                                    r.api.shared = {profile("Home", "Home", 6)};
                                    r.start();
                                },
                                0, "Shared delete"}));

// Adding.

TEST_F(Manager, AnOpenNetworkIsAskedForAndStoredAsAPersonalProfile) {
    rig_.start();
    // The first answer agrees to make the profile, the second asks for manual connection; the
    // latter shows up as manual equal to 1.
    rig_.box.answers = {mb::kIdYes, mb::kIdYes};
    BASICPROFILE_INFO basic{};
    EAP_INFO ext{};
    EXPECT_TRUE(m().AddProfileForItem(1, basic, ext));
    EXPECT_EQ(boxes(), (std::vector<QString>{"Open network.\n\nMake one for Cafe?", "Manual?"}));
    // One store call made under the lock. Together with the empty wizard list it shows that an
    // open network needs no further input.
    EXPECT_EQ(parts_.conn.calls, (std::vector<std::string>{"SetAllProfileInfo 0 1 1 2 +"}));
    EXPECT_TRUE(parts_.wizard.runs.empty());
    ASSERT_EQ(parts_.conn.stored.size(), 1u);
    const BASICPROFILE_INFO& made = parts_.conn.stored[0];
    EXPECT_STREQ(made.name, "Cafe");
    EXPECT_STREQ(made.ssid, "Cafe");
    EXPECT_EQ(made.manual, 1u);
    // The record is 1080 bytes, of which 960 are the security part checked below; the remaining
    // 120 are the basic profile.
    EXPECT_EQ(made.recordSize, 1080u);
    EXPECT_EQ(made.kind, 2u);
    EXPECT_EQ(made.encryption, 1u);
    EXPECT_EQ(made.newProfile, 1u);
    EXPECT_EQ(made.securitySize, 960u);
    EXPECT_EQ(made.modeChkFlags, parts_.conn.modeFlags);
    // Starts at zero and sets just the three automatic address flags. The comparison covers the
    // whole structure, so any other field that is not zero fails.
    EAP_INFO expected{};
    expected.ip.dhcp = expected.ip.dnsAuto = expected.ip.winsAuto = 1;
    EXPECT_EQ(std::memcmp(&parts_.conn.storedExt[0], &expected, sizeof expected), 0);
}

TEST_F(Manager, ASecuredNetworkGoesToTheWizardWithoutAQuestion) {
    // Scanned networks come before stored ones that are out of range, so Harbour becomes item 2
    // and Away moves to 3.
    rig_.api.networks.push_back(entry("Harbour", 1));
    rig_.start();
    parts_.wizard.made = profile("From the wizard", "Harbour", 6);
    BASICPROFILE_INFO basic{};
    EAP_INFO ext{};
    EXPECT_TRUE(m().AddProfileForItem(2, basic, ext));
    // The name comes from the wizard's profile and not from the scanned network, so the caller's
    // structure was filled by the wizard.
    EXPECT_STREQ(basic.name, "From the wizard");
    EXPECT_EQ(parts_.wizard.runs, std::vector<int>{2});
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(m().AddProfileForItem(-1, basic, ext));  // a blank profile: the wizard, no question
    EXPECT_EQ(parts_.wizard.runs, (std::vector<int>{2, -1}));
    EXPECT_TRUE(boxes().empty());
    // Without a profile to return, the wizard acts as cancelled.
    parts_.wizard.made.reset();
    EXPECT_FALSE(m().AddProfileForItem(2, basic, ext));  // cancelled
}

struct AutoCase {
    const char* name;
    // What the store answers when asked whether a profile with this SSID or this name exists.
    uint32_t ssidExists, nameExists;
    size_t personal;  // stored personal profiles
};
void PrintTo(const AutoCase& c, std::ostream* os) { *os << c.name; }

// Covers the cases where a profile cannot be made automatically: the reason is not shown, and the
// wizard opens for the same item.
class AutoRefusal : public Manager, public testing::WithParamInterface<AutoCase> {};

TEST_P(AutoRefusal, IsSilentAndTheWizardFollows) {
    const AutoCase& c = GetParam();
    while (rig_.api.personal.size() < c.personal) rig_.api.personal.push_back(profile("More", "More", 6));
    rig_.start();
    parts_.conn.ssidExists = c.ssidExists;
    parts_.conn.nameExists = c.nameExists;
    // One answer is enough, because the question about manual connection is not reached.
    rig_.box.answers = {mb::kIdYes};
    BASICPROFILE_INFO basic{};
    EAP_INFO ext{};
    EXPECT_FALSE(m().AddProfileForItem(1, basic, ext));  // the wizard is cancelled
    EXPECT_EQ(boxes().size(), 1u);                       // only the first question
    EXPECT_EQ(parts_.wizard.runs, std::vector<int>{1});
    EXPECT_TRUE(parts_.conn.calls.empty());
}

// The first two rows keep the two profiles from the setup, so only the reported duplicate stands
// in the way. The third has no duplicate but 20 personal profiles, which is the limit.
INSTANTIATE_TEST_SUITE_P(Cases, AutoRefusal,
                         testing::Values(AutoCase{"same SSID and mode stored", 1, 0, 2},
                                         AutoCase{"same name stored", 0, 1, 2},
                                         AutoCase{"personal profiles at MaxItems", 0, 0, 20}));

TEST_F(Manager, AddingIsRefusedOnlyWhenBothKindsAreFull) {
    for (int i = 0; i < 25; ++i) rig_.api.shared.push_back(profile("Shared", "Shared", 6));
    rig_.start();  // 25 shared, 2 personal, MaxItems 20
    // The shared kind is over its limit with 25, but the personal kind holds 2 of 20, so the
    // profile can still be made. The second answer is No, which leaves manual at 0.
    rig_.box.answers = {mb::kIdYes, mb::kIdNo};
    BASICPROFILE_INFO basic{};
    EAP_INFO ext{};
    EXPECT_TRUE(m().AddProfileForItem(1, basic, ext));
    EXPECT_EQ(basic.manual, 0u);

    while (rig_.api.personal.size() < 20) rig_.api.personal.push_back(profile("More", "More", 6));
    // The model must count the added profiles before the next attempt can see that both kinds are
    // full.
    rig_.model.Refresh();
    rig_.box.shown.clear();
    EXPECT_FALSE(m().AddProfileForItem(1, basic, ext));
    // The limit is checked before anything is asked, so this message is the only box.
    EXPECT_EQ(boxes(), std::vector<QString>{"Too many"});
}

struct DefaultCase {
    uint32_t mode, adhoc, authentication, icon;
};
class DefaultProfile : public Manager, public testing::WithParamInterface<DefaultCase> {};

// Passes an item with a scanned network and no stored profile. The structure is only partly
// overwritten, which the reserved value shows.
TEST_P(DefaultProfile, TakesTheModeAndTheNetworkType) {
    rig_.api.controlMode = GetParam().mode;
    rig_.start();
    const NETWORK_ENTRY scanned = entry("Net", 0, GetParam().adhoc);
    BASICPROFILE_INFO basic{};
    basic.reserved = 7;  // the rest stays as the caller left it
    m().MakeDefaultProfile({&scanned, nullptr, 0}, basic);
    EXPECT_EQ(basic.authentication, GetParam().authentication);
    EXPECT_EQ(basic.icon, GetParam().icon);
    EXPECT_EQ(basic.adhoc, GetParam().adhoc);
    EXPECT_EQ(basic.reserved, 7u);
}

// Authentication is 2 only in mode 2 with a network that is not ad hoc; the ad hoc network in the
// same mode gets 0, as do both rows in the other modes. The icon follows the ad hoc flag in each
// row.
INSTANTIATE_TEST_SUITE_P(Modes, DefaultProfile,
                         testing::Values(DefaultCase{2, 0, 2, 0}, DefaultCase{2, 1, 0, 1}, DefaultCase{1, 0, 0, 0},
                                         DefaultCase{0, 1, 0, 1}));

// Menus and the view.

// The frame's and the list's commands, carried to the manager by item index.

TEST_F(Manager, TheFramesConnectCommandsReachTheManager) {
    rig_.start();
    vdmain::CManagerFrameCommands commands(m(), rig_.model);
    // Compares addresses: connects must be reported by this same manager, which holds the last
    // tray state.
    EXPECT_EQ(&commands.reporter(), &m());
    EXPECT_TRUE(commands.ConfirmConnect(0));   // secured: no question
    EXPECT_FALSE(commands.ConfirmConnect(1));  // Cafe has no profile: the model says so, no question
    ASSERT_EQ(boxes().size(), 1u);
    // The box must be the model's message about the missing profile and not the connect question,
    // which would need a profile to be of use.
    EXPECT_FALSE(boxes()[0].contains(QStringLiteral("Connect to")));

    EXPECT_FALSE(commands.RequestConnect(1, false));  // no profile: nothing is activated
    // Nothing has been told to the agent so far, so the single notice checked below belongs to the
    // request for item 0.
    EXPECT_TRUE(parts_.agent.sent().empty());
    EXPECT_TRUE(commands.RequestConnect(0, false));
    EXPECT_EQ(rig_.api.calls.back(), "SetAppliedProfile 0 Home");
    EXPECT_EQ(parts_.agent.sent(), (std::vector<Sent>{{3, 1, 168}}));
}

TEST_F(Manager, TheFramesProfileCommandsReachTheManager) {
    rig_.start();
    vdmain::CManagerFrameCommands commands(m(), rig_.model);
    // Yes to making the profile and No to manual connection. Neither the edit nor the failed call
    // for item 0 above it needs an answer.
    rig_.box.answers = {mb::kIdYes, mb::kIdNo};
    BASICPROFILE_INFO basic{};
    EAP_INFO ext{};
    EXPECT_TRUE(commands.AddProfileForItem(1, basic, ext));
    EXPECT_STREQ(basic.name, "Cafe");  // the frame shows the new profile's name from here
    ASSERT_EQ(parts_.conn.stored.size(), 1u);

    EXPECT_TRUE(commands.EditProfiles(kHomeId));
    ASSERT_EQ(parts_.editor.runs.size(), 1u);
    EXPECT_EQ(parts_.editor.runs[0].profileId, kHomeId);

    rig_.box.answers = {mb::kIdNo};
    EXPECT_FALSE(commands.DeleteProfile(0));  // declined: not tried
    parts_.conn.deleteResult = vdlan::kErrRegRead;
    rig_.box.answers = {mb::kIdYes};
    // The frame gets just true or false here, where the manager returns a full result, so a failed
    // deletion and a successful one look the same to it.
    EXPECT_TRUE(commands.DeleteProfile(0));  // tried, even though it failed
    EXPECT_EQ(parts_.conn.calls.back(), "DeleteVeradynProfile 0 8193 +");
}

TEST_F(Manager, TheListsViewFilterIsTheManagers) {
    rig_.start();
    vdmain::CManagerListCommands list(m());
    // Set through the list's object and read back from the manager, which shows that there is one
    // view mode and not a copy for each.
    list.SetViewMode(vdmain::kViewProfiles);
    EXPECT_EQ(m().ViewMode(), vdmain::kViewProfiles);
    EXPECT_TRUE(list.IsShownInView(0));
    EXPECT_FALSE(list.IsShownInView(1));  // Cafe has no profile
    list.SetViewMode(vdmain::kViewInRange);
    EXPECT_FALSE(list.IsShownInView(2));  // Away is out of range
    list.SetViewMode(1);                  // not a view command
    EXPECT_EQ(list.ViewMode(), vdmain::kViewInRange);
    // Home is secured and asking was not requested, so this is true without a box.
    EXPECT_TRUE(list.ConfirmConnect(0, false));
}

// The frame builds the adapter menu from the manager's adapters.
TEST_F(Manager, TheAdapterMenuNamesEachAdapterAndMarksTheSelected) {
    const std::string a = "{AAAAAAAA-0000-0000-0000-000000000001}", c = "{CCCCCCCC-0000-0000-0000-000000000003}",
                      d = "{DDDDDDDD-0000-0000-0000-000000000004}";
    // The order here decides the position in the menu, so the selected adapter comes second.
    parts_.conn.adapters = {a, maintest::kAdapter, c, d};
    rig_.api.descriptions = {{a, "Wireless A & Co"}, {maintest::kAdapter, "Selected"}, {c, ""}, {d, "Fourth"}};
    rig_.start();
    vdmain::CManagerFrameCommands commands(m(), rig_.model);
    const std::vector<vdmain::AdapterMenuItem> menu = vdmain::adapterMenu(commands.GetAdapterNames(),
                                                                          maintest::kAdapter);
    ASSERT_EQ(menu.size(), 4u);
    // The number in front is the key for the entry. An ampersand in a name is doubled, because a
    // single one would be taken as a key mark and not be shown. An adapter with an empty
    // description is listed as "---" so that the numbering has no gap.
    const char* texts[] = {"&1 Wireless A && Co", "&2 Selected", "&3 ---", "&4 Fourth"};
    for (size_t i = 0; i < menu.size(); ++i) {
        // The command is 40000 plus the position, so the handler can find the adapter by
        // subtracting; the order of the menu and of the adapters must therefore agree.
        EXPECT_EQ(menu[i].command, 40000 + i);
        EXPECT_EQ(menu[i].text.toStdString(), texts[i]);
        EXPECT_EQ(menu[i].checked, i == 1) << i;
    }
    std::vector<std::string> names;
    // The return value is the position of the selected adapter, here the second, counted from 0.
    EXPECT_EQ(m().GetAdapterNames(names), 1);
    EXPECT_EQ(names[2], "---");
}

TEST_F(Manager, AFailedAdapterScanGivesThePlaceholderOnly) {
    rig_.start();
    // Set after the start, so only the scan made for the menu fails.
    parts_.conn.scanResult = vdlan::kErrRegRead;
    vdmain::CManagerFrameCommands commands(m(), rig_.model);
    const std::vector<vdmain::AdapterMenuItem> menu = vdmain::adapterMenu(commands.GetAdapterNames(),
                                                                          maintest::kAdapter);
    // The menu is not left empty: it holds one disabled placeholder that cannot be chosen. The
    // failure itself is shown in a box with its error code.
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].text.toStdString(), "---");
    EXPECT_FALSE(menu[0].enabled);
    ASSERT_FALSE(boxes().empty());
    EXPECT_TRUE(boxes().back().startsWith("No adapters(0xd0020003)"));
    EXPECT_EQ(m().GetAdapter(0), nullptr);
}

struct PopupCase {
    const char* name;
    bool editLock, switchLock, radioOff;
    int index;
    // The commands expected to remain, in order, where 0 is a separator.
    std::vector<uint32_t> commands;
    const char* radioText;
};
void PrintTo(const PopupCase& c, std::ostream* os) { *os << c.name; }

// Sets the command alone and leaves the other members at their defaults, so a text found later was
// put there by the manager.
vdmain::MenuItem itemOf(uint32_t command) {
    vdmain::MenuItem item;
    item.command = command;
    return item;
}

class PopupMenu : public Manager, public testing::WithParamInterface<PopupCase> {};

TEST_P(PopupMenu, DropsWhatIsRestricted) {
    const PopupCase& c = GetParam();
    linked();
    rig_.api.radio = c.radioOff ? 0 : 1;
    rig_.api.protect.lock1 = c.editLock;
    rig_.api.protect.lock2 = c.switchLock;
    rig_.start();
    // The locks are read after they have been set and before the restriction is switched on. A
    // lock has an effect only while the model is restricted, so the row "free" also runs
    // restricted, with no locks.
    rig_.model.LoadProtectInfo();
    rig_.model.SetRestricted(true);
    std::vector<vdmain::MenuItem> menu;
    // Starts with a separator, so each row also checks that a menu never begins with one.
    for (const uint32_t command : {0u, 32825u, 32806u, 0u, 32804u, 32805u, 32820u}) menu.push_back(itemOf(command));
    m().FixPopupMenu(menu, c.index);
    std::vector<uint32_t> commands;
    for (const vdmain::MenuItem& item : menu) commands.push_back(item.command);
    EXPECT_EQ(commands, c.commands);
    for (const vdmain::MenuItem& item : menu) {
        // The text of the radio entry names what the command will do: "Radio off" while the radio
        // is on, and the reverse.
        if (item.command == 32806) {
            EXPECT_EQ(item.text.toStdString(), c.radioText);
        }
    }
}

// The edit lock removes 32804, 32805 and 32820, but the separator before them stays even at the
// end. The switch lock removes 32825 for Cafe, yet keeps it for item 0, which is the linked
// network. Turning the radio off removes nothing and changes just the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupMenu,
    testing::Values(PopupCase{"free", false, false, false, 1, {32825, 32806, 0, 32804, 32805, 32820}, "Radio off"},
                    PopupCase{"editing locked", true, false, false, 1, {32825, 32806, 0}, "Radio off"},
                    PopupCase{"switching locked", false, true, false, 1, {32806, 0, 32804, 32805, 32820}, "Radio off"},
                    PopupCase{"switching locked, linked item",
                              false,
                              true,
                              false,
                              0,
                              {32825, 32806, 0, 32804, 32805, 32820},
                              "Radio off"},
                    PopupCase{"radio off", false, false, true, 0, {32825, 32806, 0, 32804, 32805, 32820}, "Radio on"}));

TEST_F(Manager, TheRadioCommandNeedsAnAdapter) {
    // Refreshes without start(), which is what would select an adapter. The entry is then kept but
    // disabled, so the menu keeps its shape.
    rig_.model.Refresh();  // none selected
    std::vector<vdmain::MenuItem> menu = {itemOf(32806)};
    m().FixPopupMenu(menu, 0);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_FALSE(menu[0].enabled);
}

TEST_F(Manager, TheViewFilterFollowsTheMode) {
    rig_.start();  // 0 Home (scanned, stored), 1 Cafe (scanned), 2 Away (stored)
    const struct {
        uint32_t mode;
        std::vector<bool> shown;
    } cases[] = {{32782, {true, true, true}},
                 {32783, {true, true, true}},
                 {32784, {true, false, true}},
                 {32785, {true, true, false}}};
    for (const auto& c : cases) {
        m().SetViewMode(c.mode);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(m().IsShownInView(i), c.shown[size_t(i)]) << c.mode << " " << i;
        // The indexes just past each end are refused in every mode, including the ones that show
        // all items.
        EXPECT_FALSE(m().IsShownInView(3));
        EXPECT_FALSE(m().IsShownInView(-1));
    }
}

// A window is moved by as much as it sticks out. The second one passes the right edge by 200 and
// the bottom by 100, so 800,500 becomes 600,400 and its size of 400 by 300 is kept. No window is
// made smaller, which is why the last one still ends at 1110.
TEST(WorkArea, WindowsAreMovedInsideKeepingTheirSize) {
    const vdmain::WindowRect area{0, 0, 1000, 700};
    const struct {
        vdmain::WindowRect in, out;
    } cases[] = {{{-50, 10, 350, 410}, {0, 10, 400, 410}},
                 {{800, 500, 1200, 800}, {600, 400, 1000, 700}},
                 {{10, -5, 110, 95}, {10, 0, 110, 100}},
                 {{100, 100, 300, 300}, {100, 100, 300, 300}},
                 {{-10, 0, 1100, 100}, {0, 0, 1110, 100}}};  // wider than the area: the left edge wins
    for (const auto& c : cases) {
        const vdmain::WindowRect got = vdmain::fitToWorkArea(c.in, area);
        // The ties compare all four edges at once and need no comparison operator on the rectangle
        // type.
        EXPECT_EQ(std::tie(got.left, got.top, got.right, got.bottom),
                  std::tie(c.out.left, c.out.top, c.out.right, c.out.bottom))
            << c.in.left << "," << c.in.top;
    }
}

TEST(PageRegion, CutsTheCornersOnly) {
    const QRegion region = vdmain::roundPageRegion(QRect(0, 0, 200, 100));
    EXPECT_TRUE(region.contains(QPoint(100, 50)));
    EXPECT_TRUE(region.contains(QPoint(100, 0)));  // the edges between the corners stay
    EXPECT_TRUE(region.contains(QPoint(0, 50)));
    // A QRect of 200 by 100 at the origin covers the pixels 0 to 199 and 0 to 99, so these four
    // are its outermost corners.
    for (const QPoint corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 99), QPoint(199, 99)})
        EXPECT_FALSE(region.contains(corner)) << corner.x() << "," << corner.y();
    // The middle of each edge still belongs to the region, so cutting the corners does not shrink
    // the bounding rectangle.
    EXPECT_EQ(region.boundingRect(), QRect(0, 0, 200, 100));
}

}  // namespace
