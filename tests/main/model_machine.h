#pragma once
// The network model on a simulated machine through the real libraries: the default world with an
// adapter that the service back-end alone serves, in WZC control mode.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/main/network_api.h"
#include "app/main/network_model.h"
#include "common/vdlancmn.h"
#include "netmgmt/vdlannet.h"
#include "platform/text/text.h"
#include "tests/main/model_fakes.h"
#include "tests/support/machine.h"
#include "tests/support/profiles.h"
#include "tests/support/sim_machine.h"

namespace maintest {

class ModelOnMachine : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // The service back-end alone serves the adapter, in WZC control mode.
        ASSERT_NO_FATAL_FAILURE(vdtest::makeServiceOnlyMachine(machine(), VDTEST_DEFAULT_HARDWARE, VDTEST_PROGRAM_DIR));
        ASSERT_NO_FATAL_FAILURE(wzc_.start());
        ASSERT_NO_FATAL_FAILURE(maker_.start());
        vdlan::setProgramPath(std::filesystem::path(VDTEST_PROGRAM_DIR) / "Veradyn");
        ASSERT_EQ(VdlanCmnStart(), 1u);
        started_ = true;
        ASSERT_EQ(SetControlMode(0), 0u);
    }
    void TearDown() override {
        model_.reset();
        if (started_) VdlanCmnEnd();
        vdlan::setProgramPath({});
        maker_.stop();
        wzc_.stop();
        MachineTest::TearDown();
    }

    // Stores a WPA2-PSK profile of the user.
    void storeProfile(const char* name, const char* ssid, const char* passphrase) {
        BASICPROFILE_INFO basic{};
        EAP_INFO ext{};
        vdtest::makePskProfile(name, ssid, passphrase, basic, ext);
        ASSERT_EQ(SetAllProfileInfo(0, 1, 1, vdlan::kKindPersonal, &basic, &ext), 0u);
    }
    int itemOf(const char* ssid) const {
        for (int i = 0; i < model_->GetItemCount(); ++i) {
            const vdmain::NETWORK_ITEM item = model_->GetItem(i);
            if (item.scan && platform::fieldText(item.scan->ssid) == ssid) return i;
        }
        return -1;
    }

    vdtest::WzcService wzc_;
    vdtest::MachineService maker_{"XVERADYN"};
    bool started_ = false;
    vdmain::CLibraryNetworkApi api_;
    maintest::FakeHost host_;
    maintest::TableStrings strings_;
    maintest::ScriptedBox box_;
    CLogFile log_;
    vdmain::CErrorPresenter presenter_{strings_, box_, log_};
    std::unique_ptr<vdmain::CNetworkModel> model_ = std::make_unique<vdmain::CNetworkModel>(api_, host_, presenter_,
                                                                                            log_);
};

}  // namespace maintest
