#include "device/hardware_ids.h"

#include <string>

#include "platform/text/text.h"

namespace vdlandev {

namespace {

// Ended by a row of vendor type 0. The Atheros rows name the boards that ship with the
// system: board id, then the subsystem vendor id.
constexpr HardwareId kTable[] = {
    {"PCI#VEN_8086&DEV_4220", 1, 0},
    {"PCI#VEN_8086&DEV_4223", 1, kFlagSecondType},
    {"PCI#VEN_8086&DEV_4222", 1, kFlagSecondType},
    {"PCI#VEN_168C&DEV_0013&SUBSYS_20411B7C", 2, kFlagSecondType},
    {"PCI#VEN_168C&DEV_0013&SUBSYS_20521B7C", 2, 0},
    {"PCI#VEN_168C&DEV_0013&SUBSYS_20631B7C", 2, kFlagKeepOn | kFlagSecondType},
    {"PCI#VEN_168C&DEV_001B&SUBSYS_20411B7C", 2, kFlagSecondType},
    {"PCI#VEN_168C&DEV_001B&SUBSYS_20521B7C", 2, kFlagSecondType},
    {"PCI#VEN_168C&DEV_001B&SUBSYS_20631B7C", 2, kFlagKeepOn | kFlagSecondType},
    {"PCI#VEN_168C&DEV_001C&SUBSYS_20741B7C", 2, kFlagSecondType},
    {nullptr, 0, 0},
};

}  // namespace

std::span<const HardwareId> hardwareIds() { return std::span(kTable, std::size(kTable) - 1); }

std::optional<HardwareId> lookUp(std::string_view devicePath) {
    const std::string path = platform::toUpper(devicePath);
    for (const HardwareId& row : hardwareIds())
        if (path.find(row.id) != std::string::npos) return row;
    return std::nullopt;
}

}  // namespace vdlandev
