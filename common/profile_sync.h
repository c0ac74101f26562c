#pragma once
// The profile lock: the one lock between processes for the committed profile store.
// Construct one on the stack, Lock(10000), change the profiles, let it go out of scope.
// A thread that holds the lock may take it again; each Lock that answered 1 (or found
// the lock abandoned) is matched by one destructor.
#include "common/export.h"
#include "platform/sync/sync.h"

class VDLANCMN_API CProfileSync {
public:
    // Borrows the library's profile mutex.
    CProfileSync();
    // Releases the mutex; attempted whatever Lock answered, and logged when it fails.
    virtual ~CProfileSync();
    CProfileSync(const CProfileSync&) = delete;
    CProfileSync& operator=(const CProfileSync&) = delete;

    // 1 when the wait acquired the mutex. 0 on a timeout, a failure, and when its last
    // holder ended while holding it (the calling thread owns it then all the same).
    [[nodiscard]] int Lock(unsigned long milliseconds);

private:
    const platform::NamedMutex* mutex_;
};
