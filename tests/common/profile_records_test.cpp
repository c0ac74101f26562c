/*
 * Checks modeCheckFlags against a table of wireless profiles, each built as raw bytes. A case
 * gives its authentication, its encryption and a list of words to place in an otherwise zero
 * EAP_INFO, together with the exact flag mask expected. The single test body writes these into
 * byte buffers at fixed offsets, copies the buffers into the two records, asks for the flags and
 * then confirms that both records are unchanged. A change to the layout of either record therefore
 * has to be matched by the offsets used here.
 */
#include "common/profile_records.h"

#include <cstring>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace vdlan;

// A profile built by record offsets, so the rules are checked against the byte
// layout and not only against the struct's own field names.
struct Word {
    // Four bytes are written here without a bounds check, so offset plus 4 must not exceed
    // sizeof(EAP_INFO).
    std::size_t offset;  // into EAP_INFO
    uint32_t value;
};

struct FlagCase {
    const char* name;
    uint32_t authentication;
    uint32_t encryption;
    // Words left out stay zero, and cases depend on that: without a k8021x entry, for example,
    // 802.1X is off and the EAP words are expected to have no effect.
    std::vector<Word> ext;
    // Compared for equality, so one flag too many fails a case just as a missing one does.
    uint32_t flags;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter by name
// instead of dumping the struct's bytes.
void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

constexpr uint32_t kOn = 1;
constexpr uint32_t kChosen = 20;  // the length of a chosen certificate
// Only its being nonzero matters to the cases, which contrast it with the zero left when kClient
// is omitted.
constexpr uint32_t kSomeHash = 0x5A3C1F07;
constexpr std::size_t k8021x = 340, kType = 352, kSource = 360, kClient = 364;
// The root length lies at a different offset for TLS, MSCHAPv2 and PEAP-TLS, so a case has to use
// the one that fits its kType. The 'x' written at kPeapTlsText fills a whole word, which on a
// little-endian machine is the character followed by three zero bytes, a terminated one-character
// string.
constexpr std::size_t kTlsRootLength = 564, kMschapRootLength = 608, kPeapTlsRootLength = 628, kPeapTlsText = 532;
// Key slots repeat every 72 bytes: the length of slot 0 is at 48, of slot 1 at 120 and of slot 3
// at 264.
constexpr std::size_t keyLength(int slot) { return 48 + 72 * slot; }

class ModeCheck : public testing::TestWithParam<FlagCase> {};

TEST_P(ModeCheck, FollowsTheRules) {
    const FlagCase& c = GetParam();
    uint8_t basicBytes[sizeof(BASICPROFILE_INFO)] = {};
    uint8_t extBytes[sizeof(EAP_INFO)] = {};
    std::memcpy(basicBytes + 100, &c.authentication, 4);
    std::memcpy(basicBytes + 104, &c.encryption, 4);
    // Both bits are preset in every case while no expected mask names them, so a result that
    // passed this word through would fail, starting with "open", which expects 0.
    const uint32_t marks = kChkDuplicateSsid | kChkDuplicateName;
    std::memcpy(basicBytes + 4, &marks, 4);  // the store's marks are never part of the answer
    for (const Word& w : c.ext) std::memcpy(extBytes + w.offset, &w.value, 4);
    BASICPROFILE_INFO basic;
    EAP_INFO ext;
    // Copying avoids the alignment and aliasing problems of casting a byte array to a record, and
    // leaves the buffers as originals for the comparisons below.
    std::memcpy(&basic, basicBytes, sizeof basic);
    std::memcpy(&ext, extBytes, sizeof ext);

    EXPECT_EQ(modeCheckFlags(basic, ext), c.flags) << std::hex << "0x" << modeCheckFlags(basic, ext);
    EXPECT_EQ(std::memcmp(&basic, basicBytes, sizeof basic), 0);
    EXPECT_EQ(std::memcmp(&ext, extBytes, sizeof ext), 0);
}

// Neighbouring cases differ in few inputs to pin one rule each. Under WEP, key lengths 13 and 26
// raise nothing while 16 and 32 raise kChkLongKey; under TKIP even 32 does not. For kEapTls with
// kSourceCertificate, a client hash and a chosen root give 0, dropping the hash gives
// kChkCertificate, and an unchecked root gives it even with the hash present. PEAP-TLS needs the
// text as well as the hash. The name becomes part of the test name, so it must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Profiles, ModeCheck,
    testing::Values(
        FlagCase{"open", kAuthOpen, kEncNone, {}, 0}, FlagCase{"wpa", kAuthWpa, kEncTkip, {}, kChkWpa},
        FlagCase{"wpaPsk", kAuthWpaPsk, kEncTkip, {}, kChkWpa},
        FlagCase{"wpaAuto", kAuthWpaAuto, kEncTkipAesAuto, {}, kChkWpa},
        FlagCase{"wpaPskAuto", kAuthWpaPskAuto, kEncTkipAesAuto, {}, kChkWpa},
        FlagCase{"wpa2", kAuthWpa2, kEncAes, {}, kChkWpa2}, FlagCase{"wpa2Psk", kAuthWpa2Psk, kEncAes, {}, kChkWpa2},
        FlagCase{"wpaNoneIsNeitherFamily", kAuthWpaNone, kEncTkip, {}, 0},
        FlagCase{"longWepKeyInSlot3", kAuthOpen, kEncWep, {{keyLength(3), 32}}, kChkLongKey},
        FlagCase{"sixteenCharacterKey", kAuthShared, kEncWep, {{keyLength(0), 16}}, kChkLongKey},
        FlagCase{"ordinaryWepKeys", kAuthOpen, kEncWep, {{keyLength(0), 13}, {keyLength(1), 26}}, 0},
        FlagCase{"ckipWithLongKey", kAuthOpen, kEncCkip, {{keyLength(1), 16}}, kChkLongKey | kChkVendorEap},
        FlagCase{"longKeyWithTkipDoesNotCount", kAuthWpa, kEncTkip, {{keyLength(0), 32}}, kChkWpa},
        FlagCase{"pskWith8021xIsNo8021xProfile",
                 kAuthWpaPsk,
                 kEncTkip,
                 {{k8021x, kOn}, {kType, kEapTtls}, {kSource, kSourceUserInput}, {kTlsRootLength, kCertUnchecked}},
                 kChkWpa},
        FlagCase{"pskAutoWith8021x", kAuthWpaPskAuto, kEncTkipAesAuto, {{k8021x, kOn}, {kType, kEapLeap}}, kChkWpa},
        FlagCase{
            "eapBlockIgnoredWith8021xOff", kAuthOpen, kEncWep, {{kType, kEapTtls}, {kSource, kSourceUserInput}}, 0},
        FlagCase{"tlsSmartCard",
                 kAuthOpen,
                 kEncWep,
                 {{k8021x, kOn}, {kType, kEapTls}, {kSource, kSourceSmartCard}, {kTlsRootLength, kChosen}},
                 kChkSource},
        FlagCase{"tlsCertificateWithoutClient",
                 kAuthOpen,
                 kEncWep,
                 {{k8021x, kOn}, {kType, kEapTls}, {kSource, kSourceCertificate}, {kTlsRootLength, kChosen}},
                 kChkCertificate},
        FlagCase{"tlsCertificateWithClient",
                 kAuthOpen,
                 kEncWep,
                 {{k8021x, kOn},
                  {kType, kEapTls},
                  {kSource, kSourceCertificate},
                  {kClient, kSomeHash},
                  {kTlsRootLength, kChosen}},
                 0},
        FlagCase{"tlsUncheckedRootSmartCard",
                 kAuthOpen,
                 kEncWep,
                 {{k8021x, kOn}, {kType, kEapTls}, {kSource, kSourceSmartCard}, {kTlsRootLength, kCertUnchecked}},
                 kChkSource | kChkCertificate},
        FlagCase{"tlsUncheckedRootWithClient",
                 kAuthWpa2,
                 kEncAes,
                 {{k8021x, kOn},
                  {kType, kEapTls},
                  {kSource, kSourceCertificate},
                  {kClient, kSomeHash},
                  {kTlsRootLength, kCertUnchecked}},
                 kChkWpa2 | kChkCertificate},
        FlagCase{"mschapUserInput",
                 kAuthWpa,
                 kEncTkip,
                 {{k8021x, kOn}, {kType, kEapPeapMschapv2}, {kSource, kSourceUserInput}},
                 kChkWpa | kChkSource},
        FlagCase{"mschapLogonUserUncheckedRoot",
                 kAuthWpa,
                 kEncTkip,
                 {{k8021x, kOn},
                  {kType, kEapPeapMschapv2},
                  {kSource, kSourceLogonUser},
                  {kMschapRootLength, kCertUnchecked}},
                 kChkWpa | kChkCertificate},
        FlagCase{"peapTlsCertificateComplete",
                 kAuthOpen,
                 kEncWep,
                 {{k8021x, kOn},
                  {kType, kEapPeapTls},
                  {kSource, kSourceCertificate},
                  {kClient, kSomeHash},
                  {kPeapTlsText, 'x'},
                  {kPeapTlsRootLength, kChosen}},
                 kChkPeapTlsOrSim},
        FlagCase{"peapTlsCertificateWithoutText",
                 kAuthOpen,
                 kEncWep,
                 {{k8021x, kOn},
                  {kType, kEapPeapTls},
                  {kSource, kSourceCertificate},
                  {kClient, kSomeHash},
                  {kPeapTlsRootLength, kChosen}},
                 kChkPeapTlsOrSim | kChkCertificate},
        FlagCase{"peapTlsCertificateWithoutClient",
                 kAuthOpen,
                 kEncWep,
                 {{k8021x, kOn}, {kType, kEapPeapTls}, {kSource, kSourceCertificate}, {kPeapTlsText, 'x'}},
                 kChkPeapTlsOrSim | kChkCertificate},
        FlagCase{
            "peapTlsSmartCardUncheckedRoot",
            kAuthOpen,
            kEncWep,
            {{k8021x, kOn}, {kType, kEapPeapTls}, {kSource, kSourceSmartCard}, {kPeapTlsRootLength, kCertUnchecked}},
            kChkPeapTlsOrSim | kChkSource | kChkCertificate},
        FlagCase{"ttlsUserInput",
                 kAuthWpa,
                 kEncTkip,
                 {{k8021x, kOn}, {kType, kEapTtls}, {kSource, kSourceUserInput}},
                 kChkWpa | kChkVendorEap | kChkSource},
        FlagCase{"leapNeverGetsSourceFlag",
                 kAuthOpen,
                 kEncWep,
                 {{k8021x, kOn}, {kType, kEapLeap}, {kSource, kSourceUserInput}},
                 kChkVendorEap},
        FlagCase{"fastNeverGetsSourceFlag",
                 kAuthOpen,
                 kEncWep,
                 {{k8021x, kOn}, {kType, kEapFast}, {kSource, kSourceStatic}},
                 kChkVendorEap},
        FlagCase{"gtcStatic",
                 kAuthOpen,
                 kEncWep,
                 {{k8021x, kOn}, {kType, kEapPeapGtc}, {kSource, kSourceStatic}},
                 kChkVendorEap | kChkSource},
        FlagCase{"gtcUserInput",
                 kAuthOpen,
                 kEncWep,
                 {{k8021x, kOn}, {kType, kEapPeapGtc}, {kSource, kSourceUserInput}},
                 kChkVendorEap},
        FlagCase{"simSourceCountsAsNone",
                 kAuthOpen,
                 kEncWep,
                 {{k8021x, kOn}, {kType, kEapSim}, {kSource, kSourceUserInput}},
                 kChkPeapTlsOrSim},
        FlagCase{"noTypeSourceCountsAsNone",
                 kAuthOpen,
                 kEncWep,
                 {{k8021x, kOn}, {kType, kEapNone}, {kSource, kSourceUserInput}},
                 0},
        FlagCase{"unknownType", kAuthOpen, kEncWep, {{k8021x, kOn}, {kType, 9}, {kSource, kSourceUserInput}}, 0}),
    [](const testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

}  // namespace
