#include "device/wzc_records.h"

#include <openssl/evp.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/text/text.h"

namespace vdlandev {

using vdlan::kSuccess;

namespace {

constexpr uint32_t bit(uint32_t n) { return 1u << n; }

constexpr WzcVersion kWzcVersions[] = {
    {2, wzc::kLayouts[2], wzc::kFieldPreferred, false, false, 0, bit(4) | bit(5)},
    {3, wzc::kLayouts[3], wzc::kFieldPreferred, false, false, bit(3), bit(4) | bit(5)},
    {4, wzc::kLayouts[4], wzc::kFieldPreferred, false, true, bit(3), bit(4) | bit(5)},
    {5, wzc::kLayouts[5], wzc::kFieldAll, true, true, bit(3) | bit(6), bit(4) | bit(5) | bit(7)},
};

void writeHex(std::span<const uint8_t> bytes, KEY_SLOT& slot) {
    static constexpr char kDigits[] = "0123456789abcdef";
    size_t n = 0;
    for (uint8_t b : bytes) {
        slot.key[n++] = kDigits[b >> 4];
        slot.key[n++] = kDigits[b & 15];
    }
    slot.key[n] = '\0';
    slot.length = uint32_t(n);
}

std::optional<uint8_t> hexDigit(char c) {
    if (c >= '0' && c <= '9') return uint8_t(c - '0');
    if (c >= 'a' && c <= 'f') return uint8_t(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return uint8_t(c - 'A' + 10);
    return std::nullopt;
}

// Text of hex digits into bytes; false when it is not all pairs of hex digits.
bool readHex(std::string_view text, std::span<uint8_t> out) {
    if (text.size() != 2 * out.size()) return false;
    for (size_t i = 0; i < out.size(); ++i) {
        const auto hi = hexDigit(text[2 * i]), lo = hexDigit(text[2 * i + 1]);
        if (!hi || !lo) return false;
        out[i] = uint8_t(*hi << 4 | *lo);
    }
    return true;
}

std::string_view slotText(const KEY_SLOT& slot) {
    const size_t length = std::min<size_t>(slot.length, sizeof slot.key);
    return std::string_view(slot.key, strnlen(slot.key, length));
}

bool pskAuthentication(uint32_t authentication) {
    return authentication == vdlan::kAuthWpaPsk || authentication == vdlan::kAuthWpa2Psk ||
           authentication == vdlan::kAuthWpaNone || authentication == vdlan::kAuthWpaPskAuto;
}

}  // namespace

const WzcVersion* wzcVersion(uint32_t version) {
    for (const WzcVersion& v : kWzcVersions)
        if (v.version == version) return &v;
    return nullptr;
}

ERROR_CODE convertConfiguration(const WzcVersion& v, std::span<const uint8_t> config, BASICPROFILE_INFO& basic,
                                EAP_INFO& eap) {
    if (config.size() != v.layout.configSize || readAt<uint32_t>(config, 0) != v.layout.configSize)
        return vdlan::kErrWzcUnsupported;
    wzc::ConfigHead head{};
    std::memcpy(&head, config.data(), sizeof head);

    const uint32_t ssidLength = std::min<uint32_t>(head.ssidLength, sizeof head.ssid);
    std::memcpy(basic.ssid, head.ssid, ssidLength);
    basic.ssid[ssidLength] = '\0';
    if (v.readsManualFlag && (head.controlFlags & wzc::kConfigManual)) basic.manual = 1;
    basic.authentication = head.authenticationMode;
    basic.encryption = head.privacy;
    if (head.privacy == vdlan::kEncNone && head.authenticationMode == vdlan::kAuthShared) return vdlan::kErrCannotCarry;
    basic.adhoc = head.infrastructureMode == 0 ? 1 : 0;

    const bool noKeyAuth = head.authenticationMode < 32 && (v.noKeyAuths & bit(head.authenticationMode));
    // A key index outside the four slots names no slot: the network is kept without a key.
    if (head.keyLength == 0 || head.privacy == vdlan::kEncNone || noKeyAuth || head.keyIndex > 3) return kSuccess;
    eap.defaultKey = head.keyIndex;
    KEY_SLOT& slot = eap.keys[head.keyIndex];
    const std::span<const uint8_t> key(head.keyMaterial, std::min<uint32_t>(head.keyLength, sizeof head.keyMaterial));

    if (head.keyLength == 32) {
        const bool keep = head.authenticationMode < 32 && (v.keepAuthsFor32 & bit(head.authenticationMode));
        if (!keep) {
            basic.authentication = basic.adhoc ? vdlan::kAuthWpaNone : vdlan::kAuthWpaPsk;
            if (basic.encryption != vdlan::kEncTkip && basic.encryption != vdlan::kEncAes)
                basic.encryption = vdlan::kEncAes;
            eap.eap.ieee8021x = 1;
        }
        writeHex(key, slot);
        return kSuccess;
    }
    eap.eap.ieee8021x = 0;
    basic.encryption = vdlan::kEncWep;
    if (basic.authentication != vdlan::kAuthOpen && basic.authentication != vdlan::kAuthShared)
        basic.authentication = vdlan::kAuthOpen;
    // Only WEP's lengths are taken; a slot never claims more than it holds.
    if (head.keyLength != 5 && head.keyLength != 13 && head.keyLength != 16) return kSuccess;
    if (head.controlFlags & wzc::kConfigHexKey) {
        writeHex(key, slot);
    } else {
        std::memcpy(slot.key, key.data(), key.size());
        slot.key[key.size()] = '\0';
        slot.length = uint32_t(key.size());
    }
    return kSuccess;
}

void convertList(const WzcVersion& v, std::span<const uint8_t> list, std::vector<BASICPROFILE_INFO>& basics,
                 std::vector<EAP_INFO>& eaps) {
    basics.clear();
    eaps.clear();
    if (list.size() < sizeof(wzc::ListHead)) return;
    const size_t room = (list.size() - sizeof(wzc::ListHead)) / v.layout.configSize;
    const size_t count = std::min<size_t>(readAt<uint32_t>(list, 0), room);
    for (size_t i = 0; i < count; ++i) {
        BASICPROFILE_INFO basic{};
        EAP_INFO eap{};
        const auto config = list.subspan(sizeof(wzc::ListHead) + i * v.layout.configSize, v.layout.configSize);
        if (convertConfiguration(v, config, basic, eap) != kSuccess) continue;
        basics.push_back(basic);
        eaps.push_back(eap);
    }
}

wzc::ConfigHead configurationOf(const WzcVersion& v, const BASICPROFILE_INFO& basic, const EAP_INFO& eap) {
    wzc::ConfigHead head{};
    head.length = v.layout.configSize;
    const std::string_view ssid = platform::fieldText(basic.ssid).substr(0, sizeof head.ssid);
    head.ssidLength = uint32_t(ssid.size());
    std::memcpy(head.ssid, ssid.data(), ssid.size());
    if (v.readsManualFlag && basic.manual) head.controlFlags |= wzc::kConfigManual;
    head.authenticationMode = basic.authentication;
    head.privacy = basic.encryption;
    head.infrastructureMode = basic.adhoc ? 0 : 1;

    const bool noKeyAuth = basic.authentication < 32 && (v.noKeyAuths & bit(basic.authentication));
    if (basic.encryption == vdlan::kEncNone || noKeyAuth) return head;
    if (pskAuthentication(basic.authentication)) {
        // 64 hex digits are the key itself; a passphrase is derived with the SSID.
        const std::string_view text = slotText(eap.keys[0]);
        if (readHex(text, head.keyMaterial)) {
            head.keyLength = 32;
        } else if (text.size() >= 8 && text.size() <= 63 &&
                   PKCS5_PBKDF2_HMAC_SHA1(text.data(), int(text.size()), reinterpret_cast<const uint8_t*>(ssid.data()),
                                          int(ssid.size()), 4096, int(sizeof head.keyMaterial), head.keyMaterial) == 1) {
            head.keyLength = 32;
        }
        return head;
    }
    if (basic.encryption != vdlan::kEncWep) return head;
    head.keyIndex = eap.defaultKey & 3;
    const std::string_view text = slotText(eap.keys[head.keyIndex]);
    if (text.size() == 10 || text.size() == 26) {
        if (readHex(text, std::span(head.keyMaterial, text.size() / 2))) {
            head.keyLength = uint32_t(text.size() / 2);
            head.controlFlags |= wzc::kConfigHexKey;
            return head;
        }
    }
    if (text.size() == 5 || text.size() == 13 || text.size() == 16) {
        std::memcpy(head.keyMaterial, text.data(), text.size());
        head.keyLength = uint32_t(text.size());
    }
    return head;
}

}  // namespace vdlandev
