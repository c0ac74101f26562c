// The network model over the scripted library: the merge of profiles and scan, the adapter
// selection, the refresh's guards, the profile read, protection and the display order.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/kit/agent_messages.h"
#include "tests/main/model_fakes.h"
#include "tests/support/machine.h"

namespace {

using maintest::entry;
using maintest::kAdapter;
using maintest::profile;
using vdmain::AdaptorStatus;
using vdmain::CNetworkModel;
using vdmain::NETWORK_ITEM;

// Tests script the library's answers in rig_.api, let the model read them through start() or
// Refresh(), and compare the merged list as text. Answers changed later count from the model's
// next read.
class Model : public vdtest::MachineTest {
protected:
    // The items as "name[scan|profile]" texts, in item order.
    std::vector<std::string> items() const {
        // A scanned network alone gives "Harbour[scan]", a joined one "Meridian mine[scan|profile
        // Meridian mine]", and a shared profile out of range "S1[profile S1 shared]". The text
        // before the bracket is the displayed name, so it also shows whether the profile's name
        // replaced the SSID.
        std::vector<std::string> out;
        for (int i = 0; i < rig_.model.GetItemCount(); ++i) {
            const NETWORK_ITEM item = rig_.model.GetItem(i);
            std::string line(item.GetName());
            line += item.scan ? "[scan" : "[";
            // The bar separates the two halves, so it is written only when a scan half precedes
            // it.
            if (item.profile) line += std::string(item.scan ? "|" : "") + "profile " + std::string(item.profile->name);
            line += item.shared ? " shared]" : "]";
            out.push_back(line);
        }
        return out;
    }

    maintest::ModelRig rig_;
};

using Strings = std::vector<std::string>;

// Shared profiles are read before personal ones, so for the same network the personal profile is
// the later one and takes the item.
TEST_F(Model, LaterDuplicateProfileWinsAndTheEarlierIsNotListed) {
    rig_.api.networks = {entry("Harbour", 0), entry("Meridian", 1)};
    rig_.api.shared = {profile("Meridian shared", "Meridian", 6)};
    rig_.api.personal = {profile("Meridian mine", "Meridian", 6)};
    rig_.start();
    EXPECT_EQ(items(), (Strings{"Harbour[scan]", "Meridian mine[scan|profile Meridian mine]"}));
    // The count still includes the profile that lost its place in the list, so it cannot be used
    // as the number of listed profiles.
    EXPECT_EQ(rig_.model.GetProfileCount(), 2u);
}

TEST_F(Model, UnusableProfileStaysApartFromItsNetwork) {
    rig_.api.networks = {entry("Meridian", 1)};
    // The profile carries the flag 0x40, which the library is told to reject. Everything else
    // matches the network, so the flag alone keeps the two apart.
    rig_.api.invalidFlags = {0x40};
    rig_.api.personal = {profile("Meridian", "Meridian", 6, 0, 0x40)};
    rig_.start();
    // Both items show the same name, so a name does not identify an item.
    EXPECT_EQ(items(), (Strings{"Meridian[scan]", "Meridian[profile Meridian]"}));
}

TEST_F(Model, OnlyTheSameModeSecurityAndSsidJoin) {
    // Each network has a profile that differs from it in exactly one of the three properties, so
    // dropping any one comparison would join a pair and shorten the list.
    rig_.api.networks = {entry("Quayside", 1), entry("Driftwood", 1, 1), entry("Harbour", 0)};
    rig_.api.personal = {
        profile("Quayside open", "Quayside", 1),        // open against a secured network
        profile("Driftwood infra", "Driftwood", 6, 0),  // infrastructure against ad hoc
        profile("harbour", "harbour", 1),               // the SSID's letter case differs
    };
    rig_.start();
    // Scanned networks come first in scan order, and the profiles that found no network follow in
    // stored order.
    EXPECT_EQ(items(),
              (Strings{"Quayside[scan]", "Driftwood[scan]", "Harbour[scan]", "Quayside open[profile Quayside open]",
                       "Driftwood infra[profile Driftwood infra]", "harbour[profile harbour]"}));
}

TEST_F(Model, RadioOffListsOnlyProfilesAndDoesNotScan) {
    rig_.api.networks = {entry("Harbour", 0)};
    rig_.api.personal = {profile("Harbour", "Harbour", 1)};
    rig_.api.radio = 0;
    rig_.start();
    EXPECT_EQ(rig_.model.GetStatus(), AdaptorStatus::WaveOff);
    EXPECT_EQ(items(), (Strings{"Harbour[profile Harbour]"}));
    // The library still has a network to offer, so the missing item alone would not show whether a
    // scan was made. The call list does.
    EXPECT_EQ(std::count(rig_.api.calls.begin(), rig_.api.calls.end(), "ScanNetwork"), 0);
}

TEST_F(Model, TheLinkedNetworkIsFoundAndReported) {
    rig_.api.networks = {entry("Meridian", 1, 0, -58), entry("Harbour", 0)};
    rig_.api.personal = {profile("Meridian", "Meridian", 6)};
    // The SSID that the scripted adapter is linked to. The model has to find the item for it.
    rig_.api.air = {{0, "Meridian"}};
    rig_.start();
    EXPECT_EQ(rig_.model.GetStatus(), AdaptorStatus::LinkOn);
    EXPECT_EQ(rig_.model.GetLinkedIndex(), 0);
    ASSERT_FALSE(rig_.host.tray.empty());
    // The tray gets the signal of the linked network's own scan entry, -58 here.
    EXPECT_EQ(rig_.host.tray.back(), (std::pair<uint32_t, int32_t>{100, -58}));
}

// The radio flag is 1 or 0; a failed read answers a status, which is not a radio that is on.
TEST_F(Model, RadioStatusIsNotARadioThatIsOn) {
    // An error status differs from 0 as well as from 1, so a plain test for nonzero would take the
    // failed read for a radio that is on.
    rig_.api.radio = vdlan::kErrNoAdapter;
    rig_.start();
    EXPECT_EQ(rig_.model.GetStatus(), AdaptorStatus::WaveOff);
}

TEST_F(Model, ProfileReadStopsAtTheEndOfTheListAndSkipsFailures) {
    rig_.api.shared = {profile("S1", "S1", 1), profile("S2", "S2", 1)};
    // The count promises four, but the third read already answers the end result. The loop must
    // stop there and keep the two profiles it has.
    rig_.api.sharedCount = 4;  // the store counted more than it hands out
    rig_.api.personal = {profile("P1", "P1", 1), profile("P2", "P2", 1)};
    // The first personal profile fails with an error that is not an end, so the read goes on and
    // still finds P2. Treating every failure as the end would lose it.
    rig_.api.unreadable = {{2, 0}};
    // Both results mean the end of the list, and the outcome must be the same for either.
    for (uint32_t end : {259u, vdlan::kErrProfileNotFound}) {
        rig_.api.endResult = end;
        rig_.model.Refresh();
        EXPECT_EQ(rig_.model.GetSharedCount(), 2u) << end;
        EXPECT_EQ(rig_.model.GetPersonalCount(), 1u) << end;
        EXPECT_EQ(items(), (Strings{"S1[profile S1 shared]", "S2[profile S2 shared]", "P2[profile P2]"})) << end;
    }
}

TEST_F(Model, FailedProfileCountKeepsTheItemsAndEndsThePendingMark) {
    rig_.api.personal = {profile("P1", "P1", 1)};
    rig_.strings.table[2533] = "Profiles cannot be read (%1).";
    rig_.model.Refresh();
    // A negative count stands for a failed one. The refresh gives up before it replaces the list,
    // so the P1 item of the first refresh stays.
    rig_.api.personalCount = -1;
    // The first refresh has left its own marks, so they are dropped to see those of the failing
    // one.
    rig_.host.pending.clear();
    EXPECT_FALSE(rig_.model.Refresh());
    EXPECT_EQ(items(), (Strings{"P1[profile P1]"}));
    ASSERT_EQ(rig_.box.shown.size(), 1u);
    // The %1 takes the low part of the status, so 0xd0020005 gives 5, and the full status follows
    // in brackets with no space between.
    EXPECT_EQ(rig_.box.shown[0].first, "Profiles cannot be read (5).(0xd0020005)");
    // Cleared before the box: the end of the box's busy section finds no search due.
    EXPECT_EQ(rig_.host.pending, (std::vector<bool>{true, false}));
}

TEST_F(Model, RefreshInsideItsOwnBoxDoesNotReenter) {
    rig_.start();
    // A failing scan makes the refresh show a box, and the hook below then runs in the middle of
    // that refresh, as a message handled by a modal box would.
    rig_.api.scanResult = vdlan::kErrDeviceOpen;
    int nested = 0;
    rig_.box.whileShown = [&] {
        ++nested;
        // The inner call is turned away at once. If it ran, it would fail in the same way and open
        // another box, and nested would grow.
        EXPECT_FALSE(rig_.model.Refresh());
    };
    // The outer refresh still answers true: a failed scan is reported but does not fail the
    // refresh, unlike a failed profile count.
    EXPECT_TRUE(rig_.model.Refresh());
    EXPECT_EQ(nested, 1);
}

TEST_F(Model, SelectAdapterAnswersWhetherAnAdapterIsSelected) {
    struct Case {
        const char* what;
        std::string name;
        // The results of successive control mode reads, in order. An empty queue leaves every read
        // successful.
        std::deque<uint32_t> controlModeReads;
        uint32_t initResult;
        bool selected;
        // Empty when the case does not check the last call.
        std::string lastCall;
    };
    // One character too many: a GUID in braces has 38, as 36 for the GUID and two for the braces.
    const std::string longName(39, 'x');
    // The last number is the control mode. It is 1 here, and 0 in the test where WZC controls the
    // adapter.
    const std::string init = std::string("InitializeAdapter ") + kAdapter + " 1 1";
    const std::string release = std::string("ReleaseAdapter ") + kAdapter;
    // SelectAdapter reads the control mode before and after the initialisation. When the second
    // read fails the adapter is already initialised, so it has to be released again, which the
    // expected last call shows. A WZC that is not running is the one initialisation error here
    // that still leaves the adapter selected.
    const Case cases[] = {
        {"vendor mode", kAdapter, {}, 0, true, init},
        {"WZC not running counts", kAdapter, {}, vdlan::kErrWzcNotRunning, true, ""},
        {"init fails", kAdapter, {}, vdlan::kErrLoadLibrary, false, ""},
        {"control mode unreadable", kAdapter, {vdlan::kErrRegRead}, 0, false, ""},
        {"mode unreadable after init", kAdapter, {0, vdlan::kErrRegRead}, 0, false, release},
        {"name of 39 characters", longName, {}, 0, false, ""},
        {"empty name", "", {}, 0, false, ""},
    };
    for (const Case& c : cases) {
        // A new rig for each case, since a selected adapter changes what the next selection does.
        maintest::ModelRig rig;
        rig.api.controlModeResults = c.controlModeReads;
        rig.api.initResult = c.initResult;
        EXPECT_EQ(rig.model.SelectAdapter(c.name, false), c.selected) << c.what;
        const vdmain::ADAPTER_ID id = rig.model.GetAdapterId();
        // A failed selection must leave no adapter name behind.
        EXPECT_EQ(std::string(id.name), c.selected ? c.name : "") << c.what;
        // Selecting does not read the radio or the link, so the status stays NoCard until a
        // refresh, also after success.
        EXPECT_EQ(rig.model.GetStatus(), AdaptorStatus::NoCard) << c.what;
        const bool noticed = !rig.host.notices.empty();
        // The agent is told only of a selection that succeeded.
        EXPECT_EQ(noticed, c.selected) << c.what;
        if (!c.lastCall.empty()) {
            EXPECT_EQ(rig.api.calls.back(), c.lastCall) << c.what;
        }
    }
}

TEST_F(Model, SelectAdapterTwiceAndDisabled) {
    rig_.api.controlMode = 0;  // WZC controls: the adapter is initialised in mode 0
    // Selected as disabled, the adapter counts as switched off by the user, so the status is
    // WaveOff at once, without a refresh.
    ASSERT_TRUE(rig_.model.SelectAdapter(kAdapter, true));
    EXPECT_EQ(rig_.api.calls.back(), std::string("InitializeAdapter ") + kAdapter + " 1 0");
    EXPECT_EQ(rig_.model.GetStatus(), AdaptorStatus::WaveOff);
    EXPECT_TRUE(rig_.model.UserRadioOff());
    EXPECT_EQ(rig_.host.notices, (std::vector<std::pair<uint32_t, uint32_t>>{{vdkit::SYNCMSG_SHOW_CHANGE, 1}}));
    const size_t calls = rig_.api.calls.size();
    // The adapter is already selected, so the call answers false, reaches no library function and
    // ignores the new disabled argument. False therefore does not mean that no adapter is
    // selected.
    EXPECT_FALSE(rig_.model.SelectAdapter(kAdapter, false));
    EXPECT_EQ(rig_.api.calls.size(), calls);
    EXPECT_EQ(rig_.model.GetStatus(), AdaptorStatus::WaveOff);
    // Another adapter: the first is given up, also while its status is still NOCARD.
    maintest::ModelRig fresh;
    ASSERT_TRUE(fresh.model.SelectAdapter(kAdapter, false));
    ASSERT_TRUE(fresh.model.SelectAdapter("{00000000-0000-0000-0000-000000000001}", false));
    EXPECT_NE(std::find(fresh.api.calls.begin(), fresh.api.calls.end(), std::string("ReleaseAdapter ") + kAdapter),
              fresh.api.calls.end());
}

TEST_F(Model, SignalToBars) {
    // The pairs sit on both sides of each limit: -60 still gives five bars and -61 four, -68 four
    // and -69 three, -72 three and -73 two, -81 two and -82 one. A value of 0 means no signal and
    // gives no bars, although as a number it is the strongest.
    const std::pair<int32_t, uint32_t> cases[] = {{0, 0},   {-30, 5}, {-60, 5}, {-61, 4}, {-68, 4}, {-69, 3},
                                                  {-72, 3}, {-73, 2}, {-81, 2}, {-82, 1}, {-120, 1}};
    for (const auto& [dbm, bars] : cases) EXPECT_EQ(CNetworkModel::SignalToBars(dbm), bars) << dbm;
}

TEST_F(Model, PollReportsStatusAndNetworkChanges) {
    rig_.api.networks = {entry("Meridian", 1, 0, -70), entry("Harbour", 0, 0, -75)};
    rig_.start();
    // Starting has reported to the tray already, so the list is emptied before the polls are
    // checked.
    rig_.host.tray.clear();
    // Poll answers whether something changed since the last look, so a quiet poll is false.
    EXPECT_FALSE(rig_.model.Poll(false));
    rig_.api.air = {{0, "Meridian"}};
    EXPECT_TRUE(rig_.model.Poll(false));
    EXPECT_EQ(rig_.host.tray.back(), (std::pair<uint32_t, int32_t>{100, -70}));
    EXPECT_FALSE(rig_.model.Poll(false));
    rig_.api.air = {{0, "Harbour"}};
    // The status is LinkOn before and after, so comparing the status alone would miss this change.
    // The linked index moves from 0 to 1.
    EXPECT_TRUE(rig_.model.Poll(false));  // still linked, to another network
    EXPECT_EQ(rig_.model.GetLinkedIndex(), 1);
    rig_.api.air.clear();
    EXPECT_TRUE(rig_.model.Poll(false));
    EXPECT_EQ(rig_.model.GetStatus(), AdaptorStatus::LinkOff);
    // Without a link the tray is sent a signal of 0, which replaces the old -70.
    EXPECT_EQ(rig_.host.tray.back(), (std::pair<uint32_t, int32_t>{100, 0}));
}

TEST_F(Model, AdapterGoneReleasesUnlessTheUserSwitchedItsRadioOff) {
    rig_.start();
    ASSERT_EQ(rig_.model.GetStatus(), AdaptorStatus::LinkOff);
    rig_.api.present = 0;
    // A refresh that finds the adapter gone clears the selection and stops the timers, so nothing
    // goes on polling a missing device.
    rig_.model.Refresh();
    EXPECT_EQ(rig_.model.GetStatus(), AdaptorStatus::NoCard);
    EXPECT_STREQ(rig_.model.GetAdapterId().name, "");
    EXPECT_GE(rig_.host.timersStopped, 1);

    maintest::ModelRig off;  // started "Disabled": the adapter is off with its radio
    off.api.present = 0;
    off.api.radio = 0;
    // A disabled adapter may vanish together with its radio. Reporting NoCard here would lose the
    // selection the user needs to switch it on again.
    off.start(true);
    EXPECT_EQ(off.model.GetStatus(), AdaptorStatus::WaveOff);
}

TEST_F(Model, SetRadioTellsTheAgentAroundTheSwitch) {
    rig_.start();
    rig_.host.notices.clear();
    EXPECT_EQ(rig_.model.SetRadio(false), 0u);
    // The notice with 1 goes out before the switch and the one with 0 after it, so the agent can
    // tell this change from an adapter that was removed.
    EXPECT_EQ(rig_.host.notices, (std::vector<std::pair<uint32_t, uint32_t>>{{vdkit::SYNCMSG_DISABLE_ADAPTER, 1},
                                                                             {vdkit::SYNCMSG_DISABLE_ADAPTER, 0}}));
    EXPECT_EQ(rig_.model.GetStatus(), AdaptorStatus::WaveOff);
    // The switch waits for the adapter to settle. The time passes on the test's clock, so the test
    // itself is not slowed.
    EXPECT_GE(clock_.slept(), 5000u);
    // The hardware switch off keeps the radio off.
    rig_.api.radioHw = 0;
    rig_.host.notices.clear();
    // The result is 0 although the radio stays off, and no notice is sent because nothing is
    // switched. A caller that needs to know the outcome has to look at the status afterwards.
    EXPECT_EQ(rig_.model.SetRadio(true), 0u);
    EXPECT_TRUE(rig_.host.notices.empty());
    rig_.api.radioHw = 1;
    EXPECT_EQ(rig_.model.SetRadio(true), 0u);
    EXPECT_EQ(rig_.model.GetStatus(), AdaptorStatus::LinkOff);
}

TEST_F(Model, ConnectChecksAndActivation) {
    rig_.api.networks = {entry("Meridian", 1)};
    rig_.api.personal = {profile("Meridian", "Meridian", 6)};
    rig_.strings.table[2563] = "Activation failed %1";
    rig_.start();
    ASSERT_TRUE(rig_.model.CanConnect(0));
    // Copied before the later calls, which may rebuild the items the pointer leads into.
    const BASICPROFILE_INFO p = *rig_.model.GetItem(0).profile;
    EXPECT_TRUE(rig_.model.Connect(p));
    // The number tells the two ways apart: 0 for Connect and 1 for ReConnect.
    EXPECT_EQ(rig_.api.calls.back(), "SetAppliedProfile 0 Meridian");
    EXPECT_TRUE(rig_.model.ReConnect(p));
    EXPECT_EQ(rig_.api.calls.back(), "SetAppliedProfile 1 Meridian");
    rig_.api.appliedResult = vdlan::kErrBackEndStale;
    EXPECT_FALSE(rig_.model.Connect(p));
    // The low part of 0xd001000a is hexadecimal a, so %1 becomes 10.
    EXPECT_EQ(rig_.box.shown.back().first, "Activation failed 10(0xd001000a)");
    // Without a profile, or with the radio off, there is nothing to connect.
    rig_.strings.table[2650] = "no profile";
    rig_.strings.table[3209] = "radio";
    // There is a single item, so index 5 is out of range. It is answered like an item without a
    // profile and not read.
    EXPECT_FALSE(rig_.model.CanConnect(5));
    EXPECT_EQ(rig_.box.shown.back().first, "no profile");
    rig_.model.SetRadio(false);
    EXPECT_FALSE(rig_.model.CanConnect(0));
    EXPECT_EQ(rig_.box.shown.back().first, "radio");
    // Connect checks the radio by itself too, so skipping CanConnect does not get around it.
    EXPECT_FALSE(rig_.model.Connect(p));
}

TEST_F(Model, ProtectionStoredBeforeTheIpSettingChanges) {
    rig_.api.protect.passwordLength = 6;
    // Six characters without a terminating zero: the length field alone says where the password
    // ends.
    std::memcpy(rig_.api.protect.password, "secret", 6);
    rig_.model.LoadProtectInfo();
    PROTECT_INFO next{};
    next.applyIp = 1;
    // The save fails first, and the IP setting must then stay as it was. In the other order a
    // failed save would leave the setting changed with no record of it.
    rig_.api.protectSaveResult = vdlan::kErrRegWrite;
    EXPECT_EQ(rig_.model.SaveProtectInfo(next, false), vdlan::kErrRegWrite);
    EXPECT_EQ(std::count(rig_.api.calls.begin(), rig_.api.calls.end(), "ChangeEnableIpSet 1"), 0);
    rig_.api.protectSaveResult = 0;
    // The new data has no password, and the false argument keeps the stored one, so changing a
    // lock or the IP setting does not erase it.
    EXPECT_EQ(rig_.model.SaveProtectInfo(next, false), 0u);
    EXPECT_EQ(rig_.api.calls.back(), "ChangeEnableIpSet 1");
    EXPECT_EQ(std::string(rig_.api.protect.password, 6), "secret");  // the stored password was kept
    // Restricted, the locks cannot change.
    rig_.model.SetRestricted(true);
    next.lock1 = 1;
    rig_.api.calls.clear();
    // The refusal comes before the library is touched, as the empty call list shows.
    EXPECT_EQ(rig_.model.SaveProtectInfo(next, false), CNetworkModel::kRefused);
    EXPECT_TRUE(rig_.api.calls.empty());
}

TEST_F(Model, PasswordLengthIsClampedToItsField) {
    // The stored length is far larger than the field, and the field holds no terminating zero.
    // Using the length as read would run past the end of the array.
    rig_.api.protect.passwordLength = 1000;
    std::memset(rig_.api.protect.password, 'a', sizeof rig_.api.protect.password);
    rig_.model.LoadProtectInfo();
    rig_.model.SetRestricted(true);
    // The stored length of 1000 must not be compared as it stands. After clamping the password has
    // 36 characters, so only that many match.
    EXPECT_FALSE(rig_.model.CheckPassword(std::string(1000, 'a')));
    EXPECT_TRUE(rig_.model.CheckPassword(std::string(36, 'a')));
    // The right password has lifted the restriction.
    EXPECT_FALSE(rig_.model.IsRestricted(0));
    PROTECT_INFO copy;
    char password[8];
    rig_.model.CopyProtectInfo(copy, password);
    // The buffer has eight places, so seven characters and the terminating zero fit and the rest
    // is cut off.
    EXPECT_EQ(std::string(password), "aaaaaaa");
    // The copied record gives no password length, so the password leaves through the separate
    // buffer alone.
    EXPECT_EQ(copy.passwordLength, 0u);
}

TEST_F(Model, NetworkOrder) {
    // The items become 0 delta, 1 Bravo, 2 alpha, 3 Charlie joined with its profile, and 4 Echo, a
    // profile out of range.
    rig_.api.networks = {entry("delta", 0), entry("Bravo", 1), entry("alpha", 0), entry("Charlie", 0)};
    rig_.api.personal = {profile("Charlie", "Charlie", 1), profile("Echo", "Echo", 1)};
    rig_.api.air = {{0, "alpha"}};
    rig_.start();
    ASSERT_EQ(rig_.model.GetLinkedIndex(), 2);
    std::vector<int> order;
    EXPECT_EQ(rig_.model.MakeNetworkOrder(order, CNetworkModel::kSortByName, nullptr), 5);
    // Letter case is ignored: alpha, Bravo, Charlie, delta, Echo. A plain byte comparison would
    // put the capitals first and give 1, 3, 4, 2, 0.
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3, 0, 4}));
    rig_.model.MakeNetworkOrder(order, CNetworkModel::kSortProfilesFirst, nullptr);
    // Items with a profile come first and the others follow, each group in item order. The linked
    // network gets no special place in this mode.
    EXPECT_EQ(order, (std::vector<int>{3, 4, 0, 1, 2}));
    rig_.model.MakeNetworkOrder(order, 0, nullptr);
    // The default puts the linked item 2 in front, then the profiles 3 and 4, then the rest.
    EXPECT_EQ(order, (std::vector<int>{2, 3, 4, 0, 1}));
    // The filter gets an item index, not a position in the order. Refused items are left out of
    // both the order and the returned count.
    EXPECT_EQ(rig_.model.MakeNetworkOrder(order, 0, [](int i) { return i != 3; }), 4);
    EXPECT_EQ(order, (std::vector<int>{2, 4, 0, 1}));
}

}  // namespace
