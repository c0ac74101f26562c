#pragma once
// What the network list, the status view and the status dialogs ask of the rest of the program:
// the network library's status and scan calls (IListApi, filled by the libraries or a script),
// and the commands that the connection manager and the frame carry out (IListCommands).
#include <cstdint>

#include "common/profile_records.h"
#include "device/records.h"
#include "netmgmt/connection_details.h"
#include "netmgmt/scan_records.h"
#include "netmgmt/ven_contract.h"

namespace vdmain {

class IListApi {
public:
    virtual ~IListApi() = default;
    virtual uint32_t StatusCheck(const char* adapter, STATUS_RECORD* status, IP_INFO* ip) = 0;
    virtual uint32_t SignalCheck(const char* adapter, int32_t* rssi) = 0;
    virtual uint32_t GetAdapterInfo(const char* adapter, ADAPTER_DETAIL* detail) = 0;
    virtual uint32_t GetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t* supported,
                                        uint32_t* current) = 0;
    virtual uint32_t GetAppliedProfile(BASICPROFILE_INFO* out) = 0;
    virtual uint32_t GetConnectionDetails(CONNECTION_DETAILS* details) = 0;
    virtual uint32_t GetProfileEapInfo(uint32_t saved, uint32_t id, EAP_INFO* out) = 0;
    // The list is allocated with malloc; the caller frees it.
    virtual uint32_t ScanTargetNetwork(const char* adapter, const char* ssid, uint32_t flag, uint32_t* count,
                                       NETWORK_ENTRY** list) = 0;
};

// The libraries themselves.
class CLibraryListApi final : public IListApi {
public:
    uint32_t StatusCheck(const char* adapter, STATUS_RECORD* status, IP_INFO* ip) override;
    uint32_t SignalCheck(const char* adapter, int32_t* rssi) override;
    uint32_t GetAdapterInfo(const char* adapter, ADAPTER_DETAIL* detail) override;
    uint32_t GetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t* supported, uint32_t* current) override;
    uint32_t GetAppliedProfile(BASICPROFILE_INFO* out) override;
    uint32_t GetConnectionDetails(CONNECTION_DETAILS* details) override;
    uint32_t GetProfileEapInfo(uint32_t saved, uint32_t id, EAP_INFO* out) override;
    uint32_t ScanTargetNetwork(const char* adapter, const char* ssid, uint32_t flag, uint32_t* count,
                               NETWORK_ENTRY** list) override;
};

// The view modes of the network list (command ids).
enum ViewMode : uint32_t { kViewAll = 32782, kViewAll2 = 32783, kViewProfiles = 32784, kViewInRange = 32785 };

// The operations of the connection manager and the frame that the list starts.
class IListCommands {
public:
    virtual ~IListCommands() = default;
    virtual bool IsShownInView(int index) const = 0;
    virtual uint32_t ViewMode() const = 0;
    virtual void SetViewMode(uint32_t command) = 0;
    // Creates and stores a profile for the item; false when none was made.
    virtual bool AddProfileForItem(int index, BASICPROFILE_INFO& basic, EAP_INFO& ext) = 0;
    virtual bool ConfirmConnect(int index, bool alwaysAsk) = 0;
    // Connects the network selected in the list.
    virtual void ConnectSelected() = 0;
};

}  // namespace vdmain
