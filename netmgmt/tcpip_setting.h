#pragma once
// The adapter's TCP/IP and NetBT interface values as an IP_INFO, and the rebind that makes
// the stack take changed values.
#include <cstdint>

#include "common/profile_records.h"
#include "platform/registry/registry.h"

namespace vdlan {

class CTcpipSetting {
public:
    // Opens the adapter's two interface keys, with all access when writing.
    CTcpipSetting(const char* adapter, bool write);

    [[nodiscard]] bool failed() const { return failure_ != 0; }
    // The settings into ip (zeroed first); withDhcp also reads what DHCP gave. 0 or kErrRegOpen.
    [[nodiscard]] uint32_t Read(bool withDhcp, IP_INFO& ip);
    // The record's settings into the keys. 0, kErrRegOpen, or kErrRegWrite when the DHCP flag
    // or a fixed address, mask or gateway was not written.
    [[nodiscard]] uint32_t Write(const IP_INFO& ip);
    // The last read found an automatic private address.
    bool AutoAddress() const { return autoAddress_ != 0; }

private:
    uint32_t failure_ = 0;
    uint32_t autoAddress_ = 0;
    platform::registry::Key tcpip_;
    platform::registry::Key netbt_;
};

// Unbinds and rebinds TCP/IP from the adapter. 0 whenever the adapter's PnP instance id was
// found (a held configuration lock only delays the new settings); kErrRegWrite otherwise.
[[nodiscard]] uint32_t RebindTcpip(const char* adapter);

}  // namespace vdlan
