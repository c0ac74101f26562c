#pragma once
// What the library keeps per process: its log "vdlancmn" and the profile mutex
// "vdlancmn". The library's start-up sets both up; until then each is set up on first use.
#include "common/export.h"

namespace vdlan {

// Configures the library log from Veradyn.ini as it is now.
VDLANCMN_API void configureLibraryLog();

// Creates (or opens) the profile mutex of the calling user and keeps its handle. Only
// the start-up calls it while no CProfileSync exists; tests call it for a new machine.
VDLANCMN_API void openProfileMutex();

}  // namespace vdlan
