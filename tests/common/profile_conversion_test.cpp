// Conversion of profiles by control mode and vendor, of whole stores, and the question
// whether a store holds a profile that a mode cannot carry.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/profile_conversion.h"
#include "tests/common/library_fixture.h"
#include "tests/common/store_fixture.h"

namespace {

using namespace vdlan;
using vdtest::makeProfile;
using vdtest::Profile;

// The key is as long as the WEP key of wepLongKey, 16 bytes, so the table can show that length
// alone does not get a key dropped: psk_of_16_kept_other_vendor expects it to stay where the WEP
// key goes.
Profile wpa2Psk() {
    Profile p = makeProfile("Psk", "psk", kKindPersonal);
    p.basic.authentication = kAuthWpa2Psk;
    p.basic.encryption = kEncAes;
    p.ext.keys[0].length = 16;  // a pass phrase of 16 characters
    std::memcpy(p.ext.keys[0].key, "sixteen-chars-pw", 16);
    return p;
}
// The user name is filled in for each type, through the tls member, so a test can see whether a
// conversion clears it.
Profile eap(uint32_t type, uint32_t source, uint32_t auth = kAuthWpa, uint32_t enc = kEncTkip) {
    Profile p = vdtest::makeEapProfile("Eap", "corp", kKindPersonal, type, source, auth, enc);
    std::strcpy(p.ext.eap.typeData.tls.userName, "alice");
    return p;
}
// The long key goes into slot 1, and slot 0 stays as makeProfile filled it, with a key of 5 bytes.
// One profile thus shows both a key that is dropped and a key that stays.
Profile wepLongKey(uint32_t adhoc = 0) {
    Profile p = makeProfile("Wep", "wep", kKindPersonal, adhoc);
    p.basic.encryption = kEncWep;
    p.ext.keys[1].length = 16;
    std::memcpy(p.ext.keys[1].key, "0123456789abcdef", 16);
    return p;
}
Profile open(uint32_t adhoc) {
    Profile p = makeProfile("Open", "open", kKindPersonal, adhoc);
    p.basic.authentication = kAuthOpen;
    p.basic.encryption = kEncNone;
    // makeProfile fills slot 0 with a key, which a profile without encryption should not carry.
    p.ext.keys[0].length = 0;
    return p;
}

struct ConvertCase {
    const char* label;
    // A plain function pointer, so a row can use a lambda only if it captures nothing. The profile
    // is built when the test runs, and each row gets a new one.
    Profile (*make)();
    uint32_t mode, vendor;
    uint32_t auth, enc;  // expected
    int slot = -1;       // a key slot to check
    // Looked at only when slot is 0 or more. An expected 0 is then a real check: the key must be
    // gone.
    uint32_t keyLength = 0;
    uint32_t source = ~0u;  // expected credential source, ~0u: not checked
};
class Convert : public vdtest::ProgramTest, public testing::WithParamInterface<ConvertCase> {};

TEST_P(Convert, ByModeAndVendor) {
    const ConvertCase& c = GetParam();
    Profile p = c.make();
    // A marker put in before the conversion, to be found unchanged after it.
    const uint32_t flags = p.basic.modeChkFlags = 0x1234;
    ConvertProfile(&p.basic, &p.ext, c.mode, c.vendor);
    EXPECT_EQ(p.basic.authentication, c.auth);
    EXPECT_EQ(p.basic.encryption, c.enc);
    if (c.slot >= 0) {
        EXPECT_EQ(p.ext.keys[c.slot].length, c.keyLength);
    }
    if (c.source != ~0u) {
        EXPECT_EQ(p.ext.eap.typeData.tls.source, c.source);
    }
    EXPECT_EQ(p.basic.modeChkFlags, flags);  // left to SelectModeChkFlg
}

// Many rows differ in one input from a neighbour, which shows what decides. The 16-byte WEP key is
// dropped for mode 0 with vendor 3, but stays for mode 1 or for vendor 2. A smart card source
// becomes a certificate under WPA, but stays under WPA-PSK. A static GTC source survives mode 1
// with vendor 1 and turns into user input under mode 0. Codes outside the tables, 55 and 77, pass
// through as they are.
INSTANTIATE_TEST_SUITE_P(
    Table, Convert,
    testing::Values(
        ConvertCase{"wpa2psk_to_atheros", wpa2Psk, 2, 2, kAuthWpaPskAuto, kEncTkipAesAuto, 0, 16},
        ConvertCase{"wpa2psk_atheros_back_to_wzc",
                    [] {
                        Profile p = wpa2Psk();
                        // The first half of a round trip that does not restore the start: WPA2-PSK
                        // with AES becomes the auto pair here, and mode 0 then turns that into
                        // WPA-PSK with AES.
                        ConvertProfile(&p.basic, &p.ext, 2, 2);
                        return p;
                    },
                    0, 2, kAuthWpaPsk, kEncAes},
        ConvertCase{"open_infrastructure_atheros", [] { return open(0); }, 2, 2, kAuthAutoSwitch, kEncNone},
        ConvertCase{"open_adhoc_atheros", [] { return open(1); }, 2, 2, kAuthOpen, kEncNone},
        ConvertCase{"shared_infrastructure_atheros",
                    [] {
                        Profile p = wepLongKey();
                        // Shared and open authentication both end as the auto switch code in an
                        // infrastructure network under mode 2, while the ad hoc row before this
                        // one keeps open.
                        p.basic.authentication = kAuthShared;
                        return p;
                    },
                    2, 2, kAuthAutoSwitch, kEncWep},
        ConvertCase{"wpa_ckip_atheros", [] { return eap(kEapLeap, 0, kAuthWpa, kEncCkip); }, 1, 2, kAuthWpaAuto,
                    kEncTkipAesAuto},
        ConvertCase{"wpa2_intel_keeps", [] { return eap(kEapPeapMschapv2, 4, kAuthWpa2, kEncAes); }, 1, 1, kAuthWpa2,
                    kEncAes},
        ConvertCase{"auto_codes_to_intel", [] { return eap(kEapPeapMschapv2, 4, kAuthWpaAuto, kEncTkipAesAuto); }, 1, 1,
                    kAuthWpa, kEncAes},
        ConvertCase{"autoswitch_to_wzc",
                    [] {
                        Profile p = open(0);
                        // Set by hand, so this row checks the way back to open without relying on
                        // the conversion that produces the code.
                        p.basic.authentication = kAuthAutoSwitch;
                        return p;
                    },
                    0, 1, kAuthOpen, kEncNone},
        ConvertCase{"long_wep_key_other_vendor_wzc", [] { return wepLongKey(); }, 0, 3, kAuthOpen, kEncWep, 1, 0},
        ConvertCase{"long_wep_key_atheros_keeps", [] { return wepLongKey(); }, 0, 2, kAuthOpen, kEncWep, 1, 16},
        ConvertCase{"long_wep_key_other_vendor_mode1", [] { return wepLongKey(); }, 1, 3, kAuthOpen, kEncWep, 1, 16},
        ConvertCase{"psk_of_16_kept_other_vendor", wpa2Psk, 0, 3, kAuthWpa2Psk, kEncAes, 0, 16},
        ConvertCase{"gtc_static_intel_vendor_mode", [] { return eap(kEapPeapGtc, kSourceStatic); }, 1, 1, kAuthWpa,
                    kEncTkip, -1, 0, kSourceStatic},
        ConvertCase{"gtc_static_intel_wzc", [] { return eap(kEapPeapGtc, kSourceStatic); }, 0, 1, kAuthWpa, kEncTkip,
                    -1, 0, kSourceUserInput},
        ConvertCase{"gtc_static_atheros_mode2", [] { return eap(kEapPeapGtc, kSourceStatic); }, 2, 2, kAuthWpaAuto,
                    kEncTkipAesAuto, -1, 0, kSourceUserInput},
        ConvertCase{"mschapv2_static_without_8021x_wzc",
                    [] {
                        Profile p = eap(kEapPeapMschapv2, kSourceStatic);
                        // The one field that differs from what eap() builds. The authentication
                        // stays WPA, and the static source is expected to become user input.
                        p.ext.eap.ieee8021x = 0;
                        return p;
                    },
                    0, 2, kAuthWpa, kEncTkip, -1, 0, kSourceUserInput},
        ConvertCase{"ttls_static_unknown_vendor_wzc", [] { return eap(kEapTtls, kSourceStatic); }, 0, 9, kAuthWpa,
                    kEncTkip, -1, 0, kSourceUserInput},
        ConvertCase{"unknown_vendor_other_mode", [] { return eap(kEapTtls, kSourceStatic, kAuthWpaAuto); }, 1, 9,
                    kAuthWpaAuto, kEncTkip, -1, 0, kSourceStatic},
        ConvertCase{"tls_smartcard_atheros_mode2", [] { return eap(kEapTls, kSourceSmartCard); }, 2, 2, kAuthWpaAuto,
                    kEncTkipAesAuto, -1, 0, kSourceCertificate},
        ConvertCase{"tls_smartcard_psk_not_8021x", [] { return eap(kEapTls, kSourceSmartCard, kAuthWpaPsk); }, 2, 2,
                    kAuthWpaPskAuto, kEncTkipAesAuto, -1, 0, kSourceSmartCard},
        ConvertCase{"values_outside_the_tables", [] { return eap(kEapSim, 0, 55, 77); }, 2, 2, 55, 77}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ConvertDetails, TlsUserNameClearedAndLongKeyTextWiped) {
    Profile tls = eap(kEapTls, kSourceSmartCard);
    ConvertProfile(&tls.basic, &tls.ext, 2, 2);
    EXPECT_EQ(tls.ext.eap.typeData.tls.userName[0], 0);
    Profile wep = wepLongKey();
    ConvertProfile(&wep.basic, &wep.ext, 0, 3);
    // Looks at 65 bytes although only 16 were written, so no part of the key text may stay behind
    // once its length is 0.
    EXPECT_TRUE(std::all_of(wep.ext.keys[1].key, wep.ext.keys[1].key + 65, [](char c) { return c == 0; }));
    EXPECT_EQ(wep.ext.keys[0].length, 5u);  // a key of another length stays
    // A null basic record must not crash the conversion, and it gives 0 as flags.
    ConvertProfile(nullptr, &wep.ext, 0, 3);
    EXPECT_EQ(SelectModeChkFlg(nullptr, &wep.ext), 0u);
}

// The flags come from the profile's content and not from its modeChkFlags field: the field holds
// two duplicate marks, yet the answer is the long key flag alone. The field is not written either,
// so a caller that wants the new flags stored has to assign the result.
TEST(SelectModeChkFlg, TheFlagsOfTheContentWithoutMarks) {
    Profile p = wepLongKey();
    p.basic.modeChkFlags = kChkDuplicateName | kChkDuplicateSsid;
    EXPECT_EQ(SelectModeChkFlg(&p.basic, &p.ext), uint32_t(kChkLongKey));
    Profile gtc = eap(kEapPeapGtc, kSourceStatic);
    EXPECT_EQ(SelectModeChkFlg(&gtc.basic, &gtc.ext), modeCheckFlags(gtc.basic, gtc.ext));
    EXPECT_EQ(p.basic.modeChkFlags, uint32_t(kChkDuplicateName | kChkDuplicateSsid));  // unchanged
}

class ConvertLog : public vdtest::ProgramTest {};

TEST_F(ConvertLog, EachConversionIsLogged) {
    writeIni("[convertLog]\nLogLevel=3\nFileName=convert.log\n");
    Profile p = wpa2Psk();
    ConvertProfile(&p.basic, &p.ext, 2, 2);
    const auto text = contents(logFile("convert.log"));
    EXPECT_NE(text.find("convert@"), std::string::npos) << text;
    // The line carries the profile's name with the mode and vendor that were passed, so each
    // conversion can be told apart in the log.
    EXPECT_NE(text.find(",Convert Profile(Psk) mode-2 ven-2"), std::string::npos) << text;
}

class ConvertStore : public vdtest::StoreTest {};

TEST_F(ConvertStore, EveryProfileRewrittenWithItsIdAndFreshFlags) {
    std::vector<Profile> shared{makeProfile("A", "a", kKindShared), makeProfile("B", "b", kKindShared)};
    shared[0].basic.authentication = kAuthWpa2Psk;
    shared[0].basic.encryption = kEncAes;
    // A flag that must not survive: the conversion computes the flags anew and this profile ends
    // with 0.
    shared[1].basic.modeChkFlags = 0x0800;
    ASSERT_EQ(replace(kKindShared, shared), kSuccess);
    // Keys not starting at 0001, so the renumbering shows.
    ASSERT_EQ(DeleteProfile2(0, shared[0].basic.profileId), kSuccess);
    // A was stored as 0001 and deleted, which left B under 0002. Appending A again gives it 0003,
    // so the order is now B, A.
    Profile again = shared[0];
    ASSERT_EQ(append(kKindShared, again), kSuccess);
    ASSERT_EQ(keyNames(kKindShared), (std::vector<std::string>{"0002", "0003"}));

    EXPECT_EQ(ConvertAllShareProfiles(2, 2), kSuccess);
    const auto after = records(kKindShared);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(keyNames(kKindShared), (std::vector<std::string>{"0001", "0002"}));
    // B moved from key 0002 to 0001 and kept its id. Ids belong to the record and not to the key
    // name, so whoever holds an id still finds the profile after the renumbering.
    EXPECT_EQ(after[0].profileId, shared[1].basic.profileId);
    EXPECT_EQ(after[0].authentication, uint32_t(kAuthAutoSwitch));
    EXPECT_EQ(after[0].modeChkFlags, 0u);
    EXPECT_EQ(after[1].profileId, again.basic.profileId);
    EXPECT_EQ(after[1].authentication, uint32_t(kAuthWpaPskAuto));
    EXPECT_EQ(after[1].encryption, uint32_t(kEncTkipAesAuto));
    EXPECT_EQ(after[1].modeChkFlags, uint32_t(kChkWpa));
    // The rewrite is a matter of the store alone, and the network binding hears nothing of it.
    EXPECT_TRUE(network_.calls.empty());
}

TEST_F(ConvertStore, PersonalConversionMarksDuplicatesAgain) {
    std::vector<Profile> shared{makeProfile("Office", "office", kKindShared)};
    ASSERT_EQ(replace(kKindShared, shared), kSuccess);
    std::vector<Profile> mine{makeProfile("Mine", "office", kKindPersonal)};
    ASSERT_EQ(replace(kKindPersonal, mine), kSuccess);
    // The SSID is already the same as that of the shared profile, but replace sets no mark. The
    // mark found after the conversion is therefore the conversion's own work.
    EXPECT_EQ(records(kKindPersonal)[0].modeChkFlags & kChkDuplicateSsid, 0u);
    EXPECT_EQ(ConvertAllUserProfiles(0, 1), kSuccess);
    EXPECT_EQ(records(kKindPersonal)[0].modeChkFlags & kChkDuplicateMarks, uint32_t(kChkDuplicateSsid));
    EXPECT_EQ(ConvertAllUserProfiles(0, 1), kSuccess);  // empty or not, again is fine
    EXPECT_EQ(ConvertAllShareProfiles(0, 1), kSuccess);
}

TEST_F(ConvertStore, AProfileThatFailsItsReadEndsTheConversionWithTheStoreAsItWas) {
    std::vector<Profile> shared{makeProfile("A", "a", kKindShared), makeProfile("B", "b", kKindShared)};
    // A code that mode 2 with vendor 2 changes to the auto PSK code. Had A been written back
    // before the read of B failed, the last check would see it.
    shared[0].basic.authentication = kAuthWpaPsk;
    ASSERT_EQ(replace(kKindShared, shared), kSuccess);
    // Counting passes it (it reads no security record); reading it fails and deletes it.
    ASSERT_EQ(profileKey(kKindShared, "0002").deleteValue("ExtInfo"), platform::kErrorSuccess);
    // The read's failure is a warning; the record read that far has no id, so its
    // security record is not found.
    EXPECT_EQ(ConvertAllShareProfiles(2, 2), kErrSecurityRecord);
    EXPECT_TRUE(logged("2-49-3 warnning.ret=d0020003."));
    EXPECT_TRUE(logged("2-49-4 error.ret=d0080008."));
    EXPECT_TRUE(logged("1-50-2 Shared Profiles convert error."));
    const auto after = records(kKindShared);
    ASSERT_EQ(after.size(), 1u) << "the broken profile was deleted by its read";
    EXPECT_EQ(after[0].authentication, uint32_t(kAuthWpaPsk)) << "not converted";
}

class ExtProfile : public vdtest::LibraryTest {
protected:
    // Returns void because ASSERT_EQ leaves the function with a plain return. A failure therefore
    // ends this helper but not the test that called it. The name serves as the SSID too, so
    // different names avoid duplicates of both.
    void add(uint32_t kind, const char* name, uint32_t flags) {
        Profile p = makeProfile(name, name, kind);
        p.basic.modeChkFlags = flags;
        ASSERT_EQ(SetAllProfileInfo2(0, 1, 1, kind, &p.basic, &p.ext), kSuccess);
    }
};

TEST_F(ExtProfile, AnyStoredProfileTheModeCannotCarry) {
    ASSERT_TRUE(start());
    // Neither Mine (kChkWpa) nor Ours (kChkWpa2) meets this mask, so the answer stays 0 until Leap
    // is added.
    script().invalidMask = kChkVendorEap;
    EXPECT_EQ(IsExtProfile(0, 0, 1, 1), 0u);  // no profiles at all
    add(kKindPersonal, "Mine", kChkWpa);
    add(kKindShared, "Ours", kChkWpa2);
    EXPECT_EQ(IsExtProfile(0, 0, 1, 1), 0u);
    add(kKindShared, "Leap", kChkVendorEap);
    EXPECT_EQ(IsExtProfile(0, 0, 1, 1), 1u);
    script().invalidMask = kChkWpa;
    // Mine is the only personal profile and meets the new mask. A search that starts with the
    // personal store and stops at its first hit therefore asks the stub once, not three times.
    const uint32_t calls = script().invalidCalls;
    EXPECT_EQ(IsExtProfile(0, 0, 1, 1), 1u);
    EXPECT_EQ(script().invalidCalls, calls + 1);  // the personal store answered first
}

TEST_F(ExtProfile, WithoutTheEntryPointNoProfileIsUnusable) {
    ASSERT_TRUE(start(Stub::Bare));
    // The same flags that gave 1 in the test before. Without IsInvalidProfile2 there is nobody to
    // ask, and the answer has to be 0 rather than a failure.
    add(kKindShared, "Leap", kChkVendorEap);
    EXPECT_EQ(IsExtProfile(0, 0, 1, 1), 0u);
}

}  // namespace
