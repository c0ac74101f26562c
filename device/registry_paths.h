#pragma once
// The keys of the machine hive that the device library reads and writes.
#include <string>
#include <string_view>

#include "platform/device/device.h"
#include "platform/wzc/wzcsapi.h"

namespace vdlandev {

inline constexpr std::string_view kControl = "SYSTEM\\CurrentControlSet\\Control\\";
inline constexpr std::string_view kEnum = "SYSTEM\\CurrentControlSet\\Enum\\";
inline constexpr std::string_view kServices = "SYSTEM\\CurrentControlSet\\Services\\";

inline std::string networkClassKey() { return std::string(platform::device::kNetworkClassKey); }
// guid must have been checked to be a braced GUID.
inline std::string connectionKey(std::string_view guid) {
    return networkClassKey() + "\\" + std::string(guid) + "\\Connection";
}
inline std::string tcpipKey(std::string_view guid) {
    return std::string(kServices) + "Tcpip\\Parameters\\Interfaces\\" + std::string(guid);
}
inline std::string netbtKey(std::string_view guid) {
    return std::string(kServices) + "NetBT\\Parameters\\Interfaces\\Tcpip_" + std::string(guid);
}
inline std::string wzcInterfacesKey() { return std::string(wzc::kInterfacesKey); }
inline std::string eapolKey(std::string_view guid) {
    return "SOFTWARE\\Microsoft\\EAPOL\\Parameters\\Interfaces\\" + std::string(guid);
}

}  // namespace vdlandev
