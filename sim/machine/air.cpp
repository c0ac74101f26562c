/*
 * Decides which networks an adapter hears and which one it is joined to, computed afresh from the
 * world on each call. heard() filters by presence, radio, band and signal; linkOf() narrows that
 * to the wanted SSID and BSSID, asks accepts() about mode and security, and keeps the strongest.
 * Applied secrets are held as digests, so accepts() digests the network's own secret and compares.
 * The pointers returned lead into world.hardware, so the world must outlive them.
 */
#include "sim/machine/air.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/core/immortal.h"

namespace sim {

namespace {

// Infrastructure value 2 fits either kind of network, 0 only ad hoc ones and 1 only access points.
bool modeFits(const Network& n, const Applied& a) {
    return a.infrastructure == 2 || (a.infrastructure == 0) == n.adhoc;
}

bool cipherFits(Cipher c, Encryption e) {
    return (c == Cipher::Tkip && e == Encryption::Tkip) || (c == Cipher::Ccmp && e == Encryption::Aes);
}

// A server without a method never fits. With "tls" the method and identity are enough and the
// password is not compared.
bool eapFits(const Eap& server, const Applied& a) {
    return !server.method.empty() && a.eapMethod == server.method && a.eapIdentity == server.identity &&
           (server.method == "tls" || a.eapPassword == digestOf(server.password));
}

bool wepKeyFits(const Network& n, const Applied& a) {
    // The same slot is looked up on both sides, so the right key in slot 0 does not fit while the
    // adapter transmits with slot 1. The mask keeps the index within 0 to 3.
    const Bytes& key = n.wepKeys[a.wepTransmit & 3];
    return !key.empty() && a.wepKeys[a.wepTransmit & 3] == digestOf(key);
}

}  // namespace

Digest digestOf(std::span<const uint8_t> bytes) {
    Digest d{};
    unsigned size = 0;
    EVP_Digest(bytes.data(), bytes.size(), d.data(), &size, EVP_sha256(), nullptr);
    return d;
}

namespace {

std::optional<Bytes> derivePsk(std::string_view passphrase, std::string_view ssid) {
    Bytes psk(32);
    // Exactly 64 characters are taken as hex digits and never as a passphrase, so the SSID plays
    // no part: "0a" becomes the byte 10.
    if (passphrase.size() == 64) {
        for (size_t i = 0; i < 32; ++i) {
            unsigned v = 0;
            if (std::sscanf(std::string(passphrase.substr(i * 2, 2)).c_str(), "%2x", &v) != 1) return std::nullopt;
            psk[i] = uint8_t(v);
        }
        return psk;
    }
    if (passphrase.size() < 8 || passphrase.size() > 63) return std::nullopt;
    // The SSID is the salt, so one passphrase gives a different key on each network; WPA fixes the
    // 4096 rounds and 32 bytes.
    if (PKCS5_PBKDF2_HMAC_SHA1(passphrase.data(), int(passphrase.size()),
                               reinterpret_cast<const unsigned char*>(ssid.data()), int(ssid.size()), 4096,
                               int(psk.size()), psk.data()) != 1)
        return std::nullopt;
    return psk;
}

}  // namespace

std::optional<Bytes> pskOf(std::string_view passphrase, std::string_view ssid) {
    // A derivation costs milliseconds and every question about a link asks again: each pair
    // is derived once per process.
    struct Derived {
        std::mutex lock;
        std::map<std::pair<std::string, std::string>, std::optional<Bytes>> keys;
    };
    static platform::Immortal<Derived> kept;
    Derived& d = kept.get();
    const std::lock_guard guard(d.lock);
    auto& derived = d.keys;
    auto key = std::make_pair(std::string(passphrase), std::string(ssid));
    if (const auto found = derived.find(key); found != derived.end()) return found->second;
    // A failed derivation is kept as an empty optional too. The lock is held while deriving, so
    // two threads asking for the same pair do the work once.
    return derived.emplace(std::move(key), derivePsk(passphrase, ssid)).first->second;
}

bool accepts(const Network& n, const Applied& a) {
    if (!modeFits(n, a)) return false;
    const AuthMode auth = a.auth;
    switch (n.auth) {
    case Auth::Open:
    case Auth::Shared: {
        // AutoSwitch fits both open and shared networks; otherwise the mode must be the network's
        // own.
        const bool authFits = auth == AuthMode::AutoSwitch ||
                              auth == (n.auth == Auth::Open ? AuthMode::Open : AuthMode::Shared);
        if (!authFits) return false;
        if (n.cipher == Cipher::None) return a.encryption == Encryption::Disabled;
        if (a.encryption != Encryption::Wep) return false;
        return n.eap.method.empty() ? wepKeyFits(n, a) : eapFits(n.eap, a);  // dynamic WEP keys come from 802.1X
    }
    case Auth::WpaPsk:
    case Auth::Wpa2Psk:
    case Auth::WpaNone: {
        const AuthMode wanted = n.auth == Auth::WpaPsk    ? AuthMode::WpaPsk
                                : n.auth == Auth::Wpa2Psk ? AuthMode::Wpa2Psk
                                                          : AuthMode::WpaNone;
        const auto psk = pskOf(n.passphrase, n.ssid);
        // psk is tested before it is dereferenced: a passphrase of 5 characters gives no key, and
        // then nobody is let in.
        return auth == wanted && cipherFits(n.cipher, a.encryption) && psk && a.pmk == digestOf(*psk);
    }
    case Auth::Wpa:
    case Auth::Wpa2:
        return auth == (n.auth == Auth::Wpa ? AuthMode::Wpa : AuthMode::Wpa2) && cipherFits(n.cipher, a.encryption) &&
               eapFits(n.eap, a);
    }
    return false;
}

std::vector<const Network*> heard(const World& world, const Adapter& adapter) {
    std::vector<const Network*> out;
    if (!adapter.wireless || !world.present(adapter) || !world.radioOn(adapter)) return out;
    for (const auto& n : world.hardware.networks)
        if (adapter.hasBand(n.type) && n.signal >= kOutOfRange) out.push_back(&n);
    return out;
}

Link linkOf(const World& world, const Adapter& adapter) {
    Link link;
    const AdapterState* s = world.state.adapter(adapter.guid);
    if (!s || s->ssid.empty()) return link;
    // heard() makes the same tests, but its empty list alone would not do: an adapter in ad hoc
    // mode with its radio off would fall through and start its own network.
    if (!adapter.wireless || !world.present(adapter) || !world.radioOn(adapter)) return link;
    const auto around = heard(world, adapter);

    const Network* best = nullptr;
    bool adhocPeerHeard = false;
    for (const Network* n : around) {
        if (n->ssid != s->ssid) continue;
        // Noted before the BSSID and security tests, so a peer network that refuses the adapter
        // still keeps it from starting a second one under the same SSID.
        adhocPeerHeard = adhocPeerHeard || n->adhoc;
        if (s->bssid && *s->bssid != n->bssid) continue;
        if (!accepts(*n, s->applied)) continue;
        // Signals are negative, so -60 beats -70. On a tie the network listed first stays.
        if (!best || n->signal > best->signal) best = n;
    }
    if (best) {
        link.kind = Link::Kind::Associated;
        link.network = best;
        link.ssid = best->ssid;
        link.bssid = best->bssid;
        link.channel = best->channel;
        link.type = best->type;
        link.adhoc = best->adhoc;
    } else if (s->applied.infrastructure == 0 && !adhocPeerHeard) {
        // Nobody to join: the adapter starts the ad hoc network itself, with a locally
        // administered BSSID of its own.
        link.kind = Link::Kind::AdhocAlone;
        link.ssid = s->ssid;
        link.bssid = adapter.mac;
        // Sets the locally administered bit and clears the multicast bit: a first byte of 0x00
        // becomes 0x02, and 0x01 also becomes 0x02.
        link.bssid[0] = uint8_t((link.bssid[0] | 0x02) & 0xFE);
        link.channel = adapter.adhocChannel;
        link.type = adapter.hasBand(Band::G) ? Band::G : Band::B;
        link.adhoc = true;
    }
    return link;
}

bool channelInBand(uint32_t channel, Band band) {
    return band == Band::A ? channel >= 34 && channel <= 165 : channel >= 1 && channel <= 14;
}

// Channel 36 in band A gives 5180 and channel 6 gives 2437. Channel 14 lies off the 5 MHz grid and
// has its own value.
uint32_t frequencyMHz(uint32_t channel, Band band) {
    if (band == Band::A) return 5000 + 5 * channel;
    return channel == 14 ? 2484 : 2407 + 5 * channel;
}

}  // namespace sim
