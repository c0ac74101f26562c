#pragma once
// Programs the library starts and ends. Internal to the library.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vdlan {

// Starts a tool of the program folder by its absolute path with these arguments (no
// shell, no search path) and, with wait, waits for its end without a time limit.
// true when it was started. Failures are logged "1-1-1".
bool runTool(std::string_view program, std::span<const std::string> args, bool wait);

// The user who has settings of program version 1.0 gets them converted by the
// command-line tool; waits for it. 0, or kErrRegOpen when the old key is unreadable.
uint32_t checkOldVersionData();

// Ends the first process of this user whose executable's base name is "acu.exe" (any
// letter case). 0 when none runs or it was ended, else kErrProcessEnd.
uint32_t terminateAcuProcess();

}  // namespace vdlan
