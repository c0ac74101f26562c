// Connecting in Intel control mode through the libraries: a machine with an Intel adapter
// that the device library knows, the common library started from the program folder, stored
// profiles, the network library on the Intel back-end, and the link seen through the network
// library; a manual profile stays in the maker's exclude list.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chips/intel/libraries.h"
#include "common/status_codes.h"
#include "common/vdlancmn.h"
#include "netmgmt/vdlannet.h"
#include "platform/text/text.h"
#include "tests/chips/library_machine.h"

namespace {

// The default world's adapter: an Intel 4222AG (PCI 8086:4222), which the hardware-id table lists.
constexpr const char* kAdapter = "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}";
constexpr uint32_t kVendorIntel = 1, kModeIntel = 1;

using InitializeAdapterFn = decltype(&InitializeAdapter);
using RadioCheckFn = decltype(&RadioCheck);
using GetPacListFn = decltype(&GetPacList);

class IntelEndToEnd : public vdtest::LibraryMachineTest {
protected:
    IntelEndToEnd() : LibraryMachineTest("libvdchip01.so") {}

    // Stores a WPA2-PSK profile of the user, as the add-profile wizard makes one, and answers
    // it as the store hands it back.
    void storeProfile(const char* name, const char* ssid, const char* passphrase, bool manual, BASICPROFILE_INFO& basic,
                      EAP_INFO& ext) {
        basic = {};
        ext = {};
        basic.recordSize = 1080;
        basic.kind = vdlan::kKindPersonal;
        basic.newProfile = 1;
        basic.manual = manual ? 1 : 0;
        platform::copyToField(basic.name, name);
        platform::copyToField(basic.ssid, ssid);
        basic.authentication = vdlan::kAuthWpa2Psk;
        basic.encryption = vdlan::kEncAes;
        basic.securitySize = 960;
        ext.ip.dhcp = 1;
        ext.eap.ieee8021x = 1;
        ext.keys[0].length = uint32_t(std::strlen(passphrase));
        platform::copyToField(ext.keys[0].key, passphrase);
        storeAndReadBack(basic, ext);
    }

    uint32_t initializeAdapter() {
        return net_.function<InitializeAdapterFn>("InitializeAdapter")(kAdapter, kVendorIntel, kModeIntel);
    }

    // The SSIDs in the maker's exclude list.
    static std::vector<std::string> excluded() {
        std::vector<std::string> ssids;
        vdchip01::Manager m = vdchip01::systemLibraries().makeManager();
        if (!m || m->Open(intel::kOpenTimeout) != intel::kPfSuccess) return ssids;
        char ssid[intel::kExcludeBufferSize] = {};
        for (uint32_t r = m->GetFirstExcludeEntry(ssid, sizeof ssid); r == intel::kPfSuccess;
             r = m->GetNextExcludeEntry(ssid, sizeof ssid))
            ssids.push_back(ssid);
        return ssids;
    }
};

TEST_F(IntelEndToEnd, StoredProfileLinksThroughTheIntelBackEnd) {
    const auto getPacList = net_.function<GetPacListFn>("GetPacList");
    uint32_t count = 0;
    EXPECT_EQ(getPacList(&count, nullptr), vdlan::kErrNoAdapter);  // no back-end yet
    ASSERT_EQ(initializeAdapter(), 0u);
    ASSERT_EQ(vdtest::vdsim({"add-pac", "0a0b0c", "Corp", "radius"}), 0);
    EXPECT_EQ(getPacList(&count, nullptr), 0u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(net_.function<RadioCheckFn>("RadioCheck")(kAdapter), 1u);  // through the Intel extras
    BASICPROFILE_INFO basic;
    EAP_INFO ext;
    ASSERT_NO_FATAL_FAILURE(storeProfile("Meridian", "Meridian", "meridian-2-secret", false, basic, ext));
    EXPECT_EQ(linkCheck(), 0u);
    ASSERT_EQ(SetAppliedProfile(0, &basic, 1), 0u);
    EXPECT_EQ(linkCheck(), 1u);
    EXPECT_EQ(currentSsid(), "Meridian");
    EXPECT_TRUE(excluded().empty());
}

TEST_F(IntelEndToEnd, ManualProfileStaysInTheExcludeList) {
    ASSERT_EQ(initializeAdapter(), 0u);
    BASICPROFILE_INFO basic;
    EAP_INFO ext;
    ASSERT_NO_FATAL_FAILURE(storeProfile("By hand", "Meridian", "meridian-2-secret", true, basic, ext));
    EXPECT_EQ(excluded(), std::vector<std::string>{"Meridian"});
    // Chosen by hand it still connects.
    ASSERT_EQ(SetAppliedProfile(0, &basic, 1), 0u);
    EXPECT_EQ(linkCheck(), 1u);
    EXPECT_EQ(currentSsid(), "Meridian");
}

// Without the maker's adapter library the adapter is never found: the back-end stays bound
// and answers that there is no adapter.
TEST_F(IntelEndToEnd, WithoutTheAdapterLibraryTheBackEndAnswersNoAdapter) {
    std::filesystem::remove(machine() / "system" / "libmurocapi.so");
    EXPECT_EQ(initializeAdapter(), vdlan::kErrVendorVersion);
    BASICPROFILE_INFO basic{};
    EAP_INFO ext{};
    basic.recordSize = 1080;
    basic.kind = vdlan::kKindPersonal;
    platform::copyToField(basic.name, "Harbour");
    platform::copyToField(basic.ssid, "Harbour");
    basic.encryption = vdlan::kEncNone;
    basic.securitySize = 960;
    EXPECT_EQ(net_.function<decltype(&ActiveProfile)>("ActiveProfile")(&basic, &ext), vdlan::kErrNoAdapter);
    EXPECT_EQ(linkCheck(), 0u);
}

}  // namespace
