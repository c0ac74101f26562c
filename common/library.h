#pragma once
// The library's start and end, and the process and check routines it exports.
//
// Every program (and every test of the whole library) calls VdlanCmnStart first and
// ends when it answers 0: the start loads the network management library from the
// program folder, which may then use this library from its own start.
#include <cstdint>

#include "common/export.h"

extern "C" {

// Configures the library's logs, loads libvdlannet.so from the program folder and opens
// the profile mutex. 1 when started, 0 when the network library cannot be loaded.
VDLANCMN_API uint32_t VdlanCmnStart();
// Frees the network library and closes the profile mutex.
VDLANCMN_API void VdlanCmnEnd();

// Closes the tray agent (the window of class "VeradynRun") and waits until it has
// handled the request; returns at once when no agent runs. 1 when one was asked.
VDLANCMN_API uint32_t KillWlanAgent();

// 1 when the address and mask (byte 0 the most significant) are usable as a fixed
// IP setting, else 0.
VDLANCMN_API uint32_t IPaddressProprietyCheck(const uint8_t address[4], const uint8_t mask[4]);

// 1 with the full path in path (at least 261 bytes) when the command-line tool's report
// VdLanCmd.htm is in the user's temporary folder, else 0.
VDLANCMN_API uint32_t GetCmdConvertLogFile(char* path);

}  // extern "C"

namespace vdlan {

// Configures the library log from Veradyn.ini as it is now.
VDLANCMN_API void configureLibraryLog();

// Creates (or opens) the profile mutex of the calling user and keeps its handle. Only
// the start-up calls it while no CProfileSync exists; tests call it for a new machine.
VDLANCMN_API void openProfileMutex();

}  // namespace vdlan
