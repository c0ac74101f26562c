/*
 * Forwards adapter requests to the machine's hardware object under the name that open obtained.
 * open must succeed first: query and set refuse a Device whose name is empty.
 */
#include "platform/ndis/ndis.h"

#include "platform/core/error.h"
#include "platform/device/guid.h"
#include "platform/device/hardware.h"

namespace platform::ndis {

HostError Device::open(std::string_view adapterGuid, Device& out) {
    // Cleared before any check, so a failed open leaves the Device closed even if it was open
    // before.
    out.guid_.clear();
    if (!isBracedGuid(adapterGuid)) return kErrorFileNotFound;
    device::Hardware* hardware = device::hardware();
    if (!hardware) return kErrorFileNotFound;
    std::string canonical;
    if (HostError err = hardware->openAdapter(adapterGuid, canonical)) return err;
    out.guid_ = std::move(canonical);
    return kErrorSuccess;
}

HostError Device::query(uint32_t oid, void* buffer, uint32_t& length) const {
    if (!isOpen()) return kErrorInvalidHandle;
    if (!buffer) return kErrorInvalidParameter;
    device::Hardware* hardware = device::hardware();
    if (!hardware) return kErrorGenFailure;
    // length is used twice: its entry value bounds the span, then the hardware may overwrite it
    // through the reference.
    return hardware->query(guid_, oid, std::span(static_cast<uint8_t*>(buffer), length), length);
}

HostError Device::set(uint32_t oid, const void* buffer, uint32_t length) const {
    if (!isOpen()) return kErrorInvalidHandle;
    if (!buffer && length) return kErrorInvalidParameter;
    device::Hardware* hardware = device::hardware();
    if (!hardware) return kErrorGenFailure;
    return hardware->set(guid_, oid, std::span(static_cast<const uint8_t*>(buffer), buffer ? length : 0));
}

}  // namespace platform::ndis
