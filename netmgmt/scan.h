#pragma once
// The scan's steps, apart from the exports: reading the driver's BSSID list, turning its
// entries into network entries, the merge by list level, the connected network first, and
// the security of one network's beacon.
//
// Every length the driver gives (list, entry, SSID, element) is checked against the bytes
// that hold it before anything behind it is read; an entry that does not fit ends the list.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/profile_records.h"
#include "netmgmt/library_state.h"
#include "netmgmt/scan_records.h"

namespace vdlan::scan {

// The entries of a BSSID list, as many as the list names and its bytes hold.
std::vector<std::span<const uint8_t>> entriesOf(std::span<const uint8_t> list);

// The entry as a network with its BSS in band[0]; nothing for a frequency-hopping BSS or an
// entry whose SSID length is out of range.
std::optional<NETWORK_ENTRY> convert(std::span<const uint8_t> entry);

// The SSID of an entry (empty for a bad length), and its infrastructure mode.
std::span<const uint8_t> ssidOf(std::span<const uint8_t> entry);
uint32_t infrastructureOf(std::span<const uint8_t> entry);

// Adds n to the list: merged into its network's entry at list level 0, else inserted after
// the entries at least as strong. The filler SSID is dropped at level 0 once the list holds one.
void mergeNetwork(std::vector<NETWORK_ENTRY>& list, const NETWORK_ENTRY& n, uint32_t listLevel, LinkCache& link);

// Merges one BSS into a network's three band records (strongest first, one per type).
void mergeBand(BAND_RECORD (&bands)[3], const BAND_RECORD& b, bool current, LinkCache& link);

// Moves the connected network (the valid link cache's) to the front, or adds it there.
void putCurrentFirst(std::vector<NETWORK_ENTRY>& list, LinkCache& link);

// The security of an extended entry's elements into the profile records.
void parseSecurity(std::span<const uint8_t> entry, BASICPROFILE_INFO& basic, EAP_INFO& ext);

// Completes the records of a new profile for the network: the result code 0 to 5.
uint32_t makeTargetProfile(bool found, uint32_t controlMode, BASICPROFILE_INFO& basic, EAP_INFO& ext);

// The first entry of the list for the basic record's SSID and ad hoc flag (empty SSID: a
// hidden network of that mode).
std::optional<std::span<const uint8_t>> findTarget(const std::vector<std::span<const uint8_t>>& entries,
                                                   std::span<const uint8_t> ssid, bool adhoc);

// Reads the driver's list for the adapter: 0 (an empty list after six waits is 0 too),
// kErrOutOfMemory when the device does not open, kErrDeviceOpen for a failed query, or the
// driver's error while the list stays larger than the largest buffer.
[[nodiscard]] uint32_t queryBssidList(const char* adapter, std::vector<uint8_t>& list);

}  // namespace vdlan::scan
