// Driver parameters described in Veradyn.ini: loading the descriptions and current values, the
// four editors' checks, what Apply writes, and the page's order of applying.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/dialogs/adapter_params.h"
#include "app/kit/app_settings.h"
#include "common/log_file.h"
#include "tests/dialogs/dialog_fakes.h"
#include "tests/support/machine.h"

using namespace vddialogs;

namespace {

// The adapter's class key as a map; names in failing make the key unreadable for them.
struct ScriptedParamApi final : IAdapterParamApi {
    // A value's type number and its raw bytes. The helpers below store numbers as type 4 with four
    // bytes and texts as type 1 without a terminating zero.
    struct Stored {
        uint32_t type;
        std::vector<uint8_t> bytes;
    };
    // A name in failing returns 2 and leaves size and buffer alone. A name that is absent, or
    // whose value is larger than the buffer, returns 0 with size 0 and a zero first byte, so the
    // loader must tell "no value" from the size and not from the result. The buffer needs room for
    // at least one byte.
    uint32_t GetAdapterParam(const char* name, uint32_t* size, void* buffer) override {
        if (failing.count(name)) return 2;
        const auto it = values.find(name);
        if (it == values.end() || it->second.bytes.size() > *size) {
            *size = 0;
            static_cast<uint8_t*>(buffer)[0] = 0;
            return 0;
        }
        std::memcpy(buffer, it->second.bytes.data(), it->second.bytes.size());
        *size = uint32_t(it->second.bytes.size());
        return 0;
    }
    // A refused write returns before the map and the write log change, so a test can check that
    // the old value survived.
    uint32_t SetAdapterParam(const char* name, uint32_t type, uint32_t size, const void* data) override {
        if (refuseWrites) return 0xD0020002;
        const auto* p = static_cast<const uint8_t*>(data);
        values[name] = {type, std::vector<uint8_t>(p, p + size)};
        // The log keeps order and repeats, which the map cannot show; the tests on the order of
        // applying compare it.
        writes.push_back(name);
        return 0;
    }
    void number(const std::string& name, uint32_t n) {
        // The bytes are in the machine's own order, and numberOf copies them back the same way.
        values[name] = {4, std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&n), reinterpret_cast<uint8_t*>(&n) + 4)};
    }
    void text(const std::string& name, const std::string& t) { values[name] = {1, {t.begin(), t.end()}}; }
    // The name must have a value of at least four bytes; at() throws for a name that was never
    // stored.
    uint32_t numberOf(const std::string& name) const {
        uint32_t n = 0;
        std::memcpy(&n, values.at(name).bytes.data(), 4);
        return n;
    }
    std::string textOf(const std::string& name) const {
        const auto& b = values.at(name).bytes;
        return std::string(b.begin(), b.end());
    }
    std::map<std::string, Stored> values;
    std::set<std::string> failing;
    std::vector<std::string> writes;
    bool refuseWrites = false;
};

// Tests write an ini text, put driver values into api, load descriptions and then work on an
// editor. Since only() reads the current values at the time of the call, api has to be filled
// before it.
class ParamTest : public vdtest::MachineTest {
protected:
    // The file holds the Intel vendor's list and the given parameter sections.
    void ini(const std::string& text) {
        // The stream is a temporary, so the file is complete and closed before the settings are
        // loaded from it.
        std::ofstream(machine() / "Veradyn.ini") << text;
        settings.Load(machine());
    }
    // The one parameter of the file; earlier loads stay alive for the editors made on them.
    CParamDesc& only() {
        // Vendor number 1 stands for the Intel section. Growing the outer vector moves only the
        // pointers, so references returned by earlier calls stay valid.
        loads.push_back(LoadParamDescs(settings, api, log, 1));
        EXPECT_EQ(loads.back().size(), 1u);
        // A failed expectation above does not stop the test, so at() is used: it throws on an
        // empty list.
        return *loads.back().at(0);
    }
    bool validate(const CParamEditor& editor, QString* message = nullptr) {
        return editor.Validate(rig.strings, message);
    }

    vdkit::CAppSettings settings;
    ScriptedParamApi api;
    CLogFile log;
    vdtest::SecurityRig rig;
    // Declared after api, log and rig because members are initialised in declaration order and
    // this one is built from them.
    ParamEnv env{api, log, rig.strings, rig.box};
    std::vector<std::unique_ptr<CParamDesc>> descs;
    std::vector<std::vector<std::unique_ptr<CParamDesc>>> loads;
};

// Common start of a file with one parameter named P; a test appends the [P] section with its keys.
constexpr const char* kOneParam = "[CustomParam]\nIntel=1\n[Intel]\nParamDesc1=P\n";

TEST_F(ParamTest, VendorListDecidesWhatLoads) {
    // No key for the vendor: nothing is offered.
    ini("[CustomParam]\nAtheros=1\n[Atheros]\nParamDesc1=P\n[P]\ntype=2\nValuetype=1\n");
    CAdapterParamModel model;
    // Vendor 1 looks for Intel and finds no key, while vendor 2 finds Atheros in the same file.
    // Load's result says whether there is anything to show.
    EXPECT_FALSE(model.Load(settings, api, log, 1));
    EXPECT_TRUE(model.Load(settings, api, log, 2));
    EXPECT_STREQ(paramVendorName(7), "UNKNOWN");

    // Unknown types and value types, and a failed read without a default, are left out.
    ini("[CustomParam]\nIntel=5\n[Intel]\nParamDesc1=Bad\nParamDesc2=BadValue\nParamDesc3=Good\nParamDesc4=Unread\n"
        "ParamDesc5=UnreadDefault\n[Bad]\ntype=9\n[BadValue]\ntype=2\nValuetype=3\n[Good]\ntype=2\nValuetype=1\n"
        "[Unread]\ntype=1\nValuetype=4\n[UnreadDefault]\ntype=1\nValuetype=4\ndefault=7\n");
    // Both names fail to read, but only UnreadDefault has a default to fall back on. Of the five
    // listed, Good and UnreadDefault remain and close up, so the fifth entry ends at index 1.
    api.failing = {"Unread", "UnreadDefault"};
    descs = LoadParamDescs(settings, api, log, 1);
    ASSERT_EQ(descs.size(), 2u);
    EXPECT_EQ(descs[0]->section, "Good");
    EXPECT_EQ(descs[1]->section, "UnreadDefault");
    EXPECT_EQ(descs[1]->value.GetInt(), 7);
}

TEST_F(ParamTest, ChoicesTakeValueAndTextOrTheirNumber) {
    // A comma splits a choice into value and text, so "54,54 Mbps" gives value 54. "Auto" has no
    // comma and takes its position, 1, as its value.
    ini(std::string(kOneParam) +
        "[P]\ntype=3\nValuetype=4\nenumcount=3\nenum1=Auto\nenum2=54,54 Mbps\nenum3=11,11 Mbps\n");
    const CParamDesc& d = only();
    EXPECT_EQ(d.choices, (std::vector<ParamChoice>{{"1", "Auto"}, {"54", "54 Mbps"}, {"11", "11 Mbps"}}));

    // A missing choice drops the parameter.
    ini(std::string(kOneParam) + "[P]\ntype=3\nValuetype=4\nenumcount=3\nenum1=Auto\nenum3=11,11 Mbps\n");
    EXPECT_TRUE(LoadParamDescs(settings, api, log, 1).empty());
}

TEST_F(ParamTest, ComboSelectsTheStoredChoiceAndWritesItsValue) {
    ini(std::string(kOneParam) +
        "[P]\ntype=3\nValuetype=4\ndefault=1\nenumcount=3\nenum1=Auto\nenum2=54,54 Mbps\nenum3=11,11 Mbps\n");
    // The stored 54 is matched against the choices' values, not their positions, and selects index
    // 1. The default of 1 is matched the same way and finds "Auto" at index 0.
    api.number("P", 54);
    CParamDesc& d = only();
    CParamComboEditor editor(d);
    editor.Init();
    EXPECT_EQ(editor.Selection(), 1);
    EXPECT_EQ(editor.DefaultChoice(), 0);
    EXPECT_FALSE(editor.IsChanged());
    editor.Select(2);
    EXPECT_TRUE(editor.IsChanged());
    // Index 2 stands for value 11, and that is what gets written. A successful store also makes it
    // the new baseline, so the editor no longer counts as changed.
    ASSERT_TRUE(editor.ValidateAndStore(env));
    EXPECT_EQ(api.numberOf("P"), 11u);
    EXPECT_FALSE(editor.IsChanged());

    // With no selection there is no value to write, so validation fails. The test strings show a
    // message as "#" and its number.
    editor.Select(-1);
    QString message;
    EXPECT_FALSE(validate(editor, &message));
    EXPECT_EQ(message, "#3125");
}

TEST_F(ParamTest, SliderRoundTripAndDefaultOutsideTheRange) {
    // The default of -1 lies outside 0 to 100, so no slider position can show it; that is why this
    // slider has a separate default check.
    ini(std::string(kOneParam) + "[P]\ntype=4\nValuetype=4\nmin=0\nmax=100\nstep=10\ndefault=-1\n");
    api.number("P", 50);
    CParamDesc& d = only();
    CParamSliderEditor slider(d);
    slider.Init();
    EXPECT_TRUE(slider.HasDefaultCheck());
    EXPECT_FALSE(slider.DefaultChecked());
    // Positions count steps from the minimum: (50 - 0) / 10 = 5, and back again 0 + 5 * 10 = 50.
    EXPECT_EQ(slider.Position(), 5);
    EXPECT_EQ(slider.GetText(), "50");
    EXPECT_FALSE(slider.IsChanged());

    // The driver's -1 is the default: the check is set, and it reads back as unchanged.
    api.number("P", 0xFFFFFFFF);
    CParamDesc& automatic = only();
    CParamSliderEditor checked(automatic);
    checked.Init();
    EXPECT_TRUE(checked.DefaultChecked());
    EXPECT_EQ(checked.GetText(), "-1");
    EXPECT_FALSE(checked.IsChanged());
    // While the check is set the text is the default, so it is cleared before the position is
    // chosen. Position 3 then gives 0 + 3 * 10 = 30.
    checked.SetDefaultChecked(false);
    checked.SetPosition(3);
    ASSERT_TRUE(checked.ValidateAndStore(env));
    EXPECT_EQ(api.numberOf("P"), 30u);

    // A value outside the range starts from the default.
    api.number("P", 400);
    // 400 is above the maximum of 100 and is replaced while loading, before an editor exists.
    EXPECT_EQ(only().value.GetInt(), -1);
}

TEST_F(ParamTest, SliderRangesUseWideArithmetic) {
    // Without min and max the range is that of a signed 32-bit number, and a step of 0 counts as
    // 1. The last position is 2147483647 - (-2147483648) = 4294967295, which does not fit in 32
    // signed bits, so positions need a wider type.
    ini(std::string(kOneParam) + "[P]\ntype=4\nValuetype=4\nstep=0\n");
    api.number("P", 0x7FFFFFFF);
    CParamDesc& d = only();
    EXPECT_EQ(d.LastPosition(), 4294967295LL);
    CParamSliderEditor slider(d);
    slider.Init();
    EXPECT_EQ(slider.Position(), 4294967295LL);
    EXPECT_EQ(slider.GetText(), "2147483647");
    EXPECT_FALSE(slider.IsChanged());
}

// One row of the table below. The label becomes part of the test's name, so it may hold only
// letters, digits and underscores and must not repeat.
struct EditCase {
    const char* label;
    const char* section;  // keys after type=1
    const char* text;
    uint32_t message;  // 0: valid
    uint32_t written;  // the number written when valid
};

class EditValidate : public ParamTest, public testing::WithParamInterface<EditCase> {};

TEST_P(EditValidate, ChecksAndWrites) {
    const EditCase& c = GetParam();
    // The row's keys continue the [P] section, so they must not open a new section.
    ini(std::string(kOneParam) + "[P]\ntype=1\nValuetype=4\n" + c.section);
    api.number("P", 5);
    CParamDesc& d = only();
    CParamEditEditor editor(d);
    editor.Init();
    editor.SetText(c.text);
    QString message;
    const bool valid = validate(editor, &message);
    EXPECT_EQ(valid, c.message == 0);
    if (!valid) {
        // Only the start is compared, because a message may carry more text after its number.
        EXPECT_TRUE(message.startsWith(QStringLiteral("#%1").arg(c.message))) << message.toStdString();
        // Storing runs the same check again, and nothing may reach the driver when it fails.
        EXPECT_FALSE(editor.ValidateAndStore(env));
        EXPECT_TRUE(api.writes.empty());
        return;
    }
    ASSERT_TRUE(editor.ValidateAndStore(env));
    EXPECT_EQ(api.numberOf("P"), c.written);
    EXPECT_FALSE(editor.IsChanged());
}

// 3120 reports text that is no decimal number, 3121 text that is no hexadecimal one and 3122 a
// number out of range. Base 16 takes digits with or without 0x: 1a is 26, while 0x100 is 256 and
// passes the limit of 255. A valid -1 is written as its 32-bit pattern, 0xFFFFFFFF. A lone minus
// sign has no digits and is refused.
INSTANTIATE_TEST_SUITE_P(Table, EditValidate,
                         testing::Values(EditCase{"letter_in_decimal", "max=255\n", "1a", 3120, 0},
                                         EditCase{"decimal", "max=255\n", "200", 0, 200},
                                         EditCase{"above_max", "max=255\n", "300", 3122, 0},
                                         EditCase{"negative_in_range", "min=-5\nmax=5\n", "-1", 0, 0xFFFFFFFF},
                                         EditCase{"below_min", "min=-5\nmax=5\n", "-6", 3122, 0},
                                         EditCase{"hex_with_prefix", "base=16\nmax=255\n", "0x1A", 0, 26},
                                         EditCase{"hex_without_prefix", "base=16\nmax=255\n", "1a", 0, 26},
                                         EditCase{"not_hex", "base=16\nmax=255\n", "0x1G", 3121, 0},
                                         EditCase{"hex_above_max", "base=16\nmax=255\n", "0x100", 3122, 0},
                                         EditCase{"empty_is_no_number", "max=255\n", "-", 3120, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ParamTest, HexEditShowsAndComparesInItsBase) {
    ini(std::string(kOneParam) + "[P]\ntype=1\nValuetype=4\nbase=16\nmax=255\n");
    api.number("P", 26);
    CParamDesc& d = only();
    CParamEditEditor editor(d);
    editor.Init();
    EXPECT_EQ(editor.GetText(), "0x1A");
    // Without its prefix the text differs from the 0x1A on show but still means 26, so the
    // comparison is of numbers and not of characters.
    editor.SetText("1A");
    EXPECT_FALSE(editor.IsChanged());
    // One step up from 26 is 27, and the prefix returns because the text is formatted anew.
    editor.Spin(+1);
    EXPECT_EQ(editor.GetText(), "0x1B");
}

TEST_F(ParamTest, StringValuesReadCheckedAndWritten) {
    // LimitText=4 is inclusive: "wxyz" with four characters passes and "hello" with five gives
    // 3123.
    ini(std::string(kOneParam) + "[P]\ntype=2\nValuetype=1\nLimitText=4\n");
    api.text("P", "abcd");
    CParamDesc& d = only();
    EXPECT_EQ(d.value.GetText(), "abcd");
    CParamEditEditor editor(d);
    editor.Init();
    EXPECT_FALSE(editor.HasSpin());
    editor.SetText("hello");
    QString message;
    EXPECT_FALSE(validate(editor, &message));
    EXPECT_EQ(message, "#3123");
    editor.SetText("wxyz");
    ASSERT_TRUE(editor.ValidateAndStore(env));
    EXPECT_EQ(api.textOf("P"), "wxyz");
    // The value type of the description, 1, is passed on as the type of the stored value.
    EXPECT_EQ(api.values.at("P").type, 1u);

    // A failed write keeps the editor changed.
    api.refuseWrites = true;
    // "ab" passes the checks, so only the refused write can make the store fail. The baseline must
    // not move then, or the unsaved text would look saved.
    editor.SetText("ab");
    EXPECT_FALSE(editor.ValidateAndStore(env));
    EXPECT_TRUE(editor.IsChanged());
}

// Choice n belongs to SubParam n: Fixed to Channel and Auto to Power. UnSelect is the stored
// number that marks a sub-parameter as not in use, here 0 for both. Mode has no stored value of
// its own, so its choice is worked out from the other two; its default of 2 means Auto, index 1.
constexpr const char* kSubParams =
    "[CustomParam]\nIntel=1\n[Intel]\nParamDesc1=Mode\n"
    "[Mode]\ntype=5\nValuetype=0\ndefault=2\nenumcount=2\nenum1=Fixed\nenum2=Auto\nSubParam1=Channel\nSubParam2=Power\n"
    "[Channel]\ntype=1\nValuetype=4\nmin=1\nmax=14\nUnSelect=0\ndefault=6\n"
    "[Power]\ntype=4\nValuetype=4\nmin=0\nmax=100\nstep=10\nUnSelect=0\ndefault=50\n";

TEST_F(ParamTest, SubParametersDecideTheChoice) {
    ini(kSubParams);
    // Only the channel is set: the fixed choice.
    api.number("Channel", 11);
    api.number("Power", 0);
    CParamDesc& d = only();
    CParamSubComboEditor editor(d);
    editor.Init();
    // Channel holds 11 and Power its unselected 0, so exactly one is in use and its choice, index
    // 0, is selected.
    EXPECT_EQ(editor.Selection(), 0);
    EXPECT_EQ(editor.Shown(), &editor.Sub(0));
    EXPECT_FALSE(editor.IsChanged());

    // Both set: a conflict; the list keeps the parameter's own value, its default.
    api.number("Power", 30);
    CParamDesc& both = only();
    CParamSubComboEditor conflict(both);
    conflict.Init();
    EXPECT_EQ(conflict.Selection(), 1);

    // Neither set: the default picks the choice; the channel at 0 is no channel, so it starts at 6.
    api.number("Channel", 0);
    api.number("Power", 0);
    CParamDesc& none = only();
    CParamSubComboEditor fallback(none);
    fallback.Init();
    EXPECT_EQ(fallback.Selection(), 1);
    // 0 lies outside the channel's range of 1 to 14 and cannot be offered for editing, so the
    // channel's own default appears.
    EXPECT_EQ(fallback.Sub(0).GetText(), "6");
}

TEST_F(ParamTest, SubListStoreWritesUnselectedValuesOfTheOthers) {
    ini(kSubParams);
    api.number("Channel", 11);
    api.number("Power", 0);
    CParamDesc& d = only();
    CParamSubComboEditor editor(d);
    editor.Init();
    // Selecting Auto makes Power the one in use. Storing then has to put 0 into Channel, or the
    // next load would find both set and report a conflict.
    editor.Select(1);
    editor.Sub(1).SetText("70");
    ASSERT_TRUE(editor.IsChanged());
    ASSERT_TRUE(editor.ValidateAndStore(env));
    EXPECT_EQ(api.numberOf("Channel"), 0u);
    EXPECT_EQ(api.numberOf("Power"), 70u);
    EXPECT_EQ(api.writes, (std::vector<std::string>{"Channel", "Power"}));  // Mode has no value of its own
}

TEST_F(ParamTest, SubParameterNamingAListIsLeftOut) {
    // Loop is a list that names itself as its sub-parameter. Lists are not accepted in that place,
    // which keeps loading from recursing without end, and a list without its sub-parameter is
    // dropped whole.
    ini("[CustomParam]\nIntel=1\n[Intel]\nParamDesc1=Loop\n"
        "[Loop]\ntype=5\nValuetype=0\nenumcount=1\nenum1=Again\nSubParam1=Loop\n");
    EXPECT_TRUE(LoadParamDescs(settings, api, log, 1).empty());
}

TEST_F(ParamTest, PageAppliesShownFirstAndStopsAtAFailure) {
    ini("[CustomParam]\nIntel=3\n[Intel]\nParamDesc1=A\nParamDesc2=B\nParamDesc3=C\n"
        "[A]\ntype=1\nValuetype=4\nmax=10\ndefault=1\nhelp=first<br>line\n[B]\ntype=1\nValuetype=4\nmax=10\n"
        "[C]\ntype=1\nValuetype=4\nmax=10\ndefault=3\n");
    CAdapterParamModel model;
    ASSERT_TRUE(model.Load(settings, api, log, 1));
    EXPECT_EQ(model.Shown(), 0);
    // A <br> in the ini's help text becomes a line break.
    EXPECT_EQ(model.ShownHelp(), "first\nline");
    EXPECT_FALSE(model.DefaultOffered());  // B has none
    EXPECT_FALSE(model.IsModified());

    // The casts hold because all three sections have type=1, which makes edit editors; another
    // type in the ini text needs another cast.
    static_cast<CParamEditEditor&>(model.Editor(0)).SetText("2");
    static_cast<CParamEditEditor&>(model.Editor(1)).SetText("99");
    static_cast<CParamEditEditor&>(model.Editor(2)).SetText("4");
    // C is now on show, so Apply takes C first and then the others in list order: C and A are
    // written, B fails with 99 above its maximum of 10. The page turns to B, whose message is the
    // only one shown. What was written before the failure stays written.
    model.Show(2);
    EXPECT_TRUE(model.IsModified());
    EXPECT_FALSE(model.Apply(env));
    EXPECT_EQ(api.writes, (std::vector<std::string>{"C", "A"}));
    EXPECT_EQ(model.Shown(), 1);
    EXPECT_EQ(rig.box.ids, std::vector<uint32_t>{3122});
}

}  // namespace
