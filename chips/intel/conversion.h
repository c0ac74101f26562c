#pragma once
// The pure parts of the Intel back-end: a profile of this system as the maker's store keeps
// it, and the maker's answers as this system's records say them.
#include <cstdint>
#include <string_view>

#include "chips/intel/intel_libraries.h"
#include "common/profile_records.h"
#include "netmgmt/connection_details.h"

namespace vdchip01 {

// The Cisco options of VenChangeConfig type 0, in the order of CCX_OPTION.
struct CcxOptions {
    uint32_t ccx = 0;
    uint32_t radioManagement = 0;
    uint32_t mixedCell = 0;
};

// Writes the profile's fields into p, which SetDefaults has prepared; the rest stays.
void ConvertProfile(const BASICPROFILE_INFO& basic, const EAP_INFO& ext, const CcxOptions& ccx,
                    intel::INTEL_WLAN_PROFILE& p);

// The security fields of the details (authentication, encryption, state) from the profile in
// use, the connection status and the adapter information.
void MapConnectionState(const intel::MUROC_CURRENT_PROFILE& profile, uint32_t connectionStatus,
                        const intel::MUROC_ADAPTER_INFORMATION& info, CONNECTION_DETAILS& details);

// Per cent of a signal level (3 to 7; any other 10).
int32_t SignalQuality(uint32_t level);
// The rates of a supported-rates mask into the details; the count is the number of rates.
void FillRates(uint32_t mask, CONNECTION_DETAILS& details);
// RADIO_MODE bits of a band, and the band for RADIO_MODE bits.
uint32_t RadioModeOfBand(uint32_t band);
uint32_t BandOfRadioMode(uint32_t mode);
// The 5 GHz answer of a hardware revision: 0, 1 or 2.
uint32_t FiveGhzAnswer(uint16_t revision);

// The text of a status of the maker's libraries; empty for one the table does not know.
std::string_view StatusText(uint32_t status);

}  // namespace vdchip01
