#pragma once
// The adapter's vendor and who controls the adapter. Both cross the exports and the records
// as plain u32 numbers; inside they are these enums, converted where a number comes in, so a
// switch over them names every case. A vendor mode is stored as the vendor's number.
#include <cstdint>

namespace vdlan {

enum class Vendor : uint32_t { Intel = 1, Atheros = 2, Other = 3 };

// Any number but 1 and 2 names another vendor.
constexpr Vendor vendorOf(uint32_t number) {
    return number == 1 ? Vendor::Intel : number == 2 ? Vendor::Atheros : Vendor::Other;
}

// 0 WZC controls the adapter, 1 the Intel back-end, 2 the Atheros back-end. Any other number
// may be given and stored; it is Other: the service back-end, without WZC control.
enum class ControlMode : uint32_t { Wzc = 0, Intel = 1, Atheros = 2, Other };

constexpr ControlMode controlModeOf(uint32_t number) {
    return number == 0   ? ControlMode::Wzc
           : number == 1 ? ControlMode::Intel
           : number == 2 ? ControlMode::Atheros
                         : ControlMode::Other;
}

}  // namespace vdlan
