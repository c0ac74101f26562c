// The machine's WZC library: its interfaces, its records in each version's layout, and the
// preferred lists that only the service's account may read.
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "platform/module/module.h"
#include "platform/text/text.h"
#include "sim/machine/machine.h"
#include "platform/wzc/wzcsapi.h"
#include "tests/support/machine.h"
#include "tests/support/sim_machine.h"

namespace {

using namespace platform;

constexpr const char* kAdapter = "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}";
const std::u16string kKey = u"{6b4b4d35-2f5e-4c8a-9d1b-3a7e5c2f8b41}";  // keys compare without case

struct Api {
    Module module;
    wzc::EnumInterfacesFn enumInterfaces = nullptr;
    wzc::QueryInterfaceFn query = nullptr;
    wzc::SetInterfaceFn set = nullptr;
    wzc::DeleteIntfObjFn deleteObj = nullptr;
};

// An entry of one layout with the adapter's key.
std::vector<uint8_t> entryFor(const wzc::Layout& layout, const std::u16string& key) {
    std::vector<uint8_t> entry(layout.entrySize);
    const char16_t* k = key.c_str();
    std::memcpy(entry.data() + wzc::kEntryKey, &k, sizeof k);
    return entry;
}

wzc::ConfigHead config(const char* ssid, uint32_t keyLength) {
    wzc::ConfigHead c{};
    c.ssidLength = uint32_t(std::strlen(ssid));
    std::memcpy(c.ssid, ssid, c.ssidLength);
    c.privacy = 0;
    c.infrastructureMode = 1;
    c.keyLength = keyLength;
    for (uint32_t i = 0; i < keyLength && i < sizeof c.keyMaterial; ++i) c.keyMaterial[i] = uint8_t('a' + i);
    return c;
}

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

void attachList(std::vector<uint8_t>& entry, const wzc::Layout& layout, std::vector<uint8_t>& list) {
    uint8_t* p = list.data();
    const uint32_t size = uint32_t(list.size());
    std::memcpy(entry.data() + layout.listOffset, &p, sizeof p);
    std::memcpy(entry.data() + layout.listOffset + wzc::kListPointerSize, &size, sizeof size);
}

class WzcLibrary : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(vdtest::vdsim({"init", machine().string()}), 0);
        ASSERT_EQ(Module::load("wzcsapi.dll", api_.module), 0u);
        EXPECT_EQ(api_.module.path(), machine() / "system" / "libwzcsapi.so");
        api_.enumInterfaces = api_.module.function<wzc::EnumInterfacesFn>("WZCEnumInterfaces");
        api_.query = api_.module.function<wzc::QueryInterfaceFn>("WZCQueryInterface");
        api_.set = api_.module.function<wzc::SetInterfaceFn>("WZCSetInterface");
        api_.deleteObj = api_.module.function<wzc::DeleteIntfObjFn>("WZCDeleteIntfObj");
        ASSERT_TRUE(api_.enumInterfaces && api_.query && api_.set && api_.deleteObj);
        for (const char* name : {"WZCRefreshInterface", "WZCEapolGetCustomAuthData", "WZCEapolSetCustomAuthData",
                                 "WZCEapolGetInterfaceParams", "WZCEapolSetInterfaceParams"})
            EXPECT_NE(api_.module.symbol(name), nullptr) << name;
    }
    void TearDown() override {
        service_.stop();
        MachineTest::TearDown();
    }
    static void setVersion(sim::Version v) {
        ASSERT_EQ(sim::updateWorld([&](sim::World& w) {
                      w.hardware.wzc.version = v;
                      return 0u;
                  }),
                  0u);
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
    std::free(table.keys);

    ASSERT_EQ(vdtest::vdsim({"remove-adapter", kAdapter}), 0);
    ASSERT_EQ(api_.enumInterfaces(nullptr, &table), 0u);
    EXPECT_EQ(table.count, 0u);
    std::free(table.keys);
    auto entry = entryFor(wzc::kLayouts[4], kKey);
    EXPECT_EQ(api_.query(nullptr, wzc::kFieldPreferred, entry.data(), nullptr), kErrorFileNotFound);
}

// Each version lays the same list out in its own sizes and offsets.
class WzcLayouts : public WzcLibrary, public testing::WithParamInterface<std::pair<sim::Version, uint32_t>> {};

TEST_P(WzcLayouts, ListsRoundTripInTheVersionsLayout) {
    const auto [version, interfaceVersion] = GetParam();
    setVersion(version);
    service_.start();
    const wzc::Layout layout = wzc::kLayouts[interfaceVersion];

    auto list = listOf(layout, {config("Harbour", 0), config("Quayside", 32)});
    auto entry = entryFor(layout, kKey);
    attachList(entry, layout, list);
    uint32_t done = 0;
    ASSERT_EQ(api_.set(nullptr, wzc::kFieldPreferred, entry.data(), &done), 0u);
    EXPECT_EQ(done, wzc::kFieldPreferred);

    auto answer = entryFor(layout, kKey);
    ASSERT_EQ(api_.query(nullptr, wzc::kFieldPreferred, answer.data(), &done), 0u);
    EXPECT_EQ(done, wzc::kFieldPreferred);
    const uint8_t* block = nullptr;
    uint32_t size = 0;
    std::memcpy(&block, answer.data() + layout.listOffset, sizeof block);
    std::memcpy(&size, answer.data() + layout.listOffset + wzc::kListPointerSize, sizeof size);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(size, list.size());
    EXPECT_EQ(std::memcmp(block, list.data(), size), 0);
    api_.deleteObj(answer.data());
    std::memcpy(&block, answer.data() + layout.listOffset, sizeof block);
    EXPECT_EQ(block, nullptr);

    // The lists are the service account's alone.
    struct stat st {};
    ASSERT_EQ(::stat((machine() / "etc/wzc/preferred.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    if (const uid_t nobody = vdtest::nobodyUid(); nobody != uid_t(-1)) {
        EXPECT_EQ(vdtest::runChild(
                      [&] {
                          auto mine = entryFor(layout, kKey);
                          return int(api_.query(nullptr, wzc::kFieldPreferred, mine.data(), nullptr));
                      },
                      nobody),
                  int(kErrorAccessDenied));
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, WzcLayouts,
                         testing::Values(std::pair{sim::Version{5, 1, 2600, 1106}, 2u},
                                         std::pair{sim::Version{5, 1, 2600, 1200}, 3u},
                                         std::pair{sim::Version{5, 2, 3790, 1830}, 4u},
                                         std::pair{sim::Version{5, 1, 2600, 5512}, 5u}));

TEST_F(WzcLibrary, RefusesAListItCannotHold) {
    service_.start();
    const wzc::Layout layout = wzc::kLayouts[4];
    for (auto bad : {config("x", 33), config("x", 0)}) {
        if (bad.keyLength == 0) bad.ssidLength = 33;
        auto list = listOf(layout, {bad});
        auto entry = entryFor(layout, kKey);
        attachList(entry, layout, list);
        EXPECT_EQ(api_.set(nullptr, wzc::kFieldPreferred, entry.data(), nullptr), kErrorInvalidParameter);
    }
    // A count beyond the bytes handed over.
    auto list = listOf(layout, {config("x", 5)});
    const wzc::ListHead head{2, 0};
    std::memcpy(list.data(), &head, sizeof head);
    auto entry = entryFor(layout, kKey);
    attachList(entry, layout, list);
    EXPECT_EQ(api_.set(nullptr, wzc::kFieldPreferred, entry.data(), nullptr), kErrorInvalidParameter);
}

}  // namespace
