#pragma once
// The wireless adapters that the system knows, by fragments of their device paths.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vdlandev {

enum : uint32_t {
    kFlagSecondType = 0x01,  // the vendor's second type: GetIntelType answers 2 for an Intel one
    kFlagKeepOn = 0x10,      // boards that the adapter-switching exports treat apart
};

struct HardwareId {
    const char* id;  // "PCI#VEN_xxxx&DEV_xxxx[&SUBSYS_xxxxxxxx]", upper case
    uint32_t vendorType;
    uint32_t flags;
};

// In table order, without the end row.
std::span<const HardwareId> hardwareIds();

// The first row whose id occurs in the device path (upper-cased here); none for a path that
// no row names.
std::optional<HardwareId> lookUp(std::string_view devicePath);

}  // namespace vdlandev
