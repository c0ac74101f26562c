#pragma once
// Private to the registry profile store: what its parts (opening and applied ids, value
// cipher and stamp, enumeration and repair, id allocation, list writes) share.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/library_state.h"
#include "common/profile_registry.h"
#include "platform/core/error.h"
#include "platform/time/clock.h"

namespace vdlan::store {

inline constexpr const char* kBasicValue = "BasicInfo";
inline constexpr const char* kExtValue = "ExtInfo";
inline constexpr const char* kIdControl = "IdControl";

inline CLogFile& log() { return libraryLog(); }

// A profile key name: "%04d".
std::string keyName(uint32_t number);
// The number of a profile key name: its leading digits, at most five of them.
uint32_t keyNumber(std::string_view name);
// Stored texts are ended inside their fields, whatever the value held.
void endTexts(BASICPROFILE_INFO& basic);
// The key is gone: deleted or never there.
inline bool gone(platform::HostError err) {
    return err == platform::kErrorKeyDeleted || err == platform::kErrorFileNotFound;
}

// Applied ids: Pid under Applied\AppliedProfile or Applied\SaveAppliedProfile of a base key.
[[nodiscard]] ERROR_CODE readPid(const platform::registry::Key& base, bool saved, uint32_t& id);
[[nodiscard]] ERROR_CODE writePid(const platform::registry::Key& base, bool saved, uint32_t id);

// The status of a failed registry write: a key deleted by another process comes back as
// the host error itself, so that the writer can open the store again and retry.
[[nodiscard]] inline ERROR_CODE writeFailure(platform::HostError err, ERROR_CODE status) {
    return err == platform::kErrorKeyDeleted ? hostStatus(err) : status;
}

// Which write of a profile failed.
enum class Step { ext, basic, stamp };

struct Written {
    ERROR_CODE status = kSuccess;
    Step step = Step::ext;
};

// A consistency stamp taken before a write transaction opens: after the stamp wait, the
// clock's time, which every key written later in the transaction has reached. So the
// hive's write lock is held for the writes alone.
platform::FileTime takeStamp();
// Writes a stamp taken before as the key's FootPrint.
[[nodiscard]] ERROR_CODE writeStamp(const platform::registry::Key& key, platform::FileTime stamp);

// ExtInfo, BasicInfo, then the stamp. A profile without 802.1X stores a zero EAP block.
Written writeRecords(const platform::registry::Key& key, const BASICPROFILE_INFO& basic, const EAP_INFO& ext,
                     platform::FileTime stamp);

}  // namespace vdlan::store

// How a read by position ended.
struct CProfileRegistry::ProfileRead {
    ERROR_CODE status = vdlan::kSuccess;
    bool end = false;          // no profile at the position
    bool deleted = false;      // broken and deleted: the next profile moved up
    bool undeletable = false;  // broken, and its key could not be deleted
    bool vanished = false;     // deleted by someone else meanwhile
};

struct CProfileRegistry::AppliedFollow {
    uint32_t id;  // the new id that HKCU's SaveAppliedProfile takes once the list is committed
};
