/*
 * Takes the library's profile mutex with a time limit and gives it back when the object leaves its
 * scope, so a caller's early return still releases it.
 */
#include "common/profile_sync.h"

#include <algorithm>

#include "common/library_state.h"
#include "platform/core/error.h"

using vdlan::libraryLog;

CProfileSync::CProfileSync() : mutex_(&vdlan::profileMutex()) {}

CProfileSync::~CProfileSync() {
    if (mutex_->release() != platform::kErrorSuccess)
        libraryLog().Error("ProfileSync ReleaseFail[0x%x]", platform::lastError().code());
    else libraryLog().Debug("ProfileSync Released");
}

int CProfileSync::Lock(unsigned long milliseconds) {
    libraryLog().Debug("ProfileSync Wait");
    // unsigned long may be 64 bits wide: a longer wait is capped at kInfinite, where a plain cast
    // would turn 0x100000005 into 5 milliseconds.
    const auto wait = uint32_t(std::min<unsigned long>(milliseconds, platform::kInfinite));
    switch (mutex_->wait(wait)) {
    case platform::WaitResult::Acquired: libraryLog().Debug("ProfileSync Locked"); return 1;
    case platform::WaitResult::Timeout: libraryLog().Error("ProfileSync LockTimeout"); return 0;
    case platform::WaitResult::Abandoned: libraryLog().Error("ProfileSync LockAbandoned"); return 0;
    case platform::WaitResult::Failed:
        libraryLog().Error("ProfileSync LockFail[0x%x]", platform::lastError().code());
        return 0;
    }
    return 0;
}
