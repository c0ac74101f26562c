// The information report against a small simulated machine.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "netmgmt/library_state.h"
#include "netmgmt/tcpip_setting.h"
#include "netmgmt/vdlannet.h"
#include "platform/registry/registry.h"
#include "tests/netmgmt/fixture.h"
#include "tests/netmgmt/sim_machine.h"

namespace nettest {
namespace {

using namespace vdlan;
using platform::registry::Hive;
using platform::registry::Key;

// SetUp plants each of these in a different secret field: index 0 is the PEAP password, 1 a WEP
// key, 2 the pass phrase and 3 the GTC password. A string added here proves nothing until SetUp
// also stores it in a profile.
constexpr const char* kSecrets[] = {"pass-WORD-1", "wep-KEY-22222", "psk-PASSPHRASE-3", "gtc-Secret-4"};

// Value-initialisation clears the record and the copies stop one byte short, so both strings stay
// terminated. The same text serves as profile name and SSID.
BASICPROFILE_INFO basic(uint32_t id, const char* name, uint32_t kind, uint32_t auth, uint32_t cipher) {
    BASICPROFILE_INFO b{};
    b.profileId = id;
    b.kind = kind;
    b.authentication = auth;
    b.encryption = cipher;
    b.securitySize = 960;
    b.modeChkFlags = 0x2;
    std::strncpy(b.name, name, sizeof b.name - 1);
    std::strncpy(b.ssid, name, sizeof b.ssid - 1);
    return b;
}

// N is deduced from the array, so the bound follows the field's own size. The last byte is never
// written, so the field must already be zeroed for a long text to end properly.
template <size_t N>
void put(char (&field)[N], const char* text) {
    std::strncpy(field, text, N - 1);
}

// The tests share one flow: initialise an adapter, optionally join a network, call OutputInfoLog()
// and read the file back through report(). Whatever a test changes in the simulated machine or the
// stored profiles must be in place before the OutputInfoLog() call it is meant to affect.
class InfoReport : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        installAllChips();
        writeIni("[InfoLog]\nLogLevel=5\n");
        // LC_ALL and LC_MESSAGES outrank LANG, and the two domain variables would change the logon
        // user line. Values inherited from the developer's shell would break the comparison with
        // the expected file.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "USERDNSDOMAIN", "USERDOMAIN"}) ::unsetenv(name);
        ::setenv("LANG", "C", 1);
        ::setenv("USERNAME", "alice", 1);
        writeMachine(R"({"ssid": "Harbour", "bssid": "02:00:00:00:00:01", "channel": 6, "type": "g", "signal": -55})");

        Key tcpip, netbt;
        // A fatal assertion in SetUp makes gtest skip the test body, so no report is judged on a
        // half-built registry.
        ASSERT_EQ(Key::create(Hive::LocalMachine, kTcpip, tcpip), platform::kErrorSuccess);
        ASSERT_EQ(Key::create(Hive::LocalMachine, kNetbt, netbt), platform::kErrorSuccess);

        IP_INFO ip{};
        const uint8_t address[4] = {192, 168, 1, 20}, mask[4] = {255, 255, 255, 0};
        std::memcpy(ip.address, address, 4);
        std::memcpy(ip.mask, mask, 4);
        ASSERT_EQ(SetIpInfo(kAdapter, &ip), 0u);

        put(device_->detail.deviceDescription, "Simulated Wireless Adapter");
        put(device_->detail.connectionName, "Wireless Network Connection");
        device_->driverVersion = VERSION_INFO{7, 1, 0, 42, {}, {}, 0};
        common_->controlMode = 1;

        // A WPA2-PSK profile with its pass phrase, a PEAP profile with a password and a WEP
        // key, and a personal EAP-FAST one: none of their secrets may show.
        EAP_INFO psk{};
        put(psk.keys[0].key, kSecrets[2]);
        psk.eap.ieee8021x = 1;  // ignored for a PSK profile
        EAP_INFO peap{};
        put(peap.keys[1].key, kSecrets[1]);
        peap.eap.ieee8021x = 1;
        // The number and the typeData member filled in belong together: 2 goes with peapMschapv2,
        // and 7 below goes with peapGtc.
        peap.eap.eapType = 2;
        peap.eap.typeData.peapMschapv2.source = 4;
        put(peap.eap.typeData.peapMschapv2.userName, "bob");
        put(peap.eap.typeData.peapMschapv2.password, kSecrets[0]);
        put(peap.eap.typeData.peapMschapv2.domain, "CORP");
        put(peap.eap.typeData.peapMschapv2.server, "radius.corp");
        // One non-zero byte sets this root id apart from the blank one that value-initialisation
        // leaves.
        peap.eap.typeData.peapMschapv2.root.id.hash[0] = 1;
        EAP_INFO gtc{};
        gtc.eap.ieee8021x = 1;
        gtc.eap.eapType = 7;
        gtc.eap.typeData.peapGtc.source = 5;
        put(gtc.eap.typeData.peapGtc.userName, "carol");
        put(gtc.eap.typeData.peapGtc.password, kSecrets[3]);
        EAP_INFO unknown{};
        // eapType stays 0 here, so the report also has to cope with 802.1X switched on and neither
        // of the methods used above.
        unknown.eap.ieee8021x = 1;
        common_->shared = {basic(1, "Harbour", 1, 7, 6), basic(2, "Corp", 1, 6, 4)};
        common_->personal = {basic(3, "Token", 2, 6, 4), basic(4, "Odd", 2, 6, 4)};
        common_->personal[1].manual = 1;
        // The first member is the profileId given to basic(), which runs on from the shared list
        // (1, 2) into the personal one (3, 4).
        common_->eaps = {{1, psk}, {2, peap}, {3, gtc}, {4, unknown}};
        // The applied profile is Corp while the tests join Harbour, so the active profile and the
        // current link can be told apart in the report.
        common_->applied = common_->shared[1];
        common_->appliedResult = 0;
    }
    // The environment belongs to the whole process, so these values would otherwise reach tests
    // that run later.
    void TearDown() override {
        for (const char* name : {"LANG", "USERNAME"}) ::unsetenv(name);
        NetTest::TearDown();
    }
    // A file that can't be opened gives an empty string, in which every search for unwanted text
    // succeeds. Tests of absence therefore need a check for text that must be present too.
    std::string report() {
        std::ifstream in(machine() / "bin" / "Log" / "VdInfo.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The expected text holds a {HOST} mark because the machine's name differs between test hosts.
    // Only the first mark is replaced.
    static std::string expected(const char* file) {
        std::ifstream in(std::string(VDTEST_EXPECTED) + "/" + file);
        std::stringstream text;
        text << in.rdbuf();
        std::string out = text.str();
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        const std::string mark = "{HOST}";
        if (const auto at = out.find(mark); at != std::string::npos) out.replace(at, mark.size(), host);
        return out;
    }
};

TEST_F(InfoReport, DescribesTheMachineAndHoldsNoSecret) {
    ASSERT_EQ(InitializeAdapter(kAdapter, 3, 1), 0u);
    joinOpen("Harbour");
    EXPECT_EQ(OutputInfoLog(), 0u);
    const std::string text = report();
    EXPECT_EQ(text, expected("VdInfo.log"));
    // The search stands apart from the comparison above, so a secret copied into the expected file
    // by mistake would still fail the test.
    for (const char* secret : kSecrets) EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST_F(InfoReport, EachReportStartsTheFileAfresh) {
    ASSERT_EQ(InitializeAdapter(kAdapter, 3, 1), 0u);
    EXPECT_EQ(OutputInfoLog(), 0u);
    // The first report listed profiles. Emptying the lists means that a "Profile Name" in the
    // second could only be left over from the first.
    common_->shared.clear();
    common_->personal.clear();
    EXPECT_EQ(OutputInfoLog(), 0u);
    const std::string text = report();
    EXPECT_EQ(text.find("Profile Name"), std::string::npos);
    // The first and the last occurrence coincide only if the heading doesn't appear twice, as it
    // would after appending.
    EXPECT_EQ(text.find("********** Veradynite"), text.rfind("********** Veradynite"));
    // Not linked: the link status alone.
    EXPECT_NE(text.find("[Wireless LAN]\nLINK Status        : Disconnect\n\n[Send/Receive]"), std::string::npos);
}

TEST_F(InfoReport, AnAdapterThatNoLongerOpensShowsNoLink) {
    ASSERT_EQ(InitializeAdapter(kAdapter, 3, 1), 0u);
    joinOpen("Harbour");
    EXPECT_EQ(OutputInfoLog(), 0u);
    // This proves that the first report saw a link, so the Disconnect below comes from disabling
    // the adapter.
    ASSERT_NE(report().find("LINK Status        : Connected\n"), std::string::npos);
    // The link cache still holds the link of the first report.
    changeAdapterState([](sim::Adapter&, sim::AdapterState& s) { s.enabled = false; });
    EXPECT_EQ(OutputInfoLog(), 0u);
    EXPECT_NE(report().find("[Wireless LAN]\nLINK Status        : Disconnect\n\n[Send/Receive]"), std::string::npos);
}

TEST_F(InfoReport, WideCountersAndTheIntelPower) {
    writeMachine(R"({"ssid": "Harbour", "bssid": "02:00:00:00:00:01", "channel": 6, "type": "g", "signal": -55})",
                 R"(, "counterWidth": 8)");
    changeAdapterState([](sim::Adapter&, sim::AdapterState& s) {
        // The value is 2^32 + 5, printed in full as 4294967301. A report that kept only the low 32
        // bits would show 5.
        s.counters.sent = 0x100000005ULL;
        s.counters.alignment = 3;
    });
    writeAnswers("[vdchip01]\nIntelGetDetailInfo.power=15\n");
    // Vendor 1 brings in the Intel extras, whose library supplies the power of 15 set in the
    // answers above.
    ASSERT_EQ(InitializeAdapter(kAdapter, 1, 1), 0u);
    joinOpen("Harbour");
    EXPECT_EQ(OutputInfoLog(), 0u);
    const std::string text = report();
    EXPECT_NE(text.find("Send Count         : 4294967301\n"), std::string::npos);
    EXPECT_NE(text.find("Alignment Error    : 3\n"), std::string::npos);
    EXPECT_NE(text.find("Tx Power Level     : 15 db\n"), std::string::npos);
}

TEST_F(InfoReport, TheThroughputKeepsItsPointInADecimalCommaLocale) {
    // The programs take the user's locale; the report's numbers must not follow it.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // A later setlocale call may overwrite the string it returned earlier, so the name is copied
    // before the loop changes the locale.
    const std::string restore = previous ? previous : "C";
    bool comma = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = true;
            break;
        }
    // A failed setlocale leaves the locale as it was, so nothing has to be restored before
    // skipping.
    if (!comma) GTEST_SKIP() << "no decimal-comma locale installed";
    ASSERT_EQ(InitializeAdapter(kAdapter, 3, 1), 0u);
    joinOpen("Harbour");
    EXPECT_EQ(OutputInfoLog(), 0u);
    // The locale goes back before the check, since it applies to the whole process.
    std::setlocale(LC_NUMERIC, restore.c_str());
    EXPECT_NE(report().find("Throughtput        : 54.0 Mbps\n"), std::string::npos);
}

TEST_F(InfoReport, JapaneseLabelsAndADeletedAppliedProfile) {
    ::setenv("LANG", "ja_JP.UTF-8", 1);
    ::setenv("USERDNSDOMAIN", "corp.example", 1);
    ::setenv("USERDOMAIN", "CORP", 1);
    // The applied profile can't be read and the remembered one is blank, so the report leaves out
    // [Active Profile] but still lists the stored profiles.
    common_->appliedResult = 0xD0080001;
    state().lastProfile = BASICPROFILE_INFO{};
    ASSERT_EQ(InitializeAdapter(kAdapter, 3, 1), 0u);
    EXPECT_EQ(OutputInfoLog(), 0u);
    const std::string text = report();
    // The user is shown with the value of USERDOMAIN, not with the DNS name that is also set.
    EXPECT_NE(text.find("Logon User         : CORP\\alice\n"), std::string::npos);
    EXPECT_NE(text.find("認証方法"), std::string::npos);
    EXPECT_EQ(text.find("Authenticate"), std::string::npos);
    EXPECT_EQ(text.find("[Active Profile]"), std::string::npos);
    EXPECT_NE(text.find("[All Profiles]"), std::string::npos);
    ::unsetenv("USERDNSDOMAIN");
    ::unsetenv("USERDOMAIN");
}

}  // namespace
}  // namespace nettest
