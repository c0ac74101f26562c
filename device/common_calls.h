#pragma once
// The common library's functions that the recovery exports call.
#include <cstdint>

extern "C" {
uint32_t GetProfileNum(uint32_t bSaved, uint32_t kind) __attribute__((weak));
uint32_t GetOldVeradynVer(uint32_t bMachine, uint32_t* version) __attribute__((weak));
}
