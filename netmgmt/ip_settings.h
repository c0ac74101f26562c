#pragma once
// The adapter's TCP/IP settings as the status query reads them.
#include <cstdint>
#include <functional>

#include "common/profile_records.h"

namespace vdlan {

// Reads the settings with the DHCP values into out; autoAddress tells that the stack holds
// an automatic private address. A status.
using IpSettingsReader = std::function<uint32_t(const char* adapter, IP_INFO& out, bool& autoAddress)>;

[[nodiscard]] uint32_t readIpSettings(const char* adapter, IP_INFO& out, bool& autoAddress);
// Replaces the reader; an empty one puts the library's own back.
void setIpSettingsReader(IpSettingsReader reader);

}  // namespace vdlan
