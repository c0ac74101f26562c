#pragma once
// Settings values kept beside the profiles, under SOFTWARE\KORVINE\Veradynite\V2.0 of
// the machine (HKLM) and of the user (HKCU): the control mode, the settings protection,
// the Cisco options, the silent-import settings, single sign-on, the switch setting, the
// agent's icon per adapter, the last logon user and the install time stamp.
//
// The records are binary formats shared with the programs and the network management
// library. Secrets (the protection record, the silent-import password) are stored
// enciphered only.
#include <cstddef>
#include <cstdint>

#include "common/export.h"
#include "common/status_codes.h"

// The settings protection. Stored enciphered as the machine value Context.
struct PROTECT_INFO {
    uint32_t noAutoConnect;  // not set by the programs; nonzero keeps the agent from connecting on its own
    uint32_t applyIp;        // apply a profile's IP settings when it is activated
    uint32_t protect;        // the main program asks for the settings password at start
    uint32_t lock1;          // profile editing locked without the password
    uint32_t lock2;          // switching networks and changing settings locked too
    uint32_t passwordLength;
    char password[36];  // at most 32 single-byte characters, zero-filled
    uint32_t reserved;
};
static_assert(sizeof(PROTECT_INFO) == 64);
static_assert(offsetof(PROTECT_INFO, passwordLength) == 20);
static_assert(offsetof(PROTECT_INFO, password) == 24);
static_assert(offsetof(PROTECT_INFO, reserved) == 60);

// Cisco compatible extensions, the machine key CiscoOption.
struct CCX_OPTION {
    uint32_t EnableCcx;
    uint32_t EnableRadioMgr;
    uint32_t EnableMixedCell;
};
static_assert(sizeof(CCX_OPTION) == 12);

// The silent-import settings, the machine key SilentImport.
struct SILENT_IMPORT_PARAM {
    uint32_t EnableSI;
    uint32_t SIProtype;  // kind of the imported profiles: 1 shared, 2 personal
    char SIPwd[33];      // password of the files to import, at most 32 characters
    uint8_t padding1[3];
    uint32_t EnableLog;
    char LogFile[261];  // full path of the silent-import log
    uint8_t padding2[3];
};
static_assert(sizeof(SILENT_IMPORT_PARAM) == 312);
static_assert(offsetof(SILENT_IMPORT_PARAM, SIPwd) == 8);
static_assert(offsetof(SILENT_IMPORT_PARAM, EnableLog) == 44);
static_assert(offsetof(SILENT_IMPORT_PARAM, LogFile) == 48);
static_assert(offsetof(SILENT_IMPORT_PARAM, padding2) == 309);

extern "C" {

// Control mode: 0 WZC controls the adapter, else the back-end's vendor number.
VDLANCMN_API ERROR_CODE GetControlMode(uint32_t* mode);
VDLANCMN_API ERROR_CODE SetControlMode(uint32_t mode);
// The mode the user's personal profiles were last converted for; from then on the
// user's record equals the machine mode.
VDLANCMN_API ERROR_CODE GetUserControlMode(uint32_t* mode);
VDLANCMN_API ERROR_CODE SetUserControlMode(uint32_t mode);

// Settings protection. A machine without the value reads as a cleared record.
VDLANCMN_API ERROR_CODE GetProtectInfo(PROTECT_INFO* out);
VDLANCMN_API ERROR_CODE SetProtectInfo(const PROTECT_INFO* info);
// Stores a cleared record: protection off.
VDLANCMN_API ERROR_CODE ResetProtectInfo();

// Cisco options. kErrRegAbsent: not configured.
VDLANCMN_API ERROR_CODE GetCiscoCompatiExt(CCX_OPTION* out);
VDLANCMN_API ERROR_CODE SetCiscoCompatiExt(const CCX_OPTION* option);

// Silent import. kErrRegAbsent: not configured. The record is not cleared first.
VDLANCMN_API ERROR_CODE GetSilentImportParam(SILENT_IMPORT_PARAM* out);
VDLANCMN_API ERROR_CODE SetSilentImportParam(const SILENT_IMPORT_PARAM* param);

// Single sign-on: 1 off, 2 on; 0 when unreadable. EnableSSO: 1 when the network
// library took the change and the value was stored, else 0.
VDLANCMN_API uint32_t GetSSOState();
VDLANCMN_API uint32_t EnableSSO(uint32_t on);

// The switch tool's setting (absent: 1). SetSwitchMode runs the switch tool with
// "Enable" (0), "Disable" (1) or "VenAPI" (2) and answers 1 when it was started.
VDLANCMN_API uint32_t GetSwitchMode();
VDLANCMN_API uint32_t SetSwitchMode(uint32_t mode);

// The agent's icon for an adapter: nonzero shown (also when never configured), 0 hidden.
VDLANCMN_API uint32_t GetShowAgent(const char* adapter);
VDLANCMN_API uint32_t SetShowAgent(const char* adapter, uint32_t value);

// 1 when sid is not the last logon user recorded (or the check failed); records sid.
VDLANCMN_API uint32_t CheckUserInfo(const char* sid);
// 1 when the installation is newer than the user's settings.
VDLANCMN_API uint32_t CheckInstallTimeStamp();
// Removes the settings and profiles of V2.0 of the machine or the user store.
VDLANCMN_API ERROR_CODE DeleteProgVerReg(uint32_t bMachine);
// Which program version's key comes first below SOFTWARE\KORVINE\Veradynite: 0x1000000
// for V1.0, 0x2000000 for V2.0, *version unchanged for neither. Answers a host error.
VDLANCMN_API uint32_t GetOldVeradynVer(uint32_t bMachine, uint32_t* version);

}  // extern "C"
