// Program settings: Veradyn.ini with the host's integer rules, the offered control modes, and
// the per-user Window values with their encodings.
#include <climits>
#include <fstream>

#include <gtest/gtest.h>

#include "app/kit/app_settings.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "tests/support/machine.h"

namespace {

using namespace vdkit;
using platform::registry::Hive;
using platform::registry::Key;

class SettingsTest : public vdtest::MachineTest {
protected:
    // Writes the text as Veradyn.ini into the bin folder of the test machine and loads it from
    // there. A second call in the same test replaces the file.
    CAppSettings load(const std::string& text) {
        const std::filesystem::path folder = machine() / "bin";
        std::filesystem::create_directories(folder);
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before Load reads it. A named stream could still hold it in its buffer.
        std::ofstream(folder / "Veradyn.ini") << text;
        CAppSettings s;
        s.Load(folder);
        return s;
    }
};

// A folder that does not exist is no error: the path is still recorded and each value falls back
// to its default. The intervals are given in milliseconds though the file counts seconds.
TEST_F(SettingsTest, DefaultsWithoutTheFile) {
    CAppSettings s;
    s.Load(machine() / "nowhere");
    EXPECT_EQ(s.iniPath(), machine() / "nowhere" / "Veradyn.ini");
    EXPECT_EQ(s.signalLevel(), 0);
    EXPECT_EQ(s.refreshMs(), 2000);
    EXPECT_EQ(s.allRefreshMs(), 30000);
    EXPECT_EQ(s.disable5G(), 1u);
    EXPECT_EQ(s.fixedControlMode(), 0);
    EXPECT_EQ(s.maxItems(), 20u);
    EXPECT_EQ(s.connectTimeout(), 15u);

    // An empty folder leaves the bare file name, while Load without an argument looks beside the
    // program.
    CAppSettings bare;
    bare.Load({});
    EXPECT_EQ(bare.iniPath(), std::filesystem::path("Veradyn.ini"));

    CAppSettings beside;
    beside.Load();
    EXPECT_EQ(beside.iniPath(), platform::programFolder() / "Veradyn.ini");
}

// The section [display] and the key signallevel are written in lower case on purpose: names match
// without regard to case. Refresh=4 becomes 4000 ms.
TEST_F(SettingsTest, ReadsEveryKeyFromItsSection) {
    const CAppSettings s = load(
        "[display]\nsignallevel=1\nRefresh=4\nAllRefresh=60\n"
        "[WLAN]\nDisable5G=0\nFixedControlMode=1\n[Profile]\nMaxItems=5\n[Connect]\nConnectTimeout=40\n");
    EXPECT_EQ(s.signalLevel(), 1);
    EXPECT_EQ(s.refreshMs(), 4000);
    EXPECT_EQ(s.allRefreshMs(), 60000);
    EXPECT_EQ(s.disable5G(), 0u);
    EXPECT_EQ(s.fixedControlMode(), 1);
    EXPECT_EQ(s.maxItems(), 5u);
    EXPECT_EQ(s.connectTimeout(), 40u);
}

// The integer rules, shown on the link-check interval: no timer for 0 or less, a clamp where
// the milliseconds overflow.
struct IntervalCase {
    // The text is the whole line, not just the value, so a case can also leave out the equals
    // sign.
    const char* text;
    int32_t ms;
};
void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.text; }
// SettingsTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class IntervalRule : public SettingsTest, public testing::WithParamInterface<IntervalCase> {};
TEST_P(IntervalRule, GivesTheTimerInterval) {
    const CAppSettings s = load(std::string("[Display]\n") + GetParam().text + "\n");
    EXPECT_EQ(s.refreshMs(), GetParam().ms) << GetParam().text;
    EXPECT_EQ(s.allRefreshMs(), 30000) << "the other timer keeps its default";
}
// Reading stops at the first character that is no digit, so 12abc gives 12, and abc gives 0, which
// means no timer. A missing value is different: "Refresh=" and "Refresh" keep the default of 2000.
// 2147483 seconds still fit as 2147483000 ms, but 2147484 would pass INT_MAX, 2147483647, and is
// clamped to it.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntervalRule,
    testing::Values(IntervalCase{"Refresh=5", 5000}, IntervalCase{"Refresh=0", 0}, IntervalCase{"Refresh=-3", 0},
                    IntervalCase{"Refresh=abc", 0}, IntervalCase{"Refresh=12abc", 12000},
                    IntervalCase{"Refresh=+7", 7000}, IntervalCase{"Refresh= 9 ", 9000},
                    IntervalCase{"Refresh=\"6\"", 6000}, IntervalCase{"Refresh=", 2000}, IntervalCase{"Refresh", 2000},
                    IntervalCase{"Refresh=2147483", 2147483000}, IntervalCase{"Refresh=2147484", INT_MAX},
                    IntervalCase{"Refresh=4294967297", 1000},  // wraps to 1 in 32 bits, as the host reads it
                    IntervalCase{"Refresh=-2147483648", 0}));

// The equals sign decides: "Empty=" exists although nothing follows it, "Bare" does not.
TEST_F(SettingsTest, ProfileKeyExistsOnlyWithAValue) {
    const CAppSettings s = load("[CustomParam]\nEmpty=\nValue=3\nBare\n");
    EXPECT_TRUE(s.ProfileKeyExists("CustomParam", "Value"));
    EXPECT_TRUE(s.ProfileKeyExists("customparam", "EMPTY"));
    EXPECT_FALSE(s.ProfileKeyExists("CustomParam", "Bare"));
    EXPECT_FALSE(s.ProfileKeyExists("CustomParam", "Missing"));
    EXPECT_FALSE(s.ProfileKeyExists("Other", "Value"));
    EXPECT_EQ(s.ReadProfileInt("CustomParam", "Value", 9), 3);
    EXPECT_EQ(s.ReadProfileString("CustomParam", "Missing", "dflt"), "dflt");
}

struct ModeCase {
    // Any value but 0 counts as fixed, which the rows with -1 and 7 check.
    int32_t fixed;
    uint32_t current;
    bool wzcPlatform;
    uint32_t vendor, wzc;
};
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << "fixed " << c.fixed << ", current " << c.current << (c.wzcPlatform ? ", WZC platform" : "");
}
class ControlModeMatrix : public testing::TestWithParam<ModeCase> {};
TEST_P(ControlModeMatrix, OffersTheModes) {
    const ModeCase& c = GetParam();
    // The current mode is handed through unchanged, even 3, which stands for a mode that could not
    // be read.
    EXPECT_EQ(offerControlModes(c.fixed, c.current, c.wzcPlatform), (ControlModeOffer{c.vendor, c.wzc, c.current}));
}
// When not fixed, the WZC column follows the platform flag. When fixed, current 0 offers WZC and
// the others offer the vendor mode; current 0 without the WZC platform therefore offers neither.
INSTANTIATE_TEST_SUITE_P(Modes, ControlModeMatrix,
                         testing::Values(
                             // Not fixed: vendor always, WZC where the platform has it.
                             ModeCase{0, 0, true, 1, 1}, ModeCase{0, 1, true, 1, 1}, ModeCase{0, 2, false, 1, 0},
                             ModeCase{0, 3, true, 1, 1},
                             // Fixed: only the current mode.
                             ModeCase{1, 0, true, 0, 1}, ModeCase{1, 0, false, 0, 0}, ModeCase{1, 1, true, 1, 0},
                             ModeCase{1, 2, true, 1, 0}, ModeCase{1, 3, true, 1, 0},  // the mode could not be read
                             ModeCase{-1, 0, true, 0, 1}, ModeCase{7, 2, false, 1, 0}));

// The same rule through the loaded settings. Both results offer WZC, so this platform counts as
// one that has it.
TEST_F(SettingsTest, OfferFollowsTheFileOnThisPlatform) {
    EXPECT_EQ(load("[WLAN]\nFixedControlMode=1\n").offeredControlModes(0), (ControlModeOffer{0, 1, 0}));
    EXPECT_EQ(load("").offeredControlModes(2), (ControlModeOffer{1, 1, 2}));
}

// The window values live under the per-user settings key.
class WindowValues : public vdtest::MachineTest {
protected:
    // WriteSettingsDword does not create this key, so tests that store values have to make it
    // first.
    void createSettingsKey() {
        Key key;
        ASSERT_EQ(Key::create(Hive::CurrentUser, kSettingsKeyPath, key), platform::kErrorSuccess);
    }
};

TEST_F(WindowValues, WithoutTheSettingsKeyReadsDefaultsAndWritesNothing) {
    EXPECT_EQ(CAppSettings::ReadSettingsDword("Window", "Show", kDefaultShow), kDefaultShow);
    EXPECT_FALSE(CAppSettings::WriteSettingsDword("Window", "Show", 0));
    Key key;
    // The failed open shows that the refused write left no key behind.
    EXPECT_NE(Key::open(Hive::CurrentUser, kSettingsKeyPath, platform::registry::Access::Read, key),
              platform::kErrorSuccess);
}

TEST_F(WindowValues, PositionWithANegativeCoordinateRoundTrips) {
    createSettingsKey();
    // The low word holds x and the high word y, both as signed 16 bits: -8 becomes 0xFFF8 and 20
    // becomes 0x0014. Without sign extension on the way back, x would read as 65528.
    const uint32_t stored = packWindowPoint({-8, 20});
    EXPECT_EQ(stored, 0x0014FFF8u);
    ASSERT_TRUE(CAppSettings::WriteSettingsDword("Window", "Position", stored));
    const WindowPoint back = unpackWindowPoint(CAppSettings::ReadSettingsDword("Window", "Position", 0));
    EXPECT_EQ(back, (WindowPoint{-8, 20}));
    EXPECT_EQ(unpackWindowPoint(0xFFF6FFFF), (WindowPoint{-1, -10}));
    // The two ends of the 16-bit range: 0x8000 in the low word is -32768, 0x7FFF in the high word
    // is 32767.
    EXPECT_EQ(unpackWindowPoint(0x7FFF8000), (WindowPoint{-32768, 32767}));
    EXPECT_EQ(unpackWindowPoint(0), (WindowPoint{0, 0}));
}

TEST_F(WindowValues, ReadsFourBytesOfAnyTypeAndDefaultsOtherwise) {
    createSettingsKey();
    EXPECT_EQ(CAppSettings::ReadSettingsDword("Window", "Show", kDefaultShow), 0x80000003u);
    Key window;
    ASSERT_EQ(Key::create(Hive::CurrentUser, std::string(kSettingsKeyPath) + "\\Window", window),
              platform::kErrorSuccess);
    // Little-endian bytes, read as 0x80000010. The registry type is REG_BINARY, so the length of
    // four decides and not the type.
    const uint8_t four[] = {0x10, 0, 0, 0x80};
    ASSERT_EQ(window.setValue("Show", platform::registry::REG_BINARY, four), platform::kErrorSuccess);
    EXPECT_EQ(CAppSettings::ReadSettingsDword("Window", "Show", kDefaultShow), 0x80000010u);
    // Two bytes are no DWORD, so the default width of 200 is returned and not a partly filled
    // number.
    const uint8_t two[] = {1, 2};
    ASSERT_EQ(window.setValue("Detail", platform::registry::REG_BINARY, two), platform::kErrorSuccess);
    EXPECT_EQ(CAppSettings::ReadSettingsDword("Window", "Detail", kDefaultDetailWidth), 200u);
    // A subkey is created on first use.
    ASSERT_TRUE(CAppSettings::WriteSettingsDword("Window\\Rebar", "State", 2 | kRebarLocked));
    // The lock flag sits at 0x10000, above the state value 2, so both share one DWORD.
    EXPECT_EQ(CAppSettings::ReadSettingsDword("Window\\Rebar", "State", 0), 0x10002u);
}

TEST(ShowBits, HaveTheirPlaces) {
    // The three flags add up to 0x80000003, the default that the tests above read back.
    EXPECT_EQ(kDefaultShow, kShowListMode | kShowButtonBar | kShowInfoPanel);
    struct Bit {
        uint32_t flag, value;
    };
    for (const Bit b :
         {Bit{kShowListMode, 0x80000000}, Bit{kShowMaximized, 0x10}, Bit{kShowNoStatusBar, 0x8},
          Bit{kShowNoToolbar, 0x4}, Bit{kShowNoFirstProfile, 0x20}, Bit{kShowButtonBar, 0x1}, Bit{kShowInfoPanel, 0x2}})
        EXPECT_EQ(b.flag, b.value);
}

TEST(RebarBands, KeepWidthRowAndId) {
    struct Case {
        RebarBand band;
        uint32_t stored;
    };
    // The id is in the high word and the width in the low word. The row flag is stored as the sign
    // of the width: 120 with the flag becomes -120, which is 0xFF88. A band of width 0 is tested
    // without the flag, since zero has no sign to carry it.
    for (const Case& c : {Case{{0xE800, 300, false}, 0xE800012Cu}, Case{{0xE801, 120, true}, 0xE801FF88u},
                          Case{{1, 0, false}, 0x00010000u}}) {
        EXPECT_EQ(packRebarBand(c.band), c.stored);
        EXPECT_EQ(unpackRebarBand(c.stored), c.band);
    }
}

}  // namespace
