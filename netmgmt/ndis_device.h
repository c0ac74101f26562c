#pragma once
// The adapter's device for one operation: opened by the adapter's GUID, checked to be a usable
// 802.3-medium adapter, then asked one OID at a time. Made on the caller's stack and opened
// again for every operation; nothing is kept open between calls.
#include <cstdint>

#include "common/log_file.h"
#include "platform/ndis/ndis.h"

namespace vdlan {

class CNdisDevice {
public:
    // Opens and checks the device, logging failures to log (the library's log by default). An
    // adapter that is not ready is given three attempts, 1000 ms apart.
    explicit CNdisDevice(const char* adapter);
    CNdisDevice(const char* adapter, CLogFile& log);

    // The device is open and usable.
    [[nodiscard]] bool failed() const { return failure_ != 0; }
    // The driver reports the wireless LAN medium (set once the medium checks got that far).
    bool wireless() const { return wireless_ != 0; }
    // The error of the last failed open, 0 when none.
    [[nodiscard]] platform::HostError openError() const { return openError_; }

    // 0 with *length the bytes returned; 1 without a handle, a buffer or a length; else the
    // request's error (logged).
    [[nodiscard]] uint32_t QueryOid(uint32_t oid, void* buffer, uint32_t* length) const;
    // 1 when the 6 bytes were filled.
    [[nodiscard]] uint32_t GetMacAddress(uint8_t* mac) const;
    uint32_t IsConnected() const;
    uint32_t IsAdhoc() const;
    // 1 with *type 1 (802.11b), 2 (802.11g) or 3 (802.11a); 0 otherwise, *type unchanged.
    [[nodiscard]] uint32_t GetNetworkType(uint32_t* type) const;

    // One u32 answer; false when the query failed.
    [[nodiscard]] bool QueryU32(uint32_t oid, uint32_t& value) const;

private:
    static constexpr int kOpenAttempts = 3;
    static constexpr uint32_t kRetryWaitMs = 1000;

    CLogFile& log_;
    uint32_t failure_ = 1;
    uint32_t wireless_ = 0;
    platform::HostError openError_;
    platform::ndis::Device device_;
};

}  // namespace vdlan
