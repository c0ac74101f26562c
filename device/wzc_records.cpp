/*
 * Turns the preferred network list of a WZC query answer into pairs of basic and security records.
 * The caller picks a row with wzcVersion and passes it with the list block to convertList, which
 * cuts the block into configurations of the row's size and gives each to convertConfiguration. The
 * row also decides whether the manual flag is read, and which authentications take no key or keep
 * their value.
 */
#include "device/wzc_records.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/text/text.h"

namespace vdlandev {

using vdlan::kSuccess;

namespace {

// n must stay below 32, as a wider shift is undefined; the uses on an authentication value test
// that first.
constexpr uint32_t bit(uint32_t n) { return 1u << n; }

constexpr WzcVersion kWzcVersions[] = {
    {2, wzc::kLayouts[2], wzc::kFieldPreferred, false, false, 0, bit(4) | bit(5)},
    {3, wzc::kLayouts[3], wzc::kFieldPreferred, false, false, bit(3), bit(4) | bit(5)},
    {4, wzc::kLayouts[4], wzc::kFieldPreferred, false, true, bit(3), bit(4) | bit(5)},
    {5, wzc::kLayouts[5], wzc::kFieldAll, true, true, bit(3) | bit(6), bit(4) | bit(5) | bit(7)},
};

// The slot must hold two digits per byte and the closing zero: 5 key bytes give length 10 in 11
// characters.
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

}  // namespace

const WzcVersion* wzcVersion(uint32_t version) {
    for (const WzcVersion& v : kWzcVersions)
        if (v.version == version) return &v;
    return nullptr;
}

ERROR_CODE convertConfiguration(const WzcVersion& v, std::span<const uint8_t> config, BASICPROFILE_INFO& basic,
                                EAP_INFO& eap) {
    // Both the bytes handed in and the size the configuration states in its first four bytes must
    // match the row, so another version's layout is refused before the head is copied.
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

    // With row 3, authentication 3 meets bit 3 and the network is stored without a key; row 2 has
    // an empty mask and goes on to the key.
    const bool noKeyAuth = head.authenticationMode < 32 && (v.noKeyAuths & bit(head.authenticationMode));
    // A key index outside the four slots names no slot: the network is kept without a key.
    if (head.keyLength == 0 || head.privacy == vdlan::kEncNone || noKeyAuth || head.keyIndex > 3) return kSuccess;
    eap.defaultKey = head.keyIndex;
    KEY_SLOT& slot = eap.keys[head.keyIndex];
    const std::span<const uint8_t> key(head.keyMaterial, std::min<uint32_t>(head.keyLength, sizeof head.keyMaterial));

    // Unless the row's mask keeps the authentication, a 32-byte key makes it WPA-PSK, or WPA-None
    // for ad hoc, so basic.adhoc must be set by now. Row 5 keeps 4, 5 and 7.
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
    // A key of another length makes the network WEP, whatever encryption it named. With length 10
    // it stays WEP but the slot is not filled.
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
    // The stated count is capped by the configurations that fit: 10 in a block with room for 3
    // reads 3.
    const size_t count = std::min<size_t>(readAt<uint32_t>(list, 0), room);
    for (size_t i = 0; i < count; ++i) {
        BASICPROFILE_INFO basic{};
        EAP_INFO eap{};
        const auto config = list.subspan(sizeof(wzc::ListHead) + i * v.layout.configSize, v.layout.configSize);
        // A refused configuration loses both records, so the same index in basics and eaps still
        // means the same network.
        if (convertConfiguration(v, config, basic, eap) != kSuccess) continue;
        basics.push_back(basic);
        eaps.push_back(eap);
    }
}

}  // namespace vdlandev
