/*
 * Maps the file version of the interface library to a level and keeps the last level found in the
 * library state, so a reading that gives nothing leaves the check to answer from the earlier one.
 */
#include "netmgmt/wzc_level.h"

#include "netmgmt/device_library.h"
#include "netmgmt/library_state.h"
#include "platform/core/machine.h"

namespace vdlan {

uint32_t wzcLevelOf(VersionNumbers v) {
    if (v.major != 5) return 0;
    if (v.minor == 1 && v.build == 2600) {
        // Upper bounds are inclusive: revision 1180 gives 2, 1181 gives 3 and 2590 gives 5.
        if (v.revision < 1106) return 1;
        if (v.revision <= 1180) return 2;
        if (v.revision <= 2054) return 3;
        if (v.revision <= 2589) return 4;
        return 5;
    }
    if (v.minor == 2 && v.build == 3790) return v.revision < 1830 ? 2 : 4;
    return 0;
}

bool CheckWzcLevel() {
    const auto file = platform::machineFolder() / "system" / "libwzcsapi.so";
    VERSION_INFO info{};
    if (deviceLibrary().GetVerInfoByFile(file.c_str(), &info) == 0) {
        if (const uint32_t level = wzcLevelOf({info.major, info.minor, info.build, info.revision}))
            state().wzcLevel = level;
    }
    return state().wzcLevel >= 2 && state().wzcLevel <= 5;
}

}  // namespace vdlan
