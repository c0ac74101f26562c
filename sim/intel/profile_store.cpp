// The stand-in of the maker's profile store library (libPfMgrApi.so in the machine's system
// folder): CProfileMgr over the machine's Intel store (store.h). A manager reads and changes
// the store only while it is open; the enumerations walk the list as it was when they began.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chips/intel/intel_libraries.h"
#include "sim/intel/store.h"

// C linkage keeps the names unmangled, so a program that loads the library at run time can look
// the functions up by their plain names.
#define PFMGR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace intel;

// Copies text into a caller's buffer of size bytes, NUL-terminated; false when it does not fit.
bool copyOut(const std::string& text, char* buffer, uint32_t size) {
    // The terminating NUL needs room too, so text as long as the buffer is refused: 8 characters
    // need a size of at least 9. A refused buffer is left untouched.
    if (!buffer || size == 0 || text.size() >= size) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// strnlen stops at the first NUL or at size, so a field filled to its last byte without a NUL is
// read whole and never past its end.
std::string fieldOf(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Being open is only a flag: each call that touches the store builds its own Store and drops the
// lock on return, so another process may change the store between two calls. The First calls copy
// a list and reset its cursor; the Next calls walk that copy alone.
class ProfileMgr final : public CProfileMgr {
public:
    virtual ~ProfileMgr() = default;

    uint32_t Open(uint32_t) override {
        // Built only to learn whether the store can be opened; its lock is gone again when this
        // returns.
        intelsim::Store store(false);
        if (store.status()) return kPfDatabaseInUse;
        open_ = true;
        return kPfSuccess;
    }
    uint32_t Close() override {
        open_ = false;
        return kPfSuccess;
    }
    uint32_t SetDefaults(INTEL_WLAN_PROFILE& p) override {
        // Clearing the whole record first leaves every field not named below at zero. This works
        // on a closed manager too, since the store is not involved.
        p = INTEL_WLAN_PROFILE{};
        p.header = sizeof p;
        p.networkMode = 1;
        p.authentication = 1;
        p.encryption = 1;
        p.pskFormat = 1;
        p.autoConnect = 1;
        return kPfSuccess;
    }
    uint32_t Save(const INTEL_WLAN_PROFILE& profile, uint32_t) override {
        // The record's own name field is the key. It is checked before open_, so a closed manager
        // given an empty name answers kPfInvalidParameter.
        const std::string name = fieldOf(profile.name, sizeof profile.name);
        if (name.empty()) return kPfInvalidParameter;
        return change([&](intelsim::Store& s) {
            auto it = std::find_if(s.profiles.begin(), s.profiles.end(),
                                   [&](const auto& p) { return p.first == name; });
            // A known name keeps its place in the list and only its record is replaced; a new name
            // goes to the end.
            if (it != s.profiles.end()) it->second = profile;
            else s.profiles.emplace_back(name, profile);
            return kPfSuccess;
        });
    }
    uint32_t Delete(const char* name, uint32_t, uint32_t) override {
        if (!name) return kPfInvalidParameter;
        return change([&](intelsim::Store& s) {
            const auto before = s.profiles.size();
            std::erase_if(s.profiles, [&](const auto& p) { return p.first == name; });
            // The size tells whether anything was erased. kPfProfileNotFound also makes change()
            // skip the save, so the file is not rewritten for nothing.
            return s.profiles.size() == before ? kPfProfileNotFound : kPfSuccess;
        });
    }
    uint32_t GetFirstProfile(char* name, uint32_t size, uint32_t) override {
        if (!open_) return kPfFunctionError;
        // The earlier enumeration is replaced only after the store has opened; on failure its
        // names and cursor stay as they were.
        intelsim::Store store(false);
        if (store.status()) return kPfDatabaseInUse;
        names_.clear();
        for (const auto& p : store.profiles) names_.push_back(p.first);
        nextName_ = 0;
        return next(names_, nextName_, name, size);
    }
    uint32_t GetNextProfile(char* name, uint32_t size, uint32_t) override {
        // Needs no open store. Before any GetFirstProfile the list is empty, which gives
        // kPfNoMoreData.
        return next(names_, nextName_, name, size);
    }
    uint32_t GetProfileToApply(const char* name, INTEL_WLAN_PROFILE& profile, uint32_t) override {
        if (!open_) return kPfFunctionError;
        if (!name) return kPfInvalidParameter;
        intelsim::Store store(false);
        if (store.status()) return kPfDatabaseInUse;
        for (const auto& p : store.profiles)
            if (p.first == name) {
                profile = p.second;
                return kPfSuccess;
            }
        return kPfProfileNotFound;
    }
    uint32_t AddToExcludeList(const char* ssid, uint32_t) override {
        if (!ssid) return kPfInvalidParameter;
        // Cut so that the entry and its NUL fit a buffer of kExcludeBufferSize bytes.
        // RemoveFromExcludeList cuts the same way, so an overlong name still finds the entry it
        // was stored as.
        const std::string entry = fieldOf(ssid, kExcludeBufferSize - 1);
        if (entry.empty()) return kPfInvalidParameter;
        return change([&](intelsim::Store& s) {
            if (std::find(s.exclude.begin(), s.exclude.end(), entry) != s.exclude.end()) return kPfExcludeExists;
            s.exclude.push_back(entry);
            return kPfSuccess;
        });
    }
    uint32_t RemoveFromExcludeList(const char* ssid, uint32_t) override {
        if (!ssid) return kPfInvalidParameter;
        const std::string entry = fieldOf(ssid, kExcludeBufferSize - 1);
        return change([&](intelsim::Store& s) {
            const auto before = s.exclude.size();
            std::erase(s.exclude, entry);
            return s.exclude.size() == before ? kPfExcludeAbsent : kPfSuccess;
        });
    }
    uint32_t GetFirstExcludeEntry(char* ssid, uint32_t size) override {
        if (!open_) return kPfFunctionError;
        intelsim::Store store(false);
        if (store.status()) return kPfDatabaseInUse;
        excluded_ = store.exclude;
        nextExcluded_ = 0;
        return next(excluded_, nextExcluded_, ssid, size);
    }
    uint32_t GetNextExcludeEntry(char* ssid, uint32_t size) override {
        return next(excluded_, nextExcluded_, ssid, size);
    }
    uint32_t GetPacCount(int32_t* count, uint32_t) override {
        if (!open_) return kPfFunctionError;
        if (!count) return kPfInvalidParameter;
        // Counts what the store holds now, which can differ from the copy that a running PAC
        // enumeration walks.
        intelsim::Store store(false);
        if (store.status()) return kPfDatabaseInUse;
        *count = int32_t(store.pacs.size());
        return kPfSuccess;
    }
    uint32_t GetFirstPac(uint8_t* aid, uint32_t& aidLength, char* text1, uint32_t size1, char* text2, uint32_t size2,
                         uint32_t) override {
        if (!open_) return kPfFunctionError;
        intelsim::Store store(false);
        if (store.status()) return kPfDatabaseInUse;
        pacs_ = store.pacs;
        nextPac_ = 0;
        return nextPac(aid, aidLength, text1, size1, text2, size2);
    }
    uint32_t GetNextPac(uint8_t* aid, uint32_t& aidLength, char* text1, uint32_t size1, char* text2, uint32_t size2,
                        uint32_t) override {
        return nextPac(aid, aidLength, text1, size1, text2, size2);
    }

private:
    // Runs body on a Store opened for writing and saves only if body succeeds. The one exclusive
    // lock covers reading, changing and saving, so no other process can slip a change in between
    // that the save would overwrite.
    template <class Change>
    uint32_t change(Change body) {
        if (!open_) return kPfFunctionError;
        intelsim::Store store(true);
        if (store.status()) return kPfDatabaseInUse;
        const uint32_t status = body(store);
        // Whatever body did to the lists is dropped with the Store, and the file stays as it was.
        if (status != kPfSuccess) return status;
        return store.save() ? kPfFunctionError : kPfSuccess;
    }
    static uint32_t next(const std::vector<std::string>& list, size_t& at, char* buffer, uint32_t size) {
        if (at >= list.size()) return kPfNoMoreData;
        // The cursor has not moved yet, so the caller can ask again with a larger buffer and get
        // the same entry.
        if (!copyOut(list[at], buffer, size)) return kPfInvalidParameter;
        ++at;
        return kPfSuccess;
    }
    uint32_t nextPac(uint8_t* aid, uint32_t& aidLength, char* text1, uint32_t size1, char* text2, uint32_t size2) {
        if (nextPac_ >= pacs_.size()) return kPfNoMoreData;
        const intelsim::StoredPac& pac = pacs_[nextPac_];
        // aidLength comes in as the room in aid. An AID of 16 bytes with aidLength 8 fails here:
        // the cursor, aid and aidLength stay unchanged, though text1 may already be written when
        // only text2 does not fit.
        if (!aid || pac.aid.size() > aidLength || !copyOut(pac.text1, text1, size1) ||
            !copyOut(pac.text2, text2, size2))
            return kPfInvalidParameter;
        std::memcpy(aid, pac.aid.data(), pac.aid.size());
        aidLength = uint32_t(pac.aid.size());
        ++nextPac_;
        return kPfSuccess;
    }

    bool open_ = false;
    std::vector<std::string> names_, excluded_;
    // Each cursor is the index of the next entry to hand out; at the list's size the enumeration
    // is over.
    size_t nextName_ = 0, nextExcluded_ = 0;
    std::vector<intelsim::StoredPac> pacs_;
    size_t nextPac_ = 0;
};

}  // namespace

// Ownership passes to the caller, who gives the object back through PfMgrDestroyProfileMgr.
PFMGR_EXPORT CProfileMgr* PfMgrCreateProfileMgr() { return std::make_unique<ProfileMgr>().release(); }
PFMGR_EXPORT void PfMgrDestroyProfileMgr(CProfileMgr* manager) {
    // The temporary unique_ptr deletes the manager at the end of the statement; null does nothing.
    // The downcast is unchecked, so the pointer must come from PfMgrCreateProfileMgr.
    std::unique_ptr<ProfileMgr>(static_cast<ProfileMgr*>(manager));
}

// The build stops if an exported signature drifts from the function type declared for it, which a
// lookup by name could not detect.
static_assert(std::is_same_v<decltype(&PfMgrCreateProfileMgr), PfMgrCreateFn>);
static_assert(std::is_same_v<decltype(&PfMgrDestroyProfileMgr), PfMgrDestroyFn>);
