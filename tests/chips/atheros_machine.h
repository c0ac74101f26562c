#pragma once
// A machine with one Atheros adapter for the Atheros back-end's tests.
namespace vdtest {

// An Atheros board of the hardware-id table (PCI 168C:0013, subsystem 2052:1B7C).
inline constexpr const char* kAtherosHardware = R"({
  "adapters": [
    {
      "guid": "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}",
      "pci": { "vendor": "168C", "device": "0013", "subsystem": "20521B7C", "revision": "01" },
      "location": "4&2A0C9C1B&0&00E1",
      "classIndex": 7,
      "description": "Atheros AR5212 Wireless Network Adapter",
      "connection": "Wireless Network Connection",
      "mac": "00:0B:6B:4A:2C:11",
      "wireless": true,
      "bands": ["b", "g", "a"],
      "driver": { "service": "vdar5212", "file": "vdar5212.sys", "version": "4.1.2.100", "company": "Atheros" }
    }
  ],
  "networks": [
    { "ssid": "Lantern", "bssid": "02:1A:11:00:00:02", "channel": 6, "type": "b", "signal": -62,
      "auth": "open", "cipher": "wep104", "wepKeys": ["Lantern-Key13"] },
    { "ssid": "Quayside", "bssid": "02:1A:11:00:00:03", "channel": 11, "type": "g", "signal": -55,
      "auth": "wpa-psk", "cipher": "tkip", "passphrase": "quayside-passphrase" },
    { "ssid": "Meridian", "bssid": "02:1A:11:00:00:04", "channel": 36, "type": "a", "signal": -58,
      "auth": "wpa2-psk", "cipher": "ccmp", "passphrase": "meridian-2-secret" }
  ],
  "wzc": { "version": "5.1.2600.2180", "running": true }
})";

}  // namespace vdtest
