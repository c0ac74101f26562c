/*
 * Checks which wireless networks a simulated station may join, which ones its adapter hears, and
 * which link results. A network goes from a JSON literal through parseNetwork, while a Station
 * gathers settings and turns them into an Applied for that network, and accepts compares the two.
 * The tests of the Air fixture instead share one World with an adapter and five networks. They
 * change its state or hardware in place and then ask heard or linkOf again. A Station has to be
 * applied to the same network it is checked against, since the key made from its passphrase
 * depends on the SSID.
 */
#include "sim/machine/air.h"

#include <gtest/gtest.h>

#include "sim/machine/json.h"

namespace {

using namespace sim;

// EXPECT is used because ASSERT needs a function that returns nothing. After a failed parse the
// test is marked as failed but goes on with whatever n holds.
Network network(const std::string& json) {
    Network n;
    std::string error;
    EXPECT_EQ(parseNetwork(json, n, &error), platform::kErrorSuccess) << error;
    return n;
}

// Neither auth nor cipher is given, and the table's "open" case shows that this means open
// authentication without encryption.
const char* kOpen = R"({"ssid": "Harbour", "bssid": "02:00:00:00:00:01"})";
const char* kWepOpen = R"({"ssid": "Lantern", "bssid": "02:00:00:00:00:02", "cipher": "wep40", "wepKeys": ["abcde"]})";
// The nulls keep slots 0 and 1 empty, so the key sits in slot 2. Its 26 hex digits are the 13
// bytes of kWep104, while the key of kWepOpen is written as five plain characters.
const char* kWepShared = R"({"ssid": "Lantern", "bssid": "02:00:00:00:00:02", "auth": "shared", "cipher": "wep104",
                             "wepKeys": [null, null, "0102030405060708090a0b0c0d"]})";
const char* kWpaPsk = R"({"ssid": "Quay", "bssid": "02:00:00:00:00:03", "auth": "wpa-psk", "cipher": "tkip",
                          "passphrase": "quay-passphrase"})";
// SSID, BSSID and passphrase equal those of kWpaPsk, so a different outcome between the two can
// come from auth and cipher alone.
const char* kWpa2Psk = R"({"ssid": "Quay", "bssid": "02:00:00:00:00:03", "auth": "wpa2-psk", "cipher": "ccmp",
                           "passphrase": "quay-passphrase"})";
const char* kWpa2Eap = R"({"ssid": "Corp", "bssid": "02:00:00:00:00:04", "auth": "wpa2", "cipher": "ccmp",
                           "eap": {"method": "peap", "identity": "alice", "password": "pw"}})";
const char* kTls = R"({"ssid": "Corp", "bssid": "02:00:00:00:00:04", "auth": "wpa", "cipher": "tkip",
                       "eap": {"method": "tls", "identity": "host/pc1"}})";
// A WEP cipher with an eap block needs no wepKeys. The station gets in with its credentials, and a
// static key in their place is refused.
const char* kDynamicWep = R"({"ssid": "Aironet", "bssid": "02:00:00:00:00:05", "cipher": "wep104", "ccx": true,
                              "eap": {"method": "leap", "identity": "bob", "password": "pw"}})";
const char* kAdhoc = R"({"ssid": "Drift", "bssid": "02:00:00:00:00:06", "adhoc": true})";
const char* kAdhocWpaNone = R"({"ssid": "Drift", "bssid": "02:00:00:00:00:06", "adhoc": true, "auth": "wpa-none",
                                "cipher": "ccmp", "passphrase": "drift-passphrase"})";

// What a station's software applied, built up one setting at a time.
struct Station {
    // The table shows the values at work: 0 joins ad hoc networks, 1 infrastructure ones, and 2 is
    // accepted by an infrastructure network as well.
    uint32_t infrastructure = 1;
    AuthMode authMode = AuthMode::Open;
    Encryption encryption = Encryption::Disabled;
    // -1 stands for no WEP key at all, since 0 is a real slot.
    int wepSlot = -1;
    Bytes wepKey;
    // This is the slot whose key the station sends with. It can differ from wepSlot, and a key in
    // slot 0 with transmit 1 is refused.
    uint32_t transmit = 0;
    std::string passphrase;  // made into the PMK with the network's SSID
    std::string eapMethod, eapIdentity, eapPassword;

    // The setters return the station itself, so a table row can chain them on a temporary and copy
    // the outcome into its case.
    Station& mode(uint32_t m) {
        infrastructure = m;
        return *this;
    }
    Station& auth(AuthMode a) {
        authMode = a;
        return *this;
    }
    Station& enc(Encryption e) {
        encryption = e;
        return *this;
    }
    // tx does not follow slot: wep(2, key) alone would still transmit with slot 0, so the rows
    // that use slot 2 pass 2 twice.
    Station& wep(int slot, Bytes key, uint32_t tx = 0) {
        wepSlot = slot;
        wepKey = std::move(key);
        transmit = tx;
        return *this;
    }
    Station& psk(std::string p) {
        passphrase = std::move(p);
        return *this;
    }
    // Without a password the applied digest stays unset, which is what a TLS login looks like
    // here.
    Station& eap(std::string m, std::string id, std::string pw = "") {
        eapMethod = std::move(m);
        eapIdentity = std::move(id);
        eapPassword = std::move(pw);
        return *this;
    }

    // Secrets go in as digests, so accepts compares digests and not the texts. Unset ones are
    // skipped rather than digested as empty strings, which keeps "no key" apart from "wrong key".
    // The passphrase must be one that pskOf takes, because its result is used without a check.
    Applied applied(const Network& n) const {
        Applied a;
        a.infrastructure = infrastructure;
        a.auth = authMode;
        a.encryption = encryption;
        if (wepSlot >= 0) a.wepKeys[size_t(wepSlot)] = digestOf(wepKey);
        a.wepTransmit = transmit;
        if (!passphrase.empty()) a.pmk = digestOf(*pskOf(passphrase, n.ssid));
        a.eapMethod = eapMethod;
        a.eapIdentity = eapIdentity;
        if (!eapPassword.empty()) a.eapPassword = digestOf(eapPassword);
        return a;
    }
};

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }
const Bytes kWep104 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

struct SecurityCase {
    const char* name;
    const char* network;
    Station station;
    bool joins;
};

class Security : public testing::TestWithParam<SecurityCase> {};

TEST_P(Security, AcceptsOnlyWhatMatches) {
    const Network n = network(GetParam().network);
    // The same n is used on both sides, so the PMK is made with the SSID of the network that
    // judges it.
    EXPECT_EQ(accepts(n, GetParam().station.applied(n)), GetParam().joins);
}

using AM = AuthMode;
using EN = Encryption;

// Many rows come in groups around one that joins and change a single setting, so a refusal points
// at that setting. For example "wep" joins with "abcde" and "wep_wrong_key" fails with "abcdf".
// The name becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Security,
    testing::Values(
        SecurityCase{"open", kOpen, Station(), true},
        SecurityCase{"open_auto", kOpen, Station().auth(AM::AutoSwitch), true},
        SecurityCase{"open_with_wep", kOpen, Station().enc(EN::Wep).wep(0, text("abcde")), false},
        SecurityCase{"open_shared", kOpen, Station().auth(AM::Shared), false},
        SecurityCase{"open_as_adhoc", kOpen, Station().mode(0), false},
        SecurityCase{"open_mode_auto", kOpen, Station().mode(2), true},
        SecurityCase{"wep", kWepOpen, Station().enc(EN::Wep).wep(0, text("abcde")), true},
        SecurityCase{"wep_wrong_key", kWepOpen, Station().enc(EN::Wep).wep(0, text("abcdf")), false},
        SecurityCase{"wep_key_not_transmitted", kWepOpen, Station().enc(EN::Wep).wep(0, text("abcde"), 1), false},
        SecurityCase{"wep_no_encryption", kWepOpen, Station().wep(0, text("abcde")), false},
        SecurityCase{"wep_auto_auth", kWepOpen, Station().auth(AM::AutoSwitch).enc(EN::Wep).wep(0, text("abcde")),
                     true},
        SecurityCase{"wep_open_as_shared", kWepOpen, Station().auth(AM::Shared).enc(EN::Wep).wep(0, text("abcde")),
                     false},
        SecurityCase{"shared", kWepShared, Station().auth(AM::Shared).enc(EN::Wep).wep(2, kWep104, 2), true},
        SecurityCase{"shared_as_open", kWepShared, Station().enc(EN::Wep).wep(2, kWep104, 2), false},
        SecurityCase{"shared_wrong_slot", kWepShared, Station().auth(AM::Shared).enc(EN::Wep).wep(1, kWep104, 1),
                     false},
        SecurityCase{"wpa_psk", kWpaPsk, Station().auth(AM::WpaPsk).enc(EN::Tkip).psk("quay-passphrase"), true},
        SecurityCase{"wpa_psk_aes", kWpaPsk, Station().auth(AM::WpaPsk).enc(EN::Aes).psk("quay-passphrase"), false},
        SecurityCase{"wpa_psk_as_wpa2", kWpaPsk, Station().auth(AM::Wpa2Psk).enc(EN::Tkip).psk("quay-passphrase"),
                     false},
        SecurityCase{"wpa_psk_wrong", kWpaPsk, Station().auth(AM::WpaPsk).enc(EN::Tkip).psk("quay-passphrasf"), false},
        SecurityCase{"wpa_psk_no_key", kWpaPsk, Station().auth(AM::WpaPsk).enc(EN::Tkip), false},
        SecurityCase{"wpa2_psk", kWpa2Psk, Station().auth(AM::Wpa2Psk).enc(EN::Aes).psk("quay-passphrase"), true},
        SecurityCase{"wpa2_psk_tkip", kWpa2Psk, Station().auth(AM::Wpa2Psk).enc(EN::Tkip).psk("quay-passphrase"),
                     false},
        SecurityCase{"wpa2_eap", kWpa2Eap, Station().auth(AM::Wpa2).enc(EN::Aes).eap("peap", "alice", "pw"), true},
        SecurityCase{"wpa2_eap_wrong_password", kWpa2Eap,
                     Station().auth(AM::Wpa2).enc(EN::Aes).eap("peap", "alice", "px"), false},
        SecurityCase{"wpa2_eap_other_method", kWpa2Eap,
                     Station().auth(AM::Wpa2).enc(EN::Aes).eap("ttls", "alice", "pw"), false},
        SecurityCase{"wpa2_eap_no_credentials", kWpa2Eap, Station().auth(AM::Wpa2).enc(EN::Aes), false},
        SecurityCase{"wpa2_eap_as_psk", kWpa2Eap, Station().auth(AM::Wpa2Psk).enc(EN::Aes).eap("peap", "alice", "pw"),
                     false},
        SecurityCase{"tls_needs_no_password", kTls, Station().auth(AM::Wpa).enc(EN::Tkip).eap("tls", "host/pc1"), true},
        SecurityCase{"dynamic_wep", kDynamicWep, Station().enc(EN::Wep).eap("leap", "bob", "pw"), true},
        SecurityCase{"dynamic_wep_static_key", kDynamicWep, Station().enc(EN::Wep).wep(0, kWep104), false},
        SecurityCase{"adhoc", kAdhoc, Station().mode(0), true},
        SecurityCase{"adhoc_as_infrastructure", kAdhoc, Station(), false},
        SecurityCase{"adhoc_wpa_none", kAdhocWpaNone,
                     Station().mode(0).auth(AM::WpaNone).enc(EN::Aes).psk("drift-passphrase"), true}),
    [](const auto& info) { return std::string(info.param.name); });

// The IEEE 802.11i test vector of the passphrase-to-PSK mapping.
TEST(Psk, PassphraseAndHexForms) {
    const Bytes expected = {0xf4, 0x2c, 0x6f, 0xc5, 0x2d, 0xf0, 0xeb, 0xef, 0x9e, 0xbb, 0x4b,
                            0x90, 0xb3, 0x8a, 0x5f, 0x90, 0x2e, 0x83, 0xfe, 0x1b, 0x13, 0x5a,
                            0x70, 0xe2, 0x3a, 0xed, 0x76, 0x2e, 0x97, 0x10, 0xa1, 0x2e};
    // The SSID is the salt of the mapping, so the same passphrase gives another key under another
    // name.
    EXPECT_EQ(pskOf("password", "IEEE"), expected);
    // Sixty-four hex digits are the 32 bytes of the key itself. No mapping takes place, so the
    // SSID does not matter.
    EXPECT_EQ(pskOf("f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12e", "any"), expected);
    EXPECT_FALSE(pskOf("short", "IEEE"));
    // At 64 characters the text is too long for a passphrase, which ends at 63, and z is no hex
    // digit, so neither form fits.
    EXPECT_FALSE(pskOf(std::string(64, 'z'), "IEEE"));
}

class Air : public testing::Test {
protected:
    void SetUp() override {
        Adapter a;
        a.guid = "{11111111-2222-3333-4444-555555555555}";
        a.mac = {0x00, 0x1B, 0x77, 0, 0, 1};
        // Without the 5 GHz band the adapter cannot use the third "Harbour" below, although at -40
        // it has the strongest signal of all.
        a.bands = {Band::B, Band::G};
        world.hardware.adapters.push_back(a);
        world.hardware.networks = {
            network(R"({"ssid": "Harbour", "bssid": "02:00:00:00:00:01", "signal": -70})"),
            network(R"({"ssid": "Harbour", "bssid": "02:00:00:00:00:02", "signal": -50})"),
            network(R"({"ssid": "Harbour", "bssid": "02:00:00:00:00:03", "signal": -40, "type": "a", "channel": 36})"),
            network(R"({"ssid": "Faint", "bssid": "02:00:00:00:00:04", "signal": -96})"),
            network(
                R"({"ssid": "Peer", "bssid": "02:00:00:00:00:05", "adhoc": true, "auth": "shared", "cipher": "wep40", "wepKeys": ["abcde"]})"),
        };
    }
    // The adapter is read from the world on each call, so a changed hardware switch is seen by the
    // next check.
    const Adapter& adapter() const { return world.hardware.adapters[0]; }
    // The entry is looked up by GUID and returned by reference, so an assignment through it
    // changes the world that link() reads.
    AdapterState& state() { return world.state.adapter(adapter().guid); }
    Link link() const { return linkOf(world, adapter()); }
    World world;
};

TEST_F(Air, HeardNetworksFollowRadioBandsAndRange) {
    // Five networks less the one on channel 36 and the one at -96 leave two named "Harbour" and
    // "Peer".
    EXPECT_EQ(heard(world, adapter()).size(), 3u);  // not the 5 GHz BSS, not the faint one
    state().radio = false;
    EXPECT_TRUE(heard(world, adapter()).empty());
    // Each switch is turned back on before the next is turned off, so an empty list can be put
    // down to one switch alone.
    state().radio = true;
    world.hardware.adapters[0].hardwareSwitch = false;
    EXPECT_TRUE(heard(world, adapter()).empty());
    world.hardware.adapters[0].hardwareSwitch = true;
    state().enabled = false;
    EXPECT_TRUE(heard(world, adapter()).empty());
}

TEST_F(Air, JoinsTheStrongestBssOfTheSsid) {
    EXPECT_EQ(link().kind, Link::Kind::None);
    state().ssid = "Harbour";
    ASSERT_TRUE(link().connected());
    // Of the two within reach, -50 beats -70.
    EXPECT_EQ(link().bssid, (Mac{2, 0, 0, 0, 0, 2}));
    // A wanted BSSID overrides the signal strength, so the weaker one at -70 is now chosen.
    state().bssid = Mac{2, 0, 0, 0, 0, 1};
    EXPECT_EQ(link().bssid, (Mac{2, 0, 0, 0, 0, 1}));
    state().bssid = Mac{2, 0, 0, 0, 0, 3};  // 5 GHz: this adapter cannot reach it
    EXPECT_EQ(link().kind, Link::Kind::None);
    // The BSSID is cleared first. Otherwise "Faint" could fail because of the wrong address and
    // not because of its weak signal.
    state().bssid.reset();
    state().ssid = "Faint";
    EXPECT_EQ(link().kind, Link::Kind::None);
}

TEST_F(Air, AdhocAloneOnlyWithoutAPeer) {
    state().applied.infrastructure = 0;
    state().ssid = "Lonely";
    const Link alone = link();
    EXPECT_EQ(alone.kind, Link::Kind::AdhocAlone);
    EXPECT_FALSE(alone.connected());
    EXPECT_EQ(alone.ssid, "Lonely");
    // The address is the adapter's own with the locally administered bit set in the first byte:
    // 00:1B:77:00:00:01 becomes 02:1B:77:00:00:01.
    EXPECT_EQ(alone.bssid, (Mac{0x02, 0x1B, 0x77, 0, 0, 1}));
    EXPECT_EQ(alone.channel, 11u);
    // A peer of that name is heard but refuses the station: no network of its own then.
    state().ssid = "Peer";
    // The station still has open authentication and no encryption, while "Peer" wants shared
    // authentication with a WEP key. The lines below supply just that.
    EXPECT_EQ(link().kind, Link::Kind::None);
    state().applied.auth = AuthMode::Shared;
    state().applied.encryption = Encryption::Wep;
    state().applied.wepKeys[0] = digestOf("abcde");
    EXPECT_TRUE(link().connected());
}

}  // namespace
