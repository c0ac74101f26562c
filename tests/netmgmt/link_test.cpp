// Link, signal, status and radio on the simulated machine.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "common/status_codes.h"
#include "netmgmt/library_state.h"
#include "netmgmt/link_state.h"
#include "netmgmt/vdlannet.h"
#include "netmgmt/ven_contract.h"
#include "tests/netmgmt/fixture.h"
#include "tests/netmgmt/sim_machine.h"

namespace nettest {
namespace {

using namespace vdlan;

TEST(Channel, FromTheFrequency) {
    struct Row {
        uint32_t mhz, type, channel;
    };
    // The frequency is passed in kHz, and the added 999 must be dropped: 2412999 still counts as
    // 2412 MHz, channel 1. Channel 14 at 2484 lies outside the 5 MHz spacing of the other 2.4 GHz
    // channels. A frequency that doesn't fit the type comes back in MHz, so 5180 is channel 36 for
    // type 3 but stays 5180 for type 2.
    for (const Row& r : {Row{2412, 2, 1}, Row{2437, 1, 6}, Row{2484, 2, 14}, Row{2472, 2, 13}, Row{5180, 3, 36},
                         Row{5180, 2, 5180}, Row{2400, 1, 2400}})
        EXPECT_EQ(channelOf(r.mhz * 1000 + 999, r.type), r.channel) << r.mhz << " type " << r.type;
}

// The simulated machine offers an open network, Harbour, and an encrypted one, Quay. Which one a
// test joins decides whether a status check has to involve the back-end.
class Link : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        installAllChips();
        writeMachine(R"(
          {"ssid": "Harbour", "bssid": "02:00:00:00:00:01", "channel": 6, "type": "g", "signal": -55},
          {"ssid": "Quay", "bssid": "02:00:00:00:00:03", "channel": 11, "type": "g", "signal": -60,
           "auth": "wpa2-psk", "cipher": "ccmp", "passphrase": "quay-passphrase"})");
    }
    // Supplies the address record that StatusCheck requires, for tests that look at the status
    // record alone.
    uint32_t status(STATUS_RECORD& record) {
        IP_INFO ip{};
        return StatusCheck(kAdapter, &record, &ip);
    }
};

TEST_F(Link, ALinkedAdapter) {
    ASSERT_EQ(InitializeAdapter(kAdapter, 3, 1), 0u);
    joinOpen("Harbour");
    EXPECT_EQ(LinkCheck(kAdapter), 1u);
    int32_t rssi = 0;
    EXPECT_EQ(SignalCheck(kAdapter, &rssi), 0u);
    EXPECT_LT(rssi, 0);
    char ssid[33] = {};
    // The odd start value shows that the call really writes 0 for an infrastructure network.
    uint32_t adhoc = 7;
    EXPECT_EQ(GetCurrentSsid(ssid, &adhoc), 0u);
    EXPECT_STREQ(ssid, "Harbour");
    EXPECT_EQ(adhoc, 0u);
    uint32_t rate = 0;
    EXPECT_EQ(GetCurrentRate(&rate), 0u);
    // Rates are in kbit/s, so 54000 is 54 Mbit/s.
    EXPECT_EQ(rate, 54000u);

    STATUS_RECORD record{};
    EXPECT_EQ(status(record), 0u);
    EXPECT_EQ(record.connected, 1u);
    EXPECT_EQ(record.channel, 6u);
    EXPECT_EQ(record.networkType, 2u);
    EXPECT_EQ(record.linkSpeed, 54000u);
    EXPECT_EQ(record.securityState, kSecurityNone);
    EXPECT_EQ(record.addressState, kAddressOk);
    // Without encryption the back-end is not asked.
    EXPECT_EQ(takeCalls().back(), "vdchip01 VenChangeConfig 0 12 1 0 1");
}

TEST_F(Link, NotLinked) {
    ASSERT_EQ(InitializeAdapter(kAdapter, 3, 1), 0u);
    EXPECT_EQ(LinkCheck(kAdapter), 0u);
    // An empty adapter name counts as not linked and isn't reported as an error.
    EXPECT_EQ(LinkCheck(""), 0u);
    char ssid[33] = {};
    uint32_t adhoc = 0;
    EXPECT_EQ(GetCurrentSsid(ssid, &adhoc), kErrNotLinked);
    STATUS_RECORD record{};
    EXPECT_NE(status(record), 0u);
    EXPECT_EQ(record.connected, 0u);
    EXPECT_EQ(QueryLinkState(kAdapter, 1), kErrNotLinked);
    // A failed query must not leave a link in the cache that later calls could take as current.
    EXPECT_EQ(state().link.valid, 0u);
}

// The simulated driver answers no RSSI for an ad hoc network alone; the Intel object reads
// the signal from its own library.
TEST_F(Link, AnAdhocNetworkWithoutPeerCountsWhenItIsTheAppliedProfiles) {
    ASSERT_EQ(InitializeAdapter(kAdapter, 1, 1), 0u);
    // The second argument makes the network an ad hoc one.
    joinOpen("Alone", true);
    EXPECT_EQ(LinkCheck(kAdapter), 0u) << "no applied profile";
    common_->appliedResult = 0;
    // The applied profile's SSID now matches the joined network, which is what turns the answer
    // from 0 to 1.
    std::strcpy(common_->applied.ssid, "Alone");
    EXPECT_EQ(LinkCheck(kAdapter), 1u);
    // The value works in both directions: 1 on entry asks for ad hoc links to be counted, and on
    // return it tells that the link is one.
    uint32_t adhoc = 1;
    EXPECT_EQ(CheckLink(kAdapter, &adhoc), 1u);
    EXPECT_EQ(adhoc, 1u);
    adhoc = 0;
    EXPECT_EQ(CheckLink(kAdapter, &adhoc), 0u) << "only when ad hoc links are asked for";
}

TEST_F(Link, TheHardwareSwitchOff) {
    ASSERT_EQ(InitializeAdapter(kAdapter, 3, 1), 0u);
    joinOpen("Harbour");
    // The switch belongs to the adapter and not to its state, so the joined network stays recorded
    // and the switch alone must bring the link down.
    changeAdapterState([](sim::Adapter& a, sim::AdapterState&) { a.hardwareSwitch = false; });
    EXPECT_EQ(LinkCheck(kAdapter), 0u);
    STATUS_RECORD record{};
    EXPECT_NE(status(record), 0u);
}

TEST_F(Link, ADisabledAdapterDoesNotOpen) {
    ASSERT_EQ(InitializeAdapter(kAdapter, 3, 1), 0u);
    joinOpen("Harbour");
    changeAdapterState([](sim::Adapter&, sim::AdapterState& s) { s.enabled = false; });
    EXPECT_EQ(LinkCheck(kAdapter), 0u);
    int32_t rssi = 0;
    // LinkCheck can only say "no link", while the calls that return a status tell the caller that
    // the device didn't open.
    EXPECT_EQ(SignalCheck(kAdapter, &rssi), kErrDeviceOpen);
    STATUS_RECORD record{};
    EXPECT_EQ(status(record), kErrDeviceOpen);
    uint32_t rate = 5;
    EXPECT_EQ(GetCurrentRate(&rate), kErrDeviceOpen);
    // The output is cleared even though the call fails, so the old 5 can't be mistaken for a rate.
    EXPECT_EQ(rate, 0u);
}

TEST_F(Link, SixtyFourBitCountersGiveTheirLowHalf) {
    writeMachine(R"({"ssid": "Harbour", "bssid": "02:00:00:00:00:01", "channel": 6, "type": "g", "signal": -55})",
                 R"(, "counterWidth": 8)");
    ASSERT_EQ(InitializeAdapter(kAdapter, 3, 1), 0u);
    joinOpen("Harbour");
    changeAdapterState([](sim::Adapter&, sim::AdapterState& s) {
        // The record's counters are 32 bits wide, so 0x100000005 is cut to 5 and 0x200000007 to 7.
        s.counters.sent = 0x100000005ULL;
        s.counters.received = 0x200000007ULL;
    });
    STATUS_RECORD record{};
    EXPECT_EQ(status(record), 0u);
    EXPECT_EQ(record.framesSent, 5u);
    EXPECT_EQ(record.framesReceived, 7u);
}

TEST_F(Link, AnEncryptedLinkAsksTheBackEnd) {
    writeAnswers("[vdchip01]\nVenGetStatus.security=0xFFFFFFFF\n");
    ASSERT_EQ(InitializeAdapter(kAdapter, 3, 1), 0u);
    joinWpa2Psk("Quay", "quay-passphrase");
    STATUS_RECORD record{};
    // The status isn't checked, because this test is about the call to the back-end and the
    // security state it yields.
    status(record);
    const auto calls = takeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "vdchip01 VenGetStatus"), 1);
    EXPECT_EQ(record.securityState, kSecurityUnknown) << "0xFFFFFFFF reads as unknown";
}

TEST_F(Link, ABackEndThatLostItsAdapterIsRebuilt) {
    // This status from the back-end says that it no longer knows its adapter, and it sets off the
    // rebuild checked below.
    writeAnswers("[vdchip01]\nVenGetStatus=0xD0040005\n");
    ASSERT_EQ(InitializeAdapter(kAdapter, 3, 1), 0u);
    joinWpa2Psk("Quay", "quay-passphrase");
    takeCalls();
    STATUS_RECORD record{};
    // The caller still gets the error of this call; the rebuilt back-end serves the next one. The
    // rebuild unloads and reloads both libraries but, unlike InitializeAdapter, ends without the
    // options call.
    EXPECT_EQ(status(record), kErrVendorNoAdapter);
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{"vdchip01 VenGetStatus", "vdchip01 VenRelease", "vdchip01 unload",
                                        "vdchip00 unload", "vdchip01 load",
                                        "vdchip01 VenInitialize " + std::string(kAdapter) + " 3 1", "vdchip00 load"}));
    EXPECT_TRUE(state().initialized);
}

TEST_F(Link, RadioWithoutAnExtrasObject) {
    // InitializeAdapter hasn't been called, so there is no extras object to answer and each export
    // must say so instead of using a null pointer.
    uint32_t supported = 0, current = 0, answer = 0;
    EXPECT_EQ(RadioCheck(kAdapter), kErrNoAdapter);
    EXPECT_EQ(RadioHwCheck(kAdapter), kErrNoAdapter);
    EXPECT_EQ(GetVendorRadioMode(kAdapter, 1, &supported, &current), kErrNoAdapter);
    EXPECT_EQ(SetVendorRadioMode(kAdapter, 1, 0x111, 0), kErrNoAdapter);
    EXPECT_EQ(RadioChange(1), kErrNoAdapter);
    EXPECT_EQ(Get5gSupportInfo(&answer), kErrNoAdapter);
}

TEST_F(Link, TheServiceObjectsRadio) {
    ASSERT_EQ(InitializeAdapter(kAdapter, 3, 1), 0u);
    uint32_t supported = 9, current = 9, answer = 0;
    EXPECT_EQ(RadioCheck(kAdapter), 1u);
    EXPECT_EQ(RadioHwCheck(kAdapter), 1u);
    EXPECT_EQ(GetVendorRadioMode(kAdapter, 3, &supported, &current), kErrNotSupported);
    // Both outputs start at 9 and are cleared although the query isn't supported.
    EXPECT_EQ(supported + current, 0u);
    EXPECT_EQ(Get5gSupportInfo(&answer), 0u);
    EXPECT_EQ(answer, 2u);
    takeCalls();
    EXPECT_EQ(RadioChange(1), 0u);
    // The radio is switched by enabling the adapter through vdchip00, and the call waits 2000 on
    // the simulated clock before it returns.
    EXPECT_EQ(clock_.slept(), 2000u);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"vdchip00 SvcEnableAdapter " + std::string(kAdapter) + " 1"}));
}

TEST_F(Link, TheIntelObjectsRadioComesFromItsLibrary) {
    writeAnswers("[vdchip01]\nIntelGetRadioHwStatus.on=0\nIntelGetRadioStatus.on=0\nIntelGetSignalParam.rssi=-44\n");
    device_->vendorFlags = 1;
    ASSERT_EQ(InitializeAdapter(kAdapter, 1, 1), 0u);
    EXPECT_EQ(RadioCheck(kAdapter), 0u);
    EXPECT_EQ(RadioHwCheck(kAdapter), 0u);
    uint32_t supported = 0, current = 0;
    EXPECT_EQ(GetVendorRadioMode(kAdapter, 1, &supported, &current), 0u);
    EXPECT_EQ(supported, 0x111u);
    // With the radio answered as off, the current mode lacks the lowest bit of the supported 0x111
    // and reads 0x110.
    EXPECT_EQ(current, 0x110u);
    joinOpen("Harbour");
    int32_t rssi = 0;
    EXPECT_EQ(SignalCheck(kAdapter, &rssi), 0u);
    // The signal is the library's -44, not the -55 of the simulated access point.
    EXPECT_EQ(rssi, -44);
}

TEST_F(Link, AnIntelObjectThatDidNotInitializeAnswersNoRadio) {
    writeAnswers("[vdchip01]\nIntelFuncInitialize=0xD0040004\n");
    // A failed IntelFuncInitialize doesn't fail the adapter as a whole; it shows up only in the
    // radio calls.
    ASSERT_EQ(InitializeAdapter(kAdapter, 1, 1), 0u);
    EXPECT_EQ(RadioCheck(kAdapter), kErrNoAdapter);
    EXPECT_EQ(RadioHwCheck(kAdapter), kErrNoAdapter);
    EXPECT_EQ(RadioChange(0), kErrNoAdapter);
    takeCalls();
    // Setting the band isn't held back by that failure: the value reaches the library, where 0x110
    // is recorded in decimal as 272.
    EXPECT_EQ(SetVendorRadioMode(kAdapter, 1, 0x110, 0), 0u);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"vdchip01 IntelSetRadioBand 272"}));
}

}  // namespace
}  // namespace nettest
