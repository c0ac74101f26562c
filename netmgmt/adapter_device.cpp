/*
 * Reads an adapter's state through NDIS queries on the device the constructor opens. The queries
 * pass through QueryOid, which answers 0 for success, while the methods built on it answer 1 or
 * true. On a device that did not open QueryOid fails, so those methods answer 0 or false.
 */
#include "netmgmt/adapter_device.h"

namespace vdlan {

using namespace platform::ndis;

AdapterDevice::AdapterDevice(const char* adapter) {
    if (!adapter || Device::open(adapter, device_) != 0) return;
    uint32_t media[8] = {};
    uint32_t length = sizeof media;
    if (QueryOid(kOidGenMediaInUse, media, &length) != 0 || media[0] != kMedium8023) return;
    // Reached only when the device opened and its first medium in use is 802.3. A hardware status
    // other than ready sets the failure again; one that cannot be read does not.
    failure_ = 0;
    uint32_t hardware = 0;
    if (QueryU32(kOidGenHardwareStatus, hardware) && hardware != kHardwareStatusReady) failure_ = 1;
}

uint32_t AdapterDevice::QueryOid(uint32_t oid, void* buffer, uint32_t* length) const {
    if (!device_.isOpen() || !buffer || !length || *length == 0) return 1;
    return device_.query(oid, buffer, *length);
}

bool AdapterDevice::QueryU32(uint32_t oid, uint32_t& value) const {
    uint32_t length = sizeof value;
    return QueryOid(oid, &value, &length) == 0;
}

uint32_t AdapterDevice::GetMacAddress(uint8_t* mac) const {
    uint32_t length = 6;
    return QueryOid(kOid8023CurrentAddress, mac, &length) == 0 && length == 6 ? 1 : 0;
}

uint32_t AdapterDevice::IsConnected() const {
    uint32_t status = 0;
    return QueryU32(kOidGenMediaConnectStatus, status) && status == kMediaConnected ? 1 : 0;
}

uint32_t AdapterDevice::IsAdhoc() const {
    uint32_t mode = 0;
    return QueryU32(kOid80211InfrastructureMode, mode) && mode == kIbss ? 1 : 0;
}

uint32_t AdapterDevice::GetNetworkType(uint32_t* type) const {
    uint32_t inUse = 0;
    if (!QueryU32(kOid80211NetworkTypeInUse, inUse)) return 0;
    switch (inUse) {
        case kNetworkTypeDs: *type = 1; return 1;
        case kNetworkTypeOfdm24: *type = 2; return 1;
        case kNetworkTypeOfdm5: *type = 3; return 1;
        default: return 0;
    }
}

}  // namespace vdlan
