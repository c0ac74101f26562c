/*
 * Reads an adapter's state for the option pages and writes back what the user changed, reporting
 * failures through the host or a message box. Each logic class holds editable values beside a
 * baseline taken in Init; IsModified compares the two, and Apply returns at once when they agree,
 * so Init has to run first. The steps of an Apply run in a fixed order and stop at a refusal or,
 * with one exception, a failure. The pages meet in one place: a switch to Windows mode first
 * applies the CCcxLogic it is given, which can block the switch.
 */
#include "app/dialogs/adapter_pages.h"

#include <cstdio>
#include <ctime>

#include "app/dialogs/security_choices.h"
#include "app/kit/message_dialog.h"
#include "common/log_file.h"

namespace vddialogs {

namespace mb = vdkit::mb;

namespace {

constexpr uint32_t kErrNotStored = 0xD0020005;
// Codes for NotifyAgent: the first is sent before the radio mode is set, the second after the
// icon's visibility was stored.
constexpr uint32_t kNoticeDisableAdapter = 2, kNoticeShowChange = 5;

// Message ids of the pages.
enum : uint32_t {
    kMsgShowAgentHidden = 2579,
    kAskVendorTool = 2590,
    kMsgVendorToolManages = 2591,
    kAskThisProgram = 2592,
    kErrAdapterSetting = 2632,
    kMsgNoBand = 2634,
    kErrCcxStore = 3100,
    kErrCcxRead = 3101,
    kMsgCcxBlocksWindows = 3130,
    kMsgProfilesBlockWindows = 3131,
    kAskWindowsMode = 3132,
    kErrModeShift = 3202,
    kTextCcxNeedsVendor = 2721,
};

// Bitmaps of the information page.
enum : unsigned { kBitmapBandsBg = 299, kBitmapBandsAbg = 300 };
// Indexed by the answer of Get5gSupportInfo: 0 gives 459, 2 gives 457, and from 3 on no picture is
// shown.
constexpr unsigned kFiveGBitmaps[] = {459, 456, 457};

// Ties the wait cursor to a scope, so that the many early returns of the Apply methods all restore
// it. It cannot be copied, because a copy would switch the cursor off a second time. The host must
// outlive it.
class WaitCursor {
public:
    explicit WaitCursor(IAdapterPagesHost& host) : host_(host) { host_.SetWaitCursor(true); }
    ~WaitCursor() { host_.SetWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    IAdapterPagesHost& host_;
};

// Any answer but Yes counts as a refusal, including a box that was merely closed.
bool ask(const AdapterPageEnv& env, uint32_t id) {
    return showPageMessage(env, id, mb::kYesNo | mb::kIconQuestion) == mb::kIdYes;
}
void inform(const AdapterPageEnv& env, uint32_t id) { showPageMessage(env, id, mb::kOk | mb::kIconAsterisk); }

// Year 0 marks a date that was not read and gives an empty text. strftime counts years from 1900
// and months from 0, so March 2009 goes in as 109 and 2.
QString formatDate(const SYSTEMTIME& time, const QString& format) {
    if (time.year == 0 || format.isEmpty()) return {};
    std::tm tm{};
    tm.tm_year = time.year - 1900;
    tm.tm_mon = time.month - 1;
    tm.tm_mday = time.day;
    tm.tm_hour = time.hour;
    tm.tm_min = time.minute;
    tm.tm_sec = time.second;
    tm.tm_wday = time.dayOfWeek;
    char text[128];
    // strftime returns 0 when the text does not fit, and the buffer is then unspecified; building
    // the string from the returned length gives an empty text in that case.
    const size_t n = std::strftime(text, sizeof text, format.toUtf8().constData(), &tm);
    return QString::fromUtf8(text, qsizetype(n));
}

}  // namespace

int showPageMessage(const AdapterPageEnv& env, uint32_t id, unsigned type) {
    return env.box.show(env.strings.text(id), type);
}

// ---- information page

AdapterInfoView LoadAdapterInfo(const AdapterPageEnv& env, uint32_t supportedBands, const QString& dateFormat) {
    ADAPTER_DETAIL detail{};
    VERSION_INFO version{};
    if (const uint32_t status = env.api.GetAdapterInfo(env.adapter.c_str(), &detail); status != 0) {
        env.log.Error("Fails to GetAdapterInfo(%x)", status);
        detail = {};
    }
    if (const uint32_t status = env.api.GetDriverVersion(env.adapter.c_str(), &version); status != 0) {
        env.log.Error("Fails to GetDriverVersion(%x)", status);
        version = {};
    }
    AdapterInfoView view;
    // The array may be filled to its end without a terminator, so its size bounds the search.
    view.description = QString::fromUtf8(detail.deviceDescription,
                                         qsizetype(strnlen(detail.deviceDescription, sizeof detail.deviceDescription)));
    view.driverVersion =
        QStringLiteral("%1.%2.%3.%4").arg(version.major).arg(version.minor).arg(version.build).arg(version.revision);
    view.driverDate = formatDate(version.lastWrite, dateFormat);
    // The same bound for the UTF-16 name, for which strnlen cannot be used.
    size_t companyLength = 0;
    while (companyLength < std::size(version.companyName) && version.companyName[companyLength] != 0) ++companyLength;
    view.company = QString::fromUtf16(version.companyName, qsizetype(companyLength));
    // Twelve digits, five colons and the terminator.
    char mac[18];
    const uint8_t* m = detail.macAddress;
    std::snprintf(mac, sizeof mac, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
    view.mac = QString::fromLatin1(mac);

    // Bit 0x1000 decides whether there is a band picture at all, and bit 0x001 which one: 0x1001
    // gives kBitmapBandsAbg, 0x1000 alone kBitmapBandsBg, and 0x001 alone leaves it hidden.
    if (supportedBands & 0x1000) {
        view.band = AdapterInfoView::Picture::Shown;
        view.bandBitmap = (supportedBands & 0x001) ? kBitmapBandsAbg : kBitmapBandsBg;
    }
    if (supportedBands & 0x001) {
        uint32_t answer = 0;
        // A failed query gives Unchanged, which the page can tell from Hidden, the result of an
        // answer that has no picture.
        if (env.api.Get5gSupportInfo(&answer) != 0) {
            view.fiveG = AdapterInfoView::Picture::Unchanged;
        } else if (answer < std::size(kFiveGBitmaps)) {
            view.fiveG = AdapterInfoView::Picture::Shown;
            view.fiveGBitmap = kFiveGBitmaps[answer];
        }
    }
    return view;
}

// ---- Cisco compatible extensions

bool CCcxLogic::Init(AdapterPageEnv& env) {
    // Without a usable vendor mode the page is refused silently; a failed read is refused with an
    // error.
    if (!env.vendorModeUsable) return false;
    record = {};
    const uint32_t status = env.api.GetCiscoCompatiExt(&record);
    // Options that were not stored yet are no failure: the page starts from a zeroed record, with
    // the extensions off.
    if (status == kErrNotStored) {
        record = {};
    } else if (status != 0) {
        env.host.ShowError(status, kErrCcxRead);
        return false;
    }
    atLoad_ = record;
    return true;
}

// The two sub-options count only while the extensions are on. With EnableCcx 0 both at load and
// now, a changed EnableMixedCell is no modification.
bool CCcxLogic::IsModified() const {
    if (record.EnableCcx != atLoad_.EnableCcx) return true;
    if (record.EnableCcx == 0) return false;
    return record.EnableMixedCell != atLoad_.EnableMixedCell || record.EnableRadioMgr != atLoad_.EnableRadioMgr;
}

bool CCcxLogic::Apply(AdapterPageEnv& env) {
    if (!IsModified()) return true;
    env.log.Info("Apply CCXOption");
    WaitCursor wait(env.host);
    bool shift = false;
    // Control mode 0 is the Windows mode, in which the extensions cannot be turned on without a
    // shift. The user confirms that shift before anything is written, so a refusal leaves the
    // stored options alone.
    if (record.EnableCcx != 0 && env.host.CurrentControlMode() == 0) {
        if (!ConfirmVendorOperation(env.strings, env.box, env.vendorModeUsable, env.strings.text(kTextCcxNeedsVendor),
                                    0))
            return false;
        shift = true;
    }
    if (const uint32_t status = env.api.SetCiscoCompatiExt(&record); status != 0) {
        env.host.ShowError(status, kErrCcxStore);
        return false;
    }
    // If this call fails, the options are already stored but the baseline is still the old one, so
    // the next Apply repeats both calls.
    if (const uint32_t status = env.api.ChangeCcxOption(&record); status != 0) {
        env.host.ShowError(status, kErrCcxStore);
        return false;
    }
    // The options are in place from here on, so the baseline follows before the shift; a failed
    // shift makes the result false without marking the options as modified again.
    atLoad_ = record;
    return !shift || env.host.ShiftToVendorMode() == 0;
}

// ---- control page

void CAdapterCtrlLogic::Init(AdapterPageEnv& env) {
    values = {};
    values.windowsMode = env.host.CurrentControlMode() == 0;
    ADAPTER_DETAIL detail{};
    // A failed read counts as an indicator that is off.
    values.indicator = env.api.GetAdapterInfo(env.adapter.c_str(), &detail) == 0 && detail.showIcon != 0;
    vendorToolInstalled_ = env.api.CheckVendorInstall(env.vendor) != 0;
    values.vendorTool = vendorToolInstalled_ && env.api.GetSwitchMode() == 0;
    values.agentIcon = env.api.GetShowAgent(env.adapter.c_str()) != 0;
    vendorUsable_ = env.vendorModeUsable;
    wzcOffered_ = env.wzcModeOffered;
    atLoad_ = values;
}

void CAdapterCtrlLogic::ChooseManager(bool vendorTool) {
    // A vendor tool that is not installed cannot be chosen, and the call then changes nothing.
    // Otherwise the icon follows the manager and overrides an earlier choice: going to the vendor
    // tool and back leaves it on.
    if (vendorTool && !vendorToolInstalled_) return;
    values.vendorTool = vendorTool;
    values.agentIcon = !vendorTool;
}

// Under the vendor tool a pending change of the Windows mode does not count, so the loaded value
// stands in for it. The user's own choice stays in values and takes effect again once this program
// is chosen.
CAdapterCtrlLogic::Values CAdapterCtrlLogic::effective() const {
    Values v = values;
    if (v.vendorTool) v.windowsMode = atLoad_.windowsMode;
    return v;
}

bool CAdapterCtrlLogic::IsModified() const { return effective() != atLoad_; }

// Runs the checks that can forbid the switch before asking the user. Pending changes of ccx are
// stored first, so that the test of EnableCcx sees the options in force; they stay stored even if
// the user then declines. A null ccx skips that check.
bool CAdapterCtrlLogic::checkBeforeWindowsMode(AdapterPageEnv& env, CCcxLogic* ccx) {
    if (env.api.IsExtProfile(0, 1, 0, env.vendor) != 0) {
        showPageMessage(env, kMsgProfilesBlockWindows, mb::kOk | mb::kIconExclamation);
        return false;
    }
    if (ccx) {
        if (!ccx->Apply(env)) return false;
        if (ccx->record.EnableCcx != 0) {
            showPageMessage(env, kMsgCcxBlocksWindows, mb::kOk | mb::kIconExclamation);
            return false;
        }
    }
    return ask(env, kAskWindowsMode);
}

// Completes a change of manager. The adapter is initialised again unless a mode shift has just
// succeeded in the same Apply, and only then does the baseline follow. After a failure the manager
// still counts as changed, so the next Apply asks again.
bool CAdapterCtrlLogic::selectionStep(AdapterPageEnv& env, bool modeChanged) {
    if (values.vendorTool == atLoad_.vendorTool) return true;
    if (!modeChanged) {
        if (const uint32_t status = env.host.InitializeAdapter(); status != 0) {
            env.host.ShowError(status, kErrAdapterSetting);
            return false;
        }
    }
    atLoad_.vendorTool = values.vendorTool;
    if (values.vendorTool) inform(env, kMsgVendorToolManages);
    return true;
}

// Works from the manager to the control mode, then the indicator and the icon. With this program
// as manager, each stage moves its own part of the baseline when it succeeds, so an Apply repeated
// after a failure skips what is already done.
bool CAdapterCtrlLogic::Apply(AdapterPageEnv& env, CCcxLogic* ccx) {
    if (!IsModified()) return true;
    env.log.Info("Apply AdapterControl");
    WaitCursor wait(env.host);
    const Values now = effective();

    if (now.vendorTool != atLoad_.vendorTool) {
        if (!ask(env, now.vendorTool ? kAskVendorTool : kAskThisProgram)) return false;
        // Raised before the call, so the flag is set even when the switch fails.
        env.host.SetSettingsChanged();
        const uint32_t mode = now.vendorTool ? 1 : (now.windowsMode ? 0 : 2);
        // SetSwitchMode answers 0 for failure, the reverse of the calls that return a status, so
        // there is no status to show. SetShowAgent below does the same.
        if (env.api.SetSwitchMode(mode) == 0) {
            env.host.ShowError(0, kErrAdapterSetting);
            return false;
        }
    }
    if (now.vendorTool) {
        if (!selectionStep(env, false)) return false;
        atLoad_ = now;
        return true;
    }

    bool modeChanged = false;
    if (now.windowsMode != atLoad_.windowsMode) {
        uint32_t status = 0;
        if (now.windowsMode) {
            if (!checkBeforeWindowsMode(env, ccx)) return false;
            status = env.host.ShiftToWzcMode();
        } else {
            status = env.host.ShiftToVendorMode();
        }
        // Raised before the status is examined, so a failed shift counts as a change of settings
        // too.
        env.host.SetSettingsChanged();
        if (status != 0) {
            env.host.ShowError(status, kErrModeShift);
            return false;
        }
        // Recorded at once, so that a failure in a later stage does not make the next Apply shift
        // the mode again.
        atLoad_.windowsMode = now.windowsMode;
        modeChanged = true;
    }
    if (!selectionStep(env, modeChanged)) return false;

    // The one failure that does not end Apply: the error is shown, the icon is still handled and
    // the result may be true. The baseline keeps the old value, so the indicator remains modified.
    if (now.indicator != atLoad_.indicator) {
        if (const uint32_t status = env.api.SetIndicator(env.adapter.c_str(), now.indicator ? 1 : 0); status != 0)
            env.host.ShowError(status, kErrAdapterSetting);
        else atLoad_.indicator = now.indicator;
    }
    if (now.agentIcon != atLoad_.agentIcon) {
        if (env.api.SetShowAgent(env.adapter.c_str(), now.agentIcon ? 1 : 0) == 0) {
            env.host.ShowError(0, kErrAdapterSetting);
            return false;
        }
        // The agent hears of the change only after it is stored.
        env.host.NotifyAgent(kNoticeShowChange, now.agentIcon ? 1 : 0);
        if (!now.agentIcon) inform(env, kMsgShowAgentHidden);
        atLoad_.agentIcon = now.agentIcon;
    }
    return true;
}

// ---- band page

void CAdapterBandLogic::Init(bool withA, bool withBg) {
    a = aAtLoad_ = withA;
    bg = bgAtLoad_ = withBg;
}

bool CAdapterBandLogic::Apply(AdapterPageEnv& env) {
    if (!IsModified()) return true;
    // At least one band must stay selected; the check comes before the agent is notified or the
    // radio touched.
    if (!a && !bg) {
        showPageMessage(env, kMsgNoBand, mb::kOk | mb::kIconExclamation);
        return false;
    }
    env.log.Info("Apply AdapterBand");
    WaitCursor wait(env.host);
    // a alone gives 0x001, bg alone 0x110 and both together 0x111.
    const uint32_t bands = (a ? 0x001u : 0u) | (bg ? 0x110u : 0u);
    env.host.NotifyAgent(kNoticeDisableAdapter, 1);
    // The last argument passes on the current radio state, 1 when the adapter's status says the
    // radio is off.
    if (const uint32_t status = env.api.SetVendorRadioMode(env.adapter.c_str(), env.vendor, bands,
                                                           env.status == 1 ? 1 : 0);
        status != 0) {
        env.host.ShowError(status, kErrAdapterSetting);
        return false;
    }
    aAtLoad_ = a;
    bgAtLoad_ = bg;
    env.host.SetSettingsChanged();
    return true;
}

}  // namespace vddialogs
