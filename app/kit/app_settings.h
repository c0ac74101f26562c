#pragma once
// The main program's settings: behaviour keys of Veradyn.ini in the program folder, read once
// at start-up, and the per-user window state under HKCU Software\KORVINE\Veradynite\V2.0.
// One process-wide instance (appSettings()); nothing here writes the ini file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/ini/ini.h"

namespace vdkit {

// The bits of the Window value Show.
enum ShowFlags : uint32_t {
    kShowButtonBar = 0x00000001,    // simple mode: button bar shown
    kShowInfoPanel = 0x00000002,    // simple mode: information panel shown
    kShowNoToolbar = 0x00000004,    // the frame's toolbar is hidden
    kShowNoStatusBar = 0x00000008,  // the frame's status bar is hidden
    kShowMaximized = 0x00000010,    // the list-mode frame is maximized
    kShowNoFirstProfile = 0x00000020,
    kShowListMode = 0x80000000,  // clear: simple mode at start
};
inline constexpr uint32_t kDefaultShow = 0x80000003;
inline constexpr uint32_t kDefaultDetailWidth = 200;

// Position and Size: two signed 16-bit halves of one DWORD, the first coordinate low.
struct WindowPoint {
    int16_t low = 0;   // x, or the width
    int16_t high = 0;  // y, or the height
    friend bool operator==(WindowPoint, WindowPoint) = default;
};
constexpr uint32_t packWindowPoint(WindowPoint p) { return (uint32_t(uint16_t(p.high)) << 16) | uint16_t(p.low); }
constexpr WindowPoint unpackWindowPoint(uint32_t value) {
    return {int16_t(uint16_t(value & 0xFFFF)), int16_t(uint16_t(value >> 16))};
}

// Window\Rebar: State holds the band count and the lock bit; each band value its width
// (negated when the band starts a new row) and its id.
inline constexpr uint32_t kRebarLocked = 0x10000;
struct RebarBand {
    uint16_t id = 0;
    int16_t width = 0;
    bool newRow = false;
    friend bool operator==(const RebarBand&, const RebarBand&) = default;
};
constexpr uint32_t packRebarBand(RebarBand b) {
    const int16_t w = b.newRow ? int16_t(-b.width) : b.width;
    return (uint32_t(b.id) << 16) | uint16_t(w);
}
constexpr RebarBand unpackRebarBand(uint32_t value) {
    const int16_t w = int16_t(uint16_t(value & 0xFFFF));
    return {uint16_t(value >> 16), int16_t(w < 0 ? -w : w), w < 0};
}

// Which control modes the options offer. current is the machine's control mode (3 when it
// could not be read); wzcPlatform says the platform carries WZC (Windows XP or later).
struct ControlModeOffer {
    uint32_t vendorOffered = 0;
    uint32_t wzcOffered = 0;
    uint32_t current = 0;
    friend bool operator==(const ControlModeOffer&, const ControlModeOffer&) = default;
};
ControlModeOffer offerControlModes(int32_t fixedControlMode, uint32_t current, bool wzcPlatform);

// A timer interval in milliseconds from a count of seconds: 0 (no timer) for 0 or less,
// clamped where the milliseconds would not fit.
int32_t intervalMs(int32_t seconds);

class CAppSettings {
public:
    // Reads Veradyn.ini in the folder of the program file.
    void Load();
    // Reads Veradyn.ini in programFolder (the bare file name when the folder is empty).
    void Load(const std::filesystem::path& programFolder);

    int32_t signalLevel() const { return signalLevel_; }
    uint32_t maxItems() const { return maxItems_; }
    int32_t refreshMs() const { return refreshMs_; }        // link check; 0: no timer
    int32_t allRefreshMs() const { return allRefreshMs_; }  // full refresh; 0: no timer
    uint32_t disable5G() const { return disable5G_; }
    uint32_t connectTimeout() const { return connectTimeout_; }
    int32_t fixedControlMode() const { return fixedControlMode_; }
    // The control modes offered, given the machine's current mode (3 when it was not read).
    ControlModeOffer offeredControlModes(uint32_t currentMode) const;

    int32_t ReadProfileInt(std::string_view section, std::string_view key, int32_t fallback) const;
    std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view fallback) const;
    bool ProfileKeyExists(std::string_view section, std::string_view key) const;
    const std::filesystem::path& iniPath() const { return iniPath_; }

    // Values of a subkey (Window, Window\List, ...) of the per-user settings key, which must
    // exist; the subkey is created when missing. A read takes any 4 bytes stored, whatever
    // their type, and answers fallback on any failure.
    static uint32_t ReadSettingsDword(std::string_view subkey, std::string_view value, uint32_t fallback);
    static bool WriteSettingsDword(std::string_view subkey, std::string_view value, uint32_t data);

private:
    std::filesystem::path iniPath_ = "Veradyn.ini";
    platform::ini::IniFile ini_;
    int32_t signalLevel_ = 0;
    uint32_t maxItems_ = 20;
    int32_t refreshMs_ = 2000;
    int32_t allRefreshMs_ = 30000;
    uint32_t disable5G_ = 1;
    uint32_t connectTimeout_ = 15;
    int32_t fixedControlMode_ = 0;
};

inline constexpr const char* kSettingsKeyPath = "Software\\KORVINE\\Veradynite\\V2.0";
inline constexpr const char* kIniFileName = "Veradyn.ini";

// The process-wide settings object.
CAppSettings& appSettings();

}  // namespace vdkit
