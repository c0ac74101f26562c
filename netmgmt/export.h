#pragma once
// Symbols of the network management library that its users may call: flat C functions,
// each answering a 32-bit value.
#define VDLANNET_API extern "C" __attribute__((visibility("default")))
