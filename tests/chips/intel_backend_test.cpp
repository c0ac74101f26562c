// The Intel back-end against the stand-ins of the maker's libraries on a simulated machine:
// the store it writes, the exclude list, applying and the link through the air, the rewrite,
// the PAC list, radio and bands; and what it answers when the libraries fail.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chips/intel/backend.h"
#include "common/status_codes.h"
#include "platform/text/text.h"
#include "tests/support/machine.h"
#include "tests/support/sim_machine.h"

namespace {

using namespace intel;
using vdchip01::CFncIntel;
using vdchip01::Libraries;
using vdchip01::Manager;

constexpr const char* kAdapter = "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}";

// Both records start zeroed, so a field that profile() does not set reads as 0 or as an empty
// text.
struct Pair {
    BASICPROFILE_INFO b{};
    EAP_INFO e{};
};

// Without a pass phrase the profile is unencrypted; with one it becomes WPA2-PSK with AES. The
// manual flag decides whether saving the profile also puts its SSID in the exclude list.
Pair profile(const char* name, const char* ssid, const char* passphrase = nullptr, bool manual = false) {
    Pair p;
    p.b.recordSize = 1080;
    platform::copyToField(p.b.name, name);
    platform::copyToField(p.b.ssid, ssid);
    p.b.manual = manual ? 1 : 0;
    p.b.securitySize = 960;
    p.b.encryption = vdlan::kEncNone;
    if (passphrase) {
        p.b.authentication = vdlan::kAuthWpa2Psk;
        p.b.encryption = vdlan::kEncAes;
        p.e.eap.ieee8021x = 1;  // as the system writes every pre-shared-key profile
        // The length leaves out the terminating NUL: "meridian-2-secret" gives 17.
        p.e.keys[0].length = uint32_t(std::strlen(passphrase));
        platform::copyToField(p.e.keys[0].key, passphrase);
    }
    return p;
}

// What a test changes in the store's answers.
struct StoreFaults {
    bool limited = false;  // Open fails once opens are used up
    int opens = 0;
    bool overlongPacs = false;
};

// A manager of the machine's store with the faults of a test.
class GatedManager final : public CProfileMgr {
public:
    // The wrapper owns the real manager but only refers to the faults, so a test can change them
    // while a manager exists, and they must outlive it.
    GatedManager(Manager inner, StoreFaults& faults) : inner_(std::move(inner)), faults_(faults) {}
    virtual ~GatedManager() = default;
    uint32_t Open(uint32_t t) override {
        // The count drops only while the limit is on. With opens at 2, the first two calls pass
        // and leave 0, and the third is refused without reaching the real store.
        return !faults_.limited || faults_.opens-- > 0 ? inner_->Open(t) : kPfDatabaseInUse;
    }
    uint32_t Close() override { return inner_->Close(); }
    uint32_t SetDefaults(INTEL_WLAN_PROFILE& p) override { return inner_->SetDefaults(p); }
    uint32_t Save(const INTEL_WLAN_PROFILE& p, uint32_t s) override { return inner_->Save(p, s); }
    uint32_t Delete(const char* n, uint32_t s, uint32_t f) override { return inner_->Delete(n, s, f); }
    uint32_t GetFirstProfile(char* n, uint32_t z, uint32_t s) override { return inner_->GetFirstProfile(n, z, s); }
    uint32_t GetNextProfile(char* n, uint32_t z, uint32_t s) override { return inner_->GetNextProfile(n, z, s); }
    uint32_t GetProfileToApply(const char* n, INTEL_WLAN_PROFILE& p, uint32_t s) override {
        return inner_->GetProfileToApply(n, p, s);
    }
    uint32_t AddToExcludeList(const char* x, uint32_t s) override { return inner_->AddToExcludeList(x, s); }
    uint32_t RemoveFromExcludeList(const char* x, uint32_t s) override { return inner_->RemoveFromExcludeList(x, s); }
    uint32_t GetFirstExcludeEntry(char* x, uint32_t z) override { return inner_->GetFirstExcludeEntry(x, z); }
    uint32_t GetNextExcludeEntry(char* x, uint32_t z) override { return inner_->GetNextExcludeEntry(x, z); }
    uint32_t GetPacCount(int32_t* c, uint32_t t) override { return inner_->GetPacCount(c, t); }
    uint32_t GetFirstPac(uint8_t* a, uint32_t& l, char* t1, uint32_t s1, char* t2, uint32_t s2, uint32_t t) override {
        // The real call runs first, so its result code and the id bytes stay genuine. The length
        // and both texts are overwritten afterwards, whatever the result was.
        const uint32_t r = inner_->GetFirstPac(a, l, t1, s1, t2, s2, t);
        if (faults_.overlongPacs) {  // a library that overstates the length and leaves its texts open
            l = 200;
            // Filling the whole buffer leaves no NUL, so a caller that reads the text as a plain C
            // string would run past its end.
            std::memset(t1, 'x', s1);
            std::memset(t2, 'y', s2);
        }
        return r;
    }
    uint32_t GetNextPac(uint8_t* a, uint32_t& l, char* t1, uint32_t s1, char* t2, uint32_t s2, uint32_t t) override {
        return inner_->GetNextPac(a, l, t1, s1, t2, s2, t);
    }
    // The cast back to the wrapper's type makes the delete run the wrapper's destructor, which in
    // turn releases the real manager through that manager's own deleter.
    static void destroy(CProfileMgr* m) { std::unique_ptr<GatedManager>(static_cast<GatedManager*>(m)); }

private:
    Manager inner_;
    StoreFaults& faults_;
};

// The machine's libraries with a test's faults, or functions of a test in their place.
class TestLibraries final : public Libraries {
public:
    const vdchip01::AdapterFunctions& adapter() override {
        // The override is looked at before the failing flag, so a test that sets both still gets
        // its own functions.
        if (adapterOverride) return *adapterOverride;
        return failing ? missing_ : vdchip01::systemLibraries().adapter();
    }
    Manager makeManager() override {
        // A null manager stands for a profile library that could not be reached; the back-end has
        // to check for it before opening the store.
        if (failing) return Manager(nullptr, vdchip01::ManagerDeleter{});
        Manager inner = vdchip01::systemLibraries().makeManager();
        // Ownership moves from the unique_ptr to the Manager, and the deleter must be the
        // wrapper's destroy because the object was made here and not by the maker's library.
        return Manager(std::make_unique<GatedManager>(std::move(inner), faults).release(),
                       vdchip01::ManagerDeleter{&GatedManager::destroy});
    }
    // Replacing the whole record also switches overlongPacs off, so a test that needs both faults
    // must set that flag after this call.
    void limit(int opens) { faults = {true, opens, false}; }
    void unlimit() { faults.limited = false; }
    StoreFaults faults;
    // The table is borrowed: it must live for as long as the back-end may ask for its functions.
    const vdchip01::AdapterFunctions* adapterOverride = nullptr;
    bool failing = false;

private:
    // Kept as a member because adapter() hands out a reference to it.
    vdchip01::AdapterFunctions missing_ = vdchip01::missingFunctions();
};

// The back-end under test runs on libraries_, where faults can be switched on, while storedNames()
// and excluded() look at the same machine through the system libraries. What they report is
// therefore the true store even while the back-end is being refused.
class IntelBackend : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(vdtest::vdsim({"init", machine().string()}), 0);
    }

    // What the store holds now.
    std::vector<std::string> storedNames() {
        std::vector<std::string> names;
        // Going past libraries_ keeps this check from using up an open that a test has counted out
        // for the back-end.
        Manager m = vdchip01::systemLibraries().makeManager();
        EXPECT_EQ(m->Open(kOpenTimeout), kPfSuccess);
        char name[kNameBufferSize] = {};
        // Any answer other than success ends the walk, whether it is the end of the list or an
        // error. The names keep the store's order, which the tests compare as well.
        for (uint32_t r = m->GetFirstProfile(name, sizeof name, 1); r == kPfSuccess;
             r = m->GetNextProfile(name, sizeof name, 1))
            names.push_back(name);
        return names;
    }
    std::vector<std::string> excluded() {
        std::vector<std::string> ssids;
        Manager m = vdchip01::systemLibraries().makeManager();
        EXPECT_EQ(m->Open(kOpenTimeout), kPfSuccess);
        char ssid[kExcludeBufferSize] = {};
        for (uint32_t r = m->GetFirstExcludeEntry(ssid, sizeof ssid); r == kPfSuccess;
             r = m->GetNextExcludeEntry(ssid, sizeof ssid))
            ssids.push_back(ssid);
        return ssids;
    }
    // The profile that the adapter library says is in use; empty without a link.
    std::string inUse() {
        MUROC_CURRENT_PROFILE current{};
        // Any non-zero answer counts as no link. With one, the text joins profile and network, as
        // in "Home@Meridian", so a test can tell two profiles of the same SSID apart.
        if (libraries_.adapter().getCurrentProfile(intel_.handle(), &current)) return {};
        return std::string(current.name) + "@" + current.ssid;
    }
    void start() { ASSERT_EQ(intel_.Initialize(kAdapter), 0u); }

    // The libraries and the log come before the back-end because it is built from them, and
    // members are destroyed in reverse order.
    TestLibraries libraries_;
    CLogFile log_;
    CFncIntel intel_{libraries_, log_};
};

TEST_F(IntelBackend, ApplyingBeforeTheAdapterIsFoundAnswersNoAdapter) {
    const Pair p = profile("Home", "Meridian", "meridian-2-secret");
    // Saving needs the store but not the adapter, so it works before Initialize; applying needs
    // the adapter's handle and is refused.
    EXPECT_EQ(intel_.AddProfile(&p.b, &p.e), 0u);
    EXPECT_EQ(intel_.ActiveProfile(&p.b), vdlan::kErrNoAdapter);
    // An adapter the library does not list is no error, and leaves the object where it was.
    EXPECT_EQ(intel_.Initialize("{00000000-0000-0000-0000-000000000000}"), 0u);
    EXPECT_FALSE(intel_.initialized());
    EXPECT_EQ(intel_.FuncInitialize("{00000000-0000-0000-0000-000000000000}"), 0u);
    EXPECT_EQ(intel_.ActiveProfile(&p.b), vdlan::kErrNoAdapter);
    EXPECT_EQ(inUse(), "");
}

TEST_F(IntelBackend, AppliedProfileLinksWithTheRightKeyOnly) {
    start();
    EXPECT_EQ(intel_.handle(), 1u);
    const Pair good = profile("Home", "Meridian", "meridian-2-secret");
    // The same SSID with another key makes the pass phrase the one thing that decides between the
    // two profiles.
    const Pair bad = profile("Wrong", "Meridian", "not-the-secret");
    ASSERT_EQ(intel_.AddProfile(&good.b, &good.e), 0u);
    ASSERT_EQ(intel_.AddProfile(&bad.b, &bad.e), 0u);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Home", "Wrong"}));

    // Applying succeeds even though no link follows: the answer tells that the profile was handed
    // over, not that the network was joined.
    ASSERT_EQ(intel_.ActiveProfile(&bad.b), 0u);
    EXPECT_EQ(inUse(), "");
    ASSERT_EQ(intel_.ActiveProfile(&good.b), 0u);
    EXPECT_EQ(inUse(), "Home@Meridian");

    STATUS_RECORD status{};
    EXPECT_EQ(intel_.GetStatus(&status), 0u);
    EXPECT_EQ(status.securityState, vdlan::kSecurityAuthenticated);  // a pre-shared key and an address
    uint32_t encryption = 0;
    EXPECT_EQ(intel_.GetAssociate(&encryption), 0u);
    EXPECT_EQ(encryption, uint32_t(vdlan::kEncAes));

    CONNECTION_DETAILS d{};
    EXPECT_EQ(intel_.GetDetailInfo(&d), 0u);
    EXPECT_EQ(d.quality, 80);  // -58 dBm
    EXPECT_EQ(d.linkSpeed, 54000u);
    // This agrees with the four rates of 802.11b plus the eight of 802.11a/g.
    EXPECT_EQ(d.rateCount, 12u);  // an a/b/g adapter
    EXPECT_EQ(d.txLevelCount, 5u);
    EXPECT_EQ(d.authMode, uint32_t(vdlan::kAuthWpa2Psk));
    EXPECT_EQ(d.version[0], 0xFF);
    int32_t rssi = 0;
    EXPECT_EQ(intel_.GetSignalParam(&rssi), 0u);
    // The signal is given in dBm as it is, while the details above turn the same reading into a
    // quality of 80.
    EXPECT_EQ(rssi, -58);
}

TEST_F(IntelBackend, QueriesWithoutALink) {
    start();
    STATUS_RECORD status{};
    // A non-zero start value shows that the state is cleared even when the call reports an error.
    status.securityState = 7;
    EXPECT_EQ(intel_.GetStatus(&status), vdlan::kErrNotLinked);
    EXPECT_EQ(status.securityState, 0u);
    CONNECTION_DETAILS d{};
    EXPECT_EQ(intel_.GetDetailInfo(&d), vdlan::kErrNotLinked);
    // The record was zeroed before the call, so -1 here and the all-ones link speed were written
    // by it as marks for an unknown value.
    EXPECT_EQ(d.quality, -1);
    EXPECT_EQ(d.linkSpeed, 0xFFFFFFFFu);
    int32_t rssi = 1;
    EXPECT_EQ(intel_.GetSignalParam(&rssi), vdlan::kErrVendorCall);
    // On failure the signal query leaves the caller's variable alone, unlike the two queries
    // above, so its answer must be checked before the value is used.
    EXPECT_EQ(rssi, 1);
}

TEST_F(IntelBackend, RewriteWhileConnectedAppliesTheNetworkInUseAgain) {
    start();
    const Pair old = profile("Old", "Meridian", "meridian-2-secret");
    ASSERT_EQ(intel_.AddProfile(&old.b, &old.e), 0u);
    ASSERT_EQ(intel_.ActiveProfile(&old.b), 0u);
    ASSERT_EQ(inUse(), "Old@Meridian");

    // Three records carry the SSID in use, and the one with the wrong key comes first, so the
    // outcome shows which of them the rewrite picks.
    const Pair all[] = {profile("Cafe", "Harbour"), profile("Broken", "Meridian", "not-the-secret"),
                        profile("Home", "Meridian", "meridian-2-secret"),
                        profile("Spare", "Meridian", "meridian-2-secret")};
    std::vector<BASICPROFILE_INFO> basics;
    std::vector<EAP_INFO> exts;
    for (const Pair& p : all) {
        basics.push_back(p.b);
        exts.push_back(p.e);
    }
    EXPECT_EQ(intel_.WriteProfile(uint32_t(basics.size()), basics.data(), exts.data()), 0u);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Cafe", "Broken", "Home", "Spare"}));
    // The first record of the SSID is applied; it cannot join, and that is not a failure of
    // the apply, so the rewrite stops there: the link is gone with the wrong key.
    EXPECT_EQ(inUse(), "");

    // This brings the link back with "Home", whose record the rewrite has just stored; the second
    // rewrite needs a connection to start from.
    ASSERT_EQ(intel_.ActiveProfile(&all[2].b), 0u);
    const Pair good[] = {profile("Cafe", "Harbour"), profile("Home", "Meridian", "meridian-2-secret")};
    // Basic and extended records travel in two parallel arrays, so index 1 must mean "Home" in
    // both.
    const BASICPROFILE_INFO gb[] = {good[0].b, good[1].b};
    const EAP_INFO ge[] = {good[0].e, good[1].e};
    EXPECT_EQ(intel_.WriteProfile(2, gb, ge), 0u);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Cafe", "Home"}));
    EXPECT_EQ(inUse(), "Home@Meridian");
}

TEST_F(IntelBackend, RewriteWithoutALinkAppliesNothing) {
    start();
    const Pair p = profile("Home", "Meridian", "meridian-2-secret");
    EXPECT_EQ(intel_.WriteProfile(1, &p.b, &p.e), 0u);
    // The key is right and the network is in reach, so the missing link comes from there being no
    // connection before the rewrite.
    EXPECT_EQ(inUse(), "");
    // A count of 0 with null arrays is a valid call, and it empties the store.
    EXPECT_EQ(intel_.WriteProfile(0, nullptr, nullptr), 0u);
    EXPECT_TRUE(storedNames().empty());
}

TEST_F(IntelBackend, ManualProfilesKeepTheirSsidInTheExcludeList) {
    start();
    const Pair manual = profile("Lab", "Quayside", "quayside-passphrase", true);
    const Pair twin = profile("Lab 2", "Quayside", "quayside-passphrase", true);
    const Pair automatic = profile("Cafe", "Harbour");
    ASSERT_EQ(intel_.AddProfile(&manual.b, &manual.e), 0u);
    ASSERT_EQ(intel_.AddProfile(&automatic.b, &automatic.e), 0u);
    // "Harbour" is absent because its profile is automatic; only the manual one adds its SSID.
    EXPECT_EQ(excluded(), (std::vector<std::string>{"Quayside"}));
    // Already there is success, by the extras' export and while saving the rest.
    EXPECT_EQ(intel_.AddExcludeList(&manual.b), 0u);
    const BASICPROFILE_INFO basics[] = {manual.b, twin.b, automatic.b};
    const EAP_INFO exts[] = {manual.e, twin.e, automatic.e};
    // Two manual profiles share one SSID here. Saving the second meets an entry that is already
    // there, and the rewrite still succeeds and keeps a single entry.
    EXPECT_EQ(intel_.WriteProfile(3, basics, exts), 0u);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Lab", "Lab 2", "Cafe"}));
    EXPECT_EQ(excluded(), (std::vector<std::string>{"Quayside"}));

    // The entry goes with the removed profile's SSID although "Lab 2" has the same one: the list
    // holds SSIDs and does not count the profiles behind them.
    EXPECT_EQ(intel_.RemoveProfile(&manual.b), 0u);
    EXPECT_TRUE(excluded().empty());
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Lab 2", "Cafe"}));
    // A profile that is not there, and an SSID that is not listed, are removed quietly.
    EXPECT_EQ(intel_.RemoveProfile(&manual.b), 0u);
}

TEST_F(IntelBackend, UtilitySettingClearsTheExcludeList) {
    // Nothing here calls start(), since the exclude list belongs to the store and needs no
    // adapter.
    const Pair a = profile("A", "Harbour", nullptr, true), b = profile("B", "Lantern", nullptr, true);
    ASSERT_EQ(intel_.AddExcludeList(&a.b), 0u);
    ASSERT_EQ(intel_.AddExcludeList(&b.b), 0u);
    uint32_t off = 0, on = 1;
    // A setting of 0 is accepted and leaves both entries in place; the 1 below is what clears
    // them.
    EXPECT_EQ(intel_.ChangeConfig(vdlan::kConfigUtility, 4, &off), 0u);
    EXPECT_EQ(excluded().size(), 2u);
    EXPECT_EQ(intel_.ChangeConfig(vdlan::kConfigUtility, 4, &on), 0u);
    EXPECT_TRUE(excluded().empty());
}

TEST_F(IntelBackend, CiscoOptionsReachTheStoredProfile) {
    uint32_t ccx[3] = {1, 1, 1};
    // The options must be set before AddProfile, because the test looks for them in the record
    // that the save writes.
    EXPECT_EQ(intel_.ChangeConfig(vdlan::kConfigCcx, sizeof ccx, ccx), 0u);
    EXPECT_EQ(intel_.ChangeConfig(2, 0, nullptr), 0u);  // a command it does not know
    const Pair p = profile("Cafe", "Harbour");
    ASSERT_EQ(intel_.AddProfile(&p.b, &p.e), 0u);
    // The stored record is read directly from the library, so the check does not rest on the
    // back-end's own reading of it.
    Manager m = vdchip01::systemLibraries().makeManager();
    ASSERT_EQ(m->Open(kOpenTimeout), kPfSuccess);
    INTEL_WLAN_PROFILE stored{};
    ASSERT_EQ(m->GetProfileToApply("Cafe", stored, 1), kPfSuccess);
    EXPECT_EQ(stored.options, 0x37Fu);
}

TEST_F(IntelBackend, SavingAfterTheStoreWasClearedReportsTheFailedOpen) {
    start();
    const Pair p = profile("Home", "Meridian", "meridian-2-secret");
    ASSERT_EQ(intel_.AddProfile(&p.b, &p.e), 0u);
    // Deleting takes the count from 2 to 1 and clearing takes it to 0, so the open for saving is
    // refused. The old profiles are gone by then, which is why the store is found empty.
    libraries_.limit(2);  // deleting and clearing the exclude list open the store; saving cannot
    EXPECT_EQ(intel_.WriteProfile(1, &p.b, &p.e), kPfDatabaseInUse);
    libraries_.unlimit();
    EXPECT_TRUE(storedNames().empty());
    // Deleting cannot open the store: the rewrite ends before anything is deleted.
    ASSERT_EQ(intel_.AddProfile(&p.b, &p.e), 0u);
    // With no opens left, even the first step of a rewrite is refused, so "Home" survives, as the
    // last check shows.
    libraries_.limit(0);
    EXPECT_EQ(intel_.WriteProfile(0, nullptr, nullptr), kPfDatabaseInUse);
    EXPECT_EQ(intel_.AddProfile(&p.b, &p.e), kPfDatabaseInUse);
    // Removing and the PAC list succeed with nothing done.
    EXPECT_EQ(intel_.RemoveProfile(&p.b), 0u);
    uint32_t count = 0;
    // Success here does not prove that the store was read: a refused open gives the same 0 as an
    // empty list.
    EXPECT_EQ(intel_.GetPacList(&count, nullptr), 0u);
    libraries_.unlimit();
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Home"}));
}

TEST_F(IntelBackend, PacListCountOnlyAndFull) {
    // The id is given as hexadecimal, two digits to a byte: 32 digits make 16 bytes, and the 128
    // digits of the next one make 64.
    ASSERT_EQ(vdtest::vdsim({"add-pac", "0102030405060708090a0b0c0d0e0f10", "Corp authority", "radius-1"}), 0);
    ASSERT_EQ(vdtest::vdsim({"add-pac", std::string(128, 'f'), "Second", "radius-2"}), 0);
    // Three digits do not make whole bytes, so the tool refuses the entry and the count below
    // stays at 2.
    EXPECT_NE(vdtest::vdsim({"add-pac", "abc", "odd", "digits"}), 0);

    uint32_t count = 0;
    // A null array asks for the number of entries only, and the caller can then size its array for
    // the second call.
    EXPECT_EQ(intel_.GetPacList(&count, nullptr), 0u);
    EXPECT_EQ(count, 2u);

    PAC_ENTRY entries[3];
    // The pattern makes an untouched entry recognisable: its length still reads 0xABABABAB.
    std::memset(entries, 0xAB, sizeof entries);
    // With an array, the count goes in as the room available, so one entry is filled although two
    // exist.
    count = 1;
    EXPECT_EQ(intel_.GetPacList(&count, entries), 0u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(entries[0].aidLength, 16u);
    EXPECT_EQ(entries[0].aid[15], 0x10);
    EXPECT_STREQ(entries[0].text1, "Corp authority");
    EXPECT_STREQ(entries[0].text2, "radius-1");
    EXPECT_EQ(entries[1].aidLength, 0xABABABABu);  // only as many as asked for

    count = 3;
    EXPECT_EQ(intel_.GetPacList(&count, entries), 0u);
    // The count does not tell how many entries were filled. A caller that offers more room than
    // needed has to learn the true number from a call with a null array.
    EXPECT_EQ(count, 3u);  // left as it was
    EXPECT_EQ(entries[1].aidLength, 64u);
    EXPECT_EQ(entries[1].aid[63], 0xFF);
    EXPECT_STREQ(entries[1].text2, "radius-2");
    EXPECT_EQ(entries[2].aidLength, 0xABABABABu);
}

TEST_F(IntelBackend, RadioAndBands) {
    start();
    uint32_t on = 7;
    EXPECT_EQ(intel_.GetRadioStatus(&on), 0u);
    EXPECT_EQ(on, 1u);
    EXPECT_EQ(intel_.ChangeRf(0), 0u);
    EXPECT_EQ(intel_.GetRadioStatus(&on), 0u);
    EXPECT_EQ(on, 0u);
    EXPECT_EQ(intel_.ChangeRf(1), 0u);
    // The radio was switched on again just before this, so the 0 that follows comes from the
    // adapter's switch and not from ChangeRf.
    ASSERT_EQ(vdtest::vdsim({"switch", kAdapter, "off"}), 0);
    EXPECT_EQ(intel_.GetRadioStatus(&on), 0u);
    EXPECT_EQ(on, 0u);
    uint32_t hw = 7;
    EXPECT_EQ(intel_.GetRadioHwStatus(&hw), 0u);
    EXPECT_EQ(hw, 0u);
    // The radio queries succeeded at the first try, so none of the waits between retries was
    // taken.
    EXPECT_EQ(clock_.slept(), 0u);

    // Each pair is the value set and the value read back. The first three come back unchanged,
    // while 0x011 reads back as 0x001, so a caller cannot expect to read what it wrote.
    for (const auto& [set, read] : {std::pair{0x001u, 0x001u}, {0x110u, 0x110u}, {0x111u, 0x111u}, {0x011u, 0x001u}}) {
        EXPECT_EQ(intel_.SetRadioBand(set), 0u);
        uint32_t mode = 0;
        EXPECT_EQ(intel_.GetRadioBand(&mode), 0u);
        EXPECT_EQ(mode, read) << std::hex << set;
    }
    uint32_t answer = 9;
    EXPECT_EQ(intel_.Get5gSupport(&answer), 0u);
    EXPECT_EQ(answer, 2u);  // revision 2
}

TEST_F(IntelBackend, FailingLibraries) {
    libraries_.failing = true;
    // The two ways of initialising report the same failure with different codes, so callers cannot
    // compare against just one of them.
    EXPECT_EQ(intel_.Initialize(kAdapter), vdlan::kErrVendorVersion);
    EXPECT_EQ(intel_.FuncInitialize(kAdapter), vdlan::kErrMissingFunction);
    EXPECT_FALSE(intel_.initialized());
    const Pair p = profile("Home", "Meridian", "meridian-2-secret");
    EXPECT_EQ(intel_.ActiveProfile(&p.b), vdlan::kErrNoAdapter);

    uint32_t on = 7;
    EXPECT_EQ(intel_.GetRadioStatus(&on), vdchip01::kMissing);
    // The radio state is cleared on failure, whereas the hardware state and the band below keep
    // the caller's 7.
    EXPECT_EQ(on, 0u);
    // The fifth try is not followed by a wait, so four waits of 500 ms make the 2000.
    EXPECT_EQ(clock_.slept(), 2000u);  // five tries, 500 ms apart
    uint32_t hw = 7, mode = 7, answer = 7;
    EXPECT_EQ(intel_.GetRadioHwStatus(&hw), vdchip01::kMissing);
    EXPECT_EQ(hw, 7u);
    EXPECT_EQ(intel_.GetRadioBand(&mode), vdchip01::kMissing);
    EXPECT_EQ(mode, 7u);
    EXPECT_EQ(intel_.Get5gSupport(&answer), vdlan::kErrVendorCall);
    STATUS_RECORD status{};
    EXPECT_EQ(intel_.GetStatus(&status), vdlan::kErrVendorCall);
    // No manager can be made here, and saving reports that as a function error, not as a store in
    // use.
    EXPECT_EQ(intel_.AddProfile(&p.b, &p.e), kPfFunctionError);
}

// ---- what comes back from the maker's libraries is cut to the fields it goes into

char listedGuid[40];
// The fakes are plain functions because the table holds function pointers. This one gives the
// version that Initialize accepts, so that it goes on to the adapter list.
uint32_t fakeVersion(uint32_t* version) {
    *version = kApiVersion;
    return 0;
}
uint32_t fakeList(const MUROC_ADAPTER_LIST** list) {
    // The list is static because the caller receives a pointer to it and reads it after this
    // function has returned.
    static MUROC_ADAPTER_LIST one{};
    one.count = 1;
    one.entries[0].handle = 7;
    // The text is copied on each call, so a change to listedGuid takes effect at the next
    // Initialize.
    std::memcpy(one.entries[0].guid, listedGuid, sizeof listedGuid);
    *list = &one;
    return 0;
}

TEST_F(IntelBackend, AdapterGuidIsReadWithinItsField) {
    // The table starts with every function missing and gets two back, which is all that Initialize
    // needs to find an adapter.
    vdchip01::AdapterFunctions fake = vdchip01::missingFunctions();
    fake.getApiVersion = &fakeVersion;
    fake.getAdapterList = &fakeList;
    libraries_.adapterOverride = &fake;
    // A GUID in braces has 38 characters, which leaves two bytes of the 40-byte field for the NUL
    // or, here, for other text.
    std::memcpy(listedGuid, kAdapter, 38);
    listedGuid[38] = 'X';  // 40 bytes without a NUL
    listedGuid[39] = 'Y';
    EXPECT_EQ(intel_.Initialize(kAdapter), 0u);
    // Read to the end of its field, the text is 40 characters long and differs from the name asked
    // for, so the adapter counts as not listed.
    EXPECT_FALSE(intel_.initialized());
    // With zeros behind it, the same text ends after 38 characters and matches, and the handle 7
    // of the fake list is taken over.
    std::memset(listedGuid, 0, sizeof listedGuid);
    std::memcpy(listedGuid, kAdapter, 38);
    EXPECT_EQ(intel_.Initialize(kAdapter), 0u);
    EXPECT_TRUE(intel_.initialized());
    EXPECT_EQ(intel_.handle(), 7u);
}

TEST_F(IntelBackend, PacLengthsAndTextsAreCutToTheEntry) {
    ASSERT_EQ(vdtest::vdsim({"add-pac", "0a0b", "Corp", "radius"}), 0);
    libraries_.faults.overlongPacs = true;
    PAC_ENTRY entry;
    uint32_t count = 1;
    EXPECT_EQ(intel_.GetPacList(&count, &entry), 0u);
    // The library claims 200 bytes; the entry has room for 64, and the reported length is cut with
    // the data so that a reader of the entry stays inside it.
    EXPECT_EQ(entry.aidLength, 64u);
    // Reading this as a C string also proves the terminator: 64 characters are kept and a NUL
    // follows them.
    EXPECT_EQ(std::string(entry.text1), std::string(64, 'x'));
    EXPECT_EQ(std::string(entry.text2), std::string(64, 'y'));
}

// ---- log lines

TEST_F(IntelBackend, LogsTheStoreAndExcludeListWork) {
    const std::filesystem::path program = machine() / "App";
    std::filesystem::create_directories(program);
    // The section name is the name given to Configure below with "Log" behind it, and the level
    // must let debug lines through, since two of the expected lines start with D.
    std::ofstream(program / "Veradyn.ini") << "[vdchip01Log]\nLogLevel=4\n";
    // The program path has to be set before Configure, which finds the settings file through it.
    vdlan::setProgramPath(program / "Veradyn");
    ASSERT_EQ(log_.Configure("vdchip01", nullptr), 0u);
    start();
    const Pair manual = profile("Lab", "Quayside", "quayside-passphrase", true);
    const Pair missing = profile("Nowhere", "Harbour");
    ASSERT_EQ(intel_.AddProfile(&manual.b, &manual.e), 0u);
    EXPECT_EQ(intel_.AddExcludeList(&manual.b), 0u);
    // "Nowhere" was not saved, so the store cannot find it; this gives the error line in the
    // expected list.
    EXPECT_EQ(intel_.ActiveProfile(&missing.b), kPfProfileNotFound);
    EXPECT_EQ(intel_.RemoveProfile(&manual.b), 0u);
    const BASICPROFILE_INFO none{};
    // The zeroed record has an empty SSID, which is refused as an invalid parameter.
    EXPECT_EQ(intel_.AddExcludeList(&none), kPfInvalidParameter);
    // The log is configured away before the file is read, and the program path is reset because it
    // is shared by the whole process and would carry over into later tests.
    log_.Configure("", nullptr);
    vdlan::setProgramPath({});

    std::vector<std::string> texts;
    std::ifstream in(program / "Log" / "Veradyn.log");
    // Each line is cut to its first character, the level letter, and the text after the first
    // "),", which drops the part in between. Lines without that mark are skipped.
    for (std::string line; std::getline(in, line);)
        if (const size_t at = line.find("),"); at != std::string::npos)
            texts.push_back(line.substr(0, 1) + " " + line.substr(at + 2));
    // The order is part of the check: the exclude entry is added before its profile is created,
    // and on removal the profile is deleted before its entry goes.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "D add 'Quayside' to excludelist",
                         "I Create Profile(Lab)",
                         "D 'Quayside' is already exists in excludelist",
                         "E GetProfileToApply:Profile not found!",
                         "I not connected",
                         "I Delete Profile(Lab)",
                         "I remove 'Quayside' from excludelist",
                         "E AddExcludeList:Invalid Parameter!",
                     }));
}

}  // namespace
