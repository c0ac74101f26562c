// WZC control: the level, the control flag, the service, the function check and the logon chain.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/status_codes.h"
#include "netmgmt/library_state.h"
#include "netmgmt/vdlannet.h"
#include "netmgmt/wzc_control.h"
#include "platform/registry/registry.h"
#include "platform/service/service.h"
#include "tests/netmgmt/fixture.h"
#include "tests/netmgmt/sim_machine.h"

namespace nettest {
namespace {

using namespace vdlan;
using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;
namespace svc = platform::service;

const std::string kInterface = std::string("SOFTWARE\\Microsoft\\WZCSVC\\Parameters\\Interfaces\\") + kAdapter;
constexpr const char* kWinlogon = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr const char* kProgram = "Software\\KORVINE\\Veradynite\\V2.0";

// Only the Parameters key is made here. The adapter's own key below it is left out so that tests
// can watch it being created on first use. The current adapter is set because calls such as
// CheckFunction take none.
class Wzc : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        Key parameters;
        ASSERT_EQ(Key::create(Hive::LocalMachine, "SOFTWARE\\Microsoft\\WZCSVC\\Parameters", parameters),
                  platform::kErrorSuccess);
        setCurrentAdapter(kAdapter);
    }
    // Creates the adapter's key on the first call and reuses it afterwards, so values pile up
    // within a test.
    void interfaceValue(const char* name, uint32_t value) {
        Key key;
        ASSERT_EQ(Key::create(Hive::LocalMachine, kInterface, key), platform::kErrorSuccess);
        ASSERT_EQ(key.setDword(name, value), platform::kErrorSuccess);
    }
    // A missing key or value reads as 0, so only a non-zero result proves that the flags are
    // stored.
    uint32_t controlFlags() {
        Key key;
        uint32_t value = 0;
        if (Key::open(Hive::LocalMachine, kInterface, Access::Read, key) == platform::kErrorSuccess)
            key.readDword("ControlFlags", value);
        return value;
    }
    // Registers the service without starting it: until a test reports SERVICE_RUNNING, it counts
    // as installed but not running.
    void registerWzc(const char* program = "/bin/true") {
        svc::Manager manager;
        svc::Service service;
        ASSERT_EQ(svc::Manager::open(svc::Access::All, manager), platform::kErrorSuccess);
        ASSERT_EQ(manager.createService("WZCSVC", program, service), platform::kErrorSuccess);
    }
};

// The major version is not part of a case; the test sets it to 5 throughout.
struct LevelCase {
    uint16_t minor, build, revision;
    uint32_t level;
};
class WzcLevel : public Wzc, public testing::WithParamInterface<LevelCase> {};

TEST_P(WzcLevel, ComesFromTheInterfaceLibrarysVersion) {
    state().wzcLevel = 3;
    device_->wzcVersion = VERSION_INFO{5, GetParam().minor, GetParam().build, GetParam().revision, {}, {}, 0};
    EXPECT_EQ(GetWzcLevel(), GetParam().level);
    EXPECT_EQ(state().wzcLevel, 3u);  // the stored level is not changed
}

// The cases sit on both sides of each step. For 5.1.2600 the level rises to 2 at revision 1106, 3
// at 1181, 4 at 2055 and 5 at 2590; for 5.2.3790 it goes from 2 to 4 at 1830. Minor version and
// build must match as a pair: 5.2.2600 gives 0 although its revision would reach 5 under 5.1.
INSTANTIATE_TEST_SUITE_P(Boundaries, WzcLevel,
                         testing::Values(LevelCase{1, 2600, 1105, 1}, LevelCase{1, 2600, 1106, 2},
                                         LevelCase{1, 2600, 1180, 2}, LevelCase{1, 2600, 1181, 3},
                                         LevelCase{1, 2600, 2054, 3}, LevelCase{1, 2600, 2055, 4},
                                         LevelCase{1, 2600, 2180, 4}, LevelCase{1, 2600, 2589, 4},
                                         LevelCase{1, 2600, 2590, 5}, LevelCase{2, 3790, 1829, 2},
                                         LevelCase{2, 3790, 1830, 4}, LevelCase{0, 2195, 1, 0},
                                         LevelCase{2, 2600, 2590, 0}));

TEST_F(Wzc, OtherVersionsGiveNoLevel) {
    device_->wzcVersion = VERSION_INFO{6, 0, 6000, 16386, {}, {}, 0};
    EXPECT_EQ(GetWzcLevel(), 0u);
    device_->wzcVersionResult = 2;
    EXPECT_EQ(GetWzcLevel(), 0u);
}

TEST_F(Wzc, OnlyAnAdapterIdNamesAnInterfaceKey) {
    // A name that would reach another key is neither opened nor made, so a later clear
    // cannot empty that key.
    Key other;
    ASSERT_EQ(Key::create(Hive::LocalMachine, kInterface + "\\Nested", other), platform::kErrorSuccess);
    ASSERT_EQ(other.setDword("Kept", 1), platform::kErrorSuccess);
    // Four ways to miss: a path below the adapter's key, a path elsewhere, an empty name, and
    // braces without an id inside.
    for (const std::string& name :
         {std::string(kAdapter) + "\\Nested", std::string("Elsewhere\\Deeper"), std::string(""), std::string("{x}")}) {
        CWzcSetting setting(name.c_str(), true);
        EXPECT_FALSE(setting.opened()) << name;
        // Clearing a setting that was not opened reports success and does nothing, so callers have
        // to ask opened() to tell the difference.
        EXPECT_EQ(setting.ClearWzcInterfaceValues(), 0u) << name;
    }
    uint32_t kept = 0;
    EXPECT_EQ(other.readDword("Kept", kept), platform::kErrorSuccess);
    Key made;
    EXPECT_NE(Key::open(Hive::LocalMachine, "SOFTWARE\\Microsoft\\WZCSVC\\Parameters\\Interfaces\\Elsewhere",
                        Access::Read, made),
              platform::kErrorSuccess);
}

TEST_F(Wzc, TheControlFlagIsBitFifteen) {
    // No interface key: it is made, and an unreadable flag counts as WZC controlling.
    EXPECT_EQ(IsWzcMode(kAdapter), 1u);
    Key made;
    EXPECT_EQ(Key::open(Hive::LocalMachine, kInterface, Access::Read, made), platform::kErrorSuccess);

    // 0x7FFF sets every lower bit and still means "not controlled"; 0x8005 shows that the low bits
    // do not disturb the answer.
    for (const auto& [flags, controlled] : {std::pair{0x0u, 0u}, {0x7FFFu, 0u}, {0x8000u, 1u}, {0x8005u, 1u}}) {
        interfaceValue("ControlFlags", flags);
        EXPECT_EQ(IsWzcMode(kAdapter), controlled) << flags;
    }

    // Writing keeps the other bits.
    interfaceValue("ControlFlags", 0x0005);
    uint32_t on = 1, off = 0;
    // With true as its first argument the method writes the value behind the pointer: 0x0005
    // becomes 0x8005 with 1, and goes back to 0x0005 with 0.
    EXPECT_EQ(CWzcSetting(kAdapter, true).IsWzcControlled(true, &on), 0u);
    EXPECT_EQ(controlFlags(), 0x8005u);
    EXPECT_EQ(CWzcSetting(kAdapter, true).IsWzcControlled(true, &off), 0u);
    EXPECT_EQ(controlFlags(), 0x0005u);

    // A newer layout is not trusted: the adapter counts as controlled, the check refuses.
    interfaceValue("LayoutVersion", 8);
    // The stored flags are 0x0005 at this point, bit 15 clear. The 1 and the refusal below
    // therefore come from the layout version, as the flag alone would give 0 and
    // kErrWzcNotControlling.
    EXPECT_EQ(CWzcSetting(kAdapter, false).Error(), kErrWzcLayout);
    EXPECT_EQ(IsWzcMode(kAdapter), 1u);
    EXPECT_EQ(CheckFunction(0), kErrServiceManager);

    state().demo = true;
    interfaceValue("LayoutVersion", 1);
    // Bit 15 is still clear; demo mode answers 1 regardless.
    EXPECT_EQ(IsWzcMode(kAdapter), 1u);
}

// Each step removes one obstacle and expects the next error, which pins the order of the checks:
// the switch, the mode, the control flag, whether the service exists, whether it runs. Reordering
// them in CheckFunction would change which error a caller sees.
TEST_F(Wzc, CheckFunctionSteps) {
    common_->switchMode = 0;
    EXPECT_EQ(CheckFunction(1), kErrSwitchedOff);
    common_->switchMode = 1;
    EXPECT_EQ(CheckFunction(1), 0u);  // a vendor mode does not look at WZC
    interfaceValue("ControlFlags", 0);
    EXPECT_EQ(CheckFunction(0), kErrWzcNotControlling);
    interfaceValue("ControlFlags", 0x8000);
    EXPECT_EQ(CheckFunction(0), kErrServiceManager);  // no WZC service
    registerWzc();
    EXPECT_EQ(CheckFunction(0), kErrWzcNotRunning);
    EXPECT_EQ(IsWzcRunning(), 0u);
    // Sets the recorded status directly; no service process is needed for it.
    ASSERT_EQ(svc::reportServiceStatus("WZCSVC", svc::SERVICE_RUNNING), platform::kErrorSuccess);
    EXPECT_EQ(CheckFunction(0), 0u);
    EXPECT_EQ(IsWzcRunning(), 1u);
}

TEST_F(Wzc, StartingTheServiceReportsAFailedStart) {
    EXPECT_EQ(StartWzc(kAdapter), kErrServiceStart);  // not installed
    registerWzc("/nonexistent/wzcsvc");
    // The difference taken at the end spans both StartWzc calls below, so the 30000 ms are the
    // total for the failed start and the running service together.
    const uint64_t before = clock_.slept();
    EXPECT_EQ(StartWzc(kAdapter), kErrServiceStart);
    ASSERT_EQ(svc::reportServiceStatus("WZCSVC", svc::SERVICE_RUNNING), platform::kErrorSuccess);
    EXPECT_EQ(StartWzc(kAdapter), 0u);  // running already: what was asked, after the wait
    EXPECT_EQ(clock_.slept() - before, 30000u);
}

TEST_F(Wzc, ClearingKeepsOnlyTheControlFlags) {
    interfaceValue("ControlFlags", 0x8000);
    interfaceValue("Static#0000", 1);
    interfaceValue("ActiveSettings", 2);
    // Starts at 9 so that the 0 expected afterwards proves the call wrote it.
    uint32_t running = 9;
    registerWzc();
    EXPECT_EQ(StartWzcService(kAdapter, false, false, true, &running), 0u);
    EXPECT_EQ(running, 0u);
    Key key;
    ASSERT_EQ(Key::open(Hive::LocalMachine, kInterface, Access::Read, key), platform::kErrorSuccess);
    platform::registry::KeyInfo info;
    ASSERT_EQ(key.info(info), platform::kErrorSuccess);
    // Three values went in and one is left; the flags read next show that it is ControlFlags with
    // its content intact.
    EXPECT_EQ(info.values, 1u);
    EXPECT_EQ(controlFlags(), 0x8000u);
}

TEST_F(Wzc, SetWzcModeTellsTheBackEndAndReloadsAPresentAdapter) {
    // Refused until InitializeAdapter has run, so this line has to stay ahead of it.
    EXPECT_EQ(SetWzcMode(kAdapter, 1), kErrNoAdapter);
    installAllChips();
    ASSERT_EQ(InitializeAdapter(kAdapter, 1, 1), 0u);
    // Drops what the initialization recorded, so that the comparisons below see only the calls of
    // SetWzcMode.
    takeCalls();
    device_->calls.clear();
    EXPECT_EQ(SetWzcMode(kAdapter, 1), 0u);
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{"vdchip01 VenChangeConfig 3 88 " + std::string(kAdapter) + " 1 0"}));
    EXPECT_TRUE(device_->calls.empty());  // no device: nothing to reload

    writeMachine("");
    EXPECT_EQ(SetWzcMode(kAdapter, 0), 0u);
    // With the adapter now in the simulated hardware, the same call also reloads its driver.
    EXPECT_EQ(device_->calls, (std::vector<std::string>{"ReloadDriver " + std::string(kAdapter)}));
    device_->detailResult = 0xD0010001;
    // The device's own result is passed on unchanged, not mapped to one of the library's codes.
    EXPECT_EQ(SetWzcMode(kAdapter, 0), 0xD0010001u);
}

// Vendor 1 is recognized by its service being registered, running or not. The same service means
// nothing for vendor 2, and DisableVendorTool in the INI file overrides a tool that was found.
TEST_F(Wzc, VendorToolsAndSingleSignOn) {
    state().vendor = 1;
    EXPECT_EQ(CheckVendorInstall(0), 0u);
    svc::Manager manager;
    svc::Service service;
    ASSERT_EQ(svc::Manager::open(svc::Access::All, manager), platform::kErrorSuccess);
    ASSERT_EQ(manager.createService("S24EventMonitor", "/bin/true", service), platform::kErrorSuccess);
    EXPECT_EQ(CheckVendorInstall(0), 1u);
    state().vendor = 2;
    EXPECT_EQ(CheckVendorInstall(0), 0u);
    state().vendor = 1;
    writeIni("[WLAN]\nDisableVendorTool=1\n");
    EXPECT_EQ(CheckVendorInstall(0), 0u);

    EXPECT_EQ(IsSsoInstall(), 0u);
    common_->ssoState = 2;
    EXPECT_EQ(IsSsoInstall(), 1u);
    EXPECT_EQ(ChangeSso(1), 0u);  // no back-end
}

// gina() is the library Winlogon loads, chain() the one recorded to come after ours. Registration
// has to keep the two values consistent, so nearly every test checks both.
class LogonChain : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        ASSERT_EQ(Key::create(Hive::LocalMachine, kWinlogon, winlogon_), platform::kErrorSuccess);
        ASSERT_EQ(Key::create(Hive::LocalMachine, kProgram, program_), platform::kErrorSuccess);
    }
    static std::string text(const Key& key, const char* name) {
        std::string value;
        // Any failed read becomes "(none)", which keeps an absent value apart from one that is
        // present but empty.
        return key.readString(name, value) == platform::kErrorSuccess ? value : "(none)";
    }
    std::string gina() const { return text(winlogon_, "GinaDLL"); }
    std::string chain() const { return text(program_, "ChainGinaDLL"); }
    Key winlogon_, program_;
};

TEST_F(LogonChain, PutsOursInFrontOfAForeignLibrary) {
    ASSERT_EQ(winlogon_.setString("GinaDLL", "other.dll"), platform::kErrorSuccess);
    EXPECT_TRUE(RegisterGina(true, 0));
    EXPECT_EQ(gina(), "VdGinaEx.dll");
    EXPECT_EQ(chain(), "other.dll");
    // Again: ours is in front, and the foreign library behind it stays.
    EXPECT_TRUE(RegisterGina(true, 0));
    EXPECT_EQ(gina(), "VdGinaEx.dll");
    // Recording whatever is in front would now store VdGinaEx.dll as its own successor and lose
    // other.dll.
    EXPECT_EQ(chain(), "other.dll");
    // The vendor modes chain to the vendor's library.
    EXPECT_TRUE(RegisterGina(true, 1));
    // This overwrites other.dll, which is why the return to mode 0 further down finds nothing
    // foreign left to chain to.
    EXPECT_EQ(chain(), "IWPDGINA.dll");
    EXPECT_TRUE(RegisterGina(true, 2));
    EXPECT_EQ(chain(), "ATHGINA.dll");
    // Back in mode 0 with nothing foreign: no chain.
    EXPECT_TRUE(RegisterGina(true, 0));
    EXPECT_EQ(chain(), "(none)");
}

TEST_F(LogonChain, NamesAreStoredWithoutTheirNul) {
    // Returns the raw bytes as a string, so a stored terminator would count: "VdGinaEx.dll" would
    // come back with 13 characters instead of 12 and fail the comparison.
    const auto stored = [](const Key& key, const char* name) {
        uint32_t type = 0;
        std::vector<uint8_t> data;
        EXPECT_EQ(key.readValue(name, type, data), platform::kErrorSuccess) << name;
        EXPECT_EQ(type, platform::registry::REG_SZ) << name;
        return std::string(data.begin(), data.end());
    };
    ASSERT_EQ(winlogon_.setString("GinaDLL", "other.dll"), platform::kErrorSuccess);
    // The passes build on each other. Mode 0 has to come first, while other.dll is still the
    // library in front.
    for (const auto& [mode, chained] : {std::pair{0u, "other.dll"}, {1u, "IWPDGINA.dll"}, {2u, "ATHGINA.dll"}}) {
        EXPECT_TRUE(RegisterGina(true, mode));
        EXPECT_EQ(stored(winlogon_, "GinaDLL"), "VdGinaEx.dll") << mode;
        EXPECT_EQ(stored(program_, "ChainGinaDLL"), chained) << mode;
        // Read back as text, the names are whole.
        EXPECT_EQ(gina(), "VdGinaEx.dll");
        EXPECT_EQ(chain(), chained);
    }
}

TEST_F(LogonChain, OffRestoresOrRemoves) {
    EXPECT_TRUE(RegisterGina(true, 1));
    EXPECT_TRUE(RegisterGina(false, 1));
    // No OldGinaDLL was stored, so switching off deletes the value and leaves no empty name for
    // Winlogon.
    EXPECT_EQ(gina(), "(none)");
    EXPECT_EQ(chain(), "(none)");

    EXPECT_TRUE(RegisterGina(true, 1));
    // OldGinaDLL decides how switching off ends: its content goes back into GinaDLL, here
    // msgina.dll.
    ASSERT_EQ(program_.setString("OldGinaDLL", "msgina.dll"), platform::kErrorSuccess);
    EXPECT_TRUE(RegisterGina(false, 1));
    EXPECT_EQ(gina(), "msgina.dll");
    EXPECT_EQ(chain(), "(none)");

    // A library that someone else put in front since is not taken out.
    ASSERT_EQ(program_.deleteValue("OldGinaDLL"), platform::kErrorSuccess);
    ASSERT_EQ(winlogon_.setString("GinaDLL", "other.dll"), platform::kErrorSuccess);
    // Reports success although it changes nothing, because the library in front is not ours.
    EXPECT_TRUE(RegisterGina(false, 0));
    EXPECT_EQ(gina(), "other.dll");
}

TEST_F(LogonChain, SingleSignOnFollowsTheControlMode) {
    installAllChips();
    // The mode given here selects the chained library, the same ATHGINA.dll that RegisterGina
    // picks for mode 2. Without an initialized adapter ChangeSso returns 0.
    ASSERT_EQ(InitializeAdapter(kAdapter, 2, 2), 0u);
    EXPECT_EQ(ChangeSso(1), 1u);
    EXPECT_EQ(gina(), "VdGinaEx.dll");
    EXPECT_EQ(chain(), "ATHGINA.dll");
    EXPECT_EQ(ChangeSso(0), 1u);
    EXPECT_EQ(gina(), "(none)");
}

TEST_F(LogonChain, MissingKeysFail) {
    // Reopens the handle one level up, since deleteTree removes a key below the open one.
    ASSERT_EQ(Key::open(Hive::LocalMachine, "Software\\KORVINE\\Veradynite", Access::All, program_),
              platform::kErrorSuccess);
    ASSERT_EQ(program_.deleteTree("V2.0"), platform::kErrorSuccess);
    EXPECT_FALSE(RegisterGina(true, 0));
    // The failure leaves Winlogon untouched: ours is not put in front when its successor cannot be
    // recorded.
    EXPECT_EQ(gina(), "(none)");
}

}  // namespace
}  // namespace nettest
