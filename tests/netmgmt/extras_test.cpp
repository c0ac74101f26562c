// The vendor extras objects: the Atheros object over its driver's private OIDs and the service
// back-end, the connection details of each object, and the driver parameters.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/status_codes.h"
#include "netmgmt/connection_details.h"
#include "netmgmt/library_state.h"
#include "netmgmt/vdlannet.h"
#include "netmgmt/vendor_extras.h"
#include "platform/core/error.h"
#include "platform/ndis/records.h"
#include "platform/registry/registry.h"
#include "tests/netmgmt/fixture.h"
#include "tests/netmgmt/sim_machine.h"

namespace nettest {
namespace {

using namespace vdlan;
using Calls = std::vector<std::string>;
using platform::registry::Hive;
using platform::registry::Key;

// A std::string, so that the expected lines can be put together with + from literals around it.
const std::string A = kAdapter;
// The one network that the detail tests join. Its signal of -55 and its channel 6, which is 2437
// MHz, come back in their expected values.
constexpr const char* kNetworks = R"(
  {"ssid": "Harbour", "bssid": "02:00:00:00:00:01", "channel": 6, "type": "b", "signal": -55})";

// Only the calls of the extras.
Calls extrasCalls(std::vector<std::string> calls) {
    Calls out;
    // IntelGetSignalParam is not among the patterns, so the Intel test shows the use of that
    // function by its value and not by a line.
    for (auto& line : calls)
        if (line.find(" Svc") != std::string::npos || line.find(" Atheros") != std::string::npos ||
            line.find(" IntelGetDetailInfo") != std::string::npos)
            out.push_back(line);
    return out;
}

// No adapter is initialised here, unlike in a fixture for a single vendor: each test calls start()
// with the vendor it needs.
class Extras : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        installAllChips();
    }
    // The adapter as the vendor's, initialised in the vendor's mode.
    void start(uint32_t vendor, const std::string& pci) {
        // The simulated machine and the device library's vendor have to be in place before the
        // adapter is initialised. The vendor's number serves as the control mode too, so 2 means
        // Atheros in mode 2.
        writeMachine(kNetworks, R"(, "hardwareSwitch": true)", pci);
        device_->vendorType = vendor;
        ASSERT_EQ(InitializeAdapter(kAdapter, vendor, vendor), 0u);
        takeCalls();
    }
    // Makes an entry in the system's class of network adapters. The library finds an adapter's
    // driver key by the NetCfgInstanceId in it, so an id other than kAdapter gives an entry that
    // belongs to someone else. A second call changes the id of the same entry.
    void driverKey(const char* id) {
        Key key;
        ASSERT_EQ(Key::create(Hive::LocalMachine,
                              "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002bE10318}\\0007",
                              key),
                  platform::kErrorSuccess);
        ASSERT_EQ(key.setString("NetCfgInstanceId", id), platform::kErrorSuccess);
        // Kept open so that a test can put driver values beside the id.
        driver_ = std::move(key);
    }
    Key driver_;
};

// The state is read from the driver while the change goes through the service library, vdchip00.
// Switching off by software changes RadioCheck but not RadioHwCheck.
TEST_F(Extras, AtherosRadioThroughTheDriverAndTheService) {
    start(2, "168C");
    EXPECT_EQ(RadioCheck(kAdapter), 1u);
    EXPECT_EQ(RadioHwCheck(kAdapter), 1u);
    EXPECT_EQ(RadioChange(0), 0u);
    EXPECT_EQ(extrasCalls(takeCalls()), (Calls{"vdchip00 SvcParamAdapter " + A + " 2 0 radioEnable 1 2 0"}));
    EXPECT_EQ(RadioCheck(kAdapter), 0u);
    EXPECT_EQ(RadioHwCheck(kAdapter), 1u);  // the switch is still on
    EXPECT_EQ(RadioChange(1), 0u);
    EXPECT_EQ(RadioCheck(kAdapter), 1u);

    // The radio switch on the case.
    changeAdapterState([](sim::Adapter& a, sim::AdapterState&) { a.hardwareSwitch = false; });
    EXPECT_EQ(RadioHwCheck(kAdapter), 0u);
    // The software setting is still on from the last RadioChange, so RadioCheck needs both the
    // setting and the switch to be on.
    EXPECT_EQ(RadioCheck(kAdapter), 0u);
}

// The answers use one hexadecimal digit for each band, while wModeSelect in the driver key has
// bits of its own. The test follows the translation in both directions.
TEST_F(Extras, AtherosBandsFromTheDriverKey) {
    start(2, "168C");
    driverKey(kAdapter);
    uint32_t supported = 0, current = 0;
    // Without 802.11a the band cannot be chosen: nothing is sent.
    EXPECT_EQ(GetVendorRadioMode(kAdapter, 2, &supported, &current), 0u);
    EXPECT_EQ(supported, 0x1110u);
    EXPECT_EQ(current, 0x111u);  // no wModeSelect: all bands
    EXPECT_EQ(SetVendorRadioMode(kAdapter, 2, 0x010, 0), kErrBadArgument);
    EXPECT_TRUE(extrasCalls(takeCalls()).empty());

    // This flag from the device library adds 802.11a: the supported bands go from 0x1110 to
    // 0x1111, and a choice of band is now accepted.
    device_->vendorFlags = 1;
    // The stored value is 0x29. Its bits 0x1 and 0x8 are reported as the bands 0x001 and 0x100,
    // and 0x20 adds no band.
    ASSERT_EQ(driver_.setDword("wModeSelect", 0x1 | 0x8 | 0x20), platform::kErrorSuccess);
    EXPECT_EQ(GetVendorRadioMode(kAdapter, 2, &supported, &current), 0u);
    EXPECT_EQ(supported, 0x1111u);
    EXPECT_EQ(current, 0x101u);
    const uint64_t before = clock_.slept();
    EXPECT_EQ(SetVendorRadioMode(kAdapter, 2, 0x010, 0), 0u);
    // The 36 sent is 0x24: 0x4 stands for the chosen band 0x010 and takes the place of 0x1 and
    // 0x8, while the 0x20 that was stored is still there.
    EXPECT_EQ(extrasCalls(takeCalls()), (Calls{"vdchip00 SvcParamAdapter " + A + " 2 1 wModeSelect 4 4 36"}));
    EXPECT_EQ(clock_.slept() - before, 2000u);  // mode 2 waits for the driver

    uint32_t answer = 0;
    EXPECT_EQ(Get5gSupportInfo(&answer), 0u);
    EXPECT_EQ(answer, 1u);
}

TEST_F(Extras, AnUnboundServiceEntryIsNotSuccess) {
    start(2, "168C");
    // The library is bound during initialisation, so the adapter is released and initialised again
    // around the removal of the file. Initialising still succeeds, and the lack shows only when
    // the entry is used.
    ReleaseAdapter(kAdapter, 2);
    std::filesystem::remove(machine() / "system" / "libvdchip00.so");
    ASSERT_EQ(InitializeAdapter(kAdapter, 2, 2), 0u);  // the object has no service library
    EXPECT_EQ(RadioChange(1), kErrNoAdapter);
    // Without this flag and the driver key the band change would be refused as a bad argument, and
    // the missing service entry would not be reached.
    device_->vendorFlags = 1;
    driverKey(kAdapter);
    EXPECT_EQ(SetVendorRadioMode(kAdapter, 2, 0x111, 0), kErrNoAdapter);
}

TEST_F(Extras, AtherosDetails) {
    start(2, "168C");
    EXPECT_EQ(GetConnectionDetails(nullptr), kErrBadArgument);
    // Zeros on entry make it visible that the failing call filled in neither signal nor address.
    CONNECTION_DETAILS d{};
    EXPECT_EQ(GetConnectionDetails(&d), kErrNotLinked);  // not linked: nothing after the test
    EXPECT_EQ(d.rssi, 0);
    EXPECT_EQ(d.mac[0], 0);

    joinOpen("Harbour");
    // Cleared again before each reading, so that no value can be left over from an earlier one.
    d = CONNECTION_DETAILS{};
    ASSERT_EQ(GetConnectionDetails(&d), 0u);
    EXPECT_EQ(d.rssi, -55);
    EXPECT_EQ(d.quality, 90);
    EXPECT_EQ(d.mac[1], 0x1B);
    EXPECT_EQ(d.bssid[5], 0x01);
    EXPECT_EQ(d.networkType, 1u);
    EXPECT_EQ(d.frequency, 2437u);
    ASSERT_EQ(d.rateCount, 5u);
    // Rates are in kbit/s, so 5500 is 5.5 Mbit/s. This object reports 54000 as a fifth rate, where
    // the service object reports four for the same network.
    EXPECT_EQ(std::vector<uint32_t>(d.rates, d.rates + 5), (std::vector<uint32_t>{1000, 2000, 5500, 11000, 54000}));
    EXPECT_EQ(d.linkSpeed, 11000u);
    EXPECT_EQ(d.txLevelCount, 6u);
    EXPECT_EQ(d.txLevels[5], 100u);
    EXPECT_EQ(d.txPower, 100);
    EXPECT_EQ(d.authMode, 0u);
    EXPECT_EQ(d.encryption, 1u);
    EXPECT_EQ(d.securityState, 1u);  // no encryption: not asked of the back-end
    EXPECT_EQ(d.vendorFlag1, 0);
    EXPECT_EQ(d.vendorFlag2, -1);
    EXPECT_EQ(extrasCalls(takeCalls()), (Calls{"vdchip02 AtherosGetDetailInfo"}));

    // The back-end's detail function may change the encryption; then the back-end tells the security.
    writeAnswers("[vdchip02]\nAtherosGetDetailInfo.encryption=6\nVenGetStatus.security=4\n");
    d = CONNECTION_DETAILS{};
    ASSERT_EQ(GetConnectionDetails(&d), 0u);
    // The same open link gave 1 before. With the encryption changed to 6 the security state is no
    // longer settled by the object, and the 4 comes from VenGetStatus.
    EXPECT_EQ(d.securityState, 4u);
}

TEST_F(Extras, IntelAndServiceDetails) {
    start(1, "8086");
    joinOpen("Harbour");
    writeAnswers("[vdchip01]\nIntelGetSignalParam.rssi=-41\nIntelGetDetailInfo.power=17\n");
    CONNECTION_DETAILS d{};
    ASSERT_EQ(GetConnectionDetails(&d), 0u);
    // The driver would say -55, so -41 proves that the library's signal is preferred.
    EXPECT_EQ(d.rssi, -41);  // from the Intel library
    EXPECT_EQ(d.txPower, 17);
    EXPECT_EQ(d.vendorFlag1, -1);
    EXPECT_EQ(extrasCalls(takeCalls()), (Calls{"vdchip01 IntelGetDetailInfo"}));

    // The Intel library seeing no encryption on a link with privacy: the encryption is unknown,
    // and the back-end tells the security state.
    writeAnswers("[vdchip01]\nIntelGetDetailInfo.security=1\nVenGetStatus.security=2\n");
    // Sets only the link's privacy mark; the joined network itself stays open. That is enough to
    // contradict the Intel library's answer of no encryption.
    state().link.privacy = 1;
    d = CONNECTION_DETAILS{};
    ASSERT_EQ(GetConnectionDetails(&d), 0u);
    EXPECT_EQ(d.encryption, 0xFFFFFFFFu);
    EXPECT_EQ(d.securityState, 2u);

    ReleaseAdapter(kAdapter, 1);
    // The PCI id is the same as before, and only the vendor and the mode change. The network is
    // not joined again, because the link from the start of the test still serves.
    start(3, "8086");
    d = CONNECTION_DETAILS{};
    ASSERT_EQ(GetConnectionDetails(&d), 0u);
    EXPECT_EQ(d.rssi, -55);
    // All bits set, here as -1, marks a value that this object cannot tell; the transmit levels
    // and the version below follow the same rule.
    EXPECT_EQ(d.quality, -1);
    EXPECT_EQ(d.rateCount, 4u);  // 802.11b
    EXPECT_EQ(d.linkSpeed, 11000u);
    EXPECT_EQ(d.txLevelCount, 0xFFFFFFFFu);
    EXPECT_EQ(d.txPower, 100);
    EXPECT_EQ(d.version[0], 0xFF);

    ReleaseAdapter(kAdapter, 3);
    EXPECT_EQ(GetConnectionDetails(&d), kErrNoAdapter);
}

// The cable satisfies the test for a link, so the call gets as far as the rates. Their error is
// returned as a host status, and the link speed keeps its 0 because it is not asked for after
// that.
TEST_F(Extras, ServiceDetailsStopAtAFailedRatesQuery) {
    // A wired adapter with its cable in: linked, but no 802.11 rates to tell.
    writeMachine("", R"(, "wireless": false, "cable": true)", "10EC");
    device_->vendorType = 3;
    ASSERT_EQ(InitializeAdapter(kAdapter, 3, 3), 0u);
    CONNECTION_DETAILS d{};
    EXPECT_EQ(GetConnectionDetails(&d), vdlan::hostStatus(platform::kErrorNotSupported));
    EXPECT_EQ(d.linkSpeed, 0u);
}

// The service object's rates over a driver that answers as each row says.
struct RatesCase {
    const char* label;
    // A count other than 0 means that the rates are already known.
    uint32_t countOnEntry;
    // 0 lets the query succeed; another value is returned by it as the error.
    uint32_t ratesError, speedError;
    uint32_t result, count, linkSpeed;
    // The expected queries in their order, failed ones included.
    std::vector<uint32_t> asked;
};
class ServiceRates : public testing::TestWithParam<RatesCase> {};

TEST_P(ServiceRates, FollowTheQueriesAnswers) {
    const RatesCase& c = GetParam();
    std::vector<uint32_t> asked;
    const OidQuery query = [&](uint32_t oid, void* buffer, uint32_t* length) -> uint32_t {
        // Noted before the answer is chosen, so that a failing query is counted too.
        asked.push_back(oid);
        if (oid == platform::ndis::kOid80211SupportedRates) {
            if (c.ratesError) return c.ratesError;
            // In 802.11 the top bit marks a basic rate and the rest counts steps of 500 kbit/s:
            // 0x8B is 11 steps, or 5.5 Mbit/s. The four bytes mean 1, 2, 5.5 and 11 Mbit/s.
            const uint8_t rates[] = {0x82, 0x84, 0x8B, 0x96};
            std::memcpy(buffer, rates, sizeof rates);
            *length = sizeof rates;
            return 0;
        }
        if (c.speedError) return c.speedError;
        // Dividing by 10 gives kbit/s, hence the 11000 in the rows.
        const uint32_t speed = 110000;  // 11 Mbit/s in 100 bit/s
        std::memcpy(buffer, &speed, 4);
        return 0;
    };
    CONNECTION_DETAILS d{};
    d.rateCount = c.countOnEntry;
    EXPECT_EQ(ReadServiceRates(query, &d), c.result);
    EXPECT_EQ(d.rateCount, c.count);
    EXPECT_EQ(d.linkSpeed, c.linkSpeed);
    EXPECT_EQ(asked, c.asked);
}

constexpr uint32_t kRates = platform::ndis::kOid80211SupportedRates, kSpeed = platform::ndis::kOidGenLinkSpeed;
// The two failures leave different traces. Failed rates end the reading with the speed untouched
// at 0, while a failed speed keeps the four rates and sets the speed to all ones. In the last row
// the rates query would fail with 50, but it is never made because three rates are known.
INSTANTIATE_TEST_SUITE_P(
    Table, ServiceRates,
    testing::Values(RatesCase{"both_read", 0, 0, 0, 0, 4, 11000, {kRates, kSpeed}},
                    RatesCase{"failed_rates_answer_at_once", 0, 50, 0, 50, 0, 0, {kRates}},
                    RatesCase{"failed_link_speed_answers_its_error", 0, 0, 31, 31, 4, 0xFFFFFFFF, {kRates, kSpeed}},
                    RatesCase{"rates_known_on_entry", 3, 50, 0, 0, 3, 11000, {kSpeed}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Extras, DriverParameters) {
    start(2, "168C");
    uint32_t size = 4;
    uint32_t value = 0;
    EXPECT_EQ(GetAdapterParam("wModeSelect", &size, &value),
              vdlan::hostStatus(platform::kErrorFileNotFound));  // no class key
    // The class now has an entry, but for another adapter. The search runs to its end, which gives
    // an error different from that of a missing class.
    driverKey("{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(GetAdapterParam("wModeSelect", &size, &value), vdlan::hostStatus(platform::kErrorNoMoreItems));
    driverKey(kAdapter);

    const uint32_t select = 22;
    // The type comes before the size: 4 is a DWORD in the registry and 1, used for the name below,
    // is a string.
    ASSERT_EQ(SetAdapterParam("wModeSelect", 4, 4, &select), 0u);
    size = 4;
    ASSERT_EQ(GetAdapterParam("wModeSelect", &size, &value), 0u);
    EXPECT_EQ(value, 22u);
    EXPECT_EQ(size, 4u);

    // A text without its NUL is stored as given; a value larger than the buffer reads as none.
    ASSERT_EQ(SetAdapterParam("Name", 1, 5, "hello!"), 0u);
    // Filled with a visible letter so that the NUL can only come from the call.
    char small[4] = {'x', 'x', 'x', 'x'};
    // Room for four bytes against the five stored. The call still succeeds, so a caller has to
    // look at the returned size of 0 to tell that there is no value.
    size = sizeof small;
    EXPECT_EQ(GetAdapterParam("Name", &size, small), 0u);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(small[0], '\0');

    ReleaseAdapter(kAdapter, 2);
    EXPECT_EQ(GetAdapterParam("wModeSelect", &size, &value), kErrNoAdapter);
}

}  // namespace
}  // namespace nettest
