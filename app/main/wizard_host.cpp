/*
 * Builds the session of one wizard run from the program's parts and shows its dialog. Run keeps
 * the session on its stack, so the new profile is copied out of the wizard before the dialog, the
 * wizard and the adapters are destroyed.
 */
#include "app/main/wizard_host.h"

#include "app/dialogs/profile_pages.h"
#include "app/kit/resource_package.h"

namespace vdmain {

namespace {

// Wraps the filling call in a function that returns the list, so that symbols can be made in the
// initialiser list, before env takes it.
CBitmapGroupList profileSymbols(const vdkit::ResourcePackage& package) {
    CBitmapGroupList symbols;
    vddialogs::loadProfileSymbols(package, symbols);
    return symbols;
}

}  // namespace

ProgramWizardSession::ProgramWizardSession(const CProgramProfileWizard::Parts& p)
    : model(p.model),
      api(p.model),
      security(p.model),
      host(p.model, p.presenter),
      context{security,     p.presenter.strings(), p.box, p.model.IsVendorModeUsable(), p.model.GetAdapterId().vendor,
              p.contextHelp},
      symbols(profileSymbols(p.package)),
      env{p.package, context, symbols, &p.busy},
      wizard({api, host, context, p.log}),
      dialog(wizard, env, p.log, p.parent ? p.parent() : nullptr) {}

std::optional<BASICPROFILE_INFO> ProgramWizardSession::Run(int item, bool administrator) {
    if (!dialog.Run(item, administrator, model.CurrentControlMode(), model.GetAdapterId().vendor)) return std::nullopt;
    return wizard.basic();
}

std::optional<BASICPROFILE_INFO> CProgramProfileWizard::Run(int item, bool administrator) {
    ProgramWizardSession session(p_);
    return session.Run(item, administrator);
}

}  // namespace vdmain
