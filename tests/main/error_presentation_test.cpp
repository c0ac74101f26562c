// Statuses as texts, and the check-function dialogue with scripted answers.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main/log_text.h"
#include "tests/main/model_fakes.h"
#include "tests/support/machine.h"

namespace {

using vdmain::mb::kIdNo;
using vdmain::mb::kIdYes;

// Fixture for the texts alone: a presenter over a string table, a scripted message box and a log,
// with no model behind it. Members are built in the order they are declared, so presenter_ has to
// stay last, after the three objects it is constructed with.
class ErrorTexts : public testing::Test {
protected:
    ErrorTexts() {
        // The ids follow from the status: 10000 + (group - 1) * 100 + number. 0xD0050002 has group
        // 5 and number 2, which gives 10402; 0xD0090003 gives 10803. 2564 is outside that scheme:
        // it is the program's own message, with a place for the number.
        strings_.table = {{10009, "Functions off."}, {10402, "WZC does not run."},     {10803, "No service manager."},
                          {10006, "Not linked."},    {10403, "WZC does not control."}, {2564, "SSID read failed %1"}};
    }
    maintest::TableStrings strings_;
    maintest::ScriptedBox box_;
    CLogFile log_;
    vdmain::CErrorPresenter presenter_{strings_, box_, log_};
};

TEST_F(ErrorTexts, StatusToText) {
    // The first three rows find a string; the others must give an empty text and not a fallback.
    // The group 0 and group 10 rows lie just outside the groups that are used here, so they pin
    // both ends of the range.
    const std::pair<uint32_t, const char*> cases[] = {
        {0xD0010009, "Functions off."},
        {0xD0050002, "WZC does not run."},
        {0xD0090003, "No service manager."},
        {0xD0010007, ""},  // in the scheme, no string
        {0x00000005, ""},  // a system error
        {0xD0000001, ""},  // group 0
        {0xD00A0001, ""},  // group 10
        {0xC0010009, ""},  // top bits not 0xD
        {0, ""},
    };
    for (const auto& [status, text] : cases) EXPECT_EQ(presenter_.ErrorCodeToText(status), text) << std::hex << status;
}

TEST_F(ErrorTexts, FormattedMessage) {
    struct Case {
        uint32_t status, id;
        bool detail;
        const char* text;
    };
    // The number put in for %1 is the low half of the status in decimal, and the suffix is the
    // whole status in hex, with at least four digits: 5 gives 5(0x0005). Status 0 gets no suffix.
    // The last row shows that the suffix is appended to the text and not part of %1, because it
    // appears even when there is no text to hold a number.
    const Case cases[] = {
        {0xD0010006, 2564, true, "SSID read failed 6(0xd0010006)\n\nNot linked."},
        {0xD0010006, 2564, false, "SSID read failed 6(0xd0010006)"},
        {0, 2564, true, "SSID read failed 0"},
        {5, 2564, true, "SSID read failed 5(0x0005)"},               // a system error: suffix, no detail
        {0xD0010007, 2564, true, "SSID read failed 7(0xd0010007)"},  // no string for the status
        {0xD0010006, 7777, true, "(0xd0010006)\n\nNot linked."},     // the program's message is missing
    };
    for (const Case& c : cases) EXPECT_EQ(presenter_.FormatErrorMessage(c.status, c.id, c.detail), c.text) << c.text;
}

TEST_F(ErrorTexts, AnArgumentIsPutInOnce) {
    // The argument itself contains %2. If the result were scanned again, that part could be taken
    // for a second place; the expected text keeps it, and also keeps the format's own %2, for
    // which no argument was given.
    strings_.table[1] = "%1 and %2";
    EXPECT_EQ(vdmain::formatText(strings_.text(1), "a%2b"), "a%2b and %2");
    EXPECT_EQ(vdmain::formatText("no place", "x"), "no place");
}

TEST(LogText, OutsideTextCannotEndALine) {
    // Control bytes become \x and two hex digits, so a line break in a network name cannot start a
    // second log entry. The backslash is doubled, which keeps a literal \x0d in the input distinct
    // from an escaped carriage return. The nul row gives its length of 6, since a plain literal
    // would end at the nul.
    const std::pair<std::string, std::string> cases[] = {
        {"Harbour", "Harbour"},
        {"evil\r\nE,2026/01/01 00:00:00.000,forged", "evil\\x0d\\x0aE,2026/01/01 00:00:00.000,forged"},
        {"tab\tand\\slash", "tab\\x09and\\\\slash"},
        {std::string("nul\0in", 6), "nul\\x00in"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},  // UTF-8 stays as it is
    };
    for (const auto& [raw, logged] : cases) EXPECT_EQ(vdmain::logText(raw), logged) << logged;
}

class CheckFunction : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        rig_.strings.table = {{10009, "Off."},           {10402, "Not running."}, {10403, "Not controlling."},
                              {1998, "Let WZC: %1?"},    {1999, "Start: %1?"},    {2592, "Change the switch?"},
                              {2632, "It did not help."}};
        rig_.api.controlMode = 0;
        rig_.start();
        // Starting the model may call the API too. Those calls are dropped so that the tests can
        // compare the whole list, or an index such as calls[1], counting from the first check.
        rig_.api.calls.clear();
    }
    std::vector<QString> texts() const {
        std::vector<QString> out;
        for (const auto& shown : rig_.box.shown) out.push_back(shown.first);
        return out;
    }
    maintest::ModelRig rig_;
};

using Texts = std::vector<QString>;

TEST_F(CheckFunction, PassesWithoutAQuestion) {
    EXPECT_EQ(rig_.model.CheckFunctionDialog(), 0u);
    EXPECT_EQ(rig_.api.calls, (std::vector<std::string>{"CheckFunction 0"}));
    EXPECT_TRUE(rig_.box.shown.empty());
}

// For the two WZC statuses the status text fills %1 of the question. For the switched-off status
// it comes first, then a blank line, then the question.
TEST_F(CheckFunction, DeclinedRemediesReturnTheStatus) {
    struct Case {
        uint32_t status;
        QString question;
    };
    const Case cases[] = {{vdlan::kErrWzcNotControlling, "Let WZC: Not controlling.?"},
                          {vdlan::kErrWzcNotRunning, "Start: Not running.?"},
                          {vdlan::kErrSwitchedOff, "Off.\n\nChange the switch?"}};
    for (const Case& c : cases) {
        // The rig is shared by all passes, so the recorded boxes and calls must be emptied or the
        // counts below would add up.
        rig_.box.shown.clear();
        rig_.api.calls.clear();
        rig_.api.checks = {c.status};
        rig_.box.answers = {kIdNo};
        EXPECT_EQ(rig_.model.CheckFunctionDialog(), c.status);
        EXPECT_EQ(texts(), Texts{c.question});
        EXPECT_EQ(rig_.box.shown[0].second, vdmain::mb::kYesNo | vdmain::mb::kIconQuestion);
        EXPECT_EQ(rig_.api.calls.size(), 1u);  // only the check: no remedy ran
    }
}

TEST_F(CheckFunction, RemedyThatHelps) {
    rig_.api.checks = {vdlan::kErrWzcNotRunning, 0};
    rig_.box.answers = {kIdYes};
    // The clock may have advanced during start, so the wait is measured as a difference. The
    // remedy is followed by a wait of 1000 before the second check, and both checks get the
    // caller's argument 1.
    const uint64_t before = clock_.slept();
    EXPECT_EQ(rig_.model.CheckFunctionDialog(1), 0u);
    EXPECT_EQ(rig_.api.calls, (std::vector<std::string>{"CheckFunction 1", "StartWzc", "CheckFunction 1"}));
    EXPECT_EQ(clock_.slept() - before, 1000u);
}

TEST_F(CheckFunction, SameStatusTwiceEndsWithTheMessage) {
    // The remedy ran but the second check gives the same status, so the dialogue closes with text
    // 2632 and does not ask again.
    rig_.api.checks = {vdlan::kErrWzcNotRunning, vdlan::kErrWzcNotRunning};
    rig_.box.answers = {kIdYes};
    EXPECT_EQ(rig_.model.CheckFunctionDialog(), vdlan::kErrWzcNotRunning);
    EXPECT_EQ(texts(), (Texts{"Start: Not running.?", "It did not help."}));
}

TEST_F(CheckFunction, NotAnAdministratorIsOnlyTold) {
    rig_.api.administrator = 0;
    for (uint32_t status : {vdlan::kErrWzcNotRunning, vdlan::kErrSwitchedOff}) {
        rig_.box.shown.clear();
        rig_.api.calls.clear();
        rig_.api.checks = {status};
        EXPECT_EQ(rig_.model.CheckFunctionDialog(), status);
        ASSERT_EQ(rig_.box.shown.size(), 1u);
        EXPECT_EQ(rig_.box.shown[0].second, vdmain::mb::kOk);
        EXPECT_EQ(rig_.api.calls.size(), 1u);
    }
    // The box still holds the last pass, the switched-off status: its text stands alone, without
    // the question that an administrator would get.
    EXPECT_EQ(rig_.box.shown[0].first, "Off.");
}

// Each remedy is offered once per call: two statuses that take turns cannot keep it asking.
TEST_F(CheckFunction, AlternatingStatusesEnd) {
    // Twenty statuses and twenty yes answers are enough for a dialogue that kept asking. The run
    // ends at the third check: NotControlling is asked about, then NotRunning, then NotControlling
    // comes back with its remedy already used and is returned.
    for (int i = 0; i < 10; ++i) {
        rig_.api.checks.push_back(vdlan::kErrWzcNotControlling);
        rig_.api.checks.push_back(vdlan::kErrWzcNotRunning);
    }
    rig_.box.answers = std::deque<int>(20, kIdYes);
    EXPECT_EQ(rig_.model.CheckFunctionDialog(), vdlan::kErrWzcNotControlling);
    EXPECT_EQ(texts(), (Texts{"Let WZC: Not controlling.?", "Start: Not running.?", "It did not help."}));
}

TEST_F(CheckFunction, SwitchModeByTheCurrentControlMode) {
    rig_.api.checks = {vdlan::kErrSwitchedOff, 0};
    rig_.box.answers = {kIdYes};
    EXPECT_EQ(rig_.model.CheckFunctionDialog(), 0u);
    EXPECT_EQ(rig_.api.calls[1], "SetSwitchMode 0");  // WZC controls the adapter
    // The switch tool does not start: the message with its detail, and the status.
    rig_.api.checks = {vdlan::kErrSwitchedOff};
    // An answer of 0 from SetSwitchMode means failure here. The script holds a single status, and
    // that status is what the caller gets back.
    rig_.api.switchModeAnswer = 0;
    rig_.box.answers = {kIdYes};
    rig_.box.shown.clear();
    EXPECT_EQ(rig_.model.CheckFunctionDialog(), vdlan::kErrSwitchedOff);
    EXPECT_EQ(texts(), (Texts{"Off.\n\nChange the switch?", "It did not help."}));
}

}  // namespace
