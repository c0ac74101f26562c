// Choosing, binding and re-binding the back-end; the adapter exports and demo mode.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/status_codes.h"
#include "netmgmt/library_state.h"
#include "netmgmt/scan_records.h"
#include "netmgmt/vdlannet.h"
#include "netmgmt/ven_contract.h"
#include "netmgmt/wzc_level.h"
#include "tests/netmgmt/fixture.h"

namespace nettest {
namespace {

using namespace vdlan;
using Calls = std::vector<std::string>;

// A std::string, so that the expected call lines can be built with + from literals.
const std::string A = kAdapter;
// The options call that ends a successful initialisation, without the library name, which each
// case puts in front. The last three numbers are the stored options; they turn to 0 0 0 when none
// are stored.
const std::string kCcx = " VenChangeConfig 0 12 1 0 1";

// Every chip library starts out installed, so a test of a missing file or entry removes or
// replaces just the one it is about.
class Initialize : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        installAllChips();
    }
};

// A first initialisation: the back-end of the mode, the extras object of the vendor with its
// libraries, the Cisco options, and no rewrite.
struct FirstCase {
    // The mode comes first here, while InitializeAdapter takes the vendor before the mode. The
    // recorded VenInitialize lines also show the vendor first, so mode 0 with vendor 1 reads "1
    // 0".
    uint32_t mode, vendor;
    Calls calls;
};
class FirstInitialization : public Initialize, public testing::WithParamInterface<FirstCase> {};

TEST_P(FirstInitialization, BindsTheModesBackEndAndTheVendorsLibraries) {
    const FirstCase& c = GetParam();
    ASSERT_EQ(InitializeAdapter(kAdapter, c.vendor, c.mode), 0u);
    // The whole log is compared in order, so an additional load or call fails the case as surely
    // as a missing one.
    EXPECT_EQ(takeCalls(), c.calls);
    EXPECT_TRUE(state().initialized);
    EXPECT_EQ(state().controlMode, c.mode);
    EXPECT_EQ(state().vendor, c.vendor);
}

// A load line appears only when a library really enters the process. For mode 2 with vendor 2 the
// extras add "vdchip00 load" after VenInitialize, but for mode 0 with vendor 2 that library is
// already present and the second reference leaves no line. The Intel extras of vendor 1 use
// vdchip01 instead and add their own IntelFuncInitialize call.
INSTANTIATE_TEST_SUITE_P(
    ModesAndVendors, FirstInitialization,
    testing::Values(
        FirstCase{1,
                  1,
                  {"vdchip01 load", "vdchip01 VenInitialize " + A + " 1 1", "vdchip01 IntelFuncInitialize " + A,
                   "vdchip01" + kCcx}},
        // Two back-end libraries in one process: vdchip01 for the Intel extras beside vdchip00.
        FirstCase{0,
                  1,
                  {"vdchip00 load", "vdchip00 VenInitialize " + A + " 1 0", "vdchip01 load",
                   "vdchip01 IntelFuncInitialize " + A, "vdchip00" + kCcx}},
        FirstCase{0, 2, {"vdchip00 load", "vdchip00 VenInitialize " + A + " 2 0", "vdchip00" + kCcx}},
        FirstCase{2, 2, {"vdchip02 load", "vdchip02 VenInitialize " + A + " 2 2", "vdchip00 load", "vdchip02" + kCcx}},
        FirstCase{1, 3, {"vdchip01 load", "vdchip01 VenInitialize " + A + " 3 1", "vdchip00 load", "vdchip01" + kCcx}},
        // Any mode but 1 and 2 is the service back-end's; its extras load vdchip00 once more.
        FirstCase{7, 3, {"vdchip00 load", "vdchip00 VenInitialize " + A + " 3 7", "vdchip00" + kCcx}},
        FirstCase{3, 2, {"vdchip00 load", "vdchip00 VenInitialize " + A + " 2 3", "vdchip00" + kCcx}}));

// A second initialisation: the notices to the service back-end, the unloads, the rewrite.
struct AgainCase {
    // Becomes the suffix of the generated test's name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* name;
    uint32_t firstMode, vendor, mode;
    Calls calls;  // of the second call, then of ReleaseAdapter
};
class Reinitialization : public Initialize, public testing::WithParamInterface<AgainCase> {};

TEST_P(Reinitialization, NotifiesUnloadsAndRewrites) {
    const AgainCase& c = GetParam();
    ASSERT_EQ(InitializeAdapter(kAdapter, c.vendor, c.firstMode), 0u);
    // Drops the records of the first initialisation, so the expected list starts with the second
    // call.
    takeCalls();
    ASSERT_EQ(InitializeAdapter(kAdapter, c.vendor, c.mode), 0u);
    ReleaseAdapter(kAdapter, c.vendor);
    EXPECT_EQ(takeCalls(), c.calls);
}

// The notice goes to vdchip00 while that back-end is loaded. On leaving mode 0 it is sent before
// the release and carries the new mode and the vendor, "1 3"; on entering mode 0 it follows the
// options call and carries "0 3". A change between modes 1 and 2 sends none. Each rewrite shows 0
// because no profiles are stored, and the final unloads show that both the back-end's and the
// extras' references are given back.
INSTANTIATE_TEST_SUITE_P(
    Modes, Reinitialization,
    testing::Values(
        // The same library once more, initialised again without a release; no reference is
        // left behind, so the release unloads it.
        AgainCase{"SameMode",
                  1,
                  1,
                  1,
                  {"vdchip01 VenInitialize " + A + " 1 1", "vdchip01 IntelFuncInitialize " + A, "vdchip01" + kCcx,
                   "vdchip01 VenWriteProfile 0", "vdchip01 VenRelease", "vdchip01 unload"}},
        AgainCase{"FromWzc",
                  0,
                  3,
                  1,
                  {"vdchip00 VenChangeConfig 5 88 " + A + " 1 3", "vdchip00 VenRelease", "vdchip00 unload",
                   "vdchip01 load", "vdchip01 VenInitialize " + A + " 3 1", "vdchip00 load", "vdchip01" + kCcx,
                   "vdchip01 VenWriteProfile 0", "vdchip01 VenRelease", "vdchip01 unload", "vdchip00 unload"}},
        AgainCase{"ToWzc",
                  1,
                  3,
                  0,
                  {"vdchip01 VenRelease", "vdchip01 unload", "vdchip00 unload", "vdchip00 load",
                   "vdchip00 VenInitialize " + A + " 3 0", "vdchip00" + kCcx,
                   "vdchip00 VenChangeConfig 5 88 " + A + " 0 3", "vdchip00 VenWriteProfile 0", "vdchip00 VenRelease",
                   "vdchip00 unload"}},
        AgainCase{"BetweenVendorModes",
                  1,
                  2,
                  2,
                  {"vdchip01 VenRelease", "vdchip01 unload", "vdchip00 unload", "vdchip02 load",
                   "vdchip02 VenInitialize " + A + " 2 2", "vdchip00 load", "vdchip02" + kCcx,
                   "vdchip02 VenWriteProfile 0", "vdchip02 VenRelease", "vdchip02 unload", "vdchip00 unload"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Revision 1105 is refused and 1106 accepted, which pins the lower edge of the supported range.
// Revision 2590 covers the top level, 5.
TEST_F(Initialize, WzcModeNeedsLevelTwoToFive) {
    struct Row {
        VERSION_INFO version;
        uint32_t result;
    };
    for (const Row& row : {Row{{5, 1, 2600, 1105, {}, {}, 0}, kErrWzcUnsupported},
                           Row{{5, 1, 2600, 1106, {}, {}, 0}, 0u}, Row{{5, 1, 2600, 2590, {}, {}, 0}, 0u}}) {
        // Each row starts from fresh library state, so the flags checked below can't come from the
        // row before.
        restartLibrary();
        device_->wzcVersion = row.version;
        EXPECT_EQ(InitializeAdapter(kAdapter, 3, 0), row.result) << row.version.revision;
        EXPECT_EQ(state().initialized, row.result == 0);
        ReleaseAdapter(kAdapter, 3);
    }
    device_->wzcVersionResult = 2;  // no version: the level stays 0
    restartLibrary();
    // Clears the calls of the accepted rows, so the empty log below shows that a refused level
    // stops the work before any library is loaded.
    takeCalls();
    EXPECT_EQ(InitializeAdapter(kAdapter, 3, 0), kErrWzcUnsupported);
    EXPECT_TRUE(takeCalls().empty());
}

// The function needs only the four numbers, so no simulated machine is set up. The rows sit on the
// edges: under 5.1.2600 revision 1180 gives 2 and 1181 gives 3, while 2589 gives 4 and 2590 gives
// 5. Under 5.2.3790 the level goes from 2 at 1829 straight to 4 at 1830. The build must match
// exactly: 2601 gives 0 in spite of its high revision.
TEST(WzcLevel, FollowsTheLibrarysVersion) {
    struct Row {
        VersionNumbers version;
        uint32_t level;
    };
    for (const Row& row :
         {Row{{5, 1, 2600, 0}, 1}, Row{{5, 1, 2600, 1180}, 2}, Row{{5, 1, 2600, 1181}, 3}, Row{{5, 1, 2600, 2180}, 4},
          Row{{5, 1, 2600, 2589}, 4}, Row{{5, 1, 2600, 2590}, 5}, Row{{5, 2, 3790, 1829}, 2},
          Row{{5, 2, 3790, 1830}, 4}, Row{{6, 0, 6000, 16386}, 0}, Row{{5, 1, 2601, 3000}, 0}})
        EXPECT_EQ(wzcLevelOf(row.version), row.level)
            << row.version.major << "." << row.version.minor << "." << row.version.build << "." << row.version.revision;
}

TEST_F(Initialize, BindingFailures) {
    // No back-end file.
    std::filesystem::remove(machine() / "system" / "libvdchip02.so");
    // Mode 2 binds vdchip02, the library just removed.
    EXPECT_EQ(InitializeAdapter(kAdapter, 2, 2), kErrLoadLibrary);
    EXPECT_FALSE(state().initialized);
    // The Intel extras' own library missing in WZC mode.
    std::filesystem::remove(machine() / "system" / "libvdchip01.so");
    // Mode 0 finds its own back-end, vdchip00, but vendor 1 also needs vdchip01 for its extras.
    // The failure of the second step must undo the first, leaving no extras object and no
    // initialised state.
    EXPECT_EQ(InitializeAdapter(kAdapter, 1, 0), kErrLoadLibrary);
    EXPECT_FALSE(state().initialized);
    EXPECT_EQ(state().extras, nullptr);
}

TEST_F(Initialize, AMissingRequiredEntryKeepsTheLibraryUntilReleased) {
    // The second argument names the entry that the installed library lacks.
    installChip("vdchip00", "VenIsSimInstall");
    EXPECT_EQ(InitializeAdapter(kAdapter, 3, 0), kErrMissingFunction);
    // The library is still loaded at this point, yet the half-bound back-end must not be called.
    EXPECT_EQ(ChangeConfig(9, 0, nullptr), kErrNoAdapter);
    ReleaseAdapter(kAdapter, 3);
    // There is no VenRelease between load and unload, because VenInitialize was never reached.
    EXPECT_EQ(takeCalls(), (Calls{"vdchip00 load", "vdchip00 unload"}));
}

TEST_F(Initialize, TheOptionalEntryMayBeMissing) {
    // VenWriteInfolog is the exception to the rule of the test above: without it the table still
    // binds.
    installChip("vdchip00", "VenWriteInfolog");
    EXPECT_EQ(InitializeAdapter(kAdapter, 3, 0), 0u);
}

TEST_F(Initialize, ABackEndWhoseInitializationFailedIsNotCalledAgain) {
    // The answers are grouped by library, and a line that names just an entry sets the status it
    // returns.
    writeAnswers("[vdchip01]\nVenInitialize=0xD0040004\n");
    EXPECT_EQ(InitializeAdapter(kAdapter, 3, 1), kErrVendorCall);
    EXPECT_EQ(ChangeConfig(0, 0, nullptr), kErrNoAdapter);
    ReleaseAdapter(kAdapter, 3);
    // A back-end that refused to initialise gets no VenRelease either; its library is only
    // unloaded.
    EXPECT_EQ(takeCalls(), (Calls{"vdchip01 load", "vdchip01 VenInitialize " + A + " 3 1", "vdchip01 unload"}));
}

TEST_F(Initialize, TheOptionsStatusIsTheResultOfAnInitializedAdapter) {
    writeAnswers("[vdchip01]\nVenChangeConfig=0xD0040004\n");
    common_->ccxResult = kErrRegAbsent;  // no options stored: zeros are sent
    // A non-zero result doesn't always mean that nothing is bound. Here the back-end is up and
    // just the options call failed, so callers have to look at the initialized flag to tell the
    // two apart.
    EXPECT_EQ(InitializeAdapter(kAdapter, 1, 1), kErrVendorCall);
    EXPECT_TRUE(state().initialized);
    EXPECT_EQ(takeCalls().back(), "vdchip01 VenChangeConfig 0 12 0 0 0");
    // Without success of the options, a re-initialisation rewrites nothing.
    EXPECT_EQ(InitializeAdapter(kAdapter, 1, 1), kErrVendorCall);
    // The last call is still the options call. Had the rewrite run, VenWriteProfile would stand
    // here.
    EXPECT_EQ(takeCalls().back(), "vdchip01 VenChangeConfig 0 12 0 0 0");
}

TEST_F(Initialize, TheRewriteTriesThreeTimesAndItsStatusIsTheResult) {
    writeAnswers("[vdchip01]\nVenWriteProfile=0xD0040004\n");
    // The failing answer is already in place but does no harm, since a first initialisation
    // doesn't rewrite the profiles.
    ASSERT_EQ(InitializeAdapter(kAdapter, 1, 1), 0u);
    const uint64_t before = clock_.slept();
    EXPECT_EQ(InitializeAdapter(kAdapter, 1, 1), kErrVendorCall);
    // The simulated clock counts the waits without spending them. The three failed tries add up to
    // 15000, and subtracting the earlier reading removes whatever the first initialisation slept.
    EXPECT_EQ(clock_.slept() - before, 15000u);
    const Calls calls = takeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "vdchip01 VenWriteProfile 0"), 3);
}

TEST_F(Initialize, TheRewriteSendsTheUsableProfiles) {
    BASICPROFILE_INFO usable{}, duplicate{};
    // This flag keeps a profile out of the rewrite. Three profiles are stored, two shared and one
    // personal, and the back-end receives 2.
    duplicate.modeChkFlags = 0x1000;
    common_->shared = {usable, duplicate};
    common_->personal = {usable};
    ASSERT_EQ(InitializeAdapter(kAdapter, 1, 1), 0u);
    // The repeated call is intended, as only a second initialisation sends the profiles.
    ASSERT_EQ(InitializeAdapter(kAdapter, 1, 1), 0u);
    EXPECT_EQ(takeCalls().back(), "vdchip01 VenWriteProfile 2");
}

TEST_F(Initialize, TheLastActivatedProfileIsTheAppliedOne) {
    // Makes reading the applied profile succeed, so that initialisation can take it over as the
    // last one.
    common_->appliedResult = 0;
    std::strcpy(common_->applied.ssid, "Harbour");
    ASSERT_EQ(InitializeAdapter(kAdapter, 1, 1), 0u);
    EXPECT_STREQ(state().lastProfile.ssid, "Harbour");
}

TEST_F(Initialize, ListLevelIsReadAtEachInitialization) {
    writeIni("[WLAN]\nListLevel=2\n");
    // The setting is already in the file but not yet in the state, which shows that
    // InitializeAdapter is what reads it.
    EXPECT_EQ(state().listLevel, 0u);
    ASSERT_EQ(InitializeAdapter(kAdapter, 1, 1), 0u);
    EXPECT_EQ(state().listLevel, 2u);
}

TEST_F(Initialize, ReleaseKeepsTheAdapterAndTheMode) {
    ASSERT_EQ(InitializeAdapter(kAdapter, 2, 2), 0u);
    // Neither a name nor a vendor is needed, since the release works on the adapter held in the
    // library's state. The name and the mode outlive it, while the back-end pointer is cleared and
    // later calls answer kErrNoAdapter.
    EXPECT_EQ(ReleaseAdapter(nullptr, 0), 0u);
    EXPECT_FALSE(state().initialized);
    EXPECT_STREQ(state().adapter, kAdapter);
    EXPECT_EQ(state().controlMode, 2u);
    EXPECT_EQ(state().backend, nullptr);
    EXPECT_EQ(ChangeConfig(0, 0, nullptr), kErrNoAdapter);
}

TEST_F(Initialize, TheApplyIpFlagComesFromTheProtectionOfAnAdministrator) {
    common_->protect[1] = 1;
    // The flag is worked out when the library starts, so each change needs a restart to show. The
    // protection entry alone leaves it false; it takes an administrator as well.
    restartLibrary();
    EXPECT_FALSE(state().applyIp);
    common_->administrator = 1;
    restartLibrary();
    EXPECT_TRUE(state().applyIp);
}

TEST_F(Initialize, PointerArguments) {
    uint32_t value = 0;
    ADAPTER_DETAIL detail{};
    VERSION_INFO version{};
    EXPECT_EQ(InitializeAdapter(nullptr, 1, 1), kErrBadArgument);
    EXPECT_EQ(ScanAdapter(nullptr, nullptr), kErrBadArgument);
    EXPECT_EQ(GetAdapterInfo(nullptr, &detail), kErrBadArgument);
    EXPECT_EQ(GetAdapterInfo(kAdapter, nullptr), kErrBadArgument);
    // One valid pointer isn't enough: both outputs are required.
    EXPECT_EQ(GetDeviceStatus(kAdapter, &value, nullptr), kErrBadArgument);
    EXPECT_EQ(SetIndicator(nullptr, 1), kErrBadArgument);
    EXPECT_EQ(ReloadAdapter(nullptr, 1), kErrBadArgument);
    EXPECT_EQ(GetVendorNumber(kAdapter, nullptr), kErrBadArgument);
    EXPECT_EQ(GetDriverVersion(nullptr, &version), kErrBadArgument);
    // All chips are installed, so an empty log means the arguments were checked before any
    // back-end was loaded.
    EXPECT_TRUE(takeCalls().empty());
}

// ---- the adapter exports

class Adapters : public NetTest {};

TEST_F(Adapters, ScanAdapterAsksForTheNumberThenTheList) {
    ADAPTER_ENTRY entry{};
    std::strcpy(entry.name, kAdapter);
    entry.vendorType = 1;
    device_->adapters = {entry};
    uint32_t count = 5;  // without a list only the number is asked for
    EXPECT_EQ(ScanAdapter(&count, nullptr), 0u);
    EXPECT_EQ(count, 1u);
    ADAPTER_ENTRY list[1];
    // The filler makes sure that the name and its terminator were really written by the call.
    std::memset(list, 0x55, sizeof list);
    EXPECT_EQ(ScanAdapter(&count, list), 0u);
    EXPECT_STREQ(list[0].name, kAdapter);
    // The first number is the list type and the second tells whether a list was passed.
    EXPECT_EQ(device_->calls, (std::vector<std::string>{"GetAdapterList 0 0", "GetAdapterList 0 1"}));
}

TEST_F(Adapters, ScanAdapterTakesTheListTypeFromTheIni) {
    uint32_t count = 0;
    writeIni("[Display]\nAdapter=1\n");
    EXPECT_EQ(ScanAdapter(&count, nullptr), 0u);
    // The file is read again at each call, so the new value counts without a restart. Type 2 is
    // refused before the device library is asked, which is why a single call is recorded below.
    writeIni("[Display]\nAdapter=2\n");
    EXPECT_EQ(ScanAdapter(&count, nullptr), kErrBadArgument);
    EXPECT_EQ(device_->calls, (std::vector<std::string>{"GetAdapterList 1 0"}));
}

TEST_F(Adapters, DeviceFailuresPassUnchanged) {
    device_->detailResult = device_->vendorResult = device_->versionResult = device_->indicatorResult = 0xD0080004;
    ADAPTER_DETAIL detail{};
    uint32_t vendor = 0, status = 7, problem = 7;
    VERSION_INFO version{};
    EXPECT_EQ(GetAdapterInfo(kAdapter, &detail), 0xD0080004u);
    EXPECT_EQ(GetVendorNumber(kAdapter, &vendor), 0xD0080004u);
    EXPECT_EQ(GetDriverVersion(kAdapter, &version), 0xD0080004u);
    EXPECT_EQ(SetIndicator(kAdapter, 1), 0xD0080004u);
    // The device library's status, not whatever error the thread last saw.
    EXPECT_EQ(GetDeviceStatus(kAdapter, &status, &problem), 0xD0080004u);
    // On failure the caller's value stays as it was.
    EXPECT_EQ(status, 7u);
}

TEST_F(Adapters, ReloadAdapter) {
    device_->enableResult = 0xD0030001;
    // Mode 2 disables the adapter, waits 1000 and enables it again. The second step is carried out
    // although the first one failed too, so the adapter isn't left switched off for want of
    // trying.
    EXPECT_EQ(ReloadAdapter(kAdapter, 2), 0xD0030001u);
    EXPECT_EQ(clock_.slept(), 1000u);
    // Mode 1 reloads the driver instead, so the failing enable status has no effect on it.
    EXPECT_EQ(ReloadAdapter(kAdapter, 1), 0u);
    EXPECT_EQ(device_->calls, (std::vector<std::string>{"SetAdapterEnable " + A + " 0", "SetAdapterEnable " + A + " 1",
                                                        "ReloadDriver " + A}));
}

TEST_F(Adapters, DemoModePresentsAVirtualAdapter) {
    writeIni("[Display]\nDemo=1\n");
    installAllChips();
    // With every device call set to fail, a result of 0 below can only come from demo mode itself.
    device_->detailResult = device_->vendorResult = device_->versionResult = device_->indicatorResult = 2;
    uint32_t count = 0;
    EXPECT_EQ(ScanAdapter(&count, nullptr), 0u);
    EXPECT_EQ(count, 1u);
    ADAPTER_ENTRY entry{};
    EXPECT_EQ(ScanAdapter(&count, &entry), 0u);
    // char may be signed, in which case 0xBA would compare as a negative number without the cast.
    EXPECT_EQ(uint8_t(entry.name[0]), 0xBA);
    EXPECT_EQ(entry.vendorType, 3u);

    ADAPTER_DETAIL detail{};
    // Demo mode doesn't compare the name; it describes the virtual adapter for this one too.
    EXPECT_EQ(GetAdapterInfo("{ANY}", &detail), 0u);
    EXPECT_STREQ(detail.deviceDescription, "Vitrual Adapter");
    EXPECT_STREQ(detail.connectionName, "Vitrual Connection");
    EXPECT_EQ(detail.mediaType, 2u);
    EXPECT_EQ(detail.present, 1u);
    const uint8_t mac[6] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    EXPECT_EQ(std::memcmp(detail.macAddress, mac, 6), 0);

    uint32_t vendor = 0, status = 7, problem = 7, rate = 0, supported = 0, current = 0;
    VERSION_INFO version{};
    EXPECT_EQ(GetVendorNumber(entry.name, &vendor), 0u);
    EXPECT_EQ(vendor, 3u);
    EXPECT_EQ(GetDriverVersion(entry.name, &version), 0u);
    EXPECT_EQ(SetIndicator(entry.name, 1), 0u);
    EXPECT_EQ(GetDeviceStatus(entry.name, &status, &problem), 0u);
    EXPECT_EQ(status + problem, 0u);
    EXPECT_EQ(InitializeAdapter(entry.name, 3, 1), 0u);
    EXPECT_EQ(state().controlMode, 1u);
    // The chips are installed, yet initialising in demo mode stores the control mode without
    // loading a back-end.
    EXPECT_TRUE(takeCalls().empty());

    NETWORK_ENTRY* list = nullptr;
    // Starts at 9 to show that the scan sets the count to 0 instead of leaving it alone.
    count = 9;
    EXPECT_EQ(ScanNetwork(entry.name, 0, &count, &list), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(GetCurrentRate(&rate), 0u);
    EXPECT_EQ(rate, 1u);
    EXPECT_EQ(RadioCheck(entry.name), 1u);
    EXPECT_EQ(GetVendorRadioMode(entry.name, 3, &supported, &current), 0u);
    EXPECT_EQ(supported, 0x111u);
    EXPECT_EQ(current, 0x111u);
    int32_t rssi = 5;
    EXPECT_EQ(SignalCheck(entry.name, &rssi), 0u);
    // SignalCheck reports success here without writing a value, so a caller must give the variable
    // a start value.
    EXPECT_EQ(rssi, 5);
}

TEST_F(Adapters, NoDemoWithoutTheSetting) {
    uint32_t count = 0;
    EXPECT_EQ(ScanAdapter(&count, nullptr), 0u);
    // The device list is empty, so the count is 0. The virtual adapter would have made it 1.
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(state().demo);
}

}  // namespace
}  // namespace nettest

namespace nettest {
namespace {

TEST(VenTable, ForwardersOfAnUnboundTableCallNothing) {
    // Nothing has been bound to this table. Each forwarder must notice that before it uses its
    // entry or arguments, so the null pointers below are harmless.
    const vdlan::CVenTable table;
    STATUS_RECORD status{};
    uint32_t count = 0;
    EXPECT_EQ(table.GetStatus(&status), vdlan::kErrNoAdapter);
    EXPECT_EQ(table.WriteProfile(0, nullptr, nullptr), vdlan::kErrNoAdapter);
    EXPECT_EQ(table.ActiveProfile(nullptr, nullptr), vdlan::kErrNoAdapter);
    EXPECT_EQ(table.ReActiveProfile(nullptr, nullptr), vdlan::kErrNoAdapter);
    EXPECT_EQ(table.AddProfile(0, nullptr, nullptr), vdlan::kErrNoAdapter);
    EXPECT_EQ(table.RemoveProfile(nullptr, nullptr), vdlan::kErrNoAdapter);
    EXPECT_EQ(table.ChangeConfig(0, 0, nullptr), vdlan::kErrNoAdapter);
    EXPECT_EQ(table.GetPacList(&count, nullptr), vdlan::kErrNoAdapter);
    EXPECT_EQ(table.GetModule(), nullptr);
    EXPECT_STREQ(vdlan::CVenTable::FileFor(0), "vdchip00.dll");
    // Modes 0 and 3 give the same name: just 1 and 2 have libraries of their own.
    EXPECT_STREQ(vdlan::CVenTable::FileFor(3), "vdchip00.dll");
    EXPECT_STREQ(vdlan::CVenTable::FileFor(1), "vdchip01.dll");
    EXPECT_STREQ(vdlan::CVenTable::FileFor(2), "vdchip02.dll");
}

}  // namespace
}  // namespace nettest
