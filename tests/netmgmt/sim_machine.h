#pragma once
// A simulated machine with one Intel adapter for the scan and link tests, and the requests
// a supplicant sends to join a network.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "sim/machine/model.h"

namespace nettest {

// hardware.json with the adapter kAdapter and these networks (JSON objects, comma-separated).
void writeMachine(const std::string& networks, const std::string& adapterExtra = "",
                  const std::string& pciVendor = "8086");
// Joins an open network by name, ad hoc or not.
void joinOpen(std::string_view ssid, bool adhoc = false);
// Joins a WPA2-PSK network (AES) with its passphrase.
void joinWpa2Psk(std::string_view ssid, std::string_view passphrase);
void changeAdapterState(const std::function<void(sim::Adapter&, sim::AdapterState&)>& change);

}  // namespace nettest
