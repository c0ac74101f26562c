/*
 * Checks that the simulator's hardware and state survive being written as JSON and read back, and
 * that faulty hardware is refused with a message. The round trips compare the parsed objects and
 * not the text. The refusals come from a table of small documents, built partly by two macros that
 * wrap a fragment in an otherwise complete adapter or network.
 */
#include "sim/machine/json.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/core/error.h"

namespace {

using namespace sim;

// A file that cannot be opened gives an empty string here, so the failure shows up at the parse
// that follows.
std::string file(const char* path) {
    std::ifstream in(path);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(HardwareJson, DefaultMachineRoundTrips) {
    Hardware h;
    std::string error;
    ASSERT_EQ(parseHardware(file(VDSIM_DEFAULT_HARDWARE), h, &error), platform::kErrorSuccess) << error;
    ASSERT_EQ(h.adapters.size(), 1u);
    EXPECT_EQ(h.networks.size(), 7u);
    EXPECT_EQ(h.adapters[0].pnpInstanceId(), "PCI\\VEN_8086&DEV_4222&SUBSYS_10058086&REV_02\\4&2A0C9C1B&0&00E1");
    Hardware again;
    // The second parse reads the dump and not the file, so the dump may be laid out differently as
    // long as the values are equal.
    ASSERT_EQ(parseHardware(dumpHardware(h), again, &error), platform::kErrorSuccess) << error;
    EXPECT_EQ(again, h);
}

TEST(HardwareJson, StateRoundTrips) {
    State s;
    AdapterState& a = s.adapter("{11111111-2222-3333-4444-555555555555}");
    a.enabled = false;
    a.notReadyOpens = -1;
    a.ssid = "Quay";
    a.bssid = Mac{2, 0, 0, 0, 0, 3};
    a.applied.auth = AuthMode::Wpa2Psk;
    a.applied.encryption = Encryption::Aes;
    // Slots 0 and 1 stay empty, so the dump has to keep the key's position and not just its bytes.
    a.applied.wepKeys[2] = Digest{1, 2, 3};
    a.applied.wepTransmit = 2;
    a.applied.pmk = Digest{9};
    a.applied.eapMethod = "peap";
    a.applied.eapPassword = Digest{7};
    // This value needs 33 bits, so a counter cut to 32 bits on the way would come back as
    // 0x23456789.
    a.counters.sent = 0x123456789ULL;
    State again;
    std::string error;
    ASSERT_EQ(parseState(dumpState(s), again, &error), platform::kErrorSuccess) << error;
    EXPECT_EQ(again, s);
}

struct Rejected {
    const char* why;
    const char* json;
};

class HardwareRejects : public testing::TestWithParam<Rejected> {};

TEST_P(HardwareRejects, SaysWhat) {
    Hardware h;
    std::string error;
    // The code alone would not help whoever edits the file, so a message is required as well.
    EXPECT_EQ(parseHardware(GetParam().json, h, &error), platform::kErrorInvalidData);
    EXPECT_FALSE(error.empty());
}

// The pieces are joined as adjacent string literals, so extra has to be a literal and begin with a
// comma.
#define ADAPTER(extra)                                                                                                                                                                                                 \
    R"({"adapters": [{"guid": "{11111111-2222-3333-4444-555555555555}", "pci": {"vendor": "8086", "device": "4222", "subsystem": "0"}, "mac": "00:00:00:00:00:01", "driver": {"service": "w", "file": "w.sys"})" extra \
    "}]}"
// The comma after the BSSID is already there, so body begins directly with a member and may not be
// empty.
#define NETWORK(body) R"({"networks": [{"bssid": "02:00:00:00:00:01", )" body "}]}"

// Values sit close to a limit where there is one: an SSID of 33 bytes against 32 allowed, or a
// passphrase of 7 characters against 8 needed.
INSTANTIATE_TEST_SUITE_P(
    Table, HardwareRejects,
    testing::Values(
        Rejected{"not json", "{"},
        Rejected{"guid without braces", R"({"adapters": [{"guid": "11111111-2222-3333-4444-555555555555"}]})"},
        Rejected{
            "pci id too long",
            R"({"adapters": [{"guid": "{11111111-2222-3333-4444-555555555555}", "pci": {"vendor": "80860", "device": "1", "subsystem": "0"}}]})"},
        Rejected{"driver file with a folder", ADAPTER(R"(, "driver": {"service": "w", "file": "../w.sys"})")},
        Rejected{"location with a separator", ADAPTER(R"(, "location": "4&0\\x")")},
        Rejected{"counter width 2", ADAPTER(R"(, "counterWidth": 2)")},
        Rejected{"bad mac", NETWORK(R"("ssid": "x", "bssid": "02:00:00:00:00")")},
        Rejected{"SSID of 33 bytes", NETWORK(R"("ssid": "123456789012345678901234567890123")")},
        Rejected{"channel outside its band", NETWORK(R"("ssid": "x", "type": "a", "channel": 6)")},
        Rejected{"WPA without a cipher", NETWORK(R"("ssid": "x", "auth": "wpa2-psk", "passphrase": "12345678")")},
        Rejected{"short passphrase",
                 NETWORK(R"("ssid": "x", "auth": "wpa2-psk", "cipher": "ccmp", "passphrase": "1234567")")},
        Rejected{"WEP key of the other size",
                 NETWORK(R"("ssid": "x", "cipher": "wep40", "wepKeys": ["1234567890123"])")},
        Rejected{"WEP without keys", NETWORK(R"("ssid": "x", "cipher": "wep104")")},
        Rejected{"802.1X without a method", NETWORK(R"("ssid": "x", "auth": "wpa2", "cipher": "ccmp")")},
        Rejected{
            "ad hoc WPA2",
            NETWORK(R"("ssid": "x", "adhoc": true, "auth": "wpa2-psk", "cipher": "ccmp", "passphrase": "12345678")")},
        Rejected{"unknown cipher", NETWORK(R"("ssid": "x", "cipher": "rot13")")},
        Rejected{"two networks of one BSSID",
                 R"({"networks": [{"bssid": "02:00:00:00:00:01"}, {"bssid": "02:00:00:00:00:01"}]})"},
        Rejected{"bad version", R"({"wzc": {"version": "5.1.2600"}})"}),
    [](const auto& info) {
        std::string name = info.param.why;
        // Test names allow no spaces or punctuation, so "WEP without keys" becomes
        // "WEP_without_keys". Two texts that differ in such characters alone would collide.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

}  // namespace
