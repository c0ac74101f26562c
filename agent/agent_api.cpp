/*
 * Puts the exports of the network and common libraries behind IAgentApi in two layers.
 * CLibraryAgentApi forwards to the global functions of the same names, apart from LockProfiles,
 * which builds a lock object. CAdapterCalls wraps another IAgentApi and decides which calls need
 * the shared CLibraryGate: those that depend on the bound adapter go through select(), which takes
 * the gate and initialises that adapter again if a different one is current. InitializeAdapter and
 * ReleaseAdapter keep the gate's current name up to date, so select() changes nothing until bind()
 * has been called and some adapter has been initialised.
 */
#include "agent/agent_api.h"

#include "common/vdlancmn.h"
#include "netmgmt/vdlannet.h"

namespace vdagent {

namespace {

// Owns the CProfileSync, so the lock lives exactly as long as the caller keeps the pointer it got
// from LockProfiles.
class CHeldProfileLock final : public IProfileLock {
public:
    // Only an answer of 1 counts as held. The object is built after any other answer too, so the
    // caller gets a non-null pointer either way and must read held to tell the cases apart.
    explicit CHeldProfileLock(uint32_t milliseconds, bool& held) { held = sync_.Lock(milliseconds) == 1; }

private:
    CProfileSync sync_;
};

}  // namespace

// held_ is declared before lock_, so its false initialiser runs before LockProfiles writes the
// answer through the reference. With the two members swapped, the initialiser would come last and
// wipe out a true answer.
CProfileLockScope::CProfileLockScope(IAgentApi& libraries, uint32_t milliseconds)
    : lock_(libraries.LockProfiles(milliseconds, held_)) {}

// The leading :: is essential in this and the similar forwards: inside the class the plain name
// finds the member first, and the method would call itself without end.
uint32_t CLibraryAgentApi::InitializeAdapter(const char* adapter, uint32_t vendor, uint32_t controlMode) {
    return ::InitializeAdapter(adapter, vendor, controlMode);
}
uint32_t CLibraryAgentApi::ReleaseAdapter(const char* adapter, uint32_t vendor) {
    return ::ReleaseAdapter(adapter, vendor);
}
uint32_t CLibraryAgentApi::ScanAdapter(uint32_t* count, ADAPTER_ENTRY* list) { return ::ScanAdapter(count, list); }
uint32_t CLibraryAgentApi::GetAdapterInfo(const char* adapter, ADAPTER_DETAIL* detail) {
    return ::GetAdapterInfo(adapter, detail);
}
uint32_t CLibraryAgentApi::GetVendorNumber(const char* adapter, uint32_t* vendor) {
    return ::GetVendorNumber(adapter, vendor);
}
uint32_t CLibraryAgentApi::ScanNetwork(const char* adapter, uint32_t countOnly, uint32_t* count, NETWORK_ENTRY** list) {
    return ::ScanNetwork(adapter, countOnly, count, list);
}
uint32_t CLibraryAgentApi::StatusCheck(const char* adapter, STATUS_RECORD* status, IP_INFO* ip) {
    return ::StatusCheck(adapter, status, ip);
}
uint32_t CLibraryAgentApi::LinkCheck(const char* adapter) { return ::LinkCheck(adapter); }
uint32_t CLibraryAgentApi::GetCurrentSsid(char* ssid, uint32_t* adhoc) { return ::GetCurrentSsid(ssid, adhoc); }
uint32_t CLibraryAgentApi::GetCurrentRate(uint32_t* rate) { return ::GetCurrentRate(rate); }
uint32_t CLibraryAgentApi::RadioCheck(const char* adapter) { return ::RadioCheck(adapter); }
uint32_t CLibraryAgentApi::RadioHwCheck(const char* adapter) { return ::RadioHwCheck(adapter); }
uint32_t CLibraryAgentApi::GetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t* supported,
                                              uint32_t* current) {
    return ::GetVendorRadioMode(adapter, vendor, supported, current);
}
uint32_t CLibraryAgentApi::SetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t mode, uint32_t flag) {
    return ::SetVendorRadioMode(adapter, vendor, mode, flag);
}
uint32_t CLibraryAgentApi::RadioChange(uint32_t on) { return ::RadioChange(on); }
uint32_t CLibraryAgentApi::IsInvalidProfile(uint32_t flags) { return ::IsInvalidProfile(flags); }
// The export takes a pointer that the interface does not offer; null is passed every time.
uint32_t CLibraryAgentApi::InactiveProfile() { return ::InactiveProfile(nullptr); }
uint32_t CLibraryAgentApi::GetActiveProfileName(char* name) { return ::GetActiveProfileName(name); }
uint32_t CLibraryAgentApi::GetIpInfo(const char* adapter, uint32_t withDhcp, IP_INFO* ip) {
    return ::GetIpInfo(adapter, withDhcp, ip);
}
uint32_t CLibraryAgentApi::SetIpInfo(const char* adapter, const IP_INFO* ip) { return ::SetIpInfo(adapter, ip); }
uint32_t CLibraryAgentApi::UpdateIp(const char* adapter) { return ::UpdateIp(adapter); }
uint32_t CLibraryAgentApi::CheckFunction(uint32_t vendorMode) { return ::CheckFunction(vendorMode); }
uint32_t CLibraryAgentApi::ActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) {
    return ::ActiveProfile(basic, ext);
}
uint32_t CLibraryAgentApi::ReActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) {
    return ::ReActiveProfile(basic, ext);
}

uint32_t CLibraryAgentApi::IsAdministrator() { return ::IsAdministrator(); }
std::unique_ptr<IProfileLock> CLibraryAgentApi::LockProfiles(uint32_t milliseconds, bool& held) {
    return std::make_unique<CHeldProfileLock>(milliseconds, held);
}
uint32_t CLibraryAgentApi::GetProfileNum(uint32_t saved, uint32_t kind) { return ::GetProfileNum(saved, kind); }
uint32_t CLibraryAgentApi::GetProfileInfo(uint32_t saved, uint32_t kind, uint32_t id, uint32_t position,
                                          BASICPROFILE_INFO* out) {
    return ::GetProfileInfo(saved, kind, id, position, out);
}
uint32_t CLibraryAgentApi::GetProfileEapInfo(uint32_t saved, uint32_t id, EAP_INFO* out) {
    return ::GetProfileEapInfo(saved, id, out);
}
uint32_t CLibraryAgentApi::GetAppliedProfile(BASICPROFILE_INFO* out) { return ::GetAppliedProfile(out); }
uint32_t CLibraryAgentApi::SetAppliedProfile(uint32_t reactivate, BASICPROFILE_INFO* basic, uint32_t activate) {
    return ::SetAppliedProfile(reactivate, basic, activate);
}
uint32_t CLibraryAgentApi::GetControlMode(uint32_t* mode) { return ::GetControlMode(mode); }
uint32_t CLibraryAgentApi::GetProtectInfo(PROTECT_INFO* out) { return ::GetProtectInfo(out); }
uint32_t CLibraryAgentApi::GetShowAgent(const char* adapter) { return ::GetShowAgent(adapter); }
uint32_t CLibraryAgentApi::SetShowAgent(const char* adapter, uint32_t value) { return ::SetShowAgent(adapter, value); }

// CAdapterCalls: the network library's calls select the adapter; the store's only pass through.

void CAdapterCalls::bind(std::string adapter, uint32_t vendor, uint32_t controlMode) {
    // Only stores what select() will use later and initialises nothing itself. The members are
    // written without the gate, so bind before another thread starts calling through this object.
    adapter_ = std::move(adapter);
    vendor_ = vendor;
    controlMode_ = controlMode;
    bound_ = true;
}

// Returns the gate still locked. The caller must keep the result in a named local until its
// library call is done; dropping it would let another child switch the adapter between the
// selection and the call.
std::unique_lock<std::recursive_mutex> CAdapterCalls::select() {
    std::unique_lock held(gate_.lock);
    // Example: this child is bound to A and the gate says B. A is initialised again and becomes
    // current, so A's next call finds its own name and skips the step. An empty current name means
    // that no adapter is initialised, and then selecting does not bring a released one back.
    if (bound_ && !gate_.current.empty() && gate_.current != adapter_ &&
        inner_.InitializeAdapter(adapter_.c_str(), vendor_, controlMode_) == 0)
        gate_.current = adapter_;
    // A failed initialisation leaves the old name in place, so the next call through select()
    // tries again.
    return held;
}

// Calls the wrapped object directly instead of through select(), because selecting the bound
// adapter first would be wasted work when this call picks the adapter itself.
uint32_t CAdapterCalls::InitializeAdapter(const char* adapter, uint32_t vendor, uint32_t controlMode) {
    std::lock_guard held(gate_.lock);
    const uint32_t status = inner_.InitializeAdapter(adapter, vendor, controlMode);
    // Recorded only on success; after a failure the gate still names the adapter that was
    // initialised before.
    if (status == 0) gate_.current = adapter;
    return status;
}
uint32_t CAdapterCalls::ReleaseAdapter(const char* adapter, uint32_t vendor) {
    std::lock_guard held(gate_.lock);
    const uint32_t status = inner_.ReleaseAdapter(adapter, vendor);
    // Cleared whatever the status was, but only if the released adapter is the current one.
    // Releasing A while B is current leaves B selected.
    if (gate_.current == adapter) gate_.current.clear();
    return status;
}
// Takes the gate without selecting, since listing the adapters does not depend on which one is
// bound.
uint32_t CAdapterCalls::ScanAdapter(uint32_t* count, ADAPTER_ENTRY* list) {
    std::lock_guard held(gate_.lock);
    return inner_.ScanAdapter(count, list);
}
// The pattern of the calls below: held is destroyed after the return value has been computed, so
// the selection stays valid for the whole library call.
uint32_t CAdapterCalls::GetAdapterInfo(const char* adapter, ADAPTER_DETAIL* detail) {
    const auto held = select();
    return inner_.GetAdapterInfo(adapter, detail);
}
// Gate only, like ScanAdapter: the adapter is given by name, and this works before bind() has
// supplied a vendor.
uint32_t CAdapterCalls::GetVendorNumber(const char* adapter, uint32_t* vendor) {
    std::lock_guard held(gate_.lock);
    return inner_.GetVendorNumber(adapter, vendor);
}
uint32_t CAdapterCalls::ScanNetwork(const char* adapter, uint32_t countOnly, uint32_t* count, NETWORK_ENTRY** list) {
    const auto held = select();
    return inner_.ScanNetwork(adapter, countOnly, count, list);
}
uint32_t CAdapterCalls::StatusCheck(const char* adapter, STATUS_RECORD* status, IP_INFO* ip) {
    const auto held = select();
    return inner_.StatusCheck(adapter, status, ip);
}
uint32_t CAdapterCalls::LinkCheck(const char* adapter) {
    const auto held = select();
    return inner_.LinkCheck(adapter);
}
// No adapter name is passed here, so the selection alone decides whose network is reported. The
// same holds for the other calls without an adapter argument, such as GetCurrentRate and
// RadioChange.
uint32_t CAdapterCalls::GetCurrentSsid(char* ssid, uint32_t* adhoc) {
    const auto held = select();
    return inner_.GetCurrentSsid(ssid, adhoc);
}
uint32_t CAdapterCalls::GetCurrentRate(uint32_t* rate) {
    const auto held = select();
    return inner_.GetCurrentRate(rate);
}
uint32_t CAdapterCalls::RadioCheck(const char* adapter) {
    const auto held = select();
    return inner_.RadioCheck(adapter);
}
uint32_t CAdapterCalls::RadioHwCheck(const char* adapter) {
    const auto held = select();
    return inner_.RadioHwCheck(adapter);
}
uint32_t CAdapterCalls::GetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t* supported,
                                           uint32_t* current) {
    const auto held = select();
    return inner_.GetVendorRadioMode(adapter, vendor, supported, current);
}
uint32_t CAdapterCalls::SetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t mode, uint32_t flag) {
    const auto held = select();
    return inner_.SetVendorRadioMode(adapter, vendor, mode, flag);
}
uint32_t CAdapterCalls::RadioChange(uint32_t on) {
    const auto held = select();
    return inner_.RadioChange(on);
}
uint32_t CAdapterCalls::IsInvalidProfile(uint32_t flags) {
    const auto held = select();
    return inner_.IsInvalidProfile(flags);
}
uint32_t CAdapterCalls::InactiveProfile() {
    const auto held = select();
    return inner_.InactiveProfile();
}
uint32_t CAdapterCalls::GetActiveProfileName(char* name) {
    const auto held = select();
    return inner_.GetActiveProfileName(name);
}
uint32_t CAdapterCalls::GetIpInfo(const char* adapter, uint32_t withDhcp, IP_INFO* ip) {
    const auto held = select();
    return inner_.GetIpInfo(adapter, withDhcp, ip);
}
uint32_t CAdapterCalls::SetIpInfo(const char* adapter, const IP_INFO* ip) {
    const auto held = select();
    return inner_.SetIpInfo(adapter, ip);
}
uint32_t CAdapterCalls::UpdateIp(const char* adapter) {
    const auto held = select();
    return inner_.UpdateIp(adapter);
}
uint32_t CAdapterCalls::CheckFunction(uint32_t vendorMode) {
    const auto held = select();
    return inner_.CheckFunction(vendorMode);
}
// The gate stays held for the whole activation, so calls of other children that need it wait until
// the library returns.
uint32_t CAdapterCalls::ActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) {
    const auto held = select();
    return inner_.ActiveProfile(basic, ext);
}
uint32_t CAdapterCalls::ReActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) {
    const auto held = select();
    return inner_.ReActiveProfile(basic, ext);
}

uint32_t CAdapterCalls::IsAdministrator() { return inner_.IsAdministrator(); }
// Kept outside the gate on purpose of order: waiting here for up to the given milliseconds does
// not by itself block the other children's library calls.
std::unique_ptr<IProfileLock> CAdapterCalls::LockProfiles(uint32_t milliseconds, bool& held) {
    return inner_.LockProfiles(milliseconds, held);
}
// The store reads do not touch the network library's adapter state, so they need neither the gate
// nor a selection.
uint32_t CAdapterCalls::GetProfileNum(uint32_t saved, uint32_t kind) { return inner_.GetProfileNum(saved, kind); }
uint32_t CAdapterCalls::GetProfileInfo(uint32_t saved, uint32_t kind, uint32_t id, uint32_t position,
                                       BASICPROFILE_INFO* out) {
    return inner_.GetProfileInfo(saved, kind, id, position, out);
}
uint32_t CAdapterCalls::GetProfileEapInfo(uint32_t saved, uint32_t id, EAP_INFO* out) {
    return inner_.GetProfileEapInfo(saved, id, out);
}
uint32_t CAdapterCalls::GetAppliedProfile(BASICPROFILE_INFO* out) { return inner_.GetAppliedProfile(out); }
uint32_t CAdapterCalls::SetAppliedProfile(uint32_t reactivate, BASICPROFILE_INFO* basic, uint32_t activate) {
    const auto held = select();  // activate 1 goes to the back-end
    return inner_.SetAppliedProfile(reactivate, basic, activate);
}
// Settings calls, passed straight on for the same reason as the store reads.
uint32_t CAdapterCalls::GetControlMode(uint32_t* mode) { return inner_.GetControlMode(mode); }
uint32_t CAdapterCalls::GetProtectInfo(PROTECT_INFO* out) { return inner_.GetProtectInfo(out); }
uint32_t CAdapterCalls::GetShowAgent(const char* adapter) { return inner_.GetShowAgent(adapter); }
uint32_t CAdapterCalls::SetShowAgent(const char* adapter, uint32_t value) {
    return inner_.SetShowAgent(adapter, value);
}

}  // namespace vdagent
