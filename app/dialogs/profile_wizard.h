#pragma once
// The add-profile wizard's logic: the work records, the page that is shown, the page Back goes
// to, the checks of each page and the write of the finished profile to the committed store.
// The dialog and its pages only read their controls, call the save of their page here and show
// the page that the answer names.
//
// The pages, by index, and the next page each save chooses:
//
//   0 network type ─▶ 1 SSID ─▶ 2 security ─┬─ encryption none ─────────────────▶ 6 name ─▶ 7 summary
//                                           ├─ open, shared, auto ─▶ 3 802.1X ─┬─ yes ─▶ 5 EAP ─▶ 6
//                                           │                                  └─ no ──▶ 4 key ─▶ 6
//                                           ├─ WPA, WPA2, WPA auto ─▶ 5 EAP
//                                           └─ pre-shared key (ad hoc: open, shared, WPA-None) ─▶ 4 key
//
// Back saves nothing: it goes to the page that was left last, and that page's own previous page
// is computed from the records (previousPage).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "app/dialogs/eap_settings.h"
#include "app/dialogs/security_api.h"
#include "common/profile_records.h"
#include "netmgmt/scan_records.h"

class CLogFile;

namespace vddialogs {

// The library calls of the wizard, with the libraries' arguments and answers.
class IWizardApi {
public:
    virtual ~IWizardApi() = default;
    virtual uint32_t SsidDuplicateCheck(uint32_t saved, const char* ssid, uint32_t adhoc) = 0;
    virtual uint32_t ProfileDuplicateCheck(uint32_t saved, const char* name) = 0;
    virtual uint32_t GetProfileNum(uint32_t saved, uint32_t kind) = 0;
    virtual uint32_t SetAllProfileInfo(uint32_t saved, uint32_t count, uint32_t add, uint32_t kind,
                                       BASICPROFILE_INFO* basic, EAP_INFO* ext) = 0;
    virtual uint32_t IsShareProfilePossible(BASICPROFILE_INFO* basic, EAP_INFO* ext) = 0;
    virtual uint32_t SelectModeChkFlg(BASICPROFILE_INFO* basic, EAP_INFO* ext) = 0;
    virtual void ConvertProfile(BASICPROFILE_INFO* basic, EAP_INFO* ext, uint32_t mode, uint32_t vendor) = 0;
    virtual uint32_t ScanTargetDetails(BASICPROFILE_INFO* basic, EAP_INFO* ext) = 0;
    virtual uint32_t IsInvalidProfile2(uint32_t flags, uint32_t controlMode, uint32_t vendor) = 0;
    virtual uint32_t IsSsoInstall() = 0;
    // The profile lock; false when it was not had in time. UnlockProfiles follows either answer.
    virtual bool LockProfiles(uint32_t milliseconds) = 0;
    virtual void UnlockProfiles() = 0;
};

// What the wizard asks of the main program.
class IWizardHost {
public:
    virtual ~IWizardHost() = default;
    // The scan entry of a network model item; none for -1 or an item without one.
    virtual std::optional<NETWORK_ENTRY> ScanEntry(int item) = 0;
    virtual uint32_t CurrentControlMode() = 0;
    virtual uint32_t AdapterVendor() = 0;
    virtual uint32_t ShiftToVendorMode() = 0;
    virtual uint32_t CheckFunctionDialog(uint32_t mode) = 0;
    virtual uint32_t InitializeAdapter(uint32_t controlMode) = 0;
    // The program's error message: string id with the status.
    virtual void ShowErrorMessage(uint32_t status, uint32_t id) = 0;
    virtual uint32_t MaxItems() = 0;
};

enum WizardPage : uint32_t {
    kWizPageNetType = 0,
    kWizPageSsid = 1,
    kWizPageSecurity = 2,
    kWizPage8021x = 3,
    kWizPageKey = 4,
    kWizPageEap = 5,
    kWizPageName = 6,
    kWizPageSummary = 7,
    kWizPageCount = 8,
};

// Message and string ids of the wizard and its pages.
enum WizardString : uint32_t {
    kWizStrBack = 400,
    kWizStrNext = 401,
    kWizStrCancel = 402,
    kWizStrFinish = 404,
    kWizMsgSsidTaken = 2566,
    kWizMsgWzcLacks = 2702,
    kWizAskVendorMode = 2701,
    kWizMsgModeSwitchFailed = 3202,
    kWizMsgWriteFailed = 2535,
    kWizMsgSsidEmpty = 2517,
    kWizMsgSsidLong = 2518,
    kWizMsgSsidDoubleByte = 2559,
    kWizMsgNoAuthentication = 2519,
    kWizMsgNoEncryption = 2521,
    kWizMsgUnhandledCode = 2520,
    kWizMsgNoNextPage = 2522,
    kWizMsgNoEncryptionWarning = 2536,
    kWizMsgWepKeyEmpty = 2532,
    kWizMsgPskEmpty = 2633,
    kWizMsgKeyLong = 2569,
    kWizMsgKeyDoubleByte = 2560,
    kWizMsgWepKeyInvalid26 = 2572,
    kWizMsgWepKeyInvalid32 = 2573,
    kWizMsgKeyIndex = 2567,
    kWizMsgPskNotHex = 2540,
    kWizMsgPskLength = 2537,
    kWizMsgEapTypeNone = 2513,
    kWizMsgNameEmpty = 2510,
    kWizMsgNameLong = 2523,
    kWizMsgNameTaken = 2557,
    kWizMsgNoIcon = 2508,
    kWizMsgPersonalFull = 2716,
    kWizMsgSharedFull = 2717,
    kWizMsgOpenAutomatic = 2605,
    kWizMsgOpenAutomaticTick = 2538,
};

// The page Back goes to from page, for the records as they stand.
uint32_t previousPage(uint32_t page, const BASICPROFILE_INFO& basic, const EAP_INFO& ext);

class CProfileWizard {
public:
    struct Parts {
        IWizardApi& api;
        IWizardHost& host;
        const SecurityContext& context;
        CLogFile& log;
    };
    // What the dialog does after Next: stay on the page, show a page, or end with OK.
    struct Step {
        enum class Kind { Stay, Show, Finished };
        Kind kind = Kind::Stay;
        uint32_t page = 0;
    };

    explicit CProfileWizard(const Parts& parts);

    // The start page from a model item (-1: a blank profile); false when no wizard may open.
    bool InitFromItem(int item);
    void SetMode(uint32_t controlMode, uint32_t vendor, bool sharedEditable);
    // The dialog opens: the single sign-on and SIM components are read; answers the page shown.
    uint32_t Open();

    // Next with the page's save already passed, and Back; both answer what to show.
    Step Next(bool saved);
    uint32_t Back();

    // The saves of the pages, from what their controls hold (nullopt: nothing chosen). Each shows
    // its own message on a failure and leaves the next page as it was.
    bool SaveNetType(bool adhoc);
    bool SaveSsid(std::string_view ssid);
    bool SaveSecurity(std::optional<uint32_t> authentication, std::optional<uint32_t> encryption);
    bool Save8021x(std::optional<bool> use);
    bool SaveKey(std::string_view key, int index);
    bool SaveEap(std::optional<uint32_t> type, bool asComputer, bool asGuest);
    bool SaveName(std::string_view name, std::optional<uint32_t> icon, bool automatic, bool shared);

    bool AddProfile();

    // The key page: pre-shared key or WEP, and the limit of its edit.
    bool KeyPageIsPsk() const;
    uint32_t KeyLimit() const;
    // The name page's shared check: enabled when shared profiles are editable and the store can
    // share this profile.
    bool ShareAllowed();
    // The lines of the summary page.
    std::vector<QString> SummaryLines() const;

    uint32_t CurrentPage() const { return current_; }
    uint32_t NextPage() const { return next_; }
    uint32_t PreviousPage() const { return previous_; }
    uint32_t StartPage() const { return start_; }
    bool BackEnabled() const { return backEnabled_; }
    uint32_t NextLabel() const { return current_ == kWizPageSummary ? kWizStrFinish : kWizStrNext; }

    uint32_t ControlMode() const { return controlMode_; }
    uint32_t Vendor() const { return vendor_; }
    uint32_t SimInstalled() const { return sim_; }
    uint32_t SsoInstalled() const { return sso_; }
    bool SharedEditable() const { return sharedEditable_; }

    BASICPROFILE_INFO& basic() { return basic_; }
    EAP_INFO& ext() { return ext_; }
    const BASICPROFILE_INFO& basic() const { return basic_; }
    const EAP_INFO& ext() const { return ext_; }

private:
    void tell(uint32_t id);
    void clearKeys();
    bool lockedWrite(BASICPROFILE_INFO& basic, EAP_INFO& ext);

    IWizardApi& api_;
    IWizardHost& host_;
    const SecurityContext& context_;
    CLogFile& log_;

    BASICPROFILE_INFO basic_{};
    EAP_INFO ext_{};
    uint32_t current_ = 0, next_ = 0, previous_ = 0, start_ = 0;
    uint32_t vendor_ = 3, sim_ = 0, sso_ = 0, controlMode_ = 0;
    bool sharedEditable_ = false;
    bool backEnabled_ = false;
};

}  // namespace vddialogs
