#pragma once
// The link test and the link cache, for the scan and the status functions.
#include <cstdint>

namespace vdlan {

// The channel of a DSConfig in kHz: 5 GHz numbering for 802.11a (type 3), else 2.4 GHz
// numbering, a frequency outside that band standing for itself in MHz.
uint32_t channelOf(uint32_t dsConfigKhz, uint32_t networkType);

// The link test. *state on entry: 1 lets an ad hoc link without peers count; on return 1
// says the link found is such one. 1 linked, 0 not.
uint32_t CheckLink(const char* adapter, uint32_t* state);

// Refreshes the link cache. 0; kErrDeviceOpen; kErrNotLinked when the link is down (check
// set) or a value could not be read, the cache then marked invalid.
[[nodiscard]] uint32_t QueryLinkState(const char* adapter, uint32_t check);

}  // namespace vdlan
