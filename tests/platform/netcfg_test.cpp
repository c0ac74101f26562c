/*
 * Lists the binding paths of a network component, disables one under the write lock and checks
 * when the change takes effect. A change is first noted on the lock with setEnabled() and appears
 * in appliedChanges() after apply(). The lock has one holder at a time; waiting for it runs on the
 * test's clock, so the timeout can be measured exactly.
 */
#include "platform/netcfg/netcfg.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "sim/machine/machine.h"
#include "tests/support/machine.h"

namespace {

using namespace platform;
using namespace platform::netcfg;

class NetCfg : public vdtest::MachineTest {
protected:
    // Two adapters, the second marked as not present, so that listing and changing paths can be
    // shown to leave it out.
    void SetUp() override {
        MachineTest::SetUp();
        const std::string json = R"({"adapters": [
          {"guid": "{11111111-2222-3333-4444-555555555555}", "pci": {"vendor": "8086", "device": "4222", "subsystem": "10058086"},
           "location": "4&1&0", "mac": "00:1B:77:00:00:01", "driver": {"service": "w", "file": "w.sys"}},
          {"guid": "{66666666-7777-8888-9999-000000000000}", "pci": {"vendor": "168C", "device": "0013", "subsystem": "00000000"},
           "location": "4&2&0", "mac": "00:1B:77:00:00:02", "present": false, "driver": {"service": "a", "file": "a.sys"}}],
         "networks": []})";
        ASSERT_EQ(sim::replaceFile(sim::hardwarePath(), json, 0644), platform::kErrorSuccess);
    }
};

TEST_F(NetCfg, PathsOfThePresentAdaptersChangedUnderTheLock) {
    std::vector<std::string> tokens;
    ASSERT_EQ(bindingPaths(kTcpip, tokens), platform::kErrorSuccess);
    ASSERT_EQ(tokens.size(), 1u);
    // A path is the component, ">" and the device's instance path, built from the pci values and
    // ending in the adapter's location.
    EXPECT_EQ(tokens[0], "ms_tcpip>PCI\\VEN_8086&DEV_4222&SUBSYS_10058086&REV_00\\4&1&0");
    std::vector<std::string> other;
    EXPECT_EQ(bindingPaths("ms_netbt", other), kErrorFileNotFound);

    // A default-made lock holds nothing, so changes through it must be refused.
    WriteLock none;
    EXPECT_EQ(none.setEnabled(tokens[0], false), kErrorInvalidHandle);
    EXPECT_EQ(none.apply(), kErrorInvalidHandle);

    WriteLock lock;
    ASSERT_EQ(WriteLock::acquire(5, "test", lock), platform::kErrorSuccess);
    // Well formed, but it names the absent adapter.
    EXPECT_EQ(lock.setEnabled("ms_tcpip>PCI\\VEN_168C&DEV_0013&SUBSYS_00000000&REV_00\\4&2&0", false),
              kErrorFileNotFound);
    ASSERT_EQ(lock.setEnabled(tokens[0], false), platform::kErrorSuccess);
    EXPECT_TRUE(appliedChanges().empty());  // nothing before the apply
    ASSERT_EQ(lock.apply(), platform::kErrorSuccess);
    EXPECT_EQ(appliedChanges(), (std::vector<std::string>{tokens[0] + " disable"}));

    // A second writer waits its time out and gives up; the clock is the test's.
    WriteLock second;
    // Measured as a difference, since earlier steps may have slept too.
    const uint64_t before = clock_.slept();
    EXPECT_EQ(WriteLock::acquire(5, "other", second), kErrorTimeout);
    EXPECT_EQ(clock_.slept() - before, 5u);
    // Assigning an empty lock releases the held one; without this the next acquire would time out
    // again.
    lock = WriteLock{};
    EXPECT_EQ(WriteLock::acquire(5, "other", second), platform::kErrorSuccess);
}

}  // namespace
