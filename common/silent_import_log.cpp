/*
 * Sets up the silent-import log from the machine's settings, starting from level 0 and an empty
 * path so that an absent or failed read does not leave an earlier configuration switched on.
 */
#include "common/silent_import_log.h"

#include "common/library_state.h"
#include "common/secret_bytes.h"
#include "common/settings.h"
#include "platform/text/text.h"

namespace vdlan {

ERROR_CODE CLogSilentImport::Configure() {
    release();
    LogLevel = 0;
    path_.clear();
    module_ = programPath().stem().string();
    SILENT_IMPORT_PARAM param{};
    const ERROR_CODE status = GetSilentImportParam(&param);
    // Only the log's settings are wanted: the import password goes at once.
    wipeMemory(param.SIPwd, sizeof param.SIPwd);
    // Never configured is no error: the caller gets success, with the log off and the path empty.
    if (status == kErrRegAbsent) return kSuccess;
    if (status != kSuccess) return status;
    path_ = std::string(platform::fieldText(param.LogFile));
    Maxsize = 100;
    Backup = 1;
    LogLevel = param.EnableLog != 0 ? uint32_t(kWrite) : 0;
    if (!path_.empty()) mutex_ = createSharedMutex(logMutexName(path_));
    return kSuccess;
}

}  // namespace vdlan
