// The registry profile store: opening and closing, the helpers its parts share, and
// the applied ids.
#include "common/profile_registry.h"

#include <cstdio>
#include <cstring>

#include "common/profile_registry_parts.h"
#include "common/secret_bytes.h"
#include "platform/core/error.h"

using namespace vdlan;
using namespace vdlan::store;
using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;

WipedExt::~WipedExt() { wipeMemory(&ext, sizeof ext); }

namespace vdlan::store {

namespace {
constexpr size_t kKeyNameChars = 5;  // at most five characters of a profile key name are read
}  // namespace

// Pads to four digits so that keys ordered by name are also in number order up to 9999: 12 becomes
// "0012".
std::string keyName(uint32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "%04u", number);
    return text;
}

// Reads the leading digits and stops at the first other character: "0012" gives 12, an empty name
// or one without a leading digit gives 0. The limit of five digits keeps the result at 99999 or
// below, so the sum cannot overflow.
uint32_t keyNumber(std::string_view name) {
    uint32_t number = 0;
    for (size_t i = 0; i < name.size() && i < kKeyNameChars && name[i] >= '0' && name[i] <= '9'; ++i)
        number = number * 10 + uint32_t(name[i] - '0');
    return number;
}

// Forces a NUL at index 35 of both 36-byte fields, so that text reads end inside the record
// whatever bytes it was filled with.
void endTexts(BASICPROFILE_INFO& basic) {
    basic.name[sizeof basic.name - 1] = '\0';
    basic.ssid[sizeof basic.ssid - 1] = '\0';
}

// kSuccess with id 0 means that no applied id was found: there is no base key, the subkey did not
// open, or it has no Pid. Only a Pid value that fails to read for another reason is an error, so
// callers must look at the id as well as the status.
ERROR_CODE readPid(const Key& base, bool saved, uint32_t& id) {
    id = 0;
    if (!base) return kSuccess;
    Key key;
    if (const platform::HostError err = base.openSubKey(std::string(kAppliedKey) + "\\" + appliedSubKey(saved),
                                                        Access::Read, key);
        err != platform::kErrorSuccess) {
        log().Info("2-26-1 failed to open applied-profile RegKey.code=%x.", err.code());
        return kSuccess;
    }
    const platform::HostError err = key.readDword(kPidValue, id);
    if (err == platform::kErrorFileNotFound) {
        log().Warn("2-26-2 Applied-profile not found.code=%x.", err.code());
        id = 0;
        return kSuccess;
    }
    if (err != platform::kErrorSuccess) {
        id = 0;
        log().Error("2-26-3 failed to get applied-profile.code=%x.ret=%x.", err.code(), kErrAppliedId);
        return kErrAppliedId;
    }
    return kSuccess;
}

// Creates the two key levels in turn, then sets the value. If the last step fails the keys may
// remain without a Pid, which readPid answers as no applied id.
ERROR_CODE writePid(const Key& base, bool saved, uint32_t id) {
    Key applied, key;
    if (const platform::HostError err = base.createSubKey(kAppliedKey, applied); err != platform::kErrorSuccess) {
        log().Error("2-25-1 error.code=%x.ret=%x.", err.code(), kErrRegCreate);
        return kErrRegCreate;
    }
    if (const platform::HostError err = applied.createSubKey(appliedSubKey(saved), key);
        err != platform::kErrorSuccess) {
        log().Error("2-25-2 error.code=%x.ret=%x.", err.code(), kErrRegCreate);
        return kErrRegCreate;
    }
    if (const platform::HostError err = key.setDword(kPidValue, id); err != platform::kErrorSuccess) {
        log().Error("2-25-3 error.code=%x.ret=%x.", err.code(), kErrRegWrite);
        return kErrRegWrite;
    }
    return kSuccess;
}

}  // namespace vdlan::store

namespace {

// Kinds 1 and 3 share the machine hive, as does any value other than 2.
Hive hiveOfKind(uint32_t kind) { return kind == kKindPersonal ? Hive::CurrentUser : Hive::LocalMachine; }

}  // namespace

// For writing, the key is opened first and created only if that fails; the error answered is then
// the one from creating. For reading, a missing key is reported and left missing, so the caller
// decides whether to make it.
platform::HostError vdlan::openStoreRoot(Hive hive, bool write, Key& out) {
    platform::HostError err = Key::open(hive, kStoreRootPath, write ? Access::All : Access::Read, out);
    if (err != platform::kErrorSuccess && write) err = Key::create(hive, kStoreRootPath, out);
    return err;
}

// --- opening ---

Hive CProfileRegistry::hive() const { return otherUser_ ? Hive::Users : hiveOfKind(kind_); }

ERROR_CODE CProfileRegistry::Open(uint32_t bSaved, uint32_t kind, uint32_t bWrite, uint32_t bRepair) {
    // Closing first drops the handles and flags of an earlier opening and marks the store failed,
    // so each early return below leaves it unusable.
    Close();
    kind_ = kind;
    saved_ = bSaved != 0;
    write_ = bWrite != 0;
    // Writing implies repair; a reader has to ask for it.
    repair_ = write_ || bRepair != 0;
    // A store opened for reading is made when missing too, where this process may.
    platform::HostError rootErr = openStoreRoot(hive(), write_, base_);
    // Only a missing key is worth this second try. Any other error, such as denied access, goes
    // straight to the failure below.
    if (rootErr == platform::kErrorFileNotFound && !write_) rootErr = openStoreRoot(hive(), true, base_);
    if (rootErr != platform::kErrorSuccess) {
        log().Warn("2-1-3 Failed to open reg key of prog_ver.code=%x.", rootErr.code());
        return kErrRegOpen;
    }
    if (saved_) {
        // The work copy is made by CopyStore alone, never here.
        if (const platform::HostError err = base_.openSubKey(kSavedList, write_ ? Access::All : Access::Read, list_);
            err != platform::kErrorSuccess) {
            log().Error("2-1-2 error.code=%x.", err.code());
            return kErrRegOpen;
        }
    } else {
        // Created only when missing: creating takes the hive's write lock.
        platform::HostError err = base_.openSubKey(kProfilesList, write_ ? Access::All : Access::Read, list_);
        if (err == platform::kErrorFileNotFound) {
            Key writable;
            // A base opened for reading cannot create the list, so a second, writable handle to
            // the same root does it. That handle lasts only for this block, and base_ keeps its
            // read access.
            err = base_.writable() ? base_.createSubKey(kProfilesList, list_) : openStoreRoot(hive(), true, writable);
            if (!base_.writable() && err == platform::kErrorSuccess) err = writable.createSubKey(kProfilesList, list_);
        }
        if (err != platform::kErrorSuccess) {
            log().Error("2-1-1 error.code=%x.", err.code());
            return kErrRegOpen;
        }
    }
    // Cleared last, once both the base and the list are open.
    failed_ = 0;
    return kSuccess;
}

// Opens the base key alone, which is enough for the applied ids; list_ stays empty. Unlike Open, a
// read here does not create a missing root, and repair_ stays false.
ERROR_CODE CProfileRegistry::OpenBase(uint32_t kind, uint32_t bWrite) {
    Close();
    kind_ = kind;
    write_ = bWrite != 0;
    if (const platform::HostError err = openStoreRoot(hive(), write_, base_); err != platform::kErrorSuccess) {
        if (write_) log().Error("2-2-1 error.code=%x.", err.code());
        log().Warn("2-2-2 Failed to open reg key of prog_ver.code=%x.", err.code());
        return kErrRegOpen;
    }
    failed_ = 0;
    return kSuccess;
}

// Reads another user's store through HKEY_USERS, where only loaded user hives appear. Nothing
// missing is created, and since write_ stays false after Close, SetAppliedId and DeleteApplied
// refuse to work on this store.
ERROR_CODE CProfileRegistry::OpenOtherUser(const std::string& sid) {
    Close();
    kind_ = kKindPersonal;
    // Must follow Close, which clears it. From here on hive() answers HKEY_USERS instead of the
    // current user's hive.
    otherUser_ = true;
    if (const platform::HostError err = Key::open(Hive::Users, sid + "\\" + kStoreRootPath, Access::Read, base_);
        err != platform::kErrorSuccess) {
        log().Warn("2-3-2 This user not installed Veradynite.ret=%x.", kErrRegOpen);
        return kErrRegOpen;
    }
    if (const platform::HostError err = base_.openSubKey(kProfilesList, Access::Read, list_);
        err != platform::kErrorSuccess) {
        log().Error("2-3-1 error.code=%x.", err.code());
        return kErrRegOpen;
    }
    failed_ = 0;
    return kSuccess;
}

// Returns the object to the failed state, in which the applied-id methods answer kErrRegOpen.
// kind_ is kept, so Kind() still tells the last kind opened. The remembered key names are cleared
// because they belong to the list that was open.
void CProfileRegistry::Close() {
    list_ = Key();
    save_ = Key();
    base_ = Key();
    failed_ = 1;
    saved_ = write_ = repair_ = otherUser_ = false;
    currentKey_.clear();
    lastAdhocKey_.clear();
    lastKey_.clear();
}

// --- applied ids ---

ERROR_CODE CProfileRegistry::SetAppliedId(const BASICPROFILE_INFO* record, uint32_t bSaved) {
    if (!record) return kErrBadArgument;
    // Needs a store opened for writing, by Open or OpenBase. bSaved picks the committed or the
    // work-copy id independently of which list is open.
    if (failed_ || !write_) return kErrRegOpen;
    return writePid(base_, bSaved != 0, record->profileId);
}

ERROR_CODE CProfileRegistry::GetAppliedId(uint32_t* id, uint32_t bSaved) {
    if (!id) return kErrBadArgument;
    *id = 0;
    // The caller's id is already 0 here, so it never keeps an old value when the store is not
    // open.
    if (failed_) return kErrRegOpen;
    return readPid(base_, bSaved != 0, *id);
}

// Removes the whole Applied key, and with it both the committed id and the work copy's id.
ERROR_CODE CProfileRegistry::DeleteApplied() {
    if (failed_ || !write_) return kErrRegOpen;
    // Answers 0 as long as the base opened: an Applied key that is missing is already gone.
    static_cast<void>(base_.deleteTree(kAppliedKey));
    return kSuccess;
}
