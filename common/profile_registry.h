#pragma once
// The registry profile store: one list of profiles (the committed `Profiles` or the
// work copy `SaveMyProfiles`) of the machine store (HKLM, shared and local profiles) or
// the user store (HKCU, personal profiles), below SOFTWARE\KORVINE\Veradynite\V2.0.
//
// Layout of a list: the value IdControl (the last id given out) and one key per
// profile named "%04d", ordered by name; each holds the enciphered BasicInfo (the
// 120-byte record), ExtInfo (960 bytes) and FootPrint (the key's last-write time just
// before the stamp was written). Ids carry their store in bits 12 to 15.
//
// What must stay true:
// - Every write of a profile (its key, ExtInfo, BasicInfo, FootPrint) is one registry
//   transaction, and so is every change of a whole list: no process ever sees half of one.
// - A profile is deleted as broken only on proof of damage (a missing value, a plaintext
//   of the wrong length, bad padding, a stamp over the tolerance); a read that fails for
//   want of memory, the cipher or its pass phrase ends with its status and deletes nothing.
// - Ids are copied back to callers only once their write is committed.
// - The store takes no lock: callers that change committed profiles hold CProfileSync.
//
// The class is kept in parts, one file a job: opening and the applied ids
// (profile_registry.cpp), the value cipher and stamp (_values), enumeration and repair
// (_reads), id allocation (_ids) and list writes (_writes); the work copy is
// work_copy.cpp.
//
// Internal to the library; visible for the library's tests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/data_cipher.h"
#include "common/export.h"
#include "common/profile_records.h"
#include "common/status_codes.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"

namespace vdlan {

inline constexpr const char* kStoreRootPath = "SOFTWARE\\KORVINE\\Veradynite\\V2.0";
inline constexpr const char* kProfilesList = "Profiles";
inline constexpr const char* kSavedList = "SaveMyProfiles";
inline constexpr const char* kFootPrintValue = "FootPrint";
// Applied ids: the value Pid under Applied\AppliedProfile (committed) or
// Applied\SaveAppliedProfile (work copy) of a base key.
inline constexpr const char* kAppliedKey = "Applied";
inline constexpr const char* kPidValue = "Pid";
constexpr const char* appliedSubKey(bool saved) { return saved ? "SaveAppliedProfile" : "AppliedProfile"; }

// A stamp is broken once the key's last-write time is this many units of 2^32 x 100 ns
// (about 429.5 s) past it, in any process. Two, so that a write straddling a unit
// boundary (the stamp's own write moves the key time a little) is never taken as broken.
inline constexpr uint32_t kFootPrintTolerance = 2;

// The wait between the flush and the stamp's time read.
inline constexpr uint32_t kFootPrintWaitMs = 50;

// A record's name as far as its NUL, never past the field (for log lines).
inline std::string profileName(const BASICPROFILE_INFO& basic) { return std::string(platform::fieldText(basic.name)); }

// The base key ...\V2.0 of a hive (also the settings' key), created when writing and
// missing. Answers the host error.
platform::HostError openStoreRoot(platform::registry::Hive hive, bool write, platform::registry::Key& out);

// One read transaction of each hive for the rest of an exported call: the store objects
// opened meanwhile read one state of the registry, and each read is cheap. Broken
// profiles deleted on the way are deleted when it ends. Given a store kind (1 shared,
// 2 personal), only that store's hive is held: a call that reads one store alone.
class StoreReadScope {
public:
    StoreReadScope() {
        machine_.emplace(platform::registry::Hive::LocalMachine);
        user_.emplace(platform::registry::Hive::CurrentUser);
    }
    explicit StoreReadScope(uint32_t kind) {
        if (kind == kKindPersonal) user_.emplace(platform::registry::Hive::CurrentUser);
        else machine_.emplace(platform::registry::Hive::LocalMachine);
    }

private:
    std::optional<platform::registry::ReadSnapshot> machine_, user_;
};

// A security record of the store's own: it holds keys and passwords, so it is wiped
// when it goes.
struct WipedExt {
    EAP_INFO ext{};
    WipedExt() = default;
    WipedExt(const WipedExt&) = delete;
    WipedExt& operator=(const WipedExt&) = delete;
    ~WipedExt();
};

}  // namespace vdlan

class VDLANCMN_API CProfileRegistry {
public:
    CProfileRegistry() = default;
    ~CProfileRegistry() { Close(); }
    CProfileRegistry(const CProfileRegistry&) = delete;
    CProfileRegistry& operator=(const CProfileRegistry&) = delete;

    // Opening. Kind 2 is the user store, any other kind the machine store. A failed
    // store finds nothing; each Open answers 0 or kErrRegOpen. A store opened for
    // reading deletes the broken profiles it meets only with bRepair, and only where
    // this process may write the hive; one opened for writing always tries. A store
    // opened for reading is made when missing too, where this process may.
    [[nodiscard]] ERROR_CODE Open(uint32_t bSaved, uint32_t kind, uint32_t bWrite, uint32_t bRepair = 0);
    [[nodiscard]] ERROR_CODE OpenBase(uint32_t kind, uint32_t bWrite);
    // HKEY_USERS\<sid>\...\V2.0 and its Profiles, for reading (kind 2).
    [[nodiscard]] ERROR_CODE OpenOtherUser(const std::string& sid);
    void Close();
    bool Failed() const { return failed_ != 0; }
    uint32_t Kind() const { return kind_; }

    // Reading.
    [[nodiscard]] ERROR_CODE CountProfiles(uint32_t* count);
    [[nodiscard]] ERROR_CODE ReadProfile(uint32_t id, uint32_t position, BASICPROFILE_INFO* out, uint32_t* size);
    [[nodiscard]] ERROR_CODE ReadExtInfo(uint32_t id, EAP_INFO* out, uint32_t* size);
    uint32_t FindProfileById(uint32_t id);
    uint32_t IsNameDuplicated(const char* name, BASICPROFILE_INFO* out);
    uint32_t IsSsidDuplicated(const char* ssid, uint32_t adhoc, uint32_t* id);
    [[nodiscard]] ERROR_CODE FindLocalProfile(BASICPROFILE_INFO* basic, EAP_INFO* ext);

    // Writing. WriteProfiles appends one profile (bAppend) or replaces the whole list;
    // the final ids land in basics once the write is committed.
    [[nodiscard]] ERROR_CODE WriteProfiles(uint32_t count, uint32_t bAppend, BASICPROFILE_INFO* basics,
                                           const EAP_INFO* exts);
    [[nodiscard]] ERROR_CODE ModifyProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext);
    // Deletes the key last found or enumerated; answers the host error.
    [[nodiscard]] platform::HostError DeleteProfile(uint32_t id);
    // Writes both records and a stamp under the key name last found, creating the key.
    [[nodiscard]] ERROR_CODE RewriteProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext);
    [[nodiscard]] ERROR_CODE NextProfileId(uint32_t* id);
    [[nodiscard]] ERROR_CODE RenumberProfiles(uint32_t* id);

    // Applied ids, in the store's base key.
    [[nodiscard]] ERROR_CODE SetAppliedId(const BASICPROFILE_INFO* record, uint32_t bSaved);
    [[nodiscard]] ERROR_CODE GetAppliedId(uint32_t* id, uint32_t bSaved);
    ERROR_CODE DeleteApplied();

    // Work copy (work_copy.cpp). CopyStore replaces the destination list with a copy of
    // the source in one transaction: Profiles into SaveMyProfiles (bToSaved) or back.
    [[nodiscard]] ERROR_CODE CopyStore(uint32_t bToSaved);
    ERROR_CODE DeleteStoreKeys(uint32_t bSaved);
    [[nodiscard]] ERROR_CODE CopyAppliedId(uint32_t bToSaved);
    ERROR_CODE DeleteSavedAppliedId();

    // Value routines of any key.
    [[nodiscard]] static ERROR_CODE ReadEncryptedValue(const platform::registry::Key& key, const char* name,
                                                       void* buffer, uint32_t* size);
    [[nodiscard]] static ERROR_CODE WriteEncryptedValue(const platform::registry::Key& key, const char* name,
                                                        const void* data, uint32_t* size);
    [[nodiscard]] static ERROR_CODE WriteFootPrint(const platform::registry::Key& key);
    [[nodiscard]] static ERROR_CODE CheckFootPrint(const platform::registry::Key& key);

    // How a read of stored values failed.
    enum class Fault {
        None,
        Damage,       // proof that the stored profile is broken
        Gone,         // the key was deleted meanwhile
        Unavailable,  // memory, the cipher or the registry failed: nothing is proven
    };
    struct Outcome {
        ERROR_CODE status = vdlan::kSuccess;
        Fault fault = Fault::None;
        bool ok() const { return fault == Fault::None; }
    };

private:
    struct ProfileRead;
    struct AppliedFollow;

    platform::registry::Hive hive() const;
    const char* listName() const { return saved_ ? vdlan::kSavedList : vdlan::kProfilesList; }
    uint32_t firstId() const { return kind_ == 2 ? 0x2001 : 0x1001; }

    // Through the store's cipher, which reads its pass phrase once for the object.
    Outcome readValue(const platform::registry::Key& key, const char* name, void* buffer, uint32_t size) const;
    // What readValue would answer, without deciphering more than the last blocks.
    Outcome checkValue(const platform::registry::Key& key, const char* name, uint32_t size) const;
    Outcome checkStamp(const platform::registry::Key& key) const;
    ProfileRead readAt(uint32_t position, BASICPROFILE_INFO& out);
    ProfileRead readNamed(const std::string& name, BASICPROFILE_INFO& out);
    template <class Visit>
    [[nodiscard]] ERROR_CODE forEachProfile(Visit&& visit);
    [[nodiscard]] platform::HostError deleteKey(const std::string& name);

    [[nodiscard]] ERROR_CODE followAppliedId(BASICPROFILE_INFO& record, std::vector<AppliedFollow>& later);
    [[nodiscard]] ERROR_CODE reorderAfterAppend(const std::string& newKey, platform::FileTime stamp);

    CDataCipher cipher_;
    uint32_t failed_ = 1;
    platform::registry::Key list_;
    platform::registry::Key save_;
    uint32_t kind_ = 0;
    platform::registry::Key base_;
    std::string currentKey_;    // the profile key last found or enumerated
    std::string lastAdhocKey_;  // the last ad hoc profile's key met by CountProfiles
    std::string lastKey_;       // the highest key name met by CountProfiles
    bool countCut_ = false;     // CountProfiles stopped before the end of the list
    bool saved_ = false;
    bool write_ = false;
    bool repair_ = false;  // reads delete the broken profiles they meet
    bool otherUser_ = false;
};
