// The security, WEP keys and EAP pages of the profile manager: the key rules as tables, and
// offscreen the list rules, the key family switch and which page validates when.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/dialogs/security_choices.h"
#include "app/dialogs/security_pages.h"
#include "tests/dialogs/dialog_fakes.h"
#include "tests/dialogs/dialog_package.h"
#include "tests/dialogs/profile_fakes.h"

using namespace vddialogs;

namespace {

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique in its table. A message of 0 means the key is accepted.
struct KeyCase {
    const char* name;
    std::string key;
    uint32_t message;
};
class NetworkKeyTest : public testing::TestWithParam<KeyCase> {};
TEST_P(NetworkKeyTest, EightToSixtyThreePrintableOrSixtyFourHex) {
    EXPECT_EQ(CheckNetworkKey(GetParam().key), GetParam().message);
}
// Each refusal is isolated from the length rule where it can be. The control and delete characters
// are the eighth byte of a key of valid length, and the high-byte key is 61 + 2 = 63 bytes long,
// so only its characters can be at fault. Exactly 64 bytes are accepted only as hex digits in
// either case: one "g" at the end is enough to refuse the key. An empty key has a message of its
// own.
INSTANTIATE_TEST_SUITE_P(Keys, NetworkKeyTest,
                         testing::Values(KeyCase{"empty", "", 321}, KeyCase{"seven", "abcdefg", 2537},
                                         KeyCase{"eight", "abcdefgh", 0}, KeyCase{"blank_and_tilde", "a b~c d~", 0},
                                         KeyCase{"sixty_three", std::string(63, 'x'), 0},
                                         KeyCase{"sixty_four_hex", std::string(60, 'a') + "F09b", 0},
                                         KeyCase{"sixty_four_not_hex", std::string(63, 'a') + "g", 2537},
                                         KeyCase{"sixty_five", std::string(65, 'a'), 2537},
                                         KeyCase{"control_character", "abcdefg\x01", 2537},
                                         KeyCase{"delete_character", "abcdefg\x7f", 2537},
                                         KeyCase{"high_byte", std::string(61, 'a') + "\xC3\xA9", 2560}),
                         [](const auto& info) { return std::string(info.param.name); });

// The record starts with another slot filled, another default and a nonzero reserved field, so the
// test shows that storing a network key clears what was there and does not merely write slot 0.
TEST(NetworkKey, StoredInSlotZeroAsTheDefault) {
    EAP_INFO ext{};
    ext.defaultKey = 2;
    ext.keys[2].length = 5;
    std::memcpy(ext.keys[2].key, "abcde", 5);
    ext.reserved = 9;
    StoreNetworkKey(ext, "pass phrase");
    EXPECT_EQ(ext.defaultKey, 0u);
    EXPECT_EQ(ext.keys[0].length, 11u);
    EXPECT_STREQ(ext.keys[0].key, "pass phrase");
    EXPECT_EQ(ext.keys[2].length, 0u);
    // The key's bytes must go as well as its length, or the old key would remain in the record.
    EXPECT_EQ(ext.keys[2].key[0], 0);
    EXPECT_EQ(ext.reserved, 0u);
}

TEST(KeyFamily, ChangesOnlyBetweenWepAndPreSharedKeys) {
    struct Row {
        uint32_t from, to;
        bool changes;
    };
    // Going by the rows, open, shared and auto switch stand on one side and the pre-shared key
    // modes on the other; only a crossing between the two sides counts. Plain WPA, WPA2 and
    // WPA-None belong to neither, so moving to or from them is no change even when the other end
    // is a pre-shared key mode.
    for (const Row& row : {Row{kAuthOpen, kAuthWpaPsk, true}, Row{kAuthShared, kAuthWpa2Psk, true},
                           Row{kAuthWpaPskAuto, kAuthAutoSwitch, true}, Row{kAuthOpen, kAuthShared, false},
                           Row{kAuthWpaPsk, kAuthWpa2Psk, false}, Row{kAuthOpen, kAuthWpa, false},
                           Row{kAuthWpa2, kAuthWpa2Psk, false}, Row{kAuthWpaNone, kAuthOpen, false}})
        EXPECT_EQ(KeyFamilyChanges(row.from, row.to), row.changes) << row.from << " to " << row.to;
}

// A zeroed record names slot 0 although no key was ever chosen, so index 0 with an empty slot is
// read as no default. Once slot 0 has a length, the same index counts.
TEST(DefaultKey, AnIndexPastTheSlotsIsNoDefault) {
    EAP_INFO ext{};
    EXPECT_EQ(loadedDefaultKey(ext), kNoDefaultKey);
    ext.keys[0].length = 5;
    EXPECT_EQ(loadedDefaultKey(ext), 0);
    ext.defaultKey = 3;
    // Slot 3 is empty here and the index is still returned: the empty-slot exception applies to
    // index 0.
    EXPECT_EQ(loadedDefaultKey(ext), 3);
    // 4 is the first index past the four slots, and the largest value would turn negative in a
    // signed int, so the range must be checked before any conversion.
    for (uint32_t index : {4u, 17u, 0xFFFFFFFFu}) {
        ext.defaultKey = index;
        EXPECT_EQ(loadedDefaultKey(ext), kNoDefaultKey);
        EXPECT_EQ(defaultSlot(ext), nullptr);
    }
}

// A default key of -1 means that none is chosen. The limit is the longest key allowed, 26 or 32
// characters, and it also decides which message reports an invalid key.
struct WepCase {
    const char* name;
    std::array<std::string, 4> keys;
    int defaultKey;
    uint32_t limit;
    uint32_t message;
};
class WepKeysTest : public testing::TestWithParam<WepCase> {};
TEST_P(WepKeysTest, StoresThenChecks) {
    EAP_INFO ext{};
    // The longer limit of 32 goes with vendor 2 and the limit of 26 with vendor 1, so the vendor
    // is derived from the row and the two cannot disagree.
    const uint32_t vendor = GetParam().limit == 32 ? 2 : 1;
    // The form is stored before it is checked, so a caller that gets a message back must expect
    // the record to have changed already.
    EXPECT_EQ(SaveWepForm({GetParam().keys, GetParam().defaultKey}, ext, vendor, GetParam().limit), GetParam().message);
    // Whatever the answer, the keys are in the record.
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(slotText(ext.keys[k]), GetParam().keys[k]);
        EXPECT_EQ(ext.keys[k].length, GetParam().keys[k].size());
    }
}
// Hex and text keys may not be mixed, but the position matters. With the hex default in slot 1, a
// text key in slot 2 is refused, while the same text in slot 3 behind an empty slot 2 passes. In
// the first-and-last row three text keys are followed by a hex key in slot 3, which is refused.
// The invalid "abc" is not the default key, so the other slots are checked too. A default that
// points at an empty slot gets the same message as no default.
INSTANTIATE_TEST_SUITE_P(
    Keys, WepKeysTest,
    testing::Values(WepCase{"one_hex", {"0123456789", "", "", ""}, 0, 26, 0},
                    WepCase{"no_default", {"0123456789", "", "", ""}, -1, 26, 2532},
                    WepCase{"default_empty", {"0123456789", "", "", ""}, 1, 26, 2532},
                    WepCase{"invalid_26", {"0123456789", "abc", "", ""}, 0, 26, 2572},
                    WepCase{"invalid_32", {"012345678g", "", "", ""}, 0, 32, 2573},
                    WepCase{"mixed_next", {"", "0123456789", "abcde", ""}, 1, 26, 2529},
                    WepCase{"mixed_after_gap", {"", "0123456789", "", "abcde"}, 1, 26, 0},
                    WepCase{"mixed_first_and_last", {"abcde", "fghij", "klmno", "0123456789"}, 0, 26, 2529},
                    WepCase{"long_keys", {"0123456789abcdef0123456789abcdef", "abcdefghijklmnop", "", ""}, 0, 32, 2529},
                    WepCase{"double_byte", {"ab\xC3\xA9", "", "", ""}, 0, 26, 2560}),
    [](const auto& info) { return std::string(info.param.name); });

// Pages offscreen.
class SecurityPageTest : public testing::Test {
protected:
    // Only the records are prepared here. The pages are made later by each test, which can first
    // change what they will load. The rig and the profiles must name the same vendor, as both are
    // given to the pages.
    void SetUp() override {
        vdtest::addProfile(host.profiles, 0x2001, "Home", "home");
        vdtest::addProfile(host.profiles, 0x2002, "Office", "corp");
        host.profiles.controlMode = 1;
        host.profiles.vendor = 1;
        rig.context.holderVendor = 1;
    }
    // The pointer is dereferenced unchecked, so the id must be one that SetUp added.
    BASICPROFILE_INFO& basic(uint32_t id) { return *host.profiles.basic(id); }
    EAP_INFO& ext(uint32_t id) { return *host.profiles.security(id); }
    // Selecting an entry from code does not make Qt emit activated, which stands for a choice by
    // the user. The signal is therefore sent by hand so that the page's handler runs. A failed
    // assertion leaves only this helper, and the test goes on.
    void choose(CItemDataCombo* combo, uint32_t code) {
        const int index = combo->SelectData(code);
        ASSERT_GE(index, 0) << "code " << code << " not offered";
        emit combo->activated(index);
    }
    bool offers(CItemDataCombo* combo, uint32_t code) { return combo->findData(QVariant::fromValue(code)) >= 0; }
    // Fills the slots of the first profile from slot 0 upwards, four at most, and leaves the
    // default index alone. It writes to the record, so call it before the page loads that profile.
    void setKeys(std::initializer_list<const char*> keys) {
        int k = 0;
        for (const char* key : keys) {
            ext(0x2001).keys[k].length = uint32_t(std::strlen(key));
            std::strcpy(ext(0x2001).keys[k].key, key);
            ++k;
        }
    }

    vdtest::SecurityRig rig;
    vdtest::RecordingPageHost host;
    vdmain::CBitmapGroupList symbols;
    // The environment is built from the rig, the host and the symbols, so those must be declared
    // above it.
    ProfilePageEnv env{vdtest::dialogPackage(), rig.context, host, symbols};
    // Members are destroyed in reverse order, so the security page goes before the two pages it
    // was given, and all three go before the environment. Keep this order when adding members.
    std::unique_ptr<CWepKeyPage> wep;
    std::unique_ptr<CProfileEapPage> eap;
    std::unique_ptr<CSecurityPage> security;
    void makePages() {
        wep = std::make_unique<CWepKeyPage>(env);
        eap = std::make_unique<CProfileEapPage>(env);
        security = std::make_unique<CSecurityPage>(env, *wep, *eap);
    }
};

TEST_F(SecurityPageTest, EncryptionNoneWarnsOnShow) {
    basic(0x2001).encryption = kEncNone;
    makePages();
    security->Show(0x2001);
    EXPECT_EQ(rig.box.ids, (std::vector<uint32_t>{kMsgEncryptionNone}));
    // The page itself is never put on screen, so isVisible would be false for every control.
    // isHidden reports what was asked of this one.
    EXPECT_TRUE(security->find<QCheckBox>(CSecurityPage::k8021x)->isHidden());
    // 8193 is profile 0x2001 in decimal.
    EXPECT_EQ(host.calls.back(), "security 8193");
}

TEST_F(SecurityPageTest, KeyFamilySwitchEmptiesTheWepKeys) {
    setKeys({"abcde", "0123456789"});
    ext(0x2001).defaultKey = 1;
    makePages();
    security->Show(0x2001);
    EXPECT_TRUE(security->networkKey()->isHidden());
    // Crossing from WEP to a pre-shared key must empty the slots at once, since a WEP key left in
    // slot 0 would be taken for the network key.
    choose(security->authentications(), kAuthWpaPsk);
    EXPECT_FALSE(security->networkKey()->isHidden());
    EXPECT_EQ(basic(0x2001).authentication, kAuthWpaPsk);
    for (const KEY_SLOT& slot : ext(0x2001).keys) EXPECT_EQ(slot.key[0], 0);
    EXPECT_EQ(ext(0x2001).defaultKey, 0u);
    // WPA-PSK takes AES in place of WEP.
    EXPECT_EQ(basic(0x2001).encryption, kEncAes);
    security->networkKey()->setText(QStringLiteral("pass phrase"));
    // The typed key reaches slot 0 through Validate; until then it exists only in the field.
    ASSERT_TRUE(security->Validate(0x2001, 0));
    EXPECT_STREQ(ext(0x2001).keys[0].key, "pass phrase");
    // Crossing back empties both the record and the field, and it happens without a message.
    choose(security->authentications(), kAuthOpen);
    for (const KEY_SLOT& slot : ext(0x2001).keys) EXPECT_EQ(slot.key[0], 0);
    EXPECT_TRUE(security->networkKey()->GetSecret().empty());
    EXPECT_TRUE(rig.box.ids.empty());
}

TEST_F(SecurityPageTest, StoredKeyShownMaskedAndRefusedWhenBad) {
    basic(0x2001).authentication = kAuthWpa2Psk;
    basic(0x2001).encryption = kEncAes;
    setKeys({"short"});
    makePages();
    security->Show(0x2001);
    // Five characters are stored and ten stars are shown, so the mask does not give away the key's
    // length.
    EXPECT_EQ(security->networkKey()->text(), QString(10, '*'));
    // The stored key was not edited, yet it is still checked: five characters are fewer than the
    // eight required.
    EXPECT_FALSE(security->Validate(0x2001, 0));
    EXPECT_EQ(rig.box.ids, (std::vector<uint32_t>{kMsgNetworkKeyInvalid}));
    // A default index past the slots never reads past them: no key is shown.
    ext(0x2002) = ext(0x2001);
    basic(0x2002).authentication = kAuthWpa2Psk;
    basic(0x2002).encryption = kEncAes;
    // The copied record still has "short" in slot 0, so an empty field can only come from the
    // default index being out of range.
    ext(0x2002).defaultKey = 9;
    security->Show(0x2002);
    EXPECT_TRUE(security->networkKey()->GetSecret().empty());
}

TEST_F(SecurityPageTest, SharedKeyLeavesTheListWith8021xOnTheIntelBackEnd) {
    basic(0x2001).authentication = kAuthShared;
    makePages();
    security->Show(0x2001);
    auto* check = security->find<QCheckBox>(CSecurityPage::k8021x);
    ASSERT_TRUE(check->isEnabled());
    // Ticking 802.1X while shared key is chosen must change three things together: the record
    // falls back to open, the list loses the shared entry, and the selection follows the record.
    check->click();
    EXPECT_EQ(basic(0x2001).authentication, kAuthOpen);
    EXPECT_FALSE(offers(security->authentications(), kAuthShared));
    // A value that is no expected answer shows that GetSelData really wrote one.
    uint32_t selected = 99;
    security->authentications()->GetSelData(selected);
    EXPECT_EQ(selected, kAuthOpen);
    EXPECT_EQ(ext(0x2001).eap.ieee8021x, 1u);
    // Unticking puts the shared entry back in the list.
    check->click();
    EXPECT_TRUE(offers(security->authentications(), kAuthShared));
    EXPECT_EQ(ext(0x2001).eap.ieee8021x, 0u);
}

TEST_F(SecurityPageTest, WepKeysPassSilentlyToTheirSecurityPage) {
    setKeys({"0123456789", "abcde"});
    makePages();
    security->Show(0x2001);
    wep->Load(0x2001);
    // The default index was never set; 0 counts because slot 0 holds a key.
    EXPECT_EQ(wep->defaultKey(), 0);
    // Radio buttons are numbered by slot from kFirstRadio. Slot 2 is empty and so cannot be chosen
    // as the default.
    EXPECT_FALSE(wep->find<QRadioButton>(CWepKeyPage::kFirstRadio + 2)->isEnabled());
    // The second argument is the page the user is moving to, and 0 means leaving the profile. The
    // mixed keys are tolerated here because the user is still within the same profile.
    EXPECT_TRUE(wep->Validate(0x2001, kPageSecurity));
    EXPECT_TRUE(rig.box.ids.empty());
    // Leaving the profile from the security page checks the keys.
    EXPECT_FALSE(security->Validate(0x2001, 0));
    EXPECT_EQ(rig.box.ids, (std::vector<uint32_t>{kMsgWepKeysMixed}));
    // Leaving it for its own WEP keys page does not.
    EXPECT_TRUE(security->Validate(0x2001, kPageWep));
}

TEST_F(SecurityPageTest, WepKeyEditsFollowTheDefault) {
    makePages();
    wep->Load(0x2001);
    EXPECT_EQ(wep->defaultKey(), kNoDefaultKey);
    auto* second = wep->key(1);
    second->setFocus();
    // With no default yet, the first key typed becomes the default. A later key in slot 3 does not
    // take it over, but clearing slot 1 passes the default on to slot 3, the one key left.
    QTest::keyClicks(second, QStringLiteral("0123456789"));
    EXPECT_EQ(wep->defaultKey(), 1);
    EXPECT_EQ(wep->find<QLabel>(CWepKeyPage::kFirstKind + 1)->text(), rig.strings.text(354));
    QTest::keyClicks(wep->key(3), QStringLiteral("abcde"));
    EXPECT_EQ(wep->defaultKey(), 1);
    second->clear();
    EXPECT_EQ(wep->defaultKey(), 3);
    EXPECT_FALSE(wep->find<QRadioButton>(CWepKeyPage::kFirstRadio + 1)->isEnabled());
    // Validate writes the form to the record, so the record is read only after it.
    EXPECT_TRUE(wep->Validate(0x2001, 0));
    EXPECT_EQ(ext(0x2001).defaultKey, 3u);
    EXPECT_STREQ(ext(0x2001).keys[3].key, "abcde");
    // The length limit is counted in the key's bytes.
    EXPECT_EQ(wep->lengthLimit(), 26u);
    // Thirty characters are typed and the field stops at 26.
    QTest::keyClicks(wep->key(0), QString(30, 'a'));
    EXPECT_EQ(wep->key(0)->text().size(), 26);
}

// Incomplete settings must not trap the user on the security page, because the EAP page is where
// they can be completed. The check therefore waits until the profile is left.
TEST_F(SecurityPageTest, EapSettingsAreCheckedOnlyWhenTheProfileIsLeft) {
    ext(0x2001).eap.ieee8021x = 1;
    ext(0x2001).eap.eapType = kEapPeapMschapv2;
    ext(0x2001).eap.typeDataLength = 596;
    ext(0x2001).eap.typeData.peapMschapv2.source = kSourceStatic;  // without a user name
    basic(0x2001).authentication = kAuthWpa2;
    basic(0x2001).encryption = kEncAes;
    makePages();
    security->Show(0x2001);
    EXPECT_TRUE(security->Validate(0x2001, kPageEap));
    EXPECT_TRUE(rig.box.ids.empty());
    EXPECT_FALSE(security->Validate(0x2001, 0));
    EXPECT_EQ(rig.box.ids, (std::vector<uint32_t>{kMsgEapIncomplete}));
    // The EAP page itself lets the user pass to its security page without a word.
    EXPECT_TRUE(eap->Validate(0x2001, kPageSecurity));
    // The count is still the one message from before, so this move added none.
    EXPECT_EQ(rig.box.ids.size(), 1u);
}

TEST_F(SecurityPageTest, EapSettingsSheetResultReachesTheRecord) {
    ext(0x2001).eap.ieee8021x = 1;
    basic(0x2001).authentication = kAuthWpa2;
    basic(0x2001).encryption = kEncAes;
    makePages();
    eap->Load(0x2001);
    // No EAP type is selected yet, so the button gives a message instead of opening the settings.
    eap->find<QPushButton>(CProfileEapPage::kSettings)->click();
    EXPECT_EQ(rig.box.ids, (std::vector<uint32_t>{kMsgNoEapType}));
    ASSERT_GE(eap->types()->SelectData(kEapTls), 0);
    int answer = 2;
    // This hook takes the place of the settings sheet. It captures answer by reference, so
    // changing the variable later changes what the next click returns. Offset 16 + 4 = 20 in the
    // block is the field read back below as the TLS source.
    eap->editEap = [&](CEapSettings& model, uint32_t type) {
        model.Copy(model.ConvertToType(type));
        writeU32(model.block(), 16 + 4, kSourceSmartCard);
        return answer;
    };
    // The hook has already changed its model by the time it returns 2, and the record still has no
    // EAP type. Edits reach the record only when the answer is 1.
    eap->find<QPushButton>(CProfileEapPage::kSettings)->click();
    EXPECT_EQ(ext(0x2001).eap.eapType, kEapNone);
    answer = 1;
    eap->find<QPushButton>(CProfileEapPage::kSettings)->click();
    EXPECT_EQ(ext(0x2001).eap.eapType, kEapTls);
    EXPECT_EQ(ext(0x2001).eap.typeData.tls.source, kSourceSmartCard);
    EXPECT_EQ(host.calls.back(), "icons 0 8193");
}

// The mode and vendor are read again at each Load, so the same page is reloaded after every
// change. Mode 1 hides both boxes, mode 2 with vendor 2 shows the machine box, and mode 0 shows
// the guest box.
TEST_F(SecurityPageTest, EapChecksByModeAndVendor) {
    host.profiles.controlMode = 1;
    makePages();
    eap->Load(0x2001);
    EXPECT_TRUE(eap->find<QCheckBox>(CProfileEapPage::kMachine)->isHidden());
    EXPECT_TRUE(eap->find<QCheckBox>(CProfileEapPage::kGuest)->isHidden());
    host.profiles.controlMode = 2;
    host.profiles.vendor = 2;
    eap->Load(0x2001);
    EXPECT_FALSE(eap->find<QCheckBox>(CProfileEapPage::kMachine)->isHidden());
    // LEAP may be missing from the list, in which case this part is skipped; the choose helper
    // would report a failure instead.
    if (eap->types()->SelectData(kEapLeap) >= 0) {
        emit eap->types()->activated(eap->types()->currentIndex());
        EXPECT_FALSE(eap->find<QCheckBox>(CProfileEapPage::kMachine)->isEnabled());
    }
    host.profiles.controlMode = 0;
    eap->Load(0x2001);
    EXPECT_FALSE(eap->find<QCheckBox>(CProfileEapPage::kGuest)->isHidden());
}

}  // namespace
