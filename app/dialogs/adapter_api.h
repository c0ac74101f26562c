#pragma once
// The adapter pages' library calls on the libraries themselves. The common library must have
// been started.
#include "app/dialogs/adapter_pages.h"
#include "app/dialogs/adapter_params.h"

namespace vdmain {
class CNetworkModel;
}

namespace vddialogs {

class CLibraryAdapterApi final : public IAdapterPagesApi, public IAdapterParamApi {
public:
    // With a model, each call takes its turn with the model's own (the libraries' state is the
    // process's).
    explicit CLibraryAdapterApi(vdmain::CNetworkModel* model = nullptr) : model_(model) {}

    uint32_t GetAdapterInfo(const char* adapter, ADAPTER_DETAIL* detail) override;
    uint32_t GetDriverVersion(const char* adapter, VERSION_INFO* version) override;
    uint32_t Get5gSupportInfo(uint32_t* answer) override;
    uint32_t SetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t mode, uint32_t radioOff) override;
    uint32_t SetIndicator(const char* adapter, uint32_t on) override;
    uint32_t CheckVendorInstall(uint32_t vendor) override;
    uint32_t ChangeCcxOption(const CCX_OPTION* option) override;
    uint32_t GetSwitchMode() override;
    uint32_t SetSwitchMode(uint32_t mode) override;
    uint32_t GetShowAgent(const char* adapter) override;
    uint32_t SetShowAgent(const char* adapter, uint32_t value) override;
    uint32_t GetCiscoCompatiExt(CCX_OPTION* out) override;
    uint32_t SetCiscoCompatiExt(const CCX_OPTION* option) override;
    uint32_t IsExtProfile(uint32_t reserved1, uint32_t reserved2, uint32_t mode, uint32_t vendor) override;
    uint32_t GetAdapterParam(const char* name, uint32_t* size, void* buffer) override;
    uint32_t SetAdapterParam(const char* name, uint32_t type, uint32_t size, const void* data) override;

private:
    template <class Call>
    uint32_t call(Call c);
    vdmain::CNetworkModel* model_;
};

}  // namespace vddialogs
