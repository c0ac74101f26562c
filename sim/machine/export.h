#pragma once
// The machine model is built into libvdplatform.so; these symbols are what the platform's
// facilities, the machine's stand-ins and the vdsim tool may call.
#define VDSIM_API __attribute__((visibility("default")))
