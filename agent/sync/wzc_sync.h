#pragma once
// The WZC synchronisation of one adapter child: the profile store brought in line with the WZC
// preferred list that the maker's service sent; the renewal and the logon update after a
// logon. Runs on the UI thread, under the cross-process profile lock.
#include <cstdint>
#include <span>
#include <vector>

#include "agent/sync/sync_ports.h"
#include "agent/sync/wzc_list.h"
#include "common/log_file.h"

namespace vdagent {

// What DiffProfile and CompareWzcProfile answer for one WZC entry.
enum class WzcMatch : uint32_t { Equal = 0, NotStored = 1, Changed = 2 };

// A stored profile as the synchronisation read it. Only a profile that takes part (usable in
// the control mode, its security record read) is compared and may be removed.
struct StoredProfile {
    BASICPROFILE_INFO basic{};
    EAP_INFO ext{};
    bool takesPart = false;
};
using StoredProfiles = std::vector<StoredProfile, vdlan::WipingAllocator<StoredProfile>>;

// Walks the compared fields; copies each WZC value that differs into the stored records and,
// when anything changed, the merged records over the WZC entry. True when anything changed.
bool DiffProfile(BASICPROFILE_INFO& entry, EAP_INFO& entrySecurity, BASICPROFILE_INFO& stored, EAP_INFO& storedSecurity,
                 CLogFile& log);

// The stored profile taking part with the entry's SSID and ad hoc field, or null.
StoredProfile* FindStored(const BASICPROFILE_INFO& entry, StoredProfiles& stored);

// The fields of a new own profile made from a WZC entry.
void SetNewProfileDefaults(BASICPROFILE_INFO& entry, EAP_INFO& security);

class CWzcSync {
public:
    static constexpr uint32_t kLockMs = 10000;
    static constexpr uint32_t kQuestionText = 4206, kQuestionCaption = 128;

    CWzcSync(IStoreCalls& store, ISyncHost& host, CLogFile& log) : store_(store), host_(host), log_(log) {}

    // WM_USER+156: body is the service's list, empty for none.
    void OnWzcEvent(std::span<const uint8_t> body);
    // WM_USER+157.
    void OnLogonUpdate();

private:
    bool ReadStore(StoredProfiles& out, uint32_t& ownCount);
    WzcMatch CompareWzcProfile(BASICPROFILE_INFO& entry, EAP_INFO& security, StoredProfiles& stored);

    IStoreCalls& store_;
    ISyncHost& host_;
    CLogFile& log_;
};

// RenewProfilesProc: the frame's handling of command 201 for each window below it.
void RenewProfilesProc(std::span<IRenewTarget* const> windows, CLogFile& log);

}  // namespace vdagent
