#pragma once
// The saved state of the frame's command bars, checked before it is used:
// - Window\Rebar: State (bit 16 the lock, the low 16 bits the number of band values "0", "1",
//   ...), each band value its width (negated when the band starts a row) and its id;
// - Window\Toolbar: the toolbar's text option (i32) and then its buttons in order, one u32
//   command id each, 0 for a separator.
// A value that does not fit the frame's bars (unknown or repeated ids, a count or width out of
// range, a size that is not whole records) is dropped as a whole and the defaults serve.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "app/kit/app_settings.h"

namespace vdmain {

struct RebarState {
    bool locked = false;
    std::vector<vdkit::RebarBand> bands;  // empty: the bands keep their default order and sizes
    friend bool operator==(const RebarState&, const RebarState&) = default;
};

inline constexpr int16_t kMaxBandWidth = 8192;

// state: the State value (none when missing); valueAt(i): band value i (none when missing).
RebarState decodeRebarState(std::optional<uint32_t> state,
                            const std::function<std::optional<uint32_t>(uint32_t)>& valueAt,
                            std::span<const uint16_t> bandIds);
uint32_t encodeRebarStateWord(const RebarState& state);

// Text options of the main toolbar: 0 text below, 1 text right, 2 text right of the chosen
// buttons only, 3 no text.
inline constexpr int32_t kDefaultTextOption = 2;
// -1 (never set) becomes the default, anything above 3 becomes 3; none for other values.
std::optional<int32_t> normaliseTextOption(int32_t option);

struct ToolbarState {
    int32_t textOption = kDefaultTextOption;
    std::vector<uint32_t> commands;  // 0: separator
    friend bool operator==(const ToolbarState&, const ToolbarState&) = default;
};

std::vector<uint8_t> encodeToolbarState(const ToolbarState& state);
// None when the data is damaged: not whole records, more buttons than the defaults hold, a
// command that is not one of the default buttons, a button twice, a bad text option.
std::optional<ToolbarState> decodeToolbarState(std::span<const uint8_t> data, std::span<const uint32_t> defaults);

// The values under the per-user Window key.
class BarStateStore {
public:
    virtual ~BarStateStore() = default;
    virtual std::optional<uint32_t> readDword(const char* subkey, const char* name) = 0;
    virtual std::optional<std::vector<uint8_t>> readBinary(const char* subkey, const char* name) = 0;
    virtual void writeDword(const char* subkey, const char* name, uint32_t value) = 0;
    virtual void writeBinary(const char* subkey, const char* name, std::span<const uint8_t> data) = 0;
    virtual void remove(const char* subkey, const char* name) = 0;
};

// The store in the registry (HKCU Software\KORVINE\Veradynite\V2.0).
class CRegistryBarStore final : public BarStateStore {
public:
    std::optional<uint32_t> readDword(const char* subkey, const char* name) override;
    std::optional<std::vector<uint8_t>> readBinary(const char* subkey, const char* name) override;
    void writeDword(const char* subkey, const char* name, uint32_t value) override;
    void writeBinary(const char* subkey, const char* name, std::span<const uint8_t> data) override;
    void remove(const char* subkey, const char* name) override;
};

RebarState loadRebarState(BarStateStore& store, std::span<const uint16_t> bandIds);
void saveRebarState(BarStateStore& store, const RebarState& state);
// A state saved before "NewToolbar" was set is dropped once. None: the defaults.
std::optional<ToolbarState> loadToolbarState(BarStateStore& store, std::span<const uint32_t> defaults);
void saveToolbarState(BarStateStore& store, const ToolbarState& state);

}  // namespace vdmain
