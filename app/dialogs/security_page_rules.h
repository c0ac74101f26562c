#pragma once
// The rules of the security and WEP keys pages without their windows: the network key check and
// its slot, the key family change, the default key index, and the WEP keys' checks.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/profile_records.h"

namespace vddialogs {

using namespace vdlan;

inline constexpr int kNetworkKeyBytes = 64;
inline constexpr int kNoDefaultKey = -1;

// 0 when the pre-shared key is usable: 8 to 63 printable ASCII characters, or 64 hexadecimal
// digits; else the message id.
uint32_t CheckNetworkKey(std::string_view key);
// The default index, the four slots and the word after them cleared; slot 0 holds the key.
void StoreNetworkKey(EAP_INFO& ext, std::string_view key);
// The text of a key slot, bounded by its field.
std::string slotText(const KEY_SLOT& slot);
// The slot the default index names; null for an index outside 0 to 3.
const KEY_SLOT* defaultSlot(const EAP_INFO& ext);

// True when going from one authentication to the other changes between WEP keys and a pre-shared key.
bool KeyFamilyChanges(uint32_t previous, uint32_t next);
// Empties the four slots' texts and sets the default index to 0.
void ClearKeys(EAP_INFO& ext);

// The default key radio a stored record shows: none for an index outside 0 to 3 or for index 0
// with an empty slot 0.
int loadedDefaultKey(const EAP_INFO& ext);

struct WepForm {
    std::array<std::string, 4> keys;
    int defaultKey = kNoDefaultKey;
};
// Stores the form into the record, then checks it; the message id of the first failure or 0.
uint32_t SaveWepForm(const WepForm& form, EAP_INFO& ext, uint32_t vendor, uint32_t lengthLimit);

// The Intel adapter's own help topic of the WEP keys; the context of a help request on the WEP
// keys page, 0 where the page's ordinary help serves.
inline constexpr uint32_t kIntelWepKeyHelpContext = 0x80A8FF01;
uint32_t WepKeyHelpContext(uint32_t vendor, int controlId);

enum SecurityPageMessage : uint32_t {
    kMsgNoAuthentication = 2512,
    kMsgNoEncryption = 2527,
    kMsg8021xWithoutEncryption = 2541,
    kMsgNetworkKeyEmpty = 321,
    kMsgKeyDoubleByte = 2560,
    kMsgNetworkKeyInvalid = 2537,
    kMsgDefaultSlotEmpty = 322,
    kMsgEncryptionNone = 2536,
    kMsgNoDefaultKey = 2532,
    kMsgWepKeyInvalid26 = 2572,
    kMsgWepKeyInvalid32 = 2573,
    kMsgWepKeysMixed = 2529,
    kMsgNoEapType = 2513,
    kMsgEapIncomplete = 706,
};

}  // namespace vddialogs
