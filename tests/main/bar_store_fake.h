/*
 * Keeps saved bar values in two maps, one for numbers and one for byte arrays, both keyed by
 * subkey and name joined with a slash. A write replaces what its key held, and a read of an absent
 * key gives nullopt. The maps are public, so a test can fill them before a run and inspect them
 * after it.
 */
#pragma once
// The saved bar state in memory, for the tests and the tour.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/main/bar_state.h"

namespace maintest {

class MemoryBarStore final : public vdmain::BarStateStore {
public:
    std::map<std::string, uint32_t> dwords;
    std::map<std::string, std::vector<uint8_t>> binaries;

    static std::string key(const char* subkey, const char* name) { return std::string(subkey) + "/" + name; }
    std::optional<uint32_t> readDword(const char* s, const char* n) override {
        const auto it = dwords.find(key(s, n));
        return it == dwords.end() ? std::nullopt : std::optional<uint32_t>(it->second);
    }
    std::optional<std::vector<uint8_t>> readBinary(const char* s, const char* n) override {
        const auto it = binaries.find(key(s, n));
        return it == binaries.end() ? std::nullopt : std::optional<std::vector<uint8_t>>(it->second);
    }
    void writeDword(const char* s, const char* n, uint32_t v) override { dwords[key(s, n)] = v; }
    // Copies the bytes, because the span is only a view of the caller's buffer.
    void writeBinary(const char* s, const char* n, std::span<const uint8_t> d) override {
        binaries[key(s, n)] = {d.begin(), d.end()};
    }
    void remove(const char* s, const char* n) override { binaries.erase(key(s, n)); }
};

}  // namespace maintest
