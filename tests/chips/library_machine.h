#pragma once
// Fixture of the end-to-end tests through the libraries: a machine made by vdsim, the
// back-end and the device library in its system folder (where the network library finds them
// by name), the common library started from the program folder and the network library loaded.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/vdlancmn.h"
#include "netmgmt/vdlannet.h"
#include "platform/module/module.h"
#include "tests/support/machine.h"
#include "tests/support/sim_machine.h"

namespace vdtest {

class LibraryMachineTest : public MachineTest {
protected:
    // hardware: the machine's hardware.json text; null for vdsim's built-in one.
    explicit LibraryMachineTest(const char* backend, const char* hardware = nullptr)
        : backend_(backend), hardware_(hardware) {}

    // Before the common library starts and after it ended: the services the test needs.
    virtual void startServices() {}
    virtual void stopServices() {}

    void SetUp() override {
        MachineTest::SetUp();
        std::vector<std::string> init{"init", machine().string()};
        if (hardware_) {
            const auto file = machine() / "given-hardware.json";
            std::ofstream(file) << hardware_;
            init.insert(init.end(), {"--hardware", file.string()});
        }
        ASSERT_EQ(vdsim(init), 0);
        for (const char* library : {backend_, "libvdlandev.so"})
            std::filesystem::copy_file(std::filesystem::path(VDTEST_PROGRAM_DIR) / library,
                                       machine() / "system" / library);
        ASSERT_NO_FATAL_FAILURE(startServices());
        vdlan::setProgramPath(std::filesystem::path(VDTEST_PROGRAM_DIR) / "Veradyn");
        ASSERT_EQ(VdlanCmnStart(), 1u);
        started_ = true;
        ASSERT_EQ(platform::Module::load((std::filesystem::path(VDTEST_PROGRAM_DIR) / "libvdlannet.so").string(), net_),
                  platform::kErrorSuccess);
    }
    void TearDown() override {
        net_.free();
        if (started_) VdlanCmnEnd();
        vdlan::setProgramPath({});
        stopServices();
        MachineTest::TearDown();
    }

    // Stores a new personal profile through the common library and answers it as the store
    // hands it back.
    static void storeAndReadBack(BASICPROFILE_INFO& basic, EAP_INFO& ext) {
        const uint32_t before = GetProfileNum(0, vdlan::kKindPersonal);
        ASSERT_EQ(SetAllProfileInfo(0, 1, 1, vdlan::kKindPersonal, &basic, &ext), 0u);
        const uint32_t count = GetProfileNum(0, vdlan::kKindPersonal);
        ASSERT_EQ(count, before + 1);
        ASSERT_EQ(GetProfileInfo(0, vdlan::kKindPersonal, 0, count - 1, &basic), 0u);
        ASSERT_EQ(GetProfileEapInfo(0, basic.profileId, &ext), 0u);
    }

    // The link of the default world's adapter, as the loaded network library sees it.
    uint32_t linkCheck() { return net_.function<decltype(&LinkCheck)>("LinkCheck")(kDefaultAdapter); }
    std::string currentSsid() {
        char ssid[40] = {};
        uint32_t adhoc = 0;
        if (net_.function<decltype(&GetCurrentSsid)>("GetCurrentSsid")(ssid, &adhoc) != 0) return {};
        return ssid;
    }

    static constexpr const char* kDefaultAdapter = "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}";
    platform::Module net_;

private:
    const char* backend_;
    const char* hardware_;
    bool started_ = false;
};

// The same on the service back-end, with WZC's and the maker's services running.
class ServiceMachineTest : public LibraryMachineTest {
protected:
    ServiceMachineTest() : LibraryMachineTest("libvdchip00.so") {}
    void startServices() override {
        ASSERT_NO_FATAL_FAILURE(wzc_.start());
        ASSERT_NO_FATAL_FAILURE(maker_.start());
    }
    void stopServices() override {
        maker_.stop();
        wzc_.stop();
    }

    WzcService wzc_;
    MachineService maker_{"XVERADYN"};
};

}  // namespace vdtest
