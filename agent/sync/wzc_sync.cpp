/*
 * Brings the profile store in line with a received WZC list. OnWzcEvent parses the list, takes the
 * profile lock, reads the store into memory, handles each entry as new, changed or equal, and then
 * removes stored profiles that the list no longer names. A merge rewrites both the entry and the
 * stored record in memory, so the later steps see merged values. The main program is told once,
 * after the lock is released. OnLogonUpdate is a separate path that inspects, converts and writes
 * the profiles after a logon.
 */
#include "agent/sync/wzc_sync.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "common/status_codes.h"
#include "platform/text/text.h"

namespace vdagent {

namespace {

constexpr uint32_t kPskKeyBytes = 64;

bool isPsk(uint32_t authentication) {
    return authentication == vdlan::kAuthWpaPsk || authentication == vdlan::kAuthWpa2Psk;
}

bool sameNetwork(const BASICPROFILE_INFO& a, const BASICPROFILE_INFO& b) {
    // The full SSID field is compared, bytes after the NUL included, so the padding has to match
    // as well.
    return std::memcmp(a.ssid, b.ssid, sizeof a.ssid) == 0 && a.adhoc == b.adhoc;
}

std::string nameOf(const BASICPROFILE_INFO& basic) { return std::string(platform::fieldText(basic.name)); }

void clearSlot(KEY_SLOT& slot) {
    slot.length = 0;
    std::memset(slot.key, 0, kPskKeyBytes);
}

// The profile lock for one scope; its timeout is not checked, the work goes on.
class ProfileLock {
public:
    ProfileLock(IStoreCalls& store, uint32_t milliseconds) : store_(store) { store_.LockProfiles(milliseconds); }
    ~ProfileLock() { store_.UnlockProfiles(); }
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

private:
    IStoreCalls& store_;
};

}  // namespace

bool DiffProfile(BASICPROFILE_INFO& entry, EAP_INFO& entrySecurity, BASICPROFILE_INFO& stored, EAP_INFO& storedSecurity,
                 CLogFile& log) {
    const std::string name = nameOf(stored);
    bool changed = false;
    // Stored value first, then the WZC value.
    const auto field = [&](const char* format, uint32_t& mine, uint32_t theirs) {
        // mine is a reference into the stored record, so a difference is applied at once. The
        // isPsk tests further down therefore judge the new authentication, not the one that was
        // stored.
        if (mine == theirs) return false;
        log.Info(format, name.c_str(), mine, theirs);
        mine = theirs;
        changed = true;
        return true;
    };
    field("changed: [%s] autoapply [%d]>>[%d]", stored.manual, entry.manual);
    field("changed: [%s] authentication [%d]>>[%d]", stored.authentication, entry.authentication);
    field("changed: [%s] wep [%d]>>[%d]", stored.encryption, entry.encryption);
    const bool indexChanged = field("changed: [%s] keyIndex [%d]>>[%d]", storedSecurity.defaultKey,
                                    entrySecurity.defaultKey);

    // The entry's key index was bounded when the list was read; the stored one is equal now.
    const uint32_t index = std::min<uint32_t>(storedSecurity.defaultKey, 3);
    KEY_SLOT& mine = storedSecurity.keys[index];
    const KEY_SLOT& theirs = entrySecurity.keys[index];
    if (platform::fieldText(mine.key) != platform::fieldText(theirs.key)) {
        if (!isPsk(stored.authentication)) {
            log.Info("changed: [%s] WEP key.", name.c_str());
            // The whole field is cleared first, so that a shorter new key leaves no tail of the
            // old one behind it.
            std::memset(mine.key, 0, sizeof mine.key);
            platform::copyToField(mine.key, platform::fieldText(theirs.key));
            mine.length = theirs.length;
            changed = true;
        } else if (mine.length != kPskKeyBytes) {
            // A stored length other than 64 is replaced together with the key bytes, without
            // comparing them: a length of 10 becomes 64. When the length is already 64, only the
            // bytes can differ.
            std::memcpy(mine.key, theirs.key, kPskKeyBytes);
            mine.length = kPskKeyBytes;
            changed = true;
        } else if (std::memcmp(mine.key, theirs.key, kPskKeyBytes) != 0) {
            std::memcpy(mine.key, theirs.key, kPskKeyBytes);
            changed = true;
        }
        // Going from slot 0 to slot 2 with a different key fills slot 2 and clears slots 0, 1 and
        // 3, so no key stays behind under an index that is no longer used.
        if (indexChanged)
            for (uint32_t k = 0; k < std::size(storedSecurity.keys); ++k)
                if (k != index) clearSlot(storedSecurity.keys[k]);
    }

    const bool infrastructure = stored.adhoc == 0;
    EAP_BLOCK& eap = storedSecurity.eap;
    const EAP_BLOCK& theirEap = entrySecurity.eap;
    // The EAP type and its data are merged only for infrastructure networks without a pre-shared
    // key; the 802.1x, machine and guest fields below are merged for pre-shared key networks too.
    if (infrastructure && !isPsk(stored.authentication)) {
        if (field("changed: [%s] eaptype [%d]>>[%d]", eap.eapType, theirEap.eapType)) {
            // field has already stored the new type, so this tests the WZC value. When that is
            // none, the old type data stays in the record unchanged.
            if (eap.eapType != vdlan::kEapNone) {
                eap.typeDataLength = vdlan::kEapTypeDataSize;
                eap.typeData = theirEap.typeData;
            }
        } else if (eap.eapType != vdlan::kEapNone &&
                   std::memcmp(eap.typeData.raw, theirEap.typeData.raw, vdlan::kEapTypeDataSize) != 0) {
            log.Info("changed: [%s] eapUnion", name.c_str());
            eap.typeData = theirEap.typeData;
            changed = true;
        }
    }
    if (infrastructure) {
        field("changed: [%s] IEEE 802.1x [%d]>>[%d]", eap.ieee8021x, theirEap.ieee8021x);
        field("changed: [%s] Certification by Machine [%d]>>[%d]", eap.machineAuth, theirEap.machineAuth);
        if (eap.guestAuth != theirEap.guestAuth) {
            log.Info("changed: Certification by Guest [%d]>>[%d]", eap.guestAuth, theirEap.guestAuth);
            eap.guestAuth = theirEap.guestAuth;
            changed = true;
        }
    }
    if (changed) {
        // The entry takes over the complete stored record, including fields that were not
        // compared, such as the profile id, name and kind. The caller can then write the entry
        // back as a change to that stored profile.
        entry = stored;
        entrySecurity = storedSecurity;
    }
    return changed;
}

StoredProfile* FindStored(const BASICPROFILE_INFO& entry, StoredProfiles& stored) {
    const auto it = std::find_if(stored.begin(), stored.end(),
                                 [&](const StoredProfile& p) { return p.takesPart && sameNetwork(p.basic, entry); });
    // The pointer leads into the vector and lasts only until that is resized. With several matches
    // the first one is used.
    return it == stored.end() ? nullptr : &*it;
}

void SetNewProfileDefaults(BASICPROFILE_INFO& entry, EAP_INFO& security) {
    entry.recordSize = vdlan::kRecordPairSize;
    uint32_t flags = 0;
    if (entry.authentication == vdlan::kAuthWpa || entry.authentication == vdlan::kAuthWpaPsk) flags |= vdlan::kChkWpa;
    if (entry.authentication == vdlan::kAuthWpa2 || entry.authentication == vdlan::kAuthWpa2Psk)
        flags |= vdlan::kChkWpa2;
    // The index is clamped again so that this function stays within the four slots whatever its
    // caller passes. For example, WPA2-PSK with a key length of 32 sets kChkWpa2 and kChkLongKey.
    const uint32_t keyLength = security.keys[std::min<uint32_t>(security.defaultKey, 3)].length;
    if (keyLength == 16 || keyLength == 32) flags |= vdlan::kChkLongKey;
    // OnWzcEvent later replaces these flags with the answer of SelectModeChkFlg, which is given
    // the record with them already set.
    entry.modeChkFlags = flags;
    std::memset(entry.name, 0, sizeof entry.name);
    platform::copyToField(entry.name, platform::fieldText(entry.ssid));
    entry.icon = entry.adhoc != 0 ? 1 : 0;
    entry.newProfile = 1;
    entry.kind = vdlan::kKindPersonal;
    entry.securitySize = vdlan::kSecurityRecordSize;
    security.ip.dhcp = 1;
    security.ip.dnsAuto = 1;
    security.ip.winsAuto = 1;
}

// Reads the shared profiles first, then the personal ones, by position within each kind. The first
// "not found" switches the kind, the second ends the walk. With 2 shared and 3 personal profiles,
// slots 0 and 1 are shared, position 2 is not found, and slots 2 to 4 are filled from personal
// positions 0 to 2. If shared profiles use up the total, the switch is not reached and ownCount
// keeps the caller's 0.
bool CWzcSync::ReadStore(StoredProfiles& out, uint32_t& ownCount) {
    // Read as signed, so that a result with the top bit set counts as a failure and not as a huge
    // count to allocate.
    const int32_t total = int32_t(store_.GetProfileNum(0, 0));
    if (total < 0) return false;
    try {
        out.assign(size_t(total), StoredProfile{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint32_t kind = vdlan::kKindShared, position = 0;
    for (size_t slot = 0; slot < out.size();) {
        StoredProfile& p = out[slot];
        const uint32_t status = store_.GetProfileInfo(0, kind, 0, position, &p.basic);
        if (status == vdlan::kErrProfileNotFound) {
            if (kind != vdlan::kKindShared) break;  // the store holds fewer than it counted
            kind = vdlan::kKindPersonal;
            position = 0;
            ownCount = store_.GetProfileNum(0, vdlan::kKindPersonal);
            continue;
        }
        // Both advance before the status is checked; otherwise a record that fails to read would
        // be asked for again without end.
        ++slot;
        ++position;
        // A record that did not read does not take part: it is never compared or removed.
        if (status != vdlan::kSuccess) continue;
        // The security record is fetched only for a usable profile, and both calls must succeed
        // before it takes part.
        p.takesPart = store_.IsInvalidProfile(p.basic.modeChkFlags) == 0 &&
                      store_.GetProfileEapInfo(0, p.basic.profileId, &p.ext) == vdlan::kSuccess;
    }
    return true;
}

WzcMatch CWzcSync::CompareWzcProfile(BASICPROFILE_INFO& entry, EAP_INFO& security, StoredProfiles& stored) {
    StoredProfile* match = FindStored(entry, stored);
    if (!match) return WzcMatch::NotStored;
    return DiffProfile(entry, security, match->basic, match->ext, log_) ? WzcMatch::Changed : WzcMatch::Equal;
}

void CWzcSync::OnWzcEvent(std::span<const uint8_t> body) {
    log_.Info("WZC event!! - compare profiles");
    if (host_.isProtected()) {
        log_.Error("protected!!");
        return;
    }
    if (!host_.pollRunning()) {
        log_.Warn("during another function - in wzc event.");
        return;
    }
    WzcList list;
    // Parsed before the lock is taken, so a refused list leaves the store untouched. An empty body
    // is accepted as an empty list, and the removal loop below then deletes every profile that
    // takes part and that this user may remove.
    if (!parseWzcList(body, list)) {
        log_.Error("WZC list refused. [%zu]", body.size());
        return;
    }
    bool marked = false;
    {
        // The enclosing block ends the lock before the notice goes to the main program. The early
        // return after a failed ReadStore releases it too.
        ProfileLock lock(store_, kLockMs);
        log_.Info("getprofile for compare");
        StoredProfiles stored;
        uint32_t ownCount = 0;
        if (!ReadStore(stored, ownCount)) return;
        const auto taking = std::count_if(stored.begin(), stored.end(),
                                          [](const StoredProfile& p) { return p.takesPart; });
        log_.Warn("profile: Veradynite=[%d]  WZC=[%d]", int(taking), int(list.size()));

        const bool administrator = store_.IsAdministrator() != 0;
        const int32_t maxItems = host_.maxItems();
        for (size_t i = 0; i < list.size(); ++i) {
            BASICPROFILE_INFO& entry = list.basics[i];
            EAP_INFO& security = list.exts[i];
            switch (CompareWzcProfile(entry, security, stored)) {
            case WzcMatch::NotStored:
                // The cast keeps the comparison signed. With a limit of 32 and 32 own profiles the
                // entry is dropped. Additions in this loop count towards the limit, while the
                // removals further down come too late to make room for it.
                if (int64_t(ownCount) >= maxItems) break;  // dropped at the limit
                SetNewProfileDefaults(entry, security);
                entry.modeChkFlags = store_.SelectModeChkFlg(&entry, &security);
                store_.SetAllProfileInfo2(0, 1, 1, vdlan::kKindPersonal, &entry, &security);
                log_.Warn("WZC sync: Add Profile [%s]", nameOf(entry).c_str());
                marked = true;
                ++ownCount;
                break;
            case WzcMatch::Changed:
                // The entry holds the merged record by now, so kind is that of the stored profile
                // and not a value from the list.
                if (administrator || entry.kind != vdlan::kKindShared) {
                    entry.modeChkFlags = store_.SelectModeChkFlg(&entry, &security);
                    store_.ModifyProfileInfo(&entry, &security);
                    log_.Warn("WZC sync: Modify Profile [%s]", nameOf(entry).c_str());
                    marked = true;
                } else {
                    log_.Error("WZC sync: Cannot change shared profile. [%s]", nameOf(entry).c_str());
                }
                break;
            case WzcMatch::Equal: break;
            }
        }

        // Only profiles read at the start are visited, so those added above cannot be removed
        // here. Merged entries still match, because a merge leaves the SSID and the ad hoc field
        // equal.
        for (StoredProfile& p : stored) {
            if (!p.takesPart) continue;
            if (p.basic.kind == vdlan::kKindShared && !administrator) {
                log_.Error("WZC sync: Cannot remove shared profile. [%s]", nameOf(p.basic).c_str());
                continue;
            }
            const bool inList = std::any_of(list.basics.begin(), list.basics.end(),
                                            [&](const BASICPROFILE_INFO& e) { return sameNetwork(e, p.basic); });
            if (inList) continue;
            log_.Warn("WZC sync: Remove Profile. [%s]", nameOf(p.basic).c_str());
            if (const uint32_t status = store_.DeleteProfile2(0, p.basic.profileId))
                log_.Error("failed to Remove Profile. [0x%x]", status);
            marked = true;  // also after a failure, so that the main program refreshes
        }
    }
    if (marked) {
        vdkit::AGENT_NOTIFY notice{};
        notice.code = vdkit::SYNCMSG_UPDATE_INFO;
        notice.value = 0;
        host_.sendSyncToMain(notice);
    }
}

void CWzcSync::OnLogonUpdate() {
    if (store_.CheckInstallTimeStamp() != 0) {
        log_.Warn(" Found old install_time_stamp.");
        // The user is asked only when there is at least one personal profile, and DeleteProgVerReg
        // runs only after a yes.
        if (int32_t(store_.GetProfileNum(0, vdlan::kKindPersonal)) > 0 &&
            host_.askYesNo(kQuestionText, kQuestionCaption))
            store_.DeleteProgVerReg(0);
    }
    store_.InspectProfiles();
    uint32_t machineMode = 0;
    uint32_t status = store_.GetControlMode(&machineMode);
    if (status != vdlan::kSuccess) {
        log_.Error("failed to GetControlMode.[0x%x]", status);
    } else {
        uint32_t userMode = 0;
        if (const uint32_t err = store_.GetUserControlMode(&userMode)) {
            log_.Error("failed to GetUserControlMode.[0x%x]", err);
            userMode = machineMode == 0 ? 1 : 0;  // so that a conversion follows
        }
        // Taken after the question above, so that a dialog waiting for an answer does not hold up
        // others who need the lock.
        ProfileLock lock(store_, kLockMs);
        if (machineMode != userMode) store_.ConvertAllUserProfiles(machineMode, host_.vendorNumber());
        // The profiles are written even when the modes agree and nothing was converted.
        status = store_.WriteProfile();
        log_.Info("logon replace event!![0x%x]", status);
    }
    if (status != vdlan::kSuccess) log_.Error("write profile error.[0x%x]", status);
}

void RenewProfilesProc(std::span<IRenewTarget* const> windows, CLogFile& log) {
    for (IRenewTarget* window : windows) {
        // Only a window that answers 0 starts its logon wait; the others are passed over and the
        // loop goes on.
        if (window->CheckLogonUpdate() != 0) continue;
        log.Info("update profiles by service.");
        window->StartLogonWait();
    }
}

}  // namespace vdagent
