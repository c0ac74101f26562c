#pragma once
// The library calls of the tray agent: the network library's exports and the common library's
// store and settings exports, with their arguments and answers. CLibraryAgentApi calls the
// libraries; tests put a scripted one in.
//
// The network library keeps one adapter for the whole process. CAdapterCalls is what a child
// and its connection thread call through: every call holds the process-wide gate, and when
// another adapter was used last the child's adapter is initialised again first.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "common/profile_records.h"
#include "common/settings.h"
#include "device/records.h"
#include "netmgmt/scan_records.h"
#include "netmgmt/ven_contract.h"

namespace vdagent {

// The profile lock while it is held; released when it goes.
class IProfileLock {
public:
    virtual ~IProfileLock() = default;
};

class IAgentApi;

// The profile lock for one scope; a wait that timed out leaves held() false and the step goes on.
class CProfileLockScope {
public:
    CProfileLockScope(IAgentApi& libraries, uint32_t milliseconds);
    bool held() const { return held_; }

private:
    bool held_ = false;
    std::unique_ptr<IProfileLock> lock_;
};

class IAgentApi {
public:
    virtual ~IAgentApi() = default;

    // Network library.
    virtual uint32_t InitializeAdapter(const char* adapter, uint32_t vendor, uint32_t controlMode) = 0;
    virtual uint32_t ReleaseAdapter(const char* adapter, uint32_t vendor) = 0;
    virtual uint32_t ScanAdapter(uint32_t* count, ADAPTER_ENTRY* list) = 0;
    virtual uint32_t GetAdapterInfo(const char* adapter, ADAPTER_DETAIL* detail) = 0;
    virtual uint32_t GetVendorNumber(const char* adapter, uint32_t* vendor) = 0;
    // The list is allocated with malloc; the caller frees it.
    virtual uint32_t ScanNetwork(const char* adapter, uint32_t countOnly, uint32_t* count, NETWORK_ENTRY** list) = 0;
    virtual uint32_t StatusCheck(const char* adapter, STATUS_RECORD* status, IP_INFO* ip) = 0;
    virtual uint32_t LinkCheck(const char* adapter) = 0;
    virtual uint32_t GetCurrentSsid(char* ssid, uint32_t* adhoc) = 0;  // ssid: 33 bytes
    virtual uint32_t GetCurrentRate(uint32_t* rate) = 0;
    virtual uint32_t RadioCheck(const char* adapter) = 0;
    virtual uint32_t RadioHwCheck(const char* adapter) = 0;
    virtual uint32_t GetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t* supported,
                                        uint32_t* current) = 0;
    virtual uint32_t SetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t mode, uint32_t flag) = 0;
    virtual uint32_t RadioChange(uint32_t on) = 0;
    virtual uint32_t IsInvalidProfile(uint32_t flags) = 0;
    virtual uint32_t InactiveProfile() = 0;
    virtual uint32_t GetActiveProfileName(char* name) = 0;  // name: 36 bytes
    virtual uint32_t GetIpInfo(const char* adapter, uint32_t withDhcp, IP_INFO* ip) = 0;
    virtual uint32_t SetIpInfo(const char* adapter, const IP_INFO* ip) = 0;
    virtual uint32_t UpdateIp(const char* adapter) = 0;
    virtual uint32_t CheckFunction(uint32_t vendorMode) = 0;
    virtual uint32_t ActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) = 0;
    virtual uint32_t ReActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) = 0;

    // Common library.
    virtual uint32_t IsAdministrator() = 0;
    // Waits for the profile lock; held is false when it was not had in time (the caller goes on).
    virtual std::unique_ptr<IProfileLock> LockProfiles(uint32_t milliseconds, bool& held) = 0;
    virtual uint32_t GetProfileNum(uint32_t saved, uint32_t kind) = 0;
    virtual uint32_t GetProfileInfo(uint32_t saved, uint32_t kind, uint32_t id, uint32_t position,
                                    BASICPROFILE_INFO* out) = 0;
    virtual uint32_t GetProfileEapInfo(uint32_t saved, uint32_t id, EAP_INFO* out) = 0;
    virtual uint32_t GetAppliedProfile(BASICPROFILE_INFO* out) = 0;
    virtual uint32_t SetAppliedProfile(uint32_t reactivate, BASICPROFILE_INFO* basic, uint32_t activate) = 0;
    virtual uint32_t GetControlMode(uint32_t* mode) = 0;
    virtual uint32_t GetProtectInfo(PROTECT_INFO* out) = 0;
    virtual uint32_t GetShowAgent(const char* adapter) = 0;
    virtual uint32_t SetShowAgent(const char* adapter, uint32_t value) = 0;
};

// The libraries themselves. The common library must have been started (VdlanCmnStart).
class CLibraryAgentApi final : public IAgentApi {
public:
    uint32_t InitializeAdapter(const char* adapter, uint32_t vendor, uint32_t controlMode) override;
    uint32_t ReleaseAdapter(const char* adapter, uint32_t vendor) override;
    uint32_t ScanAdapter(uint32_t* count, ADAPTER_ENTRY* list) override;
    uint32_t GetAdapterInfo(const char* adapter, ADAPTER_DETAIL* detail) override;
    uint32_t GetVendorNumber(const char* adapter, uint32_t* vendor) override;
    uint32_t ScanNetwork(const char* adapter, uint32_t countOnly, uint32_t* count, NETWORK_ENTRY** list) override;
    uint32_t StatusCheck(const char* adapter, STATUS_RECORD* status, IP_INFO* ip) override;
    uint32_t LinkCheck(const char* adapter) override;
    uint32_t GetCurrentSsid(char* ssid, uint32_t* adhoc) override;
    uint32_t GetCurrentRate(uint32_t* rate) override;
    uint32_t RadioCheck(const char* adapter) override;
    uint32_t RadioHwCheck(const char* adapter) override;
    uint32_t GetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t* supported, uint32_t* current) override;
    uint32_t SetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t mode, uint32_t flag) override;
    uint32_t RadioChange(uint32_t on) override;
    uint32_t IsInvalidProfile(uint32_t flags) override;
    uint32_t InactiveProfile() override;
    uint32_t GetActiveProfileName(char* name) override;
    uint32_t GetIpInfo(const char* adapter, uint32_t withDhcp, IP_INFO* ip) override;
    uint32_t SetIpInfo(const char* adapter, const IP_INFO* ip) override;
    uint32_t UpdateIp(const char* adapter) override;
    uint32_t CheckFunction(uint32_t vendorMode) override;
    uint32_t ActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) override;
    uint32_t ReActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) override;

    uint32_t IsAdministrator() override;
    std::unique_ptr<IProfileLock> LockProfiles(uint32_t milliseconds, bool& held) override;
    uint32_t GetProfileNum(uint32_t saved, uint32_t kind) override;
    uint32_t GetProfileInfo(uint32_t saved, uint32_t kind, uint32_t id, uint32_t position,
                            BASICPROFILE_INFO* out) override;
    uint32_t GetProfileEapInfo(uint32_t saved, uint32_t id, EAP_INFO* out) override;
    uint32_t GetAppliedProfile(BASICPROFILE_INFO* out) override;
    uint32_t SetAppliedProfile(uint32_t reactivate, BASICPROFILE_INFO* basic, uint32_t activate) override;
    uint32_t GetControlMode(uint32_t* mode) override;
    uint32_t GetProtectInfo(PROTECT_INFO* out) override;
    uint32_t GetShowAgent(const char* adapter) override;
    uint32_t SetShowAgent(const char* adapter, uint32_t value) override;
};

// The one adapter state of the network library, shared by every child of the process.
class CLibraryGate {
public:
    std::recursive_mutex lock;
    std::string current;  // the adapter initialised last; empty: none
};

// A child's door to the libraries: each call under the gate, its adapter selected first.
class CAdapterCalls final : public IAgentApi {
public:
    CAdapterCalls(IAgentApi& inner, CLibraryGate& gate) : inner_(inner), gate_(gate) {}
    // The adapter that the calls select, with its vendor and control mode.
    void bind(std::string adapter, uint32_t vendor, uint32_t controlMode);

    uint32_t InitializeAdapter(const char* adapter, uint32_t vendor, uint32_t controlMode) override;
    uint32_t ReleaseAdapter(const char* adapter, uint32_t vendor) override;
    uint32_t ScanAdapter(uint32_t* count, ADAPTER_ENTRY* list) override;
    uint32_t GetAdapterInfo(const char* adapter, ADAPTER_DETAIL* detail) override;
    uint32_t GetVendorNumber(const char* adapter, uint32_t* vendor) override;
    uint32_t ScanNetwork(const char* adapter, uint32_t countOnly, uint32_t* count, NETWORK_ENTRY** list) override;
    uint32_t StatusCheck(const char* adapter, STATUS_RECORD* status, IP_INFO* ip) override;
    uint32_t LinkCheck(const char* adapter) override;
    uint32_t GetCurrentSsid(char* ssid, uint32_t* adhoc) override;
    uint32_t GetCurrentRate(uint32_t* rate) override;
    uint32_t RadioCheck(const char* adapter) override;
    uint32_t RadioHwCheck(const char* adapter) override;
    uint32_t GetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t* supported, uint32_t* current) override;
    uint32_t SetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t mode, uint32_t flag) override;
    uint32_t RadioChange(uint32_t on) override;
    uint32_t IsInvalidProfile(uint32_t flags) override;
    uint32_t InactiveProfile() override;
    uint32_t GetActiveProfileName(char* name) override;
    uint32_t GetIpInfo(const char* adapter, uint32_t withDhcp, IP_INFO* ip) override;
    uint32_t SetIpInfo(const char* adapter, const IP_INFO* ip) override;
    uint32_t UpdateIp(const char* adapter) override;
    uint32_t CheckFunction(uint32_t vendorMode) override;
    uint32_t ActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) override;
    uint32_t ReActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) override;

    uint32_t IsAdministrator() override;
    std::unique_ptr<IProfileLock> LockProfiles(uint32_t milliseconds, bool& held) override;
    uint32_t GetProfileNum(uint32_t saved, uint32_t kind) override;
    uint32_t GetProfileInfo(uint32_t saved, uint32_t kind, uint32_t id, uint32_t position,
                            BASICPROFILE_INFO* out) override;
    uint32_t GetProfileEapInfo(uint32_t saved, uint32_t id, EAP_INFO* out) override;
    uint32_t GetAppliedProfile(BASICPROFILE_INFO* out) override;
    uint32_t SetAppliedProfile(uint32_t reactivate, BASICPROFILE_INFO* basic, uint32_t activate) override;
    uint32_t GetControlMode(uint32_t* mode) override;
    uint32_t GetProtectInfo(PROTECT_INFO* out) override;
    uint32_t GetShowAgent(const char* adapter) override;
    uint32_t SetShowAgent(const char* adapter, uint32_t value) override;

private:
    // Holds the gate and selects the bound adapter when another one was used last.
    std::unique_lock<std::recursive_mutex> select();

    IAgentApi& inner_;
    CLibraryGate& gate_;
    std::string adapter_;
    uint32_t vendor_ = 0, controlMode_ = 0;
    bool bound_ = false;
};

}  // namespace vdagent
