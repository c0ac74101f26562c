// The EAP settings model without widgets: conversion byte by byte, effective mode, sources, checks.
#include <gtest/gtest.h>

#include <cstring>

#include "app/dialogs/eap_settings.h"
#include "tests/dialogs/dialog_fakes.h"

using namespace vddialogs;

namespace {

// Runs CEapSettings on raw blocks, without widgets. makeModel() writes type and mode into a block
// and a scripted library, calls Init and returns the model; a test then edits block() in place and
// asks for a conversion, a mode, a source or a validation. The conversion tests use literal byte
// offsets, which checks the layout itself, while fillModel() finds its fields through eapFields.
// cert() fills a hash with 20 rising bytes, so two certificates with different first bytes can be
// told apart wherever they land.
CERT_ID cert(uint8_t first, uint32_t length = 20) {
    CERT_ID id{};
    for (int i = 0; i < 20; ++i) id.hash[i] = uint8_t(first + i);
    id.length = length;
    return id;
}

// The inputs of one model. The defaults describe control mode 1 with vendor 1, WPA and no single
// sign-on, so a designated initializer names only what a case changes.
struct ModelSetup {
    uint32_t type = 0;
    uint32_t controlMode = 1;
    uint32_t vendor = 1;
    uint32_t sso = 0;
    uint32_t authentication = kAuthWpa;
    uint32_t wzcLacks = 0;
};

// The words at 12 and 16 are written after the given block is copied, so the setup's type wins
// over the one in the block. The library is asked during Init and dies with this function; the
// model lives on with the answer it kept.
CEapSettings makeModel(const ModelSetup& setup, const EapBlockBytes* block = nullptr) {
    EapBlockBytes bytes{};
    if (block) bytes = *block;
    writeU32(bytes, 12, setup.type);
    writeU32(bytes, 16, 596);
    BASICPROFILE_INFO basic{};
    basic.kind = kKindPersonal;
    basic.authentication = setup.authentication;
    vdtest::ScriptedSecurityApi api;
    api.wzcLacks = setup.wzcLacks;
    CEapSettings model;
    model.Init(bytes, setup.controlMode, setup.vendor, setup.sso, basic, api);
    return model;
}

}  // namespace

TEST(EapConversion, TlsToPeapTlsKeepsEveryCertificateField) {
    CEapSettings model = makeModel({.type = kEapTls});
    // A reference into the model, so the writes below change the block that ConvertToType reads.
    auto& b = model.block();
    writeU32(b, 0, 1);
    writeU32(b, 616, 0xABCD);
    writeU32(b, 20, 2);
    writeCert(b, 24, cert(0x10));
    writeU32(b, 124, 1);
    writeText(b, 128, 64, "alice");
    writeCert(b, 192, cert(0x40));
    writeText(b, 292, 257, "radius.example");

    // The conversion returns a new block. Fields are placed by the target type's layout: the root
    // moves from 192 to 256 and the text behind it from 292 to 356, while the source, the client
    // certificate and the user name keep their places.
    const EapBlockBytes out = model.ConvertToType(kEapPeapTls);
    EXPECT_EQ(readU32(out, 12), kEapPeapTls);
    EXPECT_EQ(readU32(out, 0), 1u);
    EXPECT_EQ(readU32(out, 616), 0xABCDu);
    EXPECT_EQ(readU32(out, 20), 2u);
    EXPECT_TRUE(certIdEquals(readCert(out, 24), cert(0x10)));
    EXPECT_EQ(readU32(out, 124), 1u);
    EXPECT_EQ(readText(out, 128, 64), "alice");
    EXPECT_TRUE(certIdEquals(readCert(out, 256), cert(0x40)));
    EXPECT_EQ(readText(out, 356, 257), "radius.example");
    EXPECT_TRUE(certIdEmpty(readCert(out, kPeapTlsIssuer)));  // the issuer is not carried
    EXPECT_EQ(readU32(model.block(), 12), kEapTls) << "the model itself is unchanged";

    // A password type has no client certificate, and its user name begins at 24, just where the
    // TLS certificate was. A plain copy of the bytes would leave hash bytes in the name.
    const EapBlockBytes peap = model.ConvertToType(kEapPeapMschapv2);
    EXPECT_EQ(readU32(peap, 20), 0u) << "a certificate source means nothing to a password type";
    EXPECT_EQ(readText(peap, 24, 64), "alice");
    EXPECT_TRUE(certIdEquals(readCert(peap, 236), cert(0x40)));
    EXPECT_EQ(readText(peap, 336, 257), "radius.example");
    EXPECT_EQ(readText(peap, 88, 64), "");
    // Nothing of the client certificate lands anywhere.
    for (uint32_t i = 20; i < 616; ++i) {
        // These ranges hold what may be set: the source word, the 5 letters of alice, the root's
        // 32 hash bytes with its length word, and the 14 letters of radius.example. The rest must
        // be 0, the unused tails of the text fields included.
        const bool field = (i >= 20 && i < 24) || (i >= 24 && i < 24 + 5) || (i >= 236 && i < 236 + 36) ||
                           (i >= 336 && i < 336 + 14);
        if (!field) {
            ASSERT_EQ(peap[i], 0) << "byte " << i;
        }
    }
}

TEST(EapConversion, LeapAndFastCarryTheirOptionAndFastStartsWithoutPac) {
    CEapSettings leap = makeModel({.type = kEapLeap});
    writeU32(leap.block(), 20, 5);
    writeU32(leap.block(), 172, 1);
    writeText(leap.block(), 88, 64, "secret");
    const EapBlockBytes fast = leap.ConvertToType(kEapFast);
    EXPECT_EQ(readU32(fast, 20), 5u);
    EXPECT_EQ(readText(fast, 88, 64), "secret");
    // The option moves from 172 in LEAP to 376 in FAST. In FAST the word at 172 is the PAC-less
    // flag, so the 1 expected there next is set by the conversion and is not the old option left
    // behind.
    EXPECT_EQ(readU32(fast, 376), 1u);
    EXPECT_EQ(readU32(fast, 172), 1u) << "no PAC: the PAC-less flag";
    EXPECT_EQ(readPac(fast, 176).aidLength, 0u);

    CEapSettings back = makeModel({.type = kEapFast}, &fast);
    // The PAC takes the 200 bytes from 176 up to 376, which is the range the loop below expects to
    // find empty in the LEAP block.
    writePac(back.block(), 176, vdtest::makePac({1, 2}, "pac", "x"));
    const EapBlockBytes leapAgain = back.ConvertToType(kEapLeap);
    EXPECT_EQ(readU32(leapAgain, 172), 1u);
    for (uint32_t i = 176; i < 376; ++i) ASSERT_EQ(leapAgain[i], 0) << "the PAC stays behind, byte " << i;

    // LEAP's option is 1 here, yet GTC's own option at 24 must start at 0: the value passes
    // between LEAP and FAST but not to this type.
    const EapBlockBytes gtc = leap.ConvertToType(kEapPeapGtc);
    EXPECT_EQ(readU32(gtc, 24), 0u) << "other type options start at 0";
}

TEST(EapConversion, SameTypeIsByteForByteAndTypeZeroGivesEmptyData) {
    EapBlockBytes pattern{};
    // Since 7 is odd, 256 neighbouring bytes all differ, so data moved by a few bytes shows up in
    // a comparison.
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint8_t(i * 7 + 1);
    CEapSettings model = makeModel({.type = kEapTtls}, &pattern);
    EXPECT_EQ(model.ConvertToType(kEapTtls), model.block());

    CEapSettings none = makeModel({.type = 0}, &pattern);
    // Type 0 has no fields to carry over. The words outside the type's data stay, those before 12,
    // the one at 16 and the one at 616, and the bytes from 20 up to 616 are cleared.
    const EapBlockBytes out = none.ConvertToType(kEapPeapMschapv2);
    EXPECT_EQ(readU32(out, 12), kEapPeapMschapv2);
    EXPECT_EQ(std::memcmp(out.data(), pattern.data(), 12), 0) << "the 802.1X words stay";
    EXPECT_EQ(readU32(out, 16), 596u);
    EXPECT_EQ(std::memcmp(out.data() + 616, pattern.data() + 616, 4), 0);
    for (uint32_t i = 20; i < 616; ++i) ASSERT_EQ(out[i], 0) << "byte " << i;
}

TEST(EapConversion, TextsWithoutTheirNulStopAtTheirField) {
    // A damaged record: the TLS user name fills its 64 bytes and the root behind it is set.
    CEapSettings model = makeModel({.type = kEapTls});
    // No NUL is left in the field, and the next byte belongs to the root certificate written
    // below. A reader that looked for a NUL alone would run on into the hash.
    std::memset(model.block().data() + 128, 'A', 64);
    writeCert(model.block(), 192, cert(0x55));
    const EapBlockBytes out = model.ConvertToType(kEapTtls);
    // 63 letters and not 64: the last byte of the field is kept for the NUL, both when the text is
    // read and when it is written.
    EXPECT_EQ(readText(out, 24, 64), std::string(63, 'A'));
    EXPECT_EQ(out[24 + 63], 0);
    EXPECT_EQ(readText(model.block(), 128, 64).size(), 63u);
}

TEST(EapModel, EffectiveModeIsTheVendorForTypesWzcCannotCarry) {
    struct Case {
        ModelSetup setup;
        uint32_t expected;
    };
    // The effective mode differs from the control mode only when that is 0. TTLS and SIM then take
    // the vendor at once. TLS does so if the mask lacks its family, bit 1 for WPA and bit 2 for
    // WPA2: WPA with mask 2 stays at 0, WPA2-PSK with mask 2 becomes vendor 2. Open authentication
    // ignores the mask, even 3.
    const Case cases[] = {
        {{.type = kEapTls, .controlMode = 0, .vendor = 1}, 0},
        {{.type = kEapPeapMschapv2, .controlMode = 2, .vendor = 2}, 2},
        {{.type = kEapTtls, .controlMode = 0, .vendor = 1}, 1},
        {{.type = kEapSim, .controlMode = 0, .vendor = 3}, 3},
        {{.type = kEapTls, .controlMode = 0, .vendor = 2, .authentication = kAuthWpa, .wzcLacks = 1}, 2},
        {{.type = kEapTls, .controlMode = 0, .vendor = 2, .authentication = kAuthWpa, .wzcLacks = 2}, 0},
        {{.type = kEapTls, .controlMode = 0, .vendor = 2, .authentication = kAuthWpa2Psk, .wzcLacks = 2}, 2},
        {{.type = kEapTls, .controlMode = 0, .vendor = 2, .authentication = kAuthOpen, .wzcLacks = 3}, 0},
        {{.type = kEapTls, .controlMode = 1, .vendor = 2, .authentication = kAuthWpa, .wzcLacks = 3}, 1},
    };
    for (const Case& c : cases) {
        const CEapSettings model = makeModel(c.setup);
        EXPECT_EQ(model.GetEffectiveMode(), c.expected)
            << "type " << c.setup.type << " mode " << c.setup.controlMode << " lacks " << c.setup.wzcLacks;
    }
}

TEST(EapModel, SourceAvailabilityFollowsTypeModeAndSingleSignOn) {
    struct Case {
        uint32_t type, mode, sso;
        bool sources[6];  // 0 to 5
    };
    // Column n answers for source n. Source 3 needs single sign-on: MSCHAPv2 in mode 0 offers 4
    // alone without it and 3 and 4 with it. TLS gains nothing from it. FAST with vendor 0 offers
    // nothing, and SIM, which has no source field, answers true throughout.
    const Case cases[] = {
        {kEapTls, 0, 0, {false, true, true, false, false, false}},
        {kEapTls, 2, 1, {false, false, true, false, false, false}},
        {kEapPeapMschapv2, 0, 0, {false, false, false, false, true, false}},
        {kEapPeapMschapv2, 0, 1, {false, false, false, true, true, false}},
        {kEapPeapMschapv2, 2, 1, {false, false, false, true, false, true}},
        {kEapTtls, 1, 1, {false, false, false, true, true, true}},
        {kEapTtls, 2, 0, {false, false, false, false, false, true}},
        {kEapLeap, 2, 0, {false, false, false, false, true, true}},
        {kEapFast, 0, 1, {false, false, false, false, false, false}},
        {kEapPeapGtc, 2, 1, {false, false, false, true, true, false}},
        {kEapPeapGtc, 1, 0, {false, false, false, false, true, true}},
        {kEapSim, 0, 0, {true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        // Types 4 to 8 take the vendor as their mode; the others the control mode.
        const CEapSettings model = makeModel({.type = c.type, .controlMode = c.mode, .vendor = c.mode, .sso = c.sso});
        for (uint32_t source = 0; source <= 5; ++source)
            EXPECT_EQ(model.IsSourceAvailable(source), c.sources[source])
                << "type " << c.type << " mode " << c.mode << " sso " << c.sso << " source " << source;
    }
}

namespace {

// What a validation case fills in before the check.
enum Fill : unsigned { kUser = 1, kPassword = 2, kSecond = 4, kClient = 8, kRootOff = 16, kFlag = 32 };

// One row of the validation table: the model's setup, the source to store, the fields to fill and
// the one message expected.
struct ValidationCase {
    const char* name;
    ModelSetup setup;
    uint32_t source;
    unsigned fill;
    uint32_t message;  // 0: valid
};

// Fills only the fields that the model's type has; an offset missing from eapFields skips the
// write, so one mask can serve each type.
void fillModel(CEapSettings& model, uint32_t source, unsigned fill) {
    const EapFieldMap& f = eapFields(model.GetEapType());
    auto& b = model.block();
    // The source is stored as given, even one that the type cannot use, because refusing it is
    // what some cases test.
    if (f.source) writeU32(b, *f.source, source);
    if ((fill & kUser) && f.userName) writeText(b, *f.userName, kUserNameSize, "user");
    if ((fill & kPassword) && f.password) writeText(b, *f.password, kPasswordSize, "pw");
    if ((fill & kSecond) && f.secondText) writeText(b, *f.secondText, kSecondTextSize, "outer");
    if ((fill & kClient) && f.client) writeCert(b, *f.client, cert(9));
    // The root is written whether or not the mask names it: a fill of 0 still has a checked root,
    // and kRootOff swaps it for an empty hash with the special length. A case that should fail on
    // something else is thus not stopped by the root.
    if (f.root) writeCert(b, *f.root, (fill & kRootOff) ? CERT_ID{.hash = {}, .length = kRootNotChecked} : cert(70));
    if ((fill & kFlag) && f.typeOption) writeU32(b, *f.typeOption, 1);
}

}  // namespace

TEST(EapValidation, EachTypeRefusesWithItsMessage) {
    const unsigned all = kUser | kPassword | kSecond | kClient;
    // Mode 0 accepts TLS, PEAP-TLS and MSCHAPv2 with an unchecked root and empty fields, and the
    // vendor 3 rows pass without any user name. Where several fields are missing, the message
    // shows the order of the checks: GTC with only a user name lacks both password and second text
    // and reports the password. Full data does not help a source that the mode lacks, as with TTLS
    // and vendor 0.
    const ValidationCase cases[] = {
        {"tls wzc ignores certificates", {.type = kEapTls, .controlMode = 0}, 2, kRootOff, 0},
        {"tls wzc source 1", {.type = kEapTls, .controlMode = 0}, 1, kRootOff, 0},
        {"tls source 1 in mode 2", {.type = kEapTls, .controlMode = 2, .vendor = 2}, 1, all, kMsgSourceUnavailable},
        {"tls no source", {.type = kEapTls}, 0, all, kMsgSourceUnavailable},
        {"tls root unchecked", {.type = kEapTls}, 2, all | kRootOff, kMsgRootNotChecked},
        {"tls source 1 skips the client", {.type = kEapTls}, 1, 0, 0},
        {"tls no client", {.type = kEapTls}, 2, kUser, kMsgNoClientCert},
        {"tls complete", {.type = kEapTls}, 2, all, 0},
        {"mschap wzc empty", {.type = kEapPeapMschapv2, .controlMode = 0}, 4, kRootOff, 0},
        {"mschap no user", {.type = kEapPeapMschapv2}, 5, kPassword | kSecond, kMsgUserNameEmpty},
        {"mschap no password", {.type = kEapPeapMschapv2}, 5, kUser | kSecond, kMsgPasswordEmpty},
        {"mschap no second", {.type = kEapPeapMschapv2}, 5, kUser | kPassword, kMsgSecondEmpty},
        {"mschap root unchecked", {.type = kEapPeapMschapv2}, 4, kRootOff, kMsgRootNotChecked},
        {"mschap sso without sso", {.type = kEapPeapMschapv2}, 3, all, kMsgSourceUnavailable},
        {"peap-tls mode 1 no second", {.type = kEapPeapTls}, 2, kUser | kClient, kMsgSecondEmpty},
        {"peap-tls mode 2 no user",
         {.type = kEapPeapTls, .controlMode = 2, .vendor = 2},
         2,
         kClient,
         kMsgUserNameEmpty},
        {"peap-tls mode 2 root unchecked",
         {.type = kEapPeapTls, .controlMode = 2, .vendor = 2},
         2,
         all | kRootOff,
         kMsgRootNotChecked},
        {"peap-tls wzc", {.type = kEapPeapTls, .controlMode = 0}, 2, kRootOff, 0},
        {"ttls wzc on intel", {.type = kEapTtls, .controlMode = 0, .vendor = 1}, 4, 0, 0},
        {"ttls vendor 3", {.type = kEapTtls, .controlMode = 0, .vendor = 3}, 5, 0, 0},
        {"ttls no vendor", {.type = kEapTtls, .controlMode = 0, .vendor = 0}, 5, all, kMsgSourceUnavailable},
        {"ttls no second", {.type = kEapTtls, .vendor = 2}, 5, kUser | kPassword, kMsgSecondEmpty},
        {"leap vendor 3", {.type = kEapLeap, .vendor = 3}, 5, 0, 0},
        {"leap no password", {.type = kEapLeap, .vendor = 2}, 5, kUser, kMsgPasswordEmpty},
        {"fast vendor 3", {.type = kEapFast, .vendor = 3}, 4, 0, 0},
        {"fast no user", {.type = kEapFast, .vendor = 1}, 5, kPassword, kMsgUserNameEmpty},
        {"gtc vendor 3", {.type = kEapPeapGtc, .vendor = 3}, 4, 0, 0},
        {"gtc mode 1 source 4", {.type = kEapPeapGtc, .vendor = 1}, 4, 0, 0},
        {"gtc mode 1 no password", {.type = kEapPeapGtc, .vendor = 1}, 5, kUser, kMsgPasswordEmpty},
        {"gtc mode 1 no second", {.type = kEapPeapGtc, .vendor = 1}, 5, kUser | kPassword, kMsgSecondEmpty},
        {"gtc mode 2 source 4 no user", {.type = kEapPeapGtc, .vendor = 2}, 4, kSecond, kMsgUserNameEmpty},
        {"gtc mode 2 source 4 no second", {.type = kEapPeapGtc, .vendor = 2}, 4, kUser, kMsgSecondEmpty},
        {"gtc mode 2 source 5", {.type = kEapPeapGtc, .vendor = 2}, 5, 0, kMsgSourceUnavailable},
        {"sim wzc", {.type = kEapSim, .controlMode = 0, .vendor = 0}, 0, all, kMsgModeUnsupported},
        {"sim atheros", {.type = kEapSim, .vendor = 2}, 0, all | kFlag, kMsgModeUnsupported},
        {"sim flag without user", {.type = kEapSim, .vendor = 1}, 0, kFlag, kMsgUserNameEmpty},
        {"sim without flag", {.type = kEapSim, .vendor = 1}, 0, 0, 0},
        {"sim vendor 3", {.type = kEapSim, .vendor = 3}, 0, kFlag, 0},
    };
    for (const ValidationCase& c : cases) {
        CEapSettings model = makeModel(c.setup);
        fillModel(model, c.source, c.fill);
        // A new rig for each row keeps the messages of one row out of the next.
        vdtest::SecurityRig rig;
        EXPECT_EQ(model.Validate(&rig.context), c.message == 0) << c.name;
        if (c.message == 0) {
            EXPECT_TRUE(rig.box.ids.empty()) << c.name;
        } else {
            // Comparing the whole list proves that validation stops at its first refusal and does
            // not report several.
            EXPECT_EQ(rig.box.ids, std::vector<uint32_t>{c.message}) << c.name;
            EXPECT_EQ(rig.box.types.at(0), 0u) << c.name;
        }
        // Without a context nothing can be shown, but for these rows the verdict must stay the
        // same.
        EXPECT_EQ(model.Validate(nullptr), c.message == 0) << c.name << " without messages";
    }
}

TEST(EapValidation, EmptyUserNameWithCertificateIsAskedOnlyWhenMessagesShow) {
    for (uint32_t type : {kEapTls, kEapPeapTls}) {
        CEapSettings model = makeModel({.type = type});
        // The user name is left out on purpose; the certificate and the second text are there, so
        // nothing else can cause a refusal or a message.
        fillModel(model, 2, kClient | kSecond);
        EXPECT_TRUE(model.Validate(nullptr)) << "no question: the answer is yes";

        vdtest::SecurityRig rig;
        // The fake drops an answer once it is used, so the second call needs a new one. No refuses
        // the settings, Yes accepts them with the name still empty.
        rig.box.answers = {vdmain::mb::kIdNo};
        EXPECT_FALSE(model.Validate(&rig.context));
        ASSERT_EQ(rig.box.ids, std::vector<uint32_t>{kAskEmptyUserName});
        EXPECT_EQ(rig.box.types[0], vdmain::mb::kYesNo | vdmain::mb::kIconQuestion);
        rig.box.answers = {vdmain::mb::kIdYes};
        EXPECT_TRUE(model.Validate(&rig.context));
    }
}

// 9 lies outside the known types, so no field is checked and no message appears. The result only
// says whether a context was passed.
TEST(EapValidation, UnknownTypeAnswersTheMessagesArgument) {
    const CEapSettings model = makeModel({.type = 9});
    vdtest::SecurityRig rig;
    EXPECT_TRUE(model.Validate(&rig.context));
    EXPECT_FALSE(model.Validate(nullptr));
    EXPECT_TRUE(rig.box.ids.empty());
}

TEST(EapModel, WzcIsAskedOnlyInWzcModeForWpaFamilies) {
    struct Case {
        uint32_t mode, authentication;
        int asked;
    };
    for (const Case& c : {Case{0, kAuthWpa, 1}, Case{0, kAuthWpa2, 1}, Case{0, kAuthOpen, 0}, Case{1, kAuthWpa, 0}}) {
        vdtest::ScriptedSecurityApi api;
        // The mask is nonzero, so WzcLacks() becomes true exactly when the library was asked. The
        // count is read right after Init, which proves that the question is put there and not
        // later.
        api.wzcLacks = 3;
        BASICPROFILE_INFO basic{};
        basic.authentication = c.authentication;
        basic.kind = kKindShared;
        // The type stays 0, so whether the library is asked depends on mode and authentication,
        // not on the EAP type.
        EapBlockBytes block{};
        CEapSettings model;
        model.Init(block, c.mode, 2, 0, basic, api);
        EXPECT_EQ(api.invalidAsked, c.asked);
        EXPECT_EQ(model.WzcLacks(), c.asked != 0);
        EXPECT_EQ(model.GetProfileKind(), kKindShared);
    }
}

TEST(CertificateIdentity, LengthsAreBoundedForComparisonAndLookup) {
    CERT_ID a = cert(1), b = cert(1);
    EXPECT_TRUE(certIdEquals(a, b));
    // Changes the last of the 20 bytes that count, so a comparison that stopped one byte short
    // would miss it.
    b.hash[19] ^= 1;
    EXPECT_FALSE(certIdEquals(a, b));
    // Two empty identities with length 0 are equal: there are no bytes that could differ.
    CERT_ID zero{}, zero2{};
    EXPECT_TRUE(certIdEquals(zero, zero2));
    // A damaged length compares the 32-byte field at most.
    a.length = b.length = 0x7FFFFFFF;
    b.hash[19] = a.hash[19];
    EXPECT_TRUE(certIdEquals(a, b));

    // A length of 0 or one above the 32-byte field falls back to 20 as long as the hash holds
    // something. The zero identity below has length 0 too but an empty hash, and it gets 0
    // instead.
    EXPECT_EQ(certLookupLength(cert(1, 0)), 20u);
    EXPECT_EQ(certLookupLength(cert(1, 33)), 20u);
    EXPECT_EQ(certLookupLength(cert(1, 0xFFFFFFFF)), 20u);
    EXPECT_EQ(certLookupLength(cert(1, 20)), 20u);
    EXPECT_EQ(certLookupLength(zero), 0u) << "an empty identity is never found";
}

TEST(EapConversion, SourcesSurviveOnlyWhereTheNewTypeCanUseThem) {
    struct Case {
        uint32_t from, source, to, expected;
    };
    // Sources 1 and 2 go with certificate types, 3 to 5 with password types. A value is kept if
    // the new type belongs to its group and becomes 0 otherwise: 4 survives from MSCHAPv2 to LEAP,
    // 3 is lost on the way to TLS. The new type decides, so 2 stored under GTC is dropped, and so
    // is 7, which belongs to neither group.
    const Case cases[] = {
        {kEapTls, 1, kEapPeapTls, 1},          {kEapPeapTls, 2, kEapTls, 2},       {kEapTls, 2, kEapTtls, 0},
        {kEapPeapMschapv2, 3, kEapTls, 0},     {kEapPeapMschapv2, 4, kEapLeap, 4}, {kEapFast, 5, kEapPeapGtc, 5},
        {kEapPeapGtc, 2, kEapPeapMschapv2, 0}, {kEapSim, 0, kEapTtls, 0},          {kEapLeap, 7, kEapFast, 0},
    };
    for (const Case& c : cases) {
        CEapSettings model = makeModel({.type = c.from});
        // SIM has no offset for a source, so its row writes nothing and starts from an empty word.
        if (const auto source = eapFields(c.from).source) writeU32(model.block(), *source, c.source);
        EXPECT_EQ(readU32(model.ConvertToType(c.to), 20), c.expected) << c.from << " -> " << c.to;
    }
    // EAP-SIM has no source: the word at +20 stays 0 and its flag at +24 starts at 0.
    CEapSettings gtc = makeModel({.type = kEapPeapGtc});
    writeU32(gtc.block(), 20, 5);
    // GTC's option and SIM's flag share offset 24, so a 2 copied along would turn the flag on. The
    // user name is at 28 in both types and has to survive.
    writeU32(gtc.block(), 24, 2);
    writeText(gtc.block(), 28, 64, "dave");
    const EapBlockBytes sim = gtc.ConvertToType(kEapSim);
    EXPECT_EQ(readU32(sim, 20), 0u);
    EXPECT_EQ(readU32(sim, 24), 0u);
    EXPECT_EQ(readText(sim, 28, 64), "dave");
}
