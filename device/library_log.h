#pragma once
// The device library's log "vdlandev", configured from Veradyn.ini on first use.
#include "common/log_file.h"

namespace vdlandev {

CLogFile& log();

}  // namespace vdlandev
