// The exports of the profile files: export, check, list, import and silent import.
#include "common/profile_file.h"

#include <cstring>
#include <new>
#include <string>

#include "common/duplicate_marks.h"
#include "common/library_state.h"
#include "common/profile_registry.h"
#include "common/profile_store.h"
#include "common/silent_import_log.h"
#include "common/vpf_file.h"
#include "platform/text/text.h"

namespace vdlan {
namespace {

CLogFile& log() { return libraryLog(); }

// Opens the file, reads its head and its body. The tags name the caller's log lines:
// open, head, memory, deciphering.
struct ReadTags {
    // This format takes two values, the host error and the status; the other three take the status
    // alone. The callers fill the struct by position, so swapped tags would no longer match their
    // arguments.
    const char* open;
    const char* head;
    const char* memory;
    const char* decipher;
};

// Runs the three steps in the order the file needs: open, head, body. body is usable only on
// kSuccess. The caller gets kErrFileOpen for any failed open; the host error behind it goes to the
// log alone.
ERROR_CODE readFile(CVpfFile& file, const char* path, bool write, VpfBody& body, const ReadTags& tags) {
    platform::HostError code;
    if (file.Open(path, write, &code) != kSuccess) {
        log().Error(tags.open, code.code(), kErrFileOpen);
        return kErrFileOpen;
    }
    if (const ERROR_CODE status = file.ReadHead(); status != kSuccess) {
        log().Error(tags.head, status);
        return status;
    }
    const ERROR_CODE status = file.ReadBody(body);
    // Any failure other than lack of memory is logged under the deciphering tag.
    if (status != kSuccess) log().Error(status == kErrOutOfMemory ? tags.memory : tags.decipher, status);
    return status;
}

// The profile as it goes into the store: of the given kind, with flags of its own
// content and no marks (the duplicate checks come first).
void prepareImport(PROFILE_PAIR& pair, uint32_t kind) {
    pair.basic.kind = kind;
    // The id in the file belongs to the store the profile was exported from. 0 makes it a new
    // profile here.
    pair.basic.profileId = 0;
    pair.basic.modeChkFlags = modeCheckFlags(pair.basic, pair.ext);
}

// A committed shared profile may repeat a personal one: the store marks it.
void afterImport(uint32_t bSaved, uint32_t kind) {
    // Only a committed import (bSaved 0) of shared profiles leads to marking. Personal and local
    // imports, and those into the work copy, do not.
    if (bSaved == 0 && kind == kKindShared) MarkDuplicateProfiles();
}

bool validKind(uint32_t kind) { return kind == kKindShared || kind == kKindPersonal || kind == kKindLocal; }

ERROR_CODE exportPairs(uint32_t count, const uint32_t* ids, ProfilePairs& pairs) {
    // Ids may come from both stores in one call, so both work copies are opened up front and each
    // id picks its own by its store bits.
    CProfileRegistry machine, user;
    const bool machineOpen = machine.Open(1, kKindShared, 0) == kSuccess;
    // A store that does not open finds nothing: the ids of its profiles are then not found below.
    static_cast<void>(user.Open(1, kKindPersonal, 0));
    // Can throw bad_alloc, which exportProfiles catches. With the room reserved, adding pairs does
    // not move the keys already collected.
    pairs.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = ids[i];
        const bool personal = (id & kIdStoreMask) == kIdUserStore;
        // With the machine store closed its ids are passed over without an error, so pairs can end
        // up shorter than count.
        if (!personal && !machineOpen) continue;
        CProfileRegistry& store = personal ? user : machine;
        PROFILE_PAIR pair{};
        // A profile is looked up here by its id, with position 0; the conversion does the reverse
        // and passes id 0 with a position.
        if (const ERROR_CODE status = store.ReadProfile(id, 0, &pair.basic, nullptr); status != kSuccess) {
            log().Error(personal ? "3-1-3 error.ret=%x." : "3-1-5 error.ret=%x.", status);
            return status;
        }
        if (const ERROR_CODE status = store.ReadExtInfo(id, &pair.ext, nullptr); status != kSuccess) {
            log().Error(personal ? "3-1-2 error.ret=%x." : "3-1-4 error.ret=%x.", status);
            return status;
        }
        pairs.push_back(pair);
        // pairs now has its own copy. The local one still holds the keys and is wiped before the
        // next turn.
        wipeMemory(&pair, sizeof pair);
    }
    return kSuccess;
}

ERROR_CODE exportProfiles(uint32_t count, const uint32_t* ids, const char* path, const char* password) {
    ProfilePairs pairs;
    try {
        if (const ERROR_CODE status = exportPairs(count, ids, pairs); status != kSuccess) return status;
    } catch (const std::bad_alloc&) {
        log().Error("3-1-1 error.ret=%x.", kErrOutOfMemory);
        return kErrOutOfMemory;
    }
    // The whole file is built in memory first, so a failure to build it leaves the disk untouched.
    // A null password counts as an empty one, which means none.
    std::vector<uint8_t> image;
    if (const ERROR_CODE status = buildVpfImage(pairs, password ? password : "", image); status != kSuccess) {
        log().Error(status == kErrOutOfMemory ? "4-3-1 error.ret=%x." : "4-3-2 error.ret=%x.", status);
        return status;
    }
    platform::HostError code;
    // Tells the two failures of Write apart: the host error is logged when the file could not be
    // created, the status alone when a later step failed.
    bool created = false;
    if (const ERROR_CODE status = CVpfFile::Write(path, image, &code, &created); status != kSuccess) {
        if (created) log().Error("3-1-6 error.ret=%x.", status);
        else log().Error("3-1-7 error.code=%x.ret=%x.", code.code(), status);
        return status;
    }
    return kSuccess;
}

ERROR_CODE silentImport(CVpfFile& file, uint32_t bSaved, uint32_t kind, const char* password, uint32_t& imported) {
    CProfileRegistry store;
    // The store is opened for writing before the body is deciphered, so a store that cannot be
    // written ends the import early.
    if (store.Open(bSaved, kind, 1) != kSuccess) return kErrRegOpen;
    VpfBody body;
    if (const ERROR_CODE status = file.ReadBody(body); status != kSuccess) {
        log().Error(status == kErrOutOfMemory ? "4-8-2 error.ret=%x." : "4-8-1 error.ret=%x.", status);
        return status;
    }
    // The password is part of the enciphered body, so it can be compared only after ReadBody. No
    // profile has been written at this point.
    if (!body.passwordMatches(password)) {
        log().Error("4-8-10 error.code=%x.", kErrFilePassword);
        return kErrFilePassword;
    }
    // Keeps the latest write failure, and a later success does not clear it. If the second of
    // three writes fails, imported ends at 2 and the status of the second is returned. Skipped
    // duplicates do not count as failures.
    ERROR_CODE last = kSuccess;
    for (PROFILE_PAIR& pair : body.pairs) {
        const std::string name = profileName(pair.basic);
        if (ProfileDuplicateCheck(bSaved, pair.basic.name)) {
            log().Warn("4-8-3 profilename duplicate error.pname=%s.", name.c_str());
            continue;
        }
        if (SsidDuplicateCheck(bSaved, pair.basic.ssid, pair.basic.adhoc)) {
            log().Warn("4-8-4 pname=%s ssid duplicate error.", name.c_str());
            continue;
        }
        // Asked for shared and local targets; a personal profile needs no such permission.
        if (kind != kKindPersonal && !IsShareProfilePossible(&pair.basic, &pair.ext)) {
            log().Warn("4-8-8 pname=%s not shared.", name.c_str());
            continue;
        }
        // Comes after the checks, which therefore see the record as the file holds it, and before
        // the write, which needs the new kind, id and flags.
        prepareImport(pair, kind);
        if (const ERROR_CODE status = store.WriteProfiles(1, 1, &pair.basic, &pair.ext); status != kSuccess) {
            log().Error("4-8-9 pname=%s error.code=%x.", name.c_str(), status);
            last = status;
            continue;
        }
        ++imported;
    }
    return last;
}

// The first pair named name, appended to the store of kind as a new profile.
ERROR_CODE importNamedProfile(uint32_t bSaved, const char* path, const char* name, uint32_t kind) {
    CVpfFile file;
    VpfBody body;
    if (const ERROR_CODE st = readFile(file, path, false, body,
                                       {"3-4-9 error.code=%x.ret=%x.",
                                        "3-4-1 Failed to read common part of vpffile.ret=%x.", "4-7-1 error.ret=%x.",
                                        "4-7-2 error.ret=%x."});
        st != kSuccess)
        return st;
    // Points into body.pairs, so body must stay alive and unchanged until the profile is written.
    PROFILE_PAIR* found = nullptr;
    for (PROFILE_PAIR& pair : body.pairs) {
        if (platform::fieldText(pair.basic.name) == name) {
            found = &pair;
            break;
        }
    }
    if (!found) {
        log().Error("3-4-3 Failed to search target profile(%s).ret=%x.", name, kErrProfileNotFound);
        return kErrProfileNotFound;
    }
    // Here a duplicate is an error with its own code, because the caller asked for this one
    // profile; silentImport skips it and goes on.
    if (ProfileDuplicateCheck(bSaved, found->basic.name)) {
        log().Error("3-4-4 Profilename duplicate error.pname=%s.ret=%x.", name, kErrNameExists);
        return kErrNameExists;
    }
    if (SsidDuplicateCheck(bSaved, found->basic.ssid, found->basic.adhoc)) {
        log().Error("3-4-5 SSID duplicate error.pname=%s.ret=%x.", name, kErrSsidExists);
        return kErrSsidExists;
    }
    prepareImport(*found, kind);
    CProfileRegistry store;
    // A failed open skips the write, and both failures are logged under the one tag below.
    ERROR_CODE st = store.Open(bSaved, kind, 1);
    if (st == kSuccess) st = store.WriteProfiles(1, 1, &found->basic, &found->ext);
    if (st != kSuccess) {
        log().Error("3-4-8 pname=%s.error.ret=%x.", name, st);
        return st;
    }
    // Lets go of the store before the duplicate marking goes over the committed profiles. In
    // silentImport the store's scope does the same.
    store.Close();
    afterImport(bSaved, kind);
    return kSuccess;
}

}  // namespace
}  // namespace vdlan

using namespace vdlan;

extern "C" {

VDLANCMN_API ERROR_CODE ExportProfile(uint32_t count, const uint32_t* ids, const char* path, const char* password) {
    if (count == 0 || !ids || !path || ids[0] == 0) {
        log().Error("1-32-1 error.ret=%x.", kErrBadArgument);
        return kErrBadArgument;
    }
    // A password of exactly kVpfPasswordField characters is accepted; a longer one is refused and
    // not cut.
    if (password && std::strlen(password) > kVpfPasswordField) {
        log().Error("1-32-1 error.ret=%x.", kErrBadArgument);
        return kErrBadArgument;
    }
    const ERROR_CODE status = exportProfiles(count, ids, path, password);
    if (status != kSuccess) log().Error("1-32-2 error.ret=%x.", status);
    return status;
}

VDLANCMN_API ERROR_CODE TargetExportFile(const char* path, const char* password, uint32_t* count) {
    if (!path || !count) {
        log().Error("1-34-1 error.ret=%x.", kErrBadArgument);
        return kErrBadArgument;
    }
    CVpfFile file;
    VpfBody body;
    ERROR_CODE status = readFile(file, path, false, body,
                                 {"3-2-3 error.code=%x.ret=%x.", "3-2-2 error.ret=%x.", "4-5-1 error.ret=%x.",
                                  "4-5-3 error.ret=%x."});
    // The password check needs the deciphered body, so it follows a successful read. *count is
    // written only when both succeed.
    if (status == kSuccess && !body.passwordMatches(password)) {
        log().Error("4-5-2 error.ret=%x.", kErrFilePassword);
        status = kErrFilePassword;
    }
    if (status != kSuccess) {
        log().Error("3-2-1 error.ret=%x.", status);
        log().Error("1-34-2 error.ret=%x.", status);
        return status;
    }
    *count = uint32_t(body.pairs.size());
    return kSuccess;
}

VDLANCMN_API ERROR_CODE GetImportProfileList(const char* path, IMPORT_ENTRY* entries, uint32_t capacity) {
    // A null array is allowed with capacity 0: a file without pairs then succeeds, and any other
    // answers kErrBadArgument.
    if (!path || (!entries && capacity != 0)) {
        log().Error("1-35-1 error.ret=%x.", kErrBadArgument);
        return kErrBadArgument;
    }
    CVpfFile file;
    VpfBody body;
    ERROR_CODE status = readFile(file, path, false, body,
                                 {"3-3-3 error.code=%x.ret=%x.", "3-3-2 error.ret=%x.", "4-6-1 error.ret=%x.",
                                  "4-6-2 error.ret=%x."});
    if (status != kSuccess) {
        log().Error("3-3-1 error.ret=%x.", status);
    } else {
        // With capacity 2 and five pairs, two entries are filled and the answer is
        // kErrBadArgument. With capacity 10, five are filled, the rest stay untouched and the call
        // succeeds.
        const std::size_t filled = std::min<std::size_t>(capacity, body.pairs.size());
        for (std::size_t i = 0; i < filled; ++i) {
            PROFILE_PAIR& pair = body.pairs[i];
            // Built zeroed and copied whole, so no stale bytes reach the caller's array.
            IMPORT_ENTRY entry{};
            entry.modeChkFlags = modeCheckFlags(pair.basic, pair.ext);
            platform::copyToField(entry.name, platform::fieldText(pair.basic.name));
            platform::copyToField(entry.ssid, platform::fieldText(pair.basic.ssid));
            entry.sharePossible = IsShareProfilePossible(&pair.basic, &pair.ext);
            entries[i] = entry;
        }
        if (body.pairs.size() > capacity) status = kErrBadArgument;
    }
    if (status != kSuccess) log().Error("1-35-2 error.ret=%x.", status);
    return status;
}

VDLANCMN_API ERROR_CODE TargetImportProfile(uint32_t bSaved, const char* path, const char* name, uint32_t kind) {
    if (!path || !name || !validKind(kind)) {
        log().Error("1-36-1 error.ret=%x.", kErrBadArgument);
        return kErrBadArgument;
    }
    ERROR_CODE status = kSuccess;
    // Keeps bad_alloc from leaving through the C interface and turns it into a status like the
    // others.
    try {
        status = importNamedProfile(bSaved, path, name, kind);
    } catch (const std::bad_alloc&) {
        log().Error("3-4-2 error.ret=%x.", kErrOutOfMemory);
        status = kErrOutOfMemory;
    }
    if (status != kSuccess) log().Error("1-36-2 error.ret=%x.", status);
    return status;
}

VDLANCMN_API ERROR_CODE SilentImportProfile(uint32_t bMark, uint32_t bSaved, const char* path, uint32_t kind,
                                            const char* password) {
    CLogSilentImport& silent = silentImportLog();
    // Logged before the arguments are checked, so a refused call leaves a trace as well; a null
    // path is shown as empty text.
    silent.Write("%s.Start.", path ? path : "");
    if (!path || !validKind(kind)) {
        log().Error("1-33-1 error.ret=%x.", kErrBadArgument);
        silent.Write("%s.Error. ret=%x.", path ? path : "", kErrBadArgument);
        return kErrBadArgument;
    }
    // The lambda brings all exits together in one status, so the closing log lines stand in one
    // place, and the file object is gone by the time they are written.
    const ERROR_CODE status = [&]() -> ERROR_CODE {
        CVpfFile file;
        platform::HostError code;
        // Opened for writing because MarkImported may have to change the flag in this same file.
        if (file.Open(path, true, &code) != kSuccess) {
            log().Error("3-5-3 error.code=%x.ret=%x.", code.code(), kErrFileOpen);
            return kErrFileOpen;
        }
        if (const ERROR_CODE st = file.ReadHead(); st != kSuccess) {
            log().Error("3-5-2 error.ret=%x.", st);
            return st;
        }
        uint32_t imported = 0;
        ERROR_CODE st = silentImport(file, bSaved, kind, password, imported);
        if (st != kSuccess) log().Error("3-5-1 error.ret=%x.", st);
        // Depends on the count and not on the status: a partly failed import still put profiles
        // into the store, so it needs the marking and the file's flag too.
        if (imported > 0) {
            afterImport(bSaved, kind);
            // MarkImported runs whatever st is, but its failure is reported only when the import
            // itself succeeded, so it does not hide an earlier error.
            if (bMark && file.MarkImported() != kSuccess && st == kSuccess) st = kErrFileOpen;
        }
        return st;
    }();
    if (status == kSuccess) silent.Write("%s.End.", path);
    else log().Error("1-33-2 error.ret=%x.", status);
    return status;
}

VDLANCMN_API uint32_t CheckImportedFlg(const char* path, uint32_t* status) {
    uint32_t ignored = 0;
    // Without a status pointer the results go to a local, so the code below can assign out without
    // a null test.
    uint32_t& out = status ? *status : ignored;
    out = kSuccess;
    CVpfFile file;
    platform::HostError code;
    if (file.Open(path, false, &code) != kSuccess) {
        out = kErrFileOpen;
        log().Error("3-6-2 error.code=%x.ret=%x.", code.code(), kErrFileOpen);
        // 0 stands both for a flag that is not set and for a file that could not be read; only
        // *status tells them apart.
        return 0;
    }
    if (const ERROR_CODE st = file.ReadHead(); st != kSuccess) {
        out = st;
        log().Error("3-6-1 error.ret=%x.", st);
        return 0;
    }
    // The head alone answers the question, so the body is not deciphered. Any nonzero flag is
    // returned as 1.
    return file.Imported() != 0 ? 1 : 0;
}

}  // extern "C"
