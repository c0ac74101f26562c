#pragma once
// The profiles that the profile manager edits in memory: both records of every loaded profile by
// id, the shared and personal orders, and the manager's mode values. The pages read and write
// these records directly; IProfilePageHost is what they ask of the manager itself.
#include <cstdint>
#include <map>
#include <vector>

#include "common/profile_records.h"

namespace vddialogs {

using namespace vdlan;

using ProfileOrder = std::vector<uint32_t>;

struct CProfileBook {
    std::map<uint32_t, BASICPROFILE_INFO> basics;
    std::map<uint32_t, EAP_INFO> securities;
    ProfileOrder shared;    // kinds 1 and 3
    ProfileOrder personal;  // kind 2
    uint32_t controlMode = 0;
    uint32_t vendor = 3;
    bool sharedEditable = false;
    uint32_t sso = 0;
    uint32_t maxItems = 20;  // the most profiles of one kind

    BASICPROFILE_INFO* basic(uint32_t id);
    EAP_INFO* security(uint32_t id);
    uint32_t sharedCount() const { return uint32_t(shared.size()); }
    uint32_t personalCount() const { return uint32_t(personal.size()); }
    // The list that holds the id's kind (shared for kinds 1 and 3).
    ProfileOrder& orderOf(uint32_t kind) { return kind == kKindPersonal ? personal : shared; }
    // Drops the id from its list and both maps.
    void Remove(uint32_t id);
};

// Stable reorderings: ad hoc profiles (kind 3 profiles) end up last, in their own order.
void MoveAdhocLast(ProfileOrder& order, const std::map<uint32_t, BASICPROFILE_INFO>& basics);
void MoveKind3Last(ProfileOrder& order, const std::map<uint32_t, BASICPROFILE_INFO>& basics);

// The library calls of the profile dialogs; the program gives the real ones.
class IProfileStoreApi {
public:
    virtual ~IProfileStoreApi() = default;
    virtual uint32_t GetProfileNum(uint32_t bSaved, uint32_t kind) = 0;
    virtual uint32_t GetProfileInfo(uint32_t bSaved, uint32_t kind, uint32_t id, uint32_t position,
                                    BASICPROFILE_INFO* out) = 0;
    virtual uint32_t GetProfileEapInfo(uint32_t bSaved, uint32_t id, EAP_INFO* out) = 0;
    virtual uint32_t SetAllProfileInfo(uint32_t bSaved, uint32_t count, uint32_t bAdd, uint32_t kind,
                                       BASICPROFILE_INFO* basics, EAP_INFO* exts) = 0;
    virtual uint32_t IsShareProfilePossible(BASICPROFILE_INFO* basic, EAP_INFO* ext) = 0;
    virtual uint32_t IsInvalidProfile2(uint32_t flags, uint32_t controlMode, uint32_t vendor) = 0;
    virtual uint32_t IsSsoInstall() = 0;
};

// The store and network library as they are.
class CLibraryProfileStore final : public IProfileStoreApi {
public:
    uint32_t GetProfileNum(uint32_t bSaved, uint32_t kind) override;
    uint32_t GetProfileInfo(uint32_t bSaved, uint32_t kind, uint32_t id, uint32_t position,
                            BASICPROFILE_INFO* out) override;
    uint32_t GetProfileEapInfo(uint32_t bSaved, uint32_t id, EAP_INFO* out) override;
    uint32_t SetAllProfileInfo(uint32_t bSaved, uint32_t count, uint32_t bAdd, uint32_t kind, BASICPROFILE_INFO* basics,
                               EAP_INFO* exts) override;
    uint32_t IsShareProfilePossible(BASICPROFILE_INFO* basic, EAP_INFO* ext) override;
    uint32_t IsInvalidProfile2(uint32_t flags, uint32_t controlMode, uint32_t vendor) override;
    uint32_t IsSsoInstall() override;
};

// Page codes of the manager's tree (bits 31 to 20 of an item code).
enum PageCode : uint32_t {
    kPageNone = 0,
    kPageGeneral = 0x001,
    kPageSsid = 0x002,
    kPageIp = 0x003,
    kPageSecurity = 0x005,
    kPageEap = 0x006,
    kPageWep = 0x007,
    kPageRoot = 0x999,
};

// What the pages ask of the manager that holds them.
class IProfilePageHost {
public:
    virtual ~IProfilePageHost() = default;
    virtual CProfileBook& book() = 0;
    virtual IProfileStoreApi& store() = 0;
    // A profile left its list: the tree is rebuilt, the root of that kind selected and shown.
    virtual void ProfileRemoved(uint32_t kind) = 0;
    // The tree is rebuilt and the profile selected again.
    virtual void RebuildAndSelect(uint32_t id) = 0;
    virtual void UpdateSecurityItems(uint32_t id) = 0;
    virtual void RefreshIcons(bool force, uint32_t id) = 0;
    virtual void SetModified() = 0;
    virtual bool ValidateCurrentPage() = 0;
    virtual bool SaveAllProfiles() = 0;
    // The root page's export and import (the import dialog reloads and converts on OK).
    virtual void RunExport() = 0;
    virtual void RunImport() = 0;
};

}  // namespace vddialogs
