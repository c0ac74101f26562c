// The adapter's TCP/IP settings in the registry and the rebind.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/status_codes.h"
#include "netmgmt/library_state.h"
#include "netmgmt/tcpip_setting.h"
#include "netmgmt/vdlannet.h"
#include "platform/core/error.h"
#include "platform/netcfg/netcfg.h"
#include "platform/registry/registry.h"
#include "sim/machine/machine.h"
#include "tests/netmgmt/fixture.h"
#include "tests/netmgmt/sim_machine.h"

namespace nettest {
namespace {

using namespace vdlan;
using platform::registry::Hive;
using platform::registry::Key;
using Ip = std::array<uint8_t, 4>;

// Members not set here stay zero, which matters because the tests compare whole records with
// memcmp.
IP_INFO record(uint32_t dhcp, Ip address, Ip mask, Ip gateway, uint32_t dnsAuto, Ip dns1, Ip dns2, uint32_t winsAuto,
               Ip wins1, Ip wins2) {
    IP_INFO ip{};
    ip.dhcp = dhcp;
    std::memcpy(ip.address, address.data(), 4);
    std::memcpy(ip.mask, mask.data(), 4);
    std::memcpy(ip.gateway, gateway.data(), 4);
    ip.dnsAuto = dnsAuto;
    std::memcpy(ip.dns1, dns1.data(), 4);
    std::memcpy(ip.dns2, dns2.data(), 4);
    ip.winsAuto = winsAuto;
    std::memcpy(ip.wins1, wins1.data(), 4);
    std::memcpy(ip.wins2, wins2.data(), 4);
    return ip;
}

// Gives the stored bytes with no conversion, terminators included. A missing key also reads as no
// bytes, so an expected {0} proves that the value exists and holds one NUL.
std::vector<uint8_t> raw(const std::string& path, const std::string& name) {
    Key key;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (Key::open(Hive::LocalMachine, path, platform::registry::Access::Read, key) == platform::kErrorSuccess)
        static_cast<void>(key.readValue(name, type, data));  // a missing value reads as no bytes
    return data;
}

// Takes a view so that NULs inside the text survive when the caller gives the length; a bare
// literal would end at its first NUL.
std::vector<uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Both interface keys must exist before a test starts, since GetIpInfo and SetIpInfo answer
// kErrRegOpen without them. The handles stay open so that tests can plant values behind the
// library's back.
class TcpipTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        ASSERT_EQ(Key::create(Hive::LocalMachine, kTcpip, tcpip_), platform::kErrorSuccess);
        ASSERT_EQ(Key::create(Hive::LocalMachine, kNetbt, netbt_), platform::kErrorSuccess);
    }
    void text(const std::string& name, std::string_view value) {
        ASSERT_EQ(tcpip_.setString(name, value), platform::kErrorSuccess);
    }
    Key tcpip_, netbt_;
};

// The record written and the one expected back are kept apart because writing drops or derives
// some fields. The name becomes the suffix of the test's name.
struct RoundTrip {
    const char* name;
    IP_INFO written, read;
};
class IpRoundTrip : public TcpipTest, public testing::WithParamInterface<RoundTrip> {};

TEST_P(IpRoundTrip, ReadsBackWhatWasWritten) {
    ASSERT_EQ(SetIpInfo(kAdapter, &GetParam().written), 0u);
    IP_INFO read{};
    // The 0xCC fill exposes a field that GetIpInfo leaves untouched, which a zeroed record would
    // hide wherever zero is expected.
    std::memset(&read, 0xCC, sizeof read);
    ASSERT_EQ(GetIpInfo(kAdapter, 0, &read), 0u);
    EXPECT_EQ(std::memcmp(&read, &GetParam().read, sizeof read), 0);
}

// z means "no address" in a record. The others all differ, so two swapped fields cannot pass
// unnoticed.
const Ip z{0, 0, 0, 0}, addr{192, 168, 1, 20}, mask{255, 255, 255, 0}, gw{192, 168, 1, 1};
const Ip d1{10, 0, 0, 53}, d2{10, 0, 1, 53}, w1{10, 0, 0, 44}, w2{10, 0, 1, 44};

// The automatic flags read back are derived, not stored. With DHCP and no servers a written 0
// comes back as 1, with servers it stays 0, and with a fixed address it is 0 even when there are
// no servers.
INSTANTIATE_TEST_SUITE_P(Records, IpRoundTrip,
                         testing::Values(
                             // DHCP leaves no fixed values behind; without fixed servers both come automatically.
                             RoundTrip{"Dhcp", record(1, addr, mask, gw, 0, z, z, 0, z, z),
                                       record(1, z, z, z, 1, z, z, 1, z, z)},
                             RoundTrip{"DhcpWithFixedServers", record(1, z, z, z, 0, d1, d2, 0, w1, w2),
                                       record(1, z, z, z, 0, d1, d2, 0, w1, w2)},
                             RoundTrip{"FixedWithGateway", record(0, addr, mask, gw, 0, d1, z, 0, z, z),
                                       record(0, addr, mask, gw, 0, d1, z, 0, z, z)},
                             RoundTrip{"FixedWithoutGateway", record(0, addr, mask, z, 0, z, z, 0, z, z),
                                       record(0, addr, mask, z, 0, z, z, 0, z, z)},
                             RoundTrip{"TwoServersEach", record(0, addr, mask, gw, 0, d1, d2, 0, w1, w2),
                                       record(0, addr, mask, gw, 0, d1, d2, 0, w1, w2)},
                             // Automatic servers are not kept when the address is fixed.
                             RoundTrip{"AutoServersOnFixed", record(0, addr, mask, gw, 1, d1, d2, 1, w1, w2),
                                       record(0, addr, mask, gw, 0, z, z, 0, z, z)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TcpipTest, WritesTheRegistryForms) {
    const IP_INFO fixed = record(0, addr, mask, gw, 0, d1, z, 0, w1, w2);
    ASSERT_EQ(SetIpInfo(kAdapter, &fixed), 0u);
    // DNS servers are one string with a comma after the first, kept even when the second is
    // absent: 9 characters, the comma and one NUL make 11 bytes.
    EXPECT_EQ(raw(kTcpip, "NameServer"), bytes(std::string_view("10.0.0.53,\0", 11)));
    // Addresses are multi-strings, so a second NUL closes the list: 12 characters and two NULs
    // make 14 bytes.
    EXPECT_EQ(raw(kTcpip, "IPAddress"), bytes(std::string_view("192.168.1.20\0\0", 14)));
    // Joined from pieces because "\0" directly before "10" in one literal would be read as the
    // octal escape \010. WINS servers are separated by NULs, unlike the DNS servers above.
    EXPECT_EQ(raw(kNetbt, "NameServerList"), bytes(std::string("10.0.0.44") + '\0' + "10.0.1.44" + '\0' + '\0'));

    const IP_INFO dhcp = record(1, z, z, z, 0, z, z, 0, z, z);
    ASSERT_EQ(SetIpInfo(kAdapter, &dhcp), 0u);
    EXPECT_EQ(raw(kTcpip, "DefaultGateway"), std::vector<uint8_t>{0});
    EXPECT_EQ(raw(kTcpip, "NameServer"), std::vector<uint8_t>{0});
    EXPECT_EQ(raw(kNetbt, "NameServerList"), std::vector<uint8_t>{0});
    EXPECT_EQ(raw(kTcpip, "IPAddress"), bytes(std::string_view("0.0.0.0\0\0", 9)));
    EXPECT_EQ(raw(kTcpip, "SubnetMask"), bytes(std::string_view("0.0.0.0\0\0", 9)));
}

// A fixed address is written as DHCP flag, address, mask, gateway (here emptied), then the
// name servers: a failure of one of the first four is the result, a name server's is not.
TEST_F(TcpipTest, AFailedAddressWriteIsTheResult) {
    const IP_INFO fixed = record(0, addr, mask, z, 0, d1, z, 0, w1, z);
    // The write fault is global to the process, so it is cleared on every way out of the test;
    // otherwise it would go on failing writes in later tests.
    struct FaultGone {
        ~FaultGone() { platform::registry::setWriteFault({}); }
    } faultGone;
    // Each pass lets exactly one write fail. Passes 1 to 4 must return kErrRegWrite, while 5 and 6
    // still return kSuccess.
    for (uint64_t failing = 1; failing <= 6; ++failing) {
        SCOPED_TRACE(failing);
        platform::registry::setWriteFault(
            [failing](uint64_t nth) { return nth == failing ? platform::kErrorWriteFault : platform::kErrorSuccess; });
        EXPECT_EQ(SetIpInfo(kAdapter, &fixed), failing <= 4 ? kErrRegWrite : kSuccess);
    }
}

TEST_F(TcpipTest, ReadsWhatDhcpGaveOnlyWhenAsked) {
    ASSERT_EQ(tcpip_.setDword("EnableDHCP", 1), platform::kErrorSuccess);
    text("DhcpIpAddress", "10.1.2.3");
    text("DhcpSubnetMask", "255.255.0.0");
    text("DhcpDefaultGateway", "10.1.0.1");
    text("DhcpNameServer", "10.1.0.53,10.1.0.54");
    IP_INFO ip{};
    ASSERT_EQ(GetIpInfo(kAdapter, 0, &ip), 0u);
    // The cast turns the temporary record into something whose address can be taken; it lives
    // until the comparison is done. With 0 as the second argument the leased addresses stay
    // hidden, and only the flags tell that DHCP is on.
    EXPECT_EQ(std::memcmp(&ip, &(const IP_INFO&)record(1, z, z, z, 1, z, z, 1, z, z), sizeof ip), 0);
    ASSERT_EQ(GetIpInfo(kAdapter, 1, &ip), 0u);
    // With 1 the leased values fill the record and the comma list is split over dns1 and dns2. The
    // automatic flags stay 1, and the WINS servers are zero because no leased ones were planted.
    const IP_INFO given = record(1, {10, 1, 2, 3}, {255, 255, 0, 0}, {10, 1, 0, 1}, 1, {10, 1, 0, 53}, {10, 1, 0, 54},
                                 1, z, z);
    EXPECT_EQ(std::memcmp(&ip, &given, sizeof ip), 0);

    // An automatic private address: its address and mask, no gateway.
    ASSERT_EQ(tcpip_.setDword("AddressType", 1), platform::kErrorSuccess);
    text("IPAutoConfigurationAddress", "169.254.7.9");
    text("IPAutoConfigurationMask", "255.255.0.0");
    // The class is used directly because AutoAddress is asked of the object after its Read, and an
    // IP_INFO has no place for that answer here.
    CTcpipSetting setting(kAdapter, false);
    ASSERT_EQ(setting.Read(true, ip), 0u);
    EXPECT_TRUE(setting.AutoAddress());
    // Copying into std::array makes the comparison go by content; two plain arrays would compare
    // as pointers.
    EXPECT_EQ(Ip(std::to_array(ip.address)), (Ip{169, 254, 7, 9}));
    EXPECT_EQ(Ip(std::to_array(ip.gateway)), z);
}

// Damage never fails the read, it only empties the field concerned. The address has a part above
// 255 and no terminator. The leading comma leaves the first server empty but keeps the second in
// its own place, dns2.
TEST_F(TcpipTest, DamagedValuesReadAsEmpty) {
    ASSERT_EQ(tcpip_.setDword("EnableDHCP", 0), platform::kErrorSuccess);
    ASSERT_EQ(tcpip_.setValue("IPAddress", platform::registry::REG_MULTI_SZ, bytes("300.1.2.3")),
              platform::kErrorSuccess);  // no NUL
    text("NameServer", ",10.0.0.9");
    IP_INFO ip{};
    ASSERT_EQ(GetIpInfo(kAdapter, 0, &ip), 0u);
    EXPECT_EQ(Ip(std::to_array(ip.address)), z);
    EXPECT_EQ(Ip(std::to_array(ip.dns1)), z);
    EXPECT_EQ(Ip(std::to_array(ip.dns2)), (Ip{10, 0, 0, 9}));
}

// Demo mode comes last because it makes the very calls succeed that fail before it. The null
// record is refused even though kAdapter has its keys.
TEST_F(TcpipTest, AnAdapterWithoutKeys) {
    IP_INFO ip{};
    const char* other = "{00000000-1111-2222-3333-444444444444}";
    EXPECT_EQ(GetIpInfo(other, 1, &ip), kErrRegOpen);
    EXPECT_EQ(SetIpInfo(other, &ip), kErrRegOpen);
    EXPECT_EQ(GetIpInfo(kAdapter, 1, nullptr), kErrBadArgument);
    // Demo mode answers DHCP with automatic servers.
    state().demo = true;
    ASSERT_EQ(GetIpInfo(other, 1, &ip), 0u);
    EXPECT_EQ(std::memcmp(&ip, &(const IP_INFO&)record(1, z, z, z, 1, z, z, 1, z, z), sizeof ip), 0);
    EXPECT_EQ(SetIpInfo(other, &ip), 0u);
}

TEST_F(TcpipTest, OnlyAnAdapterIdNamesTheInterfaceKeys) {
    // Keys below the adapter's own are not reached through a name with a "\\" in it.
    Key nested, nestedNetbt;
    ASSERT_EQ(Key::create(Hive::LocalMachine, kTcpip + "\\Nested", nested), platform::kErrorSuccess);
    ASSERT_EQ(Key::create(Hive::LocalMachine, kNetbt + "\\Nested", nestedNetbt), platform::kErrorSuccess);
    ASSERT_EQ(nested.setDword("EnableDHCP", 1), platform::kErrorSuccess);
    // Both nested keys exist, so kErrRegOpen here comes from refusing the name and not from a
    // missing key.
    const std::string name = std::string(kAdapter) + "\\Nested";
    IP_INFO ip{};
    EXPECT_EQ(GetIpInfo(name.c_str(), 0, &ip), kErrRegOpen);
    EXPECT_EQ(SetIpInfo(name.c_str(), &ip), kErrRegOpen);
    EXPECT_EQ(GetIpInfo("", 0, &ip), kErrRegOpen);
    uint32_t dhcp = 0;
    // ip is all zero, so a SetIpInfo that reached the nested key would have turned this 1 into 0.
    EXPECT_EQ(nested.readDword("EnableDHCP", dhcp), platform::kErrorSuccess);
    EXPECT_EQ(dhcp, 1u);
}

// UpdateIp is given an adapter id, while the binding path is named by the device's PnP instance
// ID. The set-up links the two through the Connection key, taking the ID from the simulated
// hardware, which therefore has to be written before it is read.
class RebindTest : public TcpipTest {
protected:
    void SetUp() override {
        TcpipTest::SetUp();
        writeMachine("");
        sim::World world;
        ASSERT_EQ(sim::readWorld(world), platform::kErrorSuccess);
        pnpId_ = world.hardware.adapter(kAdapter)->pnpInstanceId();
        Key connection;
        ASSERT_EQ(Key::create(Hive::LocalMachine,
                              std::string("SYSTEM\\CurrentControlSet\\Control\\Network\\"
                                          "{4D36E972-E325-11CE-BFC1-08002BE10318}\\") +
                                  kAdapter + "\\Connection",
                              connection),
                  platform::kErrorSuccess);
        ASSERT_EQ(connection.setString("PnPInstanceID", pnpId_), platform::kErrorSuccess);
    }
    std::string pnpId_;
};

TEST_F(RebindTest, TurnsTheAdaptersPathOffAndOn) {
    ASSERT_EQ(UpdateIp(kAdapter), 0u);
    const std::string token = "ms_tcpip>" + pnpId_;
    // The order counts: the path between TCP/IP and this one device goes off first and on again
    // last, so that the adapter ends up bound.
    EXPECT_EQ(platform::netcfg::appliedChanges(), (std::vector<std::string>{token + " disable", token + " enable"}));
}

// While another holder has the network configuration lock, UpdateIp still reports success, yet no
// change is applied. The caller cannot tell from the result that the rebind did not happen.
TEST_F(RebindTest, AHeldLockOnlyDelaysTheSettings) {
    platform::netcfg::WriteLock other;
    ASSERT_EQ(platform::netcfg::WriteLock::acquire(0, "test", other), platform::kErrorSuccess);
    EXPECT_EQ(UpdateIp(kAdapter), 0u);
    EXPECT_TRUE(platform::netcfg::appliedChanges().empty());
}

// Without a Connection key there is no device to name, so the call fails before it touches a
// binding.
TEST_F(RebindTest, AnAdapterTheNetworkClassDoesNotKnow) {
    EXPECT_EQ(UpdateIp("{00000000-1111-2222-3333-444444444444}"), kErrRegWrite);
    EXPECT_TRUE(platform::netcfg::appliedChanges().empty());
}

}  // namespace
}  // namespace nettest
