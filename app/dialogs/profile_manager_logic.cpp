/*
 * Keeps the profiles in a book: basic and security records keyed by profile id, plus one list of
 * ids per group that fixes the order shown and saved. LoadAllProfiles fills it from the store,
 * BuildTree turns it into items whose codes carry only the low half of an id, and profileOf leads
 * from such a code back to the full id. Each listed id needs both records, because several methods
 * use at(), which throws on a missing key. On OK, the result of CheckDuplicates goes to OkChecks,
 * which saves the book.
 */
#include "app/dialogs/profile_manager_logic.h"

#include <algorithm>

#include "app/dialogs/security_choices.h"
#include "app/main/error_presentation.h"
#include "common/log_file.h"
#include "common/profile_conversion.h"
#include "common/status_codes.h"
#include "platform/text/text.h"

namespace vddialogs {

namespace {

constexpr uint32_t kStrSharedRoot = 169, kStrPersonalRoot = 170, kStrSsid = 175, kStrIp = 176, kStrSecurity = 177,
                   kStrEap = 179, kStrWep = 180;
constexpr uint32_t kIconSharedRoot = 422, kIconPersonalRoot = 420;
constexpr uint32_t kImageSsid = 266, kImageSecurity = 269, kImageEap = 271, kImageWep = 270, kImageIp = 268;

bool sameField(const char* a, const char* b, size_t size) {
    return platform::fieldText({a, size}) == platform::fieldText({b, size});
}

}  // namespace

void CProfileManagerLogic::SetControlMode(uint32_t controlMode, uint32_t vendor, bool sharedEditable) {
    book_.controlMode = controlMode;
    book_.vendor = vendor;
    book_.sharedEditable = sharedEditable;
}

bool CProfileManagerLogic::fail(uint32_t message) const {
    showMessage(context_, message);
    return false;
}

// Pads the status to eight hex digits, so status 5 appears as 0x00000005 in the message.
bool CProfileManagerLogic::readFailed(uint32_t status) const {
    const QString code = QStringLiteral("0x%1").arg(status, 8, 16, QLatin1Char('0'));
    context_.box.show(vdmain::formatText(context_.strings.text(kMsgReadFailed), code), vdmain::mb::kOk);
    return false;
}

// Reads the group by index and files both records under each id. A status other than the two
// skipped below ends the load, with the profiles read so far left in the book.
bool CProfileManagerLogic::loadKind(uint32_t kind, ProfileOrder& order) {
    const uint32_t count = store_.GetProfileNum(1, kind);
    for (uint32_t index = 0; index < count; ++index) {
        BASICPROFILE_INFO basic{};
        EAP_INFO ext{};
        const uint32_t status = store_.GetProfileInfo(1, kind, 0, index, &basic);
        if (status == kErrProfileNotFound || status == kErrBrokenDelete) continue;
        if (status != 0) return readFailed(status);
        // Without stored security data ext stays zeroed, and it is filed all the same so that
        // every listed id has both records.
        if (basic.securitySize != 0) {
            if (const uint32_t read = store_.GetProfileEapInfo(1, basic.profileId, &ext)) return readFailed(read);
        }
        book_.basics[basic.profileId] = basic;
        book_.securities[basic.profileId] = ext;
        order.push_back(basic.profileId);
    }
    return true;
}

bool CProfileManagerLogic::LoadAllProfiles() {
    book_.basics.clear();
    book_.securities.clear();
    book_.shared.clear();
    book_.personal.clear();
    // 0xFFFFFFFF marks a count that could not be read. Both groups are tested before any loading,
    // since loadKind would take the value as a real count and loop up to it.
    if (store_.GetProfileNum(1, kKindShared) == 0xFFFFFFFF || store_.GetProfileNum(1, kKindPersonal) == 0xFFFFFFFF)
        return fail(kMsgCountUnreadable);
    if (!loadKind(kKindPersonal, book_.personal)) return false;
    MoveAdhocLast(book_.personal, book_.basics);
    if (!loadKind(kKindShared, book_.shared)) return false;
    MoveKind3Last(book_.shared, book_.basics);
    return true;
}

// Copies the group into two parallel arrays, entry i of both describing the same profile, and
// hands them over in one call. An empty group is written too, with a count of 0.
bool CProfileManagerLogic::saveKind(uint32_t kind, ProfileOrder& order, const char* text, const char* failure) {
    std::vector<BASICPROFILE_INFO> basics;
    std::vector<EAP_INFO> exts;
    try {
        basics.reserve(order.size());
        exts.reserve(order.size());
    } catch (const std::bad_alloc&) {
        return fail(kMsgNoMemory);
    }
    for (uint32_t id : order) {
        BASICPROFILE_INFO* basic = book_.basic(id);
        EAP_INFO* ext = book_.security(id);
        if (!basic || !ext) continue;
        // Flags and sizes are updated in the book before the copies are taken. A nonzero
        // securitySize is also what makes loadKind read the EAP record.
        RefreshFlags(id);
        basic->securitySize = sizeof(EAP_INFO);
        basic->recordSize = sizeof(EAP_INFO) + sizeof(BASICPROFILE_INFO);
        basics.push_back(*basic);
        exts.push_back(*ext);
    }
    log_.Info("%s", text);
    if (store_.SetAllProfileInfo(1, uint32_t(basics.size()), 0, kind, basics.data(), exts.data()) != 0) {
        log_.Error("%s", failure);
        return false;
    }
    return true;
}

// Shared profiles go first, and only when they may be edited; if that write fails, the personal
// ones are not attempted.
bool CProfileManagerLogic::SaveAllProfiles() {
    if (book_.sharedEditable && !saveKind(kKindShared, book_.shared, "Registration of share profile. ",
                                          "Fails in the registration of share profile. "))
        return false;
    return saveKind(kKindPersonal, book_.personal, "Registration of my profile. ",
                    "Fails in the registration of my profile. ");
}

// Searches the group's list because a code keeps only 16 bits of the id: 0x00030012 is coded as
// 0x0012 and comes back here in full. Root codes and ids not in the list give 0. A group other
// than personal is looked up among the shared profiles.
uint32_t CProfileManagerLogic::profileOf(uint32_t code) const {
    if (pageOf(code) == kPageRoot) return 0;
    const ProfileOrder& order = groupOf(code) == kGroupCodePersonal ? book_.personal : book_.shared;
    for (uint32_t id : order)
        if ((id & 0xFFFF) == idOf(code)) return id;
    return 0;
}

bool CProfileManagerLogic::unusable(uint32_t id) const {
    const auto found = book_.basics.find(id);
    return found != book_.basics.end() &&
           store_.IsInvalidProfile2(found->second.modeChkFlags, book_.controlMode, book_.vendor) != 0;
}

// The record's icon counts from the first profile picture, so icon 2 gives 5303. An id without a
// record gets the unusable picture, although unusable() returns false for it.
uint32_t CProfileManagerLogic::iconOf(uint32_t id) const {
    const auto found = book_.basics.find(id);
    if (found == book_.basics.end()) return kIconUnusable;
    return unusable(id) ? kIconUnusable : kIconFirstProfile + found->second.icon;
}

// 802.1X switched on leads to the EAP page unless the authentication is PSK; switched off, WEP or
// CKIP leads to the key page. PSK with 802.1X on meets neither test and gets no child.
uint32_t CProfileManagerLogic::securityChild(uint32_t id) const {
    const auto basic = book_.basics.find(id);
    const auto ext = book_.securities.find(id);
    if (basic == book_.basics.end() || ext == book_.securities.end()) return 0;
    const bool on = ext->second.eap.ieee8021x != 0;
    if (!IsPskAuthCode(basic->second.authentication) && on) return kPageEap;
    if ((basic->second.encryption == kEncWep || basic->second.encryption == kEncCkip) && !on) return kPageWep;
    return 0;
}

TreeItem CProfileManagerLogic::profileItem(uint32_t id, uint32_t group) const {
    const BASICPROFILE_INFO& basic = book_.basics.at(id);
    TreeItem item{
        itemCode(kPageGeneral, group, id), 0, QString::fromLocal8Bit(platform::fieldText(basic.name)), iconOf(id), {}};
    // Locked shared profiles are leaves, so the tree offers no way to their settings pages.
    if (!book_.sharedEditable && group == kGroupCodeShared) return item;
    item.children.push_back({itemCode(kPageSsid, group, id), kStrSsid, {}, kImageSsid, {}});
    TreeItem security{itemCode(kPageSecurity, group, id), kStrSecurity, {}, kImageSecurity, {}};
    if (const uint32_t child = securityChild(id))
        security.children.push_back({itemCode(child, group, id),
                                     child == kPageEap ? kStrEap : kStrWep,
                                     {},
                                     child == kPageEap ? kImageEap : kImageWep,
                                     {}});
    item.children.push_back(std::move(security));
    if (ipPageShown) item.children.push_back({itemCode(kPageIp, group, id), kStrIp, {}, kImageIp, {}});
    return item;
}

std::vector<TreeItem> CProfileManagerLogic::BuildTree() const {
    std::vector<TreeItem> roots;
    if (!book_.shared.empty()) {
        TreeItem shared{kSharedRootCode, kStrSharedRoot, {}, kIconSharedRoot, {}};
        // The shared list can also hold kKindLocal profiles; those get no item here but stay in
        // the list and are saved with it.
        for (uint32_t id : book_.shared)
            if (book_.basics.at(id).kind == kKindShared) shared.children.push_back(profileItem(id, kGroupCodeShared));
        roots.push_back(std::move(shared));
    }
    TreeItem personal{kPersonalRootCode, kStrPersonalRoot, {}, kIconPersonalRoot, {}};
    for (uint32_t id : book_.personal) personal.children.push_back(profileItem(id, kGroupCodePersonal));
    roots.push_back(std::move(personal));
    return roots;
}

ProfileOrder* CProfileManagerLogic::orderOfCode(uint32_t code) {
    if (pageOf(code) == kPageRoot) return nullptr;
    switch (groupOf(code)) {
    case kGroupCodeShared: return &book_.shared;
    case kGroupCodePersonal: return &book_.personal;
    default: return nullptr;
    }
}

// Both buttons stay off for roots and unknown codes. At the ad hoc boundary of the personal list
// they stay on, and move() answers with a message instead.
OrderButtons CProfileManagerLogic::orderButtons(uint32_t code) const {
    const uint32_t id = profileOf(code);
    const ProfileOrder* order = const_cast<CProfileManagerLogic*>(this)->orderOfCode(code);
    if (!order || id == 0) return {};
    const auto at = std::find(order->begin(), order->end(), id);
    if (at == order->end()) return {};
    OrderButtons buttons{at != order->begin(), at + 1 != order->end()};
    // A kKindLocal neighbour has no item in the tree, so swapping with it would change nothing the
    // user sees.
    if (buttons.down && groupOf(code) == kGroupCodeShared && book_.basics.at(*(at + 1)).kind == kKindLocal)
        buttons.down = false;
    return buttons;
}

// At either end of the list this returns false without a message. Tree codes are built from ids,
// not positions, so they stay valid after a swap.
bool CProfileManagerLogic::move(uint32_t code, bool up) {
    ProfileOrder* order = orderOfCode(code);
    const uint32_t id = profileOf(code);
    if (!order || id == 0) return false;
    const auto at = std::find(order->begin(), order->end(), id);
    if (at == order->end() || (up ? at == order->begin() : at + 1 == order->end())) return false;
    const auto other = up ? at - 1 : at + 1;
    if (order == &book_.personal) {
        // Ad hoc profiles stay after the infrastructure ones.
        const bool adhoc = book_.basics.at(id).adhoc != 0, otherAdhoc = book_.basics.at(*other).adhoc != 0;
        // With infrastructure A followed by ad hoc B, moving B up is refused here and moving A
        // down by the next line; two profiles of the same sort swap freely.
        if (up && adhoc && !otherAdhoc) return fail(kMsgAdhocUp);
        if (!up && !adhoc && otherAdhoc) return fail(kMsgInfrastructureDown);
    }
    std::iter_swap(at, other);
    return true;
}

bool CProfileManagerLogic::MoveUp(uint32_t code) { return move(code, true); }
bool CProfileManagerLogic::MoveDown(uint32_t code) { return move(code, false); }

// Compares each shared profile with each personal one and marks only the personal record. Flags
// are added, not cleared, so earlier marks remain until RefreshFlags replaces the whole field. A
// later match overwrites the result: a name match followed by an SSID match in another pair gives
// 2, while one pair matching in both gives 1.
uint32_t CProfileManagerLogic::CheckDuplicates() {
    uint32_t result = 0;
    for (uint32_t sharedId : book_.shared) {
        const BASICPROFILE_INFO& shared = book_.basics.at(sharedId);
        for (uint32_t personalId : book_.personal) {
            BASICPROFILE_INFO& personal = book_.basics.at(personalId);
            if (sameField(shared.ssid, personal.ssid, sizeof shared.ssid)) {
                personal.modeChkFlags |= kChkDuplicateSsid;
                result = 2;
            }
            if (sameField(shared.name, personal.name, sizeof shared.name)) {
                personal.modeChkFlags |= kChkDuplicateName;
                result = 1;
            }
        }
    }
    return result;
}

void CProfileManagerLogic::RefreshFlags(uint32_t id) {
    BASICPROFILE_INFO* basic = book_.basic(id);
    EAP_INFO* ext = book_.security(id);
    if (basic && ext) basic->modeChkFlags = SelectModeChkFlg(basic, ext);
}

// The question comes up only in control mode 0 for a profile that is invalid there. Refusing
// leaves the book as it was; agreeing switches the mode and converts all profiles, not just this
// one.
bool CProfileManagerLogic::CheckControlMode(uint32_t id) {
    if (id == 0 || book_.controlMode != 0) return true;
    const BASICPROFILE_INFO* basic = book_.basic(id);
    if (!basic || store_.IsInvalidProfile2(basic->modeChkFlags, 0, book_.vendor) == 0) return true;
    if (!ConfirmVendorOperation(context_, context_.strings.text(kMsgWzcCannot), kAskVendorMode)) return false;
    log_.Info("control mode is changed to Vendor internally.");
    book_.controlMode = book_.vendor;
    ConvertAllProfiles();
    return true;
}

// Works on copies of both records and puts them back once converted. The flags come last because
// they are computed from the converted fields.
void CProfileManagerLogic::ConvertAllProfiles() {
    for (const ProfileOrder* order : {&book_.shared, &book_.personal}) {
        for (uint32_t id : *order) {
            BASICPROFILE_INFO basic = book_.basics.at(id);
            EAP_INFO ext = book_.securities.at(id);
            ConvertProfile(&basic, &ext, book_.controlMode, book_.vendor);
            basic.modeChkFlags = SelectModeChkFlg(&basic, &ext);
            book_.basics[id] = basic;
            book_.securities[id] = ext;
        }
    }
}

bool CProfileManagerLogic::OkChecks(uint32_t duplicates) {
    switch (duplicates) {
    case 1: return fail(kMsgDuplicateName);
    case 2: return fail(kMsgDuplicateSsid);
    default: break;
    }
    auto usable = [&](const ProfileOrder& order) {
        return std::none_of(order.begin(), order.end(), [&](uint32_t id) { return unusable(id); });
    };
    // Locked shared profiles are not tested: SaveAllProfiles does not write them, so an unusable
    // one need not block OK.
    if ((book_.sharedEditable && !usable(book_.shared)) || !usable(book_.personal)) return fail(kMsgUnusable);
    if (!SaveAllProfiles()) return fail(kMsgWriteFailed);
    return true;
}

// Without modifications there is no question; otherwise only Yes gives true.
bool CProfileManagerLogic::CancelAllowed() {
    if (!modified) return true;
    return context_.box.show(context_.strings.text(kAskCancel), vdmain::mb::kYesNo | vdmain::mb::kIconExclamation) ==
           vdmain::mb::kIdYes;
}

}  // namespace vddialogs
