// WZC preferred networks: the version by the library's file version, each version's
// conversion of configurations, damaged lists, and the whole read with 802.1X settings
// through the machine's WZC library.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/data_cipher.h"
#include "device/vdlandev.h"
#include "device/wzc_control.h"
#include "platform/core/error.h"
#include "platform/text/text.h"
#include "sim/machine/machine.h"
#include "tests/device/device_machine.h"

namespace {

using namespace vdlandev;
using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;

// A file version of the WZC library and the interface version it must be taken for.
struct VersionCase {
    sim::Version file;
    uint32_t version;
};
class WzcVersions : public vdtest::DeviceMachine, public testing::WithParamInterface<VersionCase> {};

TEST_P(WzcVersions, ComeFromTheLibrarysFileVersion) {
    // Changes the library's version inside the machine that SetUp has already made, so one default
    // machine serves all rows.
    ASSERT_EQ(sim::updateWorld([&](sim::World& w) {
                  w.hardware.wzc.version = GetParam().file;
                  return platform::kErrorSuccess;
              }),
              platform::kErrorSuccess);
    EXPECT_EQ(wzcInterfaceVersion(), GetParam().version);
    // Only versions from 2 on have a description; for 0 and 1 the lookup gives null, so callers
    // have to check it before use.
    EXPECT_EQ(wzcVersion(GetParam().version) != nullptr, GetParam().version >= 2);
}

// Neighbouring builds mark the borders: 2600.1105 gives 1 and 2600.1106 gives 2; under 5.2,
// 3790.1829 gives 2 and 3790.1830 gives 4. A 6.0 library gives 0, as if there were none.
INSTANTIATE_TEST_SUITE_P(Files, WzcVersions,
                         testing::Values(VersionCase{{5, 1, 2600, 1106}, 2}, VersionCase{{5, 1, 2600, 2180}, 4},
                                         VersionCase{{5, 1, 2600, 5512}, 5}, VersionCase{{5, 2, 3790, 1830}, 4},
                                         VersionCase{{5, 2, 3790, 1829}, 2}, VersionCase{{5, 1, 2600, 1105}, 1},
                                         VersionCase{{5, 1, 2600, 2054}, 3}, VersionCase{{6, 0, 6000, 0}, 0}));

TEST(WzcVersions, NoLibraryNoVersion) {
    // This is a plain TEST without the machine fixture, so it brings its own clock.
    vdtest::ManualClock clock;
    ::setenv("VERADYN_MACHINE", "/nonexistent-machine", 1);
    // The variable names a folder that does not exist, so no library can be found. It belongs to
    // the whole process and is therefore unset right afterwards.
    EXPECT_EQ(wzcInterfaceVersion(), 0u);
    ::unsetenv("VERADYN_MACHINE");
}

// A configuration as the library of a version hands it out.
struct Config {
    const char* ssid = "Net";
    // Infrastructure 1 is the ordinary network; 0 is the one that converts to adhoc = 1.
    uint32_t flags = 0, privacy = 0, infrastructure = 1, keyIndex = 0, auth = 0;
    std::vector<uint8_t> key{};
    // The marker lets a test declare a length that does not match the text, such as 4000 for 32
    // characters.
    uint32_t ssidLength = 0xFFFFFFFF;  // as the SSID says
};

// Builds one configuration in the size of the given version. The head is the same for all versions
// and goes to the front; what follows it stays zero.
std::vector<uint8_t> bytesOf(const WzcVersion& v, const Config& c) {
    std::vector<uint8_t> out(v.layout.configSize);
    wzc::ConfigHead h{};
    h.length = v.layout.configSize;
    h.controlFlags = c.flags;
    // The declared length is stored as given, while the copy below it takes at most the 32 bytes
    // of the field. That is how a damaged configuration is made without writing past the field.
    h.ssidLength = c.ssidLength == 0xFFFFFFFF ? uint32_t(std::strlen(c.ssid)) : c.ssidLength;
    std::memcpy(h.ssid, c.ssid, std::min<size_t>(std::strlen(c.ssid), 32));
    h.privacy = c.privacy;
    h.infrastructureMode = c.infrastructure;
    h.keyIndex = c.keyIndex;
    h.keyLength = uint32_t(c.key.size());
    // An empty vector may have a null data pointer, which memcpy must not be given. The declared
    // key length is not cut to 32, only the copy is.
    if (!c.key.empty()) std::memcpy(h.keyMaterial, c.key.data(), std::min<size_t>(c.key.size(), 32));
    h.authenticationMode = c.auth;
    std::memcpy(out.data(), &h, sizeof h);
    return out;
}

// Counts up from the first byte, so each position is recognisable after conversion: key(13) is a0
// to ac, and key(32) is the bytes behind kHex32.
std::vector<uint8_t> key(size_t n, uint8_t first = 0xA0) {
    std::vector<uint8_t> k(n);
    for (size_t i = 0; i < n; ++i) k[i] = uint8_t(first + i);
    return k;
}
// Leaves out the terminating zero, as the key length counts the characters only.
std::vector<uint8_t> text(const char* t) { return std::vector<uint8_t>(t, t + std::strlen(t)); }

// Apart from the name, version and configuration, all fields default to zero or empty, so a row
// for a refused configuration can stop after its status.
struct ConversionCase {
    const char* name;
    uint32_t version;
    Config config;
    uint32_t status = 0;
    uint32_t auth = 0, encryption = 0, ieee8021x = 0, manual = 0, adhoc = 0;
    uint32_t slot = 0;         // the default key slot
    const char* slotKey = "";  // its text; empty: no key
};

class WzcConversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(WzcConversion, MakesTheRecordPair) {
    const ConversionCase& c = GetParam();
    const WzcVersion* v = wzcVersion(c.version);
    ASSERT_NE(v, nullptr);
    BASICPROFILE_INFO basic{};
    EAP_INFO eap{};
    // The status is compared first; for a refused configuration the records are not looked at.
    ASSERT_EQ(convertConfiguration(*v, bytesOf(*v, c.config), basic, eap), c.status);
    if (c.status) return;
    EXPECT_EQ(basic.authentication, c.auth);
    EXPECT_EQ(basic.encryption, c.encryption);
    EXPECT_EQ(eap.eap.ieee8021x, c.ieee8021x);
    EXPECT_EQ(basic.manual, c.manual);
    EXPECT_EQ(basic.adhoc, c.adhoc);
    EXPECT_EQ(eap.defaultKey, c.slot);
    // The default slot comes from the key index. An index outside the four slots, such as 4 or
    // 0x80000001, must end as slot 0 with no key.
    EXPECT_EQ(std::string(platform::fieldText(eap.keys[c.slot].key)), c.slotKey);
    // The length counts the characters stored, not the bytes WZC gave: a 32-byte key in hex has
    // length 64.
    EXPECT_EQ(eap.keys[c.slot].length, std::strlen(c.slotKey));
    // The key may land in its own slot only; the other three have to stay empty.
    for (uint32_t i = 0; i < 4; ++i)
        if (i != c.slot) {
            EXPECT_EQ(eap.keys[i].length, 0u) << i;
        }
}

const char* kHex32 = "a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf";

// After the configuration come status, authentication, encryption, 802.1X, manual, adhoc, slot and
// key text. For "psk", privacy 4 and 32 key bytes under authentication 0 give authentication 4,
// encryption 4 and 802.1X set; "pskAes" has privacy 0 instead and gets encryption 6. Designated
// initialisers must keep the order in which Config declares its fields. The first column becomes
// part of the test's name, so it has to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Versions, WzcConversion,
    testing::Values(
        // Pre-shared keys: 32 bytes become 64 hex digits and WPA-PSK with AES unless TKIP.
        ConversionCase{"psk", 2, {.privacy = 4, .auth = 0, .key = key(32)}, 0, 4, 4, 1, 0, 0, 0, kHex32},
        ConversionCase{"pskAes", 4, {.privacy = 0, .auth = 0, .key = key(32)}, 0, 4, 6, 1, 0, 0, 0, kHex32},
        ConversionCase{
            "pskAdhoc", 3, {.privacy = 4, .infrastructure = 0, .auth = 0, .key = key(32)}, 0, 5, 4, 1, 0, 1, 0, kHex32},
        ConversionCase{"pskKept", 5, {.privacy = 4, .auth = 4, .key = key(32)}, 0, 4, 4, 0, 0, 0, 0, kHex32},
        ConversionCase{"wpa2PskKeptOnly5", 5, {.privacy = 6, .auth = 7, .key = key(32)}, 0, 7, 6, 0, 0, 0, 0, kHex32},
        ConversionCase{"wpa2PskNot4", 4, {.privacy = 6, .auth = 7, .key = key(32)}, 0, 4, 6, 1, 0, 0, 0, kHex32},
        // WEP keys as text and as hex.
        ConversionCase{"wep13hex",
                       2,
                       {.flags = wzc::kConfigHexKey, .privacy = 0, .keyIndex = 1, .auth = 0, .key = key(13)},
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       1,
                       "a0a1a2a3a4a5a6a7a8a9aaabac"},
        ConversionCase{"wep5text",
                       3,
                       {.privacy = 0, .keyIndex = 2, .auth = 1, .key = text("drift")},
                       0,
                       1,
                       0,
                       0,
                       0,
                       0,
                       2,
                       "drift"},
        ConversionCase{"wep16text",
                       4,
                       {.privacy = 4, .keyIndex = 3, .auth = 2, .key = text("sixteen-chars-ok")},
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       3,
                       "sixteen-chars-ok"},
        ConversionCase{"wepOddLength", 4, {.privacy = 0, .keyIndex = 1, .key = key(7)}, 0, 0, 0, 0, 0, 0, 1, ""},
        // 802.1X networks take no key from WZC from version 3 on; version 5 also for WPA2.
        ConversionCase{"wpaV2TakesKey", 2, {.privacy = 4, .auth = 3, .key = key(32)}, 0, 4, 4, 1, 0, 0, 0, kHex32},
        ConversionCase{"wpaV3NoKey", 3, {.privacy = 4, .auth = 3, .key = key(32)}, 0, 3, 4, 0, 0, 0, 0, ""},
        ConversionCase{"wpa2V4TakesKey", 4, {.privacy = 6, .auth = 6, .key = key(32)}, 0, 4, 6, 1, 0, 0, 0, kHex32},
        ConversionCase{"wpa2V5NoKey", 5, {.privacy = 6, .auth = 6, .key = key(32)}, 0, 6, 6, 0, 0, 0, 0, ""},
        // The manual flag is read from version 4 on.
        ConversionCase{"manualV3", 3, {.flags = wzc::kConfigManual, .privacy = 1}, 0, 0, 1, 0, 0, 0, 0, ""},
        ConversionCase{"manualV4", 4, {.flags = wzc::kConfigManual, .privacy = 1}, 0, 0, 1, 0, 1, 0, 0, ""},
        // Refused and damaged configurations.
        ConversionCase{"sharedWithoutEncryption", 4, {.privacy = 1, .auth = 1}, vdlan::kErrCannotCarry},
        ConversionCase{
            "keyIndexOutOfSlots", 4, {.privacy = 0, .keyIndex = 4, .key = text("drift")}, 0, 0, 0, 0, 0, 0, 0, ""},
        ConversionCase{
            "keyIndexHuge", 5, {.privacy = 0, .keyIndex = 0x80000001, .key = text("drift")}, 0, 0, 0, 0, 0, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WzcConversion, AnOverlongSsidIsCutAtItsField) {
    const WzcVersion& v = *wzcVersion(4);
    BASICPROFILE_INFO basic{};
    EAP_INFO eap{};
    // The text fills all 32 bytes of the field and the declared length is 4000. Trusting that
    // length would copy what follows the SSID; the result has to be the 32 characters and a
    // terminator.
    ASSERT_EQ(convertConfiguration(
                  v, bytesOf(v, {.ssid = "abcdefghijklmnopqrstuvwxyz012345", .privacy = 1, .ssidLength = 4000}), basic,
                  eap),
              0u);
    EXPECT_EQ(std::string(basic.ssid), "abcdefghijklmnopqrstuvwxyz012345");
}

TEST(WzcConversion, AConfigurationOfAnotherSizeIsRefused) {
    const WzcVersion& v5 = *wzcVersion(5);
    const WzcVersion& v2 = *wzcVersion(2);
    BASICPROFILE_INFO basic{};
    EAP_INFO eap{};
    // The bytes are consistent in themselves but have the size of version 2, so version 5 must not
    // lay its structure over them.
    EXPECT_EQ(convertConfiguration(v5, bytesOf(v2, {}), basic, eap), vdlan::kErrWzcUnsupported);
    auto zeroLength = bytesOf(v5, {});
    // Now the buffer has the right size and only the length in its first four bytes is wrong; that
    // alone is enough for the refusal.
    std::memset(zeroLength.data(), 0, 4);
    EXPECT_EQ(convertConfiguration(v5, zeroLength, basic, eap), vdlan::kErrWzcUnsupported);
}

// A list is an 8-byte head, with the count in its first four bytes, and then the configurations
// without gaps. The count is passed separately so that it can disagree with what follows.
std::vector<uint8_t> listOf(const WzcVersion&, const std::vector<std::vector<uint8_t>>& configs, uint32_t count) {
    std::vector<uint8_t> out(8);
    std::memcpy(out.data(), &count, 4);
    for (const auto& c : configs) out.insert(out.end(), c.begin(), c.end());
    return out;
}

TEST(WzcConversion, DamagedListsAreReadWithinTheirBytes) {
    const WzcVersion& v = *wzcVersion(4);
    std::vector<BASICPROFILE_INFO> basics;
    std::vector<EAP_INFO> eaps;
    // A count beyond the bytes: only what is there is read.
    convertList(v,
                listOf(v, {bytesOf(v, {.ssid = "A", .privacy = 1}), bytesOf(v, {.ssid = "B", .privacy = 1})}, 1000000),
                basics, eaps);
    // Two configurations fit in the bytes, so the claimed 1000000 comes down to 2.
    ASSERT_EQ(basics.size(), 2u);
    EXPECT_STREQ(basics[1].ssid, "B");
    // A configuration with a zero length is passed over; the walk goes on by the version's size.
    auto zero = bytesOf(v, {.ssid = "Z"});
    std::memset(zero.data(), 0, 4);
    convertList(v, listOf(v, {zero, bytesOf(v, {.ssid = "C", .privacy = 1})}, 2), basics, eaps);
    // The vectors held two records from the call before; one now shows that convertList replaces
    // their contents and does not append.
    ASSERT_EQ(basics.size(), 1u);
    EXPECT_STREQ(basics[0].ssid, "C");
    // A list cut inside its head or its first configuration.
    convertList(v, std::vector<uint8_t>(5, 0xFF), basics, eaps);
    EXPECT_TRUE(basics.empty());
    auto cut = listOf(v, {bytesOf(v, {.ssid = "D"})}, 1);
    // One byte short of a whole configuration: it is dropped, not read in part.
    cut.resize(cut.size() - 1);
    convertList(v, cut, basics, eaps);
    EXPECT_TRUE(basics.empty());
}

// The whole read through the machine's library and its service.
class WzcRead : public vdtest::DeviceMachine {
protected:
    // The service is stopped while its machine still exists; the base class takes the machine down
    // afterwards.
    void TearDown() override {
        service_.stop();
        DeviceMachine::TearDown();
    }
    // Stores the adapter's preferred list through the machine's library.
    void store(const std::vector<Config>& configs, const char* adapter = vdtest::kIntel4222) {
        platform::Module library;
        ASSERT_EQ(platform::Module::load("wzcsapi.dll", library), platform::kErrorSuccess);
        // The layout is that of the library installed in the machine, so the hardware has to be in
        // its final state before a test stores a list.
        const WzcVersion& v = *wzcVersion(wzcInterfaceVersion());
        std::vector<std::vector<uint8_t>> bytes;
        for (const auto& c : configs) bytes.push_back(bytesOf(v, c));
        std::vector<uint8_t> list = listOf(v, bytes, uint32_t(configs.size()));
        std::vector<uint8_t> entry(v.layout.entrySize);
        // The entry holds pointers, not copies. This text and the list are named locals so that
        // they live until WZCSetInterface has returned.
        const std::u16string key = platform::toUtf16(adapter);
        const char16_t* k = key.c_str();
        uint8_t* p = list.data();
        const uint32_t size = uint32_t(list.size());
        // Copies the pointer itself, hence the address of k. The adapter's name pointer comes
        // first in the entry.
        std::memcpy(entry.data(), &k, sizeof k);
        std::memcpy(entry.data() + v.layout.listOffset, &p, sizeof p);
        // The list's size follows its pointer, 8 bytes further on, which fits 64-bit pointers.
        std::memcpy(entry.data() + v.layout.listOffset + 8, &size, 4);
        ASSERT_EQ(library.function<wzc::SetInterfaceFn>("WZCSetInterface")(nullptr, wzc::kFieldPreferred, entry.data(),
                                                                           nullptr),
                  0u);
    }
    // An EAPOL value of a network: flags, EAP type, SSID, then the method's data.
    void eapol(const char* valueName, const char* ssid, uint32_t flags, uint32_t eapType,
               const std::vector<uint8_t>& data) {
        // The fixed head is 52 bytes: flags at 8, EAP type at 12, SSID length at 16 and the SSID
        // at 20, with 32 bytes of room up to the end. An SSID passed in must not be longer than
        // that.
        std::vector<uint8_t> value(52);
        const uint32_t length = uint32_t(std::strlen(ssid));
        std::memcpy(value.data() + 8, &flags, 4);
        std::memcpy(value.data() + 12, &eapType, 4);
        std::memcpy(value.data() + 16, &length, 4);
        std::memcpy(value.data() + 20, ssid, length);
        value.insert(value.end(), data.begin(), data.end());
        ASSERT_EQ(machineKey(std::string("SOFTWARE\\Microsoft\\EAPOL\\Parameters\\Interfaces\\") + vdtest::kIntel4222)
                      .setValue(valueName, platform::registry::REG_BINARY, value),
                  platform::kErrorSuccess);
    }
    // Not running until a test calls start(), which lets one test see the answer for a stopped
    // service.
    vdtest::WzcService service_;
};

// Least significant byte first: 13 becomes 0D 00 00 00.
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// UTF-16 with the low byte first, closed by a two-byte zero.
void putWide(std::vector<uint8_t>& b, const char16_t* s) {
    for (; *s; ++s) b.push_back(uint8_t(*s)), b.push_back(uint8_t(*s >> 8));
    b.push_back(0), b.push_back(0);
}

TEST_F(WzcRead, TheServiceMustRun) {
    WzcControl control(*wzcVersion(4));
    EXPECT_EQ(control.init(vdtest::kIntel4222), vdlan::kErrWzcNotRunning);
    // The service is still stopped, yet the answer is the bad argument: the GUID's form is checked
    // before the service.
    EXPECT_EQ(control.init("not-a-guid"), vdlan::kErrBadArgument);
}

TEST_F(WzcRead, AnAdapterWithoutEapolKeyGetsRecordsWithout8021x) {
    service_.start();
    store({{.ssid = "Quayside", .privacy = 4, .auth = 4, .key = key(32)}, {.ssid = "Harbour", .privacy = 1}});
    WzcControl control(*wzcVersion(4));
    ASSERT_EQ(control.init(vdtest::kIntel4222), 0u);
    std::vector<BASICPROFILE_INFO> basics;
    std::vector<EAP_INFO> eaps;
    ASSERT_EQ(control.readPreferred(basics, eaps), 0u);
    // With no EAPOL key for the adapter the read still succeeds and keeps both records. That
    // differs from a key that covers only some of the networks, which fails the read.
    ASSERT_EQ(basics.size(), 2u);
    EXPECT_STREQ(basics[0].ssid, "Quayside");
    EXPECT_STREQ(eaps[0].keys[0].key, kHex32);
    EXPECT_STREQ(basics[1].ssid, "Harbour");
    EXPECT_EQ(eaps[1].eap.ieee8021x, 0u);

    WzcControl other(*wzcVersion(4));
    // A well-formed GUID of an adapter the machine does not have gets its own status, apart from
    // the bad argument of a malformed one.
    EXPECT_EQ(other.init("{99999999-0000-0000-0000-000000000000}"), vdlan::kErrWzcNotControlling);
}

TEST_F(WzcRead, EapolSettingsCompleteTheRecords) {
    service_.start();
    // The three networks differ in their EAPOL values: complete TLS settings, complete PEAP
    // settings, and data too short to be PEAP settings.
    store({{.ssid = "Tls", .privacy = 6, .auth = 6},
           {.ssid = "Peap", .privacy = 4, .auth = 3},
           {.ssid = "Short", .privacy = 4, .auth = 3}});
    std::vector<uint8_t> tls;
    // Four 32-bit values lead the TLS data; the last is the length of the certificate hash, whose
    // 20 bytes follow before the server name.
    put32(tls, 1), put32(tls, 0), put32(tls, 0x1 | 0x8), put32(tls, 20);
    for (int i = 0; i < 20; ++i) tls.push_back(uint8_t(i + 1));
    putWide(tls, u"radius.example");
    // The top bit turns 802.1X on and the next one sets machineAuth. The PEAP value below has
    // 0x20000000 in its place, which sets guestAuth. EAP type 13 is TLS.
    eapol("0", "Tls", 0x80000000 | 0x40000000, 13, tls);

    // PEAP data begins with 24 bytes, zero here, and then a row of entries: a type byte, three
    // zero bytes, a 32-bit length and that many bytes of data.
    std::vector<uint8_t> peap(24, 0);
    peap.push_back(25), peap.insert(peap.end(), 3, 0);
    std::vector<uint8_t> outer;
    put32(outer, 0x2), put32(outer, 0);
    outer.insert(outer.end(), 20, 0);
    putWide(outer, u"peap.example");
    // The length can be written only after the settings are built: 8 bytes of values, 20 of hash
    // and 26 for the 12-character name with its terminator make 54.
    put32(peap, uint32_t(outer.size()));
    peap.insert(peap.end(), outer.begin(), outer.end());
    // The second entry is the inner method, type 26 (MSCHAPv2). Its length 12 covers the three
    // 32-bit values that follow it.
    peap.push_back(26), peap.insert(peap.end(), 3, 0);
    put32(peap, 12), put32(peap, 0), put32(peap, 1), put32(peap, 2);
    eapol("1", "Peap", 0x80000000 | 0x20000000, 25, peap);
    // Ten bytes do not even fill the 24 that come before the first entry.
    eapol("2", "Short", 0x80000000, 25, std::vector<uint8_t>(10, 0));

    WzcControl control(*wzcVersion(4));
    ASSERT_EQ(control.init(vdtest::kIntel4222), 0u);
    std::vector<BASICPROFILE_INFO> basics;
    std::vector<EAP_INFO> eaps;
    ASSERT_EQ(control.readPreferred(basics, eaps), 0u);
    ASSERT_EQ(basics.size(), 3u);

    const EAP_INFO& t = eaps[0];
    EXPECT_EQ(t.eap.ieee8021x, 1u);
    EXPECT_EQ(t.eap.machineAuth, 1u);
    EXPECT_EQ(t.eap.guestAuth, 0u);
    EXPECT_EQ(t.eap.eapType, vdlan::kEapTls);
    EXPECT_EQ(t.eap.typeData.tls.source, vdlan::kSourceCertificate);
    EXPECT_EQ(t.eap.typeData.tls.clientOption, 1u);
    EXPECT_EQ(t.eap.typeData.tls.root.id.length, 20u);
    // The hash was filled with i + 1, so its last byte is 20; this shows that the copy reached the
    // end.
    EXPECT_EQ(t.eap.typeData.tls.root.id.hash[19], 20);
    EXPECT_STREQ(t.eap.typeData.tls.server, "radius.example");

    const EAP_INFO& p = eaps[1];
    EXPECT_EQ(p.eap.guestAuth, 1u);
    EXPECT_EQ(p.eap.eapType, vdlan::kEapPeapMschapv2);
    EXPECT_EQ(p.eap.typeData.peapMschapv2.source, vdlan::kSourceUserInput);
    // The PEAP settings carry a zero length and a hash of zeros, which comes back as the marker
    // for an unchecked certificate and not as a length of 0.
    EXPECT_EQ(p.eap.typeData.peapMschapv2.root.id.length, vdlan::kCertUnchecked);
    EXPECT_STREQ(p.eap.typeData.peapMschapv2.server, "peap.example");
    EXPECT_EQ(p.eap.typeData.peapMschapv2.typeOption, 1u);

    const EAP_INFO& s = eaps[2];  // too short to hold PEAP settings: PEAP's defaults
    EXPECT_EQ(s.eap.eapType, vdlan::kEapPeapMschapv2);
    EXPECT_EQ(s.eap.typeData.peapMschapv2.typeOption, 1u);
}

TEST_F(WzcRead, EapolValuesThatDoNotCoverTheRecordsFailTheRead) {
    service_.start();
    store({{.ssid = "Covered", .privacy = 1}, {.ssid = "Uncovered", .privacy = 1}});
    // One value for two stored networks. With an EAPOL key present, "Uncovered" may not simply go
    // without 802.1X settings: the whole read fails and the record already covered is not handed
    // out.
    eapol("0", "Covered", 0, 0, {});
    WzcControl control(*wzcVersion(4));
    ASSERT_EQ(control.init(vdtest::kIntel4222), 0u);
    std::vector<BASICPROFILE_INFO> basics;
    std::vector<EAP_INFO> eaps;
    EXPECT_EQ(control.readPreferred(basics, eaps), vdlan::kErrRegRead);
    EXPECT_TRUE(basics.empty());
}

// Version 5 asks for all fields first; when only the narrower retry is answered, the read
// still fails and keeps nothing of the retry's list.
TEST_F(WzcRead, AFailedFullQueryFailsTheReadThoughTheRetryIsAnswered) {
    std::string hardware = vdtest::deviceHardware("5.1.2600.5512");
    // The last "}}" closes the wzc object and the whole description, so the text lands inside wzc.
    // A search from the front would stop at an adapter, since those end in two braces as well.
    hardware.insert(hardware.rfind("}}"), ", \"refusesFullQuery\": true");
    // Replaces the description in the finished machine. It has to come before store(), which picks
    // the list's layout by the installed version.
    std::ofstream(machine() / "hardware.json", std::ios::trunc) << hardware;
    service_.start();
    // Confirms that the rewritten description is in effect; otherwise the test would go through
    // the path of another version.
    ASSERT_EQ(wzcInterfaceVersion(), 5u);
    store({{.ssid = "Quayside", .privacy = 1}});
    WzcControl control(*wzcVersion(5));
    ASSERT_EQ(control.init(vdtest::kIntel4222), 0u);
    std::vector<BASICPROFILE_INFO> basics;
    std::vector<EAP_INFO> eaps;
    EXPECT_EQ(control.readPreferred(basics, eaps), vdlan::kErrWzcQuery);
    // Both vectors have to be empty, so that a caller who looks at them after the failure finds no
    // half-read list.
    EXPECT_TRUE(basics.empty());
    EXPECT_TRUE(eaps.empty());
}

// A WZC backup entry holds both records: the basic one of that SSID, and the sealed security one.
void expectEntry(const Key& backup, const char* name, const char* ssid, std::vector<uint8_t>& sealed) {
    Key entry;
    ASSERT_EQ(backup.openSubKey(name, Access::Read, entry), platform::kErrorSuccess);
    uint32_t type = 0;
    std::vector<uint8_t> basic;
    ASSERT_EQ(entry.readValue("data1", type, basic), platform::kErrorSuccess);
    // The size is checked before the bytes are taken for a record.
    ASSERT_EQ(basic.size(), sizeof(BASICPROFILE_INFO));
    EXPECT_STREQ(reinterpret_cast<const BASICPROFILE_INFO*>(basic.data())->ssid, ssid);
    // The sealed bytes go back to the caller, which may decipher them. A failed ASSERT here leaves
    // only this helper, so callers wrap the call in a NO_FATAL_FAILURE check.
    ASSERT_EQ(entry.readValue("data2", type, sealed), platform::kErrorSuccess);
}

TEST_F(WzcRead, TheBackupOfAnOldInstallationKeepsKeysEnciphered) {
    service_.start();
    store({{.ssid = "Quayside", .privacy = 4, .auth = 4, .key = key(32)},
           {.ssid = "Lantern", .privacy = 0, .key = text("Lantern-Key13")}},
          vdtest::kAtherosKept);  // the backup's adapter: the first Atheros one of several
    // No old installation: nothing is saved, and the answer is the user query's.
    EXPECT_EQ(SaveWzcProfile(), vdlan::hostStatus(platform::kErrorFileNotFound));
    Key backup;
    EXPECT_NE(Key::open(Hive::CurrentUser, "Korvine\\RecoverWirelessNetwork\\key3", Access::Read, backup),
              platform::kErrorSuccess);

    Key old;
    // The key alone, without values, is enough to count as an old installation, and the same call
    // now saves.
    ASSERT_EQ(Key::create(Hive::CurrentUser, "SOFTWARE\\KORVINE\\Veradynite\\V1.0", old), platform::kErrorSuccess);
    EXPECT_EQ(SaveWzcProfile(), 0u);
    ASSERT_EQ(Key::open(Hive::CurrentUser, "Korvine\\RecoverWirelessNetwork\\key3", Access::Read, backup),
              platform::kErrorSuccess);
    uint32_t num = 0;
    ASSERT_EQ(backup.readDword("num", num), platform::kErrorSuccess);
    ASSERT_EQ(num, 2u);
    std::vector<uint8_t> sealed;
    // Entries are numbered from 0 in list order, so "1" is the second network.
    ASSERT_NO_FATAL_FAILURE(expectEntry(backup, "1", "Lantern", sealed));
    // Built with an explicit size because sealed data can contain zero bytes, at which a plain C
    // string would end and hide the rest from the search.
    const std::string plain(reinterpret_cast<const char*>(sealed.data()), sealed.size());
    EXPECT_EQ(plain.find("Lantern-Key13"), std::string::npos);
    vdlan::SecretBytes open;
    ASSERT_EQ(CDataCipher().decipher(sealed, open), 0u);
    ASSERT_EQ(open.size(), sizeof(EAP_INFO));
    // The configuration named no key index, so its key is in slot 0. Finding it here shows that
    // the absent plain text above comes from the cipher and not from a lost key.
    EXPECT_STREQ(reinterpret_cast<const EAP_INFO*>(open.data())->keys[0].key, "Lantern-Key13");
}

// A network whose pair cannot be written is left out: the backup holds whole pairs from 0
// without a gap, and num counts them.
TEST_F(WzcRead, TheBackupKeepsOnlyWholePairsWhenAWriteFails) {
    service_.start();
    store({{.ssid = "Quayside", .privacy = 1, .key = text("Quayside-Key1")},
           {.ssid = "Lantern", .privacy = 1, .key = text("Lantern-Key13")}},
          vdtest::kAtherosKept);
    Key old;
    ASSERT_EQ(Key::create(Hive::CurrentUser, "SOFTWARE\\KORVINE\\Veradynite\\V1.0", old), platform::kErrorSuccess);
    // Puts the registry back to the state before a save, so that the counted run and the failing
    // run make the same writes in the same order. It needs the parent key, which the first save
    // has made.
    const auto freshBackup = [] {
        Key parent;
        ASSERT_EQ(Key::open(Hive::CurrentUser, "Korvine", Access::All, parent), platform::kErrorSuccess);
        ASSERT_EQ(parent.deleteTree("RecoverWirelessNetwork"), platform::kErrorSuccess);
    };
    // The write hook is global and captures locals of this test by reference. Clearing it in a
    // destructor keeps it from outliving them when an ASSERT returns early.
    struct FaultGone {
        ~FaultGone() { platform::registry::setWriteFault({}); }
    } faultGone;
    ASSERT_EQ(SaveWzcProfile(), 0u);  // every key of the set-up is there from now on
    freshBackup();
    uint64_t writes = 0;
    // A run that lets all writes through and remembers the number of the last one.
    platform::registry::setWriteFault([&](uint64_t nth) {
        writes = nth;
        return platform::kErrorSuccess;
    });
    ASSERT_EQ(SaveWzcProfile(), 0u);
    platform::registry::setWriteFault({});
    freshBackup();
    // The last writes are: subkey 0, data1, data2, subkey 1, data1, data2, num.
    const uint64_t firstData2 = writes - 4;
    // Counting back from num, the last write, the first network's data2 is four earlier: data2,
    // data1 and subkey 1 lie between. With 20 writes it would be the 16th. This relies on the
    // numbering starting again when a hook is set.
    platform::registry::setWriteFault(
        [&](uint64_t nth) { return nth == firstData2 ? platform::kErrorWriteFault : platform::kErrorSuccess; });
    // One lost pair does not fail the save; the answer is still 0.
    ASSERT_EQ(SaveWzcProfile(), 0u);
    platform::registry::setWriteFault({});

    Key backup, second;
    ASSERT_EQ(Key::open(Hive::CurrentUser, "Korvine\\RecoverWirelessNetwork\\key3", Access::Read, backup),
              platform::kErrorSuccess);
    uint32_t num = 0;
    ASSERT_EQ(backup.readDword("num", num), platform::kErrorSuccess);
    EXPECT_EQ(num, 1u);
    std::vector<uint8_t> sealed;
    // "Lantern", second in the list, now takes number 0: the number moves on only after a whole
    // pair, so the failed one leaves no gap.
    EXPECT_NO_FATAL_FAILURE(expectEntry(backup, "0", "Lantern", sealed));
    // No leftover of a second entry may exist, because num says there is one.
    EXPECT_EQ(backup.openSubKey("1", Access::Read, second), platform::kErrorFileNotFound);
}

TEST(WzcEapData, PeapDataWithoutAPeapEntryStaysWithinTheData) {
    // Entries whose lengths run past the data, and no PEAP entry: the walk ends inside it.
    std::vector<uint8_t> value(52, 0);
    // After the 52-byte head and the 24 leading bytes the first entry starts at 76, and its data
    // at 84.
    value.insert(value.end(), 24, 0);
    value.push_back(13), value.insert(value.end(), 3, 0);
    // Added to 84 in 32 bits, this length would wrap round to 68, a place before the entry itself.
    // A walk that trusted the sum would go backwards, so the length has to be compared with the
    // bytes that are left.
    put32(value, 0xFFFFFFF0);
    // 0x19 is 25, the PEAP type. A walk that slipped into these bytes would take them for the PEAP
    // entry it is looking for.
    value.insert(value.end(), 8, 0x19);
    EAP_INFO eap{};
    readEapData(25, 3, value, eap);
    // With no usable entry the record still becomes PEAP with MSCHAPv2, as it does for data that
    // is too short.
    EXPECT_EQ(eap.eap.eapType, vdlan::kEapPeapMschapv2);
}

}  // namespace
