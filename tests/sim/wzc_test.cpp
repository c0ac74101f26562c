// The machine's WZC library: its interfaces, its records in each version's layout, and the
// preferred lists that only the service's account may read.
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "platform/module/module.h"
#include "platform/text/text.h"
#include "platform/wzc/wzcsapi.h"
#include "sim/machine/machine.h"
#include "sim/wzc/records.h"
#include "tests/support/machine.h"
#include "tests/support/sim_machine.h"

namespace {

using namespace platform;

constexpr const char* kAdapter = "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}";
const std::u16string kKey = u"{6b4b4d35-2f5e-4c8a-9d1b-3a7e5c2f8b41}";  // keys compare without case

// Entry points looked up by name in the loaded module, which is kept beside them because they lead
// into its code.
struct Api {
    Module module;
    wzc::EnumInterfacesFn enumInterfaces = nullptr;
    wzc::QueryInterfaceFn query = nullptr;
    wzc::SetInterfaceFn set = nullptr;
    wzc::DeleteIntfObjFn deleteObj = nullptr;
};

// An entry of one layout with the adapter's key.
std::vector<uint8_t> entryFor(const wzc::Layout& layout, const std::u16string& key) {
    // The rest of the entry stays zero, so its list pointer is null until attachList or a query
    // sets it.
    std::vector<uint8_t> entry(layout.entrySize);
    const char16_t* k = key.c_str();
    // Stores the address of the text, not the text, so the caller's string must outlive the entry;
    // kKey does, being a namespace constant.
    std::memcpy(entry.data() + wzc::kEntryKey, &k, sizeof k);
    return entry;
}

// Builds the part of a configuration that the layouts have in common. The key bytes count up from
// 'a', so a length of 3 gives "abc". `length` stays 0 until listOf knows the layout.
wzc::ConfigHead config(const char* ssid, uint32_t keyLength) {
    wzc::ConfigHead c{};
    c.ssidLength = uint32_t(std::strlen(ssid));
    std::memcpy(c.ssid, ssid, c.ssidLength);
    c.privacy = 0;
    c.infrastructureMode = 1;
    c.keyLength = keyLength;
    // The stated length may exceed the array on purpose: the loop stops at the array's end while
    // keyLength keeps the larger number, which is how the refusal test gets its bad record.
    for (uint32_t i = 0; i < keyLength && i < sizeof c.keyMaterial; ++i) c.keyMaterial[i] = uint8_t('a' + i);
    return c;
}

// Lays out a head and then one slot of configSize bytes per configuration. The second
// configuration therefore starts at sizeof(ListHead) + configSize, and whatever a slot holds
// beyond ConfigHead stays zero.
std::vector<uint8_t> listOf(const wzc::Layout& layout, const std::vector<wzc::ConfigHead>& configs) {
    std::vector<uint8_t> list(sizeof(wzc::ListHead) + configs.size() * layout.configSize);
    const wzc::ListHead head{uint32_t(configs.size()), 0};
    std::memcpy(list.data(), &head, sizeof head);
    for (size_t i = 0; i < configs.size(); ++i) {
        wzc::ConfigHead c = configs[i];
        c.length = layout.configSize;
        std::memcpy(list.data() + sizeof head + i * layout.configSize, &c, sizeof c);
    }
    return list;
}

// Writes the list's address at listOffset and its byte size directly after the pointer. The entry
// borrows the list, so the vector must stay alive and must not be resized while the entry is in
// use.
void attachList(std::vector<uint8_t>& entry, const wzc::Layout& layout, std::vector<uint8_t>& list) {
    uint8_t* p = list.data();
    const uint32_t size = uint32_t(list.size());
    std::memcpy(entry.data() + layout.listOffset, &p, sizeof p);
    std::memcpy(entry.data() + layout.listOffset + wzc::kListPointerSize, &size, sizeof size);
}

class WzcLibrary : public vdtest::MachineTest {
protected:
    void SetUp() override {
        // The order matters: the base makes the folder and sets VERADYN_MACHINE, init fills the
        // folder, and only then is there a library to load. The service is left stopped so that a
        // test can set the version first or see calls fail without it.
        MachineTest::SetUp();
        ASSERT_EQ(vdtest::vdsim({"init", machine().string()}), 0);
        ASSERT_EQ(Module::load("wzcsapi.dll", api_.module), platform::kErrorSuccess);
        EXPECT_EQ(api_.module.path(), machine() / "system" / "libwzcsapi.so");
        api_.enumInterfaces = api_.module.function<wzc::EnumInterfacesFn>("WZCEnumInterfaces");
        api_.query = api_.module.function<wzc::QueryInterfaceFn>("WZCQueryInterface");
        api_.set = api_.module.function<wzc::SetInterfaceFn>("WZCSetInterface");
        api_.deleteObj = api_.module.function<wzc::DeleteIntfObjFn>("WZCDeleteIntfObj");
        // Stops here if a lookup failed, before a test could call through a null pointer.
        ASSERT_TRUE(api_.enumInterfaces && api_.query && api_.set && api_.deleteObj);
        for (const char* name : {"WZCRefreshInterface", "WZCEapolGetCustomAuthData", "WZCEapolSetCustomAuthData",
                                 "WZCEapolGetInterfaceParams", "WZCEapolSetInterfaceParams"})
            EXPECT_NE(api_.module.symbol(name), nullptr) << name;
    }
    void TearDown() override {
        // The service has to stop before the base class deletes the folder it works in.
        service_.stop();
        MachineTest::TearDown();
    }
    // Changes the version in the stored world. The layout test calls it before starting the
    // service.
    static void setVersion(sim::Version v) {
        ASSERT_EQ(sim::updateWorld([&](sim::World& w) {
                      w.hardware.wzc.version = v;
                      return platform::kErrorSuccess;
                  }),
                  platform::kErrorSuccess);
    }

    Api api_;
    vdtest::WzcService service_;
};

TEST_F(WzcLibrary, AnswersOnlyWhileTheServiceRuns) {
    wzc::KeyTable table{};
    EXPECT_EQ(api_.enumInterfaces(nullptr, &table), wzc::kErrorServerUnavailable);
    service_.start();
    ASSERT_EQ(api_.enumInterfaces(nullptr, &table), 0u);
    ASSERT_EQ(table.count, 1u);
    EXPECT_EQ(toUtf8(table.keys[0].guid), kAdapter);
    // The library allocates the key array and the caller releases it with free.
    std::free(table.keys);

    // The service keeps running here, so the removal has to reach it without a restart.
    ASSERT_EQ(vdtest::vdsim({"remove-adapter", kAdapter}), 0);
    ASSERT_EQ(api_.enumInterfaces(nullptr, &table), 0u);
    EXPECT_EQ(table.count, 0u);
    // Needed even for an empty table, and harmless if the pointer is null.
    std::free(table.keys);
    auto entry = entryFor(wzc::kLayouts[4], kKey);
    EXPECT_EQ(api_.query(nullptr, wzc::kFieldPreferred, entry.data(), nullptr), kErrorFileNotFound.code());
}

// Each version lays the same list out in its own sizes and offsets.
class WzcLayouts : public WzcLibrary, public testing::WithParamInterface<std::pair<sim::Version, uint32_t>> {};

TEST_P(WzcLayouts, ListsRoundTripInTheVersionsLayout) {
    const auto [version, interfaceVersion] = GetParam();
    setVersion(version);
    service_.start();
    // The second test parameter is the index into kLayouts.
    const wzc::Layout layout = wzc::kLayouts[interfaceVersion];

    // One configuration without a key and one with 32 key bytes, so both extremes make the round
    // trip.
    auto list = listOf(layout, {config("Harbour", 0), config("Quayside", 32)});
    auto entry = entryFor(layout, kKey);
    attachList(entry, layout, list);
    uint32_t done = 0;
    ASSERT_EQ(api_.set(nullptr, wzc::kFieldPreferred, entry.data(), &done), 0u);
    // The last argument returns the mask of fields that were handled.
    EXPECT_EQ(done, wzc::kFieldPreferred);

    // A fresh entry with nothing but the key, so the list found in it later can only come from the
    // query.
    auto answer = entryFor(layout, kKey);
    ASSERT_EQ(api_.query(nullptr, wzc::kFieldPreferred, answer.data(), &done), 0u);
    EXPECT_EQ(done, wzc::kFieldPreferred);
    const uint8_t* block = nullptr;
    uint32_t size = 0;
    std::memcpy(&block, answer.data() + layout.listOffset, sizeof block);
    std::memcpy(&size, answer.data() + layout.listOffset + wzc::kListPointerSize, sizeof size);
    ASSERT_NE(block, nullptr);
    // The sizes must agree before the memcmp, which would otherwise read past the shorter block.
    ASSERT_EQ(size, list.size());
    EXPECT_EQ(std::memcmp(block, list.data(), size), 0);
    api_.deleteObj(answer.data());
    std::memcpy(&block, answer.data() + layout.listOffset, sizeof block);
    // deleteObj also clears the pointer inside the caller's entry, so the stale address cannot be
    // used again.
    EXPECT_EQ(block, nullptr);

    // The lists are the service account's alone.
    struct stat st {};
    ASSERT_EQ(::stat((machine() / "etc/wzc/preferred.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    if (const uid_t nobody = vdtest::nobodyUid(); nobody != uid_t(-1)) {
        EXPECT_EQ(vdtest::runChild(
                      [&] {
                          // Runs in a child under the other account against the same running
                          // service. The answer travels back as an exit status, which keeps just
                          // the low 8 bits, so the expected code must be below 256.
                          auto mine = entryFor(layout, kKey);
                          return int(api_.query(nullptr, wzc::kFieldPreferred, mine.data(), nullptr));
                      },
                      nobody),
                  int(kErrorAccessDenied.code()));
    }
}

// Pairs a version with the layout it must use. The first two differ only in their last number,
// 1106 and 1200, yet need layouts 2 and 3, so major, minor and build alone cannot decide.
INSTANTIATE_TEST_SUITE_P(Versions, WzcLayouts,
                         testing::Values(std::pair{sim::Version{5, 1, 2600, 1106}, 2u},
                                         std::pair{sim::Version{5, 1, 2600, 1200}, 3u},
                                         std::pair{sim::Version{5, 2, 3790, 1830}, 4u},
                                         std::pair{sim::Version{5, 1, 2600, 5512}, 5u}));

TEST_F(WzcLibrary, RefusesAListItCannotHold) {
    service_.start();
    const wzc::Layout layout = wzc::kLayouts[4];
    for (auto bad : {config("x", 33), config("x", 0)}) {
        // The second case gets its bad SSID length here because config() copies as many bytes as
        // it counts, and 33 real characters could overrun the field. `bad` is a copy, so the
        // change stays within this pass.
        if (bad.keyLength == 0) bad.ssidLength = 33;
        auto list = listOf(layout, {bad});
        auto entry = entryFor(layout, kKey);
        attachList(entry, layout, list);
        EXPECT_EQ(api_.set(nullptr, wzc::kFieldPreferred, entry.data(), nullptr), kErrorInvalidParameter.code());
    }
    // A count beyond the bytes handed over.
    auto list = listOf(layout, {config("x", 5)});
    // Claims two configurations while the attached size covers one.
    const wzc::ListHead head{2, 0};
    std::memcpy(list.data(), &head, sizeof head);
    auto entry = entryFor(layout, kKey);
    attachList(entry, layout, list);
    EXPECT_EQ(api_.set(nullptr, wzc::kFieldPreferred, entry.data(), nullptr), kErrorInvalidParameter.code());
}

// A profile as the machine's WZC holds it, field by field, and the profile it stands for again.
struct BackCase {
    const char* name;
    // `version` selects the layout, as elsewhere in these tests.
    uint32_t version, auth, encryption, adhoc, manual, defaultKey;
    const char* key;  // as the profile holds it, in the default slot (keys[0] for WPA)
    // Counted in key bytes, not characters: ten hex digits make 5, and a pre-shared key makes 32.
    uint32_t keyLength, controlFlags;
    const char* readKey;  // what the read-back slot holds
    // Kept apart from `manual` because layout version 2 loses the flag on the way.
    uint32_t readManual;
};

class WzcBack : public testing::TestWithParam<BackCase> {};

TEST_P(WzcBack, AProfileReadsBackFromItsConfiguration) {
    const BackCase& c = GetParam();
    BASICPROFILE_INFO basic{};
    EAP_INFO eap{};
    // The SSID takes part in deriving the pre-shared key, so kIeeePsk is right for this name only.
    platform::copyToField(basic.ssid, "IEEE");
    basic.authentication = c.auth;
    basic.encryption = c.encryption;
    basic.adhoc = c.adhoc;
    basic.manual = c.manual;
    eap.defaultKey = c.defaultKey;
    // The WPA modes use slot 0 whatever the default is; the others use the default slot, so
    // wepHexDigits writes keys[2].
    KEY_SLOT& slot = eap.keys[c.auth >= vdlan::kAuthWpa ? 0 : c.defaultKey];
    platform::copyToField(slot.key, c.key);
    slot.length = uint32_t(std::strlen(c.key));

    const wzc::ConfigHead head = wzc::configurationOf(c.version, basic, eap);
    EXPECT_EQ(head.length, wzc::kLayouts[c.version].configSize);
    EXPECT_EQ(head.ssidLength, 4u);
    EXPECT_EQ(head.infrastructureMode, c.adhoc ? 0u : 1u);
    EXPECT_EQ(head.keyLength, c.keyLength);
    EXPECT_EQ(head.controlFlags, c.controlFlags);

    BASICPROFILE_INFO back{};
    EAP_INFO backEap{};
    ASSERT_TRUE(wzc::recordsOf(c.version, head, back, backEap));
    EXPECT_STREQ(back.ssid, "IEEE");
    EXPECT_EQ(back.authentication, c.auth);
    EXPECT_EQ(back.encryption, c.encryption);
    EXPECT_EQ(back.adhoc, c.adhoc);
    EXPECT_EQ(back.manual, c.readManual);
    // Reads the slot that the returned default names; the mask keeps the index within 0 to 3.
    const KEY_SLOT& read = backEap.keys[backEap.defaultKey & 3];
    EXPECT_EQ(std::string(platform::fieldText(read.key)), c.readKey);
    EXPECT_EQ(read.length, std::strlen(c.readKey));
}

// The pre-shared key of passphrase "password" on SSID "IEEE".
const char* kIeeePsk = "f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12e";

// WEP keys of 10 hex digits become 5 bytes with the hex flag set and read back in lower case; 13
// characters are taken as they stand, and 7 fit neither form, so no key is stored. A passphrase is
// hashed one way, so it reads back as 64 hex digits and never as the original words, while a key
// given in hex returns unchanged. "short" is below the 8-character minimum and yields no key.
INSTANTIATE_TEST_SUITE_P(
    Profiles, WzcBack,
    testing::Values(
        BackCase{"open", 5, vdlan::kAuthOpen, vdlan::kEncNone, 0, 0, 0, "", 0, 0, "", 0},
        BackCase{"wepHexDigits", 5, vdlan::kAuthShared, vdlan::kEncWep, 0, 0, 2, "0A1b2C3d4E", 5, wzc::kConfigHexKey,
                 "0a1b2c3d4e", 0},
        BackCase{"wepCharacters", 4, vdlan::kAuthOpen, vdlan::kEncWep, 0, 0, 1, "thirteenchars", 13, 0, "thirteenchars",
                 0},
        BackCase{"wepOddLengthHasNoKey", 5, vdlan::kAuthOpen, vdlan::kEncWep, 0, 0, 0, "abcdefg", 0, 0, "", 0},
        BackCase{"pskPassphrase", 5, vdlan::kAuthWpa2Psk, vdlan::kEncAes, 0, 0, 0, "password", 32, 0, kIeeePsk, 0},
        BackCase{"pskHexKey", 3, vdlan::kAuthWpaPsk, vdlan::kEncTkip, 0, 0, 0, kIeeePsk, 32, 0, kIeeePsk, 0},
        BackCase{"pskAdhoc", 5, vdlan::kAuthWpaNone, vdlan::kEncAes, 1, 0, 0, "password", 32, 0, kIeeePsk, 0},
        BackCase{"pskShortPassphraseHasNoKey", 5, vdlan::kAuthWpa2Psk, vdlan::kEncAes, 0, 0, 0, "short", 0, 0, "", 0},
        BackCase{"manualKept", 5, vdlan::kAuthOpen, vdlan::kEncNone, 0, 1, 0, "", 0, wzc::kConfigManual, "", 1},
        BackCase{"manualNotCarried", 2, vdlan::kAuthOpen, vdlan::kEncNone, 0, 1, 0, "", 0, 0, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
