#pragma once
// Symbols of the common library that its users may call.
#define VDLANCMN_API __attribute__((visibility("default")))
