// The saved state of the command bars: what a good value gives back, and the defaults for every
// kind of damage.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "app/main/bar_state.h"
#include "tests/main/bar_store_fake.h"

namespace {

using vdmain::RebarState;
using vdmain::ToolbarState;

// Checks that the saved layout of the command bars survives a round trip and that damaged values
// are refused whole. Rebar bands are kept as one state word plus one packed number each, read
// through a lookup by index; toolbar buttons are one block of bytes. decode() and raw() feed
// chosen values to the decoders, and a store in memory serves the load and save tests. kIds and
// kButtons list the bands and buttons a state may name; command 0 is accepted besides.
constexpr uint16_t kIds[] = {0xE810, 0xE800};
constexpr uint32_t kButtons[] = {32807, 32825, 32804, 32805};

RebarState decode(std::optional<uint32_t> state, std::map<uint32_t, uint32_t> values) {
    return vdmain::decodeRebarState(
        state,
        [&](uint32_t i) -> std::optional<uint32_t> {
            // An absent index gives nullopt, which is how the ValueMissing case works: two bands
            // are announced and one is there.
            const auto it = values.find(i);
            return it == values.end() ? std::nullopt : std::optional<uint32_t>(it->second);
        },
        kIds);
}

TEST(RebarState, GoodValuesComeBackInTheirOrder) {
    const RebarState saved{true, {{0xE800, 300, true}, {0xE810, 120, false}}};
    std::map<uint32_t, uint32_t> values;
    for (size_t i = 0; i < saved.bands.size(); ++i) values[uint32_t(i)] = vdkit::packRebarBand(saved.bands[i]);
    EXPECT_EQ(decode(vdmain::encodeRebarStateWord(saved), values), saved);
}

struct DamagedRebar {
    const char* name;
    std::optional<uint32_t> state;
    std::map<uint32_t, uint32_t> values;
};

class RebarDamage : public testing::TestWithParam<DamagedRebar> {};

// One bad band costs the whole state: ValueMissing has a good band 0 and still ends as
// RebarState{}.
TEST_P(RebarDamage, FallsBackToTheDefaults) { EXPECT_EQ(decode(GetParam().state, GetParam().values), RebarState{}); }

// A value holds the band's id in its upper 16 bits and the width in the lower: 0xE8000010 is band
// 0xE800 at 16. Three bands are one more than kIds has, and 0x8000 as a signed 16-bit number is
// -32768, which has no positive counterpart.
INSTANTIATE_TEST_SUITE_P(
    Cases, RebarDamage,
    testing::Values(DamagedRebar{"Missing", std::nullopt, {}},
                    DamagedRebar{"MoreBandsThanTheFrameHas", 3, {{0, 0xE8000010}, {1, 0xE8100010}, {2, 0xE8000010}}},
                    DamagedRebar{"UnknownBits", 0x20001, {{0, 0xE8000010}}},
                    DamagedRebar{"UnknownBand", 1, {{0, 0x12340010}}},
                    DamagedRebar{"BandTwice", 2, {{0, 0xE8000010}, {1, 0xE8000020}}},
                    DamagedRebar{"ValueMissing", 2, {{0, 0xE8000010}}},
                    DamagedRebar{"WidthTooLarge", 1, {{0, 0xE8007FFF}}},
                    DamagedRebar{"WidthNotNegatable", 1, {{0, 0xE8008000}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Encodes without checking against kButtons, so that states the decoder must refuse can be built
// too.
std::vector<uint8_t> raw(int32_t option, std::vector<uint32_t> commands) {
    return vdmain::encodeToolbarState({option, std::move(commands)});
}

TEST(ToolbarState, RoundTripsAndNormalisesTheTextOption) {
    const ToolbarState state{1, {32825, 0, 32807}};
    EXPECT_EQ(vdmain::decodeToolbarState(vdmain::encodeToolbarState(state), kButtons), state);
    // Odd options do not all end alike: 7 becomes 3 and -1 becomes 2, while -5 in the damage cases
    // is refused.
    EXPECT_EQ(vdmain::decodeToolbarState(raw(7, {}), kButtons)->textOption, 3);
    EXPECT_EQ(vdmain::decodeToolbarState(raw(-1, {}), kButtons)->textOption, 2);
}

struct DamagedToolbar {
    const char* name;
    std::vector<uint8_t> data;
};

class ToolbarDamage : public testing::TestWithParam<DamagedToolbar> {};

TEST_P(ToolbarDamage, IsDropped) { EXPECT_FALSE(vdmain::decodeToolbarState(GetParam().data, kButtons)); }

std::vector<uint8_t> cut(std::vector<uint8_t> data, size_t size) {
    data.resize(size);
    return data;
}

// The five zeros are one entry more than kButtons has.
INSTANTIATE_TEST_SUITE_P(Cases, ToolbarDamage,
                         testing::Values(DamagedToolbar{"Empty", {}},
                                         DamagedToolbar{"NotWholeRecords", cut(raw(1, {32807}), 7)},
                                         DamagedToolbar{"UnknownCommand", raw(1, {99999})},
                                         DamagedToolbar{"ButtonTwice", raw(1, {32807, 32807})},
                                         DamagedToolbar{"MoreButtonsThanDefaults", raw(1, {0, 0, 0, 0, 0})},
                                         DamagedToolbar{"NegativeOption", raw(-5, {32807})}),
                         [](const auto& info) { return std::string(info.param.name); });

using MemoryStore = maintest::MemoryBarStore;

TEST(ToolbarState, AStateOfTheOlderLayoutIsDiscardedOnce) {
    MemoryStore store;
    store.binaries["Window/Toolbar"] = raw(1, {32807});
    // Without the NewToolbar mark the stored block is deleted unused and the mark is set to 1; the
    // state saved below is then accepted.
    EXPECT_FALSE(vdmain::loadToolbarState(store, kButtons));
    EXPECT_EQ(store.binaries.count("Window/Toolbar"), 0u);
    EXPECT_EQ(store.dwords["Window/NewToolbar"], 1u);

    vdmain::saveToolbarState(store, {0, {32825}});
    EXPECT_EQ(vdmain::loadToolbarState(store, kButtons), (ToolbarState{0, {32825}}));
}

TEST(RebarState, SavedStateLoadsBack) {
    MemoryStore store;
    const RebarState state{true, {{0xE810, 200, false}, {0xE800, 410, true}}};
    vdmain::saveRebarState(store, state);
    // 0x10002 is the band count 2 in the low half plus 0x10000 for the leading true.
    EXPECT_EQ(store.dwords["Window\\Rebar/State"], 0x10002u);
    EXPECT_EQ(vdmain::loadRebarState(store, kIds), state);
}

}  // namespace
