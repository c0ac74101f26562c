#pragma once
// Adapter devices and their NDIS requests, answered by the machine's hardware
// (platform/device/hardware.h).
//
// A Device stands for an open handle of "\\.\{GUID}". It holds nothing but the name: every
// request asks the hardware afresh, so what the world or another process changed is seen by
// the next request, and an adapter that went away fails the requests of handles still open.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/error.h"
#include "platform/core/export.h"
#include "platform/ndis/records.h"

namespace platform::ndis {

class VDPLATFORM_API Device {
public:
    // 0; kErrorFileNotFound when the name is not a braced GUID or names no adapter that is
    // present and enabled; kErrorNotReady while the adapter's driver is not ready.
    [[nodiscard]] static HostError open(std::string_view adapterGuid, Device& out);

    bool isOpen() const { return !guid_.empty(); }
    const std::string& adapter() const { return guid_; }

    // IOCTL_NDIS_QUERY_GLOBAL_STATS. length: the buffer's size on entry, the bytes written on
    // success. Errors: kErrorInvalidHandle (not open), kErrorInvalidParameter (no buffer),
    // kErrorMoreData (too small; length then says what is needed), kErrorNotSupported (an OID
    // this adapter does not answer), kErrorGenFailure (nothing to answer now, or the adapter
    // went away).
    [[nodiscard]] HostError query(uint32_t oid, void* buffer, uint32_t& length) const;

    // A set request, as the machine's supplicants and vendor libraries send them. Errors as
    // for query, and kErrorInvalidParameter for a record that is short or out of range.
    [[nodiscard]] HostError set(uint32_t oid, const void* buffer, uint32_t length) const;

private:
    std::string guid_;
};

}  // namespace platform::ndis
