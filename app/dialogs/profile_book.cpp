/*
 * Looks up, removes and reorders the profiles held in memory, and passes the store interface's
 * calls on to the library functions of the same names. The id ties everything together: the two
 * maps hold the records, while the order lists hold ids alone, so reordering moves no record.
 */
#include "app/dialogs/profile_book.h"

#include <algorithm>

#include "common/network_exports.h"
#include "common/profile_store.h"
#include "netmgmt/vdlannet.h"

namespace vddialogs {

// Uses find, not operator[], so asking for an unknown id adds no empty record. The pointer stays
// valid while other ids come and go, until this id is erased.
BASICPROFILE_INFO* CProfileBook::basic(uint32_t id) {
    const auto found = basics.find(id);
    return found == basics.end() ? nullptr : &found->second;
}

EAP_INFO* CProfileBook::security(uint32_t id) {
    const auto found = securities.find(id);
    return found == securities.end() ? nullptr : &found->second;
}

// Tries both lists, so the caller need not know the kind; an unknown id changes nothing. Pointers
// got earlier from basic() or security() for this id are dead afterwards.
void CProfileBook::Remove(uint32_t id) {
    for (ProfileOrder* order : {&shared, &personal}) std::erase(*order, id);
    basics.erase(id);
    securities.erase(id);
}

namespace {

// Ids for which the predicate is true go to the front, and an id without a basic record counts
// among them. With 7 and 2 matching `last`, the order 4, 7, 2, 9 becomes 4, 9, 7, 2.
template <class Last>
void moveLast(ProfileOrder& order, const std::map<uint32_t, BASICPROFILE_INFO>& basics, Last last) {
    std::stable_partition(order.begin(), order.end(), [&](uint32_t id) {
        const auto found = basics.find(id);
        return found == basics.end() || !last(found->second);
    });
}

}  // namespace

void MoveAdhocLast(ProfileOrder& order, const std::map<uint32_t, BASICPROFILE_INFO>& basics) {
    moveLast(order, basics, [](const BASICPROFILE_INFO& b) { return b.adhoc != 0; });
}

void MoveKind3Last(ProfileOrder& order, const std::map<uint32_t, BASICPROFILE_INFO>& basics) {
    moveLast(order, basics, [](const BASICPROFILE_INFO& b) { return b.kind == kKindLocal; });
}

// The leading :: is needed here and below: without it the name would find the member itself, which
// would call itself without end.
uint32_t CLibraryProfileStore::GetProfileNum(uint32_t bSaved, uint32_t kind) { return ::GetProfileNum(bSaved, kind); }
uint32_t CLibraryProfileStore::GetProfileInfo(uint32_t bSaved, uint32_t kind, uint32_t id, uint32_t position,
                                              BASICPROFILE_INFO* out) {
    return ::GetProfileInfo(bSaved, kind, id, position, out);
}
uint32_t CLibraryProfileStore::GetProfileEapInfo(uint32_t bSaved, uint32_t id, EAP_INFO* out) {
    return ::GetProfileEapInfo(bSaved, id, out);
}
uint32_t CLibraryProfileStore::SetAllProfileInfo(uint32_t bSaved, uint32_t count, uint32_t bAdd, uint32_t kind,
                                                 BASICPROFILE_INFO* basics, EAP_INFO* exts) {
    return ::SetAllProfileInfo(bSaved, count, bAdd, kind, basics, exts);
}
uint32_t CLibraryProfileStore::IsShareProfilePossible(BASICPROFILE_INFO* basic, EAP_INFO* ext) {
    return ::IsShareProfilePossible(basic, ext);
}
uint32_t CLibraryProfileStore::IsInvalidProfile2(uint32_t flags, uint32_t controlMode, uint32_t vendor) {
    return ::IsInvalidProfile2(flags, controlMode, vendor);
}
uint32_t CLibraryProfileStore::IsSsoInstall() { return ::IsSsoInstall(); }

}  // namespace vddialogs
