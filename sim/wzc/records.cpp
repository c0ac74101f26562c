/*
 * Converts a profile's record pair into a WZC network configuration and back, by the rules of an
 * interface version from 2 to 5. The way back cannot recover a passphrase: configurationOf stores
 * the 32 bytes derived from it, and recordsOf returns those as 64 hex digits, which
 * configurationOf then decodes to the same 32 bytes. Both directions share the keyless() rule, so
 * they agree on which networks carry no key. The conversions work on their arguments alone;
 * machineVersion() reads the simulated world.
 */
#include "sim/wzc/records.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "platform/text/text.h"
#include "sim/machine/air.h"
#include "sim/machine/machine.h"

namespace wzc {

namespace {

// Authentications whose networks WZC keeps without a key: WPA from version 3, WPA2 too in 5.
bool keyless(uint32_t version, uint32_t authentication) {
    return (version >= 3 && authentication == vdlan::kAuthWpa) || (version == 5 && authentication == vdlan::kAuthWpa2);
}

// Authentications that a 32-byte key leaves as they are; any other becomes WPA-PSK (or
// WPA-None for ad hoc).
bool pskAuthentication(uint32_t version, uint32_t authentication) {
    return authentication == vdlan::kAuthWpaPsk || authentication == vdlan::kAuthWpaNone ||
           (version == 5 && authentication == vdlan::kAuthWpa2Psk);
}

std::string_view keyText(const KEY_SLOT& slot) {
    // The length is held to the size of the field, so a wrong one cannot lead past the slot.
    return platform::fieldText(std::span(slot.key, std::min<size_t>(slot.length, sizeof slot.key)));
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Pairs of hex digits as bytes; nothing when the text is anything else.
std::optional<sim::Bytes> hexBytes(std::string_view text) {
    // An odd count cannot form pairs. "0aFF" gives the bytes 10 and 255, and an empty text gives
    // an empty result, not nullopt.
    if (text.size() % 2) return std::nullopt;
    sim::Bytes out;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = hexValue(text[i]), lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(uint8_t(hi * 16 + lo));
    }
    return out;
}

void putKey(ConfigHead& config, const sim::Bytes& key) {
    config.keyLength = uint32_t(std::min(key.size(), sizeof config.keyMaterial));
    std::memcpy(config.keyMaterial, key.data(), config.keyLength);
}

void putHexSlot(KEY_SLOT& slot, std::span<const uint8_t> key) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : key) text += {kDigits[b >> 4], kDigits[b & 15]};
    platform::copyToField(slot.key, text);
    // Counts digits, not key bytes: a 32-byte key makes a length of 64.
    slot.length = uint32_t(text.size());
}

}  // namespace

uint32_t machineVersion() {
    sim::World world;
    if (sim::readWorld(world) != platform::kErrorSuccess) return 5;
    const sim::Version& v = world.hardware.wzc.version;
    return std::clamp<uint32_t>(interfaceVersion(v.major, v.minor, v.build, v.revision), 2, 5);
}

ConfigHead configurationOf(uint32_t version, const BASICPROFILE_INFO& basic, const EAP_INFO& eap) {
    ConfigHead config{};
    // version indexes the table unchecked, so callers must pass one that it has; machineVersion()
    // stays within 2 to 5.
    config.length = kLayouts[version].configSize;
    const std::string_view ssid = platform::fieldText(basic.ssid).substr(0, sizeof config.ssid);
    config.ssidLength = uint32_t(ssid.size());
    std::memcpy(config.ssid, ssid.data(), ssid.size());
    if (version >= 4 && basic.manual) config.controlFlags |= kConfigManual;
    config.privacy = basic.encryption;
    config.authenticationMode = basic.authentication;
    config.infrastructureMode = basic.adhoc ? 0 : 1;
    // Leaves keyLength at 0, which recordsOf reads as "no key".
    if (basic.encryption == vdlan::kEncNone || keyless(version, basic.authentication)) return config;

    const bool psk = basic.authentication == vdlan::kAuthWpaPsk || basic.authentication == vdlan::kAuthWpa2Psk ||
                     basic.authentication == vdlan::kAuthWpaNone || basic.authentication == vdlan::kAuthWpaPskAuto;
    if (psk) {
        const std::string_view text = keyText(eap.keys[0]);
        // 64 characters are the key itself in hex; any other length is a passphrase, hashed with
        // the SSID, so the same passphrase gives another key on another network. If neither works,
        // the configuration goes out without a key.
        if (const auto key = text.size() == 64 ? hexBytes(text) : sim::pskOf(text, ssid)) putKey(config, *key);
        return config;
    }
    if (basic.encryption != vdlan::kEncWep) return config;
    // The mask keeps the index within the four slots: 6 becomes 2.
    config.keyIndex = eap.defaultKey & 3;
    const std::string_view text = keyText(eap.keys[config.keyIndex]);
    // 10 and 26 digits are keys of 5 and 13 bytes. A text of that length with other characters
    // matches no length below either and leaves the key empty.
    if (text.size() == 10 || text.size() == 26) {
        if (const auto key = hexBytes(text)) {
            putKey(config, *key);
            config.controlFlags |= kConfigHexKey;
            return config;
        }
    }
    if (text.size() == 5 || text.size() == 13 || text.size() == 16)
        putKey(config, sim::Bytes(text.begin(), text.end()));
    return config;
}

bool recordsOf(uint32_t version, const ConfigHead& config, BASICPROFILE_INFO& basic, EAP_INFO& eap) {
    const size_t ssidLength = std::min<size_t>(config.ssidLength, sizeof config.ssid);
    platform::copyToField(basic.ssid, std::string_view(reinterpret_cast<const char*>(config.ssid), ssidLength));
    if (version >= 4 && (config.controlFlags & kConfigManual)) basic.manual = 1;
    basic.authentication = config.authenticationMode;
    basic.encryption = config.privacy;
    // basic is partly filled by now, so a caller must drop the records on false.
    if (config.privacy == vdlan::kEncNone && config.authenticationMode == vdlan::kAuthShared) return false;
    basic.adhoc = config.infrastructureMode == 0;
    // An index above 3 has no slot in eap.keys; the profile is then still returned, without its
    // key.
    if (config.keyLength == 0 || config.privacy == vdlan::kEncNone || keyless(version, config.authenticationMode) ||
        config.keyIndex > 3)
        return true;

    eap.defaultKey = config.keyIndex;
    KEY_SLOT& slot = eap.keys[config.keyIndex];
    const std::span<const uint8_t> key(config.keyMaterial,
                                       std::min<size_t>(config.keyLength, sizeof config.keyMaterial));
    if (config.keyLength == 32) {
        // In version 4, for example, WPA2-PSK is not on the list, so a 32-byte key turns it into
        // WPA-PSK.
        if (!pskAuthentication(version, config.authenticationMode)) {
            basic.authentication = basic.adhoc ? vdlan::kAuthWpaNone : vdlan::kAuthWpaPsk;
            if (basic.encryption != vdlan::kEncTkip && basic.encryption != vdlan::kEncAes)
                basic.encryption = vdlan::kEncAes;
            eap.eap.ieee8021x = 1;
        }
        putHexSlot(slot, key);
        return true;
    }
    // Any other length is a WEP key, and only WEP's lengths are taken.
    eap.eap.ieee8021x = 0;
    basic.encryption = vdlan::kEncWep;
    if (basic.authentication != vdlan::kAuthShared) basic.authentication = vdlan::kAuthOpen;
    // The profile stays WEP, but its key slot is not filled.
    if (key.size() != 5 && key.size() != 13 && key.size() != 16) return true;
    // The flag restores the form in which the key was given: 5 bytes become 10 digits with it and
    // 5 characters without.
    if (config.controlFlags & kConfigHexKey) {
        putHexSlot(slot, key);
    } else {
        platform::copyToField(slot.key, std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
        slot.length = uint32_t(key.size());
    }
    return true;
}

}  // namespace wzc
