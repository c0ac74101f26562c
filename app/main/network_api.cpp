/*
 * Passes calls of the network interface straight to the free functions of the same names in the
 * network and common libraries. Arguments and status codes go through unchanged, so a caller deals
 * with the libraries' own answers. The one piece of state is the profile lock: LockProfiles()
 * creates it, UnlockProfiles() destroys it, and profile reads are meant to happen between the two.
 */
#include "app/main/network_api.h"

#include "common/vdlancmn.h"
#include "netmgmt/vdlannet.h"

namespace vdmain {

// Constructor and destructor are defined here because the header only forward-declares
// CProfileSync, and unique_ptr needs the complete type to delete it.
CLibraryNetworkApi::CLibraryNetworkApi() = default;
CLibraryNetworkApi::~CLibraryNetworkApi() = default;

uint32_t CLibraryNetworkApi::InitializeAdapter(const char* adapter, uint32_t vendor, uint32_t controlMode) {
    // The leading :: matters in these forwarders: without it the name would resolve to the member
    // itself and the call would recurse without end.
    return ::InitializeAdapter(adapter, vendor, controlMode);
}
uint32_t CLibraryNetworkApi::ReleaseAdapter(const char* adapter, uint32_t vendor) {
    return ::ReleaseAdapter(adapter, vendor);
}
uint32_t CLibraryNetworkApi::GetAdapterInfo(const char* adapter, ADAPTER_DETAIL* detail) {
    return ::GetAdapterInfo(adapter, detail);
}
uint32_t CLibraryNetworkApi::GetVendorNumber(const char* adapter, uint32_t* vendor) {
    return ::GetVendorNumber(adapter, vendor);
}
uint32_t CLibraryNetworkApi::ScanNetwork(const char* adapter, uint32_t countOnly, uint32_t* count,
                                         NETWORK_ENTRY** list) {
    return ::ScanNetwork(adapter, countOnly, count, list);
}
uint32_t CLibraryNetworkApi::LinkCheck(const char* adapter) { return ::LinkCheck(adapter); }
uint32_t CLibraryNetworkApi::GetCurrentSsid(char* ssid, uint32_t* adhoc) { return ::GetCurrentSsid(ssid, adhoc); }
uint32_t CLibraryNetworkApi::RadioCheck(const char* adapter) { return ::RadioCheck(adapter); }
uint32_t CLibraryNetworkApi::RadioHwCheck(const char* adapter) { return ::RadioHwCheck(adapter); }
uint32_t CLibraryNetworkApi::RadioChange(uint32_t on) { return ::RadioChange(on); }
uint32_t CLibraryNetworkApi::IsInvalidProfile(uint32_t flags) { return ::IsInvalidProfile(flags); }
uint32_t CLibraryNetworkApi::ChangeEnableIpSet(uint32_t on) { return ::ChangeEnableIpSet(on); }
uint32_t CLibraryNetworkApi::CheckFunction(uint32_t vendorMode) { return ::CheckFunction(vendorMode); }
uint32_t CLibraryNetworkApi::SetWzcMode(const char* adapter, uint32_t flag) { return ::SetWzcMode(adapter, flag); }
uint32_t CLibraryNetworkApi::StartWzc(const char* adapter) { return ::StartWzc(adapter); }

uint32_t CLibraryNetworkApi::IsAdministrator() { return ::IsAdministrator(); }
// Only an answer of 1 from Lock() counts as success. The lock object stays in lock_ after a failed
// wait too, which is why UnlockProfiles() has to follow either way.
bool CLibraryNetworkApi::LockProfiles(uint32_t milliseconds) {
    lock_ = std::make_unique<CProfileSync>();
    return lock_->Lock(milliseconds) == 1;
}
// Destroying the object ends the lock; with no object present this does nothing.
void CLibraryNetworkApi::UnlockProfiles() { lock_.reset(); }
uint32_t CLibraryNetworkApi::GetProfileNum(uint32_t saved, uint32_t kind) { return ::GetProfileNum(saved, kind); }
uint32_t CLibraryNetworkApi::GetProfileInfo(uint32_t saved, uint32_t kind, uint32_t id, uint32_t position,
                                            BASICPROFILE_INFO* out) {
    return ::GetProfileInfo(saved, kind, id, position, out);
}
uint32_t CLibraryNetworkApi::SetAppliedProfile(uint32_t reactivate, BASICPROFILE_INFO* basic, uint32_t activate) {
    return ::SetAppliedProfile(reactivate, basic, activate);
}
uint32_t CLibraryNetworkApi::GetControlMode(uint32_t* mode) { return ::GetControlMode(mode); }
uint32_t CLibraryNetworkApi::SetUserControlMode(uint32_t mode) { return ::SetUserControlMode(mode); }
uint32_t CLibraryNetworkApi::GetProtectInfo(PROTECT_INFO* out) { return ::GetProtectInfo(out); }
uint32_t CLibraryNetworkApi::SetProtectInfo(const PROTECT_INFO* info) { return ::SetProtectInfo(info); }
uint32_t CLibraryNetworkApi::SetSwitchMode(uint32_t mode) { return ::SetSwitchMode(mode); }

}  // namespace vdmain
