#pragma once
// Symbols of the device library that its users may call.
#define VDLANDEV_API __attribute__((visibility("default")))
