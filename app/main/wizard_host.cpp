#include "app/main/wizard_host.h"

#include <array>

#include "app/kit/resource_package.h"

namespace vdmain {

namespace {

constexpr unsigned kFirstProfileIcon = 5301;

QList<std::array<QIcon, 2>> profileIcons(const vdkit::ResourcePackage& package) {
    QList<std::array<QIcon, 2>> icons;
    for (unsigned id = kFirstProfileIcon; !package.icon(id).isNull(); ++id)
        icons.push_back({package.icon(id), package.icon(id)});
    return icons;
}

}  // namespace

ProgramWizardSession::ProgramWizardSession(const CProgramProfileWizard::Parts& p)
    : model(p.model),
      api(p.model),
      security(p.model),
      host(p.model, p.presenter),
      context{security, p.presenter.strings(), p.box, p.model.IsVendorModeUsable(), p.model.GetAdapterId().vendor},
      env{p.package, context, profileIcons(p.package), &p.busy, {}},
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
