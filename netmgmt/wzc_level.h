#pragma once
// The WZC level, 0 to 5, from the file version of the WZC interface library in the
// machine's system folder. WZC control needs 2 to 5; WPA needs 3 and WPA2 5.
#include <cstdint>

namespace vdlan {

struct VersionNumbers {
    uint16_t major, minor, build, revision;
};

// The level of a library version; 0 for a version that gives none (the level then stays).
uint32_t wzcLevelOf(VersionNumbers version);

// Reads the level into the library state (unchanged when the version gives none) and
// answers whether it lies from 2 to 5.
bool CheckWzcLevel();

}  // namespace vdlan
