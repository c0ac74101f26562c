#pragma once
// The vendor extras object: what the back-end contract does not cover and differs by chip
// (radio, bands, the hardware switch, Intel's signal, the 5 GHz answer). One per process,
// chosen by the adapter's vendor: CIntelHelper (1), CAtherosHelper (2), CServiceHelper (any
// other, and the base of the two).
//
// Libraries: the service library is vdchip00 (its Svc exports), the vendor library vdchip01
// or vdchip02. An object unloads on destruction exactly the libraries it loaded itself; a
// library it was given stays the table's, and the object is destroyed with or before the
// table it took it from whenever it still calls into it.
#include <cstdint>
#include <functional>
#include <memory>

#include "common/status_codes.h"
#include "netmgmt/adapter_device.h"
#include "netmgmt/connection_details.h"
#include "netmgmt/ven_contract.h"
#include "platform/module/module.h"

namespace vdlan {

// The radio and band bit sets.
enum RadioMode : uint32_t { kMode11a = 0x001, kMode11b = 0x010, kMode11g = 0x100, kModeChoice = 0x1000 };

class CServiceHelper {
public:

    CServiceHelper() = default;
    virtual ~CServiceHelper() = default;
    CServiceHelper(const CServiceHelper&) = delete;
    CServiceHelper& operator=(const CServiceHelper&) = delete;

    [[nodiscard]] virtual uint32_t BindExtras(uint32_t controlMode);
    virtual void Init(const char* adapter, uint32_t controlMode);
    [[nodiscard]] virtual uint32_t GetRadioMode(uint32_t* supported, uint32_t* current);
    [[nodiscard]] virtual uint32_t GetSupportedModes(uint32_t* supported);
    [[nodiscard]] virtual uint32_t GetRadioStatus(uint32_t* on);
    [[nodiscard]] virtual uint32_t SetRadioMode(uint32_t mode, uint32_t flag);
    [[nodiscard]] virtual uint32_t GetRadioHwStatus(uint32_t* on, uint32_t flag);
    [[nodiscard]] virtual uint32_t RadioChange(uint32_t on);
    // The vendor library: loads the class's own back-end file, or takes the table's.
    [[nodiscard]] virtual uint32_t LoadBackend();
    virtual void SetBackend(const platform::Module* module);
    [[nodiscard]] virtual uint32_t Get5gSupport(uint32_t* answer);
    // OID_802_11_ENCRYPTION_STATUS of an open device.
    [[nodiscard]] virtual uint32_t GetEncryptionStatus(const AdapterDevice& device, uint32_t* out);
    // The signal where the chip's library gives it (Intel); others read the RSSI OID.
    [[nodiscard]] virtual uint32_t GetSignal(int32_t* rssi);
    // The connection for the status dialog. kErrDeviceOpen without a device, kErrNotLinked
    // without a link (only the fields read before that test are filled).
    [[nodiscard]] virtual uint32_t GetConnectionDetails(CONNECTION_DETAILS* details);
    [[nodiscard]] virtual uint32_t GetRates(const AdapterDevice& device, CONNECTION_DETAILS* details);
    [[nodiscard]] virtual uint32_t GetTxPowerLevels(const AdapterDevice& device, CONNECTION_DETAILS* details);
    [[nodiscard]] virtual uint32_t GetAuthMode(const AdapterDevice& device, CONNECTION_DETAILS* details);

    // A value of the adapter's driver key, found by its NetCfgInstanceId.
    [[nodiscard]] uint32_t GetAdapterParam(const char* name, uint32_t* size, void* buffer) const;
    [[nodiscard]] uint32_t SetAdapterParam(const char* name, uint32_t type, uint32_t size, const void* data) const;

    // The Atheros back-end's profile extras; kErrNoAdapter where they are not bound.
    [[nodiscard]] virtual uint32_t ActiveDefaultProfile() { return kErrNoAdapter; }
    [[nodiscard]] virtual uint32_t GetActiveProfileName(char*) { return kErrNoAdapter; }

    // The service library: loaded and owned, or the table's.
    [[nodiscard]] uint32_t LoadServiceModule();
    void SetServiceModule(const platform::Module* module) { service_ = module; }
    const platform::Module* ServiceModule() const { return service_; }

protected:
    // The part of the details that every chip answers from the device alike.
    [[nodiscard]] uint32_t ReadLinkDetails(const AdapterDevice& device, CONNECTION_DETAILS* details);
    // Sends a driver parameter through the service library: its status, kErrNoAdapter when
    // the entry cannot be bound.
    [[nodiscard]] uint32_t SendParam(uint32_t word1, uint32_t word2, const char* name, uint32_t type, const void* value,
                                     uint32_t length);

    char adapter_[40] = {};
    uint32_t controlMode_ = 0;

private:
    decltype(&SvcParamAdapter) svcParamAdapter_ = nullptr;
    decltype(&SvcEnableAdapter) svcEnableAdapter_ = nullptr;
    const platform::Module* service_ = nullptr;
    platform::Module ownedService_;
};

class CVendorHelper : public CServiceHelper {
public:
    [[nodiscard]] uint32_t LoadBackend() override;
    void SetBackend(const platform::Module* module) override { vendor_ = module; }

protected:
    explicit CVendorHelper(const char* file) : file_(file) {}
    const platform::Module* vendor_ = nullptr;

private:
    const char* file_;
    platform::Module ownedVendor_;
};

class CIntelHelper final : public CVendorHelper {
public:
    CIntelHelper() : CVendorHelper("vdchip01.dll") {}
    [[nodiscard]] uint32_t BindExtras(uint32_t controlMode) override;
    [[nodiscard]] uint32_t GetRadioMode(uint32_t* supported, uint32_t* current) override;
    [[nodiscard]] uint32_t GetSupportedModes(uint32_t* supported) override;
    [[nodiscard]] uint32_t GetRadioStatus(uint32_t* on) override;
    [[nodiscard]] uint32_t SetRadioMode(uint32_t mode, uint32_t flag) override;
    [[nodiscard]] uint32_t GetRadioHwStatus(uint32_t* on, uint32_t flag) override;
    [[nodiscard]] uint32_t RadioChange(uint32_t on) override;
    [[nodiscard]] uint32_t Get5gSupport(uint32_t* answer) override;
    [[nodiscard]] uint32_t GetEncryptionStatus(const AdapterDevice& device, uint32_t* out) override;
    [[nodiscard]] uint32_t GetSignal(int32_t* rssi) override;
    [[nodiscard]] uint32_t GetConnectionDetails(CONNECTION_DETAILS* details) override;

private:
    struct Entries {
        decltype(&IntelFuncInitialize) funcInitialize;
        decltype(&IntelGetRadioStatus) getRadioStatus;
        decltype(&IntelGetRadioHwStatus) getRadioHwStatus;
        decltype(&IntelChangeRf) changeRf;
        decltype(&IntelGetDetailInfo) getDetailInfo;
        decltype(&IntelSetRadioBand) setRadioBand;
        decltype(&IntelGetRadioBand) getRadioBand;
        decltype(&IntelGetAssociate) getAssociate;
        decltype(&IntelAddExcludeList) addExcludeList;
        decltype(&IntelGet5gSupport) get5gSupport;
        decltype(&IntelGetSignalParam) getSignalParam;
        decltype(&IntelGetAPI) getApi;
    };
    Entries entries_{};
    bool initialized_ = false;
    uint32_t api_ = 0;
};

// The Atheros object answers from the driver's private OIDs and the driver key's wModeSelect,
// and changes the radio and the bands through the service back-end.
class CAtherosHelper final : public CVendorHelper {
public:
    CAtherosHelper() : CVendorHelper("vdchip02.dll") {}
    [[nodiscard]] uint32_t BindExtras(uint32_t controlMode) override;
    [[nodiscard]] uint32_t GetRadioMode(uint32_t* supported, uint32_t* current) override;
    [[nodiscard]] uint32_t GetSupportedModes(uint32_t* supported) override;
    [[nodiscard]] uint32_t GetRadioStatus(uint32_t* on) override;
    [[nodiscard]] uint32_t SetRadioMode(uint32_t mode, uint32_t flag) override;
    [[nodiscard]] uint32_t GetRadioHwStatus(uint32_t* on, uint32_t flag) override;
    [[nodiscard]] uint32_t RadioChange(uint32_t on) override;
    [[nodiscard]] uint32_t Get5gSupport(uint32_t* answer) override;
    [[nodiscard]] uint32_t GetConnectionDetails(CONNECTION_DETAILS* details) override;
    [[nodiscard]] uint32_t GetRates(const AdapterDevice& device, CONNECTION_DETAILS* details) override;
    [[nodiscard]] uint32_t GetTxPowerLevels(const AdapterDevice& device, CONNECTION_DETAILS* details) override;
    [[nodiscard]] uint32_t ActiveDefaultProfile() override;
    [[nodiscard]] uint32_t GetActiveProfileName(char* name) override;

private:
    // wModeSelect of the driver key: its error, value the fallback when it cannot be read.
    [[nodiscard]] uint32_t ReadModeSelect(uint32_t& value) const;
    decltype(&AtherosGetDetailInfo) getDetailInfo_ = nullptr;
    decltype(&AtherosGetActiveProfileName) getActiveProfileName_ = nullptr;
    decltype(&AtherosActiveDefaultProfile) activeDefaultProfile_ = nullptr;
};

// One query of the adapter's driver, answered as CNdisDevice::QueryOid answers.
using OidQuery = std::function<uint32_t(uint32_t oid, void* buffer, uint32_t* length)>;
// The service object's rates: the supported rates when the count is 0 on entry (their
// query's error at once), then the link speed (-1 and its query's error when it fails).
[[nodiscard]] uint32_t ReadServiceRates(const OidQuery& query, CONNECTION_DETAILS* details);

// The object for a vendor number.
std::unique_ptr<CServiceHelper> makeVendorExtras(uint32_t vendor);

}  // namespace vdlan
