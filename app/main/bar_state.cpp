/*
 * Converts the layout of the command bars to and from stored values and refuses stored data that
 * does not fit the present bars. The load functions read through a BarStateStore and pass the raw
 * values to the decoders, which need the caller's band ids or default commands to check against;
 * the save functions encode and write. One bad entry rejects the whole state, so a half-restored
 * layout cannot result. CRegistryBarStore opens its key anew for each call and reports a failed
 * read as a missing value.
 */
#include "app/main/bar_state.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/registry/registry.h"

namespace vdmain {

namespace {

constexpr const char* kWindow = "Window";
constexpr const char* kRebar = "Window\\Rebar";

}  // namespace

RebarState decodeRebarState(std::optional<uint32_t> state,
                            const std::function<std::optional<uint32_t>(uint32_t)>& valueAt,
                            std::span<const uint16_t> bandIds) {
    // With the lock at bit 16, 0x00010003 means locked with three bands, while 0x00020003 has a
    // foreign bit and is dropped. Each early return also gives up the lock; a count of 0 keeps it
    // and leaves the bands at their defaults.
    if (!state || (*state & ~(vdkit::kRebarLocked | 0xFFFFu)) != 0) return {};
    const uint32_t count = *state & 0xFFFF;
    if (count > bandIds.size()) return {};
    RebarState out;
    out.locked = (*state & vdkit::kRebarLocked) != 0;
    for (uint32_t i = 0; i < count; ++i) {
        const std::optional<uint32_t> value = valueAt(i);
        if (!value) return {};
        // The low half is a signed width: 0xFF9C is -100, a band of width 100 that starts a row.
        // -32768 is refused before unpacking because its positive counterpart does not fit in 16
        // bits.
        const int16_t raw = int16_t(uint16_t(*value & 0xFFFF));
        if (raw == INT16_MIN) return {};
        const vdkit::RebarBand band = vdkit::unpackRebarBand(*value);
        const bool known = std::find(bandIds.begin(), bandIds.end(), band.id) != bandIds.end();
        const bool repeated = std::any_of(out.bands.begin(), out.bands.end(),
                                          [&](const vdkit::RebarBand& b) { return b.id == band.id; });
        if (!known || repeated || band.width > kMaxBandWidth) return {};
        out.bands.push_back(band);
    }
    return out;
}

uint32_t encodeRebarStateWord(const RebarState& state) {
    return (state.locked ? vdkit::kRebarLocked : 0u) | uint32_t(state.bands.size() & 0xFFFF);
}

std::optional<int32_t> normaliseTextOption(int32_t option) {
    // For example -1 gives 2, 7 gives 3, and -5 gives none, which makes decodeToolbarState refuse
    // the whole value.
    if (option == -1) return kDefaultTextOption;
    if (option < 0) return std::nullopt;
    return std::min(option, 3);
}

std::vector<uint8_t> encodeToolbarState(const ToolbarState& state) {
    // Two commands take 12 bytes: the option at offset 0, the commands at 4 and 8, in the
    // machine's byte order.
    std::vector<uint8_t> out(4 + 4 * state.commands.size());
    std::memcpy(out.data(), &state.textOption, 4);
    for (size_t i = 0; i < state.commands.size(); ++i) std::memcpy(out.data() + 4 + 4 * i, &state.commands[i], 4);
    return out;
}

std::optional<ToolbarState> decodeToolbarState(std::span<const uint8_t> data, std::span<const uint32_t> defaults) {
    // The size is tested first because the unsigned subtraction would wrap below 4. Four bytes are
    // valid and mean a toolbar without buttons; 10 bytes leave a remainder of 2 and are refused.
    if (data.size() < 4 || (data.size() - 4) % 4 != 0) return std::nullopt;
    const size_t count = (data.size() - 4) / 4;
    // Separators count towards this limit too.
    if (count > defaults.size()) return std::nullopt;
    int32_t option = 0;
    std::memcpy(&option, data.data(), 4);
    const std::optional<int32_t> normal = normaliseTextOption(option);
    if (!normal) return std::nullopt;
    ToolbarState out;
    out.textOption = *normal;
    for (size_t i = 0; i < count; ++i) {
        uint32_t command = 0;
        std::memcpy(&command, data.data() + 4 + 4 * i, 4);
        // Zero is a separator, so it may repeat and need not be among the defaults.
        if (command != 0) {
            if (std::find(defaults.begin(), defaults.end(), command) == defaults.end()) return std::nullopt;
            if (std::find(out.commands.begin(), out.commands.end(), command) != out.commands.end()) return std::nullopt;
        }
        out.commands.push_back(command);
    }
    return out;
}

RebarState loadRebarState(BarStateStore& store, std::span<const uint16_t> bandIds) {
    // The band values are read one at a time, after State has passed its checks, and reading stops
    // at the first bad one.
    return decodeRebarState(
        store.readDword(kRebar, "State"),
        [&](uint32_t i) { return store.readDword(kRebar, std::to_string(i).c_str()); }, bandIds);
}

void saveRebarState(BarStateStore& store, const RebarState& state) {
    store.writeDword(kRebar, "State", encodeRebarStateWord(state));
    // Values left by an earlier save with more bands stay in the store, but the count in State
    // keeps them from being read.
    for (size_t i = 0; i < state.bands.size(); ++i)
        store.writeDword(kRebar, std::to_string(i).c_str(), vdkit::packRebarBand(state.bands[i]));
}

std::optional<ToolbarState> loadToolbarState(BarStateStore& store, std::span<const uint32_t> defaults) {
    // A missing marker counts as unset. The old value is removed before the marker is written; in
    // the other order, an interruption between the two would let the next load accept the old
    // data.
    if (store.readDword(kWindow, "NewToolbar") != 1u) {
        store.remove(kWindow, "Toolbar");
        store.writeDword(kWindow, "NewToolbar", 1);
        return std::nullopt;
    }
    const std::optional<std::vector<uint8_t>> data = store.readBinary(kWindow, "Toolbar");
    if (!data) return std::nullopt;
    return decodeToolbarState(*data, defaults);
}

void saveToolbarState(BarStateStore& store, const ToolbarState& state) {
    store.writeBinary(kWindow, "Toolbar", encodeToolbarState(state));
}

namespace {

using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;

bool openSubkey(const char* subkey, Key& out) {
    Key settings;
    // A nonzero result means failure. The settings key has to exist already, while the subkey is
    // created on demand, for reads as well as writes.
    if (Key::open(Hive::CurrentUser, vdkit::kSettingsKeyPath, Access::All, settings)) return false;
    return settings.createSubKey(subkey, out) == platform::kErrorSuccess;
}

constexpr uint32_t kRegBinary = 3;

}  // namespace

std::optional<uint32_t> CRegistryBarStore::readDword(const char* subkey, const char* name) {
    Key key;
    uint32_t value = 0;
    if (!openSubkey(subkey, key) || key.readDword(name, value) != platform::kErrorSuccess) return std::nullopt;
    return value;
}

std::optional<std::vector<uint8_t>> CRegistryBarStore::readBinary(const char* subkey, const char* name) {
    Key key;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    // A value stored under another registry type counts as missing, even if its bytes would
    // decode.
    if (!openSubkey(subkey, key) || key.readValue(name, type, data) != platform::kErrorSuccess || type != kRegBinary)
        return std::nullopt;
    return data;
}

void CRegistryBarStore::writeDword(const char* subkey, const char* name, uint32_t value) {
    Key key;
    // Window state: a value that cannot be stored gives the defaults at the next start.
    if (openSubkey(subkey, key)) static_cast<void>(key.setDword(name, value));
}

void CRegistryBarStore::writeBinary(const char* subkey, const char* name, std::span<const uint8_t> data) {
    Key key;
    if (openSubkey(subkey, key)) static_cast<void>(key.setValue(name, kRegBinary, data));
}

void CRegistryBarStore::remove(const char* subkey, const char* name) {
    Key key;
    // A stale value is checked before use and falls back to the defaults.
    if (openSubkey(subkey, key)) static_cast<void>(key.deleteValue(name));
}

}  // namespace vdmain
