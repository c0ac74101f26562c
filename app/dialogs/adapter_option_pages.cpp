// The adapter's pages of the options dialog.
#include <QApplication>

#include <algorithm>
#include <memory>

#include "app/dialogs/adapter_api.h"
#include "app/dialogs/adapter_page_widgets.h"
#include "app/dialogs/options_dialog.h"
#include "app/kit/app_settings.h"
#include "app/main/error_presentation.h"

namespace vddialogs {

// The pages, the libraries they call and what they ask of the program: the network model's
// control modes, the agent, the tree's settings-changed flag and the error presentation.
struct AdapterPages final : IAdapterPagesHost {
    // Initialisation follows the order of declaration: library comes before api and paramApi,
    // which refer to it when the context brings no replacement, and env comes after api, which it
    // is given along with this object.
    AdapterPages(OptionContext& c, COptionDlg& d)
        : context(c),
          dialog(d),
          library(&c.model),
          api(c.adapterApi ? *c.adapterApi : library),
          paramApi(c.paramApi ? *c.paramApi : library),
          settings(c.settings ? *c.settings : vdkit::appSettings()),
          env{api, *this, c.strings, c.box, c.log, {}, 3, 0, false, false, 1} {
        // A snapshot taken when the pages are made. The mode calls below ask the model afresh, but
        // env keeps the name, vendor and status read here.
        const vdmain::ADAPTER_ID adapter = c.model.GetAdapterId();
        env.adapter = adapter.name;
        env.vendor = adapter.vendor;
        env.status = adapter.status;
        env.vendorModeUsable = c.model.IsVendorModeUsable();
        env.wzcModeOffered = c.model.WzcModeOffered() != 0;
        env.disable5G = settings.disable5G();
    }

    uint32_t ShiftToVendorMode() override { return context.model.ShiftToVendorMode(); }
    uint32_t ShiftToWzcMode() override { return context.model.ShiftToWzcMode(); }
    uint32_t InitializeAdapter() override {
        // Control mode 0 initialises with vendor 0, any other mode with the adapter's own: for
        // vendor 2, mode 0 passes 0 and mode 1 passes 2.
        return context.model.InitializeAdapter(context.model.CurrentControlMode() == 0 ? 0 : env.vendor);
    }
    uint32_t CurrentControlMode() const override { return context.model.CurrentControlMode(); }
    void NotifyAgent(uint32_t code, uint32_t value) override {
        if (context.notifyAgent) context.notifyAgent(code, value);
    }
    void SetSettingsChanged() override {
        if (dialog.tree()) dialog.tree()->setSettingsChanged(1);
    }
    void ShowError(uint32_t status, uint32_t messageId) override {
        context.presenter.ShowErrorMessage(status, messageId);
    }
    void SetWaitCursor(bool on) override {
        // Qt stacks override cursors, so each call with true needs one with false, or the wait
        // cursor stays.
        if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    }

    OptionContext& context;
    COptionDlg& dialog;
    CLibraryAdapterApi library;
    IAdapterPagesApi& api;
    IAdapterParamApi& paramApi;
    const vdkit::CAppSettings& settings;
    // Declared before the pages, which are built on a reference to it, so that it is destroyed
    // after them.
    AdapterPageEnv env;
    std::unique_ptr<CAdapterInfoPage> info;
    std::unique_ptr<CAdapterCtrlPage> control;
    std::unique_ptr<CAdapterBandPage> band;
    std::unique_ptr<CAdapterParamPage> parameters;
    std::unique_ptr<CCcxPage> ccx;
};

// Deleting needs the complete type, and AdapterPages is defined only in this source file.
void AdapterPagesDeleter::operator()(AdapterPages* pages) const { std::default_delete<AdapterPages>()(pages); }

void COptionDlg::CreateAdapterPages(const std::vector<uint32_t>& planned) {
    const auto wanted = [&planned](uint32_t item) {
        return std::find(planned.begin(), planned.end(), item) != planned.end();
    };
    // The information page is the gate: if it is not planned, none of the other adapter pages is
    // made, whatever the plan says.
    if (!wanted(kItemAdapterInfo)) return;
    adapter_.reset(new AdapterPages(context_, *this));
    AdapterPages& a = *adapter_;
    const vdkit::ResourcePackage& package = context_.package;

    a.info = std::make_unique<CAdapterInfoPage>(a.env, package, radio_.supported);
    createPage(a.info.get(), kItemAdapterInfo);
    if (wanted(kItemAdapterControl)) {
        a.control = std::make_unique<CAdapterCtrlPage>(a.env, package);
        createPage(a.control.get(), kItemAdapterControl);
    }
    if (wanted(kItemBand)) {
        a.band = std::make_unique<CAdapterBandPage>(a.env, package);
        // The ticks go in before the window is made, as the page's OnInitDialog fills its boxes
        // from its logic. With only kRadioA set in the current bands, A is ticked and BG is not.
        a.band->SetChecks((radio_.current & kRadioA) != 0, (radio_.current & kRadioBG) != 0);
        createPage(a.band.get(), kItemBand);
    }
    // These two are not offered when they have nothing to show: they get no window.
    if (wanted(kItemParameters)) {
        a.parameters = std::make_unique<CAdapterParamPage>(a.env, package, a.paramApi);
        // When Prepare answers false the page object stays but has no window, so a non-null
        // pointer does not mean that the page is shown.
        if (a.parameters->Prepare(a.settings)) createPage(a.parameters.get(), kItemParameters);
    }
    if (wanted(kItemCcx)) {
        a.ccx = std::make_unique<CCcxPage>(a.env, package);
        if (a.ccx->Prepare()) createPage(a.ccx.get(), kItemCcx);
    }
    // The control page hands the Cisco page's logic to its own Apply. They are linked only if the
    // Cisco page got a window and the status in env, read when the pages were made, was not
    // WaveOff.
    if (a.control && a.ccx && a.ccx->IsWindow() && a.env.status != uint32_t(vdmain::AdaptorStatus::WaveOff))
        a.control->SetCcxPage(a.ccx.get());
}

}  // namespace vddialogs
