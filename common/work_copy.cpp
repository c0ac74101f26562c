// The work copy that the profile manager edits, its applied id, and the duplicate marks.
#include <cstring>
#include <string>

#include "common/duplicate_marks.h"
#include "common/library_state.h"
#include "common/profile_registry.h"
#include "common/profile_registry_parts.h"
#include "platform/core/error.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"

using namespace vdlan;
using platform::registry::Access;
using platform::registry::Key;
using platform::registry::KeyInfo;
using platform::registry::Transaction;

namespace {

constexpr uint32_t kMarkPauseMs = 20;  // between the profiles of a mark run

CLogFile& log() { return libraryLog(); }

}  // namespace

// Replaces one profile list with a copy of the other: a nonzero bToSaved copies kProfilesList over
// kSavedList, zero copies kSavedList back over kProfilesList. The steps run in a fixed order: open
// the source, delete the destination, create it anew, copy the list's values, copy the profile
// keys, flush, commit. Each return before the commit leaves the transaction uncommitted.
ERROR_CODE CProfileRegistry::CopyStore(uint32_t bToSaved) {
    if (failed_ || !write_ || otherUser_) return kErrRegOpen;
    const char* from = bToSaved ? kProfilesList : kSavedList;
    const char* to = bToSaved ? kSavedList : kProfilesList;
    // The destination is replaced as a whole: a copy that fails midway changes nothing.
    // Its stamp is taken before the write lock.
    const platform::FileTime stamp = store::takeStamp();
    Transaction transaction(hive());
    if (const platform::HostError err = transaction.status(); err != platform::kErrorSuccess) {
        log().Error("2-19-1 error.code=%x.ret=%x.", err.code(), kErrRegCreate);
        return kErrRegCreate;
    }
    // Stays empty when the source list is missing and bToSaved is set. The destination then
    // becomes a new list without profiles, because the copying block below is skipped.
    Key source;
    if (const platform::HostError err = base_.openSubKey(from, Access::Read, source); err != platform::kErrorSuccess) {
        // Committing without a work copy would empty the committed list.
        if (!bToSaved || err != platform::kErrorFileNotFound) {
            log().Error("2-21-1 error.ret=%x.", kErrRegOpen);
            return kErrRegOpen;
        }
    }
    // Deleting first keeps profiles and values that the source no longer has from surviving in the
    // copy. A destination that doesn't exist yet is the normal state of a first copy, so that one
    // error is let through.
    if (const platform::HostError err = base_.deleteTree(to);
        err != platform::kErrorSuccess && err != platform::kErrorFileNotFound) {
        log().Error("2-23-1 error.code=%x.", err.code());
        return kErrRegWrite;
    }
    if (const platform::HostError err = base_.createSubKey(to, save_); err != platform::kErrorSuccess) {
        log().Error("2-19-1 error.code=%x.ret=%x.", err.code(), kErrRegCreate);
        return kErrRegCreate;
    }
    if (source) {
        // The list key's own values (IdControl).
        std::string name;
        uint32_t type = 0;
        std::vector<uint8_t> data;
        // The index can simply count up because the loop writes to save_ and never to source, so
        // the entries being enumerated do not shift. Running out of items is the normal end;
        // another error gives up the whole copy.
        for (uint32_t i = 0;; ++i) {
            const platform::HostError err = source.enumValue(i, name, &type, &data);
            if (err == platform::kErrorNoMoreItems) break;
            if (err != platform::kErrorSuccess) {
                log().Error("2-43-1 error.code=%x.", err.code());
                return kErrRegRead;
            }
            // The type travels with the raw bytes, so a value arrives in the copy with the
            // registry type it had.
            if (const platform::HostError e = save_.setValue(name, type, data); e != platform::kErrorSuccess) {
                log().Error("2-43-3 error.code=%x.", e.code());
                return kErrRegWrite;
            }
        }
        // Each profile key once, in order, with a fresh stamp in place of the old one.
        for (uint32_t i = 0;; ++i) {
            platform::HostError err = source.enumSubKey(i, name);
            if (err == platform::kErrorNoMoreItems) break;
            Key profile, into;
            // One err carries both steps: the key is opened only when its name was enumerated, and
            // either failure ends in the same report.
            if (err == platform::kErrorSuccess) err = source.openSubKey(name, Access::Read, profile);
            if (err != platform::kErrorSuccess) {
                log().Error("2-21-2 error.code=%x.ret=%x.", err.code(), kErrRegOpen);
                return kErrRegOpen;
            }
            if (err = save_.createSubKey(name, into); err != platform::kErrorSuccess) {
                log().Error("2-21-3 error.code=%x.ret=%x.", err.code(), kErrRegCreate);
                return kErrRegCreate;
            }
            // The number of values is taken once and bounds the loop below. Unlike the two
            // enumerations above, running out of items before that number is reached counts as a
            // failure here.
            KeyInfo info;
            if (err = profile.info(info); err != platform::kErrorSuccess) {
                log().Error("2-21-4 error.code=%x.ret=%x.", err.code(), kErrRegValueSizes);
                return kErrRegValueSizes;
            }
            for (uint32_t v = 0; v < info.values; ++v) {
                std::string value;
                err = profile.enumValue(v, value, &type, &data);
                // The old stamp is passed over, since writeStamp sets the new one after the loop.
                // Registry value names ignore case, hence the comparison without it. A profile
                // with 5 values, one of them the stamp, gets 4 from this loop and the fifth from
                // writeStamp. A value that can't be read ends in kErrRegWrite as well, like one
                // that can't be written.
                if (err == platform::kErrorSuccess && platform::compareNoCase(value, kFootPrintValue) != 0)
                    err = into.setValue(value, type, data);
                if (err != platform::kErrorSuccess) {
                    log().Error("2-21-6 error.code=%x.", err.code());
                    return kErrRegWrite;
                }
            }
            // A key without values stays an empty key.
            if (info.values != 0)
                if (const ERROR_CODE st = store::writeStamp(into, stamp); st != kSuccess) return st;
        }
    }
    if (const platform::HostError err = save_.flush(); err != platform::kErrorSuccess) {
        log().Error("2-20-1 error.code=%x.ret=%x.", err.code(), kErrRegClose);
        return kErrRegClose;
    }
    // Lets go of the member's key into the new list before the transaction is committed.
    save_ = Key();
    // The replacement takes effect only here. A refused commit is reported as a write error,
    // although each single write before it succeeded.
    if (const platform::HostError err = transaction.commit(); err != platform::kErrorSuccess) {
        log().Error("2-20-1 error.code=%x.ret=%x.", err.code(), kErrRegWrite);
        return kErrRegWrite;
    }
    return kSuccess;
}

// Answers kSuccess in every case: when the registry isn't open for writing, when the list is
// missing and when the deletion fails. A caller can't tell from the answer whether the list is
// gone; the log is the only trace of a failure.
ERROR_CODE CProfileRegistry::DeleteStoreKeys(uint32_t bSaved) {
    if (failed_ || !write_ || otherUser_) return kSuccess;
    // One deletion of the list with all its profile keys: nothing can be left half done
    // or be tried again and again.
    const platform::HostError err = base_.deleteTree(bSaved ? kSavedList : kProfilesList);
    if (err != platform::kErrorSuccess && err != platform::kErrorFileNotFound)
        log().Error("2-23-1 error.code=%x.", err.code());
    return kSuccess;
}

// Copies the applied id in the same direction as CopyStore copies the list. With bToSaved 1 the
// source is appliedSubKey(false) and the destination appliedSubKey(true); with 0 they change
// places. A missing applied key or source subkey means there is no id to copy and counts as
// success, so an id already in the destination stays as it is.
ERROR_CODE CProfileRegistry::CopyAppliedId(uint32_t bToSaved) {
    if (failed_ || !write_) return kErrRegOpen;
    Key applied, source, dest;
    if (base_.openSubKey(kAppliedKey, Access::All, applied) != platform::kErrorSuccess) return kSuccess;
    if (applied.openSubKey(appliedSubKey(!bToSaved), Access::Read, source) != platform::kErrorSuccess) return kSuccess;
    if (const platform::HostError err = applied.createSubKey(appliedSubKey(bToSaved != 0), dest);
        err != platform::kErrorSuccess) {
        log().Error("2-39-1 error.code=%x.ret=%x.", err.code(), kErrRegOpen);
        return kErrRegOpen;
    }
    // The id is read completely before the destination's value is touched, so an unreadable source
    // never overwrites the id stored there.
    uint32_t id = 0;
    if (source.readDword(kPidValue, id) != platform::kErrorSuccess) {
        log().Error("2-39-2 error.ret=%x.", kErrAppliedId);
        return kErrAppliedId;
    }
    if (dest.setDword(kPidValue, id) != platform::kErrorSuccess) {
        log().Error("2-39-3 error.ret=%x.", kErrRegWrite);
        return kErrRegWrite;
    }
    return kSuccess;
}

// Removes only the subkey that CopyAppliedId fills when bToSaved is set; the other applied id
// stays. Nothing to delete is a success too.
ERROR_CODE CProfileRegistry::DeleteSavedAppliedId() {
    if (failed_ || !write_) return kSuccess;
    Key applied;
    if (base_.openSubKey(kAppliedKey, Access::All, applied) == platform::kErrorSuccess)
        static_cast<void>(applied.deleteTree(appliedSubKey(true)));  // always answers 0
    return kSuccess;
}

// --- duplicate marks ---

namespace vdlan {

// Sets or clears one mark bit by reading the profile, changing its flags and writing it back. The
// profile is named by id with position 0, while the walks below pass id 0 and a position. A text
// that is null means that the failing step isn't logged; its status is returned all the same.
ERROR_CODE changeMark(CProfileRegistry& personal, uint32_t id, uint32_t mark, bool on, const MarkTexts& texts) {
    BASICPROFILE_INFO basic{};
    if (const ERROR_CODE st = personal.ReadProfile(id, 0, &basic, nullptr); st != kSuccess) {
        if (texts.readProfile) log().Error("%s", texts.readProfile);
        return st;
    }
    // Read only because ModifyProfile takes both records: the extended info is handed back as it
    // was read.
    WipedExt ext;
    if (const ERROR_CODE st = personal.ReadExtInfo(id, &ext.ext, nullptr); st != kSuccess) {
        if (texts.readExt) log().Error("%s", texts.readExt);
        return st;
    }
    // With flags 5 and mark 4, setting leaves 5 and nothing is written, while clearing gives 1 and
    // the profile is saved. The other bits keep their values either way.
    const uint32_t flags = on ? basic.modeChkFlags | mark : basic.modeChkFlags & ~mark;
    if (flags == basic.modeChkFlags) return kSuccess;
    basic.modeChkFlags = flags;
    if (const ERROR_CODE st = personal.ModifyProfile(&basic, &ext.ext); st != kSuccess) {
        // The text itself is the format here, so it must take exactly one string, the profile's
        // name.
        if (texts.modify) log().Error(texts.modify, basic.name);
        return st;
    }
    return kSuccess;
}

namespace {

// The committed shared profiles for reading and the committed personal ones for writing.
bool openPair(CProfileRegistry& shared, CProfileRegistry& personal) {
    // The personal store is opened only after the shared one; when either fails, both callers
    // finish with kSuccess and change nothing.
    return shared.Open(0, kKindShared, 0) == kSuccess && personal.Open(0, kKindPersonal, 1) == kSuccess;
}

}  // namespace

// Walks the shared profiles and marks the personal ones that repeat an SSID or a name. It only
// sets marks; RecheckDuplicateMarks clears them. The answer is kSuccess even when the walk breaks
// off, and marks written up to then remain.
ERROR_CODE MarkDuplicateProfiles() {
    CProfileRegistry shared, personal;
    if (!openPair(shared, personal)) return kSuccess;
    for (uint32_t position = 0;; ++position) {
        BASICPROFILE_INFO s{};
        if (const ERROR_CODE st = shared.ReadProfile(0, position, &s, nullptr); st != kSuccess) {
            if (st != kErrProfileNotFound) log().Error("1-55-1 Failed to get share_profiles.");
            break;
        }
        uint32_t id = 0;
        // The look-up hands back one id, so one shared profile marks at most one personal profile
        // for its SSID in this pass.
        if (personal.IsSsidDuplicated(s.ssid, s.adhoc, &id)) {
            log().Info("1-55-2 Find duplicate ssid(%s).", s.ssid);
            if (changeMark(personal, id, kChkDuplicateSsid, true,
                           {"1-55-3 Failed to get user_profile for duplicate ssid check.",
                            "1-55-4 Failed to get ext_info of user_profile for duplicate check.",
                            "1-55-5 Failed to modify user_profile(%s) for duplicate ssid check."}) != kSuccess)
                break;
        }
        BASICPROFILE_INFO named{};
        // The same personal profile may match by SSID and by name. changeMark reads it anew for
        // the second mark, so the bit written just before is kept.
        if (personal.IsNameDuplicated(s.name, &named) &&
            changeMark(personal, named.profileId, kChkDuplicateName, true,
                       {nullptr, "1-55-6 Failed to get ext_info of user_profile for duplicate profilename check.",
                        "1-55-7 Failed to modify user_profile(%s) for duplicate profilename check."}) != kSuccess)
            break;
        platform::clock().sleep(kMarkPauseMs);
    }
    return kSuccess;
}

// Goes the opposite way to MarkDuplicateProfiles: it walks the personal profiles and looks each up
// in the shared store, and it never sets a mark. The walk goes by position through the store it
// also modifies, so it counts on a changed profile keeping its place.
ERROR_CODE RecheckDuplicateMarks() {
    CProfileRegistry shared, personal;
    if (!openPair(shared, personal)) return kSuccess;
    for (uint32_t position = 0;; ++position) {
        BASICPROFILE_INFO p{};
        if (const ERROR_CODE st = personal.ReadProfile(0, position, &p, nullptr); st != kSuccess) {
            if (st != kErrProfileNotFound) log().Error("1-60-1 Failed to get my_profile.");
            break;
        }
        // Every repeat is told; only a mark that is set can stop holding.
        if (shared.IsSsidDuplicated(p.ssid, p.adhoc, nullptr)) {
            log().Info("1-60-4 Ssid(%s) is still duplicate.", p.ssid);
        } else if (p.modeChkFlags & kChkDuplicateSsid) {
            // p is the copy read at the start of the pass and serves only to test the marks. When
            // both marks go, the second changeMark reads the profile again and so builds on the
            // first change.
            if (changeMark(personal, p.profileId, kChkDuplicateSsid, false,
                           {nullptr, "1-60-2 Failed to get ext_info of user_profile for duplicate check.",
                            "1-60-3 Failed to modify user_profile(%s) for duplicate check."}) != kSuccess) {
                break;
            }
        }
        if (shared.IsNameDuplicated(p.name, nullptr)) {
            log().Info("1-60-7 Profile(%s) is still duplicate.", p.name);
        } else if (p.modeChkFlags & kChkDuplicateName) {
            if (changeMark(personal, p.profileId, kChkDuplicateName, false,
                           {nullptr, "1-60-5 Failed to get ext_info of user_profile for duplicate check.",
                            "1-60-6 Failed to modify user_profile(%s) for duplicate check."}) != kSuccess) {
                break;
            }
        }
        platform::clock().sleep(kMarkPauseMs);
    }
    return kSuccess;
}

}  // namespace vdlan
