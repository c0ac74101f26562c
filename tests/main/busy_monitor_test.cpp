// The timer status of a main window together with the busy section: suspends during a link
// check, resumes inside a busy section, boxes opened by a check.
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "app/main/busy_section.h"
#include "app/main/monitor_state.h"

namespace {

using vdmain::CBusyLock;
using vdmain::CMonitorState;

// One letter an effect: k kill timer 1, c link check, a arm timer 1, x monitoring off, v views
// rebuilt; from the busy section p pause, r resume with a link check, s search.
class TraceWindow : public vdmain::MonitoredWindow, public vdmain::MonitorActions {
public:
    void pauseMonitoring() override { trace += 'p'; }
    void resumeMonitoring(bool) override { trace += 'r'; }
    void startSearch() override { trace += 's'; }
    void killLinkCheck() override { trace += 'k'; }
    void armLinkCheck() override { trace += 'a'; }
    void checkLink() override {
        trace += 'c';
        if (duringCheck) duringCheck();
    }
    void setMonitoring(bool on) override { trace += on ? 'o' : 'x'; }
    void refreshViews() override { trace += 'v'; }
    std::string trace;
    std::function<void()> duringCheck;
};

// F timer 1 fires; f it fires and a suspend arrives during the check; h a resume arrives during
// it; g a box opens during it (and stays open); S suspend, W resume, E and L a busy section.
struct MonitorCase {
    const char* name;
    const char* steps;
    const char* trace;
    CMonitorState::Status status;
};

void PrintTo(const MonitorCase& c, std::ostream* os) { *os << c.steps; }

class MonitorSequence : public testing::TestWithParam<MonitorCase> {};

TEST_P(MonitorSequence, GivesTheEffectsInOrder) {
    TraceWindow window;
    CBusyLock busy([&] { return &window; }, [](std::function<void()>) {});
    CMonitorState state(window, busy);
    std::string trace;
    for (const char* step = GetParam().steps; *step; ++step) {
        if (step != GetParam().steps) trace += '|';
        window.trace.clear();
        window.duringCheck = nullptr;
        switch (*step) {
        case 'F': break;
        case 'f': window.duringCheck = [&] { state.on(CMonitorState::Event::Suspend); }; break;
        case 'h': window.duringCheck = [&] { state.on(CMonitorState::Event::Resume); }; break;
        case 'g': window.duringCheck = [&] { busy.enter(); }; break;
        case 'S': state.on(CMonitorState::Event::Suspend); break;
        case 'W': state.on(CMonitorState::Event::Resume); break;
        case 'E': busy.enter(); break;
        case 'L': busy.leave(); break;
        default: FAIL() << "unknown step " << *step;
        }
        if (*step == 'F' || *step == 'f' || *step == 'h' || *step == 'g')
            state.on(CMonitorState::Event::LinkCheckFired);
        trace += window.trace;
    }
    EXPECT_EQ(trace, GetParam().trace);
    EXPECT_EQ(state.status(), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Events, MonitorSequence,
    testing::Values(MonitorCase{"CheckAtRestArmsTimer1Again", "FF", "kca|kca", CMonitorState::Status::Idle},
                    MonitorCase{"SuspendAtRestStopsAtOnce", "SW", "x|rv", CMonitorState::Status::Idle},
                    MonitorCase{"SuspendDuringACheckStopsAtItsEnd", "fW", "kcx|rv", CMonitorState::Status::Idle},
                    MonitorCase{"ResumeDuringACheck", "h", "kcxrva", CMonitorState::Status::Idle},
                    MonitorCase{"BoxOpenedByACheckKeepsTimer1Off", "gL", "kcp|r", CMonitorState::Status::Idle},
                    MonitorCase{"SectionEndingAsleepWaitsForTheResume", "ESLW", "p|x||rv", CMonitorState::Status::Idle},
                    MonitorCase{"ResumeInsideASectionWaitsForItsEnd", "ESWL", "p|x|v|r", CMonitorState::Status::Idle}),
    [](const testing::TestParamInfo<MonitorCase>& info) { return std::string(info.param.name); });

}  // namespace
