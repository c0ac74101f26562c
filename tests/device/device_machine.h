/*
 * Writes a JSON description of five network adapters and a WZC library version, and has vdsim
 * build a simulated machine from it before each test. The GUID constants tie the tests to single
 * adapters, adapterJson derives an adapter's other properties from its index, and deviceHardware
 * joins the adapters into one description. The fixture's SetUp passes that to make(), which a
 * derived fixture can call with hardware of its own, after MachineTest::SetUp has run.
 */
#pragma once
// A small machine for the device library's tests, made by vdsim:
//   Intel 4220 (wireless), Intel 4222 (wireless), an Atheros board that the switching
//   exports keep on, a wired adapter that the table does not know, and an unflagged Atheros
//   board that is disabled.
#include <fstream>
#include <string>

#include "platform/registry/registry.h"
#include "tests/support/machine.h"
#include "tests/support/sim_machine.h"

namespace vdtest {

inline constexpr const char* kIntel4220 = "{11111111-0000-0000-0000-000000000001}";
inline constexpr const char* kIntel4222 = "{11111111-0000-0000-0000-000000000002}";
inline constexpr const char* kAtherosKept = "{11111111-0000-0000-0000-000000000003}";
inline constexpr const char* kWired = "{11111111-0000-0000-0000-000000000004}";
inline constexpr const char* kAtherosOff = "{11111111-0000-0000-0000-000000000005}";

// The index runs through all derived values: 3 gives the address 00:1B:77:00:00:03, the file
// drv3.sys and the version 1.2.3.4. It must be one digit, since a 0 is put before it in the
// address. The extra text goes in before the closing brace, so it has to begin with a comma.
inline std::string adapterJson(const char* guid, const char* vendor, const char* device, const char* subsystem,
                               int index, const char* extra = "") {
    return std::string("{\"guid\": \"") + guid + "\", \"pci\": {\"vendor\": \"" + vendor + "\", \"device\": \"" +
           device + "\", \"subsystem\": \"" + subsystem + "\"}, \"classIndex\": " + std::to_string(index) +
           ", \"location\": \"4&0&0&0" + std::to_string(index) + "\", \"mac\": \"00:1B:77:00:00:0" +
           std::to_string(index) + "\", \"description\": \"Adapter " + std::to_string(index) +
           "\", \"connection\": \"Connection " + std::to_string(index) + "\", \"driver\": {\"service\": \"drv" +
           std::to_string(index) + "\", \"file\": \"drv" + std::to_string(index) + ".sys\", \"version\": \"1.2." +
           std::to_string(index) + ".4\", \"company\": \"Maker " + std::to_string(index) + "\"}" + extra + "}";
}

// The flagged Atheros board is listed first although its index is 3, so list order and index order
// differ.
inline std::string deviceHardware(const std::string& wzcVersion = "5.1.2600.2180") {
    return "{\"adapters\": [" + adapterJson(kAtherosKept, "168C", "001B", "20631B7C", 3) + ", " +
           adapterJson(kIntel4220, "8086", "4220", "00018086", 1) + ", " +
           adapterJson(kIntel4222, "8086", "4222", "00028086", 2) + ", " +
           adapterJson(kWired, "10EC", "8139", "813910EC", 4, ", \"wireless\": false") + ", " +
           adapterJson(kAtherosOff, "168C", "001B", "20411B7C", 5, ", \"enabled\": false") +
           "], \"wzc\": {\"version\": \"" + wzcVersion + "\"}}";
}

// A machine made from hardware (deviceHardware() unless a test gives its own).
class DeviceMachine : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        make(deviceHardware());
    }
    void make(const std::string& hardware) {
        const auto file = machine().parent_path() / (machine().filename().string() + ".json");
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // vdsim reads the file.
        std::ofstream(file) << hardware;
        ASSERT_EQ(vdsim({"init", machine().string(), "--hardware", file.string()}), 0);
        std::filesystem::remove(file);
    }
    static platform::registry::Key machineKey(const std::string& path) {
        platform::registry::Key k;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a key.
        EXPECT_EQ(platform::registry::Key::create(platform::registry::Hive::LocalMachine, path, k),
                  platform::kErrorSuccess)
            << path;
        return k;
    }
};

}  // namespace vdtest
