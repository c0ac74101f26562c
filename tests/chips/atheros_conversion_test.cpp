// The pure parts of the Atheros back-end: a profile as the client library's profile data (one
// table over the security kinds and EAP types), PAC names, and the mapped answers. The texts
// are the client library stand-in's own strings.
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chips/atheros/conversion.h"
#include "platform/module/module.h"
#include "platform/text/text.h"

namespace {

using namespace vdchip02;
using wcapi::WC_PROFILE_DATA;
using wcapi::WuStrBase;

// The string functions of the client library stand-in of the build.
class StandInText {
public:
    // Loads the library from the folder beside the test programs' own. EXPECT is used because the
    // ASSERT macros return from the function, which a constructor does not allow.
    StandInText() {
        const auto file = std::filesystem::path(VDTEST_PROGRAM_DIR).parent_path() / "sim-system" / "libwcapi.so";
        EXPECT_EQ(platform::Module::load(file.string(), module_), platform::kErrorSuccess);
        f_.init = module_.function<wcapi::WuStrBaseInitFn>(wcapi::kWuStrBaseInit);
        f_.assign = module_.function<wcapi::WuStrBaseAssignFn>(wcapi::kWuStrBaseAssign);
        f_.text = module_.function<wcapi::WuStrBaseTextFn>(wcapi::kWuStrBaseText);
        f_.free = module_.function<wcapi::WuStrBaseFreeFn>(wcapi::kWuStrBaseFree);
    }
    const TextFunctions& functions() const { return f_; }

private:
    // Has to live as long as f_, whose pointers lead into this library.
    platform::Module module_;
    TextFunctions f_{};
};

const TextFunctions& text() {
    // Loaded on first use and shared by all tests. It lasts until the program ends, so the
    // functions are still there when a Data object frees its texts.
    static StandInText standIn;
    return standIn.functions();
}

// The input of a conversion. Zeroed at the start, so a field that a case does not set reaches
// ConvertProfile as 0.
struct Pair {
    BASICPROFILE_INFO b{};
    EAP_INFO e{};
};

// Profile data as GetDefaultProfileData hands it out, its texts freed when it goes.
class Data {
public:
    // The plain fields are zeroed by the member's initializer; the texts also need the library's
    // own init before they can be assigned or freed. Infrastructure starts as 1, so the ad hoc
    // case has to see it turned to 0.
    Data() {
        for (WuStrBase* s : texts()) text().init(s);
        d.infrastructure = 1;
    }
    ~Data() {
        for (WuStrBase* s : texts()) text().free(s);
    }
    // Takes the stored length instead of stopping at a NUL, so a wrong length shows up in the
    // comparison.
    std::string operator()(const WuStrBase& s) const { return std::string(text().text(&s), s.length); }
    WC_PROFILE_DATA d{};

private:
    std::vector<WuStrBase*> texts() {
        // The constructor and the destructor both walk this list. A text field added to the
        // profile data and compared here belongs in it too, or it is neither initialised nor
        // freed.
        std::vector<WuStrBase*> all{
            &d.name,    &d.ssid,     &d.psk,          &d.cleared,           &d.userName,          &d.password,
            &d.further, &d.identity, &d.leapPassword, &d.clientCertificate, &d.serverCertificate, &d.pacReference};
        for (auto& key : d.wepKeys) all.push_back(&key.text);
        return all;
    }
};

// Every field the conversion writes, by a short name.
std::map<std::string, std::string> fieldsOf(const Data& p) {
    // Flattens the data into texts so that a case can name just the fields it cares about. Values
    // that belong together are joined: a secret with its bit count, as in "drift/40", and the
    // three switches encrypted, wpa and ieee8021x as digits, so "110" is encrypted WPA without
    // 802.1X.
    const WC_PROFILE_DATA& d = p.d;
    // Small integers are promoted before the conversion, so byte fields come out as numbers, not
    // as characters.
    auto n = [](auto v) { return std::to_string(v); };
    std::map<std::string, std::string> f = {
        {"name", p(d.name)},
        {"ssid", p(d.ssid)},
        {"infra", n(d.infrastructure)},
        {"adhoc", n(d.adhocWord120) + "/" + n(d.adhocBands) + "/" + n(d.adhocWord140) + "/" + n(d.adhocByte148)},
        {"ccx", n(d.ccxMixedCell)},
        {"flags", n(d.encrypted) + n(d.wpa) + n(d.ieee8021x)},
        {"defaultKey", n(d.defaultKey)},
        {"hex", n(d.hexKey)},
        {"psk", p(d.psk) + "/" + n(d.pskBits)},
        {"method", n(d.securityMethod) + "/" + n(d.innerMethod)},
        {"user", p(d.userName)},
        {"password", p(d.password) + "/" + n(d.passwordBits)},
        {"logon", n(d.logonCredentials)},
        {"further", p(d.further)},
        {"identity", p(d.identity)},
        {"leapPassword", p(d.leapPassword) + "/" + n(d.leapPasswordBits)},
        {"clientCert", p(d.clientCertificate)},
        {"serverCert", p(d.serverCertificate)},
        {"gtc", n(d.gtcToken)},
        {"leapFlags", n(d.leapFlags[0]) + n(d.leapFlags[1]) + n(d.leapFlags[2]) + n(d.leapFlags[3])},
        {"pac", p(d.pacReference) + "/" + n(d.pacLess)},
        {"machine", n(d.machineAuth)},
        {"wepMode", n(d.wepMode)},
    };
    // The names run from key1 to key4, one-based like the default key in the result, whereas the
    // input slots count from 0.
    for (size_t i = 0; i < 4; ++i) f["key" + n(i + 1)] = p(d.wepKeys[i].text) + "/" + n(d.wepKeys[i].bits);
    return f;
}

// The common start of the cases: fixed name and SSID, no keys and slot 0 as the default.
Pair base(uint32_t authentication, uint32_t encryption, uint32_t ieee8021x) {
    Pair p;
    platform::copyToField(p.b.name, "Office");
    platform::copyToField(p.b.ssid, "Quayside");
    p.b.authentication = authentication;
    p.b.encryption = encryption;
    p.e.eap.ieee8021x = ieee8021x;
    return p;
}

// The slot counts from 0. The length is that of the text without its NUL, and the expected bit
// counts follow from it.
void key(Pair& p, size_t slot, const char* text) {
    p.e.keys[slot].length = uint32_t(std::strlen(text));
    platform::copyToField(p.e.keys[slot].key, text);
}

void certificate(CERT_ID& id, uint8_t first, uint32_t length) {
    // Fills the whole hash with rising bytes and sets the length separately, so the result shows
    // how many bytes were taken: first 0x10 with length 2 gives "1011".
    for (size_t i = 0; i < sizeof id.hash; ++i) id.hash[i] = uint8_t(first + i);
    id.length = length;
}

Pair eap(uint32_t type, uint32_t source) {
    Pair p = base(vdlan::kAuthWpa2, vdlan::kEncAes, 1);
    p.e.eap.eapType = type;
    // Written through the tls member whatever the type. The cases for the other types rely on
    // their own record having its source in the same place.
    p.e.eap.typeData.tls.source = source;
    return p;
}

// Works for each EAP record that has these three fields. The template parameter hides the class
// Data inside this function.
template <class Data>
void credentials(Data& d, const char* user, const char* password, const char* domain) {
    platform::copyToField(d.userName, user);
    platform::copyToField(d.password, password);
    platform::copyToField(d.domain, domain);
}

// One row of the table. The profile is built by a function when the row is run, so each row starts
// from fresh records.
struct Case {
    const char* what;
    std::function<Pair()> make;
    std::map<std::string, std::string> expected;  // only these fields are compared
    // The last value is mixed cell, and the result follows it even with CCX on: {1, 0, 1} gives 1
    // and {1, 1, 0} gives 0.
    CcxOptions ccx{};
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"WEP of 13 characters: 104 bits",
         [] {
             Pair p = base(vdlan::kAuthOpen, vdlan::kEncWep, 0);
             // 13 characters of 8 bits make 104. The key lies in slot 0 and the result names it 1.
             key(p, 0, "Lantern-Key13");
             return p;
         },
         {{"flags", "100"},
          {"defaultKey", "1"},
          {"hex", "0"},
          {"key1", "Lantern-Key13/104"},
          {"key2", "/0"},
          {"method", "7/0"},
          {"wepMode", "3"}}},
        {"WEP of 26 hex digits: 104 bits, hex",
         [] {
             Pair p = base(vdlan::kAuthShared, vdlan::kEncWep, 0);
             // The same 104 bits, counted as 26 digits of 4 bits because the text is taken as hex.
             key(p, 0, "0123456789abcdef0123456789");
             return p;
         },
         {{"hex", "1"}, {"key1", "0123456789abcdef0123456789/104"}}},
        {"long WEP of 16 characters: 128 bits",
         [] {
             Pair p = base(vdlan::kAuthOpen, vdlan::kEncWep, 0);
             // 16 characters of 8 bits make 128.
             key(p, 0, "sixteen-chars-16");
             return p;
         },
         {{"hex", "0"}, {"key1", "sixteen-chars-16/128"}}},
        {"long WEP of 32 hex digits: 128 bits, hex",
         [] {
             Pair p = base(vdlan::kAuthOpen, vdlan::kEncWep, 0);
             // 32 digits of 4 bits make 128.
             key(p, 0, "0123456789abcdef0123456789abcdef");
             return p;
         },
         {{"hex", "1"}, {"key1", "0123456789abcdef0123456789abcdef/128"}}},
        {"the default slot's length decides the bits of every key",
         [] {
             Pair p = base(vdlan::kAuthOpen, vdlan::kEncWep, 0);
             key(p, 0, "0123456789");
             key(p, 2, "drift");
             // The default slot holds "drift", 5 characters and so not hex, and that choice holds
             // for the other keys too. The ten digits in slot 0 would be 40 bits as hex but are
             // counted as characters: 10 times 8 is 80.
             p.e.defaultKey = 2;
             return p;
         },
         {{"defaultKey", "3"}, {"hex", "0"}, {"key1", "0123456789/80"}, {"key3", "drift/40"}}},
        {"WPA-PSK of 64 hex digits: 256 bits, hex",
         [] {
             // The profile says 802.1X, but for a pre-shared key the result's third flag is 0. No
             // WEP slot is in use, so the default key becomes -1.
             Pair p = base(vdlan::kAuthWpaPsk, vdlan::kEncTkip, 1);
             // 64 digits of 4 bits make 256; a pass phrase is counted by characters instead.
             key(p, 0, std::string(64, 'a').c_str());
             return p;
         },
         {{"flags", "110"},
          {"hex", "1"},
          {"psk", std::string(64, 'a') + "/256"},
          {"method", "7/0"},
          {"defaultKey", "-1"}}},
        {"WPA2-PSK pass phrase: 8 bits a character",
         [] {
             Pair p = base(vdlan::kAuthWpaPskAuto, vdlan::kEncAes, 1);
             // 17 characters of 8 bits make 136.
             key(p, 0, "meridian-2-secret");
             return p;
         },
         {{"flags", "110"}, {"hex", "0"}, {"psk", "meridian-2-secret/136"}}},
        {"open ad hoc, no encryption",
         [] {
             Pair p = base(vdlan::kAuthOpen, vdlan::kEncNone, 0);
             // Turns the preset infrastructure value to 0 and sets the ad hoc fields; with no
             // encryption the method is 0/0 rather than the 7/0 of the WEP and PSK cases.
             p.b.adhoc = 1;
             return p;
         },
         {{"name", "Office"},
          {"ssid", "Quayside"},
          {"infra", "0"},
          {"adhoc", "0/31/1/0"},
          {"flags", "000"},
          {"defaultKey", "-1"},
          {"method", "0/0"}}},
        {"EAP-TLS",
         [] {
             Pair p = eap(vdlan::kEapTls, 2);
             // A length of 0 means the usual 20 bytes, here A0 to B3, and not an empty
             // certificate.
             certificate(p.e.eap.typeData.tls.client.id, 0xA0, 0);
             // With a length given, just that many bytes are written: 01020304.
             certificate(p.e.eap.typeData.tls.root.id, 0x01, 4);
             platform::copyToField(p.e.eap.typeData.tls.server, "radius.corp");
             platform::copyToField(p.e.eap.typeData.tls.userName, "alice");
             return p;
         },
         {{"flags", "111"},
          {"method", "4/1"},
          {"logon", "1"},
          {"clientCert", "A0A1A2A3A4A5A6A7A8A9AAABACADAEAFB0B1B2B3"},
          {"serverCert", "01020304"},
          {"further", "radius.corp"},
          {"identity", "alice"}}},
        {"PEAP-MSCHAP-V2 with stored credentials",
         [] {
             Pair p = eap(vdlan::kEapPeapMschapv2, 1);
             auto& d = p.e.eap.typeData.peapMschapv2;
             credentials(d, "alice", "corp-pass", "CORP");
             // The second text becomes the identity, while the user name and the domain go to
             // fields of their own. The password's 9 characters give 72 bits.
             platform::copyToField(d.secondText, "outer");
             certificate(d.root.id, 0x10, 2);
             return p;
         },
         {{"method", "3/0"},
          {"logon", "0"},
          {"user", "alice"},
          {"password", "corp-pass/72"},
          {"further", "CORP"},
          {"identity", "outer"},
          {"serverCert", "1011"}}},
        {"PEAP-MSCHAP-V2 with the logon credentials",
         [] {
             Pair p = eap(vdlan::kEapPeapMschapv2, 3);
             // Set on purpose to be ignored: with source 3 the identity is the logon text, not
             // "outer".
             platform::copyToField(p.e.eap.typeData.peapMschapv2.secondText, "outer");
             return p;
         },
         {{"logon", "1"}, {"identity", "CORP\\bob"}, {"serverCert", ""}}},
        {"PEAP-TLS",
         [] {
             Pair p = eap(vdlan::kEapPeapTls, 2);
             // The inner method tells this from PEAP-MSCHAP-V2: both have 3 in front, but a
             // certificate gives 3/1 and a password 3/0. One byte of the hash is taken, so the
             // text is "20".
             certificate(p.e.eap.typeData.peapTls.client, 0x20, 1);
             platform::copyToField(p.e.eap.typeData.peapTls.server, "peap.corp");
             platform::copyToField(p.e.eap.typeData.peapTls.userName, "carol");
             return p;
         },
         {{"method", "3/1"}, {"clientCert", "20"}, {"further", "peap.corp"}, {"identity", "carol"}}},
        {"EAP-TTLS",
         [] {
             Pair p = eap(vdlan::kEapTtls, 1);
             // The two characters of the password give 16 bits.
             credentials(p.e.eap.typeData.ttls, "dave", "pw", "");
             return p;
         },
         {{"method", "5/0"}, {"user", "dave"}, {"password", "pw/16"}}},
        {"LEAP with a prompt",
         [] {
             Pair p = eap(vdlan::kEapLeap, 4);
             // LEAP has its own places: the user name becomes the identity and the password goes
             // to leapPassword with 7 times 8, or 56 bits, while the general password stays empty.
             credentials(p.e.eap.typeData.leap, "erin", "leap-pw", "LAB");
             return p;
         },
         {{"method", "1/0"},
          {"logon", "0"},
          {"identity", "erin"},
          {"leapPassword", "leap-pw/56"},
          {"password", "/0"},
          {"further", "LAB"},
          {"leapFlags", "0110"}}},
        {"EAP-FAST: the PAC's binary id in its stored length",
         [] {
             Pair p = eap(vdlan::kEapFast, 1);
             auto& d = p.e.eap.typeData.fast;
             credentials(d, "frank", "fast-pw", "");
             d.pacLess = 1;
             // The zero in the middle would end a text, so the id is copied as bytes and its
             // length kept beside it. The reference then reads "Corp radius 0A001B", in the form
             // that ParsePacName takes apart.
             const uint8_t aid[] = {0x0A, 0x00, 0x1B};
             std::memcpy(d.pac.aid, aid, sizeof aid);
             d.pac.aidLength = sizeof aid;
             platform::copyToField(d.pac.text1, "Corp");
             platform::copyToField(d.pac.text2, "radius");
             return p;
         },
         {{"method", "8/0"}, {"leapFlags", "0010"}, {"pac", "Corp radius 0A001B/1"}, {"identity", "frank"}}},
        {"PEAP-GTC with a token",
         [] {
             Pair p = eap(vdlan::kEapPeapGtc, 1);
             auto& d = p.e.eap.typeData.peapGtc;
             // This option is what sets the token flag; the next GTC case leaves it at 0 and gets
             // 0.
             d.typeOption = 2;
             credentials(d, "gina", "otp", "DOM");
             platform::copyToField(d.secondText, "anon");
             return p;
         },
         {{"method", "2/2"},
          {"gtc", "1"},
          {"user", "gina"},
          {"password", "otp/24"},
          {"further", "DOM"},
          {"identity", "anon"}}},
        {"PEAP-GTC with the logon credentials",
         [] {
             Pair p = eap(vdlan::kEapPeapGtc, 3);
             // The stored user and password are both dropped for source 3. The logon text lands in
             // the user name here, whereas PEAP-MSCHAP-V2 puts it in the identity.
             credentials(p.e.eap.typeData.peapGtc, "gina", "otp", "");
             return p;
         },
         {{"gtc", "0"}, {"logon", "1"}, {"user", "CORP\\bob"}, {"password", "/0"}}},
        {"computer authentication",
         [] {
             Pair p = eap(vdlan::kEapPeapMschapv2, 1);
             p.e.eap.machineAuth = 1;
             return p;
         },
         {{"machine", "1"}}},
        {"CCX and mixed cell", [] { return base(vdlan::kAuthOpen, vdlan::kEncNone, 0); }, {{"ccx", "1"}}, {1, 0, 1}},
        {"CCX without mixed cell",
         [] { return base(vdlan::kAuthOpen, vdlan::kEncNone, 0); },
         {{"ccx", "0"}},
         {1, 1, 0}},
    };
    return all;
}

TEST(AtherosConversion, ProfilesBecomeTheClientLibrarysData) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const Pair p = c.make();
        // New for each row, so no text of an earlier row can satisfy a later one.
        Data data;
        LogonCredentials logon(
            [](std::span<uint8_t, wcapi::kLogonRecordSize> record) { std::memcpy(record.data(), "CORP\\bob", 9); });
        // The logon reader above copies 9 bytes, the 8 characters of the name and the NUL. Rows
        // that do not ask for logon credentials show none of it in their fields.
        ConvertProfile(p.b, p.e, c.ccx, text(), logon, data.d);
        const auto fields = fieldsOf(data);
        // A field name misspelt in the table makes at() throw, so the row fails instead of being
        // passed over.
        for (const auto& [name, value] : c.expected) EXPECT_EQ(fields.at(name), value) << name;
    }
}

// Secrets left in the data by an earlier use are emptied, not kept beside the new ones.
TEST(AtherosConversion, EarlierSecretsAreEmptied) {
    Data data;
    // These are fields that the profile below has no value for, so they become empty just because
    // the conversion clears them. Slot 3 stands for keys beyond the one in use.
    text().assign(&data.d.password, "old", 3);
    text().assign(&data.d.leapPassword, "old", 3);
    text().assign(&data.d.wepKeys[3].text, "old", 3);
    // No reader is given, as an open profile does not need the logon credentials.
    LogonCredentials logon(nullptr);
    const Pair p = base(vdlan::kAuthOpen, vdlan::kEncNone, 0);
    ConvertProfile(p.b, p.e, {}, text(), logon, data.d);
    const auto fields = fieldsOf(data);
    EXPECT_EQ(fields.at("password"), "/0");
    EXPECT_EQ(fields.at("leapPassword"), "/0");
    EXPECT_EQ(fields.at("key4"), "/0");
}

TEST(AtherosConversion, LogonCredentialsAreReadOnceAndOnlyWhenNeeded) {
    int reads = 0;
    LogonCredentials logon([&](std::span<uint8_t, wcapi::kLogonRecordSize> record) {
        ++reads;
        // Fills the record to its last byte. The text still ends one character short of the
        // record's size, so the last byte is kept for the terminator.
        std::memset(record.data(), 'x', record.size());  // no NUL of its own
    });
    // Building the object does not read; the first Text() does, and the second call answers from
    // what was kept.
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(logon.Text().size(), wcapi::kLogonRecordSize - 1);
    EXPECT_EQ(logon.Text().size(), wcapi::kLogonRecordSize - 1);
    EXPECT_EQ(reads, 1);
    // A reader that writes nothing leaves an empty text, so the record has to be cleared before
    // the reader gets it.
    LogonCredentials none([](std::span<uint8_t, wcapi::kLogonRecordSize>) {});
    EXPECT_EQ(none.Text(), "");
}

TEST(AtherosConversion, CertificateHex) {
    CERT_ID id{};
    EXPECT_EQ(CertificateHex(id), "");  // none
    // The huge length is cut to the hash: 64 digits are 32 bytes.
    certificate(id, 0xF0, 0xFFFFFFFF);  // never beyond the hash
    EXPECT_EQ(CertificateHex(id).size(), 64u);
    certificate(id, 0x00, 8);
    // The length is 8 and bytes 4 to 7 are still 04 to 07, yet the result is empty: the first four
    // bytes alone decide whether there is a certificate.
    std::memset(id.hash, 0, 4);  // a first word of 0 is no certificate
    EXPECT_EQ(CertificateHex(id), "");
}

TEST(AtherosConversion, PacNames) {
    // A name is split at its first and its last blank: the first text before, the second between,
    // the hex id after. With a single blank the second text is all that follows it, so "0A1B" is
    // both text and id.
    struct Row {
        const char* name;
        const char* text1;
        const char* text2;
        std::vector<uint8_t> aid;
    };
    const std::string longText(70, 't');
    const std::vector<Row> rows = {
        {"Corp radius 0a1B", "Corp", "radius", {0x0A, 0x1B}},
        {"Corp Main Office 0A1B2", "Corp", "Main Office", {0x0A, 0x1B}},  // odd last digit ignored
        {"Corp 0A1B", "Corp", "0A1B", {0x0A, 0x1B}},                      // one blank: all after it
        {" lead 0A", "", "lead", {0x0A}},
        {"0A001B", "", "", {0x0A, 0x00, 0x1B}},  // no blank: all of it is the id, zero bytes kept
        {"Corp radius 0AZZ1B", "Corp", "radius", {0x0A}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PAC_ENTRY e;
        // Filled with a non-zero byte, so a text without its NUL or an unset length shows up.
        std::memset(&e, 0x55, sizeof e);
        ParsePacName(r.name, e);
        EXPECT_STREQ(e.text1, r.text1);
        EXPECT_STREQ(e.text2, r.text2);
        // An ASSERT, because the next line reads as many bytes as this length says.
        ASSERT_EQ(e.aidLength, r.aid.size());
        EXPECT_EQ(std::vector<uint8_t>(e.aid, e.aid + e.aidLength), r.aid);
    }
    PAC_ENTRY e;
    // Each part is longer than its field: the 70 characters are cut to 64 and still end in a NUL,
    // and the 200 digits, 100 bytes, are cut to 64 bytes.
    ParsePacName(longText + " " + longText + " " + std::string(200, 'a'), e);
    EXPECT_EQ(std::string(e.text1), longText.substr(0, 64));
    EXPECT_EQ(std::string(e.text2), longText.substr(0, 64));
    EXPECT_EQ(e.aidLength, 64u);
}

TEST(AtherosConversion, ConnectionCodesAndLinkEncryption) {
    // Several codes share a state, such as 502 and 503. The last two, 100 and 706, fall back to 1,
    // the state that 500 also gives.
    const std::vector<std::pair<uint32_t, uint32_t>> states = {{500, 1}, {501, 2}, {502, 3}, {503, 3}, {701, 4},
                                                               {702, 4}, {705, 4}, {901, 4}, {100, 1}, {706, 1}};
    for (const auto& [code, state] : states) EXPECT_EQ(StatusOfConnection(code).state, state) << code;
    EXPECT_STREQ(StatusOfConnection(901).text, "AtherosStatus: DHCP progress.");
    // Different link values can mean the same encryption: 2 and 3 both give 6, 4 and 7 both give
    // 9. The value 6 gives -1, which is distinct from the 1 that 0 gives.
    const std::vector<std::pair<uint32_t, int32_t>> ciphers = {{0, 1}, {1, 0}, {2, 6}, {3, 6},
                                                               {4, 9}, {7, 9}, {5, 4}, {6, -1}};
    for (const auto& [value, encryption] : ciphers) EXPECT_EQ(EncryptionOfLink(value), encryption) << value;
    // An empty text is an answer of its own, different from the "undefined error." that 9 gives.
    EXPECT_EQ(ErrorText(520), "");
    EXPECT_EQ(ErrorText(0xFFFFFFFF), "internal or general error.");
    EXPECT_EQ(ErrorText(9), "undefined error.");
}

}  // namespace
