/*
 * Drives an Intel wireless adapter through two interfaces: the adapter functions, called with the
 * handle that FindAdapter stores, and a profile manager, which each store operation opens for
 * itself and closes before it returns. Initialize or FuncInitialize has to find the adapter before
 * the calls that use the handle. Profiles reach the store through SaveOne, which converts them
 * with the ccx_ words last set by ChangeConfig. Applying goes the other way: Apply reads the
 * stored profile by name, closes the store and hands the profile to the adapter. WriteProfile
 * joins both paths, replacing the whole store and then reconnecting.
 */
#include "chips/intel/backend.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/status_codes.h"
#include "platform/time/clock.h"

namespace vdchip01 {

namespace {

using namespace intel;
using vdlan::kSuccess;

constexpr uint32_t kApplyClear = 0x20, kApplySet = 0x16;
constexpr uint32_t kRadioTries = 5, kRadioRetryMs = 500;

// The record fields may be filled to the last byte without a NUL, so the field size bounds the
// search for the end.
std::string fieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }
std::string ssidOf(const BASICPROFILE_INFO& b) { return fieldText(b.ssid, sizeof b.ssid); }
std::string nameOf(const BASICPROFILE_INFO& b) { return fieldText(b.name, sizeof b.name); }

}  // namespace

void CFncIntel::Report(const char* operation, uint32_t status) {
    // An empty text means the status is not a known one; the log then shows its number.
    const std::string_view text = StatusText(status);
    if (text.empty()) log_.Error("%s:Unknown profile database error!(%x)", operation, status);
    else log_.Error("%s:%.*s", operation, int(text.size()), text.data());
}

// Success is told by the returned manager, which is null on failure, with the reason in status.
// After a successful open the caller must call Close on each way out. With report false a failed
// open is not logged here, for callers that can do without the store.
Manager CFncIntel::OpenManager(uint32_t& status, bool report) {
    Manager manager = libraries_.makeManager();
    status = manager ? manager->Open(kOpenTimeout) : kPfFunctionError;
    if (status == kPfSuccess) return manager;
    if (report) Report("Open", status);
    return Manager(nullptr, ManagerDeleter{});
}

// ---- the adapter

uint32_t CFncIntel::FindAdapter(const char* adapter) {
    // The parameter hides the method adapter(), hence the this->.
    const AdapterFunctions& f = this->adapter();
    uint32_t version = 0;
    // Only the exact version is accepted, a newer one no more than an older one.
    if (f.getApiVersion(&version) != 0 || version != kApiVersion) {
        log_.Error("GetAPIVersion [0x%x]", version);
        return vdlan::kErrVendorVersion;
    }
    const MUROC_ADAPTER_LIST* list = nullptr;
    if (const uint32_t status = f.getAdapterList(&list); status != 0 || !list) {
        log_.Error("failed to GetAdapterList! [0x%x]", status);
        return vdlan::kErrVendorCall;
    }
    // At most 40 characters of the caller's text are read, and a null pointer becomes an empty
    // text.
    const std::string_view wanted = adapter ? std::string_view(adapter, strnlen(adapter, 40)) : std::string_view();
    for (uint32_t i = 0; i < list->count; ++i) {
        const MUROC_ADAPTER_ENTRY& e = list->entries[i];
        if (std::string_view(e.guid, strnlen(e.guid, sizeof e.guid)) == wanted) {
            handle_ = e.handle;
            initialized_ = 1;
            break;
        }
    }
    // Success does not mean that the adapter was found. Without a match initialized_ stays unset,
    // so a later Initialize searches again and ActiveProfile answers kErrNoAdapter.
    return kSuccess;
}

uint32_t CFncIntel::Initialize(const char* adapter) {
    if (initialized_) return kSuccess;
    if (const uint32_t status = FindAdapter(adapter)) return status;
    const AdapterFunctions& f = this->adapter();
    uint32_t value = 1;
    // The setting is written only when it could be read and was 0. Whether the write succeeds does
    // not change the answer.
    if (!failedSigned(f.getSetting(kSettingAutoProfiles, &value)) && value == 0) f.setSetting(kSettingAutoProfiles, 1);
    return kSuccess;
}

// The same search as Initialize, but it leaves the automatic profile setting alone and turns every
// failure into kErrMissingFunction.
uint32_t CFncIntel::FuncInitialize(const char* adapter) {
    if (initialized_) return kSuccess;
    return FindAdapter(adapter) ? vdlan::kErrMissingFunction : kSuccess;
}

// ---- connection state and details

uint32_t CFncIntel::ConnectionState(CONNECTION_DETAILS& d) {
    // Collects three answers of the adapter and lets MapConnectionState turn them into the fields
    // of d. GetStatus, GetAssociate and GetDetailInfo all get their state here.
    const AdapterFunctions& f = adapter();
    MUROC_ADAPTER_INFORMATION info{};
    if (f.getAdapterInformation(handle_, &info) != 0) return vdlan::kErrVendorCall;
    uint32_t status = 0;
    // The answer of this call is not a reason to stop; status starts at 0 and goes into the
    // mapping either way.
    f.getConnectionStatus(handle_, &status);
    MUROC_CURRENT_PROFILE profile{};
    // Not linked is passed on as it is, so callers can tell it from a failed call; other errors
    // become kErrVendorCall.
    if (const uint32_t result = f.getCurrentProfile(handle_, &profile))
        return result == vdlan::kErrNotLinked ? vdlan::kErrNotLinked : vdlan::kErrVendorCall;
    MapConnectionState(profile, status, info, d);
    return kSuccess;
}

uint32_t CFncIntel::GetStatus(STATUS_RECORD* status) {
    if (!status) return vdlan::kErrBadArgument;
    CONNECTION_DETAILS d{};
    const uint32_t result = ConnectionState(d);
    // Written on failure too, so the caller does not go on with an old state.
    status->securityState = result == kSuccess ? d.securityState : 0;
    return result;
}

uint32_t CFncIntel::GetAssociate(uint32_t* value) {
    if (!value) return vdlan::kErrBadArgument;
    CONNECTION_DETAILS d{};
    const uint32_t result = ConnectionState(d);
    // Unlike GetStatus, a failure leaves the caller's value untouched.
    if (result == kSuccess) *value = d.encryption;
    return result;
}

// The record is input as well as output: it must be zeroed before its first use and may be passed
// again to be refreshed. Quality, speed and power are read on each call, while rates and power
// levels are read only as long as the record holds none.
uint32_t CFncIntel::GetDetailInfo(CONNECTION_DETAILS* d) {
    if (!d) return vdlan::kErrBadArgument;
    const AdapterFunctions& f = adapter();
    MUROC_SIGNAL signal{};
    // When the signal cannot be read, an earlier quality stays; only a record still at 0 gets -1
    // for unknown. The transmit power below follows the same rule.
    if (f.getSignal(handle_, &signal) == 0) d->quality = SignalQuality(signal.level);
    else if (d->quality == 0) d->quality = -1;
    if (d->rateCount == 0) {
        uint32_t mask = 0;
        if (f.getSupportedRates(handle_, &mask) == 0) FillRates(mask, *d);
    }
    uint32_t rate = 0;
    // A reported 54000 becomes 54; a failed read gives 0xFFFFFFFF.
    d->linkSpeed = f.getCurrentRate(handle_, &rate) == 0 ? rate / 1000 : 0xFFFFFFFF;
    // 0 means not read yet and 0xFFFFFFFF that the last read failed; both lead to a new attempt.
    if (d->txLevelCount == 0 || d->txLevelCount == 0xFFFFFFFF) {
        MUROC_TX_POWER_LEVELS levels{};
        if (f.getTxPowerLevels(handle_, &levels) == 0) {
            // Capped at the size of the array in the answer, so a larger count does not read past
            // it.
            d->txLevelCount = std::min<uint32_t>(levels.count, std::size(levels.values));
            std::copy_n(levels.values, d->txLevelCount, d->txLevels);
        } else {
            d->txLevelCount = 0xFFFFFFFF;
        }
    }
    uint32_t power = 0;
    if (f.getTxPower(handle_, &power) == 0) d->txPower = int32_t(power);
    else if (d->txPower == 0) d->txPower = -1;
    // The connection state alone decides the answer; failed reads above show only in their fields,
    // which are filled even when this fails.
    const uint32_t result = ConnectionState(*d);
    d->version[0] = 0xFF;
    return result;
}

// ---- radio and bands

uint32_t CFncIntel::GetRadioStatus(uint32_t* on) {
    if (!on) return vdlan::kErrBadArgument;
    const AdapterFunctions& f = adapter();
    *on = 0;
    uint32_t result = 0;
    // One try needs both answers, the radio state and the switch, and the radio counts as on only
    // when both are non-zero: state 1 with switch 0 gives 0. After the last failed try the caller
    // gets that try's error, and *on stays 0.
    for (uint32_t attempt = 1; attempt <= kRadioTries; ++attempt) {
        uint32_t radio = 0, radioSwitch = 0;
        result = f.getRadioState(handle_, &radio);
        if (result == 0) result = f.getRadioSwitch(handle_, &radioSwitch);
        if (result == 0) {
            *on = radio && radioSwitch ? 1 : 0;
            return kSuccess;
        }
        // There is no pause after the last try, so five failures wait 4 x 500 = 2000 ms in all.
        // The calling thread is held for that time.
        if (attempt < kRadioTries) platform::clock().sleep(kRadioRetryMs);
    }
    return result;
}

uint32_t CFncIntel::GetRadioHwStatus(uint32_t* value) {
    if (!value) return vdlan::kErrBadArgument;
    // Read into a local first, so the caller's value changes only on success.
    uint32_t read = 0;
    const uint32_t result = adapter().getRadioSwitch(handle_, &read);
    if (result == 0) *value = read;
    return result;
}

uint32_t CFncIntel::ChangeRf(uint32_t on) { return adapter().setRadioState(handle_, on); }

uint32_t CFncIntel::GetRadioBand(uint32_t* mode) {
    if (!mode) return vdlan::kErrBadArgument;
    uint32_t band = 0;
    const uint32_t result = adapter().getBand(handle_, &band);
    if (result == 0) *mode = RadioModeOfBand(band);
    return result;
}

uint32_t CFncIntel::SetRadioBand(uint32_t mode) {
    const AdapterFunctions& f = adapter();
    uint32_t current = 0;
    f.getBand(handle_, &current);
    return f.setBand(handle_, BandOfRadioMode(mode));
}

uint32_t CFncIntel::Get5gSupport(uint32_t* mode) {
    if (!mode) return vdlan::kErrBadArgument;
    MUROC_HW_REVISION revision{};
    if (failedSigned(adapter().getHardwareRevision(handle_, &revision))) {
        log_.Error("Failed in Intel Get5gSupport.[0x%x]", vdlan::kErrVendorCall);
        return vdlan::kErrVendorCall;
    }
    log_.Warn("Intel HW Revision ID=0x%x", revision.revision);
    *mode = FiveGhzAnswer(revision.revision);
    return kSuccess;
}

// Reads the same signal record as GetDetailInfo, but hands on its parameter field instead of the
// level.
uint32_t CFncIntel::GetSignalParam(int32_t* value) {
    if (!value) return vdlan::kErrBadArgument;
    MUROC_SIGNAL signal{};
    if (adapter().getSignal(handle_, &signal) != 0) {
        log_.Error("Failed in Intel IntelGetSignalParam.[0x%x]", vdlan::kErrVendorCall);
        return vdlan::kErrVendorCall;
    }
    *value = int32_t(signal.parameter);
    return kSuccess;
}

// ---- applying

bool CFncIntel::PrepareAdapter() {
    // Brings the adapter into the state in which Apply may send a profile: first the client
    // registration, then the ready-for-profile state. Each is changed only when it is not already
    // set.
    const AdapterFunctions& f = adapter();
    uint32_t state = 0;
    if (const uint32_t result = f.getRegistration(handle_, &state)) {
        Report("SetControl:GetRegistrationState", result);
        return false;
    }
    if (!state) f.registerClient(handle_, 1, 1);
    if (const uint32_t result = f.getReadyForProfile(handle_, &state)) {
        Report("SetControl:GetReadyForProfileState", result);
        return false;
    }
    if (state) return true;
    if (const uint32_t result = f.setReadyForProfile(handle_, 1)) {
        Report("SetControl:SetReadyForProfileState", result);
        return false;
    }
    // The state is read back, because a successful set call does not yet show that the adapter is
    // ready.
    if (f.getReadyForProfile(handle_, &state) == 0 && state) return true;
    log_.Error("failed to SetReadyForProfileState to TRUE.");
    return false;
}

uint32_t CFncIntel::Apply(const BASICPROFILE_INFO& basic) {
    uint32_t status = 0;
    Manager manager = OpenManager(status);
    if (!manager) return status;
    INTEL_WLAN_PROFILE profile{};
    // The lookup goes by profile name, not SSID, so the profile must already be in the store. The
    // result is a copy in the local record, which lets the manager be closed before the adapter is
    // touched.
    status = manager->GetProfileToApply(nameOf(basic).c_str(), profile, 1);
    manager->Close();
    if (status != kPfSuccess) {
        Report("GetProfileToApply", status);
        return status;
    }
    if (!PrepareAdapter()) return vdlan::kErrVendorCall;
    // Only these bits change; the other stored flags stay. For example 0x21 loses 0x20 and gains
    // 0x16, which gives 0x17.
    profile.applyFlags = (profile.applyFlags & ~kApplyClear) | kApplySet;
    if (const uint32_t result = adapter().applyProfile(handle_, &profile, 0xFFFFFFFF, 0, 0)) {
        Report("ApplyProfile", result);
        return result;
    }
    return kSuccess;
}

uint32_t CFncIntel::ActiveProfile(const BASICPROFILE_INFO* basic) {
    // Without a found adapter there is no handle to apply a profile to.
    if (!initialized_) return vdlan::kErrNoAdapter;
    if (!basic) return vdlan::kErrBadArgument;
    return Apply(*basic);
}

// ---- the store

bool CFncIntel::CurrentSsid(std::string& ssid) {
    // Answers true only when the adapter is associated, in either of the two associated states,
    // and its profile could be read. Otherwise ssid is left as it was.
    const AdapterFunctions& f = adapter();
    uint32_t state = 0;
    if (failedSigned(f.getAssociationState(handle_, &state)) || (state != kAssociated && state != kAssociatedRoaming)) {
        log_.Info("not connected");
        return false;
    }
    MUROC_CURRENT_PROFILE profile{};
    if (f.getCurrentProfile(handle_, &profile) != 0) return false;
    ssid = fieldText(profile.ssid, sizeof profile.ssid);
    return true;
}

uint32_t CFncIntel::DeleteAll() {
    uint32_t status = 0;
    Manager manager = OpenManager(status);
    if (!manager) return status;
    std::vector<std::string> names;
    // One byte longer than the size given to the manager, and zeroed, so a name of full length
    // still ends in a NUL.
    char buffer[kNameBufferSize + 1] = {};
    // All names are gathered before the first deletion, so that deleting does not disturb the
    // manager's walk from first to next. Any answer but success ends the gathering.
    for (uint32_t r = manager->GetFirstProfile(buffer, kNameBufferSize, 1); r == kPfSuccess;
         r = manager->GetNextProfile(buffer, kNameBufferSize, 1))
        names.push_back(fieldText(buffer, kNameBufferSize));
    // The status of the listing is dropped here, so an empty store counts as success.
    status = kPfSuccess;
    for (const std::string& name : names) {
        // The first failed deletion ends the loop and is returned; profiles already deleted stay
        // deleted.
        if ((status = manager->Delete(name.c_str(), 1, 1)) != kPfSuccess) {
            Report("Delete", status);
            break;
        }
        log_.Info("Delete Profile(%s)", name.c_str());
    }
    manager->Close();
    return status == kPfSuccess ? kSuccess : status;
}

// Gives no result: a store that cannot be opened is passed over without a log entry, and a failed
// removal is logged and ends the work.
void CFncIntel::ClearExcludeList() {
    log_.Debug("clear excludelist");
    uint32_t status = 0;
    Manager manager = OpenManager(status, false);
    if (!manager) return;
    char entry[kExcludeBufferSize + 1] = {};
    // The list ends at its end, and at any answer that is not an entry.
    for (uint32_t r = manager->GetFirstExcludeEntry(entry, kExcludeBufferSize); r == kPfSuccess;
         r = manager->GetNextExcludeEntry(entry, kExcludeBufferSize)) {
        const std::string ssid = fieldText(entry, kExcludeBufferSize);
        if (const uint32_t removed = manager->RemoveFromExcludeList(ssid.c_str(), 1); removed != kPfSuccess) {
            Report("RemoveAllExcludeItem", removed);
            break;
        }
    }
    manager->Close();
}

// Expects an open manager and a profile already filled by SetDefaults, over which the caller's
// record is converted. The manager stays open for the caller to close.
uint32_t CFncIntel::SaveOne(CProfileMgr& manager, INTEL_WLAN_PROFILE& profile, const BASICPROFILE_INFO& basic,
                            const EAP_INFO& ext) {
    const std::string ssid = ssidOf(basic);
    // The SSID of a manual profile goes on the exclude list before the profile is saved. An entry
    // already there is fine; any other failure returns before anything is saved.
    if (basic.manual) {
        log_.Debug("add '%s' to excludelist", ssid.c_str());
        const uint32_t status = manager.AddToExcludeList(ssid.c_str(), 1);
        if (status == kPfExcludeExists) {
            log_.Debug("'%s' is already exists in excludelist", ssid.c_str());
        } else if (status != kPfSuccess) {
            Report("AddToExcludeList", status);
            return status;
        }
    }
    ConvertProfile(basic, ext, ccx_, profile);
    if (const uint32_t status = manager.Save(profile, 1); status != kPfSuccess) {
        Report("Save", status);
        return status;
    }
    log_.Info("Create Profile(%s)", nameOf(basic).c_str());
    return kSuccess;
}

uint32_t CFncIntel::SaveRecords(std::span<const BASICPROFILE_INFO> basics, std::span<const EAP_INFO> exts) {
    uint32_t status = 0;
    Manager manager = OpenManager(status);
    if (!manager) return status;
    uint32_t result = kSuccess;
    for (size_t i = 0; i < basics.size() && result == kSuccess; ++i) {
        // A new record for each profile, so no setting of one carries over into the next.
        INTEL_WLAN_PROFILE profile{};
        manager->SetDefaults(profile);
        // The first failure ends the loop through its condition; records saved before it remain in
        // the store.
        result = SaveOne(*manager, profile, basics[i], exts[i]);
    }
    manager->Close();
    return result;
}

uint32_t CFncIntel::WriteProfile(uint32_t count, const BASICPROFILE_INFO* basics, const EAP_INFO* exts) {
    // A count of 0 is valid even with null pointers, and simply empties the store.
    if (count && (!basics || !exts)) return vdlan::kErrBadArgument;
    const std::span<const BASICPROFILE_INFO> b(basics, count);
    const std::span<const EAP_INFO> e(exts, count);
    std::string current;
    // Has to come before stopConnection, after which there would be no current SSID to come back
    // to.
    const bool connected = CurrentSsid(current);
    adapter().stopConnection(handle_);
    // If an old profile cannot be deleted, no new one is saved.
    if (const uint32_t status = DeleteAll()) return status;
    ClearExcludeList();
    const uint32_t result = SaveRecords(b, e);
    // Takes the first new profile with the former SSID that can be applied. With SSIDs A, B, B and
    // a former connection to B, the second B is tried only if the first fails. The outcome is not
    // part of the answer, which tells only whether saving worked.
    if (connected)
        for (const BASICPROFILE_INFO& basic : b)
            if (ssidOf(basic) == current && Apply(basic) == kSuccess) break;
    return result;
}

// Adds to the store without touching the connection; a caller that wants the profile used calls
// ActiveProfile afterwards.
uint32_t CFncIntel::AddProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) {
    if (!basic || !ext) return vdlan::kErrBadArgument;
    INTEL_WLAN_PROFILE profile{};
    uint32_t status = 0;
    Manager manager = OpenManager(status);
    if (!manager) return status;
    manager->SetDefaults(profile);
    const uint32_t result = SaveOne(*manager, profile, *basic, *ext);
    manager->Close();
    return result;
}

uint32_t CFncIntel::RemoveProfile(const BASICPROFILE_INFO* basic) {
    if (!basic) return vdlan::kErrBadArgument;
    const std::string ssid = ssidOf(*basic), name = nameOf(*basic);
    std::string current;
    // The link is dropped only when it uses the SSID being removed; a connection to another
    // network goes on.
    if (CurrentSsid(current) && current == ssid) adapter().stopConnection(handle_);
    uint32_t status = 0;
    Manager manager = OpenManager(status, false);
    // A store that cannot be opened counts as nothing to remove.
    if (!manager) return kSuccess;
    status = manager->Delete(name.c_str(), 1, 1);
    // A profile that is already gone is no error, and the exclude list is still tidied below.
    if (status != kPfSuccess && status != kPfProfileNotFound) {
        Report("Delete", status);
        manager->Close();
        return status;
    }
    log_.Info("Delete Profile(%s)", name.c_str());
    if (basic->manual) {
        // The profile is deleted by now, so a failure here is logged but does not change the
        // answer.
        const uint32_t removed = manager->RemoveFromExcludeList(ssid.c_str(), 1);
        if (removed == kPfSuccess) log_.Info("remove '%s' from excludelist", ssid.c_str());
        else if (removed != kPfExcludeAbsent) Report("RemoveFromExcludeList", removed);
    }
    manager->Close();
    return kSuccess;
}

uint32_t CFncIntel::AddExcludeList(const BASICPROFILE_INFO* basic) {
    if (!basic) return vdlan::kErrBadArgument;
    uint32_t status = 0;
    Manager manager = OpenManager(status, false);
    if (!manager) return status;
    const std::string ssid = ssidOf(*basic);
    status = manager->AddToExcludeList(ssid.c_str(), 1);
    // Closed before the status is looked at, so one call serves all the returns below.
    manager->Close();
    if (status == kPfExcludeExists) {
        log_.Debug("'%s' is already exists in excludelist", ssid.c_str());
        return kSuccess;
    }
    if (status == kPfSuccess) {
        log_.Debug("add '%s' to excludelist", ssid.c_str());
        return kSuccess;
    }
    Report("AddExcludeList", status);
    return status;
}

// Types it does not know, null data and data that is too short are ignored and still answered with
// success.
uint32_t CFncIntel::ChangeConfig(uint32_t type, uint32_t size, const void* data) {
    // Three words, so at least 12 bytes. They are copied out because data need not be aligned, and
    // they affect only profiles saved from now on.
    if (type == vdlan::kConfigCcx && data && size >= sizeof(uint32_t[3])) {
        uint32_t words[3];
        std::memcpy(words, data, sizeof words);
        ccx_ = {words[0], words[1], words[2]};
    } else if (type == vdlan::kConfigUtility && data && size >= sizeof(uint32_t)) {
        uint32_t on = 0;
        std::memcpy(&on, data, sizeof on);
        if (on) ClearExcludeList();
    }
    return kSuccess;
}

uint32_t CFncIntel::GetPacList(uint32_t* count, PAC_ENTRY* entries) {
    // Works in two calls: with *count 0 it answers the number of entries and needs no array,
    // otherwise *count is the room in entries.
    if (!count || (*count && !entries)) return vdlan::kErrBadArgument;
    uint32_t status = 0;
    Manager manager = OpenManager(status, false);
    if (!manager) return kSuccess;
    int32_t n = 0;
    if ((status = manager->GetPacCount(&n, 1)) != kPfSuccess) {
        Report("GetPacCount", status);
        manager->Close();
        return status;
    }
    // A negative count from the manager is taken as none.
    const uint32_t available = n > 0 ? uint32_t(n) : 0;
    if (*count == 0) {
        *count = available;
        manager->Close();
        return kSuccess;
    }
    // With 5 entries in the store and room for 3, the first 3 are copied.
    const uint32_t limit = std::min(available, *count);
    uint32_t result = kSuccess;
    uint8_t aid[kPacAidSize];
    char text1[kPacTextSize], text2[kPacTextSize];
    // Clears the buffers before each call, so a shorter answer shows no remains of the entry
    // before it. The length is capped at the buffer size, because the copy below relies on it.
    auto fetch = [&](bool first) {
        std::memset(aid, 0, sizeof aid);
        std::memset(text1, 0, sizeof text1);
        std::memset(text2, 0, sizeof text2);
        uint32_t length = kPacAidSize;
        const uint32_t r = first ? manager->GetFirstPac(aid, length, text1, kPacTextSize, text2, kPacTextSize, 1)
                                 : manager->GetNextPac(aid, length, text1, kPacTextSize, text2, kPacTextSize, 1);
        return std::pair(r, std::min<uint32_t>(length, kPacAidSize));
    };
    for (uint32_t i = 0; i < limit; ++i) {
        const auto [r, length] = fetch(i == 0);
        if (r != kPfSuccess) {
            // A failure at the first entry is the method's answer. A later one is logged and ends
            // the loop, and the entries copied so far are returned with success.
            if (i == 0) {
                Report("GetFirstPac", r);
                result = r;
            } else {
                Report("GetPacCount", r);
            }
            break;
        }
        PAC_ENTRY& e = entries[i];
        std::memcpy(e.aid, aid, length);
        e.aidLength = length;
        // Texts longer than the caller's field are cut, and the last byte is always set to NUL.
        std::memcpy(e.text1, text1, sizeof e.text1 - 1);
        e.text1[sizeof e.text1 - 1] = '\0';
        std::memcpy(e.text2, text2, sizeof e.text2 - 1);
        e.text2[sizeof e.text2 - 1] = '\0';
    }
    manager->Close();
    return result;
}

}  // namespace vdchip01
