#pragma once
// The exported functions of the profile store. bSaved: 0 the committed profiles, 1 the
// work copy of the profile manager. kind: 0 all (where allowed), 1 shared, 2 personal,
// 3 local. Records are the caller's buffers of their full sizes. Each call opens the
// stores it needs and closes them before it returns; none takes the profile lock, which
// callers hold (CProfileSync) around changes of the committed profiles.
//
// Machine fallback: where a function reads the machine store for a user who may not
// write it, it reads the committed machine store whatever bSaved says.
#include <cstdint>

#include "common/export.h"
#include "common/profile_records.h"
#include "common/status_codes.h"

extern "C" {

// Queries.
VDLANCMN_API uint32_t IsAdministrator();
VDLANCMN_API uint32_t GetProfileNum(uint32_t bSaved, uint32_t kind);
VDLANCMN_API ERROR_CODE GetProfileInfo(uint32_t bSaved, uint32_t kind, uint32_t id, uint32_t position,
                                       BASICPROFILE_INFO* out);
VDLANCMN_API ERROR_CODE GetProfileEapInfo(uint32_t bSaved, uint32_t id, EAP_INFO* out);
VDLANCMN_API ERROR_CODE GetLocalProfile(BASICPROFILE_INFO* basic, EAP_INFO* ext);
VDLANCMN_API ERROR_CODE GetAppliedProfile(BASICPROFILE_INFO* out);
VDLANCMN_API uint32_t ProfileDuplicateCheck(uint32_t bSaved, const char* name);
VDLANCMN_API uint32_t SsidDuplicateCheck(uint32_t bSaved, const char* ssid, uint32_t adhoc);
VDLANCMN_API uint32_t AllUserSsidDuplicateCheck(const char* ssid, uint32_t adhoc, uint32_t bIncludeSelf);
VDLANCMN_API uint32_t AllUserProfileDuplicateCheck(const char* name, uint32_t bIncludeSelf);
VDLANCMN_API uint32_t IsShareProfilePossible(BASICPROFILE_INFO* basic, EAP_INFO* ext);

// Changes.
VDLANCMN_API ERROR_CODE SetAllProfileInfo(uint32_t bSaved, uint32_t count, uint32_t bAdd, uint32_t kind,
                                          BASICPROFILE_INFO* basics, EAP_INFO* exts);
VDLANCMN_API ERROR_CODE SetAllProfileInfo2(uint32_t bSaved, uint32_t count, uint32_t bAdd, uint32_t kind,
                                           BASICPROFILE_INFO* basics, EAP_INFO* exts);
VDLANCMN_API ERROR_CODE ModifyProfileInfo(BASICPROFILE_INFO* basic, EAP_INFO* ext);
VDLANCMN_API ERROR_CODE DeleteVeradynProfile(uint32_t bSaved, uint32_t id);
VDLANCMN_API ERROR_CODE DeleteProfile2(uint32_t bSaved, uint32_t id);
VDLANCMN_API uint32_t InspectProfiles();

// The work copy of the profile manager.
VDLANCMN_API ERROR_CODE SaveAllData();
VDLANCMN_API ERROR_CODE UpdateAllData();
VDLANCMN_API ERROR_CODE DeleteSaveData();

// The applied profile.
VDLANCMN_API ERROR_CODE SetAppliedProfile(uint32_t bReactivate, BASICPROFILE_INFO* basic, uint32_t bActivate);
VDLANCMN_API ERROR_CODE DeleteAppliedProfile();

// Kept for the installer and the command-line tool; they do nothing.
VDLANCMN_API uint32_t StartCheckLogonUserProfile(uint32_t unused);
VDLANCMN_API uint32_t EndCheckLogonUserProfile();
VDLANCMN_API uint32_t EndImportProcess();

}  // extern "C"
