/*
 * Carries out the options dialog's requests by calling the network library and by reading and
 * writing one value under the user's settings key. Most calls go straight through, while EnableSSO
 * runs inside the model's CallLibrary.
 */
#include "app/dialogs/options_context.h"
#include "common/status_codes.h"

#include "app/kit/app_settings.h"
#include "app/main/network_model.h"
#include "common/profile_store.h"
#include "common/settings.h"
#include "netmgmt/vdlannet.h"
#include "platform/registry/registry.h"

namespace vddialogs {

using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;

namespace {
constexpr const char* kNotifierValue = "DisableNotifier";
}

uint32_t CLibraryOptionsApi::IsAdministrator() { return ::IsAdministrator(); }

uint32_t CLibraryOptionsApi::GetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t* supported,
                                                uint32_t* current) {
    return ::GetVendorRadioMode(adapter, vendor, supported, current);
}

uint32_t CLibraryOptionsApi::GetSSOState() { return ::GetSSOState(); }

uint32_t CLibraryOptionsApi::EnableSSO(uint32_t on) {
    // The lambda's :: prefix reaches the library function; without it the name would mean this
    // method again.
    return model_.CallLibrary([on] { return ::EnableSSO(on); });
}

std::optional<uint32_t> CLibraryOptionsApi::ReadDisableNotifier() {
    Key key;
    // A key that does not open and a value that does not read both give nullopt, which the caller
    // can tell from a stored 0.
    if (Key::open(Hive::CurrentUser, vdkit::kSettingsKeyPath, Access::Read, key) != platform::kErrorSuccess)
        return std::nullopt;
    uint32_t value = 0;
    if (key.readDword(kNotifierValue, value) != platform::kErrorSuccess) return std::nullopt;
    return value;
}

uint32_t CLibraryOptionsApi::WriteDisableNotifier(uint32_t value) {
    Key key;
    // The key is created first, so the write does not depend on an earlier one having made it. A
    // nonzero error ends the call before the value is set.
    if (const platform::HostError created = Key::create(Hive::CurrentUser, vdkit::kSettingsKeyPath, key))
        return vdlan::hostStatus(created);
    return vdlan::hostStatus(key.setDword(kNotifierValue, value));
}

}  // namespace vddialogs
