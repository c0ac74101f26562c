#pragma once
// The common library's exports: what the other libraries, the programs and the tools
// include. Each part is declared once, in the header that its own source includes, so the
// compiler checks every definition against the declaration that callers see.
#include "common/library.h"             // start and end, process and check routines
#include "common/log_file.h"            // CLogFile, CLogInformation, CLogNetwork
#include "common/profile_conversion.h"  // conversion by control mode, mode-check flags
#include "common/profile_file.h"        // profile files (.vpf)
#include "common/profile_records.h"     // BASICPROFILE_INFO, EAP_INFO and their values
#include "common/profile_store.h"       // the profile store, work copy and applied profile
#include "common/profile_sync.h"        // CProfileSync, the profile lock
#include "common/settings.h"            // settings values and their records
#include "common/status_codes.h"        // ERROR_CODE and its values
