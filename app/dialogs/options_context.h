#pragma once
// What the options dialog and its pages work with: the library calls they make beside the
// network model's, and the program's objects they reach.
#include <cstdint>
#include <functional>
#include <optional>

#include "app/kit/program_ui.h"

class CLogFile;

namespace vdkit {
class CAppSettings;
class ResourcePackage;
}  // namespace vdkit
namespace vdmain {
class CErrorPresenter;
class CNetworkModel;
}  // namespace vdmain

namespace vddialogs {

class IAdapterPagesApi;
class IAdapterParamApi;

// The settings pass state of the whole program.
enum PassState : uint32_t {
    kPassNotAsked = 0,   // no password asked, or protection off
    kPassCancelled = 1,  // the start-up prompt was cancelled: restricted
    kPassGiven = 2,      // the right password was given, or protection was just saved on
};

class IOptionsApi {
public:
    virtual ~IOptionsApi() = default;
    virtual uint32_t IsAdministrator() = 0;
    virtual uint32_t GetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t* supported,
                                        uint32_t* current) = 0;
    // 1 off, 2 on, anything else: not available.
    virtual uint32_t GetSSOState() = 0;
    // Nonzero when done.
    virtual uint32_t EnableSSO(uint32_t on) = 0;
    // The user's DisableNotifier value; nullopt when the key or the value is missing.
    virtual std::optional<uint32_t> ReadDisableNotifier() = 0;
    // 0, or the registry's error.
    virtual uint32_t WriteDisableNotifier(uint32_t value) = 0;
};

// The libraries and the user's registry.
class CLibraryOptionsApi final : public IOptionsApi {
public:
    explicit CLibraryOptionsApi(vdmain::CNetworkModel& model) : model_(model) {}
    uint32_t IsAdministrator() override;
    uint32_t GetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t* supported, uint32_t* current) override;
    uint32_t GetSSOState() override;
    uint32_t EnableSSO(uint32_t on) override;
    std::optional<uint32_t> ReadDisableNotifier() override;
    uint32_t WriteDisableNotifier(uint32_t value) override;

private:
    vdmain::CNetworkModel& model_;
};

struct OptionContext {
    const vdkit::ResourcePackage& package;
    const vdkit::IStrings& strings;
    vdkit::IMessageBox& box;
    vdmain::CErrorPresenter& presenter;
    vdmain::CNetworkModel& model;
    IOptionsApi& api;
    CLogFile& log;
    uint32_t& passState;
    // The application's Show flags, written back at exit.
    uint32_t& showFlags;
    // A notice to the tray agent for the selected adapter.
    std::function<void(uint32_t code, uint32_t value)> notifyAgent;
    // The program's context help.
    std::function<void(quint32 context)> contextHelp;
    // The adapter pages' library calls and the settings file they read; null: the libraries
    // themselves and the program's settings.
    IAdapterPagesApi* adapterApi = nullptr;
    IAdapterParamApi* paramApi = nullptr;
    const vdkit::CAppSettings* settings = nullptr;
};

}  // namespace vddialogs
