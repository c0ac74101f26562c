#pragma once
// Symbols of the portable layer that its users may call.
#define VDPLATFORM_API __attribute__((visibility("default")))
