#pragma once
// The calling user as the system names it.
#include <sys/types.h>

#include <string>

#include "platform/core/export.h"

namespace platform {

// A SID string derived from the uid, stable across runs: "S-1-5-21-1000-1000-1000-<uid>".
VDPLATFORM_API std::string sidOf(uid_t uid);
VDPLATFORM_API std::string userSid();   // of the effective user
VDPLATFORM_API std::string userName();  // login name of the effective user, else its uid in digits
// Answers the uid of a SID made by sidOf, or -1.
VDPLATFORM_API uid_t uidOfSid(const std::string& sid);

}  // namespace platform
