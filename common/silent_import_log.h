#pragma once
// The log of silent imports: its file is exactly the silent-import settings' LogFile
// (no folder prefixed, none created), on while their EnableLog is set. Lines are
// "<local time>,<text>". Internal to the library.
#include "common/log_file.h"

namespace vdlan {

class CLogSilentImport : public CLogFile {
public:
    // Reads the silent-import settings. Absent settings leave the log off (0); another
    // failure leaves it off and answers that status.
    ERROR_CODE Configure();
    std::string FormatLog(CMsg& msg) override { return timedLine(msg); }
};

}  // namespace vdlan
