#include "common/profile_registry.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "common/data_cipher.h"
#include "common/library_state.h"
#include "common/secret_bytes.h"
#include "platform/core/error.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"

using namespace vdlan;
using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;
using platform::registry::KeyInfo;
using platform::registry::Transaction;

WipedExt::~WipedExt() { wipeMemory(&ext, sizeof ext); }

namespace {

constexpr const char* kBasicValue = "BasicInfo";
constexpr const char* kExtValue = "ExtInfo";
constexpr const char* kIdControl = "IdControl";
constexpr size_t kKeyNameChars = 5;  // at most five characters of a profile key name are read

CLogFile& log() { return libraryLog(); }

std::string keyName(uint32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "%04u", number);
    return text;
}

// The number of a profile key name: its leading digits, at most five of them.
uint32_t keyNumber(std::string_view name) {
    uint32_t number = 0;
    for (size_t i = 0; i < name.size() && i < kKeyNameChars && name[i] >= '0' && name[i] <= '9'; ++i)
        number = number * 10 + uint32_t(name[i] - '0');
    return number;
}

// Stored texts are ended inside their fields, whatever the value held.
void endTexts(BASICPROFILE_INFO& basic) {
    basic.name[sizeof basic.name - 1] = '\0';
    basic.ssid[sizeof basic.ssid - 1] = '\0';
}

bool gone(uint32_t err) { return err == platform::kErrorKeyDeleted || err == platform::kErrorFileNotFound; }

// Applied ids: Pid under Applied\AppliedProfile or Applied\SaveAppliedProfile of a base key.
ERROR_CODE readPid(const Key& base, bool saved, uint32_t& id) {
    id = 0;
    if (!base) return kSuccess;
    Key key;
    if (const uint32_t err = base.openSubKey(std::string(kAppliedKey) + "\\" + appliedSubKey(saved), Access::Read, key);
        err != platform::kErrorSuccess) {
        log().Info("2-26-1 failed to open applied-profile RegKey.code=%x.", err);
        return kSuccess;
    }
    const uint32_t err = key.readDword(kPidValue, id);
    if (err == platform::kErrorFileNotFound) {
        log().Warn("2-26-2 Applied-profile not found.code=%x.", err);
        id = 0;
        return kSuccess;
    }
    if (err != platform::kErrorSuccess) {
        id = 0;
        log().Error("2-26-3 failed to get applied-profile.code=%x.ret=%x.", err, kErrAppliedId);
        return kErrAppliedId;
    }
    return kSuccess;
}

ERROR_CODE writePid(const Key& base, bool saved, uint32_t id) {
    Key applied, key;
    if (const uint32_t err = base.createSubKey(kAppliedKey, applied); err != platform::kErrorSuccess) {
        log().Error("2-25-1 error.code=%x.ret=%x.", err, kErrRegCreate);
        return kErrRegCreate;
    }
    if (const uint32_t err = applied.createSubKey(appliedSubKey(saved), key); err != platform::kErrorSuccess) {
        log().Error("2-25-2 error.code=%x.ret=%x.", err, kErrRegCreate);
        return kErrRegCreate;
    }
    if (const uint32_t err = key.setDword(kPidValue, id); err != platform::kErrorSuccess) {
        log().Error("2-25-3 error.code=%x.ret=%x.", err, kErrRegWrite);
        return kErrRegWrite;
    }
    return kSuccess;
}

Hive hiveOfKind(uint32_t kind) { return kind == kKindPersonal ? Hive::CurrentUser : Hive::LocalMachine; }


// Which write of a profile failed.
enum class Step { ext, basic, stamp };

struct Written {
    ERROR_CODE status = kSuccess;
    Step step = Step::ext;
};

// ExtInfo, BasicInfo, then the stamp. A profile without 802.1X stores a zero EAP block.
Written writeRecords(const Key& key, const BASICPROFILE_INFO& basic, const EAP_INFO& ext) {
    WipedExt stored;
    stored.ext = ext;
    if (stored.ext.eap.ieee8021x == 0) std::memset(&stored.ext.eap, 0, sizeof stored.ext.eap);
    uint32_t size = sizeof(EAP_INFO);
    if (const ERROR_CODE st = CProfileRegistry::WriteEncryptedValue(key, kExtValue, &stored.ext, &size); st != kSuccess)
        return {st, Step::ext};
    size = sizeof(BASICPROFILE_INFO);
    if (const ERROR_CODE st = CProfileRegistry::WriteEncryptedValue(key, kBasicValue, &basic, &size); st != kSuccess)
        return {st, Step::basic};
    if (const ERROR_CODE st = CProfileRegistry::WriteFootPrint(key); st != kSuccess) return {st, Step::stamp};
    return {};
}

// The status of a failed registry write: a key deleted by another process comes back as
// the host error itself, so that the writer can open the store again and retry.
ERROR_CODE writeFailure(uint32_t err, ERROR_CODE status) { return err == platform::kErrorKeyDeleted ? err : status; }

}  // namespace

// --- how a read by position ended ---

struct CProfileRegistry::ProfileRead {
    ERROR_CODE status = kSuccess;
    bool end = false;          // no profile at the position
    bool deleted = false;      // broken and deleted: the next profile moved up
    bool undeletable = false;  // broken, and its key could not be deleted
    bool vanished = false;     // deleted by someone else meanwhile
};

struct CProfileRegistry::AppliedFollow {
    uint32_t id;  // the new id that HKCU's SaveAppliedProfile takes once the list is committed
};

uint32_t vdlan::openStoreRoot(Hive hive, bool write, Key& out) {
    uint32_t err = Key::open(hive, kStoreRootPath, write ? Access::All : Access::Read, out);
    if (err != platform::kErrorSuccess && write) err = Key::create(hive, kStoreRootPath, out);
    return err;
}

// --- opening ---

Hive CProfileRegistry::hive() const { return otherUser_ ? Hive::Users : hiveOfKind(kind_); }

ERROR_CODE CProfileRegistry::Open(uint32_t bSaved, uint32_t kind, uint32_t bWrite) {
    Close();
    kind_ = kind;
    saved_ = bSaved != 0;
    write_ = bWrite != 0;
    if (const uint32_t err = openStoreRoot(hive(), write_, base_); err != platform::kErrorSuccess) {
        log().Warn("2-1-3 Failed to open reg key of prog_ver.code=%x.", err);
        return kErrRegOpen;
    }
    if (saved_) {
        // The work copy is made by CopyStore alone, never here.
        if (const uint32_t err = base_.openSubKey(kSavedList, write_ ? Access::All : Access::Read, list_);
            err != platform::kErrorSuccess) {
            log().Error("2-1-2 error.code=%x.", err);
            return kErrRegOpen;
        }
    } else {
        // Created only when missing: creating takes the hive's write lock.
        uint32_t err = base_.openSubKey(kProfilesList, write_ ? Access::All : Access::Read, list_);
        if (err == platform::kErrorFileNotFound && write_) err = base_.createSubKey(kProfilesList, list_);
        if (err != platform::kErrorSuccess) {
            log().Error("2-1-1 error.code=%x.", err);
            return kErrRegOpen;
        }
    }
    failed_ = 0;
    return kSuccess;
}

ERROR_CODE CProfileRegistry::OpenBase(uint32_t kind, uint32_t bWrite) {
    Close();
    kind_ = kind;
    write_ = bWrite != 0;
    if (const uint32_t err = openStoreRoot(hive(), write_, base_); err != platform::kErrorSuccess) {
        if (write_) log().Error("2-2-1 error.code=%x.", err);
        log().Warn("2-2-2 Failed to open reg key of prog_ver.code=%x.", err);
        return kErrRegOpen;
    }
    failed_ = 0;
    return kSuccess;
}

ERROR_CODE CProfileRegistry::OpenOtherUser(const std::string& sid) {
    Close();
    kind_ = kKindPersonal;
    otherUser_ = true;
    if (const uint32_t err = Key::open(Hive::Users, sid + "\\" + kStoreRootPath, Access::Read, base_);
        err != platform::kErrorSuccess) {
        log().Warn("2-3-2 This user not installed Veradynite.ret=%x.", kErrRegOpen);
        return kErrRegOpen;
    }
    if (const uint32_t err = base_.openSubKey(kProfilesList, Access::Read, list_); err != platform::kErrorSuccess) {
        log().Error("2-3-1 error.code=%x.", err);
        return kErrRegOpen;
    }
    failed_ = 0;
    return kSuccess;
}

void CProfileRegistry::Close() {
    list_ = Key();
    save_ = Key();
    base_ = Key();
    failed_ = 1;
    saved_ = write_ = otherUser_ = false;
    currentKey_.clear();
    lastAdhocKey_.clear();
    lastKey_.clear();
}

// --- value routines ---

namespace {

// The deciphered value; the fault says whether a failure proves the value broken.
CProfileRegistry::Outcome readPlain(const Key& key, const char* name, SecretBytes& plain) {
    using Fault = CProfileRegistry::Fault;
    std::vector<uint8_t> stored;
    uint32_t type = 0;
    if (const uint32_t err = key.readValue(name, type, stored); err != platform::kErrorSuccess) {
        if (err == platform::kErrorFileNotFound || err == platform::kErrorKeyDeleted) {
            log().Error("2-44-5 error.ret=%x.", kErrRegRead);
            return {kErrRegRead, err == platform::kErrorFileNotFound ? Fault::Damage : Fault::Gone};
        }
        if (err == platform::kErrorNotEnoughMemory) {
            log().Error("2-44-1 Failed to alloc memory.ret=%x.", kErrOutOfMemory);
            return {kErrOutOfMemory, Fault::Unavailable};
        }
        log().Error("2-44-2 Failed to query encrypted data.code=%x.ret=%x.", err, kErrRegRead);
        return {kErrRegRead, Fault::Unavailable};
    }
    const CDataCipher cipher;
    if (!cipher.HasPhrase()) {
        log().Error("2-44-3 error.ret=%x.", kErrOutOfMemory);
        return {kErrOutOfMemory, Fault::Unavailable};
    }
    const ERROR_CODE st = cipher.decipher(stored, plain);
    if (st != kSuccess) {
        log().Error("2-44-4 error.ret=%x.", st);
        // Bad padding or a length that is no whole number of blocks is damage; a cipher
        // that could not be set up proves nothing about the value.
        return {st, st == kErrDecrypt ? Fault::Damage : Fault::Unavailable};
    }
    return {};
}

}  // namespace

ERROR_CODE CProfileRegistry::ReadEncryptedValue(const Key& key, const char* name, void* buffer, uint32_t* size) {
    if (!buffer || !size) return kErrBadArgument;
    SecretBytes plain;
    const Outcome read = readPlain(key, name, plain);
    if (!read.ok()) {
        *size = 0;
        return read.status;
    }
    if (plain.size() > *size) {  // longer than the record it belongs in: broken
        log().Error("2-44-4 error.ret=%x.", kErrDecrypt);
        *size = 0;
        return kErrDecrypt;
    }
    std::memcpy(buffer, plain.data(), plain.size());
    *size = uint32_t(plain.size());
    return kSuccess;
}

CProfileRegistry::Outcome CProfileRegistry::readValue(const Key& key, const char* name, void* buffer, uint32_t size) {
    SecretBytes plain;
    const Outcome read = readPlain(key, name, plain);
    if (!read.ok()) return read;
    if (plain.size() != size) {  // a stored record is exactly the record's size
        log().Error("2-44-4 error.ret=%x.", kErrDecrypt);
        return {kErrDecrypt, Fault::Damage};
    }
    std::memcpy(buffer, plain.data(), size);
    return {};
}

ERROR_CODE CProfileRegistry::WriteEncryptedValue(const Key& key, const char* name, const void* data, uint32_t* size) {
    if (!data || !size) return kErrBadArgument;
    const CDataCipher cipher;
    if (!cipher.HasPhrase()) {
        log().Error("2-45-2 encrypt password invalid.ret=%x.", kErrOutOfMemory);
        return kErrOutOfMemory;
    }
    std::vector<uint8_t> sealed;
    const ERROR_CODE st = cipher.encipher({static_cast<const uint8_t*>(data), *size}, sealed);
    if (st != kSuccess) {
        if (st == kErrOutOfMemory) log().Error("2-45-1 encrypt buffer alloc error.ret=%x.", st);
        else log().Error("2-45-3 data encrypt error.ret=%x.", st);
        return st;
    }
    if (const uint32_t err = key.setValue(name, platform::registry::REG_BINARY, sealed); err != platform::kErrorSuccess) {
        log().Error("2-45-4 write encrypt data(%s) error.code=%x.ret=%x.", name, err, kErrRegWrite);
        return writeFailure(err, kErrRegWrite);
    }
    return kSuccess;
}

ERROR_CODE CProfileRegistry::WriteFootPrint(const Key& key) {
    if (const uint32_t err = key.flush(); err != platform::kErrorSuccess)
        log().Error("2-46-0 Failed to flush for set footprint.code=%x.", err);
    platform::clock().sleep(kFootPrintWaitMs);
    KeyInfo info;
    if (const uint32_t err = key.info(info); err != platform::kErrorSuccess) {
        const ERROR_CODE st = writeFailure(err, kErrRegRead);
        log().Error("2-46-1 time-stamp query error.code=%x.ret=%x.", err, st);
        return st;
    }
    uint32_t size = sizeof info.lastWrite;
    if (const ERROR_CODE st = WriteEncryptedValue(key, kFootPrintValue, &info.lastWrite, &size); st != kSuccess) {
        log().Error("2-46-2 failed to set footprint.ret=%x.", st);
        return st;
    }
    return kSuccess;
}

CProfileRegistry::Outcome CProfileRegistry::checkStamp(const Key& key) {
    KeyInfo info;
    if (const uint32_t err = key.info(info); err != platform::kErrorSuccess) {
        log().Error("2-47-1 time-stamp query error.code=%x.ret=%x.", err, kErrRegRead);
        return {kErrRegRead, err == platform::kErrorKeyDeleted ? Fault::Gone : Fault::Unavailable};
    }
    platform::FileTime stamp{};
    if (const Outcome read = readValue(key, kFootPrintValue, &stamp, sizeof stamp); !read.ok()) {
        log().Error("2-47-2 Failed to get footprint.ret=%x.", read.status);
        return read;
    }
    // Unsigned: a stamp later than the key time wraps round and always fails.
    if (info.lastWrite.high - stamp.high >= kFootPrintTolerance) {
        log().Error("2-47-3 time-stamp time over.ret=%x.", kErrFootPrint);
        return {kErrFootPrint, Fault::Damage};
    }
    return {};
}

ERROR_CODE CProfileRegistry::CheckFootPrint(const Key& key) { return checkStamp(key).status; }

// --- reading ---

ERROR_CODE CProfileRegistry::deleteKey(const std::string& name) { return list_.deleteTree(name); }

ERROR_CODE CProfileRegistry::CountProfiles(uint32_t* count) {
    lastAdhocKey_.clear();
    lastKey_.clear();
    countCut_ = true;
    if (count) *count = 0;
    if (failed_) return kErrRegOpen;
    uint32_t counted = 0;
    ERROR_CODE status = kSuccess;
    bool cut = false;
    std::string handled;  // names only grow, so every key is decided once
    for (uint32_t position = 0;;) {
        std::string name;
        if (const uint32_t err = list_.enumSubKey(position, name); err != platform::kErrorSuccess) {
            if (err != platform::kErrorNoMoreItems) {
                log().Error("2-4-1 error.code=%x.ret=%x.", err, kErrRegOpen);
                status = kErrRegOpen;
                cut = true;
            }
            break;
        }
        if (!handled.empty() && platform::compareNoCase(name, handled) <= 0) {
            ++position;  // a key met before, moved down by a change behind us
            continue;
        }
        handled = name;
        currentKey_ = name;
        Key key;
        if (const uint32_t err = list_.openSubKey(name, Access::Read, key); err != platform::kErrorSuccess) {
            if (gone(err)) continue;  // deleted meanwhile: the next key moved up
            log().Error("2-4-1 error.code=%x.ret=%x.", err, kErrRegOpen);
            status = kErrRegOpen;
            cut = true;
            break;
        }
        BASICPROFILE_INFO basic{};
        const Outcome stamp = checkStamp(key);
        const Outcome record = readValue(key, kBasicValue, &basic, sizeof basic);
        if (stamp.ok() && record.ok()) {
            status = kSuccess;
            if (basic.adhoc) lastAdhocKey_ = name;
            lastKey_ = name;
            ++counted;
            ++position;
            continue;
        }
        if (stamp.fault == Fault::Gone || record.fault == Fault::Gone) continue;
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
        if (const uint32_t err = deleteKey(name); err != platform::kErrorSuccess) {
            // Skipped, not counted, and not examined again.
            log().Error("2-4-2 failed to delete error-profile(%s).code=%x.ret=%x.", shown.c_str(), err, kErrBrokenDelete);
            lastKey_ = name;
            ++position;
            continue;
        }
        log().Error("2-4-3 target profile(%s) is cleared because of error.ret=%x.", shown.c_str(), reason);
    }
    if (count) *count = counted;
    countCut_ = cut;
    return status;
}

CProfileRegistry::ProfileRead CProfileRegistry::readAt(uint32_t position, BASICPROFILE_INFO& out) {
    ProfileRead result;
    std::string name;
    if (const uint32_t err = list_.enumSubKey(position, name); err != platform::kErrorSuccess) {
        log().Info("2-5-2 Profile(index=%d) is not found.code=%x.ret=%x.", int(position), err, kErrProfileNotFound);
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

CProfileRegistry::ProfileRead CProfileRegistry::readNamed(const std::string& name, BASICPROFILE_INFO& out) {
    ProfileRead result;
    currentKey_ = name;
    Key key;
    if (const uint32_t err = list_.openSubKey(name, Access::Read, key); err != platform::kErrorSuccess) {
        log().Error("2-5-5 error.code=%x.ret=%x.", err, kErrRegOpen);
        result.status = kErrRegOpen;
        result.vanished = gone(err);
        return result;
    }
    Outcome read = checkStamp(key);
    if (!read.ok()) log().Error("2-5-4 error.ret=%x.", read.status);
    if (read.ok()) {
        read = readValue(key, kBasicValue, &out, sizeof out);
        if (!read.ok()) log().Error("2-5-3 error.ret=%x.", read.status);
    }
    if (read.ok()) {
        WipedExt scratch;
        read = readValue(key, kExtValue, &scratch.ext, sizeof scratch.ext);
        if (!read.ok()) log().Error("2-5-3 error.ret=%x.", read.status);
    }
    if (read.ok()) {
        endTexts(out);
        return result;
    }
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
    result.deleted = true;
    return result;
}

template <class Visit>
ERROR_CODE CProfileRegistry::forEachProfile(Visit&& visit) {
    std::string handled;  // names only grow, so every key is visited once
    for (uint32_t position = 0;;) {
        std::string name;
        if (const uint32_t err = list_.enumSubKey(position, name); err != platform::kErrorSuccess)
            return err == platform::kErrorNoMoreItems ? kErrProfileNotFound : kErrRegOpen;
        if (!handled.empty() && platform::compareNoCase(name, handled) <= 0) {
            ++position;  // a key met before, moved down by a change behind us
            continue;
        }
        handled = name;
        BASICPROFILE_INFO basic{};
        const ProfileRead read = readNamed(name, basic);
        if (read.status == kSuccess) {
            if (visit(basic)) return kSuccess;
            ++position;
        } else if (read.undeletable) {
            ++position;
        } else if (!read.deleted && !read.vanished) {
            return read.status;
        }
    }
}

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
        read = readNamed(currentKey_, *out);
    } else {
        read = readAt(position, *out);
    }
    if (read.status == kSuccess && size) *size = sizeof(BASICPROFILE_INFO);
    return read.status;
}

uint32_t CProfileRegistry::FindProfileById(uint32_t id) {
    if (id == 0 || failed_) return 0;
    bool found = false;
    const ERROR_CODE st = forEachProfile([&](const BASICPROFILE_INFO& basic) {
        found = basic.profileId == id;
        return found;
    });
    if (!found && st != kErrProfileNotFound) log().Error("2-11-1 error.ret=%x.", st);
    return found ? 1 : 0;
}

uint32_t CProfileRegistry::IsNameDuplicated(const char* name, BASICPROFILE_INFO* out) {
    if (!name || failed_) return 0;
    const std::string_view wanted(name, strnlen(name, sizeof(BASICPROFILE_INFO::name)));
    bool found = false;
    forEachProfile([&](const BASICPROFILE_INFO& basic) {
        found = platform::fieldText(basic.name) == wanted;
        if (found && out) *out = basic;
        return found;
    });
    log().Info("2-12-1 profile '%s' is %s duplicated.", std::string(wanted).c_str(), found ? "" : "not");
    return found ? 1 : 0;
}

uint32_t CProfileRegistry::IsSsidDuplicated(const char* ssid, uint32_t adhoc, uint32_t* id) {
    if (!ssid || failed_) return 0;
    const std::string_view wanted(ssid, strnlen(ssid, sizeof(BASICPROFILE_INFO::ssid)));
    bool found = false;
    forEachProfile([&](const BASICPROFILE_INFO& basic) {
        found = platform::fieldText(basic.ssid) == wanted && (basic.adhoc != 0) == (adhoc != 0);
        if (found && id) *id = basic.profileId;
        return found;
    });
    log().Info("2-13-1 ssid '%s' is %s duplicated.", std::string(wanted).c_str(), found ? "" : "not");
    return found ? 1 : 0;
}

ERROR_CODE CProfileRegistry::ReadExtInfo(uint32_t id, EAP_INFO* out, uint32_t* size) {
    if (size) *size = 0;
    if (!out) return kErrBadArgument;
    if (id == 0 || failed_ || !FindProfileById(id)) return kErrSecurityRecord;
    Key key;
    if (const uint32_t err = list_.openSubKey(currentKey_, Access::Read, key); err != platform::kErrorSuccess) {
        log().Error("2-6-3 error.code=%x.ret=%x.", err, kErrSecurityRecord);
        return kErrSecurityRecord;
    }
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
    if (const ERROR_CODE read = ReadExtInfo(local.profileId, ext, nullptr); read != kSuccess) {
        log().Error("2-27-2 pname=%s error.ret=%x.", profileName(local).c_str(), read);
        return read;
    }
    *basic = local;
    return kSuccess;
}

// --- ids ---

ERROR_CODE CProfileRegistry::NextProfileId(uint32_t* id) {
    if (!id) return kErrBadArgument;
    *id = 0;
    if (failed_) return kErrRegOpen;
    uint32_t last = 0;
    if (const uint32_t err = list_.readDword(kIdControl, last); err != platform::kErrorSuccess) {
        log().Warn("2-14-1 error.code=%x.", err);
        last = 0;
    }
    uint32_t next = 0;
    if ((last & kIdNumberMask) >= kIdNumberMask) {
        if (const ERROR_CODE st = RenumberProfiles(&next); st != kSuccess) return st;
    } else {
        next = last != 0 ? last + 1 : firstId();
    }
    if (const uint32_t err = list_.setDword(kIdControl, next); err != platform::kErrorSuccess) {
        log().Error("2-14-2 error.code=%x.", err);
        return writeFailure(err, kErrRegWrite);
    }
    *id = next;
    return kSuccess;
}

ERROR_CODE CProfileRegistry::RenumberProfiles(uint32_t* id) {
    if (!id) return kErrBadArgument;
    uint32_t count = 0;
    CountProfiles(&count);
    uint32_t applied = 0;
    readPid(base_, false, applied);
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
            if (const uint32_t err = list_.openSubKey(currentKey_, Access::All, key); err != platform::kErrorSuccess) {
                log().Error("2-8-3 error.code=%x.ret=%x.", err, kErrRegOpen);
            } else {
                uint32_t size = sizeof basic;
                if (const ERROR_CODE st = WriteEncryptedValue(key, kBasicValue, &basic, &size); st != kSuccess)
                    log().Error("2-8-1 error.ret=%x.", st);
                else if (const ERROR_CODE stamp = WriteFootPrint(key); stamp != kSuccess)
                    log().Error("2-8-2 error.ret=%x.", stamp);
                else if (applied != 0 && old == applied)
                    writePid(base_, false, candidate);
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
            const ERROR_CODE failure = st == platform::kErrorKeyDeleted ? st : kErrRegWrite;
            log().Error("2-38-1 error.ret=%x.", failure);
            return failure;
        }
        record.profileId = id;
        changed = id != old;
    }
    // The work copy's applied id follows its profile into the other store.
    const bool toUserHive = changed && hive() != Hive::CurrentUser;
    Key userBase;
    if (toUserHive) Key::open(Hive::CurrentUser, kStoreRootPath, Access::Read, userBase);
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

ERROR_CODE CProfileRegistry::WriteProfiles(uint32_t count, uint32_t bAppend, BASICPROFILE_INFO* basics,
                                           const EAP_INFO* exts) {
    if (failed_ || !write_ || otherUser_) return kErrRegOpen;
    if (count != 0 && (!basics || !exts)) return kErrBadArgument;
    if (bAppend && count != 1) return kErrBadArgument;  // an append adds exactly one profile
    Transaction transaction(hive());
    if (const uint32_t err = transaction.status(); err != platform::kErrorSuccess) {
        log().Error("2-7-8 error.code=%x.ret=%x.", err, kErrRegWrite);
        return kErrRegWrite;
    }
    // The caller's records change only once the write is committed.
    std::vector<BASICPROFILE_INFO> records(basics, basics + count);
    std::vector<AppliedFollow> later;
    uint32_t before = 0;
    uint32_t firstKey = 1;
    if (bAppend) {
        uint32_t id = 0;
        if (const ERROR_CODE st = NextProfileId(&id); id == 0)
            return st == platform::kErrorKeyDeleted ? st : kErrRegOpen;
        records[0].profileId = id;
        // A count that only met and deleted broken profiles is no reason to fail: the
        // failed append would roll their deletion back, and every later one fail again.
        if (const ERROR_CODE st = CountProfiles(&before); st != kSuccess && countCut_) {
            log().Error("2-7-1 error.ret=%x.", st);
            return st;
        }
        if (!lastKey_.empty()) firstKey = keyNumber(lastKey_) + 1;
    } else {
        std::vector<std::string> names;
        std::string name;
        for (uint32_t i = 0; list_.enumSubKey(i, name) == platform::kErrorSuccess; ++i) names.push_back(name);
        for (const std::string& old : names) {
            if (const uint32_t err = list_.deleteTree(old); err != platform::kErrorSuccess) {
                const ERROR_CODE st = writeFailure(err, kErrRegWrite);
                log().Error("2-7-8 error.code=%x.ret=%x.", err, st);
                return st;
            }
        }
    }
    std::string name;
    for (uint32_t i = 0; i < count; ++i) {
        BASICPROFILE_INFO& record = records[i];
        if (const ERROR_CODE st = followAppliedId(record, later); st != kSuccess) {
            log().Error("2-7-2 error.ret=%x.", st);
            return st;
        }
        name = keyName(firstKey + i);
        Key key;
        if (const uint32_t err = list_.createSubKey(name, key); err != platform::kErrorSuccess) {
            const ERROR_CODE st = writeFailure(err, kErrRegCreate);
            log().Error("2-7-3 error.code=%x.ret=%x.", err, st);
            return st;
        }
        if (const Written written = writeRecords(key, record, exts[i]); written.status != kSuccess) {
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
        if (const ERROR_CODE st = reorderAfterAppend(name); st != kSuccess) {
            log().Error("2-7-7 error.ret=%x.", st);
            return st;
        }
    }
    if (const uint32_t err = transaction.commit(); err != platform::kErrorSuccess) {
        log().Error("2-7-9 error.code=%x.ret=%x.", err, kErrRegWrite);
        return kErrRegWrite;
    }
    for (uint32_t i = 0; i < count; ++i) basics[i].profileId = records[i].profileId;
    ERROR_CODE status = kSuccess;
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

ERROR_CODE CProfileRegistry::reorderAfterAppend(const std::string& newKey) {
    // Runs inside the append's transaction: a failure anywhere undoes the whole append,
    // so the list never ends without the new profile or with a profile twice.
    std::vector<std::string> names;
    std::string name;
    for (uint32_t i = 0;; ++i) {
        const uint32_t err = list_.enumSubKey(i, name);
        if (err == platform::kErrorNoMoreItems) break;
        if (err != platform::kErrorSuccess) {
            log().Error("2-41-5 error.code=%x.ret=%x.", err, kErrRegRead);
            return kErrRegRead;
        }
        names.push_back(name);
    }
    size_t last = names.size();
    for (size_t i = 0; i < names.size(); ++i)
        if (platform::compareNoCase(names[i], newKey) == 0) last = i;
    if (last == names.size()) {
        log().Error("2-41-1 error.code=%x.ret=%x.", platform::kErrorFileNotFound, kErrRegOpen);
        return kErrRegOpen;
    }
    // The records of one key, read whole; firstPoint tags its open, then its stamp and
    // basic record, then its security record.
    const auto read = [&](const std::string& keyName, BASICPROFILE_INFO& basic, EAP_INFO& ext,
                          int firstPoint) -> ERROR_CODE {
        Key key;
        if (const uint32_t err = list_.openSubKey(keyName, Access::Read, key); err != platform::kErrorSuccess) {
            log().Error("2-41-%d error.code=%x.ret=%x.", firstPoint, err, kErrRegOpen);
            return kErrRegOpen;
        }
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
        if (const uint32_t err = list_.openSubKey(keyName, Access::All, key); err != platform::kErrorSuccess) {
            log().Error("2-41-%d error.code=%x.ret=%x.", firstPoint, err, kErrRegOpen);
            return kErrRegOpen;
        }
        const Written written = writeRecords(key, basic, ext);
        if (written.status != kSuccess) log().Error("2-41-%d error.ret=%x.", firstPoint + int(written.step), written.status);
        return written.status;
    };

    BASICPROFILE_INFO added{};
    WipedExt addedExt;
    if (const ERROR_CODE st = read(names[last], added, addedExt.ext, 2); st != kSuccess) return st;
    // Upwards from the key before the new one: ad hoc profiles move down by one, and the
    // new profile lands below the first infrastructure profile met, or first of all.
    for (size_t position = last; position-- > 0;) {
        BASICPROFILE_INFO basic{};
        WipedExt ext;
        if (const ERROR_CODE st = read(names[position], basic, ext.ext, 6); st != kSuccess) return st;
        if (basic.adhoc == 0) return write(names[position + 1], added, addedExt.ext, 12);
        if (const ERROR_CODE st = write(names[position + 1], basic, ext.ext, 9); st != kSuccess) return st;
    }
    return write(names[0], added, addedExt.ext, 15);
}

ERROR_CODE CProfileRegistry::ModifyProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) {
    if (!basic || !ext) return kErrBadArgument;
    if (failed_ || !write_ || otherUser_) return kErrRegOpen;
    Transaction transaction(hive());
    if (const uint32_t err = transaction.status(); err != platform::kErrorSuccess) {
        log().Error("2-32-5 error.code=%x.ret=%x.", err, kErrRegOpen);
        return kErrRegOpen;
    }
    if (!FindProfileById(basic->profileId)) {
        log().Error("2-32-1 ModifyProfile(%s) not found.", profileName(*basic).c_str());
        return kErrProfileNotFound;
    }
    Key key;
    if (const uint32_t err = list_.openSubKey(currentKey_, Access::All, key); err != platform::kErrorSuccess) {
        log().Error("2-32-5 error.code=%x.ret=%x.", err, kErrRegOpen);
        return kErrRegOpen;
    }
    const Written written = writeRecords(key, *basic, *ext);
    if (written.status != kSuccess) {
        if (written.status == kErrOutOfMemory) log().Error("2-32-4 ret=%x.", written.status);
        else if (written.step == Step::ext) log().Error("2-32-3 ret=%x.", written.status);
        else if (written.step == Step::stamp) log().Error("2-32-2 ret=%x.", written.status);
        return written.status;
    }
    if (const uint32_t err = transaction.commit(); err != platform::kErrorSuccess) {
        log().Error("2-32-5 error.code=%x.ret=%x.", err, kErrRegWrite);
        return kErrRegWrite;
    }
    return kSuccess;
}

uint32_t CProfileRegistry::DeleteProfile(uint32_t id) {
    if (failed_) return platform::kErrorInvalidHandle;
    if (currentKey_.empty() && !FindProfileById(id)) return platform::kErrorFileNotFound;
    return deleteKey(currentKey_);
}

ERROR_CODE CProfileRegistry::RewriteProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) {
    if (!basic || !ext) return kErrBadArgument;
    if (failed_ || !write_ || otherUser_ || currentKey_.empty()) return kErrRegOpen;
    Transaction transaction(hive());
    if (const uint32_t err = transaction.status(); err != platform::kErrorSuccess) return kErrRegWrite;
    Key key;
    if (const uint32_t err = list_.createSubKey(currentKey_, key); err != platform::kErrorSuccess)
        return writeFailure(err, kErrRegCreate);
    if (const Written written = writeRecords(key, *basic, *ext); written.status != kSuccess) return written.status;
    return transaction.commit() == platform::kErrorSuccess ? kSuccess : kErrRegWrite;
}

// --- applied ids ---

ERROR_CODE CProfileRegistry::SetAppliedId(const BASICPROFILE_INFO* record, uint32_t bSaved) {
    if (!record) return kErrBadArgument;
    if (failed_ || !write_) return kErrRegOpen;
    return writePid(base_, bSaved != 0, record->profileId);
}

ERROR_CODE CProfileRegistry::GetAppliedId(uint32_t* id, uint32_t bSaved) {
    if (!id) return kErrBadArgument;
    *id = 0;
    if (failed_) return kErrRegOpen;
    return readPid(base_, bSaved != 0, *id);
}

ERROR_CODE CProfileRegistry::DeleteApplied() {
    if (failed_ || !write_) return kErrRegOpen;
    base_.deleteTree(kAppliedKey);
    return kSuccess;
}
