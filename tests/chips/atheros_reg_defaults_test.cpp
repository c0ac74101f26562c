// The Atheros driver's registry defaults on a simulated machine's registry: which adapters'
// keys are written, byte for byte, and the answer.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chips/atheros/reg_defaults.h"
#include "platform/registry/registry.h"
#include "tests/support/machine.h"
#include "tests/support/sim_machine.h"

namespace {

using namespace platform::registry;

// The trailing backslash lets the helpers append an index such as "0003", or a deeper path,
// directly to this prefix.
constexpr const char* kClass = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002bE10318}\\";
// These are raw bytes so the comparison does not depend on the source file's encoding. There is no
// terminator among the ten bytes: a test adds the single NUL or the zero padding that the value
// under test carries.
const std::vector<uint8_t> kKatakana = {0x83, 0x66, 0x83, 0x74, 0x83, 0x48, 0x83, 0x8B, 0x83, 0x67};

// Each test lays out driver keys with adapter(), runs apply() once or more, and reads the registry
// back through exists(), value() and dword(). No state passes between the runs except the registry
// itself.
class AtherosRegDefaults : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(vdtest::vdsim({"init", machine().string()}), 0);  // an Intel adapter at 0007
    }

    // A driver key with its component id, and the configurations key when asked for.
    static void adapter(const std::string& index, const std::string& componentId, bool configurations = true) {
        Key key;
        // A failed ASSERT here leaves this helper but not the calling test, which goes on with a
        // half-made key.
        ASSERT_EQ(Key::create(Hive::LocalMachine, kClass + index, key), platform::kErrorSuccess);
        ASSERT_EQ(key.setString("ComponentId", componentId), platform::kErrorSuccess);
        Key sub;
        if (configurations) {
            ASSERT_EQ(key.createSubKey("CustomParams\\Configurations", sub), platform::kErrorSuccess);
        }
    }
    static bool exists(const std::string& path) {
        Key key;
        return Key::open(Hive::LocalMachine, kClass + path, Access::Read, key) == platform::kErrorSuccess;
    }
    // An empty answer stands for a missing key or a missing value, which is how the tests prove
    // that nothing was written. A wrong type is reported as a failure, but the bytes are still
    // returned.
    static std::vector<uint8_t> value(const std::string& path, const char* name, uint32_t expectedType) {
        Key key;
        uint32_t type = 0;
        std::vector<uint8_t> data;
        // The order matters: readValue runs on the key only after the open has succeeded, and any
        // non-zero answer from it counts as missing.
        if (Key::open(Hive::LocalMachine, kClass + path, Access::Read, key) || key.readValue(name, type, data))
            return {};
        EXPECT_EQ(type, expectedType) << name;
        return data;
    }
    static uint32_t dword(const std::string& path, const char* name) {
        const auto data = value(path, name, REG_DWORD);
        // The marker keeps a missing value, or one that is not four bytes long, from passing as an
        // expected 0.
        uint32_t v = 0xDEADBEEF;
        if (data.size() == 4) std::memcpy(&v, data.data(), 4);
        return v;
    }
    static std::vector<uint8_t> padded(std::vector<uint8_t> text) {
        // Text values in Cfg00 fill 20 bytes: "Korvine" is 7 bytes followed by 13 zeros. A text
        // longer than 20 bytes would be cut here.
        text.resize(20, 0);
        return text;
    }
    static std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

    uint32_t apply() {
        // A new log and a new object for each call mean that a second apply() in one test depends
        // on nothing but the registry.
        CLogFile log;
        vdchip02::CAtherosRegDefaults defaults(log);
        return defaults.Apply();
    }
};

TEST_F(AtherosRegDefaults, WithoutAnAtherosAdapterNothingIsWritten) {
    // The configurations key is present, so the component id is the reason that nothing is
    // written.
    adapter("0002", "pci\\ven_168c&dev_0012");  // not one of the three
    EXPECT_EQ(apply(), 0u);
    EXPECT_FALSE(exists("0002\\CustomParams\\Configurations\\Cfg00"));
    EXPECT_TRUE(value("0002", "abolt", REG_DWORD).empty());
    EXPECT_TRUE(value("0007", "abolt", REG_DWORD).empty());
}

TEST_F(AtherosRegDefaults, AnUpperCaseIdWithASubsystemIsWrittenByteForByte) {
    adapter("0003", "PCI\\VEN_168C&DEV_001B&SUBSYS_20521B7C");
    EXPECT_EQ(apply(), 1u);

    EXPECT_EQ(dword("0003", "abolt"), 191u);
    const std::string conf = "0003\\CustomParams\\Configurations";
    EXPECT_EQ(dword(conf, "AutoSelect"), 0u);
    EXPECT_EQ(dword(conf, "MajorVersion"), 2u);
    EXPECT_EQ(dword(conf, "MinorVersion"), 0u);
    EXPECT_EQ(dword(conf, "SelectedConfigurationIndex"), 0u);
    EXPECT_EQ(dword(conf, "SilentLEAPAuthentication"), 0u);
    std::vector<uint8_t> name = kKatakana;
    // This value ends after one NUL, 11 bytes in all, unlike ConfigurationName under Cfg00, which
    // holds the same text padded to 20 bytes.
    name.push_back(0);
    EXPECT_EQ(value(conf, "SelectedConfigurationName", REG_SZ), name);

    const std::string cfg = conf + "\\Cfg00";
    Key key;
    ASSERT_EQ(Key::open(Hive::LocalMachine, kClass + cfg, Access::Read, key), platform::kErrorSuccess);
    KeyInfo info;
    ASSERT_EQ(key.info(info), platform::kErrorSuccess);
    // The total guards against values that the checks below do not name: one more or one fewer
    // than 71 fails here.
    EXPECT_EQ(info.values, 35u + 36u);
    EXPECT_EQ(dword(cfg, "Version"), 4u);
    EXPECT_EQ(dword(cfg, "AutoSort"), 0xFFFFFFFFu);
    EXPECT_EQ(dword(cfg, "leapTimeout"), 90u);
    EXPECT_EQ(dword(cfg, "NetBand"), 31u);
    EXPECT_EQ(dword(cfg, "XR"), 0u);
    EXPECT_EQ(dword(cfg, "CfgType"), 0u);
    EXPECT_EQ(value(cfg, "ClientName", REG_SZ), padded(bytes("default client")));
    EXPECT_EQ(value(cfg, "NetworkName", REG_SZ), padded(bytes("Korvine")));
    EXPECT_EQ(value(cfg, "ConfigurationName", REG_SZ), padded(kKatakana));
    // A blank text is still written as 20 zero bytes, which differs from the empty vector that
    // value() gives for a missing one.
    EXPECT_EQ(value(cfg, "prefBssid4", REG_SZ), padded({}));
    // The digits themselves are not fixed by the test. It asks for 16 upper-case hexadecimal
    // digits with a NUL at index 16, and then for the same 20 bytes in the seven other length
    // values.
    const auto length = value(cfg, "leapUserPasswdLength", REG_SZ);
    ASSERT_EQ(length.size(), 20u);
    EXPECT_EQ(std::string(length.begin(), length.begin() + 16).find_first_not_of("0123456789ABCDEF"),
              std::string::npos);
    EXPECT_EQ(length[16], 0);
    for (const char* other : {"AdvancedPasswdLength", "PassphraseLength", "UniqueKeyLength", "SharedKey1Length",
                              "SharedKey2Length", "SharedKey3Length", "SharedKey4Length"})
        EXPECT_EQ(value(cfg, other, REG_SZ), length) << other;
}

// Both matching adapters are written; a missing configurations key leaves that adapter's
// Cfg00 alone, and the answer is that of the adapter enumerated last.
TEST_F(AtherosRegDefaults, TheLastMatchingAdapterGivesTheAnswer) {
    adapter("0003", "pci\\ven_168c&dev_0013");
    adapter("0005", "pci\\ven_168c&dev_001c", false);
    // The 0 comes from 0005, which has no configurations key, although 0003 before it was written
    // in full.
    EXPECT_EQ(apply(), 0u);
    EXPECT_EQ(dword("0003", "abolt"), 191u);
    EXPECT_TRUE(exists("0003\\CustomParams\\Configurations\\Cfg00"));
    EXPECT_FALSE(exists("0005\\CustomParams\\Configurations\\Cfg00"));
    EXPECT_TRUE(value("0005", "abolt", REG_DWORD).empty());

    // 0006 now follows 0005 in the enumeration, so its success replaces the 0 of the earlier run.
    adapter("0006", "pci\\ven_168c&dev_001c");
    EXPECT_EQ(apply(), 1u);
    EXPECT_EQ(dword("0006\\CustomParams\\Configurations\\Cfg00", "QoS"), 1u);
}

// Enumeration ends at the first subkey whose name does not fit its buffer of four characters.
TEST_F(AtherosRegDefaults, ALongSubkeyNameEndsTheWalk) {
    // Five characters do not fit, and this name both sorts before 0002 and is created before it.
    // The matching adapter at 0002 is therefore not reached, and the answer stays 0.
    adapter("00010", "pci\\ven_168c&dev_0013");
    adapter("0002", "pci\\ven_168c&dev_0013");
    EXPECT_EQ(apply(), 0u);
    EXPECT_FALSE(exists("00010\\CustomParams\\Configurations\\Cfg00"));
    EXPECT_FALSE(exists("0002\\CustomParams\\Configurations\\Cfg00"));
}

}  // namespace
