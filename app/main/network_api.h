#pragma once
// The library calls of the network model and the error presentation: the network library's
// exports and the common library's store and settings exports that they use, with the same
// arguments and answers. CLibraryNetworkApi calls the libraries; tests put a scripted one in.
#include <cstdint>
#include <memory>

#include "common/profile_records.h"
#include "common/settings.h"
#include "device/records.h"
#include "netmgmt/scan_records.h"

class CProfileSync;

namespace vdmain {

// How long the programs wait for the profile lock before they give up.
inline constexpr uint32_t kProfileLockWait = 10000;

class INetworkApi {
public:
    virtual ~INetworkApi() = default;

    // Network library.
    virtual uint32_t InitializeAdapter(const char* adapter, uint32_t vendor, uint32_t controlMode) = 0;
    virtual uint32_t ReleaseAdapter(const char* adapter, uint32_t vendor) = 0;
    virtual uint32_t GetAdapterInfo(const char* adapter, ADAPTER_DETAIL* detail) = 0;
    virtual uint32_t GetVendorNumber(const char* adapter, uint32_t* vendor) = 0;
    // The list is allocated with malloc; the caller frees it.
    virtual uint32_t ScanNetwork(const char* adapter, uint32_t countOnly, uint32_t* count, NETWORK_ENTRY** list) = 0;
    virtual uint32_t LinkCheck(const char* adapter) = 0;
    virtual uint32_t GetCurrentSsid(char* ssid, uint32_t* adhoc) = 0;  // ssid: 33 bytes
    virtual uint32_t RadioCheck(const char* adapter) = 0;
    virtual uint32_t RadioHwCheck(const char* adapter) = 0;
    virtual uint32_t RadioChange(uint32_t on) = 0;
    virtual uint32_t IsInvalidProfile(uint32_t flags) = 0;
    virtual uint32_t ChangeEnableIpSet(uint32_t on) = 0;
    virtual uint32_t CheckFunction(uint32_t vendorMode) = 0;
    virtual uint32_t SetWzcMode(const char* adapter, uint32_t flag) = 0;
    virtual uint32_t StartWzc(const char* adapter) = 0;

    // Common library.
    virtual uint32_t IsAdministrator() = 0;
    // Waits for the profile lock; false when it was not had in time. UnlockProfiles follows
    // either answer.
    virtual bool LockProfiles(uint32_t milliseconds) = 0;
    virtual void UnlockProfiles() = 0;
    virtual uint32_t GetProfileNum(uint32_t saved, uint32_t kind) = 0;
    virtual uint32_t GetProfileInfo(uint32_t saved, uint32_t kind, uint32_t id, uint32_t position,
                                    BASICPROFILE_INFO* out) = 0;
    virtual uint32_t SetAppliedProfile(uint32_t reactivate, BASICPROFILE_INFO* basic, uint32_t activate) = 0;
    virtual uint32_t GetControlMode(uint32_t* mode) = 0;
    virtual uint32_t SetUserControlMode(uint32_t mode) = 0;
    virtual uint32_t GetProtectInfo(PROTECT_INFO* out) = 0;
    virtual uint32_t SetProtectInfo(const PROTECT_INFO* info) = 0;
    virtual uint32_t SetSwitchMode(uint32_t mode) = 0;  // 1 when the switch tool was started
};

// The libraries themselves. The common library must have been started (VdlanCmnStart).
class CLibraryNetworkApi final : public INetworkApi {
public:
    CLibraryNetworkApi();
    ~CLibraryNetworkApi() override;

    uint32_t InitializeAdapter(const char* adapter, uint32_t vendor, uint32_t controlMode) override;
    uint32_t ReleaseAdapter(const char* adapter, uint32_t vendor) override;
    uint32_t GetAdapterInfo(const char* adapter, ADAPTER_DETAIL* detail) override;
    uint32_t GetVendorNumber(const char* adapter, uint32_t* vendor) override;
    uint32_t ScanNetwork(const char* adapter, uint32_t countOnly, uint32_t* count, NETWORK_ENTRY** list) override;
    uint32_t LinkCheck(const char* adapter) override;
    uint32_t GetCurrentSsid(char* ssid, uint32_t* adhoc) override;
    uint32_t RadioCheck(const char* adapter) override;
    uint32_t RadioHwCheck(const char* adapter) override;
    uint32_t RadioChange(uint32_t on) override;
    uint32_t IsInvalidProfile(uint32_t flags) override;
    uint32_t ChangeEnableIpSet(uint32_t on) override;
    uint32_t CheckFunction(uint32_t vendorMode) override;
    uint32_t SetWzcMode(const char* adapter, uint32_t flag) override;
    uint32_t StartWzc(const char* adapter) override;

    uint32_t IsAdministrator() override;
    bool LockProfiles(uint32_t milliseconds) override;
    void UnlockProfiles() override;
    uint32_t GetProfileNum(uint32_t saved, uint32_t kind) override;
    uint32_t GetProfileInfo(uint32_t saved, uint32_t kind, uint32_t id, uint32_t position,
                            BASICPROFILE_INFO* out) override;
    uint32_t SetAppliedProfile(uint32_t reactivate, BASICPROFILE_INFO* basic, uint32_t activate) override;
    uint32_t GetControlMode(uint32_t* mode) override;
    uint32_t SetUserControlMode(uint32_t mode) override;
    uint32_t GetProtectInfo(PROTECT_INFO* out) override;
    uint32_t SetProtectInfo(const PROTECT_INFO* info) override;
    uint32_t SetSwitchMode(uint32_t mode) override;

private:
    std::unique_ptr<CProfileSync> lock_;  // the profile lock while it is held
};

}  // namespace vdmain
