/*
 * Three thin adapters connect the wizard's interfaces to the library's global functions, the
 * network model and the error presenter. CProgramProfileWizard holds only the parts between runs;
 * its Run builds a ProgramWizardSession, which owns the adapters, the wizard and the dialog and
 * ends with the run. The adapters of a session share one CNetworkModel by reference, so the model
 * must outlive the session.
 */
#pragma once
// The add-profile wizard in the main program: the wizard's library calls and its host over the
// network model, the error presentation and the busy section.
#include <QWidget>

#include <functional>
#include <optional>

#include "app/dialogs/profile_wizard.h"
#include "app/dialogs/wizard_dialog.h"
#include "app/kit/app_settings.h"
#include "app/main/connection_manager.h"
#include "app/main/error_presentation.h"
#include "app/main/network_model.h"
#include "app/main/small_controls.h"
#include "common/vdlancmn.h"
#include "netmgmt/vdlannet.h"

class CLogFile;

namespace vdkit {
class ModalSection;
class ResourcePackage;
}  // namespace vdkit

namespace vdmain {

// The network library's calls go through the model, whose calls they take turns with.
class CLibraryWizardApi final : public vddialogs::IWizardApi {
public:
    explicit CLibraryWizardApi(CNetworkModel& model) : model_(model) {}
    // The leading :: selects the library's global function. Without it the name would find this
    // method, which would call itself without end.
    uint32_t SsidDuplicateCheck(uint32_t saved, const char* ssid, uint32_t adhoc) override {
        return ::SsidDuplicateCheck(saved, ssid, adhoc);
    }
    uint32_t ProfileDuplicateCheck(uint32_t saved, const char* name) override {
        return ::ProfileDuplicateCheck(saved, name);
    }
    uint32_t GetProfileNum(uint32_t saved, uint32_t kind) override { return ::GetProfileNum(saved, kind); }
    uint32_t SetAllProfileInfo(uint32_t saved, uint32_t count, uint32_t add, uint32_t kind, BASICPROFILE_INFO* basic,
                               EAP_INFO* ext) override {
        // Only the calls wrapped in CallLibrary take turns with the model's own. The duplicate
        // checks, GetProfileNum, IsShareProfilePossible, SelectModeChkFlg and ConvertProfile go
        // straight to the library.
        return model_.CallLibrary([&] { return ::SetAllProfileInfo(saved, count, add, kind, basic, ext); });
    }
    uint32_t IsShareProfilePossible(BASICPROFILE_INFO* basic, EAP_INFO* ext) override {
        return ::IsShareProfilePossible(basic, ext);
    }
    uint32_t SelectModeChkFlg(BASICPROFILE_INFO* basic, EAP_INFO* ext) override {
        return ::SelectModeChkFlg(basic, ext);
    }
    void ConvertProfile(BASICPROFILE_INFO* basic, EAP_INFO* ext, uint32_t mode, uint32_t vendor) override {
        ::ConvertProfile(basic, ext, mode, vendor);
    }
    uint32_t ScanTargetDetails(BASICPROFILE_INFO* basic, EAP_INFO* ext) override {
        return model_.CallLibrary([&] { return ::ScanTargetDetails(basic, ext); });
    }
    uint32_t IsInvalidProfile2(uint32_t flags, uint32_t controlMode, uint32_t vendor) override {
        return model_.CallLibrary([&] { return ::IsInvalidProfile2(flags, controlMode, vendor); });
    }
    uint32_t IsSsoInstall() override {
        return model_.CallLibrary([] { return ::IsSsoInstall(); });
    }
    bool LockProfiles(uint32_t milliseconds) override {
        // A fresh lock object for each attempt; emplace first destroys one left from an earlier
        // call. The object stays in lock_ even when Lock answers something other than 1, until the
        // next attempt, UnlockProfiles or the end of the adapter.
        lock_.emplace();
        return lock_->Lock(milliseconds) == 1;
    }
    // Ends the lock by destroying its object; does nothing when none is held.
    void UnlockProfiles() override { lock_.reset(); }

private:
    CNetworkModel& model_;
    std::optional<CProfileSync> lock_;
};

class CLibrarySecurityApi final : public vddialogs::ISecurityApi {
public:
    explicit CLibrarySecurityApi(CNetworkModel& model) : model_(model) {}
    uint32_t IsInvalidProfile(uint32_t flags) override {
        return model_.CallLibrary([&] { return ::IsInvalidProfile(flags); });
    }
    uint32_t IsSimInstall() override {
        return model_.CallLibrary([] { return ::IsSimInstall(); });
    }
    uint32_t GetPacList(uint32_t* count, PAC_ENTRY* entries) override {
        return model_.CallLibrary([&] { return ::GetPacList(count, entries); });
    }

private:
    CNetworkModel& model_;
};

class CModelWizardHost final : public vddialogs::IWizardHost {
public:
    CModelWizardHost(CNetworkModel& model, CErrorPresenter& presenter) : model_(model), presenter_(presenter) {}
    std::optional<NETWORK_ENTRY> ScanEntry(int item) override {
        // There are two ways to get no entry: an index the model rejects, and a listed item that
        // has no scan record. The index is tested first, so GetItem is asked only for valid ones.
        if (!model_.IsValidIndex(item)) return std::nullopt;
        const NETWORK_ITEM entry = model_.GetItem(item);
        if (!entry.scan) return std::nullopt;
        // Hands out a copy, so the caller keeps nothing that points into the model's list.
        return *entry.scan;
    }
    uint32_t CurrentControlMode() override { return model_.CurrentControlMode(); }
    uint32_t AdapterVendor() override { return model_.GetAdapterId().vendor; }
    uint32_t ShiftToVendorMode() override { return model_.ShiftToVendorMode(); }
    // The interface passes the mode unsigned and the model takes it signed; the cast keeps the
    // bits, so 0xFFFFFFFF arrives as -1.
    uint32_t CheckFunctionDialog(uint32_t mode) override { return model_.CheckFunctionDialog(int32_t(mode)); }
    uint32_t InitializeAdapter(uint32_t controlMode) override { return model_.InitializeAdapter(controlMode); }
    void ShowErrorMessage(uint32_t status, uint32_t id) override { presenter_.ShowErrorMessage(status, id); }
    uint32_t MaxItems() override { return vdkit::appSettings().maxItems(); }

private:
    CNetworkModel& model_;
    CErrorPresenter& presenter_;
};

class CProgramProfileWizard final : public IProfileWizard {
public:
    // Borrowed parts: copying the struct copies the references, not the objects, so these must
    // outlive the CProgramProfileWizard that keeps them.
    struct Parts {
        CNetworkModel& model;
        CErrorPresenter& presenter;
        IMessageBox& box;
        const vdkit::ResourcePackage& package;
        vdkit::ModalSection& busy;
        CLogFile& log;
        // Asked when a session is built, so the dialog gets the window that is right at that
        // moment; an empty function gives a dialog without a parent.
        std::function<QWidget*()> parent;
        vddialogs::ContextHelp contextHelp = {};
    };
    explicit CProgramProfileWizard(const Parts& parts) : p_(parts) {}
    std::optional<BASICPROFILE_INFO> Run(int item, bool administrator) override;

private:
    Parts p_;
};

// The wizard of one run over the program's parts, its dialog not yet shown.
struct ProgramWizardSession {
    explicit ProgramWizardSession(const CProgramProfileWizard::Parts& parts);
    // Shows the dialog modally; the new profile, none when it was cancelled or could not open.
    std::optional<BASICPROFILE_INFO> Run(int item, bool administrator);

    // Members are built in this order and destroyed in reverse. The adapters come before the
    // context and wizard that use them, symbols and context before env, and the dialog last, so it
    // is gone before the things it works on. Moving a member above one that its initialiser reads
    // would use an object not yet built.
    CNetworkModel& model;
    CLibraryWizardApi api;
    CLibrarySecurityApi security;
    CModelWizardHost host;
    vddialogs::SecurityContext context;
    CBitmapGroupList symbols;
    vddialogs::WizardEnv env;
    vddialogs::CProfileWizard wizard;
    vddialogs::CProfileWizardDlg dialog;
};

}  // namespace vdmain
