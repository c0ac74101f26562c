// Connecting in Atheros control mode through the libraries: a machine with an Atheros adapter
// that the device library knows, the common library started from the program folder, stored
// profiles, the network library on the Atheros back-end, and the link seen through the
// network library.
#include <string>

#include <gtest/gtest.h>

#include "common/status_codes.h"
#include "common/vdlancmn.h"
#include "netmgmt/vdlannet.h"
#include "platform/text/text.h"
#include "tests/chips/atheros_machine.h"
#include "tests/chips/library_machine.h"
#include "tests/support/profiles.h"

namespace {

constexpr uint32_t kVendorAtheros = 2, kModeAtheros = 2;

using InitializeAdapterFn = decltype(&InitializeAdapter);

class AtherosEndToEnd : public vdtest::LibraryMachineTest {
protected:
    AtherosEndToEnd() : LibraryMachineTest("libvdchip02.so", vdtest::kAtherosHardware) {}

    // Stores a profile of the user as the add-profile wizard makes one, and answers it as the
    // store hands it back: a pass phrase for WPA(2)-PSK, a WEP key otherwise.
    void storeProfile(const char* name, const char* ssid, uint32_t authentication, uint32_t encryption,
                      const char* secret, BASICPROFILE_INFO& basic, EAP_INFO& ext) {
        vdtest::makePskProfile(name, ssid, secret, basic, ext);
        basic.authentication = authentication;
        basic.encryption = encryption;
        ext.eap.ieee8021x = encryption == vdlan::kEncWep ? 0 : 1;
        storeAndReadBack(basic, ext);
    }

    uint32_t initializeAdapter() {
        return net_.function<InitializeAdapterFn>("InitializeAdapter")(kDefaultAdapter, kVendorAtheros, kModeAtheros);
    }
    std::string activeProfileName() {
        char name[36] = {};
        if (net_.function<decltype(&GetActiveProfileName)>("GetActiveProfileName")(name) != 0) return "?";
        return name;
    }
};

TEST_F(AtherosEndToEnd, StoredProfilesLinkThroughTheAtherosBackEnd) {
    ASSERT_EQ(initializeAdapter(), 0u);
    BASICPROFILE_INFO meridian, lantern;
    EAP_INFO meridianExt, lanternExt;
    ASSERT_NO_FATAL_FAILURE(storeProfile("Meridian", "Meridian", vdlan::kAuthWpa2Psk, vdlan::kEncAes,
                                         "meridian-2-secret", meridian, meridianExt));
    ASSERT_NO_FATAL_FAILURE(
        storeProfile("Lantern", "Lantern", vdlan::kAuthOpen, vdlan::kEncWep, "Lantern-Key13", lantern, lanternExt));
    EXPECT_EQ(linkCheck(), 0u);

    ASSERT_EQ(SetAppliedProfile(0, &meridian, 1), 0u);
    EXPECT_EQ(linkCheck(), 1u);
    EXPECT_EQ(currentSsid(), "Meridian");
    EXPECT_EQ(activeProfileName(), "Meridian");

    ASSERT_EQ(SetAppliedProfile(0, &lantern, 1), 0u);
    EXPECT_EQ(linkCheck(), 1u);
    EXPECT_EQ(currentSsid(), "Lantern");

    // Inactive: the client library's first profile, which joins nothing here.
    EXPECT_EQ(net_.function<decltype(&InactiveProfile)>("InactiveProfile")(nullptr), 0u);
    EXPECT_EQ(linkCheck(), 0u);
    EXPECT_EQ(activeProfileName(), "Default");
}

TEST_F(AtherosEndToEnd, AWrongPassPhraseNeverLinks) {
    ASSERT_EQ(initializeAdapter(), 0u);
    BASICPROFILE_INFO basic;
    EAP_INFO ext;
    ASSERT_NO_FATAL_FAILURE(
        storeProfile("Quayside", "Quayside", vdlan::kAuthWpaPsk, vdlan::kEncTkip, "not-the-passphrase", basic, ext));
    ASSERT_EQ(SetAppliedProfile(0, &basic, 1), 0u);
    EXPECT_EQ(linkCheck(), 0u);
}

// Without the client library there are no objects: initialisation and applying say so.
TEST_F(AtherosEndToEnd, WithoutTheClientLibraryNothingIsReached) {
    std::filesystem::remove(machine() / "system" / "libwcapi.so");
    EXPECT_EQ(initializeAdapter(), vdlan::kErrVendorNoManager);
    BASICPROFILE_INFO basic{};
    EAP_INFO ext{};
    basic.recordSize = 1080;
    platform::copyToField(basic.name, "Harbour");
    platform::copyToField(basic.ssid, "Harbour");
    basic.encryption = vdlan::kEncNone;
    EXPECT_NE(net_.function<decltype(&ActiveProfile)>("ActiveProfile")(&basic, &ext), 0u);
    EXPECT_EQ(linkCheck(), 0u);
}

}  // namespace
