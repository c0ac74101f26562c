/*
 * Carries out profile, link status and PAC requests for an Atheros adapter by calling the objects
 * of the maker's client library. LoadApi obtains those objects and keeps them as members that the
 * operations share. Initialize, GetStatus and ActiveProfile load them afresh, while the other
 * library operations use what an earlier load left and answer an error when it is missing. New
 * profiles pass through Create and Fill, which has ConvertProfile translate the records. Before
 * the current profile is applied again or removed, the first profile of the store is made active
 * in its place.
 */
#include "chips/atheros/backend.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "chips/atheros/reg_defaults.h"
#include "common/status_codes.h"
#include "platform/time/clock.h"

namespace vdchip02 {

using namespace wcapi;
using vdlan::kErrVendorNoAdapter;
using vdlan::kErrVendorNoManager;
using vdlan::kSuccess;

namespace {

// Milliseconds that ActiveDefaultProfile waits after a successful switch.
constexpr uint32_t kDefaultProfileWaitMs = 1000;

// strnlen bounds the read, so a field filled to its last byte without a NUL is still taken
// correctly.
std::string fieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }
std::string ssidOf(const BASICPROFILE_INFO& b) { return fieldText(b.ssid, sizeof b.ssid); }
std::string nameOf(const BASICPROFILE_INFO& b) { return fieldText(b.name, sizeof b.name); }

}  // namespace

// A string of the library, freed (and wiped) by it when it goes.
class CFncAtheros::Text {
public:
    // The string is initialised even for an empty value, because the destructor frees it in either
    // case. A failing call can therefore leave a Text untouched without upsetting its cleanup.
    explicit Text(const TextFunctions& f, std::string_view value = {}) : f_(f) {
        f_.init(&s_);
        if (!value.empty()) f_.assign(&s_, value.data(), uint32_t(value.size()));
    }
    ~Text() { f_.free(&s_); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    WuStrBase* get() { return &s_; }
    // The view ends at the first NUL or at the stored length, whichever comes first. It points
    // into the library's string, so it must not outlive this object; callers that keep the text
    // copy it.
    std::string_view view() const {
        const char* text = f_.text(&s_);
        return std::string_view(text, strnlen(text, s_.length));
    }

private:
    const TextFunctions& f_;
    WuStrBase s_{};
};

CFncAtheros::~CFncAtheros() { Release(); }

// The adapter is released while the API object still exists. The control, link and store pointers
// are never released by this class, so they are only cleared, which also makes Ready() false until
// the next successful load. The Cisco options in ccx_ survive and apply to later profiles.
void CFncAtheros::Release() {
    adapter_.reset();
    control_ = nullptr;
    link_ = nullptr;
    store_ = nullptr;
    managers_ = {};
    api_.reset();
}

// Gives a meaningful error even when no API object is loaded, so failure paths can call it without
// a check.
uint32_t CFncAtheros::LastError() { return api_ ? api_->GetLastError() : kErrVendorNoManager; }

// The value logged is the library's last error at this moment, not the status the caller received.
// It is printed as a signed number, so 0xFFFFFFFF appears as -1. The error text is a view, hence
// the explicit length in the format.
void CFncAtheros::Report(const char* operation, const char* profile) {
    const uint32_t value = LastError();
    const std::string_view text = ErrorText(value);
    if (profile)
        log_.Error("[WCAPI Error]%s \"%s\" (%.*s[%d])", operation, profile, int(text.size()), text.data(),
                   int32_t(value));
    else log_.Error("[WCAPI Error]%s (%.*s[%d])", operation, int(text.size()), text.data(), int32_t(value));
}

// ---- loading

uint32_t CFncAtheros::Initialize() {
    // The defaults are written before the library is loaded. A failure here is only logged, and
    // loading goes ahead.
    CAtherosRegDefaults defaults(log_);
    if (defaults.Apply()) log_.Info("Completed to update Default profile info.");
    else log_.Warn("Not Found or failed to update Default profile info.");
    // Without the reload flag, an adapter count of zero ends in kErrVendorNoManager instead of
    // kErrVendorNoAdapter.
    return LoadApi("AdapterInit-GetAdapter", false);
}

// Drops the old objects first, so pointers taken from an earlier load are invalid after this call,
// whatever it returns. Objects are then fetched in order of dependence: API, manager, adapter,
// profile control, link state, store. A failure before the store is fetched leaves store_ null, so
// Ready() stays false.
uint32_t CFncAtheros::LoadApi(const char* reportText, bool reload) {
    Release();
    text_ = library_.Text();
    api_ = library_.LoadApi();
    if (!api_ || !text_) {
        log_.Error("failed to get Atheros API. [%d]", int32_t(kErrVendorNoManager));
        // Text functions and API are needed together, so an API object without its text functions
        // is given up as well.
        api_.reset();
        return kErrVendorNoManager;
    }
    IWcAdapterManager* manager = api_->GetAdapterManager();
    if (!manager) {
        const uint32_t error = LastError();
        log_.Error("failed to get Atheros Adapter Manager. [%d]", int32_t(error));
        return error;
    }
    uint32_t count = 0;
    // A failed count is reported and then handled like zero adapters.
    if (const uint32_t status = manager->GetAdapterCount(&count)) {
        Report(reportText);
        count = 0;
    }
    if (count == 0 && reload) return kErrVendorNoAdapter;
    if (count != 0) {
        IWcAdapter* adapter = nullptr;
        // Only the adapter at index 0 is used, however many are counted.
        if (const uint32_t status = manager->GetAdapter(0, &adapter); status || !adapter) {
            Report(reportText);
        } else {
            // Ownership is taken before the next calls, so the adapter gets released by Release()
            // even if one of them fails.
            adapter_.reset(adapter);
            control_ = adapter_->GetProfileControl();
            // The link state is not requested when the profile control is missing, so the error
            // reported below belongs to the call that failed first.
            link_ = control_ ? adapter_->GetLinkState() : nullptr;
            if (!control_ || !link_) Report(reportText);
        }
    }
    if (!control_ || !link_) return kErrVendorNoManager;
    store_ = api_->GetProfileStore();
    managers_ = {api_->GetEventManager(), api_->GetPolicyManager(), api_->GetDiagnosticsManager()};
    if (!store_ || std::ranges::find(managers_, nullptr) != managers_.end()) return kErrVendorNoManager;
    return kSuccess;
}

// ---- state of the link

uint32_t CFncAtheros::GetStatus(STATUS_RECORD* status) {
    if (!status) return vdlan::kErrBadArgument;
    status->securityState = 0;
    try {
        if (const uint32_t result = LoadApi("AdapterReInit-GetAdapter", true)) {
            if (result == kErrVendorNoAdapter) log_.Warn("Adapter not fount.");
            return result;
        }
        WC_LINK_STATUS record{};
        if (link_->GetStatus(&record)) return LastError();
        if (!record.supported) {
            log_.Debug("AtherosStatus: Not Supported.");
            return kSuccess;
        }
        uint32_t code = 0;
        if (adapter_->GetConnectionStatus(&code)) {
            log_.Debug("AtherosStatus: Not supported.");
            return kSuccess;
        }
        // As an example, code 501 gives state 2 and the text for a connected link.
        const StatusAnswer answer = StatusOfConnection(code);
        status->securityState = answer.state;
        log_.Debug("%s", answer.text);
        return kSuccess;
    } catch (...) {
        log_.Error("exception error!! in Atheros API.");
        status->securityState = 0;
        return vdlan::kErrVendorCall;
    }
}

// Unlike GetStatus this does not reload; it asks the loaded API for its manager again and needs at
// least one adapter to be counted now.
uint32_t CFncAtheros::GetDetailInfo(CONNECTION_DETAILS* details) {
    if (!details) return vdlan::kErrBadArgument;
    if (!api_) return kErrVendorNoManager;
    IWcAdapterManager* manager = api_->GetAdapterManager();
    if (!manager) {
        const uint32_t error = LastError();
        log_.Error("GetDetailInfo-GetAdapterManager [%d]", int32_t(error));
        return error;
    }
    uint32_t count = 0;
    if (manager->GetAdapterCount(&count) || count == 0) return kErrVendorNoAdapter;
    if (!link_) return kErrVendorNoManager;
    WC_LINK_STATUS record{};
    if (link_->GetStatus(&record)) return LastError();
    // An unsupported link or an unmapped value gives -1, which the caller sees as 0xFFFFFFFF in
    // the unsigned field.
    details->encryption = uint32_t(record.supported ? EncryptionOfLink(record.encryption) : -1);
    return kSuccess;
}

// An empty buffer is refused first because size() - 1 would wrap around. With a buffer of 4, the
// name "office" is returned as "off" and a NUL, still with kSuccess.
uint32_t CFncAtheros::GetActiveProfileName(std::span<char> name) {
    if (name.empty()) return vdlan::kErrBadArgument;
    if (!Ready()) return kErrVendorNoManager;
    Text active(*text_);
    if (const uint32_t status = control_->GetActiveProfileName(active.get())) {
        Report("GetActiveProfileName-GetActiveProfileName");
        return status;
    }
    const std::string_view text = active.view().substr(0, name.size() - 1);
    std::copy(text.begin(), text.end(), name.begin());
    name[text.size()] = '\0';
    return kSuccess;
}

// Needs only the link object, so it checks link_ instead of Ready(). The library's status is
// handed back unchanged.
uint32_t CFncAtheros::SetOid(uint32_t oid, void* data, uint32_t length) {
    if (!link_) return kErrVendorNoManager;
    const uint32_t status = link_->SetOid(oid, data, length);
    if (status) Report("SetOid-SetOid");
    return status;
}

// ---- activation

std::string CFncAtheros::NameOf(IWcProfile& profile) {
    Text name(*text_);
    profile.GetName(name.get());
    return std::string(name.view());
}

// An empty optional means either that there is no connection or that a query failed; callers do
// not tell the two apart. Link and text functions must be present.
std::optional<std::string> CFncAtheros::ConnectedSsid() {
    uint32_t state = 0;
    if (link_->GetConnectionState(&state) || state != 1) return std::nullopt;
    Text ssid(*text_);
    if (link_->GetCurrentSsid(ssid.get())) return std::nullopt;
    return std::string(ssid.view());
}

// While connected, the SSID alone decides whether the record is current, even if the profile names
// differ. Without a connection the name of the active profile is compared instead. The check has a
// side effect: when the record is current, the first profile is made active.
bool CFncAtheros::StopAtCurrent(const BASICPROFILE_INFO& basic) {
    bool current = false;
    if (const auto ssid = ConnectedSsid()) {
        current = *ssid == ssidOf(basic);
    } else {
        Text active(*text_);
        current = control_->GetActiveProfileName(active.get()) == 0 && active.view() == nameOf(basic);
    }
    return current && MakeFirstActive() != kSuccess;
}

// Looks the profile up by name and activates it, choosing the mode by its disable status. A
// disabled profile is not refused; it is activated with kActivateDisabled.
uint32_t CFncAtheros::ActivateByName(const std::string& name) {
    IWcProfile* found = nullptr;
    Text key(*text_, name);
    if (const uint32_t status = store_->GetProfileByName(key.get(), &found); status || !found) {
        const std::string operation = "ActiveProfile-GetProfileByName '" + name + "'";
        Report(operation.c_str());
        // A call that reports success but yields no object becomes kWcGeneral, so callers never
        // take a missing profile for success. The other lookups here follow the same pattern.
        return status ? status : kWcGeneral;
    }
    // Takes over the reference, so the profile is released on each return below.
    const Profile profile(found);
    uint32_t disabled = 0;
    if (const uint32_t status = control_->GetProfileDisableStatus(profile.get(), &disabled)) {
        Report("ActiveProfile-GetProfileDisableStatus", name.c_str());
        return status;
    }
    if (disabled) log_.Info("Profile [%s] is disabled status.", name.c_str());
    if (const uint32_t status = control_->SetActiveProfile(profile.get(),
                                                           disabled ? kActivateDisabled : kActivateNormal)) {
        Report("ActiveProfile-SetActiveProfile", name.c_str());
        return status;
    }
    return kSuccess;
}

// Re-reads the store before asking for its first profile, so that the choice reflects what is
// stored now.
uint32_t CFncAtheros::MakeFirstActive() {
    store_->RefreshFromStorage();
    IWcProfile* first = nullptr;
    if (const uint32_t status = store_->GetFirstProfile(&first); status || !first) {
        Report("ActiveDefaultProfile-GetFirstProfile");
        return status ? status : kWcGeneral;
    }
    // The temporary owner releases the profile at the end of this statement. That is fine because
    // the name has been copied, and ActivateByName fetches the profile again by that name.
    const std::string name = NameOf(*Profile(first));
    const uint32_t result = ActivateByName(name);
    if (result == kSuccess) log_.Info("'%s' was made a active profile.", name.c_str());
    return result;
}

uint32_t CFncAtheros::ActiveDefaultProfile() {
    if (!Ready()) return kErrVendorNoManager;
    const uint32_t result = MakeFirstActive();
    // The wait happens only after a successful activation; a failure returns at once.
    if (result == kSuccess) platform::clock().sleep(kDefaultProfileWaitMs);
    return result;
}

// Reloads the library and refreshes the store, so the lookup by name works on current contents. If
// the requested profile is already current, StopAtCurrent first switches to the first profile and
// the requested one is then activated again.
uint32_t CFncAtheros::ActiveProfile(const BASICPROFILE_INFO* basic) {
    if (!basic) return vdlan::kErrBadArgument;
    if (const uint32_t result = LoadApi("AdapterReInit-GetAdapter", true)) return result;
    // A failed refresh is not fatal; the lookup continues with what the store holds.
    if (const uint32_t status = store_->RefreshFromStorage()) log_.Warn("failed to RefreshFromStorage. [%x]", status);
    if (StopAtCurrent(*basic)) return kSuccess;
    return ActivateByName(nameOf(*basic));
}

// ---- the store

uint32_t CFncAtheros::Fill(IWcProfile& profile, const BASICPROFILE_INFO& basic, const EAP_INFO& ext) {
    const std::string name = nameOf(basic);
    WC_PROFILE_DATA* data = nullptr;
    if (const uint32_t status = store_->GetDefaultProfileData(&data); status || !data) {
        Report("GetDefaultProfileData", name.c_str());
        return status ? status : kWcGeneral;
    }
    // Only a reader is passed here. The logon record is fetched when the conversion first asks for
    // its text, so profiles that do not use it cause no read.
    LogonCredentials logon([this](std::span<uint8_t, kLogonRecordSize> record) { library_.ReadLogon(record, log_); });
    ConvertProfile(basic, ext, ccx_, *text_, logon, *data);
    const uint32_t status = profile.SetData(data);
    // The data is given back before the status is examined, so both success and failure release
    // it.
    store_->ReleaseProfileData(data);
    if (status == kSuccess) {
        log_.Info("Create Profile(%s)", name.c_str());
        return kSuccess;
    }
    Report("ModifyProfile-SetData", name.c_str());
    // A profile that could not be filled is deleted again rather than left in the store. The
    // status of SetData is returned even if this deletion fails too.
    if (const uint32_t deleted = store_->DeleteProfile(&profile)) Report("ModifyProfile-DeleteProfile", name.c_str());
    return status;
}

uint32_t CFncAtheros::Create(const BASICPROFILE_INFO& basic, const EAP_INFO& ext, const char* reportText) {
    const std::string name = nameOf(basic);
    Text key(*text_, name);
    IWcProfile* created = nullptr;
    if (const uint32_t status = store_->CreateProfile(key.get(), &created); status || !created) {
        Report(reportText, name.c_str());
        return status ? status : kWcGeneral;
    }
    // The temporary owner lives until Fill has returned, so the profile stays valid during the
    // whole conversion.
    return Fill(*Profile(created), basic, ext);
}

// Walks the store with GetFirstProfile and then GetNextProfile. With a count of 4 the loop makes
// three steps and the first profile is left alone. A failing step does not stop the walk; the last
// failure is what the caller gets.
uint32_t CFncAtheros::DeleteAllButFirst() {
    IWcProfile* first = nullptr;
    if (const uint32_t status = store_->GetFirstProfile(&first); status || !first) {
        Report("ReplaceProfile-GetFirstProfile");
        return status ? status : kWcGeneral;
    }
    const Profile kept(first);
    uint32_t count = 0;
    if (const uint32_t status = store_->GetProfileCount(&count)) {
        Report("ReplaceProfile-GetProfileCount");
        return status;
    }
    if (count == 0) return kSuccess;
    log_.Info("Delete all profiles.");
    uint32_t result = kSuccess;
    for (uint32_t i = 1; i < count; ++i) {
        IWcProfile* next = nullptr;
        if (const uint32_t status = store_->GetNextProfile(&next); status || !next) {
            result = status ? status : kWcGeneral;
            Report("ReplaceProfile-GetNextProfile");
            continue;
        }
        const Profile profile(next);
        if (const uint32_t status = store_->DeleteProfile(profile.get())) {
            Report("ReplaceProfile-DeleteProfile", NameOf(*profile).c_str());
            result = status;
        }
    }
    return result;
}

// Replaces the stored profiles by the given records, keeping the first profile throughout. With a
// count of 0 only the clearing takes place, and the first profile stays active.
uint32_t CFncAtheros::WriteProfile(uint32_t count, const BASICPROFILE_INFO* basics, const EAP_INFO* exts) {
    if (count && (!basics || !exts)) return vdlan::kErrBadArgument;
    if (!Ready()) return kErrVendorNoManager;
    // Must be read before the first profile is made active, since that switch can end the
    // connection whose SSID is wanted.
    const std::optional<std::string> connected = ConnectedSsid();
    if (const uint32_t status = MakeFirstActive()) return status;
    // A failed deletion does not prevent the new profiles from being written. The error is kept
    // and returned unless a later failure replaces it.
    uint32_t result = DeleteAllButFirst();
    std::optional<std::string> preferred, fallback;
    for (uint32_t i = 0; i < count; ++i) {
        const BASICPROFILE_INFO& basic = basics[i];
        if (const uint32_t status = Create(basic, exts[i], "ReplaceProfile-CreateProfile")) {
            result = status;
            // Later records are skipped, but a profile already created may still be activated
            // below.
            break;
        }
        // The profile for the network connected at the start is preferred, and the last match
        // wins. Otherwise the first record with manual == 0 is used. If neither exists, the first
        // profile of the store stays active.
        if (connected && ssidOf(basic) == *connected) preferred = nameOf(basic);
        if (!fallback && basic.manual == 0) fallback = nameOf(basic);
    }
    if (const auto& name = preferred ? preferred : fallback)
        if (const uint32_t status = ActivateByName(*name)) result = status;
    return result;
}

// Only creates the profile; the active one is not changed.
uint32_t CFncAtheros::AddProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) {
    if (!basic || !ext) return vdlan::kErrBadArgument;
    if (!Ready()) return kErrVendorNoManager;
    store_->RefreshFromStorage();
    return Create(*basic, *ext, "AddProfile-CreateProfile");
}

uint32_t CFncAtheros::RemoveProfile(const BASICPROFILE_INFO* basic) {
    if (!basic) return vdlan::kErrBadArgument;
    if (!Ready()) return kErrVendorNoManager;
    store_->RefreshFromStorage();
    // Runs before the deletion so that the active profile is switched away from first.
    if (StopAtCurrent(*basic)) return kSuccess;
    const std::string name = nameOf(*basic);
    Text key(*text_, name);
    IWcProfile* found = nullptr;
    const uint32_t status = store_->GetProfileByName(key.get(), &found);
    // This status from the lookup is treated as a profile that is already gone, so the removal
    // succeeds.
    if (status == kWcStorageGeneral) return kSuccess;
    if (status || !found) {
        const std::string operation = "RemoveProfile-GetProfileByName '" + name + "'";
        Report(operation.c_str());
        return status ? status : kWcGeneral;
    }
    const Profile profile(found);
    if (const uint32_t deleted = store_->DeleteProfile(profile.get())) {
        Report("RemoveProfile-DeleteProfile", name.c_str());
        return deleted;
    }
    log_.Info("Delete Profile(%s)", name.c_str());
    return kSuccess;
}

uint32_t CFncAtheros::ChangeConfig(uint32_t type, uint32_t size, const void* data) {
    // Other types, a missing pointer or fewer than 12 bytes are ignored, and the answer is still
    // kSuccess.
    if (type == vdlan::kConfigCcx && data && size >= sizeof(uint32_t[3])) {
        uint32_t words[3];
        // Copied bytewise because the caller's untyped buffer need not be aligned for uint32_t.
        // The options take effect on profiles converted afterwards.
        std::memcpy(words, data, sizeof words);
        ccx_ = {words[0], words[1], words[2]};
    }
    return kSuccess;
}

// Works in two modes. With *count at 0 it returns only the number of PACs and entries may be null;
// otherwise *count is the capacity on entry and the number written on return.
uint32_t CFncAtheros::GetPacList(uint32_t* count, PAC_ENTRY* entries) {
    if (!count || (*count && !entries)) return vdlan::kErrBadArgument;
    if (!Ready()) return kErrVendorNoManager;
    IWcUtilities* utilities = api_->GetUtilities();
    if (!utilities) {
        const uint32_t error = LastError();
        Report("GetPacList-GetUtilities");
        return error;
    }
    IWcPacStore* opened = nullptr;
    if (const uint32_t status = utilities->OpenFastPACStore(&opened); status || !opened) {
        Report("GetPacList-OpenFastPACStore");
        return status ? status : kWcGeneral;
    }
    // Closes the PAC store on each path out of the function.
    const std::unique_ptr<IWcPacStore, void (*)(IWcPacStore*)> pacs(opened, [](IWcPacStore* s) { s->Close(); });
    uint32_t result = kSuccess, available = 0;
    if (const uint32_t status = pacs->GetPACCount(&available)) {
        Report("GetPacList-GetPACCount");
        result = status;
        // A failed count leaves nothing to list, so the caller gets 0 together with the error.
        available = 0;
    }
    if (*count == 0) {
        *count = available;
        return result;
    }
    // With 5 PACs and room for 3, three entries are written.
    const uint32_t limit = std::min(available, *count);
    uint32_t written = 0;
    for (; written < limit; ++written) {
        Text name(*text_);
        // The library enumerates with a first call followed by next calls, so the index only
        // selects which of the two to use.
        if (const uint32_t status = written == 0 ? pacs->GetFirstPACName(name.get())
                                                 : pacs->GetNextPACName(name.get())) {
            // Failing on the first name is an error of the whole call. Failing later ends the list
            // early, and the entries written so far are returned.
            if (written == 0) {
                Report("GetPacList-GetFirstPACName");
                result = status;
            } else {
                Report("GetPacList-GetNextPACName");
            }
            break;
        }
        ParsePacName(name.view(), entries[written]);
    }
    *count = written;
    return result;
}

}  // namespace vdchip02
