/*
 * Loads behaviour settings from an ini file into memory and keeps per-user values in the registry.
 * Load fills the cached fields and the parsed file that the ReadProfile calls query later, so it
 * has to run before they reflect the file. The registry calls are static, open their key on each
 * use and share nothing with the cached fields.
 */
#include "app/kit/app_settings.h"

#include <limits>

#include "platform/process/process.h"
#include "platform/registry/registry.h"

namespace vdkit {

using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;

// With a fixed mode of 1, current 0 offers WZC alone if the platform has it, and current 3
// (unread) offers the vendor mode alone.
ControlModeOffer offerControlModes(int32_t fixedControlMode, uint32_t current, bool wzcPlatform) {
    ControlModeOffer offer;
    offer.current = current;
    if (fixedControlMode == 0) {
        offer.vendorOffered = 1;
        offer.wzcOffered = wzcPlatform ? 1 : 0;
    } else {
        // Only the current mode is offered.
        offer.vendorOffered = current != 0 ? 1 : 0;
        offer.wzcOffered = offer.vendorOffered ? 0 : (wzcPlatform ? 1 : 0);
    }
    return offer;
}

int32_t intervalMs(int32_t seconds) {
    if (seconds <= 0) return 0;
    // Multiplied in 64 bits so the product cannot overflow: 2147483 seconds still fits, 2147484
    // gives 2147484000 and is clamped to 2147483647.
    const int64_t ms = int64_t(seconds) * 1000;
    return ms > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : int32_t(ms);
}

void CAppSettings::Load() { Load(platform::programFolder()); }

void CAppSettings::Load(const std::filesystem::path& programFolder) {
    iniPath_ = programFolder.empty() ? std::filesystem::path(kIniFileName) : programFolder / kIniFileName;
    ini_ = platform::ini::IniFile::load(iniPath_);
    // The fallbacks equal the members' initial values, so an absent key gives the same setting as
    // before loading.
    signalLevel_ = ini_.getInt("Display", "SignalLevel", 0);
    refreshMs_ = intervalMs(ini_.getInt("Display", "Refresh", 2));
    allRefreshMs_ = intervalMs(ini_.getInt("Display", "AllRefresh", 30));
    disable5G_ = uint32_t(ini_.getInt("WLAN", "Disable5G", 1));
    fixedControlMode_ = ini_.getInt("WLAN", "FixedControlMode", 0);
    maxItems_ = uint32_t(ini_.getInt("Profile", "MaxItems", 20));
    connectTimeout_ = uint32_t(ini_.getInt("Connect", "ConnectTimeout", 15));
}

ControlModeOffer CAppSettings::offeredControlModes(uint32_t currentMode) const {
    // This platform always carries WZC.
    return offerControlModes(fixedControlMode_, currentMode, true);
}

int32_t CAppSettings::ReadProfileInt(std::string_view section, std::string_view key, int32_t fallback) const {
    return ini_.getInt(section, key, fallback);
}

std::string CAppSettings::ReadProfileString(std::string_view section, std::string_view key,
                                            std::string_view fallback) const {
    return ini_.getString(section, key, fallback);
}

bool CAppSettings::ProfileKeyExists(std::string_view section, std::string_view key) const {
    // Two different fallbacks are tried: an existing key answers its own text twice, a missing one
    // answers "a" and then "b". This holds even when the stored text is itself "a".
    return ini_.getString(section, key, "a") == ini_.getString(section, key, "b");
}

namespace {

bool openSubkey(std::string_view subkey, Key& out) {
    Key settings;
    // A nonzero status means failure. The parent key is only opened, never created, so without it
    // both reads and writes fail.
    if (Key::open(Hive::CurrentUser, kSettingsKeyPath, Access::All, settings)) return false;
    return settings.createSubKey(subkey, out) == platform::kErrorSuccess;
}

}  // namespace

uint32_t CAppSettings::ReadSettingsDword(std::string_view subkey, std::string_view value, uint32_t fallback) {
    Key key;
    if (!openSubkey(subkey, key)) return fallback;
    uint32_t type = 0;
    uint32_t data = 0;
    uint32_t size = sizeof data;
    // The size goes in as the buffer's capacity and comes back as the stored length; a shorter
    // value is refused too.
    if (key.queryValue(value, &type, &data, &size) || size != sizeof data) return fallback;
    return data;
}

bool CAppSettings::WriteSettingsDword(std::string_view subkey, std::string_view value, uint32_t data) {
    Key key;
    return openSubkey(subkey, key) && key.setDword(value, data) == platform::kErrorSuccess;
}

CAppSettings& appSettings() {
    // Built on the first call; until Load runs it holds the member defaults.
    static CAppSettings settings;
    return settings;
}

}  // namespace vdkit
