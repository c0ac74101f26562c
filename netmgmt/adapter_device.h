#pragma once
// The adapter's device for one operation (ndis_device.h); the library's code knows it by
// this name.
#include "netmgmt/ndis_device.h"

namespace vdlan {

using AdapterDevice = CNdisDevice;

}  // namespace vdlan
