#pragma once
// Fixture: a machine whose adapter the service back-end alone serves, its WZC and maker's
// services running, and the common library started from the program folder in WZC control mode.
// The test binary defines VDSIM_PATH, VDTEST_DEFAULT_HARDWARE and VDTEST_PROGRAM_DIR.
#include <filesystem>

#include <gtest/gtest.h>

#include "common/vdlancmn.h"
#include "netmgmt/vdlannet.h"
#include "tests/support/machine.h"
#include "tests/support/sim_machine.h"

namespace vdtest {

class ServiceMachineTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(makeServiceOnlyMachine(machine(), VDTEST_DEFAULT_HARDWARE, VDTEST_PROGRAM_DIR));
        ASSERT_NO_FATAL_FAILURE(wzc_.start());
        ASSERT_NO_FATAL_FAILURE(maker_.start());
        vdlan::setProgramPath(std::filesystem::path(VDTEST_PROGRAM_DIR) / "Veradyn");
        ASSERT_EQ(VdlanCmnStart(), 1u);
        started_ = true;
        ASSERT_EQ(SetControlMode(0), 0u);
    }
    void TearDown() override {
        if (started_) VdlanCmnEnd();
        vdlan::setProgramPath({});
        maker_.stop();
        wzc_.stop();
        MachineTest::TearDown();
    }
    // True once the common library has started (and until the fixture ends).
    bool started() const { return started_; }

private:
    WzcService wzc_;
    MachineService maker_{"XVERADYN"};
    bool started_ = false;
};

}  // namespace vdtest
