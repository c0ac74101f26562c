#pragma once
// What the library keeps per process: the adapter it works on, the bound back-end, the
// vendor extras object, the link cache and the last activated profile. One instance,
// used on the callers' threads without a lock (the programs call from their UI threads).
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/log_file.h"
#include "common/profile_records.h"
#include "netmgmt/ven_table.h"
#include "netmgmt/vendor_extras.h"

namespace vdlan {

// The last link state seen; the scan puts its network first.
struct LinkCache {
    char ssid[33];
    uint32_t adhoc;
    uint32_t privacy;
    uint32_t networkType;  // 1 802.11b, 2 802.11g, 3 802.11a
    uint32_t channel;
    uint32_t encryption;  // as OID_802_11_ENCRYPTION_STATUS answers
    uint8_t bssid[6];
    uint32_t valid;
    int32_t rssi;  // the signal last read, for an entry that stands for the link
};

struct LibraryState {
    uint32_t vendor = 0;       // 1 Intel, 2 Atheros, 3 other
    uint32_t controlMode = 0;  // 0 WZC, 1 Intel, 2 Atheros
    uint32_t listLevel = 0;
    bool initialized = false;
    bool demo = false;      // set once, kept until the library unloads
    char adapter[40] = {};  // the current adapter's GUID string
    LinkCache link{};
    bool applyIp = false;
    BASICPROFILE_INFO lastProfile{};
    std::unique_ptr<CVenTable> backend;
    std::unique_ptr<CServiceHelper> extras;
    uint32_t wzcLevel = 0;  // 0 to 5

    bool hasAdapter() const { return adapter[0] != '\0'; }
};

LibraryState& state();
CLogFile& netLog();

// The library's start and end, as the loader runs them.
void startLibrary();
void endLibrary();

// Releases and deletes the back-end and the extras object, in this order.
void releaseBackend();

// An integer of Veradyn.ini beside the running program.
int32_t GetIniInt(std::string_view section, std::string_view key, int32_t fallback);

// The current adapter becomes adapter (at most 39 characters).
void setCurrentAdapter(const char* adapter);

}  // namespace vdlan
