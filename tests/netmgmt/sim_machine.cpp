/*
 * Describes the simulated hardware in JSON and drives its one adapter through the driver requests
 * that join a network. A join opens the adapter, sets mode, authentication and encryption, adds
 * the key if the network has one, and names the SSID last. State changes go through
 * sim::updateWorld instead. Failed assertions end only the helper they are in, so the calling test
 * runs on.
 */
#include "tests/netmgmt/sim_machine.h"

#include <cstring>

#include <gtest/gtest.h>

#include "platform/ndis/ndis.h"
#include "sim/machine/air.h"
#include "sim/machine/machine.h"
#include "tests/netmgmt/fixture.h"
#include "tests/support/bytes.h"

namespace nettest {

using namespace platform::ndis;

// The arguments are pasted into the JSON without escaping. A non-empty adapterExtra must begin
// with a comma, because it follows the closing brace of "driver"; an empty networks gives an empty
// list.
void writeMachine(const std::string& networks, const std::string& adapterExtra, const std::string& pciVendor) {
    const std::string json = R"({"adapters": [
      {"guid": ")" + std::string(kAdapter) +
                             R"(", "pci": {"vendor": ")" + pciVendor + R"(", "device": "4222", "subsystem": "10058086"},
       "location": "4&2A0C9C1B&0&00E1", "mac": "00:1B:77:00:00:01", "bands": ["b", "g", "a"],
       "driver": {"service": "w", "file": "w.sys"})" +
                             adapterExtra + R"(}],
     "networks": [)" + networks +
                             "]}";
    ASSERT_EQ(sim::replaceFile(sim::hardwarePath(), json, 0644), platform::kErrorSuccess);
}

void joinOpen(std::string_view ssid, bool adhoc) {
    Device d;
    ASSERT_EQ(Device::open(kAdapter, d), platform::kErrorSuccess);
    const uint32_t mode = adhoc ? kIbss : kInfrastructure;
    const uint32_t auth = 0, encryption = 1;
    ASSERT_EQ(d.set(kOid80211InfrastructureMode, &mode, 4), platform::kErrorSuccess);
    ASSERT_EQ(d.set(kOid80211AuthenticationMode, &auth, 4), platform::kErrorSuccess);
    ASSERT_EQ(d.set(kOid80211EncryptionStatus, &encryption, 4), platform::kErrorSuccess);
    // The whole struct is sent, so it starts zeroed and the bytes after the name stay zero.
    Ssid s{};
    s.length = uint32_t(ssid.size());
    std::memcpy(s.ssid, ssid.data(), ssid.size());
    ASSERT_EQ(d.set(kOid80211Ssid, &s, sizeof s), platform::kErrorSuccess);
}

void joinWpa2Psk(std::string_view ssid, std::string_view passphrase) {
    Device d;
    ASSERT_EQ(Device::open(kAdapter, d), platform::kErrorSuccess);
    const uint32_t mode = kInfrastructure, auth = uint32_t(sim::AuthMode::Wpa2Psk),
                   encryption = uint32_t(sim::Encryption::Aes);
    ASSERT_EQ(d.set(kOid80211InfrastructureMode, &mode, 4), platform::kErrorSuccess);
    ASSERT_EQ(d.set(kOid80211AuthenticationMode, &auth, 4), platform::kErrorSuccess);
    ASSERT_EQ(d.set(kOid80211EncryptionStatus, &encryption, 4), platform::kErrorSuccess);
    const auto psk = sim::pskOf(passphrase, ssid);
    ASSERT_TRUE(psk.has_value());
    vdtest::ByteWriter key;
    // The fields before the key take 32 bytes: three words (12), six address bytes, six zeros that
    // bring the offset from 18 to 24, and an eight-byte field. A 32-byte key thus gives a total of
    // 64.
    key.u32(uint32_t(32 + psk->size())).u32(0xC0000000).u32(uint32_t(psk->size()));
    key.u8({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}).zeros(6).zeros(8);
    key.bytes.insert(key.bytes.end(), psk->begin(), psk->end());
    ASSERT_EQ(d.set(kOid80211AddKey, key.bytes.data(), uint32_t(key.bytes.size())), platform::kErrorSuccess);
    Ssid s{};
    s.length = uint32_t(ssid.size());
    std::memcpy(s.ssid, ssid.data(), ssid.size());
    ASSERT_EQ(d.set(kOid80211Ssid, &s, sizeof s), platform::kErrorSuccess);
}

// Needs writeMachine first: the pointer to the adapter is used unchecked. The callback itself
// reports success, so a failure comes from updateWorld.
void changeAdapterState(const std::function<void(sim::Adapter&, sim::AdapterState&)>& change) {
    ASSERT_EQ(sim::updateWorld([&](sim::World& w) {
                  change(*w.hardware.adapter(kAdapter), w.state.adapter(kAdapter));
                  return platform::kErrorSuccess;
              }),
              platform::kErrorSuccess);
}

}  // namespace nettest
