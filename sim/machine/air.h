#pragma once
// What an adapter hears and whom it is joined to, worked out from the world and the state.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/machine/export.h"
#include "sim/machine/model.h"

namespace sim {

// The networks that the adapter hears now, in the order hardware.json lists them: none while
// its radio or switch is off, only those of its bands, none below kOutOfRange.
VDSIM_API std::vector<const Network*> heard(const World& world, const Adapter& adapter);

struct Link {
    enum class Kind {
        None,        // not joined
        Associated,  // to network (infrastructure or a peer's ad hoc network)
        AdhocAlone,  // started an ad hoc network that nobody else is on: not connected
    };
    Kind kind = Kind::None;
    const Network* network = nullptr;  // Associated: the BSS, inside world.hardware
    std::string ssid;
    Mac bssid{};
    uint32_t channel = 0;
    Band type = Band::G;
    bool adhoc = false;
    bool connected() const { return kind == Kind::Associated; }
};

// The adapter's link: the strongest heard BSS of the SSID it was told to join (and of the
// BSSID, when it was told one), whose mode and security accept what its software applied.
VDSIM_API Link linkOf(const World& world, const Adapter& adapter);

// Whether the network lets a station with this security in.
VDSIM_API bool accepts(const Network& network, const Applied& applied);

VDSIM_API Digest digestOf(std::span<const uint8_t> bytes);
inline Digest digestOf(std::string_view text) {
    return digestOf(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}
// The 32-byte pre-shared key of a passphrase (8 to 63 characters) or of 64 hex digits.
VDSIM_API std::optional<Bytes> pskOf(std::string_view passphrase, std::string_view ssid);

VDSIM_API bool channelInBand(uint32_t channel, Band band);
VDSIM_API uint32_t frequencyMHz(uint32_t channel, Band band);

}  // namespace sim
