// The adapter's device: opening with the not-ready retries, the medium checks, queries.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "netmgmt/ndis_device.h"
#include "platform/core/error.h"
#include "platform/ndis/records.h"
#include "tests/netmgmt/fixture.h"
#include "tests/netmgmt/sim_machine.h"

namespace {

using vdlan::CNdisDevice;

// A log that keeps its lines instead of writing them.
class KeptLog : public CLogFile {
public:
    KeptLog() { LogLevel = kDebug; }
    int WriteLog(CMsg& msg) override {
        lines.emplace_back(msg.GetText());
        return 1;
    }
    std::vector<std::string> lines;
};

class NdisDeviceTest : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // The empty text leaves the air without networks, so these tests see the adapter alone.
        nettest::writeMachine("");
    }
    KeptLog log_;
};

TEST_F(NdisDeviceTest, AUsableWirelessAdapter) {
    const CNdisDevice device(nettest::kAdapter, log_);
    EXPECT_FALSE(device.failed());
    EXPECT_TRUE(device.wireless());
    EXPECT_EQ(device.openError(), platform::kErrorSuccess);
    uint8_t mac[6] = {};
    // Here 1 is the answer of a working adapter, while a 1 from QueryOid in the tests below means
    // that no request was sent.
    EXPECT_EQ(device.GetMacAddress(mac), 1u);
    EXPECT_EQ(device.IsConnected(), 0u);
    EXPECT_EQ(device.IsAdhoc(), 0u);
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(NdisDeviceTest, NotReadyThreeTimesFailsAfterThreeWaits) {
    // The -1 does not run out during the test, unlike the 1 in the next test, which the first open
    // uses up.
    nettest::changeAdapterState([](sim::Adapter&, sim::AdapterState& s) { s.notReadyOpens = -1; });
    const uint64_t before = clock_.slept();
    const CNdisDevice device(nettest::kAdapter, log_);
    EXPECT_TRUE(device.failed());
    EXPECT_EQ(device.openError(), platform::kErrorNotReady);
    // A wait follows the last failed open as well, so three failures cost three waits of 1000. The
    // log shows the same pairing: an error and a retry line for each attempt.
    EXPECT_EQ(clock_.slept() - before, 3000u);
    const std::string retry = std::string("retry to open. [\\\\.\\") + nettest::kAdapter + "]";
    EXPECT_EQ(log_.lines, (std::vector<std::string>{"Device open error. [21]", retry, "Device open error. [21]", retry,
                                                    "Device open error. [21]", retry}));
}

TEST_F(NdisDeviceTest, NotReadyOnceIsRetried) {
    nettest::changeAdapterState([](sim::Adapter&, sim::AdapterState& s) { s.notReadyOpens = 1; });
    const CNdisDevice device(nettest::kAdapter, log_);
    EXPECT_FALSE(device.failed());
    // One failed open leaves an error line and a retry line; the open that then succeeds adds
    // none.
    EXPECT_EQ(log_.lines.size(), 2u);
}

TEST_F(NdisDeviceTest, AMissingAdapterFailsAtOnce) {
    const uint64_t before = clock_.slept();
    const CNdisDevice device("{99999999-0000-0000-0000-000000000000}", log_);
    EXPECT_TRUE(device.failed());
    EXPECT_EQ(device.openError(), platform::kErrorFileNotFound);
    // Only the not-ready error is shown to be waited on; a missing file ends the open after one
    // attempt and one line.
    EXPECT_EQ(clock_.slept(), before);
    EXPECT_EQ(log_.lines, (std::vector<std::string>{"Device open error. [2]"}));
    uint32_t value = 0, length = 4;
    // The buffer and the length are valid here, so the 1 comes from the device that did not open.
    EXPECT_EQ(device.QueryOid(platform::ndis::kOidGenLinkSpeed, &value, &length), 1u);  // no handle
}

TEST_F(NdisDeviceTest, QueriesCheckTheirArgumentsAndLogFailures) {
    const CNdisDevice device(nettest::kAdapter, log_);
    uint32_t value = 0, length = 0;
    EXPECT_EQ(device.QueryOid(platform::ndis::kOidGenLinkSpeed, &value, &length), 1u);
    length = 4;
    // The length is good now, which leaves the null buffer as the reason for the refusal.
    EXPECT_EQ(device.QueryOid(platform::ndis::kOidGenLinkSpeed, nullptr, &length), 1u);
    EXPECT_TRUE(log_.lines.empty());  // no request, no line
    // Both arguments are valid, so this request reaches the driver and its failure is logged. Read
    // as signed, 0xFFFFFFF0 is 4294967280 - 4294967296 = -16.
    EXPECT_NE(device.QueryOid(0xFFFFFFF0, &value, &length), 0u);
    // Both numbers are printed signed, as the driver's 32-bit words read in decimal.
    EXPECT_EQ(log_.lines.back(), "DeviceIo query error. [50], QueryNumber=-16");
}

}  // namespace
