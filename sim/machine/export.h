#pragma once
// The machine is its own library (libvdhardware.so); these symbols are what the machine's
// stand-ins, the vdsim tool and the tests may call.
#define VDSIM_API __attribute__((visibility("default")))
