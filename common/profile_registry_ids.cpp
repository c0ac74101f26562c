// The registry profile store: profile ids, their renumbering, and the applied id that
// follows a profile given a new one.
#include "common/profile_registry_parts.h"

using namespace vdlan;
using namespace vdlan::store;
using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;

ERROR_CODE CProfileRegistry::NextProfileId(uint32_t* id) {
    if (!id) return kErrBadArgument;
    *id = 0;
    if (failed_) return kErrRegOpen;
    uint32_t last = 0;
    if (const platform::HostError err = list_.readDword(kIdControl, last); err != platform::kErrorSuccess) {
        log().Warn("2-14-1 error.code=%x.", err.code());
        last = 0;
    }
    uint32_t next = 0;
    if ((last & kIdNumberMask) >= kIdNumberMask) {
        // With every id of the store's range in use, renumbering frees none: no id.
        uint32_t count = 0;
        static_cast<void>(CountProfiles(&count));  // the count alone decides; its failures are logged
        if (count >= kIdNumberMask) return kErrRegOpen;
        if (const ERROR_CODE st = RenumberProfiles(&next); st != kSuccess) return st;
        if ((next & ~kIdNumberMask) != (firstId() & ~kIdNumberMask)) return kErrRegOpen;
    } else {
        next = last != 0 ? last + 1 : firstId();
    }
    if (const platform::HostError err = list_.setDword(kIdControl, next); err != platform::kErrorSuccess) {
        log().Error("2-14-2 error.code=%x.", err.code());
        return writeFailure(err, kErrRegWrite);
    }
    *id = next;
    return kSuccess;
}

ERROR_CODE CProfileRegistry::RenumberProfiles(uint32_t* id) {
    if (!id) return kErrBadArgument;
    uint32_t count = 0;
    static_cast<void>(CountProfiles(&count));  // the count alone decides; its failures are logged
    uint32_t applied = 0;
    static_cast<void>(readPid(base_, false, applied));  // unread: 0, and no applied id follows
    uint32_t candidate = firstId();
    // Each id handed out was free when it was handed out, and they only grow: no two
    // profiles end with one id.
    for (uint32_t position = 0; position < count; ++candidate) {
        if (FindProfileById(candidate)) continue;
        BASICPROFILE_INFO basic{};
        if (ReadProfile(0, position, &basic, nullptr) == kSuccess) {
            const uint32_t old = basic.profileId;
            basic.profileId = candidate;
            Key key;
            if (const platform::HostError err = list_.openSubKey(currentKey_, Access::All, key);
                err != platform::kErrorSuccess) {
                log().Error("2-8-3 error.code=%x.ret=%x.", err.code(), kErrRegOpen);
            } else {
                uint32_t size = sizeof basic;
                if (const ERROR_CODE st = WriteEncryptedValue(key, kBasicValue, &basic, &size); st != kSuccess)
                    log().Error("2-8-1 error.ret=%x.", st);
                else if (const ERROR_CODE stamp = WriteFootPrint(key); stamp != kSuccess)
                    log().Error("2-8-2 error.ret=%x.", stamp);
                else if (applied != 0 && old == applied)
                    // Not written: the old id names no profile any more and reads as none applied.
                    static_cast<void>(writePid(base_, false, candidate));
            }
        }
        ++position;
    }
    *id = candidate;
    return kSuccess;
}

// --- writing ---

ERROR_CODE CProfileRegistry::followAppliedId(BASICPROFILE_INFO& record, std::vector<AppliedFollow>& later) {
    const uint32_t old = record.profileId;
    const uint32_t oldStore = (old >> 12) & 0xF;
    bool changed = false;
    if (oldStore != kind_) {
        uint32_t id = 0;
        if (const ERROR_CODE st = NextProfileId(&id); id == 0) {
            const ERROR_CODE failure = st == hostStatus(platform::kErrorKeyDeleted) ? st : kErrRegWrite;
            log().Error("2-38-1 error.ret=%x.", failure);
            return failure;
        }
        record.profileId = id;
        changed = id != old;
    }
    // The work copy's applied id follows its profile into the other store.
    const bool toUserHive = changed && hive() != Hive::CurrentUser;
    Key userBase;
    // A user base that does not open fails the read of its applied id below, which logs it.
    if (toUserHive) static_cast<void>(Key::open(Hive::CurrentUser, kStoreRootPath, Access::Read, userBase));
    const Key& root = toUserHive ? userBase : base_;
    uint32_t applied = 0;
    if (const ERROR_CODE st = readPid(root, toUserHive || oldStore == 1, applied); st != kSuccess) {
        log().Error("2-38-2 error.ret=%x.", st);
        return st;
    }
    if (applied == 0 || applied != old) return kSuccess;
    if (toUserHive) {
        later.push_back({record.profileId});  // another hive: written once this one is committed
        return kSuccess;
    }
    if (const ERROR_CODE st = writePid(base_, true, record.profileId); st != kSuccess) {
        log().Error("2-38-3 error.ret=%x.", st);
        return st;
    }
    return kSuccess;
}
