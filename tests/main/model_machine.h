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
#include "platform/text/text.h"
#include "tests/main/model_fakes.h"
#include "tests/support/profiles.h"
#include "tests/support/service_machine.h"

namespace maintest {

class ModelOnMachine : public vdtest::ServiceMachineTest {
protected:
    void TearDown() override {
        model_.reset();
        ServiceMachineTest::TearDown();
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
