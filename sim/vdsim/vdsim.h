#pragma once
// What vdsim does, apart from reading its arguments.
#include <cstdint>
#include <filesystem>
#include <string>

#include "sim/machine/model.h"

namespace vdsim {

// Makes a machine folder for this hardware: hardware.json, the air, registry keys of the
// adapters, the system folder, the cipher phrase and the certificate stores. VERADYN_MACHINE
// must name the folder. Refuses a folder that already holds a machine.
uint32_t initMachine(const sim::Hardware& hardware, const std::string& hardwareText, std::string& error);

// The maker's service and its program, beside vdsim in the program folder.
inline constexpr const char* kMakerService = "XVERADYN";
inline constexpr const char* kMakerServiceProgram = "xveradyn";

// The registry keys that the machine's software reads for these adapters and services.
uint32_t writeRegistry(const sim::Hardware& hardware);

}  // namespace vdsim
