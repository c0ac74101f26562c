#pragma once
// What the adapter's option pages show and store: its information, who manages it (this
// program or the vendor's tool, and whether Windows carries the profiles), its indicator and the
// tray agent's icon, its radio bands and the Cisco compatible extensions. Plain state and steps;
// the page widgets show the state and call Apply.
#include <QString>

#include <cstdint>
#include <string>

#include "app/kit/program_ui.h"
#include "common/settings.h"
#include "device/records.h"

class CLogFile;

namespace vddialogs {

using vdkit::IMessageBox;
using vdkit::IStrings;

// The library calls of the adapter pages.
class IAdapterPagesApi {
public:
    virtual ~IAdapterPagesApi() = default;
    // Network library.
    virtual uint32_t GetAdapterInfo(const char* adapter, ADAPTER_DETAIL* detail) = 0;
    virtual uint32_t GetDriverVersion(const char* adapter, VERSION_INFO* version) = 0;
    virtual uint32_t Get5gSupportInfo(uint32_t* answer) = 0;
    virtual uint32_t SetVendorRadioMode(const char* adapter, uint32_t vendor, uint32_t mode, uint32_t radioOff) = 0;
    virtual uint32_t SetIndicator(const char* adapter, uint32_t on) = 0;
    virtual uint32_t CheckVendorInstall(uint32_t vendor) = 0;
    virtual uint32_t ChangeCcxOption(const CCX_OPTION* option) = 0;
    // Common library.
    virtual uint32_t GetSwitchMode() = 0;
    virtual uint32_t SetSwitchMode(uint32_t mode) = 0;
    virtual uint32_t GetShowAgent(const char* adapter) = 0;
    virtual uint32_t SetShowAgent(const char* adapter, uint32_t value) = 0;
    virtual uint32_t GetCiscoCompatiExt(CCX_OPTION* out) = 0;
    virtual uint32_t SetCiscoCompatiExt(const CCX_OPTION* option) = 0;
    virtual uint32_t IsExtProfile(uint32_t reserved1, uint32_t reserved2, uint32_t mode, uint32_t vendor) = 0;
};

// What the pages ask of the program around them.
class IAdapterPagesHost {
public:
    virtual ~IAdapterPagesHost() = default;
    // The network model's control-mode shifts and a new initialisation in the current mode.
    virtual uint32_t ShiftToVendorMode() = 0;
    virtual uint32_t ShiftToWzcMode() = 0;
    virtual uint32_t InitializeAdapter() = 0;
    virtual uint32_t CurrentControlMode() const = 0;
    virtual void NotifyAgent(uint32_t code, uint32_t value) = 0;
    // The page tree's settings-changed flag, which the frame reads after the dialog.
    virtual void SetSettingsChanged() = 0;
    // The error presentation: the status with the message id.
    virtual void ShowError(uint32_t status, uint32_t messageId) = 0;
    virtual void SetWaitCursor(bool /*on*/) {}
};

// The selected adapter and the program's settings the pages read.
struct AdapterPageEnv {
    IAdapterPagesApi& api;
    IAdapterPagesHost& host;
    const IStrings& strings;
    IMessageBox& box;
    CLogFile& log;
    std::string adapter;  // the adapter's name
    uint32_t vendor = 3;
    uint32_t status = 0;  // the adaptor status: 1 radio off
    bool vendorModeUsable = false;
    bool wzcModeOffered = false;
    uint32_t disable5G = 1;
};

// Shows string id in a box of the type; answers the button.
int showPageMessage(const AdapterPageEnv& env, uint32_t id, unsigned type);

// ---- information page

struct AdapterInfoView {
    enum class Picture { Hidden, Shown, Unchanged };
    QString description, driverVersion, driverDate, company, mac;
    Picture band = Picture::Hidden;
    unsigned bandBitmap = 0;
    Picture fiveG = Picture::Hidden;
    unsigned fiveGBitmap = 0;
};
// dateFormat: a strftime format (string 4100); a zeroed date gives an empty text.
AdapterInfoView LoadAdapterInfo(const AdapterPageEnv& env, uint32_t supportedBands, const QString& dateFormat);

// ---- Cisco compatible extensions page

class CCcxLogic {
public:
    // False when the page is not offered (no vendor mode, or the options cannot be read).
    bool Init(AdapterPageEnv& env);
    bool IsModified() const;
    bool Apply(AdapterPageEnv& env);
    // Radio management and mixed cell are offered only while the extensions are on.
    bool OptionsEnabled() const { return record.EnableCcx != 0; }

    CCX_OPTION record{};

private:
    CCX_OPTION atLoad_{};
};

// ---- control page

class CAdapterCtrlLogic {
public:
    struct Values {
        bool windowsMode = false;  // WZC carries the profiles
        bool indicator = false;
        bool vendorTool = false;  // the vendor's tool manages the adapter (else this program)
        bool agentIcon = false;
        friend bool operator==(const Values&, const Values&) = default;
    };

    void Init(AdapterPageEnv& env);
    // The manager radios: this program (also shows the agent icon) or the vendor tool (hides it).
    void ChooseManager(bool vendorTool);
    bool VendorToolOffered() const { return vendorToolInstalled_; }
    bool AgentIconEnabled() const { return !values.vendorTool; }
    bool IndicatorEnabled() const { return !values.vendorTool; }
    bool WindowsModeEnabled() const { return !values.vendorTool && vendorUsable_ && wzcOffered_; }
    bool IsModified() const;
    // ccx: the Cisco page when it exists; it is applied before a switch to Windows mode.
    bool Apply(AdapterPageEnv& env, CCcxLogic* ccx);
    const Values& atLoad() const { return atLoad_; }

    Values values;

private:
    Values effective() const;
    bool checkBeforeWindowsMode(AdapterPageEnv& env, CCcxLogic* ccx);
    bool selectionStep(AdapterPageEnv& env, bool modeChanged);

    Values atLoad_;
    bool vendorToolInstalled_ = false, vendorUsable_ = false, wzcOffered_ = false;
};

// ---- band page

class CAdapterBandLogic {
public:
    // The checks as the options dialog set them from the current bands.
    void Init(bool a, bool bg);
    bool IsModified() const { return a != aAtLoad_ || bg != bgAtLoad_; }
    bool Apply(AdapterPageEnv& env);
    // The 5 GHz note is hidden when the 5 GHz commands are switched off.
    static bool NoteShown(const AdapterPageEnv& env) { return env.disable5G != 0; }

    bool a = false, bg = false;

private:
    bool aAtLoad_ = false, bgAtLoad_ = false;
};

}  // namespace vddialogs
