/*
 * Drives simulated network adapters through Device's query and set calls and compares the answers,
 * often byte for byte, with the record layouts of the Windows wireless driver interface. SetUp()
 * describes one wireless and one wired adapter and four networks in the hardware file; tests then
 * change that description or the adapter's state through sim::updateWorld(). A Device that is
 * already open sees such changes at its next query, even when another process made them. Joining a
 * network takes several sets, which joinQuay() makes in a working order.
 */
#include "platform/ndis/ndis.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "sim/machine/air.h"
#include "sim/machine/machine.h"
#include "tests/support/bytes.h"
#include "tests/support/machine.h"

namespace {

using namespace platform;
using namespace platform::ndis;

constexpr const char* kWifi = "{11111111-2222-3333-4444-555555555555}";
constexpr const char* kWired = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";
// The pre-shared key of the network Quay, given as 64 hex digits.
constexpr const char* kQuayKey = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

// wifiExtra is spliced in behind the last member of the wireless adapter, so it must begin with a
// comma. networks replaces the whole default list; an empty string selects the default, so it
// cannot ask for a machine without networks.
std::string machineJson(const std::string& wifiExtra = "", const std::string& networks = "") {
    return R"({"adapters": [
      {"guid": ")" +
           std::string(kWifi) + R"(", "pci": {"vendor": "8086", "device": "4222", "subsystem": "10058086"},
       "mac": "00:1B:77:00:00:01", "bands": ["b", "g"], "driver": {"service": "w", "file": "w.sys"})" +
           wifiExtra + R"(},
      {"guid": ")" +
           std::string(kWired) + R"(", "pci": {"vendor": "10EC", "device": "8139", "subsystem": "00000000"},
       "mac": "00:E0:4C:00:00:02", "wireless": false, "cable": true, "driver": {"service": "r", "file": "r.sys"}}],
     "networks": [)" +
           (networks.empty() ? std::string(R"(
      {"ssid": "Quay", "bssid": "02:00:00:00:00:0A", "channel": 6, "type": "g", "signal": -55,
       "auth": "wpa2-psk", "cipher": "ccmp", "passphrase": ")") +
                                   kQuayKey + R"("},
      {"ssid": "Cove", "hidden": true, "bssid": "02:00:00:00:00:0B", "channel": 11, "type": "b", "signal": -70},
      {"ssid": "Fjord", "bssid": "02:00:00:00:00:0C", "channel": 36, "type": "a", "signal": -40},
      {"ssid": "Lantern", "bssid": "02:00:00:00:00:0D", "channel": 1, "type": "b", "signal": -60,
       "auth": "shared", "cipher": "wep40", "wepKeys": [null, "abcde"]})"
                             : networks) +
           "]}";
}

class Ndis : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        writeMachine(machineJson());
    }
    // A failed ASSERT leaves this helper but not the test that called it; the failure is still
    // recorded. The same holds for changeAdapter() and joinQuay().
    void writeMachine(const std::string& json) {
        ASSERT_EQ(sim::replaceFile(sim::hardwarePath(), json, 0644), platform::kErrorSuccess);
    }
    // Hands fn the adapter's hardware description and its changeable state within one update of
    // the world. The lookup of kWifi is dereferenced untested, so the hardware file must contain
    // that adapter.
    void changeAdapter(const std::function<void(sim::Adapter&, sim::AdapterState&)>& fn) {
        ASSERT_EQ(sim::updateWorld([&](sim::World& w) {
                      fn(*w.hardware.adapter(kWifi), w.state.adapter(kWifi));
                      return platform::kErrorSuccess;
                  }),
                  platform::kErrorSuccess);
    }

    static Device opened(const char* guid = kWifi) {
        Device d;
        // EXPECT, because ASSERT cannot be used in a function that returns a value. After a
        // failure the caller gets a closed device.
        EXPECT_EQ(Device::open(guid, d), platform::kErrorSuccess);
        return d;
    }
    // Asks for one OID with a buffer of size bytes and returns just the bytes the driver reports
    // as written. A caller that passes error judges the result itself; otherwise a failure is
    // recorded here. In both cases a failed query yields an empty vector.
    static std::vector<uint8_t> query(const Device& d, uint32_t oid, uint32_t size = 4096,
                                      platform::HostError* error = nullptr) {
        std::vector<uint8_t> out(size);
        // In and out: the buffer's capacity before the call, the answer's length after it.
        uint32_t length = size;
        const platform::HostError err = d.query(oid, out.data(), length);
        if (error) *error = err;
        else EXPECT_EQ(err, platform::kErrorSuccess) << "OID 0x" << std::hex << oid;
        out.resize(err ? 0 : length);
        return out;
    }
    // An answer that is not four bytes long reads as 0. Where 0 is also the expected value, it is
    // the check inside query() that reports a failed call.
    static uint32_t u32(const Device& d, uint32_t oid) {
        const auto bytes = query(d, oid, 4);
        uint32_t v = 0;
        if (bytes.size() == 4) std::memcpy(&v, bytes.data(), 4);
        return v;
    }
    static platform::HostError setU32(const Device& d, uint32_t oid, uint32_t v) { return d.set(oid, &v, 4); }
    static platform::HostError setSsid(const Device& d, std::string_view ssid) {
        Ssid s{};
        s.length = uint32_t(ssid.size());
        // The name must fit the record's 32-byte field; nothing here cuts it.
        std::memcpy(s.ssid, ssid.data(), ssid.size());
        return d.set(kOid80211Ssid, &s, sizeof s);
    }
    static platform::HostError addWep(const Device& d, uint32_t index, std::string_view key) {
        vdtest::ByteWriter w;
        // The record length counts the 12-byte header as well: 17 for the five-byte key "abcde".
        // The low bits of index choose the slot, so 0x80000001 means slot 1.
        w.u32(uint32_t(12 + key.size())).u32(index).u32(uint32_t(key.size())).text(key);
        return d.set(kOid80211AddWep, w.bytes.data(), uint32_t(w.bytes.size()));
    }
    static platform::HostError addKey(const Device& d, std::span<const uint8_t> key) {
        vdtest::ByteWriter w;
        // The header is 32 bytes: three numbers (12), the broadcast address (6), 6 bytes of
        // padding that bring the next field to offset 24, and an 8-byte counter. With the 32-byte
        // key the record is 64 bytes long.
        w.u32(uint32_t(32 + key.size()))
            .u32(0xC0000000)
            .u32(uint32_t(key.size()))
            .u8({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})
            .zeros(6)
            .zeros(8);
        w.bytes.insert(w.bytes.end(), key.begin(), key.end());
        return d.set(kOid80211AddKey, w.bytes.data(), uint32_t(w.bytes.size()));
    }
    // The binary form of kQuayKey: byte i has the value i. The two must be changed together, or
    // joinQuay() no longer matches the network.
    static std::vector<uint8_t> quayKey() {
        std::vector<uint8_t> key(32);
        for (size_t i = 0; i < key.size(); ++i) key[i] = uint8_t(i);
        return key;
    }
    // The mode goes first because setting it drops the keys and leaves the network. The SSID goes
    // last because it names the network to join, by which time authentication, cipher and key are
    // in place.
    static void joinQuay(const Device& d) {
        ASSERT_EQ(setU32(d, kOid80211InfrastructureMode, kInfrastructure), platform::kErrorSuccess);
        ASSERT_EQ(setU32(d, kOid80211AuthenticationMode, uint32_t(sim::AuthMode::Wpa2Psk)), platform::kErrorSuccess);
        ASSERT_EQ(setU32(d, kOid80211EncryptionStatus, uint32_t(sim::Encryption::Aes)), platform::kErrorSuccess);
        ASSERT_EQ(addKey(d, quayKey()), platform::kErrorSuccess);
        ASSERT_EQ(setSsid(d, "Quay"), platform::kErrorSuccess);
    }
};

// The scan list of a 2.4 GHz adapter: Quay (WPA2-PSK) and the hidden Cove; Fjord is 5 GHz.
TEST_F(Ndis, BssidListIsByteExact) {
    vdtest::ByteWriter quay;
    // An entry has 116 bytes before its information elements: length, address and padding (12),
    // SSID (36), privacy, signal and type (12), configuration (32), mode (4), rates (16) and
    // element length (4). Here 116 + 59 = 175, rounded up to a multiple of four gives 176.
    quay.u32(176).u8({0x02, 0, 0, 0, 0, 0x0A}).zeros(2);
    quay.u32(4).text("Quay").zeros(28);
    // Privacy on, then the signal in dBm as a signed number in two's complement, then the network
    // type.
    quay.u32(1).u32(uint32_t(-55)).u32(kNetworkTypeOfdm24);
    // The configuration record: its own length, beacon period, ATIM window and frequency in kHz.
    // Channel 6 lies at 2407 + 5 * 6 = 2437 MHz.
    quay.u32(32).u32(100).u32(0).u32(2437000).zeros(16);
    quay.u32(kInfrastructure);
    // Rates count in steps of 500 kbit/s, and the top bit marks a basic rate: 0x82 is 1 Mbit/s and
    // basic, 0x6C is 54 Mbit/s. The field is 16 bytes wide, so twelve rates leave four zeros.
    quay.u8({0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24, 0x30, 0x48, 0x60, 0x6C}).zeros(4);
    // Fixed fields 12, SSID 6, rates 10, channel 3, extended rates 6 and RSN 22 make 59. The
    // padding byte at the end is not counted.
    quay.u32(59);
    // Timestamp, beacon interval and capabilities; 0x0011 is an infrastructure network (0x0001)
    // with privacy (0x0010).
    quay.zeros(8).u16(100).u16(0x0011);
    quay.u8({0, 4}).text("Quay");
    // The rates element holds at most eight rates, so the last four of the twelve follow in
    // element 50.
    quay.u8({1, 8, 0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24});
    quay.u8({3, 1, 6});
    quay.u8({50, 4, 0x30, 0x48, 0x60, 0x6C});
    // The RSN element: version 1, group cipher, one pairwise cipher, one key management suite and
    // capabilities. Under 00-0F-AC, cipher 4 is CCMP and key management 2 is the pre-shared key.
    quay.u8({48, 20, 1, 0, 0x00, 0x0F, 0xAC, 4, 1, 0, 0x00, 0x0F, 0xAC, 4, 1, 0, 0x00, 0x0F, 0xAC, 2, 0, 0});
    quay.zeros(1);
    ASSERT_EQ(quay.bytes.size(), 176u);

    vdtest::ByteWriter cove;
    cove.u32(140).u8({0x02, 0, 0, 0, 0, 0x0B}).zeros(2);
    cove.u32(0).zeros(32);  // hidden: no name
    cove.u32(0).u32(uint32_t(-70)).u32(kNetworkTypeDs);
    cove.u32(32).u32(100).u32(0).u32(2462000).zeros(16);
    cove.u32(kInfrastructure);
    cove.u8({0x82, 0x84, 0x8B, 0x96}).zeros(12);
    // 12 fixed + 2 SSID + 6 rates + 3 channel. With 116 in front that is 139, padded to 140.
    cove.u32(23);
    cove.zeros(8).u16(100).u16(0x0001);
    // A hidden network still carries the SSID element, with length 0.
    cove.u8({0, 0});
    cove.u8({1, 4, 0x82, 0x84, 0x8B, 0x96});
    cove.u8({3, 1, 11});
    cove.zeros(1);
    ASSERT_EQ(cove.bytes.size(), 140u);

    // Lantern: shared-key WEP on channel 1 (2412 MHz), privacy set.
    vdtest::ByteWriter lantern;
    lantern.u32(148).u8({0x02, 0, 0, 0, 0, 0x0D}).zeros(2);
    lantern.u32(7).text("Lantern").zeros(25);
    lantern.u32(1).u32(uint32_t(-60)).u32(kNetworkTypeDs);
    lantern.u32(32).u32(100).u32(0).u32(2412000).zeros(16);
    lantern.u32(kInfrastructure);
    lantern.u8({0x82, 0x84, 0x8B, 0x96}).zeros(12);
    // The sum is 30, so the entry ends at 146 and takes two bytes of padding to reach 148.
    lantern.u32(12 + 9 + 6 + 3);
    lantern.zeros(8).u16(100).u16(0x0011);
    lantern.u8({0, 7}).text("Lantern");
    lantern.u8({1, 4, 0x82, 0x84, 0x8B, 0x96});
    lantern.u8({3, 1, 1});
    lantern.zeros(2);
    ASSERT_EQ(lantern.bytes.size(), 148u);

    vdtest::ByteWriter list;
    // The count comes first, then the entries without gaps in the order of the hardware file: 4 +
    // 176 + 140 + 148 = 468 bytes.
    list.u32(3);
    for (const auto* entry : {&quay, &cove, &lantern})
        list.bytes.insert(list.bytes.end(), entry->bytes.begin(), entry->bytes.end());

    const Device d = opened();
    EXPECT_EQ(query(d, kOid80211BssidList), list.bytes);

    // Too small a buffer says how much is needed; the list is not cut.
    std::vector<uint8_t> small(2160 / 20);
    // 108 bytes would hold the count but not the first entry. The call must replace this with the
    // full 468.
    uint32_t length = uint32_t(small.size());
    EXPECT_EQ(d.query(kOid80211BssidList, small.data(), length), kErrorMoreData);
    EXPECT_EQ(length, list.bytes.size());
}

TEST_F(Ndis, ElementsOfWpaNetworksAndDamagedEntries) {
    writeMachine(machineJson("", R"(
      {"ssid": "Old", "bssid": "02:00:00:00:00:01", "channel": 3, "type": "b", "auth": "wpa", "cipher": "tkip",
       "eap": {"method": "peap", "identity": "a", "password": "b"}, "ccx": true},
      {"ssid": "Bad", "bssid": "02:00:00:00:00:02", "channel": 4, "type": "b",
       "fault": {"entryLength": 0, "ssidLength": 40}})"));
    const auto list = query(opened(), kOid80211BssidList);
    // Guards the fixed offsets read below: the 4-byte count plus an entry's 116 fixed bytes and a
    // little more.
    ASSERT_GE(list.size(), 4u + 120u);
    uint32_t length = 0, ieLength = 0;
    std::memcpy(&length, list.data() + 4, 4);
    // The element length sits at offset 112 of an entry and the elements start at 116; the extra 4
    // skips the list's count.
    std::memcpy(&ieLength, list.data() + 4 + 112, 4);
    const std::vector<uint8_t> ies(list.begin() + 4 + 116, list.begin() + 4 + 116 + ieLength);
    // After the fixed fields, SSID (5), rates (6), DS (3): the WPA element, then the Cisco one.
    const std::vector<uint8_t> wpa = {221, 22, 0x00, 0x50, 0xF2, 1, 1, 0, 0x00, 0x50, 0xF2, 2,
                                      1,   0,  0x00, 0x50, 0xF2, 2, 1, 0, 0x00, 0x50, 0xF2, 1};
    // 26 bytes of fixed fields, SSID, rates and channel, then 24 for the WPA element and 12 for
    // the Cisco one: 62 in all.
    ASSERT_EQ(ies.size(), 12u + 5 + 6 + 3 + wpa.size() + 12);
    EXPECT_EQ(std::vector<uint8_t>(ies.begin() + 26, ies.begin() + 26 + long(wpa.size())), wpa);
    EXPECT_EQ(ies[26 + wpa.size()], 133);
    // The entry length is rounded up to a multiple of four: (116 + 62 + 3) & ~3 = 180.
    EXPECT_EQ(length, (116 + ieLength + 3) & ~3u);

    // The damaged entry reports what the fault says, inside a list of the real size.
    const uint8_t* bad = list.data() + 4 + length;
    // The starting values differ from the expected 0 and 40, so a match can only come from the
    // entry.
    uint32_t badLength = 1, badSsid = 0;
    std::memcpy(&badLength, bad, 4);
    std::memcpy(&badSsid, bad + 12, 4);
    EXPECT_EQ(badLength, 0u);
    EXPECT_EQ(badSsid, 40u);
    // The fault changes the reported lengths, not the layout: the name still starts at offset 16.
    EXPECT_EQ(std::memcmp(bad + 16, "Bad", 3), 0);
}

TEST_F(Ndis, OpenFailsForWhatIsNotThere) {
    Device d;
    // A well-formed but unknown name, a path and an empty name are all answered as a missing file,
    // and none of them leaves the device open.
    EXPECT_EQ(Device::open("{00000000-0000-0000-0000-000000000000}", d), kErrorFileNotFound);
    EXPECT_EQ(Device::open("..\\..\\etc", d), kErrorFileNotFound);
    EXPECT_EQ(Device::open("", d), kErrorFileNotFound);
    EXPECT_FALSE(d.isOpen());
    uint32_t length = 4;
    uint32_t v = 0;
    EXPECT_EQ(d.query(kOidGenLinkSpeed, &v, length), kErrorInvalidHandle);

    // Names are matched without case, as device paths are.
    EXPECT_EQ(Device::open("{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}", d), platform::kErrorSuccess);

    // Opened before the adapter is disabled. A device held across that fails with a general
    // failure, while a new open finds nothing.
    const Device held = opened();
    changeAdapter([](sim::Adapter&, sim::AdapterState& s) { s.enabled = false; });
    EXPECT_EQ(Device::open(kWifi, d), kErrorFileNotFound);
    length = 4;
    EXPECT_EQ(held.query(kOidGenMediaConnectStatus, &v, length), kErrorGenFailure);

    changeAdapter([](sim::Adapter& a, sim::AdapterState& s) {
        // Enabled again, so that the next failure can come only from the adapter being absent.
        s.enabled = true;
        a.present = false;
    });
    EXPECT_EQ(Device::open(kWifi, d), kErrorFileNotFound);
}

TEST_F(Ndis, NotReadyOpensCountDown) {
    // Each refused open uses up one of the two, so the third succeeds.
    changeAdapter([](sim::Adapter&, sim::AdapterState& s) { s.notReadyOpens = 2; });
    Device d;
    EXPECT_EQ(Device::open(kWifi, d), kErrorNotReady);
    EXPECT_EQ(Device::open(kWifi, d), kErrorNotReady);
    EXPECT_FALSE(d.isOpen());
    EXPECT_EQ(Device::open(kWifi, d), platform::kErrorSuccess);

    // A negative count does not run down: the adapter stays not ready however often it is opened.
    changeAdapter([](sim::Adapter&, sim::AdapterState& s) { s.notReadyOpens = -1; });
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Device::open(kWifi, d), kErrorNotReady);
}

TEST_F(Ndis, IdleAdapterAnswers) {
    const Device d = opened();
    EXPECT_EQ(u32(d, kOidGenHardwareStatus), kHardwareStatusReady);
    EXPECT_EQ(u32(d, kOidGenMediaInUse), kMedium8023);
    EXPECT_EQ(u32(d, kOidGenPhysicalMedium), kPhysicalMediumWirelessLan);
    EXPECT_EQ(u32(d, kOidGenMediaConnectStatus), kMediaDisconnected);
    EXPECT_EQ(u32(d, kOid80211InfrastructureMode), kInfrastructure);
    EXPECT_EQ(u32(d, kOid80211EncryptionStatus), uint32_t(sim::Encryption::Disabled));
    EXPECT_EQ(u32(d, kOid80211NetworkTypeInUse), kNetworkTypeOfdm24);
    EXPECT_EQ(query(d, kOid8023CurrentAddress), (std::vector<uint8_t>{0x00, 0x1B, 0x77, 0, 0, 1}));
    // Without a network the SSID query succeeds with an empty record of 4 + 32 zero bytes, unlike
    // signal and BSSID below, which have no value to give and fail.
    EXPECT_EQ(query(d, kOid80211Ssid), std::vector<uint8_t>(36, 0));
    platform::HostError err;
    query(d, kOid80211Rssi, 4, &err);
    EXPECT_EQ(err, kErrorGenFailure);
    query(d, kOid80211Bssid, 6, &err);
    EXPECT_EQ(err, kErrorGenFailure);
    // An OID the driver does not know gives a different error from a known one that cannot be
    // answered at the moment.
    query(d, 0x0D0102FF, 4, &err);
    EXPECT_EQ(err, kErrorNotSupported);
    const auto config = query(d, kOid80211Configuration);
    ASSERT_EQ(config.size(), 32u);
    // Bytes 12 to 15 are the frequency field; their OR is 0 only if the whole number is.
    EXPECT_EQ(config[12] | config[13] | config[14] | config[15], 0);  // no channel

    const Device wired = opened(kWired);
    EXPECT_EQ(u32(wired, kOidGenPhysicalMedium), kPhysicalMediumUnspecified);
    EXPECT_EQ(u32(wired, kOidGenMediaConnectStatus), kMediaConnected);
    // The wired adapter refuses wireless OIDs, both here as a query and below as a set.
    query(wired, kOid80211BssidList, 4096, &err);
    EXPECT_EQ(err, kErrorNotSupported);
    EXPECT_EQ(setU32(wired, kOid80211AuthenticationMode, 0), kErrorNotSupported);
}

TEST_F(Ndis, JoinedNetworkAnswers) {
    const Device d = opened();
    joinQuay(d);
    EXPECT_EQ(u32(d, kOidGenMediaConnectStatus), kMediaConnected);
    // Link speed counts in units of 100 bit/s, so 540000 is 54 Mbit/s.
    EXPECT_EQ(u32(d, kOidGenLinkSpeed), 540000u);
    EXPECT_EQ(u32(d, kOid80211AuthenticationMode), uint32_t(sim::AuthMode::Wpa2Psk));
    EXPECT_EQ(u32(d, kOid80211EncryptionStatus), uint32_t(sim::Encryption::Aes));
    EXPECT_EQ(int32_t(u32(d, kOid80211Rssi)), -55);
    EXPECT_EQ(query(d, kOid80211Bssid), (std::vector<uint8_t>{0x02, 0, 0, 0, 0, 0x0A}));
    vdtest::ByteWriter ssid;
    ssid.u32(4).text("Quay").zeros(28);
    EXPECT_EQ(query(d, kOid80211Ssid), ssid.bytes);
    vdtest::ByteWriter config;
    config.u32(32).u32(100).u32(0).u32(2437000).zeros(16);
    EXPECT_EQ(query(d, kOid80211Configuration), config.bytes);
    vdtest::ByteWriter rates;
    rates.u8({0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24, 0x30, 0x48, 0x60, 0x6C}).zeros(4);
    EXPECT_EQ(query(d, kOid80211SupportedRates), rates.bytes);

    const auto info = query(d, kOid80211AssociationInformation);
    ASSERT_GE(info.size(), sizeof(AssociationInformation));
    AssociationInformation ai{};
    std::memcpy(&ai, info.data(), sizeof ai);
    EXPECT_EQ(ai.length, 40u);
    EXPECT_EQ(ai.offsetRequestIes, 40u);
    EXPECT_EQ(std::memcmp(ai.requestFixedIes.currentApAddress, "\x02\0\0\0\0\x0A", 6), 0);
    // The answer is the 40-byte header, the request's elements and the response's elements, one
    // behind the other with no gaps.
    ASSERT_EQ(info.size(), 40u + ai.requestIeLength + ai.responseIeLength);
    EXPECT_EQ(ai.offsetResponseIes, 40u + ai.requestIeLength);
    EXPECT_EQ(info[40], 0);  // the request opens with the SSID element
    EXPECT_EQ(info[41], 4);
    // The RSN element is 22 bytes long with its two-byte head, so it starts 22 before the end of
    // the request's elements.
    EXPECT_EQ(info[ai.offsetRequestIes + ai.requestIeLength - 22], 48);  // and ends with the RSN element

    // Leaving: the link goes, what was set stays.
    ASSERT_EQ(d.set(kOid80211Disassociate, nullptr, 0), platform::kErrorSuccess);
    EXPECT_EQ(u32(d, kOidGenMediaConnectStatus), kMediaDisconnected);
    EXPECT_EQ(u32(d, kOid80211AuthenticationMode), uint32_t(sim::AuthMode::Wpa2Psk));
}

TEST_F(Ndis, SharedKeyWepJoinsWithTheKeyOfItsSlot) {
    const Device d = opened();
    ASSERT_EQ(setU32(d, kOid80211AuthenticationMode, uint32_t(sim::AuthMode::Shared)), platform::kErrorSuccess);
    ASSERT_EQ(setU32(d, kOid80211EncryptionStatus, uint32_t(sim::Encryption::Wep)), platform::kErrorSuccess);
    // With WEP chosen but no key stored, the status reads back as "key absent" rather than as the
    // value just set.
    EXPECT_EQ(u32(d, kOid80211EncryptionStatus), uint32_t(sim::Encryption::WepKeyAbsent));
    ASSERT_EQ(addWep(d, 0x80000000, "abcde"), platform::kErrorSuccess);  // the right key, in the wrong slot
    // The set succeeds although no link results: a wrong key shows in the media state, not in the
    // return value.
    ASSERT_EQ(setSsid(d, "Lantern"), platform::kErrorSuccess);
    EXPECT_EQ(u32(d, kOidGenMediaConnectStatus), kMediaDisconnected);
    ASSERT_EQ(addWep(d, 0x80000001, "abcde"), platform::kErrorSuccess);
    // The SSID is not set again. The adapter remembers the wanted network and joins once "abcde"
    // is in slot 1, where Lantern's wepKeys has it.
    EXPECT_EQ(u32(d, kOidGenMediaConnectStatus), kMediaConnected);
    EXPECT_EQ(u32(d, kOidGenLinkSpeed), 110000u);
    EXPECT_EQ(u32(d, kOid80211EncryptionStatus), uint32_t(sim::Encryption::Wep));

    // A change of mode leaves the network and drops the keys.
    ASSERT_EQ(setU32(d, kOid80211InfrastructureMode, kInfrastructure), platform::kErrorSuccess);
    EXPECT_EQ(u32(d, kOidGenMediaConnectStatus), kMediaDisconnected);
    EXPECT_EQ(u32(d, kOid80211EncryptionStatus), uint32_t(sim::Encryption::WepKeyAbsent));
}

TEST_F(Ndis, SetsRejectBadRecords) {
    const Device d = opened();
    struct Case {
        const char* name;
        uint32_t oid;
        std::vector<uint8_t> record;
    };
    // Each record breaks one rule. The long SSID has the right 36 bytes but claims 33 characters,
    // and the short WEP record has room for 15 - 12 = 3 key bytes but claims 5.
    vdtest::ByteWriter longSsid, wepBigIndex, wepLongKey, wepShortRecord, keyOddLength;
    longSsid.u32(33).zeros(32);
    wepBigIndex.u32(17).u32(4).u32(5).text("abcde");
    wepLongKey.u32(18).u32(0).u32(6).text("abcdef");
    wepShortRecord.u32(15).u32(0).u32(5).text("abc");
    keyOddLength.u32(32 + 7).u32(0).u32(7).zeros(20).text("1234567");
    const Case cases[] = {
        {"SSID longer than 32", kOid80211Ssid, longSsid.bytes},
        {"SSID record short", kOid80211Ssid, {4, 0, 0, 0}},
        {"mode 3", kOid80211InfrastructureMode, {3, 0, 0, 0}},
        {"authentication 8", kOid80211AuthenticationMode, {8, 0, 0, 0}},
        {"encryption key absent", kOid80211EncryptionStatus, {2, 0, 0, 0}},
        {"WEP slot 4", kOid80211AddWep, wepBigIndex.bytes},
        {"WEP key of 6 bytes", kOid80211AddWep, wepLongKey.bytes},
        {"WEP key beyond the record", kOid80211AddWep, wepShortRecord.bytes},
        {"key of 7 bytes", kOid80211AddKey, keyOddLength.bytes},
        {"BSSID short", kOid80211Bssid, {1, 2, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(d.set(c.oid, c.record.data(), uint32_t(c.record.size())), kErrorInvalidParameter) << c.name;
    uint32_t v = 0;
    EXPECT_EQ(d.set(kOid80211TxPowerLevel, &v, 4), kErrorNotSupported);
    sim::World w;
    ASSERT_EQ(sim::readWorld(w), platform::kErrorSuccess);
    // as_const picks the lookup that can answer null. No state entry for the adapter means that no
    // rejected set stored anything.
    EXPECT_EQ(std::as_const(w.state).adapter(kWifi), nullptr);  // nothing was changed
}

TEST_F(Ndis, HardwareSwitchAndRadioSilenceTheAdapter) {
    const Device d = opened();
    joinQuay(d);
    changeAdapter([](sim::Adapter& a, sim::AdapterState&) { a.hardwareSwitch = false; });
    // A silenced adapter answers the scan with a count of 0 and not with an error.
    EXPECT_EQ(query(d, kOid80211BssidList), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(u32(d, kOidGenMediaConnectStatus), kMediaDisconnected);
    EXPECT_EQ(u32(d, kOid80211TxPowerLevel), 0u);
    // Switched on again, the adapter finds the network it was told to join.
    changeAdapter([](sim::Adapter& a, sim::AdapterState&) { a.hardwareSwitch = true; });
    EXPECT_EQ(u32(d, kOidGenMediaConnectStatus), kMediaConnected);
    // The radio belongs to the adapter's state and the hardware switch to its description; either
    // one being off takes the link down.
    changeAdapter([](sim::Adapter&, sim::AdapterState& s) { s.radio = false; });
    EXPECT_EQ(u32(d, kOidGenMediaConnectStatus), kMediaDisconnected);
}

TEST_F(Ndis, CountersKeepTheDriversWidth) {
    changeAdapter([](sim::Adapter&, sim::AdapterState& s) {
        s.counters.sent = 0x100000005ULL;
        s.counters.received = 7;
    });
    {
        const Device d = opened();
        // A four-byte counter keeps the low 32 bits: 0x100000005 reads as 5. A larger buffer, as
        // below, does not widen the answer.
        EXPECT_EQ(u32(d, kOidGenXmitOk), 5u);
        EXPECT_EQ(query(d, kOidGenXmitOk, 8).size(), 4u);
    }
    changeAdapter([](sim::Adapter& a, sim::AdapterState&) { a.counterWidth = 8; });
    const Device d = opened();
    platform::HostError err;
    query(d, kOidGenXmitOk, 4, &err);
    // An eight-byte counter is not cut to fit four bytes; the caller must come back with a larger
    // buffer.
    EXPECT_EQ(err, kErrorMoreData);
    const auto sent = query(d, kOidGenXmitOk, 8);
    uint64_t v = 0;
    ASSERT_EQ(sent.size(), 8u);
    std::memcpy(&v, sent.data(), 8);
    EXPECT_EQ(v, 0x100000005ULL);
}

// One process joins; another, already holding the device open, sees the link at its next query.
TEST_F(Ndis, ChangesAreSeenByOtherProcesses) {
    const Device d = opened();
    EXPECT_EQ(u32(d, kOidGenMediaConnectStatus), kMediaDisconnected);
    EXPECT_EQ(vdtest::runChild([] {
                  Device mine;
                  if (Device::open(kWifi, mine)) return 1;
                  joinQuay(mine);
                  // Assertions that fail in the child are not recorded in the parent, so they are
                  // passed on as an exit code: 1 for the open, 2 for the join.
                  return ::testing::Test::HasFailure() ? 2 : 0;
              }),
              0);
    EXPECT_EQ(u32(d, kOidGenMediaConnectStatus), kMediaConnected);

    // The network fades out of range in another process: the link goes with it.
    EXPECT_EQ(vdtest::runChild([] {
                  return int(sim::updateWorld([](sim::World& w) {
                                 // Network 0 is Quay, and one below the limit is just out of
                                 // range.
                                 w.hardware.networks[0].signal = sim::kOutOfRange - 1;
                                 return platform::kErrorSuccess;
                             }).code());
              }),
              0);
    EXPECT_EQ(u32(d, kOidGenMediaConnectStatus), kMediaDisconnected);
    // The first byte is the low byte of the count, enough for so few networks.
    EXPECT_EQ(query(d, kOid80211BssidList)[0], 2);  // Cove and Lantern
}

// A non-administrator reaches the simulated adapter and may change it.
TEST_F(Ndis, EveryUserReachesTheAdapter) {
    ASSERT_EQ(sim::createAir(), platform::kErrorSuccess);
    const uid_t nobody = vdtest::nobodyUid();
    if (nobody == uid_t(-1)) GTEST_SKIP() << "no user nobody";
    EXPECT_EQ(vdtest::runChild(
                  [] {
                      Device d;
                      if (Device::open(kWifi, d)) return 1;
                      joinQuay(d);
                      return ::testing::Test::HasFailure() ? 2 : 0;
                  },
                  nobody),
              0);
    // The join was made under another user, yet this process must see the link.
    EXPECT_EQ(u32(opened(), kOidGenMediaConnectStatus), kMediaConnected);
}

}  // namespace
