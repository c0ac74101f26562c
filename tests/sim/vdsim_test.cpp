/*
 * Runs the vdsim tool against a temporary machine folder and checks the outcome from the test's
 * own process: files and modes through stat, settings through the registry calls, radio state
 * through NDIS queries. The two sides share the folder that VERADYN_MACHINE names, so a change
 * made by a finished command can be seen without reopening a device. The fixture hands over an
 * empty folder, so a test has to run `init` before it reads or changes the machine. Exit status is
 * part of the contract here: 0 for done, 1 for a refused request, 2 for an unknown command.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "platform/core/machine.h"
#include "platform/core/user.h"
#include "platform/ndis/ndis.h"
#include "platform/registry/registry.h"
#include "sim/machine/json.h"
#include "sim/machine/machine.h"
#include "tests/support/machine.h"
#include "tests/support/sim_machine.h"

namespace {

using namespace platform;
using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;

constexpr const char* kAdapter = "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}";
// The text between the two backslashes is also the subkey name expected under Enum\PCI, so this
// constant and that check change together.
constexpr const char* kPnpId = "PCI\\VEN_8086&DEV_4222&SUBSYS_10058086&REV_02\\4&2A0C9C1B&0&00E1";

using vdtest::vdsim;

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed parse
// or size check in the caller.
std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The mask drops the file type but keeps the sticky and set-id bits, so a shared folder reads as
// 01777 and not 0777. A path that cannot be examined gives 0, which matches none of the modes
// expected here. Links are followed.
unsigned modeOf(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Uses EXPECT because an ASSERT cannot return from a function that yields a value; after a failed
// open the read is still tried, and both failures name the key.
std::string text(const std::string& keyPath, const char* name) {
    Key k;
    std::string value;
    EXPECT_EQ(Key::open(Hive::LocalMachine, keyPath, Access::Read, k), platform::kErrorSuccess) << keyPath;
    EXPECT_EQ(k.readString(name, value), platform::kErrorSuccess) << keyPath << " " << name;
    return value;
}

uint32_t dword(const std::string& keyPath, const char* name) {
    Key k;
    // Starts at a value no test expects, so a read that leaves it untouched cannot pass for a
    // genuine 0 such as ShowIcon.
    uint32_t value = 0xDEAD;
    EXPECT_EQ(Key::open(Hive::LocalMachine, keyPath, Access::Read, k), platform::kErrorSuccess) << keyPath;
    EXPECT_EQ(k.readDword(name, value), platform::kErrorSuccess) << keyPath << " " << name;
    return value;
}

class Vdsim : public vdtest::MachineTest {
protected:
    // A failed ASSERT leaves just this helper, not the test that called it, so the test's later
    // checks still run and fail too.
    void init() { ASSERT_EQ(vdsim({"init", machine().string()}), 0); }
    // The list opens with a 32-bit entry count. The buffer starts zeroed, so a query that writes
    // nothing counts as 0 networks besides failing its own check.
    static uint32_t bssCount(const ndis::Device& d) {
        std::vector<uint8_t> list(16384);
        uint32_t length = uint32_t(list.size());
        EXPECT_EQ(d.query(ndis::kOid80211BssidList, list.data(), length), platform::kErrorSuccess);
        uint32_t count = 0;
        std::memcpy(&count, list.data(), 4);
        return count;
    }
    // Finds a network by the last byte of its address: 0x08 stands for 02:1A:11:00:00:08. The
    // result is 0 when nothing matches, which cannot be mistaken for the negative levels the tests
    // expect.
    static int32_t signalOf(const ndis::Device& d, uint8_t lastByte) {
        std::vector<uint8_t> list(16384);
        uint32_t length = uint32_t(list.size());
        EXPECT_EQ(d.query(ndis::kOid80211BssidList, list.data(), length), platform::kErrorSuccess);
        uint32_t count = 0;
        std::memcpy(&count, list.data(), 4);
        // Entries start right after the 4-byte count.
        size_t at = 4;
        for (uint32_t i = 0; i < count; ++i) {
            ndis::WlanBssidEx e{};
            // Entries vary in length, so just the fixed part before `ies` is copied; memcpy also
            // avoids reading a struct at an unaligned address.
            std::memcpy(&e, list.data() + at, offsetof(ndis::WlanBssidEx, ies));
            if (e.macAddress[5] == lastByte) return e.rssi;
            // The entry's own length, not sizeof, leads to the next one, because the information
            // elements are part of it.
            at += e.length;
        }
        return 0;
    }
};

TEST_F(Vdsim, InitMakesTheMachineFolder) {
    init();
    // Both files are parsed before the comparison, so a difference in layout or spacing does not
    // count, while a differing value does.
    sim::Hardware h, shipped;
    ASSERT_EQ(sim::parseHardware(read(sim::hardwarePath()), h), platform::kErrorSuccess);
    ASSERT_EQ(sim::parseHardware(read(VDSIM_DEFAULT_HARDWARE), shipped), platform::kErrorSuccess);
    EXPECT_EQ(h, shipped);

    // The sticky bit lets all users create files here while keeping them from deleting or renaming
    // each other's.
    EXPECT_EQ(modeOf(machine() / "run/air"), 01777u);
    EXPECT_EQ(modeOf(sim::statePath()), 0666u);
    EXPECT_EQ(modeOf(machine() / "run/air/lock"), 0644u);
    EXPECT_EQ(modeOf(machine() / "system/drivers/vdw4222.sys"), 0644u);
    EXPECT_TRUE(std::filesystem::is_directory(machine() / "certs"));
    EXPECT_TRUE(std::filesystem::is_empty(machine() / "certs"));

    const std::string phrase = read(machine() / "etc/cipher.phrase");
    EXPECT_EQ(modeOf(machine() / "etc/cipher.phrase"), 0644u);
    ASSERT_EQ(phrase.size(), 30u);
    // Printable ASCII without the space: 0x21 to 0x7E.
    for (char c : phrase) EXPECT_TRUE(c > 0x20 && c < 0x7F) << int(c);

    // Three keys refer to one another and must agree: the class entry 0007 names the adapter's
    // GUID, the Connection key under that GUID names the PnP id, and the device key under that id
    // names class entry 0007 again.
    const std::string cls = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002bE10318}\\0007";
    EXPECT_EQ(text(cls, "NetCfgInstanceId"), kAdapter);
    EXPECT_EQ(text(cls, "DriverDesc"), h.adapters[0].description);
    const std::string connection =
        std::string("SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\") +
        kAdapter + "\\Connection";
    EXPECT_EQ(text(connection, "PnPInstanceID"), kPnpId);
    EXPECT_EQ(text(connection, "Name"), "Wireless Network Connection");
    // Wireless adapters get 2 here; the wired one in the two-adapter test below gets 1.
    EXPECT_EQ(dword(connection, "MediaSubType"), 2u);
    EXPECT_EQ(dword(connection, "ShowIcon"), 0u);
    EXPECT_EQ(dword(connection, "IpCheckingEnabled"), 1u);
    const std::string device = std::string("SYSTEM\\CurrentControlSet\\Enum\\") + kPnpId;
    EXPECT_EQ(text(device, "DeviceDesc"), h.adapters[0].description);
    EXPECT_EQ(text(device, "Service"), "vdw4222");
    EXPECT_EQ(text(device, "Driver"), "{4D36E972-E325-11CE-BFC1-08002BE10318}\\0007");
    Key image;
    ASSERT_EQ(Key::open(Hive::LocalMachine, "SYSTEM\\CurrentControlSet\\Services\\vdw4222", Access::Read, image),
              platform::kErrorSuccess);
    uint32_t type = 0;
    std::vector<uint8_t> data;
    ASSERT_EQ(image.readValue("ImagePath", type, data), platform::kErrorSuccess);
    // The raw value includes its terminating NUL: 28 characters plus one makes 29. The explicit
    // length is needed because a plain literal would stop at that NUL.
    EXPECT_EQ(std::string(data.begin(), data.end()), std::string("system32\\DRIVERS\\vdw4222.sys\0", 29));

    // The installed-device search looks for the table's ids among the subkeys of Enum\PCI.
    Key pci;
    ASSERT_EQ(Key::open(Hive::LocalMachine, "SYSTEM\\CurrentControlSet\\Enum\\PCI", Access::Read, pci),
              platform::kErrorSuccess);
    std::string sub;
    ASSERT_EQ(pci.enumSubKey(0, sub), platform::kErrorSuccess);
    EXPECT_EQ(sub, "VEN_8086&DEV_4222&SUBSYS_10058086&REV_02");

    const std::string tcpip = std::string("SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\") +
                              kAdapter;
    EXPECT_EQ(dword(tcpip, "EnableDHCP"), 1u);
    EXPECT_EQ(dword(tcpip, "AddressType"), 0u);
    Key netbt;
    EXPECT_EQ(Key::open(Hive::LocalMachine,
                        std::string("SYSTEM\\CurrentControlSet\\Services\\NetBT\\Parameters\\Interfaces\\Tcpip_") +
                            kAdapter,
                        Access::Read, netbt),
              platform::kErrorSuccess);
    EXPECT_EQ(text("SYSTEM\\CurrentControlSet\\Services\\WZCSVC", "DisplayName"), "Wireless Zero Configuration");
    // Unlike the driver's relative path above, this one is absolute and leads into the machine
    // folder.
    EXPECT_EQ(text("SYSTEM\\CurrentControlSet\\Services\\WZCSVC", "ImagePath"),
              (machine() / "system/vdwzcsvc").string());
    // Just the three execute bits are compared; the read and write bits are left open.
    EXPECT_EQ(modeOf(machine() / "system/vdwzcsvc") & 0111, 0111u);
    EXPECT_TRUE(std::filesystem::is_regular_file(machine() / "system/libwzcsapi.so"));
    EXPECT_EQ(modeOf(machine() / "etc/wzc"), 0700u);  // the preferred lists hold keys
    EXPECT_EQ(dword(std::string("SOFTWARE\\Microsoft\\WZCSVC\\Parameters\\Interfaces\\") + kAdapter, "ControlFlags"),
              0x8000u);
    Key winlogon;
    EXPECT_EQ(Key::open(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", Access::Read,
                        winlogon),
              platform::kErrorSuccess);
}

// The per-user areas are the set-up's: made for the user running it, for each --user, and by
// add-user later, each user's own; no ordinary user may add to them.
TEST_F(Vdsim, TheSetUpMakesEachUsersAreas) {
    const uid_t nobody = vdtest::nobodyUid();
    // Handing files to another account takes root, so an ordinary run skips the test.
    if (nobody == uid_t(-1) || ::geteuid() != 0) GTEST_SKIP() << "needs root and the user nobody";
    ASSERT_EQ(vdsim({"init", machine().string(), "--user", "nobody"}), 0);
    // lstat reports the entry itself, so a link could not pass by way of its target's owner. The
    // result uid_t(-1) doubles as "not there", which the check before add-user relies on.
    const auto ownerOf = [](const std::filesystem::path& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? st.st_uid : uid_t(-1);
    };
    for (const char* area : kUserAreas) {
        SCOPED_TRACE(area);
        EXPECT_EQ(modeOf(machine() / area), 0755u);
        for (const uid_t uid : {::geteuid(), nobody}) {
            EXPECT_EQ(ownerOf(machine() / area / std::to_string(uid)), uid);
            EXPECT_EQ(modeOf(machine() / area / std::to_string(uid)), 0700u);
        }
    }
    const auto users = machine() / "registry" / "users";
    EXPECT_EQ(modeOf(users), 0755u);
    for (const uid_t uid : {::geteuid(), nobody})
        for (const char* suffix : {".db", ".db-journal"}) {
            // An ordinary user cannot create files in a 0755 folder owned by root, so the journal
            // has to be made in advance along with the database.
            EXPECT_EQ(ownerOf(users / (sidOf(uid) + suffix)), uid);
            EXPECT_EQ(modeOf(users / (sidOf(uid) + suffix)), 0600u);
        }

    // Uid 1 was not given to init, so its hive must be absent first and present after add-user.
    // The command takes a number as well as a name.
    const uid_t daemon = 1;
    EXPECT_EQ(ownerOf(users / (sidOf(daemon) + ".db")), uid_t(-1));
    EXPECT_EQ(vdsim({"add-user", "1"}), 0);
    EXPECT_EQ(ownerOf(users / (sidOf(daemon) + ".db")), daemon);
    EXPECT_EQ(ownerOf(machine() / "run/sync/1"), daemon);
    EXPECT_EQ(vdsim({"add-user", "no-such-user-here"}), 1);
}

TEST_F(Vdsim, InitRefusesAMachineAndBadHardware) {
    init();
    EXPECT_EQ(vdsim({"init", machine().string()}), 1);

    const auto other = machine() / "other";
    const auto bad = machine() / "bad.json";
    std::ofstream(bad) << R"({"adapters": [{"guid": "{not}"}]})";
    EXPECT_EQ(vdsim({"init", other.string(), "--hardware", bad.string()}), 1);
    // Hardware that does not parse must be refused before the folder is created, so that nothing
    // half made is left behind.
    EXPECT_FALSE(std::filesystem::exists(other));

    const auto two = machine() / "two.json";
    std::ofstream(two) << R"({"adapters": [
      {"guid": "{11111111-2222-3333-4444-555555555555}", "pci": {"vendor": "168C", "device": "001C", "subsystem": "30AB1186"},
       "mac": "00:13:CE:00:00:01", "driver": {"service": "ath", "file": "ath.sys"}},
      {"guid": "{66666666-7777-8888-9999-000000000000}", "pci": {"vendor": "10EC", "device": "8139", "subsystem": "0"},
       "mac": "00:E0:4C:00:00:02", "wireless": false, "driver": {"service": "rtl", "file": "rtl.sys"}}]})";
    ASSERT_EQ(vdsim({"init", other.string(), "--hardware", two.string()}), 0);
    // The phrase is made anew for each machine, not copied from a shared default.
    EXPECT_NE(read(other / "etc/cipher.phrase"), read(machine() / "etc/cipher.phrase"));
    ::setenv("VERADYN_MACHINE", other.c_str(), 1);
    // VERADYN_MACHINE now names the second machine, so the registry calls from here on read that
    // one.
    EXPECT_EQ(dword("SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\"
                    "{66666666-7777-8888-9999-000000000000}\\Connection",
                    "MediaSubType"),
              1u);
    Key wzc;
    EXPECT_EQ(Key::open(Hive::LocalMachine,
                        "SOFTWARE\\Microsoft\\WZCSVC\\Parameters\\Interfaces\\{66666666-7777-8888-9999-000000000000}",
                        Access::Read, wzc),
              kErrorFileNotFound);  // wired: WZC has no interface for it
    EXPECT_TRUE(std::filesystem::exists(other / "system/drivers/ath.sys"));
}

// vdsim runs as a process of its own; the test's next query sees each change.
TEST_F(Vdsim, WorldChangesReachTheNextQuery) {
    init();
    ndis::Device d;
    ASSERT_EQ(ndis::Device::open(kAdapter, d), platform::kErrorSuccess);
    EXPECT_EQ(bssCount(d), 7u);

    EXPECT_EQ(vdsim({"remove-network", "02:1A:11:00:00:01"}), 0);
    EXPECT_EQ(bssCount(d), 6u);
    // Removing the same network twice is an error, not a silent success.
    EXPECT_EQ(vdsim({"remove-network", "02:1A:11:00:00:01"}), 1);
    EXPECT_EQ(vdsim({"add-network", R"({"ssid": "Pier", "bssid": "02:1A:11:00:00:08", "channel": 3, "signal": -51})"}),
              0);
    EXPECT_EQ(bssCount(d), 7u);
    EXPECT_EQ(signalOf(d, 0x08), -51);
    // The address identifies a network, so a second one with the same bssid is refused even though
    // its security differs.
    EXPECT_EQ(vdsim({"add-network", R"({"ssid": "Pier", "bssid": "02:1A:11:00:00:08", "auth": "wpa2-psk"})"}), 1);

    EXPECT_EQ(vdsim({"move-network", "02:1A:11:00:00:08", "--signal", "-77", "--channel", "9"}), 0);
    EXPECT_EQ(signalOf(d, 0x08), -77);
    EXPECT_EQ(vdsim({"move-network", "02:1A:11:00:00:08", "--channel", "40"}), 1);
    EXPECT_EQ(vdsim({"move-network", "02:1A:11:00:00:08", "--signal", "-99"}), 0);
    EXPECT_EQ(bssCount(d), 6u);  // faded out of range

    EXPECT_EQ(vdsim({"switch", kAdapter, "off"}), 0);
    // With the radio off the query still succeeds; it just reports an empty list.
    EXPECT_EQ(bssCount(d), 0u);
    EXPECT_EQ(vdsim({"switch", kAdapter, "on"}), 0);
    EXPECT_EQ(bssCount(d), 6u);
    EXPECT_EQ(vdsim({"switch", "{00000000-0000-0000-0000-000000000000}", "on"}), 1);
    EXPECT_EQ(vdsim({"switch", "wlan0", "on"}), 1);

    EXPECT_EQ(vdsim({"remove-adapter", kAdapter}), 0);
    ndis::Device again;
    EXPECT_EQ(ndis::Device::open(kAdapter, again), kErrorFileNotFound);
    uint32_t v = 0, length = 4;
    // The handle opened before the removal reports a different error from a fresh open: a general
    // failure, not file not found.
    EXPECT_EQ(d.query(ndis::kOidGenMediaConnectStatus, &v, length), kErrorGenFailure);
    EXPECT_EQ(vdsim({"restore-adapter", kAdapter}), 0);
    EXPECT_EQ(ndis::Device::open(kAdapter, again), platform::kErrorSuccess);

    // The number says how many opens will fail: with 1, the next open is refused and the one after
    // it succeeds.
    EXPECT_EQ(vdsim({"not-ready", kAdapter, "1"}), 0);
    EXPECT_EQ(ndis::Device::open(kAdapter, again), kErrorNotReady);
    EXPECT_EQ(ndis::Device::open(kAdapter, again), platform::kErrorSuccess);

    EXPECT_EQ(vdsim({"--machine", (machine() / "none").string(), "switch", kAdapter, "on"}), 1);
    EXPECT_EQ(vdsim({"fly"}), 2);
}

}  // namespace

namespace {

// run/air is open to every user: a lock name planted there as a link or a second name of
// another file is never followed, nor its target's mode widened.
TEST_F(Vdsim, PlantedAirLockIsRefusedAndItsTargetLeftAlone) {
    ASSERT_EQ(vdsim({"init", machine().string()}), 0);
    const auto lock = machine() / "run" / "air" / "lock";
    const auto target = machine() / "precious";
    // The lock and its target are both removed at the start of each pass, so the hard link case
    // does not inherit the symbolic link.
    for (const bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
        std::filesystem::remove(lock);
        std::filesystem::remove(target);
        std::ofstream(target) << "secret";
        // Stricter than the lock's usual 0644, so a mode change made through the planted name
        // would show.
        ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
        if (symbolic) std::filesystem::create_symlink(target, lock);
        else std::filesystem::create_hard_link(target, lock);
        sim::World world;
        const platform::HostError status = sim::readWorld(world);
        if (symbolic) {
            EXPECT_NE(status, platform::kErrorSuccess);
        }
        // A hard link shares its target's inode, so a chmod by either name would appear here.
        EXPECT_EQ(modeOf(target), 0600u);
    }
}

}  // namespace
