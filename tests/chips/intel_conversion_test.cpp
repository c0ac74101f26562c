// The Intel back-end's pure rules: a profile as the maker's store keeps it, and the maker's
// answers as this system's records say them.
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "chips/intel/conversion.h"
#include "platform/text/text.h"

namespace {

using intel::INTEL_WLAN_PROFILE;
using vdchip01::CcxOptions;
using vdchip01::ConvertProfile;

// Gathers the three inputs of ConvertProfile so that a row can change any of them through one
// reference. b and e start zeroed, so a row states just what differs from an empty profile. Those
// zeros are input too: with defaultKey left alone, the key in slot 0 is the one that counts.
struct Profile {
    BASICPROFILE_INFO b{};
    EAP_INFO e{};
    // Rows that leave this alone expect an options value without the bits 0x100 and 0x200.
    CcxOptions ccx;
};

// Slots count from 0. The length excludes the closing NUL and matters as much as the characters,
// because the expected format and encryption change with it: 5 or 13 characters, 10 or 26 hex
// digits, 64 digits for a pre-shared key.
void key(EAP_INFO& e, int slot, const char* text) {
    e.keys[slot].length = uint32_t(std::strlen(text));
    platform::copyToField(e.keys[slot].key, text);
}

// Marks an identity by its first hash byte alone, which is enough for a check to tell a client
// certificate from a root. The length is given apart from the hash so that a row can pair a real
// hash with 0 or with an absurd length.
void cert(CERT_ID& id, uint8_t first, uint32_t length) {
    id.hash[0] = first;
    id.length = length;
}

// strnlen stops at the end of the field, so a field without a NUL gives all its characters instead
// of reading on into the next member. A comparison with one character less than the field size
// therefore also proves that the terminator is there.
std::string text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }
// The argument must be the array itself. With a pointer, sizeof would give the pointer's size and
// the text would be cut there.
#define TEXT(field) text(field, sizeof field)

// One row of the table: make changes the base profile before the conversion, and check looks at
// the converted result.
struct ConversionCase {
    const char* name;
    std::function<void(Profile&)> make;
    std::function<void(const INTEL_WLAN_PROFILE&)> check;
};

class Conversion : public testing::TestWithParam<ConversionCase> {};

// The base values are set before make runs, so a row can override them; the conversion then runs
// once and the shared expectations come before the row's own.
TEST_P(Conversion, WritesTheFields) {
    Profile in;
    platform::copyToField(in.b.name, "Office");
    platform::copyToField(in.b.ssid, "Harbour");
    // Rows that set no encryption, several of the EAP ones among them, run with this value.
    in.b.encryption = vdlan::kEncNone;
    GetParam().make(in);
    INTEL_WLAN_PROFILE p{};
    // The fill replaces the zeros of the initializer, so that a field written as 0 can be told
    // from one not written. In Wep5Characters, textKeyLengths[2] is 0 because it was written,
    // while hexKeyLengths[0] still holds the fill.
    std::memset(&p, 0xEE, sizeof p);  // what SetDefaults left stays where nothing is written
    // Name and SSID are the two exceptions to the fill: they start as empty strings.
    p.name[0] = p.ssid[0] = 0;
    ConvertProfile(in.b, in.e, in.ccx, p);
    // These three hold for all rows, so make must leave the name and the SSID alone. EXPECT lets
    // the row's own check run even when one of them fails.
    EXPECT_EQ(TEXT(p.name), "Office");
    EXPECT_EQ(TEXT(p.ssid), "Harbour");
    EXPECT_EQ(p.enabled, 1u);
    GetParam().check(p);
}

// Four fill bytes read as one uint32_t, the same in either byte order. It must change together
// with the memset in WritesTheFields and with the checks that compare a single byte with 0xEE.
constexpr uint32_t kUntouched = 0xEEEEEEEE;

// Each row becomes a test of its own, named by the function at the end of this call. GoogleTest
// needs those names to be unique and made of letters, digits and underscores, so a row's name can
// hold no spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(
    Profiles, Conversion,
    testing::Values(ConversionCase{"Open", [](Profile&) {},
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       // The baseline for the rows below, as make changes nothing
                                       // here.
                                       EXPECT_EQ(p.networkMode, 1u);
                                       EXPECT_EQ(p.authentication, 1u);
                                       EXPECT_EQ(p.encryption, 1u);
                                       // Options is written as 0 rather than left at the fill,
                                       // even with no Cisco options and no EAP.
                                       EXPECT_EQ(p.options, 0u);
                                       EXPECT_EQ(p.autoConnect, 1u);
                                       EXPECT_EQ(p.defaultKeyLength, kUntouched);  // no key for an open network
                                       EXPECT_EQ(p.ieee8021x, kUntouched);
                                   }},
                    ConversionCase{"ManualAdhoc",
                                   [](Profile& x) {
                                       // Two independent switches: adhoc moves the network mode
                                       // from 1 to 2, and manual is inverted on its way out, so
                                       // manual 1 gives autoConnect 0 where Open's manual 0 gave
                                       // 1.
                                       x.b.adhoc = 1;
                                       x.b.manual = 1;
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       EXPECT_EQ(p.networkMode, 2u);
                                       EXPECT_EQ(p.autoConnect, 0u);
                                   }},
                    ConversionCase{"Wep5Characters",
                                   [](Profile& x) {
                                       x.b.encryption = vdlan::kEncWep;
                                       // Default keys count from 0 here and from 1 in the maker's
                                       // profile, so 1 becomes 2. Two different keys are filled in
                                       // to show that the default text comes from slot 1 and not
                                       // from the first slot.
                                       x.e.defaultKey = 1;
                                       key(x.e, 0, "alpha");
                                       key(x.e, 1, "drift");
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       EXPECT_EQ(p.encryption, 2u);
                                       EXPECT_EQ(p.defaultKey, 2u);
                                       EXPECT_EQ(TEXT(p.defaultKeyText), "drift");
                                       EXPECT_EQ(p.defaultKeyLength, 5u);
                                       // Format 1 means the keys are characters, 0 that they are
                                       // hex digits. Five characters are a complete short WEP key;
                                       // as hex digits it would take ten.
                                       EXPECT_EQ(p.wepFormat, 1u);
                                       EXPECT_EQ(TEXT(p.textKeys[0]), "alpha");
                                       EXPECT_EQ(TEXT(p.textKeys[1]), "drift");
                                       EXPECT_EQ(p.textKeyLengths[1], 5u);
                                       // An empty slot still gets its length written, as 0. The
                                       // hex lengths keep the fill because just the array set of
                                       // the chosen format is written.
                                       EXPECT_EQ(p.textKeyLengths[2], 0u);
                                       EXPECT_EQ(p.hexKeyLengths[0], kUntouched);
                                   }},
                    ConversionCase{"Wep13Characters",
                                   [](Profile& x) {
                                       x.b.encryption = vdlan::kEncWep;
                                       // Shared authentication turns the 1 of an open network into
                                       // 2, independently of the cipher.
                                       x.b.authentication = vdlan::kAuthShared;
                                       key(x.e, 0, "Lantern-Key13");
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       EXPECT_EQ(p.authentication, 2u);
                                       // Encryption follows the key length: 13 characters give 3
                                       // where 5 characters gave 2.
                                       EXPECT_EQ(p.encryption, 3u);
                                       EXPECT_EQ(p.wepFormat, 1u);
                                       EXPECT_EQ(TEXT(p.textKeys[0]), "Lantern-Key13");
                                   }},
                    ConversionCase{"Wep10Digits",
                                   [](Profile& x) {
                                       x.b.encryption = vdlan::kEncWep;
                                       // Ten digits spell the same five bytes as a five-character
                                       // key, so encryption stays 2. What changes is the format,
                                       // 0, and with it the array set that receives the key.
                                       key(x.e, 0, "0123456789");
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       EXPECT_EQ(p.encryption, 2u);
                                       EXPECT_EQ(p.wepFormat, 0u);
                                       EXPECT_EQ(TEXT(p.hexKeys[0]), "0123456789");
                                       EXPECT_EQ(p.hexKeyLengths[0], 10u);
                                       EXPECT_EQ(p.textKeyLengths[0], kUntouched);
                                   }},
                    ConversionCase{"Wep26Digits",
                                   [](Profile& x) {
                                       x.b.encryption = vdlan::kEncWep;
                                       // Slot 3 alone holds a key, so the length that settles
                                       // encryption and format has to be found away from the empty
                                       // slot 0. The 26 digits give encryption 3, and default slot
                                       // 3 becomes 4.
                                       x.e.defaultKey = 3;
                                       key(x.e, 3, "0123456789abcdef0123456789");
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       EXPECT_EQ(p.encryption, 3u);
                                       EXPECT_EQ(p.defaultKey, 4u);
                                       EXPECT_EQ(p.wepFormat, 0u);
                                       EXPECT_EQ(TEXT(p.hexKeys[3]), "0123456789abcdef0123456789");
                                       EXPECT_EQ(p.hexKeyLengths[3], 26u);
                                   }},
                    ConversionCase{"WepKeyOfAnotherLengthWritesNoKeys",
                                   [](Profile& x) {
                                       x.b.encryption = vdlan::kEncWep;
                                       // Sixteen characters match none of 5, 13, 10 or 26.
                                       // Encryption then takes the short-key value 2, and the
                                       // untouched format shows that the step which writes keys
                                       // was skipped.
                                       key(x.e, 0, "0123456789abcdef");
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       EXPECT_EQ(p.encryption, 2u);
                                       EXPECT_EQ(p.wepFormat, kUntouched);
                                   }},
                    ConversionCase{"CkipLongKey",
                                   [](Profile& x) {
                                       x.b.encryption = vdlan::kEncCkip;
                                       // The same 13 characters gave 3 under WEP; under CKIP they
                                       // give 5. MapConnectionState, tested further down, takes 4
                                       // and 5 as CKIP.
                                       key(x.e, 0, "Lantern-Key13");
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) { EXPECT_EQ(p.encryption, 5u); }},
                    ConversionCase{"WpaPskPassphrase",
                                   [](Profile& x) {
                                       x.b.authentication = vdlan::kAuthWpaPsk;
                                       x.b.encryption = vdlan::kEncTkip;
                                       // The pre-shared key rows set this flag but no EAP type.
                                       // The flag is carried over as 1, yet it does not start the
                                       // EAP part by itself: eapType stays at the fill.
                                       x.e.eap.ieee8021x = 1;
                                       key(x.e, 0, "quayside-passphrase");
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       EXPECT_EQ(p.authentication, 4u);
                                       EXPECT_EQ(p.encryption, 6u);
                                       EXPECT_EQ(p.ieee8021x, 1u);
                                       // The key has 19 characters, too short for 64 hex digits,
                                       // so it is written as a passphrase. It goes to fields of
                                       // its own, which is why defaultKeyLength, a WEP field, is
                                       // expected untouched.
                                       EXPECT_EQ(p.pskFormat, 1u);
                                       EXPECT_EQ(TEXT(p.passphrase), "quayside-passphrase");
                                       EXPECT_EQ(p.passphraseLength, 19u);
                                       EXPECT_EQ(p.eapType, kUntouched);
                                       EXPECT_EQ(p.defaultKeyLength, kUntouched);
                                   }},
                    ConversionCase{"Wpa2Psk64HexDigits",
                                   [](Profile& x) {
                                       x.b.authentication = vdlan::kAuthWpa2Psk;
                                       x.b.encryption = vdlan::kEncAes;
                                       x.e.eap.ieee8021x = 1;
                                       // The temporary string lives until the call ends, which is
                                       // long enough because key() copies the characters. A WPA
                                       // passphrase has at most 63 characters, so 64 digits can be
                                       // read as the 256-bit key itself.
                                       key(x.e, 0, std::string(64, 'a').c_str());
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       EXPECT_EQ(p.authentication, 6u);
                                       EXPECT_EQ(p.encryption, 7u);
                                       EXPECT_EQ(p.pskFormat, 0u);
                                       EXPECT_EQ(TEXT(p.pskHex), std::string(64, 'a'));
                                       EXPECT_EQ(p.pskHexLength, 64u);
                                       // Just one of the two forms is written: with the digits in
                                       // pskHex, the passphrase fields keep what they had.
                                       EXPECT_EQ(p.passphraseLength, kUntouched);
                                   }},
                    ConversionCase{"WpaPskAutomatic",
                                   [](Profile& x) {
                                       x.b.authentication = vdlan::kAuthWpaPskAuto;
                                       x.b.encryption = vdlan::kEncTkipAesAuto;
                                       x.e.eap.ieee8021x = 1;
                                       key(x.e, 0, "automatic-pass");
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       // The automatic mode gives authentication 1, the same
                                       // number as an open network, so authentication alone does
                                       // not tell the two apart. The automatic cipher likewise
                                       // shares 6 with TKIP.
                                       EXPECT_EQ(p.authentication, 1u);
                                       EXPECT_EQ(p.encryption, 6u);
                                       EXPECT_EQ(p.pskFormat, 1u);
                                   }},
                    ConversionCase{"EapTlsClientCertificate",
                                   [](Profile& x) {
                                       x.b.authentication = vdlan::kAuthWpa2;
                                       x.b.encryption = vdlan::kEncAes;
                                       x.e.eap.ieee8021x = 1;
                                       x.e.eap.eapType = vdlan::kEapTls;
                                       auto& t = x.e.eap.typeData.tls;
                                       // Source 2 gives mode 0 and prompt 0, and it lets the
                                       // client certificate be copied; the next row shows source 1
                                       // holding it back.
                                       t.source = 2;
                                       // A hash without a length: the zero must not stop the copy,
                                       // and the expected 20 is the size of a SHA-1 hash.
                                       cert(t.client.id, 0xC1, 0);
                                       cert(t.root.id, 0xA1, 20);
                                       platform::copyToField(t.userName, "alice");
                                       platform::copyToField(t.server, "radius.example");
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       EXPECT_EQ(p.authentication, 5u);
                                       EXPECT_EQ(p.eapType, 3u);
                                       // EAP-TLS with a root certificate expects server
                                       // validation; the LEAP and SIM rows expect 0 here.
                                       EXPECT_EQ(p.validateServer, 1u);
                                       EXPECT_EQ(p.innerAuthentication, 1u);
                                       EXPECT_EQ(p.credentialMode, 0u);
                                       EXPECT_EQ(p.credentialPrompt, 0u);
                                       EXPECT_EQ(p.clientCertificate[0], 0xC1);
                                       EXPECT_EQ(p.clientCertificateLength, 20u);  // 0 counts as 20
                                       EXPECT_EQ(p.rootCertificate[0], 0xA1);
                                       EXPECT_EQ(p.rootCertificateLength, 20u);
                                       EXPECT_EQ(TEXT(p.userName), "alice");
                                       EXPECT_EQ(TEXT(p.server), "radius.example");
                                       // TLS carries no second method inside it, so the inner type
                                       // is not written at all. The LEAP row differs: it expects a
                                       // written 0.
                                       EXPECT_EQ(p.innerType, kUntouched);
                                   }},
                    ConversionCase{"EapTlsSmartCardLeavesTheClientCertificate",
                                   [](Profile& x) {
                                       x.e.eap.ieee8021x = 1;
                                       // Authentication and encryption keep their base values
                                       // here, so the row also shows that the EAP part depends on
                                       // the flag and the type in e, not on a WPA mode in b.
                                       x.e.eap.eapType = vdlan::kEapTls;
                                       x.e.eap.typeData.tls.source = 1;
                                       // The identity is complete on purpose. Its untouched length
                                       // then proves that source 1 stops the copy, and not the
                                       // lack of something to copy.
                                       cert(x.e.eap.typeData.tls.client.id, 0xC1, 20);
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       EXPECT_EQ(p.credentialMode, 1u);
                                       EXPECT_EQ(p.credentialPrompt, 3u);
                                       EXPECT_EQ(p.clientCertificateLength, kUntouched);
                                       EXPECT_EQ(p.rootCertificateLength, kUntouched);  // a zero root: none copied
                                   }},
                    ConversionCase{"PeapMschapv2",
                                   [](Profile& x) {
                                       x.b.authentication = vdlan::kAuthWpa2;
                                       x.e.eap.ieee8021x = 1;
                                       x.e.eap.eapType = vdlan::kEapPeapMschapv2;
                                       auto& m = x.e.eap.typeData.peapMschapv2;
                                       // Source 5 gives mode 0 and prompt 0, the same pair as
                                       // source 2 in the TLS row, so the source cannot be
                                       // recovered from these two fields alone.
                                       m.source = 5;
                                       platform::copyToField(m.userName, "alice");
                                       platform::copyToField(m.password, "corp-pass");
                                       platform::copyToField(m.domain, "CORP");
                                       platform::copyToField(m.secondText, "outer");
                                       platform::copyToField(m.server, "radius");
                                       cert(m.root.id, 0xA2, 20);
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       // The PEAP rows share type 5 and are told apart by the
                                       // inner type: 4 for MSCHAPv2, 7 for TLS, 6 for GTC.
                                       EXPECT_EQ(p.eapType, 5u);
                                       EXPECT_EQ(p.innerType, 4u);
                                       EXPECT_EQ(p.credentialMode, 0u);
                                       EXPECT_EQ(p.credentialPrompt, 0u);
                                       EXPECT_EQ(TEXT(p.userName), "alice");
                                       EXPECT_EQ(TEXT(p.password), "corp-pass");
                                       // Counted without the NUL: "corp-pass" has 9 characters.
                                       EXPECT_EQ(p.passwordLength, 9u);
                                       EXPECT_EQ(TEXT(p.domain), "CORP");
                                       EXPECT_EQ(TEXT(p.secondText), "outer");
                                       EXPECT_EQ(TEXT(p.server), "radius");
                                       EXPECT_EQ(p.rootCertificate[0], 0xA2);
                                   }},
                    ConversionCase{"PeapTlsWithClientCertificate",
                                   [](Profile& x) {
                                       x.e.eap.ieee8021x = 1;
                                       x.e.eap.eapType = vdlan::kEapPeapTls;
                                       auto& t = x.e.eap.typeData.peapTls;
                                       t.source = 2;
                                       // In this type the client member is the identity itself,
                                       // while the tls type keeps it one level down in client.id.
                                       cert(t.client, 0xC3, 20);
                                       cert(t.root.id, 0xA3, 20);
                                       platform::copyToField(t.userName, "bob");
                                       platform::copyToField(t.secondText, "inner");
                                       platform::copyToField(t.server, "srv");
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       EXPECT_EQ(p.eapType, 5u);
                                       EXPECT_EQ(p.innerType, 7u);
                                       // The markers 0xC3 and 0xA3 differ so that a swap of client
                                       // and root certificate would fail here.
                                       EXPECT_EQ(p.clientCertificate[0], 0xC3);
                                       EXPECT_EQ(p.rootCertificate[0], 0xA3);
                                       EXPECT_EQ(TEXT(p.userName), "bob");
                                       EXPECT_EQ(TEXT(p.secondText), "inner");
                                       EXPECT_EQ(TEXT(p.server), "srv");
                                   }},
                    ConversionCase{"TtlsWithSingleSignOn",
                                   [](Profile& x) {
                                       x.e.eap.ieee8021x = 1;
                                       x.e.eap.eapType = vdlan::kEapTtls;
                                       // Source 3 is the one that gives mode 2, with prompt 0.
                                       x.e.eap.typeData.ttls.source = 3;
                                       platform::copyToField(x.e.eap.typeData.ttls.password, "pw");
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       EXPECT_EQ(p.eapType, 4u);
                                       // The same inner number as PEAP with MSCHAPv2; the outer
                                       // type, 4 against 5, separates them.
                                       EXPECT_EQ(p.innerType, 4u);
                                       EXPECT_EQ(p.credentialMode, 2u);
                                       EXPECT_EQ(p.credentialPrompt, 0u);
                                       EXPECT_EQ(p.passwordLength, 2u);
                                   }},
                    ConversionCase{"LeapWithCiscoOptions",
                                   [](Profile& x) {
                                       x.e.eap.ieee8021x = 1;
                                       x.e.eap.eapType = vdlan::kEapLeap;
                                       // Source 4 gives mode 1. The prompt is 0 here with
                                       // typeOption left at 0, while PeapGtcPromptsByTypeOption
                                       // uses the same source with typeOption 2 and gets 1.
                                       x.e.eap.typeData.leap.source = 4;
                                       platform::copyToField(x.e.eap.typeData.leap.userName, "carol");
                                       // The values fill the members in order. The first switches
                                       // the set on, and the third adds 0x200 to the common 0x7F:
                                       // 0x7F + 0x200 = 0x27F.
                                       x.ccx = {1, 0, 1};
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       EXPECT_EQ(p.eapType, 2u);
                                       EXPECT_EQ(p.innerType, 0u);
                                       EXPECT_EQ(p.validateServer, 0u);
                                       EXPECT_EQ(p.credentialMode, 1u);
                                       EXPECT_EQ(p.credentialPrompt, 0u);
                                       EXPECT_EQ(TEXT(p.userName), "carol");
                                       EXPECT_EQ(p.options, 0x27Fu);
                                   }},
                    ConversionCase{"LeapTypeOptionWithCiscoOptions",
                                   [](Profile& x) {
                                       x.e.eap.ieee8021x = 1;
                                       x.e.eap.eapType = vdlan::kEapLeap;
                                       // The one difference from the row above: for LEAP,
                                       // typeOption 1 adds 0x80, so 0x27F becomes 0x2FF.
                                       x.e.eap.typeData.leap.typeOption = 1;
                                       x.ccx = {1, 0, 1};
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) { EXPECT_EQ(p.options, 0x2FFu); }},
                    ConversionCase{"CiscoOptionsOnAnOpenProfile",
                                   [](Profile& x) {
                                       // The second member adds 0x100, giving 0x7F + 0x100 =
                                       // 0x17F. No EAP is set, so these options do not depend on
                                       // it.
                                       x.ccx = {1, 1, 0};
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) { EXPECT_EQ(p.options, 0x17Fu); }},
                    ConversionCase{"CiscoOptionsOffIgnoreTheOthers",
                                   [](Profile& x) {
                                       // With the first member at 0 the other two count for
                                       // nothing; neither 0x100 nor 0x200 may appear.
                                       x.ccx = {0, 1, 1};
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) { EXPECT_EQ(p.options, 0u); }},
                    ConversionCase{"EapFastWithPac",
                                   [](Profile& x) {
                                       x.e.eap.ieee8021x = 1;
                                       x.e.eap.eapType = vdlan::kEapFast;
                                       auto& f = x.e.eap.typeData.fast;
                                       f.source = 5;
                                       f.pacLess = 1;
                                       // Each byte holds its index plus one, so a single byte
                                       // proves its position: pacAid[17] must be 18.
                                       for (uint8_t i = 0; i < 64; ++i) f.pac.aid[i] = uint8_t(i + 1);
                                       // The length is passed on as it is and does not limit the
                                       // copy: byte 17 is expected in the result although the
                                       // length says 16.
                                       f.pac.aidLength = 16;
                                       platform::copyToField(f.pac.text1, "authority");
                                       platform::copyToField(f.pac.text2, "server");
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       EXPECT_EQ(p.eapType, 7u);
                                       // No Cisco options are set, yet the common 0x7F appears:
                                       // EAP-FAST brings it along by itself, as PEAP with GTC does
                                       // below.
                                       EXPECT_EQ(p.options, 0x7Fu);
                                       EXPECT_EQ(p.pacAid[0], 1);
                                       EXPECT_EQ(p.pacAid[17], 18);
                                       EXPECT_EQ(p.pacAidLength, 16u);
                                       EXPECT_EQ(p.pacLess, 1u);
                                       EXPECT_EQ(TEXT(p.pacText1), "authority");
                                       EXPECT_EQ(TEXT(p.pacText2), "server");
                                       EXPECT_EQ(p.reserved8[0], 0xEE);  // the A-ID stays inside its field
                                   }},
                    ConversionCase{"EapFastWithoutPacTypeOption",
                                   [](Profile& x) {
                                       x.e.eap.ieee8021x = 1;
                                       x.e.eap.eapType = vdlan::kEapFast;
                                       // For EAP-FAST, as for LEAP, typeOption 1 adds 0x80: 0x7F
                                       // becomes 0xFF.
                                       x.e.eap.typeData.fast.typeOption = 1;
                                       // aidLength stays 0, and that is what marks the PAC as
                                       // absent. The text is filled in all the same, to show that
                                       // it does not count without an A-ID.
                                       platform::copyToField(x.e.eap.typeData.fast.pac.text1, "stale");
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       EXPECT_EQ(p.options, 0xFFu);
                                       EXPECT_EQ(p.pacAidLength, 0u);
                                       // The cast is needed because char may be signed: 0xEE would
                                       // then read as -18 and fail to match.
                                       EXPECT_EQ(uint8_t(p.pacText1[0]), 0xEE);  // no PAC: its texts are not written
                                   }},
                    ConversionCase{"PeapGtcPromptsByTypeOption",
                                   [](Profile& x) {
                                       x.e.eap.ieee8021x = 1;
                                       x.e.eap.eapType = vdlan::kEapPeapGtc;
                                       auto& g = x.e.eap.typeData.peapGtc;
                                       g.source = 4;
                                       // With GTC the option steers the prompt, where 2 gives 1.
                                       // It leaves the options value alone, which stays at 0x7F
                                       // without the 0x80 that typeOption 1 adds for LEAP and
                                       // EAP-FAST.
                                       g.typeOption = 2;
                                       platform::copyToField(g.userName, "dave");
                                       platform::copyToField(g.password, "token");
                                       platform::copyToField(g.domain, "D");
                                       platform::copyToField(g.server, "gtc");
                                       cert(g.root.id, 0xA7, 20);
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       EXPECT_EQ(p.eapType, 5u);
                                       EXPECT_EQ(p.innerType, 6u);
                                       EXPECT_EQ(p.credentialMode, 1u);
                                       EXPECT_EQ(p.credentialPrompt, 1u);
                                       EXPECT_EQ(TEXT(p.userName), "dave");
                                       EXPECT_EQ(p.passwordLength, 5u);
                                       EXPECT_EQ(TEXT(p.server), "gtc");
                                       EXPECT_EQ(p.rootCertificate[0], 0xA7);
                                       EXPECT_EQ(p.options, 0x7Fu);
                                   }},
                    ConversionCase{"EapSim",
                                   [](Profile& x) {
                                       x.e.eap.ieee8021x = 1;
                                       // SIM authentication draws its secret from the card, so no
                                       // type data is filled in. validateServer is still written,
                                       // as 0, while the credential mode keeps the fill.
                                       x.e.eap.eapType = vdlan::kEapSim;
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       EXPECT_EQ(p.eapType, 6u);
                                       EXPECT_EQ(p.validateServer, 0u);
                                       EXPECT_EQ(p.credentialMode, kUntouched);
                                   }},
                    ConversionCase{"UnknownCredentialSourcePassesThrough",
                                   [](Profile& x) {
                                       x.e.eap.ieee8021x = 1;
                                       x.e.eap.eapType = vdlan::kEapPeapMschapv2;
                                       // The other rows use sources 1 to 5. A number outside them
                                       // is not replaced by a default but lands unchanged in both
                                       // the mode and the prompt.
                                       x.e.eap.typeData.peapMschapv2.source = 9;
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       EXPECT_EQ(p.credentialMode, 9u);
                                       EXPECT_EQ(p.credentialPrompt, 9u);
                                   }},
                    ConversionCase{"OverlongTextsAreCutToTheirFields",
                                   [](Profile& x) {
                                       x.e.eap.ieee8021x = 1;
                                       x.e.eap.eapType = vdlan::kEapTls;
                                       auto& t = x.e.eap.typeData.tls;
                                       // With no terminator in the source, the copy has to be
                                       // bounded by the size of the source field as well as by
                                       // that of the target.
                                       std::memset(t.userName, 'u', sizeof t.userName);  // no NUL inside the field
                                       // The last byte keeps its zero, so this one is a terminated
                                       // text that is merely long, unlike the user name above.
                                       std::memset(t.server, 's', sizeof t.server - 1);
                                       cert(t.root.id, 0xA1, 0xFFFFFFFF);  // a length beyond the identity
                                   },
                                   [](const INTEL_WLAN_PROFILE& p) {
                                       // One character less than the field, as the last place
                                       // belongs to the NUL. If it were missing, text() would
                                       // return the whole field and the comparison would fail.
                                       EXPECT_EQ(TEXT(p.userName), std::string(sizeof p.userName - 1, 'u'));
                                       EXPECT_EQ(TEXT(p.server), std::string(sizeof p.server - 1, 's'));
                                       EXPECT_EQ(p.rootCertificate[32], 0xEE);  // 32 hash bytes at most
                                   }}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

// ---- the connection state

struct StateCase {
    const char* name;
    // The values as the maker reports them for the profile in use. In the rows below, status 1
    // stands for a connection and 0 for none.
    uint32_t encryption, authentication, ieee8021x, status;
    const char* address;  // null: none known
    // What CONNECTION_DETAILS should hold afterwards, in this system's own numbering; the same
    // number can mean different things on the two sides, as with encryption 6.
    uint32_t wantEncryption, wantAuthentication, wantState;
};

class State : public testing::TestWithParam<StateCase> {};

// Builds the maker's two structures from the row, maps them once and compares the three results.
// Everything not named in the row stays zero.
TEST_P(State, MapsTheProfileInUse) {
    const StateCase& c = GetParam();
    intel::MUROC_CURRENT_PROFILE profile{};
    profile.encryption = c.encryption;
    profile.authentication = c.authentication;
    profile.ieee8021x = c.ieee8021x;
    intel::MUROC_ADAPTER_INFORMATION info{};
    // With no address in the row, info stays zeroed, so both the flag and the text say that none
    // is known.
    if (c.address) {
        info.addressKnown = 1;
        platform::copyToField(info.address, c.address);
    }
    CONNECTION_DETAILS d{};
    vdchip01::MapConnectionState(profile, c.status, info, d);
    EXPECT_EQ(d.encryption, c.wantEncryption);
    EXPECT_EQ(d.authMode, c.wantAuthentication);
    EXPECT_EQ(d.securityState, c.wantState);
}

// All bits set: the answer for an encryption or authentication number the mapping does not know.
constexpr uint32_t kNone = 0xFFFFFFFF;

// Security state is 1 for the open network and 2 for WEP, CKIP and unknown encryption. WPA gives 3
// or 4: a pre-shared key reaches 4 when status is 1 and there is a usable address. An address in
// 169.254, which a host assigns itself when no server answers, leaves it at 3, as do no address
// and no connection. The 802.1X rows stay at 3, even Wpa8021x with an ordinary address.
// WpaOtherMode shows authentication 7 mapped to 3, the same as 3 itself.
INSTANTIATE_TEST_SUITE_P(Profiles, State,
                         testing::Values(StateCase{"OpenNetwork", 1, 1, 0, 1, "192.168.1.2", 1, 0, 1},
                                         StateCase{"Wep64", 2, 2, 0, 1, nullptr, 0, 1, 2},
                                         StateCase{"Wep128", 3, 1, 0, 1, nullptr, 0, 0, 2},
                                         StateCase{"Ckip", 4, 1, 0, 1, nullptr, 9, 0, 2},
                                         StateCase{"Ckip128", 5, 1, 0, 1, nullptr, 9, 0, 2},
                                         StateCase{"WpaPskWithAddress", 6, 4, 0, 1, "192.168.1.2", 4, 4, 4},
                                         StateCase{"WpaPskWithPrivateAddress", 6, 4, 0, 1, "169.254.1.2", 4, 4, 3},
                                         StateCase{"Wpa2PskNotConnected", 7, 6, 0, 0, "192.168.1.2", 6, 7, 3},
                                         StateCase{"Wpa2PskWithoutAddress", 7, 6, 0, 1, nullptr, 6, 7, 3},
                                         StateCase{"Wpa8021x", 6, 3, 1, 1, "192.168.1.2", 4, 3, 3},
                                         StateCase{"WpaOtherMode", 6, 7, 1, 1, nullptr, 4, 3, 3},
                                         StateCase{"Wpa2", 7, 5, 1, 1, nullptr, 6, 6, 3},
                                         StateCase{"UnknownValues", 9, 9, 0, 1, nullptr, kNone, kNone, 2}),
                         [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

// ---- signal, rates, bands, 5 GHz

TEST(IntelMapping, SignalLevelsInPerCent) {
    // Levels 3 to 7 climb in steps of 20, that is (level - 2) * 20, so 5 gives 60. The neighbours
    // on both sides, 2 and 8, give 10, so a level above the range does not count as a full signal.
    const std::pair<uint32_t, int32_t> cases[] = {{3, 20}, {4, 40}, {5, 60}, {6, 80}, {7, 100}, {2, 10}, {8, 10}};
    for (const auto& [level, percent] : cases) EXPECT_EQ(vdchip01::SignalQuality(level), percent) << level;
}

TEST(IntelMapping, RatesBitByBitWithoutBit8) {
    CONNECTION_DETAILS d{};
    // 0x1FFF sets bits 0 to 12, thirteen in all, but twelve rates come out because bit 8 has none.
    // Bits 0 to 7 give 1000 to 18000 and bits 9 to 12 give 24000 to 54000, in kbit/s.
    vdchip01::FillRates(0x1FFF, d);
    const uint32_t want[] = {1000, 2000, 5500, 6000, 9000, 11000, 12000, 18000, 24000, 36000, 48000, 54000};
    // ASSERT rather than EXPECT: with a wrong count the loop below would compare entries that were
    // not filled.
    ASSERT_EQ(d.rateCount, std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(d.rates[i], want[i]) << i;

    CONNECTION_DETAILS b{};
    // 0x127 is 0x100 + 0x20 + 0x07. The rates are packed without gaps, so 11000, which belongs to
    // bit 5, lands at index 3.
    vdchip01::FillRates(0x127, b);  // 1, 2, 5.5, 11 and bit 8
    EXPECT_EQ(b.rateCount, 4u);
    EXPECT_EQ(b.rates[3], 11000u);
}

TEST(IntelMapping, BandsAndRadioModes) {
    // A radio mode is a set of flags, one per hex digit, while a band is a single number: band 1
    // has the lowest flag, band 5 the upper two, band 8 all three.
    EXPECT_EQ(vdchip01::RadioModeOfBand(1), 0x001u);
    EXPECT_EQ(vdchip01::RadioModeOfBand(5), 0x110u);
    EXPECT_EQ(vdchip01::RadioModeOfBand(8), 0x111u);
    // A band outside the known ones gets all flags, the same as band 8.
    EXPECT_EQ(vdchip01::RadioModeOfBand(3), 0x111u);
    EXPECT_EQ(vdchip01::BandOfRadioMode(0x111), 8u);
    EXPECT_EQ(vdchip01::BandOfRadioMode(0x001), 1u);
    // The way back loses detail: 0x011 gives band 1, and band 1 gives 0x001, so a mode does not
    // always survive the round trip.
    EXPECT_EQ(vdchip01::BandOfRadioMode(0x011), 1u);
    EXPECT_EQ(vdchip01::BandOfRadioMode(0x110), 5u);
}

TEST(IntelMapping, FiveGhzByRevision) {
    // Three answers are possible, 0, 1 and 2. The last pair shows that the low byte alone decides:
    // 0x10A has the low byte 0x0A, which is 10, and so gets the same answer as revision 10.
    const std::pair<uint16_t, uint32_t> cases[] = {{10, 0}, {15, 0}, {12, 1}, {18, 1}, {2, 2}, {0x10A, 0}};
    for (const auto& [revision, answer] : cases) EXPECT_EQ(vdchip01::FiveGhzAnswer(revision), answer) << revision;
}

TEST(IntelMapping, StatusTexts) {
    // The texts are compared to the letter, with their punctuation, so a change of wording has to
    // be made here as well.
    EXPECT_EQ(vdchip01::StatusText(0x80046221), "User cancelled credentials prompt.");
    EXPECT_EQ(vdchip01::StatusText(0x80043299), "Profile not found!");
    EXPECT_EQ(vdchip01::StatusText(0x80041223), "Authentication retry limit reached.");
    // A code without an entry gives an empty text, not a general message, so a caller can tell
    // that there is nothing to show.
    EXPECT_EQ(vdchip01::StatusText(0x12345678), "");
}

}  // namespace
