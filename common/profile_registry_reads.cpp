// The registry profile store: counting, reading and lookups, which delete the broken
// profiles they meet.
#include <cstring>
#include <string_view>

#include "common/profile_registry_parts.h"
#include "platform/text/text.h"

using namespace vdlan;
using namespace vdlan::store;
using platform::registry::Access;
using platform::registry::Key;

// A store opened for reading with repair deletes a broken profile through a writable
// handle of its list, where this process may write the hive.
platform::HostError CProfileRegistry::deleteKey(const std::string& name) {
    // list_ can delete only if it was opened writable; a store opened for reading goes on to the
    // checks below.
    if (list_.writable()) return list_.deleteTree(name);
    // Without repair, or in another user's hive, the refusal looks like a delete the host denied,
    // so callers need one path for both: CountProfiles skips the key, readNamed answers
    // kErrBrokenDelete.
    if (!repair_ || otherUser_) return platform::kErrorAccessDenied;
    Key writable;
    if (const platform::HostError err = Key::open(hive(), std::string(kStoreRootPath) + "\\" + listName(), Access::All,
                                                  writable);
        err != platform::kErrorSuccess)
        return err;
    return writable.deleteTree(name);
}

// Walks the list by position, counting whole profiles and deleting broken ones. Besides the count
// it leaves lastKey_, lastAdhocKey_, currentKey_ and countCut_ behind. The count is handed out
// even with a failing status, and RenumberProfiles relies on that. ExtInfo is not examined here,
// so a counted profile can still prove broken in readNamed.
ERROR_CODE CProfileRegistry::CountProfiles(uint32_t* count) {
    lastAdhocKey_.clear();
    lastKey_.clear();
    // Set before the failed_ return, so that a store that did not open leaves its count marked as
    // cut short.
    countCut_ = true;
    if (count) *count = 0;
    if (failed_) return kErrRegOpen;
    uint32_t counted = 0;
    ERROR_CODE status = kSuccess;
    bool cut = false;
    std::string handled;  // names only grow, so every key is decided once
    // The position moves only past a key that stays in the list. With 0001, 0002 and 0003, where
    // 0002 is broken: position 0 counts 0001, position 1 deletes 0002, position 1 then yields
    // 0003, and position 2 ends the walk with a count of 2.
    for (uint32_t position = 0;;) {
        std::string name;
        if (const platform::HostError err = list_.enumSubKey(position, name); err != platform::kErrorSuccess) {
            if (err != platform::kErrorNoMoreItems) {
                log().Error("2-4-1 error.code=%x.ret=%x.", err.code(), kErrRegOpen);
                status = kErrRegOpen;
                cut = true;
            }
            break;
        }
        // Relies on names being listed in ascending order. If 0002 was handled at position 0 and
        // another process then adds 0001, position 1 yields 0002 again; it is not greater than
        // handled, so it is not counted twice.
        if (!handled.empty() && platform::compareNoCase(name, handled) <= 0) {
            ++position;  // a key met before, moved down by a change behind us
            continue;
        }
        handled = name;
        currentKey_ = name;
        Key key;
        if (const platform::HostError err = list_.openSubKey(name, Access::Read, key); err != platform::kErrorSuccess) {
            // The position stays, yet the loop cannot hang here: should the same name be listed
            // again, the comparison with handled steps over it.
            if (gone(err)) continue;  // deleted meanwhile: the next key moved up
            log().Error("2-4-1 error.code=%x.ret=%x.", err.code(), kErrRegOpen);
            status = kErrRegOpen;
            cut = true;
            break;
        }
        BASICPROFILE_INFO basic{};
        // Both are read before anything is decided: the record's failure takes precedence in the
        // status, and a record that still reads gives the log a name when only the stamp is
        // broken.
        const Outcome stamp = checkStamp(key);
        const Outcome record = readValue(key, kBasicValue, &basic, sizeof basic);
        if (stamp.ok() && record.ok()) {
            // A whole profile clears the status left by a broken one before it. A broken record
            // followed by a whole profile ends in kSuccess; in the opposite order the record's
            // failure is returned.
            status = kSuccess;
            if (basic.adhoc) lastAdhocKey_ = name;
            lastKey_ = name;
            ++counted;
            ++position;
            continue;
        }
        if (stamp.fault == Fault::Gone || record.fault == Fault::Gone) continue;
        // An unavailable value proves no damage, so nothing is deleted. The walk stops, and the
        // count covers only the keys before this one.
        if (stamp.fault == Fault::Unavailable || record.fault == Fault::Unavailable) {
            status = record.fault == Fault::Unavailable ? record.status : stamp.status;
            cut = true;
            break;
        }
        // Proven broken. A broken stamp alone leaves the status as it was.
        if (!record.ok()) status = record.status;
        const ERROR_CODE reason = record.ok() ? stamp.status : record.status;
        endTexts(basic);
        const std::string shown = record.ok() ? profileName(basic) : std::string();
        if (const platform::HostError err = deleteKey(name); err != platform::kErrorSuccess) {
            // Skipped, not counted, and not examined again.
            log().Error("2-4-2 failed to delete error-profile(%s).code=%x.ret=%x.", shown.c_str(), err.code(),
                        kErrBrokenDelete);
            // The key keeps its name in the list, so lastKey_ must include it although it is not
            // counted.
            lastKey_ = name;
            ++position;
            continue;
        }
        // The position stays as it is, because the next key has moved into the deleted one's
        // place.
        log().Error("2-4-3 target profile(%s) is cleared because of error.ret=%x.", shown.c_str(), reason);
    }
    if (count) *count = counted;
    countCut_ = cut;
    return status;
}

// The position counts keys, not whole profiles: a broken profile that cannot be deleted still
// takes up a position. Only the end of the list sets end; other enumeration failures come back as
// kErrRegOpen.
CProfileRegistry::ProfileRead CProfileRegistry::readAt(uint32_t position, BASICPROFILE_INFO& out) {
    ProfileRead result;
    std::string name;
    if (const platform::HostError err = list_.enumSubKey(position, name); err != platform::kErrorSuccess) {
        log().Info("2-5-2 Profile(index=%d) is not found.code=%x.ret=%x.", int(position), err.code(),
                   kErrProfileNotFound);
        if (err == platform::kErrorNoMoreItems) {
            result.status = kErrProfileNotFound;
            result.end = true;
        } else {
            result.status = kErrRegOpen;  // the list itself cannot be read
        }
        return result;
    }
    return readNamed(name, out);
}

// Reads one profile and deletes it if it is proven broken. A failed open leaves out untouched,
// while a later failure zeroes it.
CProfileRegistry::ProfileRead CProfileRegistry::readNamed(const std::string& name, BASICPROFILE_INFO& out) {
    ProfileRead result;
    // Callers depend on this: after a successful search, ReadProfile, ReadExtInfo and
    // RenumberProfiles find the profile's key through currentKey_.
    currentKey_ = name;
    Key key;
    if (const platform::HostError err = list_.openSubKey(name, Access::Read, key); err != platform::kErrorSuccess) {
        log().Error("2-5-5 error.code=%x.ret=%x.", err.code(), kErrRegOpen);
        result.status = kErrRegOpen;
        result.vanished = gone(err);
        return result;
    }
    // Each check runs only if the one before passed, so read ends up holding the first failure,
    // and its fault decides below whether the key may be deleted.
    Outcome read = checkStamp(key);
    if (!read.ok()) log().Error("2-5-4 error.ret=%x.", read.status);
    if (read.ok()) {
        read = readValue(key, kBasicValue, &out, sizeof out);
        if (!read.ok()) log().Error("2-5-3 error.ret=%x.", read.status);
    }
    if (read.ok()) {
        // The security record is only proven whole here: read by ReadExtInfo.
        read = checkValue(key, kExtValue, sizeof(EAP_INFO));
        if (!read.ok()) log().Error("2-5-3 error.ret=%x.", read.status);
    }
    if (read.ok()) {
        endTexts(out);
        return result;
    }
    // out may already hold a deciphered BasicInfo when ExtInfo fails; the caller must not take it
    // for a valid profile.
    std::memset(&out, 0, sizeof out);
    result.status = read.status;
    if (read.fault == Fault::Gone) {
        result.vanished = true;
        return result;
    }
    if (read.fault != Fault::Damage) return result;  // nothing proven: nothing deleted
    if (deleteKey(name) != platform::kErrorSuccess) {
        log().Error("2-5-6 failed to delete error-profile.ret=%x.", kErrBrokenDelete);
        result.status = kErrBrokenDelete;
        result.undeletable = true;
        return result;
    }
    log().Error("2-5-7 DELETED ERROR-PROFILE!!");
    // The status stays the damage that was found, so a successful repair still reaches the caller
    // as a failed read.
    result.deleted = true;
    return result;
}

// Hands whole profiles to visit in list order until it returns true, which gives kSuccess.
// kErrProfileNotFound means the end was reached without a match; another status means the search
// was cut short. When visit accepts a profile, currentKey_ still names its key.
template <class Visit>
ERROR_CODE CProfileRegistry::forEachProfile(Visit&& visit) {
    std::string handled;  // names only grow, so every key is visited once
    for (uint32_t position = 0;;) {
        std::string name;
        if (const platform::HostError err = list_.enumSubKey(position, name); err != platform::kErrorSuccess)
            return err == platform::kErrorNoMoreItems ? kErrProfileNotFound : kErrRegOpen;
        if (!handled.empty() && platform::compareNoCase(name, handled) <= 0) {
            ++position;  // a key met before, moved down by a change behind us
            continue;
        }
        handled = name;
        BASICPROFILE_INFO basic{};
        // Reading can delete the key, so whether the position advances depends on how the read
        // ended. For a vanished key it stays, and the next enumeration finds the key that moved
        // up.
        const ProfileRead read = readNamed(name, basic);
        if (read.status == kSuccess) {
            if (visit(basic)) return kSuccess;
            ++position;
        } else if (read.undeletable) {
            ++position;  // a broken profile left in place is passed, never met again
        } else if (!read.vanished) {
            return read.status;  // the reading ends, also at a broken profile it removed
        }
    }
}

// A nonzero id takes precedence and position is then ignored; id 0 reads by position. size is
// output only and stays 0 on failure.
ERROR_CODE CProfileRegistry::ReadProfile(uint32_t id, uint32_t position, BASICPROFILE_INFO* out, uint32_t* size) {
    if (!out) return kErrBadArgument;
    if (size) *size = 0;
    if (failed_) return kErrProfileNotFound;
    ProfileRead read;
    if (id != 0) {
        if (!FindProfileById(id)) {
            log().Info("2-5-1 Profile(id=%d) is not found.ret=%x.", int(id), kErrProfileNotFound);
            return kErrProfileNotFound;
        }
        // The search yields only a flag and currentKey_, so the record is read again by name.
        read = readNamed(currentKey_, *out);
    } else {
        read = readAt(position, *out);
    }
    if (read.status == kSuccess && size) *size = sizeof(BASICPROFILE_INFO);
    return read.status;
}

// Returns 1 with currentKey_ naming the profile's key, otherwise 0. Id 0 stands for no profile and
// is not searched for. The search reads through readNamed, so it can delete a broken profile on
// its way.
uint32_t CProfileRegistry::FindProfileById(uint32_t id) {
    if (id == 0 || failed_) return 0;
    bool found = false;
    const ERROR_CODE st = forEachProfile([&](const BASICPROFILE_INFO& basic) {
        found = basic.profileId == id;
        return found;
    });
    // Reaching the end without a match is an ordinary answer; only a search that broke off is
    // logged.
    if (!found && st != kErrProfileNotFound) log().Error("2-11-1 error.ret=%x.", st);
    return found ? 1 : 0;
}

uint32_t CProfileRegistry::IsNameDuplicated(const char* name, BASICPROFILE_INFO* out) {
    if (!name || failed_) return 0;
    // The length is bounded by the stored field, so a text without a terminator is not read beyond
    // that many bytes.
    const std::string_view wanted(name, strnlen(name, sizeof(BASICPROFILE_INFO::name)));
    bool found = false;
    // The answer is a flag: a reading that ended early found no duplicate.
    static_cast<void>(forEachProfile([&](const BASICPROFILE_INFO& basic) {
        found = platform::fieldText(basic.name) == wanted;
        // Filled from the first match only; without a match, out keeps what the caller had in it.
        if (found && out) *out = basic;
        return found;
    }));
    log().Info("2-12-1 profile '%s' is %s duplicated.", std::string(wanted).c_str(), found ? "" : "not");
    return found ? 1 : 0;
}

uint32_t CProfileRegistry::IsSsidDuplicated(const char* ssid, uint32_t adhoc, uint32_t* id) {
    if (!ssid || failed_) return 0;
    const std::string_view wanted(ssid, strnlen(ssid, sizeof(BASICPROFILE_INFO::ssid)));
    bool found = false;
    // The answer is a flag: a reading that ended early found no duplicate.
    static_cast<void>(forEachProfile([&](const BASICPROFILE_INFO& basic) {
        // The same SSID counts as a duplicate only within the same network type. Both flags are
        // reduced to zero or nonzero, so 1 and 2 agree, while 0 and 1 do not.
        found = platform::fieldText(basic.ssid) == wanted && (basic.adhoc != 0) == (adhoc != 0);
        if (found && id) *id = basic.profileId;
        return found;
    }));
    log().Info("2-13-1 ssid '%s' is %s duplicated.", std::string(wanted).c_str(), found ? "" : "not");
    return found ? 1 : 0;
}

ERROR_CODE CProfileRegistry::ReadExtInfo(uint32_t id, EAP_INFO* out, uint32_t* size) {
    if (size) *size = 0;
    if (!out) return kErrBadArgument;
    // FindProfileById must come last: it sets the currentKey_ that is opened below. Id 0, a failed
    // store and an unknown id share one status.
    if (id == 0 || failed_ || !FindProfileById(id)) return kErrSecurityRecord;
    Key key;
    if (const platform::HostError err = list_.openSubKey(currentKey_, Access::Read, key);
        err != platform::kErrorSuccess) {
        log().Error("2-6-3 error.code=%x.ret=%x.", err.code(), kErrSecurityRecord);
        return kErrSecurityRecord;
    }
    // The search checked this stamp through an earlier handle; the key may have changed or gone
    // since. A failure here is reported without deleting the profile.
    if (const Outcome stamp = checkStamp(key); !stamp.ok()) {
        log().Error("2-6-2 error.ret=%x.", stamp.status);
        return stamp.status;
    }
    if (const Outcome read = readValue(key, kExtValue, out, sizeof *out); !read.ok()) {
        log().Error("2-6-1 error.ret=%x.", read.status);
        return read.status;
    }
    if (size) *size = sizeof(EAP_INFO);
    return kSuccess;
}

// Takes the first profile whose kind is kKindLocal. The outputs are filled together or not at all:
// ext is written only by a successful ReadExtInfo, and basic after it.
ERROR_CODE CProfileRegistry::FindLocalProfile(BASICPROFILE_INFO* basic, EAP_INFO* ext) {
    if (!basic || !ext) return kErrBadArgument;
    BASICPROFILE_INFO local{};
    bool found = false;
    const ERROR_CODE st = forEachProfile([&](const BASICPROFILE_INFO& record) {
        found = record.kind == kKindLocal;
        if (found) local = record;
        return found;
    });
    if (!found) {
        if (st != kErrProfileNotFound) {
            log().Error("2-27-1 error.ret=%x.", st);
            return st;
        }
        return kErrProfileNotFound;
    }
    // The security record is looked up by id, so a local profile whose id is 0 ends in
    // kErrSecurityRecord.
    if (const ERROR_CODE read = ReadExtInfo(local.profileId, ext, nullptr); read != kSuccess) {
        log().Error("2-27-2 pname=%s error.ret=%x.", profileName(local).c_str(), read);
        return read;
    }
    *basic = local;
    return kSuccess;
}
