// The Atheros back-end against the stand-ins of the maker's client library and logon extension
// on a simulated machine: the store it rewrites and which profile it activates, applying and
// removing the current profile, the PAC list, status and encryption, and what it answers when
// the client library is not there.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chips/atheros/backend.h"
#include "common/status_codes.h"
#include "platform/text/text.h"
#include "sim/atheros/store.h"
#include "sim/machine/air.h"
#include "sim/machine/machine.h"
#include "tests/chips/atheros_machine.h"
#include "tests/support/machine.h"
#include "tests/support/profiles.h"
#include "tests/support/sim_machine.h"

namespace {

using vdchip02::CFncAtheros;

// active(), linked() and the unplug test find the adapter by this id, so it has to match the
// adapter in the hardware description that SetUp hands to the simulator.
constexpr const char* kAdapter = "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}";

// The two records that describe one profile to the back-end. Both start zeroed, so a test sets
// just the fields it is about.
struct Pair {
    BASICPROFILE_INFO b{};
    EAP_INFO e{};
};

// A profile of the system; with a secret, WPA2-PSK, else open.
Pair profile(const char* name, const char* ssid, const char* passphrase = nullptr, bool manual = false) {
    Pair p;
    // A null pass phrase is passed on as empty text. The security settings made here are then
    // replaced below, which turns the same records into an open profile.
    vdtest::makePskProfile(name, ssid, passphrase ? passphrase : "", p.b, p.e);
    p.b.manual = manual ? 1 : 0;
    if (!passphrase) {
        p.b.authentication = vdlan::kAuthOpen;
        p.b.encryption = vdlan::kEncNone;
    }
    // Set for a pre-shared key as well, not just for EAP; an open or WEP profile keeps 0.
    p.e.eap.ieee8021x = passphrase ? 1 : 0;
    return p;
}

// Builds on the open profile, so the authentication stays open while the encryption changes. The
// key goes into slot 0 with its length counted without the NUL: "Lantern-Key13" gives 13.
Pair wep(const char* name, const char* ssid, const char* key) {
    Pair p = profile(name, ssid);
    p.b.encryption = vdlan::kEncWep;
    p.e.keys[0].length = uint32_t(std::strlen(key));
    platform::copyToField(p.e.keys[0].key, key);
    return p;
}

// The machine's client library, or none.
class TestLibrary final : public vdchip02::ClientLibrary {
public:
    // The flag is read at each load, so a test can set it after the fixture has built the
    // back-end, provided it does so before Initialize. The text functions and the logon reader are
    // passed through whatever the flag says.
    vdchip02::ApiPtr LoadApi() override { return missing ? vdchip02::ApiPtr() : vdchip02::systemLibrary().LoadApi(); }
    const vdchip02::TextFunctions* Text() override { return vdchip02::systemLibrary().Text(); }
    void ReadLogon(std::span<uint8_t, wcapi::kLogonRecordSize> record, CLogFile& log) override {
        vdchip02::systemLibrary().ReadLogon(record, log);
    }
    bool missing = false;
};

// Runs the back-end on a machine created anew in SetUp. Tests drive it through atheros_ and then
// check the outcome past it: storedNames() and active() read the profile store, linked() reads the
// simulated radio link. A wrong answer from the back-end therefore cannot confirm itself. Most
// tests call start() first; without it the back-end has not loaded the client library.
class AtherosBackend : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        const auto hardware = machine() / "given-hardware.json";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before vdsim reads it.
        std::ofstream(hardware) << vdtest::kAtherosHardware;
        ASSERT_EQ(vdtest::vdsim({"init", machine().string(), "--hardware", hardware.string()}), 0);
    }

    void start() { ASSERT_EQ(atheros_.Initialize(), 0u); }
    void add(const Pair& p) { ASSERT_EQ(atheros_.AddProfile(&p.b, &p.e), 0u); }
    // Splits the pairs into the two parallel arrays that WriteProfile takes; index i in one
    // belongs to index i in the other. The status is returned, not asserted, because one test
    // expects a failure.
    uint32_t write(const std::vector<Pair>& pairs) {
        std::vector<BASICPROFILE_INFO> b;
        std::vector<EAP_INFO> e;
        for (const Pair& p : pairs) b.push_back(p.b), e.push_back(p.e);
        return atheros_.WriteProfile(uint32_t(pairs.size()), b.data(), e.data());
    }

    static std::vector<std::string> storedNames() {
        // Opened afresh on each call, so the names are those saved by now. The flag is false where
        // a test just reads the store and true where it saves one.
        const atherossim::Store store(false);
        std::vector<std::string> names;
        for (const auto& p : store.profiles) names.push_back(p.name);
        return names;
    }
    static std::string active() {
        atherossim::Store store(false);
        return store.active[kAdapter];
    }
    // The SSID the adapter is linked to; empty when not.
    static std::string linked() {
        sim::World world;
        // A failed read gives a text that is neither an SSID nor empty, so it cannot pass for "not
        // linked".
        if (sim::readWorld(world)) return "?";
        const sim::Link link = sim::linkOf(world, *world.hardware.adapter(kAdapter));
        return link.connected() ? link.ssid : "";
    }
    uint32_t securityState() {
        STATUS_RECORD status{};
        // Preset to a non-zero value, so a field that GetStatus left alone is not mistaken for a
        // zero it wrote.
        status.securityState = 0xEE;
        EXPECT_EQ(atheros_.GetStatus(&status), 0u);
        return status.securityState;
    }

    // The back-end's log lines from here on, as "level text".
    void logToFile() {
        program_ = machine() / "App";
        std::filesystem::create_directories(program_);
        std::ofstream(program_ / "Veradyn.ini") << "[vdchip02Log]\nLogLevel=4\n";
        vdlan::setProgramPath(program_ / "Veradyn");
        ASSERT_EQ(log_.Configure("vdchip02", nullptr), 0u);
    }
    std::vector<std::string> logLines() {
        log_.Configure("", nullptr);
        // The program path is set through a free function and would outlive this fixture, so it is
        // put back before the next test.
        vdlan::setProgramPath({});
        std::vector<std::string> texts;
        std::ifstream in(program_ / "Log" / "Veradyn.log");
        // Keeps the first character, which is the level, and what follows the first "),"; the part
        // between them is dropped, so the expected lines need not know it. A line without that
        // mark is skipped.
        for (std::string line; std::getline(in, line);)
            if (const size_t at = line.find("),"); at != std::string::npos)
                texts.push_back(line.substr(0, 1) + " " + line.substr(at + 2));
        return texts;
    }

    TestLibrary library_;
    CLogFile log_;
    // Declared after library_ and log_, because members are built in order of declaration and the
    // back-end is constructed from those two.
    CFncAtheros atheros_{library_, log_};
    // Empty until logToFile() sets it; logLines() finds the log below it.
    std::filesystem::path program_;
};

TEST_F(AtherosBackend, RewriteWhileConnectedActivatesTheRecordOfThatNetwork) {
    start();
    const Pair before = profile("Before", "Meridian", "meridian-2-secret");
    add(before);
    ASSERT_EQ(atheros_.ActiveProfile(&before.b), 0u);
    ASSERT_EQ(linked(), "Meridian");

    // The link to Meridian decides here. "Dock" comes first and is automatic, so the rule for a
    // machine without a link would pick it; "Home" is chosen because its SSID is the linked one.
    // The name "Before" is of no help, as that record is replaced.
    EXPECT_EQ(write({wep("Dock", "Lantern", "Lantern-Key13"), profile("Home", "Meridian", "meridian-2-secret"),
                     profile("Quay", "Quayside", "quayside-passphrase")}),
              0u);
    // "Default" was not among the written records, yet it survives the rewrite and stays in front.
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Default", "Dock", "Home", "Quay"}));
    EXPECT_EQ(active(), "Home");
    EXPECT_EQ(linked(), "Meridian");
}

TEST_F(AtherosBackend, RewriteWithoutALinkActivatesTheFirstAutomaticRecord) {
    start();
    // "Lab" is first but manual, so the choice falls on "Home", the second record and the first
    // automatic one.
    EXPECT_EQ(write({profile("Lab", "Quayside", "quayside-passphrase", true),
                     profile("Home", "Meridian", "meridian-2-secret"), wep("Dock", "Lantern", "Lantern-Key13")}),
              0u);
    EXPECT_EQ(active(), "Home");
    EXPECT_EQ(linked(), "Meridian");

    // Every record manual: the first stored profile stays active.
    Pair dock = wep("Dock", "Lantern", "Lantern-Key13");
    dock.b.manual = 1;
    // The machine is still linked to Meridian from the rewrite above, but neither new record has
    // that SSID and both are manual, so no record qualifies and the link is dropped.
    EXPECT_EQ(write({profile("Lab", "Quayside", "quayside-passphrase", true), dock}), 0u);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Default", "Lab", "Dock"}));
    EXPECT_EQ(active(), "Default");
    EXPECT_EQ(linked(), "");
}

TEST_F(AtherosBackend, RewriteStopsAtTheFirstRecordThatCannotBeCreated) {
    start();
    // The second record repeats the name "Home" with another SSID, so it is the name that has to
    // be unique. "Quay" would be valid but is not reached.
    EXPECT_EQ(write({profile("Home", "Meridian", "meridian-2-secret"), profile("Home", "Quayside"),
                     profile("Quay", "Quayside")}),
              wcapi::kWcStorageDuplicate);
    // What was created before the failure stays; the rewrite is not rolled back.
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Default", "Home"}));
}

// The current profile is the linked network's or, without a link, the active one by name.
TEST_F(AtherosBackend, ApplyingTheCurrentProfileLeavesItForTheFirstOneFirst) {
    start();
    const Pair home = profile("Home", "Meridian", "meridian-2-secret");
    // No network of this SSID is in reach, so this profile can be active without a link.
    const Pair away = profile("Away", "Elsewhere", "elsewhere-secret");
    add(home);
    add(away);
    ASSERT_EQ(atheros_.ActiveProfile(&home.b), 0u);
    // A fatal failure inside a helper ends just the helper; this macro makes it end the test too.
    // Logging starts after the first activation, so that one leaves no line.
    ASSERT_NO_FATAL_FAILURE(logToFile());
    // "Home" is the linked network's profile, so "Default" is made active in between, which gives
    // the first log line.
    ASSERT_EQ(atheros_.ActiveProfile(&home.b), 0u);
    EXPECT_EQ(active(), "Home");
    EXPECT_EQ(linked(), "Meridian");
    ASSERT_EQ(atheros_.ActiveProfile(&away.b), 0u);
    // The call above succeeded all the same: its 0 says that the profile was made active, not that
    // a link came up. As "Away" was not current then, no log line was added.
    EXPECT_EQ(linked(), "");
    // Without a link the active name counts, and it is "Away", so the detour over "Default"
    // happens again and gives the second line.
    ASSERT_EQ(atheros_.ActiveProfile(&away.b), 0u);
    EXPECT_EQ(active(), "Away");
    // Not added to the store, so the lookup by name fails.
    const Pair nowhere = profile("Nowhere", "Harbour");
    EXPECT_EQ(atheros_.ActiveProfile(&nowhere.b), wcapi::kWcStorageGeneral);
    EXPECT_EQ(logLines(), (std::vector<std::string>{
                              "I 'Default' was made a active profile.",
                              "I 'Default' was made a active profile.",
                              "E [WCAPI Error]ActiveProfile-GetProfileByName 'Nowhere' (storage error: general.[256])",
                          }));
}

TEST_F(AtherosBackend, MakingTheFirstProfileActiveWaitsASecond) {
    start();
    const Pair home = profile("Home", "Meridian", "meridian-2-secret");
    add(home);
    ASSERT_EQ(atheros_.ActiveProfile(&home.b), 0u);
    const uint64_t before = clock_.slept();
    EXPECT_EQ(atheros_.ActiveDefaultProfile(), 0u);
    // A difference, because the activation above may have slept too. The second is counted as 1000
    // milliseconds.
    EXPECT_EQ(clock_.slept() - before, 1000u);
    EXPECT_EQ(active(), "Default");
    EXPECT_EQ(linked(), "");
}

TEST_F(AtherosBackend, RemovingTheCurrentProfileFallsBackToTheFirstOne) {
    start();
    const Pair home = profile("Home", "Meridian", "meridian-2-secret");
    add(home);
    ASSERT_EQ(atheros_.ActiveProfile(&home.b), 0u);
    // The profile is active and linked at this moment. Deleting it has to leave a name in the
    // store that still exists, so "Default" becomes active, which brings no link.
    EXPECT_EQ(atheros_.RemoveProfile(&home.b), 0u);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Default"}));
    EXPECT_EQ(active(), "Default");
    EXPECT_EQ(linked(), "");
    EXPECT_EQ(atheros_.RemoveProfile(&home.b), 0u);  // no longer there
}

TEST_F(AtherosBackend, StatusAndLinkEncryption) {
    start();
    EXPECT_EQ(securityState(), vdlan::kSecurityNone);
    CONNECTION_DETAILS d{};
    EXPECT_EQ(atheros_.GetDetailInfo(&d), 0u);
    EXPECT_EQ(d.encryption, 1u);  // none

    const Pair home = profile("Home", "Meridian", "meridian-2-secret");
    add(home);
    ASSERT_EQ(atheros_.ActiveProfile(&home.b), 0u);
    // A pre-shared key counts as authenticated, whereas the WEP link further down is merely
    // encrypted.
    EXPECT_EQ(securityState(), vdlan::kSecurityAuthenticated);
    EXPECT_EQ(atheros_.GetDetailInfo(&d), 0u);
    EXPECT_EQ(d.encryption, uint32_t(vdlan::kEncAes));

    const Pair dock = wep("Dock", "Lantern", "Lantern-Key13");
    add(dock);
    ASSERT_EQ(atheros_.ActiveProfile(&dock.b), 0u);
    EXPECT_EQ(securityState(), vdlan::kSecurityEncrypted);
    // The record is not cleared between the queries, so a call that left the field alone would
    // still show the cipher of the previous link.
    EXPECT_EQ(atheros_.GetDetailInfo(&d), 0u);
    EXPECT_EQ(d.encryption, uint32_t(vdlan::kEncWep));
}

// An adapter that is gone by the next query: the reload finds none.
TEST_F(AtherosBackend, AnUnpluggedAdapterIsNotFoundAgain) {
    start();
    const Pair home = profile("Home", "Meridian", "meridian-2-secret");
    add(home);
    // Done behind the back-end's back, after it had found the adapter in start().
    ASSERT_EQ(vdtest::vdsim({"remove-adapter", kAdapter}), 0);
    STATUS_RECORD status{};
    EXPECT_EQ(atheros_.GetStatus(&status), vdlan::kErrVendorNoAdapter);
    EXPECT_EQ(atheros_.ActiveProfile(&home.b), vdlan::kErrVendorNoAdapter);
    ASSERT_EQ(vdtest::vdsim({"restore-adapter", kAdapter}), 0);
    // Succeeds without another Initialize: the same object finds the adapter again, and the stored
    // profile is still there.
    EXPECT_EQ(atheros_.ActiveProfile(&home.b), 0u);
    EXPECT_EQ(linked(), "Meridian");
}

TEST_F(AtherosBackend, PacList) {
    start();
    for (const char* name : {"Corp radius 0a1B", "Lab 00ff00"}) ASSERT_EQ(vdtest::vdsim({"atheros-add-pac", name}), 0);
    uint32_t count = 0;
    // Without a buffer the call just reports how many entries there are.
    EXPECT_EQ(atheros_.GetPacList(&count, nullptr), 0u);
    EXPECT_EQ(count, 2u);
    PAC_ENTRY entries[3] = {};
    // On input the count is the capacity of the buffer, on output the number of entries filled: 3
    // goes in, 2 come out.
    count = 3;
    EXPECT_EQ(atheros_.GetPacList(&count, entries), 0u);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(entries[0].text1, "Corp");
    EXPECT_STREQ(entries[0].text2, "radius");
    EXPECT_EQ(entries[0].aidLength, 2u);
    EXPECT_EQ(entries[1].aidLength, 3u);  // the zero bytes of a binary id are kept
    EXPECT_EQ(entries[1].aid[1], 0xFF);
    // A buffer that is too small is no error: one of the two entries is delivered and the call
    // still answers 0.
    count = 1;
    EXPECT_EQ(atheros_.GetPacList(&count, entries), 0u);
    EXPECT_EQ(count, 1u);
}

TEST_F(AtherosBackend, TheActiveNameIsCutToTheCallersField) {
    start();
    {
        // The long name is written straight into the store, and the block ends this store's life
        // before the back-end reads it.
        atherossim::Store store(true);
        store.profiles.push_back(atherossim::newProfile(std::string(60, 'n')));
        store.active[kAdapter] = std::string(60, 'n');
        ASSERT_EQ(store.save(), platform::kErrorSuccess);
    }
    char name[10];
    std::memset(name, 'x', sizeof name);
    // The span is shorter than the array, and the bytes behind it were filled with 'x'. A field of
    // 8 takes 7 characters and the NUL, so name[8] has to keep its 'x'.
    EXPECT_EQ(atheros_.GetActiveProfileName(std::span(name, 8)), 0u);
    EXPECT_EQ(std::string(name), std::string(7, 'n'));
    EXPECT_EQ(name[8], 'x');
}

// Without credentials, or without the extension, the text stays empty and the reason is logged.
TEST_F(AtherosBackend, TheLogonCredentialsComeFromTheLogonExtension) {
    start();
    Pair corp = profile("Corp", "Beacon-Corp");
    corp.b.authentication = vdlan::kAuthWpa2;
    corp.b.encryption = vdlan::kEncAes;
    corp.e.eap.ieee8021x = 1;
    corp.e.eap.eapType = vdlan::kEapPeapMschapv2;
    // Source 3 asks for the logon credentials in place of stored ones.
    corp.e.eap.typeData.peapMschapv2.source = 3;
    auto named = [&](const char* name) {
        Pair p = corp;
        platform::copyToField(p.b.name, name);
        return p;
    };
    ASSERT_NO_FATAL_FAILURE(logToFile());
    // The order of the three additions matters: the first runs before a logon is set, the second
    // after it, and the third once the extension's file is gone.
    add(named("None"));
    ASSERT_EQ(vdtest::vdsim({"atheros-logon", "CORP\\alice"}), 0);
    add(named("Given"));
    // The third profile then fails to load the extension although the second one used it, so it is
    // loaded anew for each profile and the earlier credentials are not reused.
    std::filesystem::remove(machine() / "system" / "libvdginaex.so");
    add(named("Missing"));
    const auto identity = [](const char* name) {
        atherossim::Store store(false);
        return store.find(name)->text(&wcapi::WC_PROFILE_DATA::identity);
    };
    EXPECT_EQ(identity("None"), "");
    EXPECT_EQ(identity("Given"), "CORP\\alice");
    EXPECT_EQ(identity("Missing"), "");
    // In each pair the reason stands before the "Create Profile" line, because the credentials are
    // fetched before the profile is created. Missing credentials do not stop the creation.
    EXPECT_EQ(logLines(), (std::vector<std::string>{
                              "E VdGinaEx.dll gave no logon credentials.",
                              "I Create Profile(None)",
                              "I Create Profile(Given)",
                              "E failed to load VdGinaEx.dll.",
                              "I Create Profile(Missing)",
                          }));
}

TEST_F(AtherosBackend, ChangeConfigKeepsOnlyTheCiscoOptions) {
    // The words are taken in the order ccx, radioManagement, mixedCell. No start() is needed, as
    // the options are kept without the client library.
    const uint32_t ccx[3] = {1, 0, 1};
    EXPECT_EQ(atheros_.ChangeConfig(vdlan::kConfigCcx, sizeof ccx, ccx), 0u);
    const uint32_t one = 1;
    // Accepted with 0, yet the three options checked below keep their values.
    EXPECT_EQ(atheros_.ChangeConfig(vdlan::kConfigUtility, sizeof one, &one), 0u);
    EXPECT_EQ(atheros_.ccx().ccx, 1u);
    EXPECT_EQ(atheros_.ccx().radioManagement, 0u);
    EXPECT_EQ(atheros_.ccx().mixedCell, 1u);
}

// Without the client library every call answers that its objects are missing.
TEST_F(AtherosBackend, WithoutTheClientLibraryEveryCallAnswersAStatus) {
    library_.missing = true;
    EXPECT_EQ(atheros_.Initialize(), vdlan::kErrVendorNoManager);
    const Pair home = profile("Home", "Meridian", "meridian-2-secret");
    STATUS_RECORD status{};
    CONNECTION_DETAILS details{};
    uint32_t count = 0;
    char name[36];
    // The calls run here, in this order, while the list is built; the loop below just compares the
    // answers.
    const std::vector<std::pair<const char*, uint32_t>> answers = {
        {"GetStatus", atheros_.GetStatus(&status)},
        {"WriteProfile", write({home})},
        {"ActiveProfile", atheros_.ActiveProfile(&home.b)},
        {"AddProfile", atheros_.AddProfile(&home.b, &home.e)},
        {"RemoveProfile", atheros_.RemoveProfile(&home.b)},
        {"GetPacList", atheros_.GetPacList(&count, nullptr)},
        {"GetDetailInfo", atheros_.GetDetailInfo(&details)},
        {"GetActiveProfileName", atheros_.GetActiveProfileName(name)},
        {"ActiveDefaultProfile", atheros_.ActiveDefaultProfile()},
        {"SetOid", atheros_.SetOid(1, nullptr, 0)},
    };
    for (const auto& [call, answer] : answers) EXPECT_EQ(answer, vdlan::kErrVendorNoManager) << call;
    // The write, add and remove calls above left the store as the machine was created.
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Default"}));
}

}  // namespace
