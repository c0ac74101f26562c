#pragma once
// What vdsim does, apart from reading its arguments.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/error.h"
#include "sim/machine/model.h"

namespace vdsim {

// Makes a machine folder for this hardware: hardware.json, the air, registry keys of the
// adapters and services, the system folder with the stand-ins (every file of standIns, the
// build's sim-system/), the WZC service's private store, the cipher phrase and the
// certificate stores, and the per-user areas (registry hives, mutexes, mappings, windows,
// temporary files) of the user running it and of users. VERADYN_MACHINE must name the folder.
// Refuses a folder that already holds a machine.
uint32_t initMachine(const sim::Hardware& hardware, const std::string& hardwareText,
                     const std::filesystem::path& standIns, const std::vector<uid_t>& users, std::string& error);

// Makes a user's own areas of the machine: its registry hive and its folders in the per-user
// areas, owned by it. Only an administrator's process may (root, for another user).
platform::HostError makeUserAreas(uid_t uid);

// The stand-ins that vdsim copies by default: sim-system/ beside the program folder.
std::filesystem::path defaultStandIns();

// The program of the WZC service, in the machine's system folder.
inline constexpr const char* kWzcServiceProgram = "vdwzcsvc";

// The maker's service and its program, in the machine's system folder.
inline constexpr const char* kMakerService = "XVERADYN";
inline constexpr const char* kMakerServiceProgram = "xveradyn";

// The registry keys that the machine's software reads for these adapters and services.
platform::HostError writeRegistry(const sim::Hardware& hardware);

// The events for the running programs (events.cpp): device-arrival, device-removal, suspend,
// resume, session-end.
bool isEventCommand(const std::string& name);
int eventCommand(const std::string& name, const std::vector<std::string>& args);

// add-pac (pac.cpp): an EAP-FAST PAC into the machine's Intel store.
bool isPacCommand(const std::string& name);
int pacCommand(const std::vector<std::string>& args);

// atheros-logon, atheros-add-pac (atheros.cpp): the machine's Atheros store.
bool isAtherosCommand(const std::string& name);
int atherosCommand(const std::string& name, const std::vector<std::string>& args);
// add-cert (cert.cpp): a certificate into one of this user's certificate stores.
bool isCertCommand(const std::string& name);
int certCommand(const std::vector<std::string>& args);

}  // namespace vdsim
