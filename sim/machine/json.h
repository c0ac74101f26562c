#pragma once
// hardware.json and the state file in and out. Unknown members are ignored; missing ones take
// the defaults of model.h, so a hand-written hardware.json says only what matters to it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/error.h"
#include "sim/machine/export.h"
#include "sim/machine/model.h"

namespace sim {

// Answer 0, or kErrorInvalidData with what was wrong in *error.
VDSIM_API platform::HostError parseHardware(std::string_view text, Hardware& out, std::string* error = nullptr);
VDSIM_API platform::HostError parseNetwork(std::string_view text, Network& out, std::string* error = nullptr);
VDSIM_API platform::HostError parseState(std::string_view text, State& out, std::string* error = nullptr);
VDSIM_API std::string dumpHardware(const Hardware& hardware);
VDSIM_API std::string dumpState(const State& state);

// "00:11:22:AA:BB:CC" (or with dashes); false when it is not six hex pairs.
VDSIM_API bool parseMac(std::string_view text, Mac& out);
VDSIM_API std::string macText(const Mac& mac);
VDSIM_API std::string versionText(const Version& version);  // "a.b.c.d"

// Bytes as lower-case hex digits, and back: false unless it is pairs of lower-case hex digits.
VDSIM_API std::string hexText(std::span<const uint8_t> bytes);
VDSIM_API bool parseHexText(std::string_view hex, Bytes& out);
// A key as a station's software reads it: pairs of hex digits of either case (an odd last
// digit ignored), or, when any pair is not, the text's own bytes.
VDSIM_API Bytes keyBytes(std::string_view text);

}  // namespace sim
