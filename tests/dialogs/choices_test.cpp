// The choice lists, the combo that keeps codes, and the small shared checks.
#include <gtest/gtest.h>

#include "app/dialogs/eap_settings.h"
#include "app/dialogs/security_choices.h"
#include "tests/dialogs/dialog_fakes.h"

using namespace vddialogs;

namespace {

// Checks the choice lists, the code-keeping combo and the shared checks against scripted fakes,
// comparing whole lists so that order counts. Most tests walk a table: a row sets up its inputs,
// calls one function and puts its own data into the failure text. An expected Choice is a string
// id followed by a code, and codes() drops the ids where the codes are enough. Tests of the EAP
// lists get their settings from model(), whose scripted library dies on return, so the settings
// must not need it after Init.
std::vector<uint32_t> codes(const std::vector<Choice>& choices) {
    std::vector<uint32_t> out;
    for (const Choice& c : choices) out.push_back(c.code);
    return out;
}

// The type goes into the word at byte 12 and the other bytes stay 0, so the lists depend on the
// arguments alone. The defaults stand for control mode 1, vendor 1 and no single sign-on.
CEapSettings model(uint32_t type, uint32_t kind, uint32_t mode = 1, uint32_t vendor = 1, uint32_t sso = 0) {
    EapBlockBytes block{};
    writeU32(block, 12, type);
    BASICPROFILE_INFO basic{};
    basic.kind = kind;
    vdtest::ScriptedSecurityApi api;
    CEapSettings m;
    m.Init(block, mode, vendor, sso, basic, api);
    return m;
}

using Codes = std::vector<uint32_t>;

}  // namespace

TEST(AuthModeChoices, ByModeAdHocWzcMaskAndVendor) {
    struct Case {
        const char* name;
        uint32_t mode;
        bool adhoc, omitShared, vendorUsable;
        uint32_t holderVendor, wzcLacks;
        std::vector<Choice> expected;
        int asked;
    };
    // In the wzc rows the fake's answer is a mask of what is lacking: 2 takes away codes 6 and 7,
    // and 3 takes away 3 and 4 as well, which leaves 0 and 1. The fake gives that answer only to
    // flags 3, so both families have to be asked about in one call.
    const Case cases[] = {
        {"ad hoc", 1, true, false, true, 1, 0, {{150, 0}}, 0},
        {"ad hoc in mode 2", 2, true, false, true, 2, 0, {{150, 0}}, 0},
        {"wzc carries both",
         0,
         false,
         false,
         false,
         2,
         0,
         {{150, 0}, {151, 1}, {153, 3}, {155, 4}, {154, 6}, {156, 7}},
         1},
        {"wzc carries neither", 0, false, false, false, 2, 3, {{150, 0}, {151, 1}}, 1},
        {"wzc lacks wpa2", 0, false, false, false, 2, 2, {{150, 0}, {151, 1}, {153, 3}, {155, 4}}, 1},
        {"vendor usable: no mask",
         0,
         false,
         false,
         true,
         2,
         3,
         {{150, 0}, {151, 1}, {153, 3}, {155, 4}, {154, 6}, {156, 7}},
         0},
        {"shared omitted on intel", 1, false, true, true, 1, 0, {{150, 0}, {153, 3}, {155, 4}, {154, 6}, {156, 7}}, 0},
        {"shared kept on atheros",
         1,
         false,
         true,
         true,
         2,
         0,
         {{150, 0}, {151, 1}, {153, 3}, {155, 4}, {154, 6}, {156, 7}},
         0},
        {"mode 2", 2, false, false, true, 2, 0, {{152, 2}, {157, 100}, {158, 101}}, 0},
        {"mode 3", 3, false, false, true, 2, 0, {}, 0},
    };
    for (const Case& c : cases) {
        vdtest::SecurityRig rig;
        rig.context.vendorModeUsable = c.vendorUsable;
        rig.context.holderVendor = c.holderVendor;
        rig.api.wzcLacks = c.wzcLacks;
        EXPECT_EQ(authModeChoices(rig.context, c.mode, c.adhoc, c.omitShared), c.expected) << c.name;
        // The count matters as much as the list: the library is asked once in mode 0 without a
        // usable vendor mode, and not at all in the other rows.
        EXPECT_EQ(rig.api.invalidAsked, c.asked) << c.name;
    }
}

TEST(EncryptionChoices, ByAuthenticationModeAndAdHoc) {
    struct Case {
        uint32_t auth, mode;
        bool adhoc;
        Codes expected;
    };
    // Code 9 appears only in mode 1: authentication 0 gives {1, 0, 9} there but {1, 0} in mode 0.
    // Ad hoc follows rules of its own: 5 gives nothing without it and {4, 6} with it, while 3
    // gives nothing with it.
    const Case cases[] = {
        {0, 1, false, {1, 0, 9}}, {0, 0, false, {1, 0}}, {1, 1, false, {0, 9}}, {1, 2, false, {0}},
        {2, 2, false, {1, 0}},    {2, 1, false, {}},     {3, 0, false, {4, 6}}, {7, 2, false, {4, 6}},
        {100, 2, false, {8}},     {101, 1, false, {}},   {5, 0, false, {}},     {5, 1, false, {}},
        {5, 2, false, {}},        {0, 2, true, {1, 0}},  {1, 0, true, {1, 0}},  {5, 1, true, {4, 6}},
        {3, 1, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(encryptionChoices(c.auth, c.mode, c.adhoc)), c.expected)
            << "auth " << c.auth << " mode " << c.mode << " adhoc " << c.adhoc;
    // The strings behind the codes: none, WEP, CKIP in that order.
    EXPECT_EQ(encryptionChoices(0, 1, false), (std::vector<Choice>{{256, 1}, {255, 0}, {258, 9}}));
}

TEST(EapTypeChoices, RestrictedSharedProfilesAndVendorMode) {
    struct Case {
        const char* name;
        uint32_t kind;
        bool restrict, vendorUsable;
        uint32_t sim;
        std::vector<Choice> expected;
    };
    // Restriction touches shared profiles only; the personal row sets it and still gets the full
    // list. For a shared profile it drops codes 1, 3, 6 and 8. Code 8 needs both a usable vendor
    // mode and sim 1, so the first row lacks it although sim is 1.
    const Case cases[] = {
        {"no vendor mode", kKindPersonal, false, false, 1, {{361, 1}, {364, 2}, {365, 3}}},
        {"shared in the manager", kKindShared, true, false, 1, {{364, 2}}},
        {"shared in the manager, vendor", kKindShared, true, true, 1, {{364, 2}, {363, 7}, {366, 5}, {362, 4}}},
        {"shared in the wizard, vendor",
         kKindShared,
         false,
         true,
         0,
         {{361, 1}, {364, 2}, {365, 3}, {363, 7}, {366, 5}, {367, 6}, {362, 4}}},
        {"personal restricted, vendor, sim",
         kKindPersonal,
         true,
         true,
         1,
         {{361, 1}, {364, 2}, {365, 3}, {363, 7}, {366, 5}, {367, 6}, {362, 4}, {368, 8}}},
    };
    for (const Case& c : cases) {
        vdtest::SecurityRig rig;
        rig.context.vendorModeUsable = c.vendorUsable;
        rig.api.sim = c.sim;
        EXPECT_EQ(eapTypeChoices(rig.context, model(1, c.kind), c.restrict), c.expected) << c.name;
    }
}

TEST(CredentialSourceChoices, OnlyAvailableSourcesInOrder) {
    EXPECT_EQ(credentialSourceChoices(model(kEapTls, 2, 0)), (std::vector<Choice>{{651, 1}, {652, 2}}));
    EXPECT_EQ(codes(credentialSourceChoices(model(kEapTls, 2, 2, 2))), Codes{2});
    EXPECT_EQ(credentialSourceChoices(model(kEapPeapMschapv2, 2, 1, 1, 1)),
              (std::vector<Choice>{{654, 3}, {655, 4}, {656, 5}}));
    // The vendor argument decides here, not control mode 0: this type takes vendor 2 as its mode,
    // and that leaves source 4 alone.
    EXPECT_EQ(codes(credentialSourceChoices(model(kEapPeapGtc, 2, 0, 2))), (Codes{4}));
    // The model calls sources 0 to 5 available for EAP-SIM, so availability alone would fill this
    // list. It has to be empty because the type has no source field.
    EXPECT_TRUE(credentialSourceChoices(model(kEapSim, 2, 1, 1)).empty());
    EXPECT_TRUE(credentialSourceChoices(model(0, 2)).empty());
}

TEST(ItemDataCombo, KeepsCodesAndSelectsByThem) {
    vdtest::IdStrings strings;
    CItemDataCombo combo(strings);
    // 77 is a marker: with nothing selected, GetSelData must return -1 and leave the caller's
    // variable as it was.
    uint32_t code = 77;
    EXPECT_EQ(combo.GetSelData(code), -1);
    EXPECT_EQ(code, 77u);
    EXPECT_EQ(combo.SelectData(1), -1) << "empty list";

    combo.FillEncryptions(0, 1, false);
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(2), "#258");
    EXPECT_EQ(combo.currentIndex(), -1) << "a filler selects nothing";
    // The results are list positions, not codes: the filler added 1, 0, 9, so code 9 sits at index
    // 2.
    EXPECT_EQ(combo.SelectData(9), 2);
    EXPECT_EQ(combo.GetSelData(code), 2);
    EXPECT_EQ(code, 9u);
    EXPECT_EQ(combo.SelectData(4), -1);
    EXPECT_EQ(combo.currentIndex(), 2) << "an unknown code keeps the selection";

    // This puts a second entry with code 1 at index 3, behind the one at index 0.
    combo.AddItem(999, 1);
    EXPECT_EQ(combo.SelectData(1), 0) << "the first entry with the code";
    // Authentication 5 allows no encryption here, so the count falls from 4 to 0 only if a filler
    // clears the old entries first, the one added by hand included.
    combo.FillEncryptions(5, 1, false);
    EXPECT_EQ(combo.count(), 0);
}

TEST(WepKeyLength, ByLengthDigitsAndVendor) {
    struct Case {
        const char* key;
        uint32_t vendor;
        uint32_t expected;
    };
    // A key of 5 or 13 characters may hold any of the characters tried here, while 10 and 26 need
    // hex digits, so 012345678g gives 0. Lengths 16 and 32 count for vendor 2 alone, again as hex
    // digits. A refused key gives 0, an accepted one its own length.
    const Case cases[] = {
        {"0123456789", 1, 10},
        {"012345678g", 1, 0},
        {"ABCDEF0123", 3, 10},
        {"abcde", 1, 5},
        {"a b!c\"d&e^f~", 1, 0},
        {"a b!c\"d&e^f~g", 1, 13},
        {"0123456789abcdef", 1, 0},
        {"0123456789abcdef", 3, 0},
        {"0123456789abcdef", 2, 16},
        {"0123456789abcdef0123456789ABCDEF", 1, 0},
        {"0123456789abcdef0123456789ABCDEF", 2, 32},
        {"0123456789abcdef0123456789ABCDEG", 2, 0},
        {"0123456789abcdef0123456789", 1, 26},
        {"0123456789abcdef012345678z", 1, 0},
        {"", 2, 0},
        {"abcd", 1, 0},
        {"abcdef", 1, 0},
        {"0123456789abcdef0123456789ABCDEF0", 2, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetWepKeyLength(c.key, c.vendor), c.expected) << c.key << " " << c.vendor;

    vdtest::IdStrings strings;
    EXPECT_EQ(GetWepKeyLengthText(strings, 26), "#355");
    EXPECT_EQ(GetWepKeyLengthText(strings, 16), "#353");
    EXPECT_EQ(GetWepKeyLengthText(strings, 11), "");
}

TEST(SmallChecks, PskCodesAndSingleByteTexts) {
    // Walking the whole range also covers the unused numbers between the codes, which must not
    // count as PSK.
    for (uint32_t auth = 0; auth <= 101; ++auth)
        EXPECT_EQ(IsPskAuthCode(auth), auth == 4 || auth == 7 || auth == 101) << auth;
    EXPECT_TRUE(IsSingleByteText(""));
    EXPECT_TRUE(IsSingleByteText("Plain ASCII 123"));
    EXPECT_FALSE(IsSingleByteText("Caf\xc3\xa9"));  // one character of two bytes
    EXPECT_FALSE(
        IsSingleByteText("\xe6\x97\xa5"
                         "abc"));  // one of three
}

TEST(ConfirmVendorOperation, TellsOutsideVendorModeAndAsksInside) {
    namespace mb = vdmain::mb;
    vdtest::SecurityRig rig;
    // The rig starts without a usable vendor mode. The unscripted box returns 1, yet the result
    // must be false: this message only informs.
    EXPECT_FALSE(ConfirmVendorOperation(rig.context, "Text.", 0));
    ASSERT_EQ(rig.box.texts.size(), 1u);
    EXPECT_EQ(rig.box.texts[0], "Text.");
    EXPECT_EQ(rig.box.types[0] & 0xF, mb::kOk);

    rig.context.vendorModeUsable = true;
    // The box hands these out in order, Yes to the first question and No to the second.
    rig.box.answers = {mb::kIdYes, mb::kIdNo};
    EXPECT_TRUE(ConfirmVendorOperation(rig.context, "Text.", 0));
    // A question id of 0 falls back to string 2720, while 1999 below is used as given. Index 1 is
    // right because the box still holds the first message.
    EXPECT_EQ(rig.box.texts[1], "Text.#2720");
    EXPECT_EQ(rig.box.types[1], mb::kYesNo | mb::kIconQuestion);
    EXPECT_FALSE(ConfirmVendorOperation(rig.context, "Other.", 1999));
    EXPECT_EQ(rig.box.texts[2], "Other.#1999");
}
