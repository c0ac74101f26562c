// Connecting in WZC control mode through the libraries: a machine from vdsim, the maker's
// service running, the common library started from the program folder, a stored profile,
// the network library on the service back-end, and the link seen through the network library.
#include <cstring>

#include <gtest/gtest.h>

#include "common/vdlancmn.h"
#include "netmgmt/vdlannet.h"
#include "platform/text/text.h"
#include "tests/chips/library_machine.h"
#include "tests/support/profiles.h"

namespace {

constexpr const char* kAdapter = "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}";

// The exports of the loaded network library, bound by name.
using InitializeAdapterFn = decltype(&InitializeAdapter);

class EndToEnd : public vdtest::ServiceMachineTest {
protected:

    // Stores a WPA2-PSK profile of the user and answers it as the store hands it back.
    void storeProfile(const char* ssid, const char* passphrase, BASICPROFILE_INFO& basic, EAP_INFO& ext) {
        vdtest::makePskProfile(ssid, ssid, passphrase, basic, ext);
        // The store hands the new profile to the network library, and so to the back-end.
        ASSERT_EQ(SetAllProfileInfo(0, 1, 1, vdlan::kKindPersonal, &basic, &ext), 0u);
        const uint32_t count = GetProfileNum(0, vdlan::kKindPersonal);
        ASSERT_GE(count, 1u);
        ASSERT_EQ(GetProfileInfo(0, vdlan::kKindPersonal, 0, count - 1, &basic), 0u);
        ASSERT_EQ(GetProfileEapInfo(0, basic.profileId, &ext), 0u);
    }

    // The network library on the service back-end in WZC control mode.
    void initializeAdapter() { ASSERT_EQ(net_.function<InitializeAdapterFn>("InitializeAdapter")(kAdapter, 3, 0), 0u); }

    // Records the applied profile and activates it through the network library.
    uint32_t activate(BASICPROFILE_INFO& basic) { return SetAppliedProfile(0, &basic, 1); }
};

TEST_F(EndToEnd, StoredProfileLinksThroughTheService) {
    BASICPROFILE_INFO basic;
    EAP_INFO ext;
    ASSERT_NO_FATAL_FAILURE(initializeAdapter());
    ASSERT_NO_FATAL_FAILURE(storeProfile("Meridian", "meridian-2-secret", basic, ext));
    EXPECT_EQ(linkCheck(), 0u);
    ASSERT_EQ(activate(basic), 0u);
    EXPECT_EQ(linkCheck(), 1u);
    EXPECT_EQ(currentSsid(), "Meridian");
}

TEST_F(EndToEnd, WrongPreSharedKeyNeverLinks) {
    BASICPROFILE_INFO basic;
    EAP_INFO ext;
    ASSERT_NO_FATAL_FAILURE(initializeAdapter());
    ASSERT_NO_FATAL_FAILURE(storeProfile("Meridian", "not-the-secret", basic, ext));
    ASSERT_EQ(activate(basic), 0u);
    EXPECT_EQ(linkCheck(), 0u);
    EXPECT_EQ(currentSsid(), "");
}

}  // namespace
