// The add-profile wizard's logic: start pages, the way through the pages and back, the checks of
// each page, and the finish with its write under the profile lock.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/profile_wizard.h"
#include "common/status_codes.h"
#include "platform/core/error.h"
#include "tests/dialogs/wizard_fakes.h"

using namespace vddialogs;

namespace {

// Picks the blank-profile path through item -1; the other values in the table are passed on as
// scan answers.
constexpr uint32_t kNoScanEntry = 0xFFFF;

// Gives the EAP block a PEAP-MSCHAP-V2 set-up that passes its check in vendor mode.
void usableEap(EAP_INFO& ext) {
    ext.eap.eapType = kEapPeapMschapv2;
    ext.eap.typeDataLength = 596;
    // Without a source SaveEap refuses the block with kMsgEapInvalid, as the first half of the
    // WizardEap test shows.
    ext.eap.typeData.peapMschapv2.source = kSourceUserInput;
}

// The scan answer alone picks the start page here, since the fake fills in no security. The
// previous page is what PreviousPage names at the start, even though Back is off there.
struct StartCase {
    const char* name;
    const char* ssid;
    uint32_t adhoc;
    uint32_t scanAnswer;  // kNoScanEntry: a blank profile
    uint32_t start, previous;
};

class StartPage : public testing::TestWithParam<StartCase> {};

TEST_P(StartPage, FollowsTheScanEntry) {
    const StartCase& c = GetParam();
    vdtest::WizardRig rig;
    rig.api.scanAnswer = c.scanAnswer;
    // The entry sits at item 4 and nowhere else, so a wizard that asked for another item would get
    // no entry.
    if (c.scanAnswer != kNoScanEntry) rig.host.entries[4] = vdtest::scanEntry(c.ssid, c.adhoc);
    ASSERT_TRUE(rig.wizard.InitFromItem(c.scanAnswer == kNoScanEntry ? -1 : 4));
    rig.wizard.SetMode(1, 1, false);
    EXPECT_EQ(rig.wizard.StartPage(), c.start);
    EXPECT_EQ(rig.wizard.Open(), c.start);
    EXPECT_EQ(rig.wizard.PreviousPage(), c.previous);
    // PreviousPage may name an earlier page, such as the security page for "psk", but Back must
    // not leave the page the wizard opened on.
    EXPECT_FALSE(rig.wizard.BackEnabled());
    const BASICPROFILE_INFO& basic = rig.wizard.basic();
    EXPECT_EQ(basic.kind, kKindPersonal);
    if (c.scanAnswer == kNoScanEntry) {
        // A blank profile has no network to ask about, so the scan must not be called, and the
        // SSID checks below do not apply.
        EXPECT_EQ(rig.api.scans, 0);
        return;
    }
    EXPECT_STREQ(basic.ssid, c.ssid);
    EXPECT_EQ(basic.adhoc, c.adhoc);
    // An ad hoc network starts as manual and an infrastructure one as automatic, so the two fields
    // match.
    EXPECT_EQ(basic.manual, c.adhoc);
    // The name is checked just for the starts on the security page, where the SSID of the entry
    // has already become the profile name.
    if (c.start == kWizPageSecurity) {
        EXPECT_STREQ(basic.name, c.ssid);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, StartPage,
                         testing::Values(StartCase{"blank", "", 0, kNoScanEntry, kWizPageNetType, kWizPageNetType},
                                         StartCase{"hidden", "", 0, 1, kWizPageSsid, kWizPageNetType},
                                         StartCase{"open", "Harbour", 0, 0, kWizPageSecurity, kWizPageSsid},
                                         StartCase{"wep", "Harbour", 0, 5, kWizPageSecurity, kWizPageSsid},
                                         StartCase{"psk", "Harbour", 0, 3, kWizPageKey, kWizPageSecurity},
                                         StartCase{"enterprise", "Corp", 0, 2, kWizPageEap, kWizPage8021x},
                                         StartCase{"adhoc", "Party", 1, 0, kWizPageSecurity, kWizPageSsid}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WizardStart, ANetworkWithAProfileOpensNoWizard) {
    vdtest::WizardRig rig;
    rig.host.entries[0] = vdtest::scanEntry("Harbour");
    rig.api.takenSsids.insert({"Harbour", 0});
    EXPECT_FALSE(rig.wizard.InitFromItem(0));
    EXPECT_EQ(rig.shown(), std::vector<uint32_t>{kWizMsgSsidTaken});
    // The duplicate check comes before the scan for security details, so a refused network costs
    // no scan.
    EXPECT_EQ(rig.api.scans, 0);
}

// One way through the wizard from a blank profile: what each page is given, the pages Next
// shows, and the pages Back shows from the summary until Back is off.
struct RouteCase {
    const char* name;
    bool adhoc;
    uint32_t authentication, encryption;
    std::optional<bool> use8021x;
    std::vector<uint32_t> forward, back;
};

// Expected pages are given as numbers: 0 network type, 1 SSID, 2 security, 3 802.1X, 4 key, 5 EAP,
// 6 name, 7 summary. The routes branch after the security page and meet again at the name.
class Route : public testing::TestWithParam<RouteCase> {};

TEST_P(Route, NextAndBack) {
    const RouteCase& c = GetParam();
    vdtest::WizardRig rig;
    CProfileWizard& w = rig.wizard;
    ASSERT_TRUE(w.InitFromItem(-1));
    w.SetMode(1, 1, false);
    std::vector<uint32_t> forward{w.Open()};
    // The longest route shows seven pages, so the bound of ten ends the loop if Next ever runs in
    // a circle.
    while (w.CurrentPage() != kWizPageSummary && forward.size() < 10) {
        // Stays false for a page without a case below, so an unexpected page fails the assertion
        // instead of being skipped.
        bool saved = false;
        switch (w.CurrentPage()) {
        case kWizPageNetType: saved = w.SaveNetType(c.adhoc); break;
        case kWizPageSsid: saved = w.SaveSsid("Harbour"); break;
        case kWizPageSecurity: saved = w.SaveSecurity(c.authentication, c.encryption); break;
        // Routes that do not pass this page leave use8021x empty in the table.
        case kWizPage8021x: saved = w.Save8021x(c.use8021x); break;
        // The key page serves both kinds of key, so the text must fit the one in force: 13
        // characters for a passphrase, 5 for a WEP key.
        case kWizPageKey: saved = w.SaveKey(w.KeyPageIsPsk() ? "correct horse" : "abcde", 1); break;
        case kWizPageEap:
            // SaveEap checks the block already in the record, so it has to be filled before the
            // call.
            usableEap(w.ext());
            saved = w.SaveEap(kEapPeapMschapv2, false, false);
            break;
        case kWizPageName: saved = w.SaveName("Harbour", 0, false, false); break;
        }
        ASSERT_TRUE(saved) << "page " << w.CurrentPage() << " refused";
        // Each page is saved first and Next is told the result; the step must show a page, because
        // the loop ends before anything is asked of the summary.
        const CProfileWizard::Step step = w.Next(saved);
        ASSERT_EQ(step.kind, CProfileWizard::Step::Kind::Show);
        EXPECT_TRUE(w.BackEnabled());
        forward.push_back(step.page);
    }
    EXPECT_EQ(forward, c.forward);
    EXPECT_EQ(w.NextLabel(), kWizStrFinish);

    std::vector<uint32_t> back;
    while (w.BackEnabled() && back.size() < 10) back.push_back(w.Back());
    // Back retraces the pages really shown, without the summary itself. For "wep_key" the way
    // forward 0 1 2 3 4 6 7 gives 6 4 3 2 1 0, skipping the EAP page that was not visited.
    EXPECT_EQ(back, c.back);
    EXPECT_EQ(w.NextLabel(), kWizStrNext);
    // Walking the pages changes just the work record; the store is written by AddProfile.
    EXPECT_TRUE(rig.api.writes.empty());
}

// The 802.1X page (3) appears for infrastructure WEP, where the user's answer leads to the key (4)
// or to EAP (5). Ad hoc WEP skips it and goes straight to the key, and encryption none goes from
// security to the name.
INSTANTIATE_TEST_SUITE_P(
    SecurityKinds, Route,
    testing::Values(
        RouteCase{"wep_key", false, kAuthOpen, kEncWep, false, {0, 1, 2, 3, 4, 6, 7}, {6, 4, 3, 2, 1, 0}},
        RouteCase{"wep_8021x", false, kAuthOpen, kEncWep, true, {0, 1, 2, 3, 5, 6, 7}, {6, 5, 3, 2, 1, 0}},
        RouteCase{"shared_key", false, kAuthShared, kEncWep, false, {0, 1, 2, 3, 4, 6, 7}, {6, 4, 3, 2, 1, 0}},
        RouteCase{"open", false, kAuthOpen, kEncNone, {}, {0, 1, 2, 6, 7}, {6, 2, 1, 0}},
        RouteCase{"wpa_psk", false, kAuthWpaPsk, kEncTkip, {}, {0, 1, 2, 4, 6, 7}, {6, 4, 2, 1, 0}},
        RouteCase{"wpa2_psk", false, kAuthWpa2Psk, kEncAes, {}, {0, 1, 2, 4, 6, 7}, {6, 4, 2, 1, 0}},
        RouteCase{"wpa2", false, kAuthWpa2, kEncAes, {}, {0, 1, 2, 5, 6, 7}, {6, 5, 2, 1, 0}},
        RouteCase{"adhoc_wep", true, kAuthOpen, kEncWep, {}, {0, 1, 2, 4, 6, 7}, {6, 4, 2, 1, 0}},
        RouteCase{"adhoc_open", true, kAuthOpen, kEncNone, {}, {0, 1, 2, 6, 7}, {6, 2, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WizardBack, StopsAtTheStartPageOfAScannedNetwork) {
    vdtest::WizardRig rig;
    rig.host.entries[2] = vdtest::scanEntry("Harbour");
    rig.api.scanAnswer = 3;  // pre-shared key
    // The scan has to supply the authentication too, because KeyPageIsPsk below reads it from the
    // record and the user has not passed the security page.
    rig.api.scanFill = true;
    rig.api.scanAuthentication = kAuthWpa2Psk;
    rig.api.scanEncryption = kEncAes;
    ASSERT_TRUE(rig.wizard.InitFromItem(2));
    rig.wizard.SetMode(1, 1, false);
    ASSERT_EQ(rig.wizard.Open(), kWizPageKey);
    ASSERT_TRUE(rig.wizard.KeyPageIsPsk());
    ASSERT_TRUE(rig.wizard.SaveKey("correct horse", 1));
    ASSERT_EQ(rig.wizard.Next(true).page, kWizPageName);
    EXPECT_EQ(rig.wizard.Back(), kWizPageKey);
    // Back works from the name to the key page and then stops, although the security page comes
    // before it in the blank-profile order.
    EXPECT_FALSE(rig.wizard.BackEnabled());
}

TEST(WizardNetType, ChangingTheTypeClearsTheRecord) {
    vdtest::WizardRig rig;
    BASICPROFILE_INFO& basic = rig.wizard.basic();
    std::strcpy(basic.ssid, "Harbour");
    basic.authentication = kAuthWpa2Psk;
    basic.kind = kKindShared;
    ASSERT_TRUE(rig.wizard.SaveNetType(true));
    // The reference taken at the top is read again here, so the test also relies on the record
    // being cleared in place and not replaced.
    EXPECT_EQ(basic.ssid[0], 0);
    EXPECT_EQ(basic.authentication, 0u);
    EXPECT_EQ(basic.kind, 0u);
    EXPECT_EQ(basic.adhoc, 1u);
    // The new type is stored after the clearing, and manual follows it, or both would be 0 here.
    EXPECT_EQ(basic.manual, 1u);
    std::strcpy(basic.ssid, "Party");
    ASSERT_TRUE(rig.wizard.SaveNetType(true));  // unchanged type: kept
    EXPECT_STREQ(basic.ssid, "Party");
}

TEST(WizardSsid, AfterTheSsidPageTheSecurityIsAskedOfTheScanAgain) {
    vdtest::WizardRig rig;
    rig.wizard.basic().authentication = kAuthWpa;
    rig.wizard.ext().eap.ieee8021x = 1;
    ASSERT_TRUE(rig.wizard.InitFromItem(-1));
    rig.wizard.Open();
    ASSERT_TRUE(rig.wizard.SaveNetType(false));
    rig.wizard.Next(true);
    // Stale security is planted again here, after the earlier steps that may clear it, so the
    // checks at the end concern the SSID page alone.
    rig.wizard.basic().authentication = kAuthWpa;
    rig.wizard.ext().eap.ieee8021x = 1;
    ASSERT_TRUE(rig.wizard.SaveSsid("Harbour"));
    rig.wizard.Next(true);
    EXPECT_EQ(rig.api.scans, 1);
    // The fake scan fills nothing in, so zeros here prove that the old security was dropped and
    // did not survive an empty answer.
    EXPECT_EQ(rig.wizard.basic().authentication, 0u);
    EXPECT_EQ(rig.wizard.ext().eap.ieee8021x, 0u);
}

struct TextCase {
    const char* name;
    uint32_t adhoc;
    std::string text;
    uint32_t message;  // 0: accepted
};

// The length limit depends on the type: 32 bytes pass for infrastructure but 31 is the most for ad
// hoc. An SSID with a byte outside ASCII is refused with a message of its own.
class SsidCheck : public testing::TestWithParam<TextCase> {};

TEST_P(SsidCheck, Refuses) {
    const TextCase& c = GetParam();
    vdtest::WizardRig rig;
    rig.api.takenSsids.insert({"Harbour", 0});
    rig.wizard.basic().adhoc = c.adhoc;
    EXPECT_EQ(rig.wizard.SaveSsid(c.text), c.message == 0);
    // Compares the whole list, so a refusal must show its one message and no second one.
    EXPECT_EQ(rig.shown(), c.message == 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{c.message});
    if (c.message == 0) {
        EXPECT_EQ(rig.wizard.basic().ssid, c.text);
        // The SSID is also put in as the profile name, which the name page can change later.
        EXPECT_EQ(rig.wizard.basic().name, c.text);
        EXPECT_EQ(rig.wizard.NextPage(), kWizPageSecurity);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, SsidCheck,
                         testing::Values(TextCase{"empty", 0, "", kWizMsgSsidEmpty},
                                         TextCase{"thirty_two", 0, std::string(32, 'a'), 0},
                                         TextCase{"thirty_three", 0, std::string(33, 'a'), kWizMsgSsidLong},
                                         TextCase{"adhoc_thirty_two", 1, std::string(32, 'a'), kWizMsgSsidLong},
                                         TextCase{"adhoc_thirty_one", 1, std::string(31, 'a'), 0},
                                         TextCase{"taken", 0, "Harbour", kWizMsgSsidTaken},
                                         TextCase{"taken_other_type", 1, "Harbour", 0},
                                         TextCase{"double_byte", 0, "Caf\xc3\xa9", kWizMsgSsidDoubleByte}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WizardSecurity, EncryptionNoneWarnsAndGoesToTheName) {
    vdtest::WizardRig rig;
    // A key left from an earlier choice, in a slot other than the first, so that clearing both the
    // slot and the default index can be seen.
    rig.wizard.ext().keys[1].length = 5;
    rig.wizard.ext().defaultKey = 1;
    ASSERT_TRUE(rig.wizard.SaveSecurity(kAuthOpen, kEncNone));
    // This message warns without refusing: SaveSecurity has returned true and the wizard can go
    // on.
    EXPECT_EQ(rig.shown(), std::vector<uint32_t>{kWizMsgNoEncryptionWarning});
    EXPECT_EQ(rig.wizard.NextPage(), kWizPageName);
    EXPECT_EQ(rig.wizard.ext().keys[1].length, 0u);
    EXPECT_EQ(rig.wizard.ext().defaultKey, 0u);
    EXPECT_EQ(rig.wizard.ext().eap.ieee8021x, 0u);
}

TEST(WizardSecurity, RefusesWhatItCannotHandle) {
    vdtest::WizardRig rig;
    EXPECT_FALSE(rig.wizard.SaveSecurity(std::nullopt, kEncWep));
    EXPECT_FALSE(rig.wizard.SaveSecurity(kAuthOpen, std::nullopt));
    EXPECT_FALSE(rig.wizard.SaveSecurity(42, kEncWep));
    EXPECT_FALSE(rig.wizard.SaveSecurity(kAuthOpen, 42));
    // Both codes are known ones, but this authentication leads to no page unless the profile is ad
    // hoc, hence a message different from that for the unknown code 42.
    EXPECT_FALSE(rig.wizard.SaveSecurity(kAuthWpaNone, kEncTkip));  // infrastructure
    EXPECT_EQ(rig.shown(), (std::vector<uint32_t>{kWizMsgNoAuthentication, kWizMsgNoEncryption, kWizMsgUnhandledCode,
                                                  kWizMsgUnhandledCode, kWizMsgNoNextPage}));
}

TEST(Wizard8021x, SharedKeyBecomesOpenWithTheIntelBackEnd) {
    // The same choice is run for both vendors because the rewrite is bound to vendor 1; with
    // vendor 2 the shared-key setting has to survive.
    for (uint32_t vendor : {1u, 2u}) {
        vdtest::WizardRig rig;
        rig.wizard.SetMode(1, vendor, false);
        rig.wizard.basic().authentication = kAuthShared;
        ASSERT_TRUE(rig.wizard.Save8021x(true));
        EXPECT_EQ(rig.wizard.basic().authentication, vendor == 1 ? kAuthOpen : kAuthShared) << vendor;
        EXPECT_EQ(rig.wizard.NextPage(), kWizPageEap);
    }
}

// The index is the number the user picks, from 1 to 4, while the slot is the zero-based place in
// the record.
struct KeyCase {
    const char* name;
    uint32_t authentication;
    uint32_t vendor;
    std::string key;
    int index;
    uint32_t message;  // 0: accepted
    uint32_t slot;
};

class KeyCheck : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyCheck, StoresOrRefuses) {
    const KeyCase& c = GetParam();
    vdtest::WizardRig rig;
    rig.wizard.SetMode(1, c.vendor, false);
    rig.wizard.basic().authentication = c.authentication;
    EXPECT_EQ(rig.wizard.SaveKey(c.key, c.index), c.message == 0);
    EXPECT_EQ(rig.shown(), c.message == 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{c.message});
    // A refused key ends the case here; what the record holds after a refusal is not checked.
    if (c.message != 0) return;
    const EAP_INFO& ext = rig.wizard.ext();
    // For WEP the slot is the index less one, so index 3 is stored in slot 2. A pre-shared key
    // goes to slot 0 whatever the index, as "psk_index_ignored" shows with index 3.
    EXPECT_EQ(ext.defaultKey, c.slot);
    EXPECT_EQ(ext.keys[c.slot].key, c.key);
    EXPECT_EQ(ext.keys[c.slot].length, c.key.size());
    EXPECT_EQ(rig.wizard.NextPage(), kWizPageName);
}

// The closing "!" is no hex digit, so the longest passphrase cannot pass by being read as hex.
const std::string k63 = std::string(62, 'k') + "!";
// Ends in a capital letter so that both cases of hex digits are covered at the full 64 characters.
const std::string kHex64 = std::string(63, 'a') + "F";

// A pre-shared key is 8 to 63 printable characters or exactly 64 hex digits. The tab and
// double-byte keys have a fitting length, so their content alone refuses them. For WEP, 13
// characters pass and 6 fail; 16 pass with vendor 2, whose bad-length message also differs. At 27
// characters the key is over the limit of 26 and gets the "too long" message instead of the
// bad-length one.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyCheck,
    testing::Values(KeyCase{"psk_empty", kAuthWpaPsk, 1, "", 1, kWizMsgPskEmpty, 0},
                    KeyCase{"psk_seven", kAuthWpaPsk, 1, "1234567", 1, kWizMsgPskLength, 0},
                    KeyCase{"psk_eight", kAuthWpa2Psk, 1, "12345678", 1, 0, 0},
                    KeyCase{"psk_sixty_three", kAuthWpaPsk, 1, k63, 1, 0, 0},
                    KeyCase{"psk_control_character", kAuthWpaPsk, 1, "pass\tword", 1, kWizMsgPskLength, 0},
                    KeyCase{"psk_hex_sixty_four", kAuthWpaPsk, 1, kHex64, 1, 0, 0},
                    KeyCase{"psk_sixty_four_not_hex", kAuthWpaPsk, 1, std::string(63, 'a') + "g", 1, kWizMsgPskNotHex,
                            0},
                    KeyCase{"psk_double_byte", kAuthWpaPsk, 1, "caf\xc3\xa9 au lait", 1, kWizMsgKeyDoubleByte, 0},
                    KeyCase{"psk_index_ignored", kAuthWpaPskAuto, 2, "12345678", 3, 0, 0},
                    KeyCase{"wep_empty", kAuthOpen, 1, "", 1, kWizMsgWepKeyEmpty, 0},
                    KeyCase{"wep_thirteen_index_three", kAuthOpen, 1, "abcdefghijklm", 3, 0, 2},
                    KeyCase{"wep_index_zero", kAuthOpen, 1, "abcde", 0, kWizMsgKeyIndex, 0},
                    KeyCase{"wep_index_five", kAuthOpen, 1, "abcde", 5, kWizMsgKeyIndex, 0},
                    KeyCase{"wep_bad_length", kAuthOpen, 1, "abcdef", 1, kWizMsgWepKeyInvalid26, 0},
                    KeyCase{"wep_long_key_atheros", kAuthShared, 2, "abcdefghijklmnop", 4, 0, 3},
                    KeyCase{"wep_bad_length_atheros", kAuthOpen, 2, "abcdef", 1, kWizMsgWepKeyInvalid32, 0},
                    KeyCase{"wep_too_long", kAuthOpen, 1, std::string(27, 'a'), 1, kWizMsgKeyLong, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit follows the kind of key: 64 leaves room for a key in hex digits, 26 is the WEP limit
// when no mode has been set.
TEST(WizardKey, AdhocWpaNoneIsAPreSharedKey) {
    vdtest::WizardRig rig;
    rig.wizard.basic().adhoc = 1;
    rig.wizard.basic().authentication = kAuthWpaNone;
    EXPECT_TRUE(rig.wizard.KeyPageIsPsk());
    EXPECT_EQ(rig.wizard.KeyLimit(), 64u);
    rig.wizard.basic().authentication = kAuthOpen;
    EXPECT_FALSE(rig.wizard.KeyPageIsPsk());
    EXPECT_EQ(rig.wizard.KeyLimit(), 26u);
}

TEST(WizardEap, StoresTheCheckedBlockAndTheSwitches) {
    vdtest::WizardRig rig;
    rig.wizard.SetMode(1, 1, false);
    // A missing method is reported with the same message as a missing authentication on the
    // security page.
    EXPECT_FALSE(rig.wizard.SaveEap(std::nullopt, false, false));
    EXPECT_FALSE(rig.wizard.SaveEap(kEapPeapMschapv2, false, false));  // no credential source
    EXPECT_EQ(rig.shown(), (std::vector<uint32_t>{kWizMsgNoAuthentication, kMsgEapInvalid}));
    usableEap(rig.wizard.ext());
    ASSERT_TRUE(rig.wizard.SaveEap(kEapPeapMschapv2, true, false));
    EXPECT_EQ(rig.wizard.ext().eap.eapType, kEapPeapMschapv2);
    // The two switches follow the method in the call, machine first and guest second; different
    // values are passed so that a swap would show.
    EXPECT_EQ(rig.wizard.ext().eap.machineAuth, 1u);
    EXPECT_EQ(rig.wizard.ext().eap.guestAuth, 0u);
    EXPECT_EQ(rig.wizard.NextPage(), kWizPageName);
}

TEST(WizardName, ChecksTheNameAndTheIcon) {
    vdtest::WizardRig rig;
    // The name is set as taken before the calls; the other names below fail for their own reasons,
    // so each message answers one call in order.
    rig.api.takenNames.insert("Home");
    EXPECT_FALSE(rig.wizard.SaveName("", 0, true, false));
    EXPECT_FALSE(rig.wizard.SaveName(std::string(33, 'n'), 0, true, false));
    // 17 characters of two bytes: more than the 32 bytes the record holds.
    std::string wide;
    for (int i = 0; i < 17; ++i) wide += "\xc3\xa9";
    EXPECT_FALSE(rig.wizard.SaveName(wide, 0, true, false));
    EXPECT_FALSE(rig.wizard.SaveName("Home", 0, true, false));
    EXPECT_FALSE(rig.wizard.SaveName("Harbour", std::nullopt, true, false));
    EXPECT_EQ(rig.shown(), (std::vector<uint32_t>{kWizMsgNameEmpty, kWizMsgNameLong, kWizMsgNameLong, kWizMsgNameTaken,
                                                  kWizMsgNoIcon}));
    // All these checks come before the store is counted, so a bad name or a missing icon does not
    // wait for the lock.
    EXPECT_TRUE(rig.api.lockWaits.empty());
}

struct FullCase {
    bool shared;
    uint32_t count;
    uint32_t message;
};

// The store is full when the count reaches MaxItems: with a limit of 3, a count of 2 leaves room
// for one more and 3 is refused. Personal and shared profiles are counted apart and have separate
// messages.
class NameStoreFull : public testing::TestWithParam<FullCase> {};

TEST_P(NameStoreFull, CountsUnderTheLock) {
    const FullCase& c = GetParam();
    vdtest::WizardRig rig;
    rig.host.maxItems = 3;
    // Just the chosen kind gets a count; the other stays 0, so counting the wrong kind would let
    // the full cases through.
    rig.api.counts[c.shared ? kKindShared : kKindPersonal] = c.count;
    // Any encryption will do here; with none, the warning about automatic open networks would join
    // the messages compared below.
    rig.wizard.basic().encryption = kEncWep;
    EXPECT_EQ(rig.wizard.SaveName("Harbour", 2, true, c.shared), c.message == 0);
    EXPECT_EQ(rig.shown(), c.message == 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{c.message});
    EXPECT_EQ(rig.api.countedLocked, std::vector<bool>{true});
    EXPECT_EQ(rig.api.lockWaits, std::vector<uint32_t>{10000});
    // These hold for the refused cases as well: kind, icon and the automatic switch are stored
    // even if the store turns out to be full.
    EXPECT_EQ(rig.wizard.basic().kind, c.shared ? kKindShared : kKindPersonal);
    EXPECT_EQ(rig.wizard.basic().icon, 2u);
    EXPECT_EQ(rig.wizard.basic().manual, 0u);
}

INSTANTIATE_TEST_SUITE_P(Counts, NameStoreFull,
                         testing::Values(FullCase{false, 2, 0}, FullCase{false, 3, kWizMsgPersonalFull},
                                         FullCase{true, 2, 0}, FullCase{true, 3, kWizMsgSharedFull}));

// The warning needs both conditions, no encryption and automatic use, and does not stop the save;
// the same network used manually passes in silence.
TEST(WizardName, AnOpenNetworkUsedAutomaticallyIsWarnedOf) {
    vdtest::WizardRig rig;
    rig.wizard.basic().encryption = kEncNone;
    ASSERT_TRUE(rig.wizard.SaveName("Cafe", 0, true, false));
    EXPECT_EQ(rig.shown(), std::vector<uint32_t>{kWizMsgOpenAutomatic});
    // Emptied so that the second save is judged by its own messages.
    rig.shown().clear();
    ASSERT_TRUE(rig.wizard.SaveName("Cafe", 0, false, false));
    EXPECT_TRUE(rig.shown().empty());
    EXPECT_EQ(rig.wizard.basic().manual, 1u);
}

// The finish.

class WizardFinish : public testing::Test {
protected:
    // A WPA2-PSK profile on the summary page.
    void SetUp() override {
        // The records are filled directly instead of through the pages, since AddProfile works on
        // them as they stand.
        BASICPROFILE_INFO& basic = rig.wizard.basic();
        std::strcpy(basic.name, "Harbour");
        std::strcpy(basic.ssid, "Harbour");
        basic.kind = kKindPersonal;
        basic.authentication = kAuthWpa2Psk;
        basic.encryption = kEncAes;
    }
    // The host and the wizard each hold the mode and vendor, so both are set together; otherwise
    // the finish would start from two different states.
    void mode(uint32_t controlMode, uint32_t vendor) {
        rig.host.controlMode = controlMode;
        rig.host.vendor = vendor;
        rig.wizard.SetMode(controlMode, vendor, false);
    }
    vdtest::WizardRig rig;
};

TEST_F(WizardFinish, WritesThePersonalProfileUnderTheLock) {
    mode(1, 1);
    ASSERT_TRUE(rig.wizard.AddProfile());
    ASSERT_EQ(rig.api.writes.size(), 1u);
    const auto& write = rig.api.writes[0];
    EXPECT_TRUE(write.locked);
    // The call describes one profile to add: none saved, a count of one and the add flag set.
    EXPECT_EQ(write.saved, 0u);
    EXPECT_EQ(write.count, 1u);
    EXPECT_EQ(write.add, 1u);
    EXPECT_EQ(write.kind, kKindPersonal);
    EXPECT_EQ(write.basic.recordSize, 1080u);
    EXPECT_EQ(write.basic.securitySize, 960u);
    EXPECT_EQ(write.basic.newProfile, 1u);
    // The fake returns the authentication plus 0x100, so this ties the stored flags to the
    // profile's own authentication.
    EXPECT_EQ(write.basic.modeChkFlags, kAuthWpa2Psk + 0x100);
    // The test sets no IP values itself, so the three automatic settings come from the wizard.
    EXPECT_EQ(write.ext.ip.dhcp, 1u);
    EXPECT_EQ(write.ext.ip.dnsAuto, 1u);
    EXPECT_EQ(write.ext.ip.winsAuto, 1u);
    // The id is handed back through the record passed to the write, so it has to reach the
    // wizard's own record.
    EXPECT_EQ(rig.wizard.basic().profileId, 0x2001u);
    // In vendor mode the function check and the adapter start both come before the write, and
    // there is no conversion.
    EXPECT_EQ(rig.api.calls, (std::vector<std::string>{"check 1", "init 1", "write"}));
    EXPECT_TRUE(rig.api.invalidAsked.empty());  // vendor mode: WZC is not asked
}

TEST_F(WizardFinish, InWzcModeAProfileWzcCannotCarrySwitchesToVendorModeFirst) {
    mode(0, 2);
    rig.api.wzcLacks = 1;
    // The switch needs the user's consent, so Yes is queued before AddProfile opens the question.
    rig.security.box.answers = {vdmain::mb::kIdYes};
    ASSERT_TRUE(rig.wizard.AddProfile());
    EXPECT_EQ(rig.shown().size(), 1u);
    EXPECT_TRUE(rig.security.box.texts[0].startsWith(QStringLiteral("#2702")));
    // After the shift the current mode equals the vendor, 2, so conversion and function check both
    // run with 2. Converting before the write matters, because the records were made for mode 0;
    // no adapter start follows on this path.
    EXPECT_EQ(rig.api.calls, (std::vector<std::string>{"shift", "convert 2 2", "check 2", "write"}));
    ASSERT_EQ(rig.api.invalidAsked.size(), 1u);
    // The question to WZC carries mode 0, which shows that it was put before the shift.
    EXPECT_EQ(rig.api.invalidAsked[0], (std::array<uint32_t, 3>{kAuthWpa2Psk + 0x100, 0, 2}));
    EXPECT_EQ(rig.api.writes[0].basic.reserved, 0xC0u);  // the converted records are written
}

TEST_F(WizardFinish, InWzcModeNoToTheQuestionAddsNothing) {
    mode(0, 2);
    rig.api.wzcLacks = 1;
    rig.security.box.answers = {vdmain::mb::kIdNo};
    EXPECT_FALSE(rig.wizard.AddProfile());
    // No ends the finish before the shift, so the adapter's mode stays as it was.
    EXPECT_TRUE(rig.api.calls.empty());
}

TEST_F(WizardFinish, AFailedSwitchAddsNothing) {
    mode(0, 2);
    rig.api.wzcLacks = 1;
    rig.host.shiftStatus = 0xD0040001;
    rig.security.box.answers = {vdmain::mb::kIdYes};
    EXPECT_FALSE(rig.wizard.AddProfile());
    // The status of the failed shift is passed on unchanged with the wizard's message id, and
    // nothing after the shift is called.
    EXPECT_EQ(rig.host.errors, (std::vector<std::pair<uint32_t, uint32_t>>{{0xD0040001, kWizMsgModeSwitchFailed}}));
    EXPECT_EQ(rig.api.calls, std::vector<std::string>{"shift"});
}

TEST_F(WizardFinish, InWzcModeACarriedProfileIsWrittenWithoutQuestion) {
    mode(0, 1);
    ASSERT_TRUE(rig.wizard.AddProfile());
    EXPECT_TRUE(rig.shown().empty());
    // In mode 0 the function check still runs, but neither a conversion nor an adapter start is
    // done.
    EXPECT_EQ(rig.api.calls, (std::vector<std::string>{"check 0", "write"}));
}

TEST_F(WizardFinish, StopsWhenTheFunctionsOrTheAdapterFail) {
    mode(1, 1);
    rig.host.checkStatus = 0xD0010009;
    EXPECT_FALSE(rig.wizard.AddProfile());
    rig.host.checkStatus = 0;
    rig.host.initStatus = 0xD0010002;
    EXPECT_FALSE(rig.wizard.AddProfile());
    // Two failures but one entry: a failed function check ends the finish without an error message
    // from the wizard, while a failed adapter start is reported.
    EXPECT_EQ(rig.host.errors, (std::vector<std::pair<uint32_t, uint32_t>>{{0xD0010002, kWizMsgModeSwitchFailed}}));
    EXPECT_TRUE(rig.api.writes.empty());
}

TEST_F(WizardFinish, ALockTimeOutWritesNothingAndSaysSo) {
    mode(1, 1);
    // The fake then refuses the lock at once, so the test does not really wait for the time-out.
    rig.api.lockHeld = false;
    EXPECT_FALSE(rig.wizard.AddProfile());
    EXPECT_TRUE(rig.api.writes.empty());
    // The lock returns no status of its own, just false, so the wizard turns the wait time-out
    // into a host status for the message.
    EXPECT_EQ(rig.host.errors, (std::vector<std::pair<uint32_t, uint32_t>>{
                                   {vdlan::hostStatus(platform::kErrorWaitTimeout), kWizMsgWriteFailed}}));
    EXPECT_EQ(rig.wizard.basic().profileId, 0u);
}

TEST_F(WizardFinish, AFailedWriteKeepsTheWorkRecord) {
    mode(1, 1);
    rig.api.writeStatus = 0xD0080001;
    EXPECT_FALSE(rig.wizard.AddProfile());
    EXPECT_EQ(rig.host.errors, (std::vector<std::pair<uint32_t, uint32_t>>{{0xD0080001, kWizMsgWriteFailed}}));
    // The fake gives out an id on success alone, so 0 shows that the wizard did not mark the
    // profile as stored.
    EXPECT_EQ(rig.wizard.basic().profileId, 0u);
}

TEST(WizardSummary, ListsTheProfile) {
    vdtest::WizardRig rig;
    BASICPROFILE_INFO& basic = rig.wizard.basic();
    std::strcpy(basic.name, "Corp");
    std::strcpy(basic.ssid, "CorpNet");
    basic.kind = kKindShared;
    basic.authentication = kAuthWpa2;
    basic.encryption = kEncAes;
    rig.wizard.ext().eap.ieee8021x = 1;
    rig.wizard.ext().eap.eapType = kEapTtls;
    rig.wizard.ext().eap.guestAuth = 1;
    // Each "#number" stands for the text with that string id, and values follow directly, as in
    // "#248Corp". The second line nests two texts: #169 for a shared profile, #170 for a personal
    // one below.
    const std::vector<QString> expected{"#248Corp", "#249#169", "#193", "#195CorpNet", "#196", "#205",
                                        "#216",     "#229",     "#230", "#235",        "#243", "#244"};
    EXPECT_EQ(rig.wizard.SummaryLines(), expected);

    // The same record is reused with the EAP settings still in place. The ad hoc profile must
    // nevertheless lose the lines from #229 on, and #193 gives way to #194.
    basic.adhoc = 1;
    basic.kind = kKindPersonal;
    basic.authentication = kAuthAutoSwitch;  // no line of its own
    basic.encryption = kEncWep;
    const std::vector<QString> adhoc{"#248Corp", "#249#170", "#194", "#195CorpNet", "#196", "#202"};
    EXPECT_EQ(rig.wizard.SummaryLines(), adhoc);
}

}  // namespace
