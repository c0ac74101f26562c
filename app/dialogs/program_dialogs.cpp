/*
 * Runs the modal options dialog and the settings password prompt for the main program, which
 * receives them as the interface the factory returns. Both dialogs are built for one call over a
 * single context that lives as long as this object.
 */
#include "app/dialogs/program_dialogs.h"

#include "app/dialogs/options_context.h"
#include "app/dialogs/options_dialog.h"
#include "app/dialogs/settings_password.h"
#include "app/main/busy_section.h"
#include "app/main/network_model.h"

namespace vddialogs {

namespace {

class CProgramSettingsDialogs final : public vdmain::ISettingsDialogs {
public:
    // The notify callback captures this and reads parts_ when it is called, so the object must not
    // be copied or moved while the context is in use.
    explicit CProgramSettingsDialogs(const vdmain::SettingsDialogParts& parts)
        : parts_(parts), api_(parts.model), context_{parts.package,
                                                     parts.strings,
                                                     parts.box,
                                                     parts.presenter,
                                                     parts.model,
                                                     api_,
                                                     parts.log,
                                                     passState_,
                                                     parts.showFlags,
                                                     [this](uint32_t code, uint32_t value) { parts_.host.NotifyAgent(code, value, {}); },
                                                     parts.contextHelp} {}

    bool RunOptions() override {
        COptionDlg dialog(context_, parts_.window());
        dialog.exec();
        return dialog.settingsChanged();
    }

    void PromptPassword() override {
        parts_.model.LoadProtectInfo();
        PROTECT_INFO record{};
        parts_.model.CopyProtectInfo(record);
        // A protect value of 0 returns before the busy section is entered and before a dialog
        // exists.
        if (record.protect == 0) return;
        // Declared before the dialog so that it is destroyed after it and spans the whole modal
        // run.
        vdmain::CBusySection section(parts_.busy);
        CPasswordDlg dialog(context_, CPasswordCheck::kCheckSettings, parts_.window());
        dialog.SetShowHint(true);
        dialog.exec();
    }

private:
    vdmain::SettingsDialogParts parts_;
    CLibraryOptionsApi api_;
    uint32_t passState_ = kPassNotAsked;
    // Stays last: members are initialized in declaration order, and this one is built from api_
    // and passState_.
    OptionContext context_;
};

}  // namespace

std::unique_ptr<vdmain::ISettingsDialogs> makeSettingsDialogs(const vdmain::SettingsDialogParts& parts) {
    return std::make_unique<CProgramSettingsDialogs>(parts);
}

}  // namespace vddialogs
