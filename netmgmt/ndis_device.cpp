/*
 * Turns a driver's answers to single OID requests into the plain values that the link and status
 * functions use. The constructor decides whether the device is usable: failure_ starts at 1 and is
 * cleared only once the medium query has answered 802.3, so each early return leaves the object
 * failed. The queries all pass through QueryOid, which logs an error and turns it into a status.
 * The yes/no methods answer 0 both for no and for a failed query, so callers test failed() first.
 */
#include "netmgmt/ndis_device.h"

#include <string>

#include "netmgmt/library_state.h"
#include "netmgmt/network_type.h"
#include "platform/core/error.h"
#include "platform/time/clock.h"

namespace vdlan {

using namespace platform::ndis;

CNdisDevice::CNdisDevice(const char* adapter) : CNdisDevice(adapter, netLog()) {}

CNdisDevice::CNdisDevice(const char* adapter, CLogFile& log) : log_(log) {
    if (!adapter) return;
    const std::string path = std::string("\\\\.\\") + adapter;
    for (int attempt = 1;; ++attempt) {
        openError_ = Device::open(adapter, device_);
        if (openError_ == platform::kErrorSuccess) break;
        log_.Error("Device open error. [%d]", int32_t(openError_.code()));
        // Only a device that is not ready is worth waiting for; other errors end the attempts at
        // once.
        if (openError_ != platform::kErrorNotReady) return;
        platform::clock().sleep(kRetryWaitMs);
        log_.Error("retry to open. [%s]", path.c_str());
        if (attempt == kOpenAttempts) return;
    }
    uint32_t media[8] = {};
    uint32_t length = sizeof media;
    // A device of another medium stays failed, though open.
    if (QueryOid(kOidGenMediaInUse, media, &length) != 0 || media[0] != kMedium8023) return;
    failure_ = 0;
    uint32_t hardware = 0;
    // A hardware status that cannot be read leaves the device usable.
    if (QueryU32(kOidGenHardwareStatus, hardware) && hardware != kHardwareStatusReady) failure_ = 1;
    uint32_t medium = 0;
    if (QueryU32(kOidGenPhysicalMedium, medium) && medium == kPhysicalMediumWirelessLan) wireless_ = 1;
}

uint32_t CNdisDevice::QueryOid(uint32_t oid, void* buffer, uint32_t* length) const {
    if (!device_.isOpen() || !buffer || !length || *length == 0) return 1;
    // *length goes in as the buffer's size and comes back as the bytes returned, so it must be set
    // again before each query.
    const platform::HostError err = device_.query(oid, buffer, *length);
    if (err) log_.Error("DeviceIo query error. [%d], QueryNumber=%d", int32_t(err.code()), int32_t(oid));
    return vdlan::hostStatus(err);
}

bool CNdisDevice::QueryU32(uint32_t oid, uint32_t& value) const {
    uint32_t length = sizeof value;
    return QueryOid(oid, &value, &length) == 0;
}

uint32_t CNdisDevice::GetMacAddress(uint8_t* mac) const {
    uint32_t length = 6;
    // A shorter answer counts as a failure, although mac may then be partly written.
    return QueryOid(kOid8023CurrentAddress, mac, &length) == 0 && length == 6 ? 1 : 0;
}

uint32_t CNdisDevice::IsConnected() const {
    uint32_t status = 0;
    return QueryU32(kOidGenMediaConnectStatus, status) && status == kMediaConnected ? 1 : 0;
}

uint32_t CNdisDevice::IsAdhoc() const {
    uint32_t mode = 0;
    return QueryU32(kOid80211InfrastructureMode, mode) && mode == kIbss ? 1 : 0;
}

uint32_t CNdisDevice::GetNetworkType(uint32_t* type) const {
    uint32_t inUse = 0;
    if (!QueryU32(kOid80211NetworkTypeInUse, inUse)) return 0;
    switch (inUse) {
    case kNetworkTypeDs: *type = kNetwork11b; return 1;
    case kNetworkTypeOfdm24: *type = kNetwork11g; return 1;
    case kNetworkTypeOfdm5: *type = kNetwork11a; return 1;
    default: return 0;
    }
}

}  // namespace vdlan
