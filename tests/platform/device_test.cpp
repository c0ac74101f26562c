/*
 * Checks device enumeration, enabling, node status and driver file versions against a hardware
 * description written as JSON, so no real adapter is needed. The fixture writes that description
 * before each device test, which lets a test delete or damage it without affecting the next.
 * Enumeration yields instance ids and adapter GUIDs; the ids are the keys for switching a device
 * and asking its status, the GUIDs for opening it through ndis. The GUID syntax test at the end
 * uses no machine at all.
 */
#include "platform/device/device.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "platform/core/machine.h"
#include "platform/device/guid.h"
#include "platform/device/hardware.h"
#include "platform/ndis/ndis.h"
#include "sim/machine/machine.h"
#include "tests/support/machine.h"

namespace {

using namespace platform;
using namespace platform::device;

constexpr const char* kFirst = "{11111111-2222-3333-4444-555555555555}";
constexpr const char* kSecond = "{66666666-7777-8888-9999-000000000000}";
constexpr const char* kFirstPath =
    "\\\\?\\PCI#VEN_8086&DEV_4222&SUBSYS_10058086&REV_02#4&2A0C9C1B&0&00E1#"
    "{ad498944-762f-11d0-8dcb-00c04fc3358c}\\{11111111-2222-3333-4444-555555555555}";
constexpr const char* kFirstId = "PCI\\VEN_8086&DEV_4222&SUBSYS_10058086&REV_02\\4&2A0C9C1B&0&00E1";

class Devices : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // The first adapter spells out its location and class index, while the second omits them
        // and its revision, so one description covers both given and default values. A failed
        // write is fatal here, and the test body is then skipped.
        ASSERT_EQ(sim::replaceFile(sim::hardwarePath(), R"({
          "adapters": [
            {"guid": "{11111111-2222-3333-4444-555555555555}", "location": "4&2A0C9C1B&0&00E1", "classIndex": 7,
             "pci": {"vendor": "8086", "device": "4222", "subsystem": "10058086", "revision": "02"},
             "mac": "00:1B:77:00:00:01",
             "driver": {"service": "w", "file": "w4222.sys", "version": "10.5.1.72", "company": "Intel Corporation"}},
            {"guid": "{66666666-7777-8888-9999-000000000000}", "present": false,
             "pci": {"vendor": "168C", "device": "001B", "subsystem": "10261186"},
             "mac": "00:13:CE:00:00:02", "driver": {"service": "a", "file": "a.sys"}}],
          "wzc": {"version": "5.2.3790.1830"},
          "files": [{"path": "system/extra.dll", "version": "1.2.3.4", "company": "Someone"}]})",
                                   0644),
                  platform::kErrorSuccess);
    }
    // Uses EXPECT because the fatal ASSERT macros work only in functions returning void. After a
    // failure the caller still gets whatever the list holds, so callers check its size before
    // indexing.
    static std::vector<Device> list(Scope scope) {
        std::vector<Device> out;
        EXPECT_EQ(enumerate(scope, out), platform::kErrorSuccess);
        return out;
    }
};

TEST_F(Devices, EnumerationByScope) {
    const auto present = list(Scope::Present);
    // The second adapter is marked as not present, which leaves one device in this scope.
    ASSERT_EQ(present.size(), 1u);
    EXPECT_EQ(present[0].interfacePath, kFirstPath);
    EXPECT_EQ(present[0].instanceId, kFirstId);
    // The class index is written as four digits: 7 becomes 0007.
    EXPECT_EQ(present[0].driverKey, "{4D36E972-E325-11CE-BFC1-08002BE10318}\\0007");
    EXPECT_EQ(present[0].adapterGuid, kFirst);

    const auto all = list(Scope::All);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].adapterGuid, kSecond);
    // Defaults for what hardware.json leaves out: the second adapter's place.
    EXPECT_EQ(all[1].driverKey, "{4D36E972-E325-11CE-BFC1-08002BE10318}\\0002");
    // The missing revision becomes 00, and the missing location is filled with a default one.
    EXPECT_EQ(all[1].instanceId, "PCI\\VEN_168C&DEV_001B&SUBSYS_10261186&REV_00\\4&1A2B3C4D&0&00E1");
}

TEST_F(Devices, NoMachineHasNoDevices) {
    // Without the description, enumeration still succeeds and gives an empty list; list() itself
    // checks for the success code.
    std::filesystem::remove(sim::hardwarePath());
    EXPECT_TRUE(list(Scope::All).empty());
}

TEST_F(Devices, DamagedDescriptionIsAnError) {
    // This is well-formed JSON with an unusable GUID, so the error must come from checking the
    // values and not from parsing.
    ASSERT_EQ(sim::replaceFile(sim::hardwarePath(), R"({"adapters": [{"guid": "not-a-guid"}]})", 0644),
              platform::kErrorSuccess);
    std::vector<Device> out;
    EXPECT_EQ(enumerate(Scope::All, out), kErrorInvalidData);
}

TEST_F(Devices, DisablingLeavesThePresentSet) {
    // Disabling removes the device from the present scope but not from the full one, and ndis can
    // then no longer open it by GUID.
    ASSERT_EQ(setEnabled(kFirstId, false), platform::kErrorSuccess);
    EXPECT_TRUE(list(Scope::Present).empty());
    EXPECT_EQ(list(Scope::All).size(), 2u);
    ndis::Device d;
    EXPECT_EQ(ndis::Device::open(kFirst, d), kErrorFileNotFound);
    uint32_t status = 0, problem = 0;
    // A disabled device still has a node to ask, unlike an absent one, for which the call fails.
    ASSERT_EQ(nodeStatus(kFirstId, status, problem), platform::kErrorSuccess);
    EXPECT_TRUE(status & kDnHasProblem);
    EXPECT_EQ(problem, kProblemDisabled);

    ASSERT_EQ(setEnabled(kFirstId, true), platform::kErrorSuccess);
    ASSERT_EQ(list(Scope::Present).size(), 1u);
    EXPECT_EQ(ndis::Device::open(kFirst, d), platform::kErrorSuccess);
    ASSERT_EQ(nodeStatus(kFirstId, status, problem), platform::kErrorSuccess);
    // Compared for equality, not bit by bit, so a problem flag left over from the disabled state
    // would fail here.
    EXPECT_EQ(status, kDnDriverLoaded | kDnStarted | kDnDisableable | kDnNtEnumerator | kDnNtDriver);
    EXPECT_EQ(problem, 0u);

    EXPECT_EQ(setEnabled("PCI\\VEN_0000&DEV_0000\\0", true), kErrorDevNotExist);
}

TEST_F(Devices, NodeStatusOfAnAbsentDeviceFails) {
    // The value 7 marks the outputs, to show at the end that failed calls leave them untouched.
    uint32_t status = 7, problem = 7;
    const auto all = list(Scope::All);
    EXPECT_EQ(nodeStatus(all[1].instanceId, status, problem), kErrorDevNotExist);
    EXPECT_EQ(nodeStatus("pci\\ven_8086&dev_4222&subsys_10058086&rev_02\\4&2a0c9c1b&0&00e1", status, problem),
              kErrorDevNotExist);  // instance ids compare exactly
    EXPECT_EQ(status, 7u);
    EXPECT_EQ(problem, 7u);
}

TEST_F(Devices, FileVersionsComeFromTheDescription) {
    ASSERT_EQ(ensureFolder(driverFolder()), platform::kErrorSuccess);
    // Each file holds a single byte, so no version can come from its contents. plain.dll is
    // deliberately not described in the JSON.
    for (const char* name :
         {"system/drivers/w4222.sys", "system/libwzcsapi.so", "system/extra.dll", "system/plain.dll"})
        std::ofstream(machine() / name).put('x');

    FileVersion v;
    ASSERT_EQ(fileVersion(driverFolder() / "W4222.SYS", v), kErrorFileNotFound);  // files keep their case here
    ASSERT_EQ(fileVersion(driverFolder() / "w4222.sys", v), platform::kErrorSuccess);
    EXPECT_EQ((std::array{v.major, v.minor, v.build, v.revision}), (std::array<uint16_t, 4>{10, 5, 1, 72}));
    EXPECT_EQ(v.company, "Intel Corporation");
    // The write time comes from the file just created, so it must lie after the Unix epoch.
    EXPECT_GT(v.lastWrite.value(), kUnixEpochAsFileTime);

    // The path contains a parent step and must still match the described library, whose version is
    // the one given under wzc.
    ASSERT_EQ(fileVersion(machine() / "system" / "drivers" / ".." / "libwzcsapi.so", v), platform::kErrorSuccess);
    EXPECT_EQ((std::array{v.major, v.minor, v.build, v.revision}), (std::array<uint16_t, 4>{5, 2, 3790, 1830}));
    ASSERT_EQ(fileVersion(machine() / "system/extra.dll", v), platform::kErrorSuccess);
    EXPECT_EQ(v.company, "Someone");

    // The file exists but has no description. The major number was 1 after extra.dll, so the 0
    // shows that a failed call clears the old version.
    EXPECT_EQ(fileVersion(machine() / "system/plain.dll", v), kErrorResourceTypeNotFound);
    EXPECT_EQ(v.major, 0u);
    EXPECT_EQ(fileVersion(machine() / "system/none.dll", v), kErrorFileNotFound);
    EXPECT_EQ(fileVersion(sim::hardwarePath(), v), kErrorResourceTypeNotFound);
}

// A process without the machine's library finds the hardware in the machine's system folder,
// and a machine without it has none.
TEST_F(Devices, TheHardwareComesFromTheMachinesSystemFolder) {
    // Runs in a child so that unbinding the library does not affect the other tests. Results 1 and
    // 2 tell which stage failed. The first enumeration finds no library, and that outcome must not
    // stick, because the second has to load the copied one.
    EXPECT_EQ(vdtest::runChild([this] {
                  bindHardware(nullptr);
                  std::vector<Device> out;
                  if (enumerate(Scope::All, out) != platform::kErrorSuccess || !out.empty() || hardware()) return 1;
                  std::filesystem::create_directories(machine() / "system");
                  std::filesystem::copy_file(VDTEST_HARDWARE_LIBRARY, machine() / "system" / kHardwareLibrary);
                  if (enumerate(Scope::All, out) != platform::kErrorSuccess || out.size() != 2) return 2;
                  return 0;
              }),
              0);
}

TEST(Guid, BracedGuidsOnly) {
    EXPECT_TRUE(isBracedGuid("{6b4b4d35-2F5E-4C8A-9D1B-3A7E5C2F8B41}"));
    // In order: empty, no braces, one digit short, one digit too many, an underscore for a dash, a
    // letter that is not hexadecimal, and path steps inside the braces.
    for (const char* bad : {"", "6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41", "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B4}",
                            "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B411}", "{6B4B4D35_2F5E-4C8A-9D1B-3A7E5C2F8B41}",
                            "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8BG1}", "{..\\..\\..\\-2F5E-4C8A-9D1B-3A7E5C2F8B41}"})
        EXPECT_FALSE(isBracedGuid(bad)) << bad;
}

}  // namespace
