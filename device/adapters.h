#pragma once
// The machine's network adapters as the device library sees them: the device set of the
// NDIS LAN interface class, the table of known adapters, the registry keys of their
// connections and drivers, their switch, and the versions of files. Nothing is kept between
// calls. Every adapter name from outside is checked to be a braced GUID before a device path
// or a registry key is built from it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "common/status_codes.h"
#include "device/records.h"
#include "platform/device/device.h"

namespace vdlandev {

enum ListType : uint32_t { kListKnown = 0, kListWireless = 1, kListWired = 2, kListAll = 3 };

// GetAdapterList over the present devices or all of them. count: the capacity on entry
// (0: only count), the number counted or stored on return. Answers the enumeration's status.
[[nodiscard]] ERROR_CODE listAdapters(uint32_t type, platform::device::Scope scope, uint32_t& count,
                                      ADAPTER_ENTRY* entries);
// The same, whole.
[[nodiscard]] ERROR_CODE listAdapters(uint32_t type, platform::device::Scope scope, std::vector<ADAPTER_ENTRY>& out);

// Reads the adapter's connection into detail. false when the adapter has no key under the
// network class, no connection key (media type 4 written) or no device key.
[[nodiscard]] bool readConnection(std::string_view guid, ADAPTER_DETAIL& detail);

// Enables or disables the device whose network configuration id is guid: 0, or 1 when no
// such device can be changed (not found, its class key not writable, or the change failed).
[[nodiscard]] uint32_t setAdapterEnabled(std::string_view guid, bool enable);

// The table's vendor type and flags of the adapter guid among the devices of scope;
// vendorType 3 with flags untouched for one the table does not know; both untouched when no
// such device is guid.
[[nodiscard]] ERROR_CODE vendorInfo(std::string_view guid, platform::device::Scope scope, uint32_t& vendorType,
                                    uint32_t& flags);

// The adapter's driver file; none when a key on the way is missing.
std::optional<std::filesystem::path> driverFileOf(std::string_view guid);

// The version record of a file: 0, or 1 when it could not be read completely.
[[nodiscard]] uint32_t readVersion(const std::filesystem::path& file, VERSION_INFO& out);

// ShowIcon of the adapter's connection.
[[nodiscard]] ERROR_CODE setIndicator(std::string_view guid, uint32_t show);

// Disables and enables the adapter's device again.
[[nodiscard]] ERROR_CODE reloadDriver(std::string_view guid);

}  // namespace vdlandev
