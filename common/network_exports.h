#pragma once
// The exports of the network management library that this library calls. That library links
// against this one, so this one binds them by name at run time (network_binding.h) and never
// links them; they are declared here, where both libraries may look, and the network
// library's own header (netmgmt/vdlannet.h) takes them from here, so the definitions and the
// types this library calls them through are one signature.
#include <cstdint>

#include "common/profile_records.h"
#include "common/settings.h"

extern "C" {

uint32_t AddProfile(uint32_t position, const BASICPROFILE_INFO* basic, const EAP_INFO* ext);
uint32_t RemoveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext);
uint32_t ActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext);
uint32_t ReActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext);
uint32_t WriteProfile();
uint32_t ChangeCcxOption(const CCX_OPTION* ccx);
// Nonzero on success.
uint32_t ChangeSso(uint32_t on);
uint32_t ChangeUtySetting(uint32_t on);
// Nonzero when the back-end of the control mode cannot carry a profile with these flags.
uint32_t IsInvalidProfile2(uint32_t flags, uint32_t controlMode, uint32_t vendor);

}  // extern "C"
