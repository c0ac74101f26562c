// The adapter-control and recovery exports over the small machine.
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "common/status_codes.h"
#include "device/vdlandev.h"
#include "platform/core/error.h"
#include "platform/sync/sync.h"
#include "platform/text/text.h"
#include "tests/device/device_machine.h"

namespace {

using namespace vdtest;
using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;

class Control : public DeviceMachine {
protected:
    static std::set<std::string> present() {
        ADAPTER_ENTRY entries[8];
        uint32_t count = 8;
        EXPECT_EQ(GetAdapterList(3, &count, entries), 0u);
        std::set<std::string> out;
        for (uint32_t i = 0; i < count; ++i) out.insert(entries[i].name);
        return out;
    }
    static void setEnabled(const char* guid, bool on) {
        ADAPTER_ENTRY e{};
        std::strcpy(e.name, guid);
        ASSERT_EQ(SetAdapterEnable(&e, on), 0u);
    }
};

TEST_F(Control, DisableWlanKeepsTheFlaggedBoardOn) {
    EXPECT_EQ(DisableWlan(), 0u);
    EXPECT_EQ(present(), (std::set<std::string>{kAtherosKept, kWired}));
}

TEST_F(Control, EnableInAthExaminesEveryPresentAdapter) {
    // Present wireless: the flagged board, then an Intel adapter. The Intel adapter ends it.
    setEnabled(kIntel4222, false);
    EXPECT_EQ(EnableInAth(), 0u);
    EXPECT_EQ(present().count(kAtherosOff), 0u);

    // With only the flagged board present, the unflagged board is enabled after its waits.
    setEnabled(kIntel4220, false);
    const uint64_t before = clock_.slept();
    EXPECT_EQ(EnableInAth(), 0u);
    EXPECT_EQ(present().count(kAtherosOff), 1u);
    EXPECT_EQ(clock_.slept() - before, 4000u);
}

TEST_F(Control, DisableWlan2RestartsTheFlaggedBoard) {
    const uint64_t before = clock_.slept();
    EXPECT_EQ(DisableWlan2(), 10u);  // the disabled board is an unflagged Atheros one
    EXPECT_EQ(clock_.slept() - before, 3000u);
    EXPECT_EQ(present(), (std::set<std::string>{kAtherosKept, kWired}));
}

TEST_F(Control, IntelTypeFollowsTheTableFlags) {
    EXPECT_EQ(GetIntelType(), 1u);  // 4220 comes first
    setEnabled(kIntel4220, false);
    EXPECT_EQ(GetIntelType(), 2u);
    setEnabled(kIntel4222, false);
    EXPECT_EQ(GetIntelType(), 0u);
}

TEST_F(Control, VendorDeviceAndDeviceId) {
    char16_t vendor[32], version[32];
    EXPECT_EQ(GetVendorDevice(vendor, version), 1u);
    EXPECT_EQ(platform::toUtf8(vendor), "2");
    EXPECT_EQ(platform::toUtf8(version), "1.2.3.4");
    EXPECT_EQ(GetVendorDevice(vendor, nullptr), 0u);

    char16_t id[64];
    ASSERT_EQ(GetDeviceID(id), 0u);
    EXPECT_EQ(platform::toUtf8(id), "PCI#VEN_8086&DEV_4220");
    EXPECT_EQ(IsAthInstalled(), 0u);
}

TEST_F(Control, NullArgumentsAreRefused) {
    VERSION_INFO info{};
    ADAPTER_DETAIL detail{};
    uint32_t value = 0;
    EXPECT_EQ(GetAdapterDetail(kIntel4220, nullptr), vdlan::kErrBadArgument);
    EXPECT_EQ(GetAdapterDetail(nullptr, &detail), vdlan::kErrBadArgument);
    EXPECT_EQ(SetAdapterEnable(nullptr, 1), vdlan::kErrBadArgument);
    EXPECT_EQ(GetVerInfoByGuid(nullptr, &info), vdlan::kErrBadArgument);
    EXPECT_EQ(GetVendoerInfo(nullptr, &value, &value), vdlan::kErrBadArgument);
    EXPECT_EQ(ReloadAdapterDriver(nullptr), vdlan::kErrBadArgument);
    EXPECT_EQ(GetModuleFileVersion(nullptr, nullptr), vdlan::kErrBadArgument);
    EXPECT_EQ(GetDeviceID(nullptr), vdlan::kErrBadArgument);
}

TEST_F(Control, TheMainProgramCountsOnlyWhileItOwnsItsMutex) {
    EXPECT_EQ(IsExecuteVDMain(0), 0u);
    EXPECT_EQ(IsExecuteVDMain(0), 0u);  // asking leaves no trace

    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t owner = startChild([&] {
        platform::NamedMutex mutex;
        if (platform::NamedMutex::create("Veradynite_Main_Mutex", mutex) || mutex.wait(0) != platform::WaitResult::Acquired)
            return 1;
        char c = 1;
        if (::write(ready[1], &c, 1) != 1 || ::read(done[0], &c, 1) != 1) return 2;
        return 0;
    });
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(IsExecuteVDMain(0), 1u);
    // A process that is not the main program is never ended.
    EXPECT_EQ(IsExecuteVDMain(1), 1u);
    EXPECT_EQ(::kill(owner, 0), 0);
    ASSERT_EQ(::write(done[1], &c, 1), 1);
    EXPECT_EQ(waitChild(owner), 0);
    EXPECT_EQ(IsExecuteVDMain(0), 0u);  // its owner ended
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

const std::string kTcpip = std::string("SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\") + kAtherosKept;
const std::string kNetbt = std::string("SYSTEM\\CurrentControlSet\\Services\\NetBT\\Parameters\\Interfaces\\Tcpip_") + kAtherosKept;

uint32_t dword(Hive hive, const std::string& path, const char* name) {
    Key k;
    uint32_t value = 0xDEAD;
    if (Key::open(hive, path, Access::Read, k) == 0) k.readDword(name, value);
    return value;
}

TEST_F(Control, SettingsRoundTripThroughTheRecoveryKey) {
    ASSERT_EQ(SaveInfo(), 0u);
    // The backup adapter is the first Atheros one of several.
    EXPECT_EQ(dword(Hive::CurrentUser, "Korvine\\RecoverWirelessNetwork\\key1", "EnableDHCP"), 1u);
    EXPECT_EQ(dword(Hive::CurrentUser, "Korvine\\RecoverWirelessNetwork\\key2", "NetbiosOptions"), 0u);

    machineKey(kTcpip).setDword("EnableDHCP", 0);
    machineKey(kNetbt).setDword("NetbiosOptions", 2);
    ASSERT_EQ(RestoreInfo(), 0u);
    EXPECT_EQ(dword(Hive::LocalMachine, kTcpip, "EnableDHCP"), 1u);
    EXPECT_EQ(dword(Hive::LocalMachine, kNetbt, "NetbiosOptions"), 0u);
    Key gone, kept;
    EXPECT_EQ(Key::open(Hive::CurrentUser, "Korvine\\RecoverWirelessNetwork", Access::Read, gone), platform::kErrorFileNotFound);
    EXPECT_EQ(Key::open(Hive::CurrentUser, "Korvine", Access::Read, kept), 0u);
}

TEST_F(Control, ARestoreInAnotherProcessFindsNothing) {
    ASSERT_EQ(runChild([] { return int(SaveInfo()); }), 0);
    machineKey(kTcpip).setDword("EnableDHCP", 0);
    EXPECT_EQ(RestoreInfo(), 0u);
    EXPECT_EQ(dword(Hive::LocalMachine, kTcpip, "EnableDHCP"), 0u);
    Key kept;
    EXPECT_EQ(Key::open(Hive::CurrentUser, "Korvine\\RecoverWirelessNetwork", Access::Read, kept), 0u);
}

}  // namespace
