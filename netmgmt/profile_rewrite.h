#pragma once
// The profile operations that the adapter's initialisation relies on.
#include <cstdint>

namespace vdlan {

// The mode-check flag bits that make a profile unusable under a control mode and vendor.
uint32_t invalidProfileMask(uint32_t flags, uint32_t controlMode, uint32_t vendor, uint32_t wzcLevel);
// The same under the library's WZC level, with the check and a refusal logged.
uint32_t checkProfile(uint32_t flags, uint32_t controlMode, uint32_t vendor);

// Rewrites every usable shared and personal profile to the back-end: up to three tries,
// 5 s apart after each failed one. The last try's status.
[[nodiscard]] uint32_t ReplaceAllProfiles();

}  // namespace vdlan
