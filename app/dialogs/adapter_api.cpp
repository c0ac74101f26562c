#include "app/dialogs/adapter_api.h"

#include "common/vdlancmn.h"
#include "netmgmt/vdlannet.h"

namespace vddialogs {

uint32_t CLibraryAdapterApi::GetAdapterInfo(const char* adapter, ADAPTER_DETAIL* detail) {
    return ::GetAdapterInfo(adapter, detail);
}
uint32_t CLibraryAdapterApi::GetDriverVersion(const char* adapter, VERSION_INFO* version) {
    return ::GetDriverVersion(adapter, version);
}
uint32_t CLibraryAdapterApi::Get5gSupportInfo(uint32_t* answer) { return ::Get5gSupportInfo(answer); }
uint32_t CLibraryAdapterApi::SetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t mode,
                                                uint32_t radioOff) {
    return ::SetVendorRadioMode(adapter, vendor, mode, radioOff);
}
uint32_t CLibraryAdapterApi::SetIndicator(const char* adapter, uint32_t on) { return ::SetIndicator(adapter, on); }
uint32_t CLibraryAdapterApi::CheckVendorInstall(uint32_t vendor) { return ::CheckVendorInstall(vendor); }
uint32_t CLibraryAdapterApi::ChangeCcxOption(const CCX_OPTION* option) { return ::ChangeCcxOption(option); }
uint32_t CLibraryAdapterApi::GetSwitchMode() { return ::GetSwitchMode(); }
uint32_t CLibraryAdapterApi::SetSwitchMode(uint32_t mode) { return ::SetSwitchMode(mode); }
uint32_t CLibraryAdapterApi::GetShowAgent(const char* adapter) { return ::GetShowAgent(adapter); }
uint32_t CLibraryAdapterApi::SetShowAgent(const char* adapter, uint32_t value) {
    return ::SetShowAgent(adapter, value);
}
uint32_t CLibraryAdapterApi::GetCiscoCompatiExt(CCX_OPTION* out) { return ::GetCiscoCompatiExt(out); }
uint32_t CLibraryAdapterApi::SetCiscoCompatiExt(const CCX_OPTION* option) { return ::SetCiscoCompatiExt(option); }
uint32_t CLibraryAdapterApi::IsExtProfile(uint32_t reserved1, uint32_t reserved2, uint32_t mode, uint32_t vendor) {
    return ::IsExtProfile(reserved1, reserved2, mode, vendor);
}
uint32_t CLibraryAdapterApi::GetAdapterParam(const char* name, uint32_t* size, void* buffer) {
    return ::GetAdapterParam(name, size, buffer);
}
uint32_t CLibraryAdapterApi::SetAdapterParam(const char* name, uint32_t type, uint32_t size, const void* data) {
    return ::SetAdapterParam(name, type, size, data);
}

}  // namespace vddialogs
