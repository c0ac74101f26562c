#pragma once
// One profile expressed for a control mode (0 WZC, 1 the Intel back-end, 2 the Atheros
// back-end) and the adapter's vendor (1 Intel, 2 Atheros, 3 other): WZC and Intel take
// the plain NDIS codes, the Atheros back-end its automatic ones and the long WEP keys.
#include <cstdint>

#include "common/export.h"
#include "common/profile_records.h"
#include "common/status_codes.h"

extern "C" {

// Converts the two records in place. The mode-check flags are left to SelectModeChkFlg.
VDLANCMN_API void ConvertProfile(BASICPROFILE_INFO* basic, EAP_INFO* ext, uint32_t mode, uint32_t vendor);
// The mode-check flags 0x0001 to 0x0800 of a profile; callers store them at basic +4.
VDLANCMN_API uint32_t SelectModeChkFlg(BASICPROFILE_INFO* basic, EAP_INFO* ext);
// Convert every committed shared, or personal, profile (callers hold CProfileSync).
// The personal conversion then sets the duplicate marks again.
VDLANCMN_API ERROR_CODE ConvertAllShareProfiles(uint32_t mode, uint32_t vendor);
VDLANCMN_API ERROR_CODE ConvertAllUserProfiles(uint32_t mode, uint32_t vendor);
// 1 when a committed personal or shared profile cannot be carried in the control mode.
VDLANCMN_API uint32_t IsExtProfile(uint32_t reserved1, uint32_t reserved2, uint32_t mode, uint32_t vendor);

}  // extern "C"
