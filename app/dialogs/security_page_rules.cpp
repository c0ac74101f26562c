/*
 * Decides, without any window, whether the keys a user typed can be used, and writes them into the
 * profile's EAP_INFO record. Storing wipes the key area first and then measures each key as it
 * stands in its field, so length and text agree. A check answers 0 for accepted, else the message
 * to show. SaveWepForm stores before it checks, so a refused form is in the record all the same.
 */
#include "app/dialogs/security_page_rules.h"

#include <algorithm>
#include <cstring>

#include "app/dialogs/security_choices.h"
#include "platform/text/text.h"

namespace vddialogs {

namespace {

bool isHex(std::string_view text) { return text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos; }
bool isPrintableAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c <= 126; });
}
bool wepFamily(uint32_t authentication) {
    return authentication == kAuthOpen || authentication == kAuthShared || authentication == kAuthAutoSwitch;
}
bool hexLength(uint32_t length) { return length == 10 || length == 26 || length == 32; }
bool characterLength(uint32_t length) { return length == 5 || length == 13 || length == 16; }

void clearKeyArea(EAP_INFO& ext) {
    ext.defaultKey = 0;
    std::memset(ext.keys, 0, sizeof ext.keys);
    ext.reserved = 0;
}

}  // namespace

uint32_t CheckNetworkKey(std::string_view key) {
    if (key.empty()) return kMsgNetworkKeyEmpty;
    if (!IsSingleByteText(key)) return kMsgKeyDoubleByte;
    // Length 64 is settled here: 64 times the letter z is refused although each is printable,
    // while 63 of them pass the next line as a passphrase.
    if (key.size() == 64) return isHex(key) ? 0u : uint32_t(kMsgNetworkKeyInvalid);
    return key.size() >= 8 && key.size() <= 63 && isPrintableAscii(key) ? 0u : uint32_t(kMsgNetworkKeyInvalid);
}

void StoreNetworkKey(EAP_INFO& ext, std::string_view key) {
    clearKeyArea(ext);
    platform::copyToField(ext.keys[0].key, key);
    ext.keys[0].length = uint32_t(platform::fieldText(ext.keys[0].key).size());
}

std::string slotText(const KEY_SLOT& slot) { return std::string(platform::fieldText(slot.key)); }

const KEY_SLOT* defaultSlot(const EAP_INFO& ext) { return ext.defaultKey < 4 ? &ext.keys[ext.defaultKey] : nullptr; }

bool KeyFamilyChanges(uint32_t previous, uint32_t next) {
    return (wepFamily(previous) && IsPskAuthCode(next)) || (IsPskAuthCode(previous) && wepFamily(next));
}

void ClearKeys(EAP_INFO& ext) {
    for (KEY_SLOT& slot : ext.keys) slot = KEY_SLOT{};
    ext.defaultKey = 0;
}

int loadedDefaultKey(const EAP_INFO& ext) {
    if (ext.defaultKey > 3) return kNoDefaultKey;
    // A zeroed record also reads as index 0, so slot 0 counts as chosen only when it has a length.
    // Index 2 is returned even when slot 2 is empty.
    if (ext.defaultKey == 0 && ext.keys[0].length == 0) return kNoDefaultKey;
    return int(ext.defaultKey);
}

uint32_t SaveWepForm(const WepForm& form, EAP_INFO& ext, uint32_t vendor, uint32_t lengthLimit) {
    clearKeyArea(ext);
    // No choice, -1, is stored as 0xFFFFFFFF, which loadedDefaultKey and defaultSlot both read as
    // no slot.
    ext.defaultKey = uint32_t(form.defaultKey);
    for (size_t k = 0; k < 4; ++k) {
        platform::copyToField(ext.keys[k].key, form.keys[k]);
        ext.keys[k].length = uint32_t(platform::fieldText(ext.keys[k].key).size());
    }
    std::array<std::string, 4> keys;
    for (size_t k = 0; k < 4; ++k) keys[k] = slotText(ext.keys[k]);
    for (const std::string& key : keys)
        if (!IsSingleByteText(key)) return kMsgKeyDoubleByte;
    if (form.defaultKey < 0 || form.defaultKey > 3 || keys[size_t(form.defaultKey)].empty()) return kMsgNoDefaultKey;
    for (const std::string& key : keys)
        if (!key.empty() && GetWepKeyLength(key, vendor) == 0)
            return lengthLimit == 32 ? kMsgWepKeyInvalid32 : kMsgWepKeyInvalid26;
    for (size_t i = 0; i < 4; ++i) {
        if (keys[i].empty()) continue;
        const uint32_t a = uint32_t(keys[i].size());
        for (size_t j = i + 1; j < 4 && !keys[j].empty(); ++j) {
            const uint32_t b = uint32_t(keys[j].size());
            // A 10 digit key followed by a 5 character key is refused as mixed; 10 followed by 26
            // passes, since both are hexadecimal lengths.
            if ((hexLength(a) && characterLength(b)) || (characterLength(a) && hexLength(b))) return kMsgWepKeysMixed;
        }
    }
    return 0;
}

uint32_t WepKeyHelpContext(uint32_t vendor, int controlId) {
    const bool keyControl = (controlId >= 1285 && controlId <= 1288) || (controlId >= 1311 && controlId <= 1314);
    return vendor == 1 && keyControl ? kIntelWepKeyHelpContext : 0;
}

}  // namespace vddialogs
