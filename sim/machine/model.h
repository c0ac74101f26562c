#pragma once
// The simulated machine: what hardware.json describes (the world: adapters, networks in range,
// the WZC installation, versions of files) and the dynamic state that the machine's software
// changes (enable, radio, what each adapter was told to join, counters).
//
// The world belongs to whoever runs the machine (vdsim); the state belongs to the machine's
// processes. Neither holds anything derived: whether an adapter is linked, and to which BSS,
// is worked out from both at every question (air.h), so a change of either is seen at once.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/machine/export.h"

namespace sim {

using Mac = std::array<uint8_t, 6>;
using Bytes = std::vector<uint8_t>;

enum class Band { B, G, A };  // 802.11b and 802.11g in 2.4 GHz, 802.11a in 5 GHz

// What a network asks of a station, as its beacon announces it.
enum class Auth { Open, Shared, Wpa, WpaPsk, Wpa2, Wpa2Psk, WpaNone };
enum class Cipher { None, Wep40, Wep104, Tkip, Ccmp };

struct Version {
    uint16_t major = 0, minor = 0, build = 0, revision = 0;
    friend bool operator==(const Version&, const Version&) = default;
};

// 802.1X credentials, as a network's server accepts them or a supplicant presents them.
struct Eap {
    std::string method;  // "tls", "peap", "ttls", "leap", "md5", "fast"; empty: no 802.1X
    std::string identity;
    std::string password;  // not compared for "tls"
    friend bool operator==(const Eap&, const Eap&) = default;
};

// A driver reporting this BSS wrongly, for the readers' tests of damaged data.
struct Fault {
    std::optional<uint32_t> entryLength;  // the entry's Length field as reported
    std::optional<uint32_t> ssidLength;   // the SSID's length field as reported
    friend bool operator==(const Fault&, const Fault&) = default;
};

struct Network {
    std::string ssid;     // up to 32 bytes
    bool hidden = false;  // its beacons carry an empty SSID; joining by name still works
    Mac bssid{};
    uint32_t channel = 1;
    Band type = Band::G;
    int32_t signal = -60;  // dBm; below kOutOfRange the network is not heard
    bool adhoc = false;
    Auth auth = Auth::Open;
    Cipher cipher = Cipher::None;
    bool ccx = false;  // announces the Cisco extensions element
    // The secret it accepts.
    std::string passphrase;          // WPA(2)-PSK and WPA-None: 8 to 63 characters or 64 hex digits
    std::array<Bytes, 4> wepKeys{};  // WEP keys by index
    Eap eap;                         // 802.1X networks (and dynamic WEP)
    Bytes extraIes;                  // raw elements appended to the generated ones
    Fault fault;
    friend bool operator==(const Network&, const Network&) = default;
};

inline constexpr int32_t kOutOfRange = -95;

struct Driver {
    std::string service;  // the driver's service name
    std::string file;     // the driver file's name, in the machine's system/drivers/
    Version version;
    std::string company;
    friend bool operator==(const Driver&, const Driver&) = default;
};

struct Adapter {
    std::string guid;  // braced, upper case: the adapter's network configuration id
    uint16_t vendorId = 0, deviceId = 0;
    uint32_t subsystem = 0;  // PCI subsystem id and subsystem vendor, as SUBSYS_ shows them
    uint8_t revision = 0;
    std::string location;     // the instance part of the device's PnP id
    uint32_t classIndex = 0;  // NNNN of its network class key
    std::string description;
    std::string connectionName;
    Mac mac{};
    bool wireless = true;
    bool cable = false;          // wired adapters: a cable is plugged in
    bool present = true;         // plugged in
    bool enabled = true;         // initially; the state keeps later changes
    bool radio = true;           // software radio, initially; the state keeps later changes
    bool hardwareSwitch = true;  // the radio switch on the case: true is on
    std::vector<Band> bands{Band::B, Band::G};
    uint32_t counterWidth = 4;   // 8: a driver that answers its counters only as 64-bit values
    uint32_t adhocChannel = 11;  // where it starts an ad hoc network of its own
    Driver driver;
    friend bool operator==(const Adapter&, const Adapter&) = default;

    VDSIM_API std::string pnpInstanceId() const;  // PCI\VEN_xxxx&DEV_xxxx&SUBSYS_xxxxxxxx&REV_xx\<location>
    VDSIM_API std::string driverKey() const;      // {4D36E972-...}\NNNN
    VDSIM_API bool hasBand(Band band) const;
};

// A file whose version information the machine knows (other than the drivers).
struct FileEntry {
    std::string path;  // relative to the machine folder, "/"-separated
    Version version;
    std::string company;
    friend bool operator==(const FileEntry&, const FileEntry&) = default;
};

// The WZC installation of the machine; its interface library is system/libwzcsapi.so. Its
// preferred lists hold keys, so they belong to the WZC service's own store, not to the state
// below, which every process reads.
struct Wzc {
    Version version{5, 1, 2600, 2180};
    bool running = true;
    bool refusesFullQuery = false;  // a query of all fields fails; narrower ones are answered
    friend bool operator==(const Wzc&, const Wzc&) = default;
};

inline constexpr const char* kWzcLibrary = "system/libwzcsapi.so";

struct Hardware {
    std::vector<Adapter> adapters;
    std::vector<Network> networks;
    Wzc wzc;
    std::vector<FileEntry> files;
    friend bool operator==(const Hardware&, const Hardware&) = default;

    VDSIM_API const Adapter* adapter(std::string_view guid) const;  // case-insensitive
    VDSIM_API Adapter* adapter(std::string_view guid);
};

// NDIS numbering, which is what the software sets and reads back.
enum class AuthMode : uint32_t {
    Open = 0,
    Shared = 1,
    AutoSwitch = 2,
    Wpa = 3,
    WpaPsk = 4,
    WpaNone = 5,
    Wpa2 = 6,
    Wpa2Psk = 7
};
enum class Encryption : uint32_t {
    Wep = 0,
    Disabled = 1,
    WepKeyAbsent = 2,
    NotSupported = 3,
    Tkip = 4,
    TkipKeyAbsent = 5,
    Aes = 6,
    AesKeyAbsent = 7
};

using Digest = std::array<uint8_t, 32>;  // SHA-256

// The security a station presents when it joins: the sum of what its software set.
// Secrets are kept as digests only: the state is read by every process of the machine, and a
// driver never hands a key back, so a comparison is all that is ever asked of them.
struct Applied {
    uint32_t infrastructure = 1;  // 0 IBSS (ad hoc), 1 infrastructure, 2 automatic
    AuthMode auth = AuthMode::Open;
    Encryption encryption = Encryption::Disabled;
    std::array<std::optional<Digest>, 4> wepKeys{};
    uint32_t wepTransmit = 0;
    std::optional<Digest> pmk;  // of the 32-byte pre-shared key
    std::string eapMethod, eapIdentity;
    std::optional<Digest> eapPassword;
    friend bool operator==(const Applied&, const Applied&) = default;
};

struct Counters {
    uint64_t sent = 0, received = 0, sendErrors = 0, receiveErrors = 0, noBuffer = 0, alignment = 0;
    friend bool operator==(const Counters&, const Counters&) = default;
};

struct AdapterState {
    std::optional<bool> enabled;  // unset: as hardware.json says
    std::optional<bool> radio;
    int32_t notReadyOpens = 0;  // opens that still fail as not ready; negative: every one
    Applied applied;
    std::string ssid;          // the network it was told to join; empty: none
    std::optional<Mac> bssid;  // a BSS it was told to keep to
    Counters counters;
    friend bool operator==(const AdapterState&, const AdapterState&) = default;
};

struct State {
    std::vector<std::pair<std::string, AdapterState>> adapters;  // by GUID
    friend bool operator==(const State&, const State&) = default;

    VDSIM_API const AdapterState* adapter(std::string_view guid) const;
    VDSIM_API AdapterState& adapter(std::string_view guid);  // made when missing
};

// The world and the state together, as one process sees them at one moment.
struct World {
    Hardware hardware;
    State state;

    VDSIM_API bool enabled(const Adapter& a) const;
    VDSIM_API bool radioOn(const Adapter& a) const;  // software radio and the switch
    bool present(const Adapter& a) const { return a.present && enabled(a); }
};

}  // namespace sim
