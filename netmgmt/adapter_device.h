#pragma once
// The adapter's device for one operation: opened by its GUID, asked one OID at a time.
// TODO(merge device): becomes the device library engineer's CNdisDevice, whose operations
// these mirror; until then a plain open without the not-ready retries.
#include <cstdint>

#include "platform/ndis/ndis.h"

namespace vdlan {

class AdapterDevice {
public:
    explicit AdapterDevice(const char* adapter);

    // The device opened and is a usable 802.3-medium adapter.
    bool failed() const { return failure_ != 0; }
    // 0, or nonzero: 1 without a handle, a buffer or a length; else the request's error.
    uint32_t QueryOid(uint32_t oid, void* buffer, uint32_t* length) const;
    uint32_t GetMacAddress(uint8_t* mac) const;
    uint32_t IsConnected() const;
    uint32_t IsAdhoc() const;
    // 1 with *type 1 (802.11b), 2 (802.11g) or 3 (802.11a); 0 otherwise, *type unchanged.
    uint32_t GetNetworkType(uint32_t* type) const;

    // One u32 answer; false when the query failed.
    bool QueryU32(uint32_t oid, uint32_t& value) const;

private:
    uint32_t failure_ = 1;
    platform::ndis::Device device_;
};

}  // namespace vdlan
