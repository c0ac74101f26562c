/*
 * Forwards each call of the list's interface unchanged to the network library's function of the
 * same name and hands back its result code, so that code written against IListApi can run on the
 * real libraries or on a substitute.
 */
#include "app/main/list_api.h"

#include "common/vdlancmn.h"
#include "netmgmt/vdlannet.h"

namespace vdmain {

// The leading :: in these methods is needed: without it the name would find the member itself, and
// the call would recurse without end.
uint32_t CLibraryListApi::StatusCheck(const char* adapter, STATUS_RECORD* status, IP_INFO* ip) {
    return ::StatusCheck(adapter, status, ip);
}
uint32_t CLibraryListApi::SignalCheck(const char* adapter, int32_t* rssi) { return ::SignalCheck(adapter, rssi); }
uint32_t CLibraryListApi::GetAdapterInfo(const char* adapter, ADAPTER_DETAIL* detail) {
    return ::GetAdapterInfo(adapter, detail);
}
uint32_t CLibraryListApi::GetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t* supported,
                                             uint32_t* current) {
    return ::GetVendorRadioMode(adapter, vendor, supported, current);
}
uint32_t CLibraryListApi::GetAppliedProfile(BASICPROFILE_INFO* out) { return ::GetAppliedProfile(out); }
uint32_t CLibraryListApi::GetConnectionDetails(CONNECTION_DETAILS* details) { return ::GetConnectionDetails(details); }
uint32_t CLibraryListApi::GetProfileEapInfo(uint32_t saved, uint32_t id, EAP_INFO* out) {
    return ::GetProfileEapInfo(saved, id, out);
}
// The list's ownership passes straight through: nothing is copied or freed here, so the caller has
// to free it.
uint32_t CLibraryListApi::ScanTargetNetwork(const char* adapter, const char* ssid, uint32_t flag, uint32_t* count,
                                            NETWORK_ENTRY** list) {
    return ::ScanTargetNetwork(adapter, ssid, flag, count, list);
}

}  // namespace vdmain
