/*
 * Forwards the adapter pages' calls to the library functions of the same names. Every method wraps
 * its library call in a lambda and passes it to the private template call(), which runs it through
 * the network model when there is one and directly otherwise. The class keeps no state but the
 * model pointer, so results reach the caller only through the return value and the caller's own
 * buffers.
 */
#include "app/dialogs/adapter_api.h"

#include "app/main/network_model.h"
#include "common/vdlancmn.h"
#include "netmgmt/vdlannet.h"

namespace vddialogs {

// Each lambda has its own type, so this is instantiated once per method. The definition can stay
// in the source file because the template is private and its users are all below it.
template <class Call>
uint32_t CLibraryAdapterApi::call(Call c) {
    // Without a model the call runs at once on the caller's thread and is not ordered against
    // other users of the libraries.
    return model_ ? model_->CallLibrary(c) : c();
}

uint32_t CLibraryAdapterApi::GetAdapterInfo(const char* adapter, ADAPTER_DETAIL* detail) {
    // The leading :: is needed here and in the methods below: without it the name would find this
    // member again and recurse without end. The lambda holds references to the parameters, so it
    // must have run before this method returns.
    return call([&] { return ::GetAdapterInfo(adapter, detail); });
}
uint32_t CLibraryAdapterApi::GetDriverVersion(const char* adapter, VERSION_INFO* version) {
    return call([&] { return ::GetDriverVersion(adapter, version); });
}
uint32_t CLibraryAdapterApi::Get5gSupportInfo(uint32_t* answer) {
    return call([&] { return ::Get5gSupportInfo(answer); });
}
uint32_t CLibraryAdapterApi::SetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t mode,
                                                uint32_t radioOff) {
    return call([&] { return ::SetVendorRadioMode(adapter, vendor, mode, radioOff); });
}
uint32_t CLibraryAdapterApi::SetIndicator(const char* adapter, uint32_t on) {
    return call([&] { return ::SetIndicator(adapter, on); });
}
uint32_t CLibraryAdapterApi::CheckVendorInstall(uint32_t vendor) {
    return call([&] { return ::CheckVendorInstall(vendor); });
}
uint32_t CLibraryAdapterApi::ChangeCcxOption(const CCX_OPTION* option) {
    return call([&] { return ::ChangeCcxOption(option); });
}
uint32_t CLibraryAdapterApi::GetSwitchMode() {
    return call([&] { return ::GetSwitchMode(); });
}
uint32_t CLibraryAdapterApi::SetSwitchMode(uint32_t mode) {
    return call([&] { return ::SetSwitchMode(mode); });
}
uint32_t CLibraryAdapterApi::GetShowAgent(const char* adapter) {
    return call([&] { return ::GetShowAgent(adapter); });
}
uint32_t CLibraryAdapterApi::SetShowAgent(const char* adapter, uint32_t value) {
    return call([&] { return ::SetShowAgent(adapter, value); });
}
uint32_t CLibraryAdapterApi::GetCiscoCompatiExt(CCX_OPTION* out) {
    return call([&] { return ::GetCiscoCompatiExt(out); });
}
uint32_t CLibraryAdapterApi::SetCiscoCompatiExt(const CCX_OPTION* option) {
    return call([&] { return ::SetCiscoCompatiExt(option); });
}
uint32_t CLibraryAdapterApi::IsExtProfile(uint32_t reserved1, uint32_t reserved2, uint32_t mode, uint32_t vendor) {
    return call([&] { return ::IsExtProfile(reserved1, reserved2, mode, vendor); });
}
uint32_t CLibraryAdapterApi::GetAdapterParam(const char* name, uint32_t* size, void* buffer) {
    return call([&] { return ::GetAdapterParam(name, size, buffer); });
}
uint32_t CLibraryAdapterApi::SetAdapterParam(const char* name, uint32_t type, uint32_t size, const void* data) {
    return call([&] { return ::SetAdapterParam(name, type, size, data); });
}

}  // namespace vddialogs
