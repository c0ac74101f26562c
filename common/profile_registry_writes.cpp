// The registry profile store: appending, replacing, reordering, modifying and deleting
// profiles.
#include <cstring>

#include "common/profile_registry_parts.h"
#include "platform/text/text.h"

using namespace vdlan;
using namespace vdlan::store;
using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;
using platform::registry::Transaction;

// Replaces the whole list or, with bAppend, adds one profile, all inside one registry transaction.
// A return before the commit leaves the list as it was, apart from the branch that commits after a
// failed count. The store must be open for writing and belong to the current user. A count of 0
// without bAppend is valid and empties the list.
ERROR_CODE CProfileRegistry::WriteProfiles(uint32_t count, uint32_t bAppend, BASICPROFILE_INFO* basics,
                                           const EAP_INFO* exts) {
    if (failed_ || !write_ || otherUser_) return kErrRegOpen;
    if (count != 0 && (!basics || !exts)) return kErrBadArgument;
    if (bAppend && count != 1) return kErrBadArgument;  // an append adds exactly one profile
    std::vector<platform::FileTime> stamps(count);
    for (platform::FileTime& stamp : stamps) stamp = takeStamp();
    Transaction transaction(hive());
    if (const platform::HostError err = transaction.status(); err != platform::kErrorSuccess) {
        log().Error("2-7-8 error.code=%x.ret=%x.", err.code(), kErrRegWrite);
        return kErrRegWrite;
    }
    // The caller's records change only once the write is committed.
    std::vector<BASICPROFILE_INFO> records(basics, basics + count);
    std::vector<AppliedFollow> later;
    uint32_t before = 0;
    uint32_t firstKey = 1;
    if (bAppend) {
        uint32_t id = 0;
        // An id of 0 means that none could be taken. The deleted-key status is passed on
        // unchanged, because writeStore reopens the store and writes again on exactly that status;
        // other failures become kErrRegOpen.
        if (const ERROR_CODE st = NextProfileId(&id); id == 0)
            return st == hostStatus(platform::kErrorKeyDeleted) ? st : kErrRegOpen;
        records[0].profileId = id;
        if (const ERROR_CODE st = CountProfiles(&before); st != kSuccess) {
            log().Error("2-7-1 error.ret=%x.", st);
            // The broken profiles the count deleted (and the id taken) stay so: rolled
            // back, every later append would meet them and fail again.
            if (!countCut_) static_cast<void>(transaction.commit());  // the append fails with st either way
            return st;
        }
        // The new key is numbered one past the last: after a key numbered 7 it gets 8. When
        // lastKey_ is empty, firstKey stays 1.
        if (!lastKey_.empty()) firstKey = keyNumber(lastKey_) + 1;
    } else {
        // The names are collected before the first delete, because enumeration goes by index and
        // each deletion would shift the keys behind it, so that some would be skipped.
        std::vector<std::string> names;
        std::string name;
        for (uint32_t i = 0; list_.enumSubKey(i, name) == platform::kErrorSuccess; ++i) names.push_back(name);
        for (const std::string& old : names) {
            if (const platform::HostError err = list_.deleteTree(old); err != platform::kErrorSuccess) {
                const ERROR_CODE st = writeFailure(err, kErrRegWrite);
                log().Error("2-7-8 error.code=%x.ret=%x.", err.code(), st);
                return st;
            }
        }
    }
    std::string name;
    for (uint32_t i = 0; i < count; ++i) {
        BASICPROFILE_INFO& record = records[i];
        // Follow-ups collected in later are carried out after the commit, so a list that is rolled
        // back never changes the applied id through them.
        if (const ERROR_CODE st = followAppliedId(record, later); st != kSuccess) {
            log().Error("2-7-2 error.ret=%x.", st);
            return st;
        }
        name = keyName(firstKey + i);
        Key key;
        if (const platform::HostError err = list_.createSubKey(name, key); err != platform::kErrorSuccess) {
            const ERROR_CODE st = writeFailure(err, kErrRegCreate);
            log().Error("2-7-3 error.code=%x.ret=%x.", err.code(), st);
            return st;
        }
        if (const Written written = writeRecords(key, record, exts[i], stamps[i]); written.status != kSuccess) {
            switch (written.step) {
            case Step::ext:
                log().Error("2-7-4 set profile(key=%s) extinfo error.ret=%x.", name.c_str(), written.status);
                break;
            case Step::basic:
                log().Error("2-7-5 set profile(key=%s) basicinfo error.ret=%x.", name.c_str(), written.status);
                break;
            case Step::stamp:
                log().Error("2-7-6 set profile(key=%s) footprint error.ret=%x.", name.c_str(), written.status);
                break;
            }
            return written.status;
        }
        currentKey_ = name;
    }
    // Personal lists keep infrastructure profiles first and ad hoc ones last.
    if (bAppend && kind_ == kKindPersonal && records[0].adhoc == 0 && before > 0 && !lastAdhocKey_.empty()) {
        // Only a new infrastructure profile can end up below an ad hoc one; a new ad hoc profile
        // already belongs at the end. The profiles that move are written with the new profile's
        // stamp.
        if (const ERROR_CODE st = reorderAfterAppend(name, stamps[0]); st != kSuccess) {
            log().Error("2-7-7 error.ret=%x.", st);
            return st;
        }
    }
    if (const platform::HostError err = transaction.commit(); err != platform::kErrorSuccess) {
        log().Error("2-7-9 error.code=%x.ret=%x.", err.code(), kErrRegWrite);
        return kErrRegWrite;
    }
    // Only the ids go back to the caller. After an append basics[0] holds the new id, which
    // handToBackEnd needs if it has to take the profile out again.
    for (uint32_t i = 0; i < count; ++i) basics[i].profileId = records[i].profileId;
    ERROR_CODE status = kSuccess;
    // The list is already committed here, so a failure no longer undoes it: the remaining
    // follow-ups still run, and the first failing status is returned.
    for (const AppliedFollow& follow : later) {
        Key userBase;
        ERROR_CODE st = openStoreRoot(Hive::CurrentUser, true, userBase) == platform::kErrorSuccess
                            ? writePid(userBase, true, follow.id)
                            : kErrRegOpen;
        if (st != kSuccess) {
            log().Error("2-38-3 error.ret=%x.", st);
            if (status == kSuccess) status = st;
        }
    }
    return status;
}

// The key names stay where they are and the records move between them, as in one step of an
// insertion sort. With keys holding infrastructure A, ad hoc B and C and the new infrastructure D,
// C goes to the fourth key, B to the third and D to the second, which gives A, D, B, C.
ERROR_CODE CProfileRegistry::reorderAfterAppend(const std::string& newKey, platform::FileTime stamp) {
    // Runs inside the append's transaction: a failure anywhere undoes the whole append,
    // so the list never ends without the new profile or with a profile twice.
    std::vector<std::string> names;
    std::string name;
    for (uint32_t i = 0;; ++i) {
        // Only kErrorNoMoreItems ends the list. Any other status fails the append, since a list
        // cut short could send records to the wrong keys.
        const platform::HostError err = list_.enumSubKey(i, name);
        if (err == platform::kErrorNoMoreItems) break;
        if (err != platform::kErrorSuccess) {
            log().Error("2-41-5 error.code=%x.ret=%x.", err.code(), kErrRegRead);
            return kErrRegRead;
        }
        names.push_back(name);
    }
    size_t last = names.size();
    for (size_t i = 0; i < names.size(); ++i)
        if (platform::compareNoCase(names[i], newKey) == 0) last = i;
    if (last == names.size()) {
        log().Error("2-41-1 error.code=%x.ret=%x.", platform::kErrorFileNotFound.code(), kErrRegOpen);
        return kErrRegOpen;
    }
    // The records of one key, read whole; firstPoint tags its open, then its stamp and
    // basic record, then its security record.
    const auto read = [&](const std::string& keyName, BASICPROFILE_INFO& basic, EAP_INFO& ext,
                          int firstPoint) -> ERROR_CODE {
        Key key;
        if (const platform::HostError err = list_.openSubKey(keyName, Access::Read, key);
            err != platform::kErrorSuccess) {
            log().Error("2-41-%d error.code=%x.ret=%x.", firstPoint, err.code(), kErrRegOpen);
            return kErrRegOpen;
        }
        // The basic record is read only if the stamp check passes, and both share one log number:
        // with firstPoint 6 the open logs 6, these two log 7 and the security record logs 8.
        Outcome got = checkStamp(key);
        if (got.ok()) got = readValue(key, kBasicValue, &basic, sizeof basic);
        if (!got.ok()) {
            log().Error("2-41-%d error.ret=%x.", firstPoint + 1, got.status);
            return got.status;
        }
        got = readValue(key, kExtValue, &ext, sizeof ext);
        if (!got.ok()) log().Error("2-41-%d error.ret=%x.", firstPoint + 2, got.status);
        return got.status;
    };
    // firstPoint tags the security record's write, then the basic record's, then the stamp's.
    const auto write = [&](const std::string& keyName, const BASICPROFILE_INFO& basic, const EAP_INFO& ext,
                           int firstPoint) -> ERROR_CODE {
        Key key;
        if (const platform::HostError err = list_.openSubKey(keyName, Access::All, key);
            err != platform::kErrorSuccess) {
            log().Error("2-41-%d error.code=%x.ret=%x.", firstPoint, err.code(), kErrRegOpen);
            return kErrRegOpen;
        }
        const Written written = writeRecords(key, basic, ext, stamp);
        if (written.status != kSuccess)
            log().Error("2-41-%d error.ret=%x.", firstPoint + int(written.step), written.status);
        return written.status;
    };

    // The new profile is held in memory first, because the first move writes over its key.
    BASICPROFILE_INFO added{};
    WipedExt addedExt;
    if (const ERROR_CODE st = read(names[last], added, addedExt.ext, 2); st != kSuccess) return st;
    // Upwards from the key before the new one: ad hoc profiles move down by one, and the
    // new profile lands below the first infrastructure profile met, or first of all.
    for (size_t position = last; position-- > 0;) {
        BASICPROFILE_INFO basic{};
        WipedExt ext;
        if (const ERROR_CODE st = read(names[position], basic, ext.ext, 6); st != kSuccess) return st;
        // The keys from here up are left alone. If the key directly above the new one is already
        // infrastructure, position + 1 is the new profile's own key and the order does not change.
        if (basic.adhoc == 0) return write(names[position + 1], added, addedExt.ext, 12);
        // The key at position + 1 can be overwritten: its record is either the new one, held in
        // added, or was moved down on the pass before.
        if (const ERROR_CODE st = write(names[position + 1], basic, ext.ext, 9); st != kSuccess) return st;
    }
    // Reached when the earlier profiles were all ad hoc, or when the new key is the first in the
    // list and the loop did not run.
    return write(names[0], added, addedExt.ext, 15);
}

// Overwrites the records and the stamp of an existing profile in its own key, so its place in the
// list stays. The id in basic selects the profile.
ERROR_CODE CProfileRegistry::ModifyProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) {
    if (!basic || !ext) return kErrBadArgument;
    if (failed_ || !write_ || otherUser_) return kErrRegOpen;
    const platform::FileTime stamp = takeStamp();
    Transaction transaction(hive());
    if (const platform::HostError err = transaction.status(); err != platform::kErrorSuccess) {
        log().Error("2-32-5 error.code=%x.ret=%x.", err.code(), kErrRegOpen);
        return kErrRegOpen;
    }
    // On success the found key is in currentKey_, which the open below relies on.
    if (!FindProfileById(basic->profileId)) {
        log().Error("2-32-1 ModifyProfile(%s) not found.", profileName(*basic).c_str());
        return kErrProfileNotFound;
    }
    Key key;
    if (const platform::HostError err = list_.openSubKey(currentKey_, Access::All, key);
        err != platform::kErrorSuccess) {
        log().Error("2-32-5 error.code=%x.ret=%x.", err.code(), kErrRegOpen);
        return kErrRegOpen;
    }
    const Written written = writeRecords(key, *basic, *ext, stamp);
    if (written.status != kSuccess) {
        if (written.status == kErrOutOfMemory) log().Error("2-32-4 ret=%x.", written.status);
        else if (written.step == Step::ext) log().Error("2-32-3 ret=%x.", written.status);
        else if (written.step == Step::stamp) log().Error("2-32-2 ret=%x.", written.status);
        return written.status;
    }
    if (const platform::HostError err = transaction.commit(); err != platform::kErrorSuccess) {
        log().Error("2-32-5 error.code=%x.ret=%x.", err.code(), kErrRegWrite);
        return kErrRegWrite;
    }
    return kSuccess;
}

// When a key is already current, that key is deleted and id is not looked at, so the caller must
// have the store positioned on the same profile. The answer is a host error, which callers turn
// into a status with hostStatus.
platform::HostError CProfileRegistry::DeleteProfile(uint32_t id) {
    if (failed_) return platform::kErrorInvalidHandle;
    if (currentKey_.empty() && !FindProfileById(id)) return platform::kErrorFileNotFound;
    return deleteKey(currentKey_);
}

// Puts a profile back under its old key. It works on currentKey_ without a search by id, so the
// same store object must still remember the key, and it creates the key where ModifyProfile would
// only open it.
ERROR_CODE CProfileRegistry::RewriteProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) {
    if (!basic || !ext) return kErrBadArgument;
    if (failed_ || !write_ || otherUser_ || currentKey_.empty()) return kErrRegOpen;
    const platform::FileTime stamp = takeStamp();
    Transaction transaction(hive());
    if (const platform::HostError err = transaction.status(); err != platform::kErrorSuccess) return kErrRegWrite;
    Key key;
    if (const platform::HostError err = list_.createSubKey(currentKey_, key); err != platform::kErrorSuccess)
        return writeFailure(err, kErrRegCreate);
    if (const Written written = writeRecords(key, *basic, *ext, stamp); written.status != kSuccess)
        return written.status;
    return transaction.commit() == platform::kErrorSuccess ? kSuccess : kErrRegWrite;
}
