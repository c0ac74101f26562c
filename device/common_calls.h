#pragma once
// The common library's functions that the recovery exports call. The settings functions are
// bound weakly until the common library's settings part is in: without it, no old
// installation is found.
#include <cstdint>

#include "common/profile_store.h"

extern "C" {
uint32_t GetOldVeradynVer(uint32_t bMachine, uint32_t* version) __attribute__((weak));
}
