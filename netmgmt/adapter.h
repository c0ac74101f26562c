#pragma once
// The adapter's initialisation and the back-end's binding, for the other parts of the library.
#include <cstdint>

namespace vdlan {

// Rebuilds back-end and extras object for the adapter, as when the back-end lost its
// adapter: the binding's status. Sends no options, rewrites no profiles, keeps the state.
[[nodiscard]] uint32_t ReinitializeAdapter(const char* adapter, uint32_t vendor, uint32_t controlMode);

// Tells the bound back-end the control mode and vendor (command 5), when one is bound.
void NotifyControlMode(uint32_t controlMode, uint32_t vendor);

}  // namespace vdlan
