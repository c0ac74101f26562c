#pragma once
// The duplicate marks of the committed personal profiles: 0x1000 when a personal
// profile repeats a shared profile's SSID and ad hoc flag, 0x2000 when it repeats a
// shared profile's name. A marked profile is never handed to a back-end.
// Internal to the library; visible for the library's tests.
#include <cstdint>

#include "common/export.h"
#include "common/profile_registry.h"
#include "common/status_codes.h"

namespace vdlan {

// Marks the first personal profile that repeats each shared profile. Stops at the
// first failure, keeping what it did; always 0.
VDLANCMN_API ERROR_CODE MarkDuplicateProfiles();
// Clears the marks that no longer hold. Stops at the first failure; always 0.
VDLANCMN_API ERROR_CODE RecheckDuplicateMarks();

// The log lines of one caller when it changes a mark: a failed read of the profile, of
// its security record, and of the rewrite (with %s for the profile's name). Null: no line.
struct MarkTexts {
    const char* readProfile;
    const char* readExt;
    const char* modify;
};

// Sets (on) or clears the mark bits of the personal profile with the id and rewrites it.
[[nodiscard]] ERROR_CODE changeMark(CProfileRegistry& personal, uint32_t id, uint32_t mark, bool on,
                                    const MarkTexts& texts);

}  // namespace vdlan
