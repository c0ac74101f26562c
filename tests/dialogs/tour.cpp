// Writes pictures of the EAP sheet with each page, the certificate selection, the PAC list, the
// options dialog with each of its pages, the password dialog, the profile pages, the add-profile
// wizard's pages, the export and import dialogs and the network chooser to the folder given
// (scripts/screens.sh), on a machine folder of its own with a few certificates.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/dialogs/adapter_page_widgets.h"
#include "app/dialogs/cert_select_dialog.h"
#include "app/dialogs/eap_pages.h"
#include "app/dialogs/network_chooser.h"
#include "app/dialogs/options_dialog.h"
#include "app/dialogs/pac_list_dialog.h"
#include "app/dialogs/profile_file_dialogs.h"
#include "app/dialogs/profile_manager.h"
#include "app/dialogs/profile_pages.h"
#include "app/dialogs/security_choices.h"
#include "app/dialogs/security_pages.h"
#include "app/dialogs/settings_password.h"
#include "app/dialogs/wizard_dialog.h"
#include "app/kit/app_settings.h"
#include "app/kit/resource_package.h"
#include "common/log_file.h"
#include "platform/cert/cert_store.h"
#include "tests/dialogs/adapter_fakes.h"
#include "tests/dialogs/cert_fixtures.h"
#include "tests/dialogs/dialog_fakes.h"
#include "tests/dialogs/file_fakes.h"
#include "tests/dialogs/options_fakes.h"
#include "tests/dialogs/profile_fakes.h"
#include "tests/dialogs/wizard_fakes.h"
#include "tests/kit/tour_frame.h"

using namespace vddialogs;

namespace {

// Builds each dialog, sheet and page over fakes, shows it without a modal loop and hands it to a
// TourFrame for saving. The frame supplies the resource package and the exit status, and it is
// told when a page cannot be created or prepared. The certificates go into the stores first, since
// later dialogs refer to them by id, and one security context carries the scripted API, the
// strings and the message box to most of what is shown. Within main, data is set in the fakes
// before the dialog that reads it is loaded or opened.
struct PackageStrings final : IStrings {
    explicit PackageStrings(const vdkit::ResourcePackage& package) : package_(package) {}
    QString text(uint32_t id) const override { return package_.string(id); }
    // Held by reference, so the package has to outlive this object.
    const vdkit::ResourcePackage& package_;
};

// Answers OK to every message, so no picture waits for a click, and sends the text to stderr where
// a run's output still shows it.
struct SilentBox final : IMessageBox {
    int show(const QString& text, unsigned) override {
        std::fprintf(stderr, "dialogs_tour: message: %s\n", qPrintable(text));
        return vdmain::mb::kIdOk;
    }
};

struct TourApi final : ISecurityApi {
    uint32_t IsInvalidProfile(uint32_t) override { return 0; }
    uint32_t IsSimInstall() override { return 1; }
    // Serves both halves of a count-then-fetch call. With null entries only the count is set;
    // otherwise at most *count entries are copied. The copy has to come before the assignment,
    // which overwrites the caller's capacity: a caller with room for 1 gets one entry and is still
    // told 2.
    uint32_t GetPacList(uint32_t* count, PAC_ENTRY* entries) override {
        const PAC_ENTRY pacs[] = {vdtest::makePac({1, 2, 3}, "Corporate RADIUS", "issued 2026-03-01"),
                                  vdtest::makePac({4, 5}, "Guest network", "issued 2026-06-12")};
        if (entries) std::copy(std::begin(pacs), std::begin(pacs) + std::min<uint32_t>(*count, 2), entries);
        *count = 2;
        return 0;
    }
};

// One wizard over fakes, for its pictures.
struct TourWizard {
    // Members are constructed in declaration order, not in the order written here. The host needs
    // the api, the wizard needs the api, host and log, and the dialog needs the wizard and log, so
    // moving a member up would hand out something not yet constructed.
    TourWizard(const SecurityContext& context, const WizardEnv& env)
        : wizard({api, host, context, log}), dialog(wizard, env, log) {}
    vdtest::FakeWizardApi api;
    vdtest::FakeWizardHost host{api};
    CLogFile log;
    CProfileWizard wizard;
    CProfileWizardDlg dialog;
};

}  // namespace

int main(int argc, char** argv) {
    // Qt requires the application object before the first widget, so it comes ahead of everything
    // else.
    QApplication app(argc, argv);
    vdtour::TourFrame tour(argc, argv, "dialogs_tour");
    // A frame that did not start properly ends the run here, before its package is used.
    if (tour.status() != 0) return tour.status();
    const vdkit::ResourcePackage& package = tour.package();

    const auto root = vdtest::makeCertificate({{NID_commonName, "Veradyn Test Root CA"}});
    const auto alice = vdtest::makeCertificate({{NID_commonName, "Alice Example"}}, &root, 2);
    const auto laptop = vdtest::makeCertificate({{NID_commonName, "laptop-17.corp.example"}}, &root, 3);
    platform::cert::addCertificate("MY", alice.pem(), std::string("Work login"));
    platform::cert::addCertificate("MY", laptop.pem(), std::nullopt);
    platform::cert::addCertificate("ROOT", root.pem(), std::nullopt);

    PackageStrings strings(package);
    SilentBox box;
    TourApi api;
    SecurityContext context{api, strings, box, true, 1};
    const EapPageEnv env{package, context, {}, {}, {}};

    // The widget is shown and sized first, then the pending events are processed, so that layout
    // and painting have taken place before the picture is taken. Widgets are passed by reference
    // and stay with the caller.
    auto save = [&](QWidget& widget, const char* name) {
        widget.show();
        widget.adjustSize();
        QCoreApplication::processEvents();
        tour.save(widget, QString::fromLatin1(name));
    };

    // Indexed by the EAP type code. The loop starts at kEapTls, so the empty first slot is filler
    // that keeps codes and names aligned. A type added after kEapSim needs a name here as well, or
    // the lookup runs past the end.
    const char* names[] = {"",         "eap_tls",  "eap_peap_mschapv2", "eap_peap_tls", "eap_ttls",
                           "eap_leap", "eap_fast", "eap_peap_gtc",      "eap_sim"};
    for (uint32_t type = kEapTls; type <= kEapSim; ++type) {
        EapBlockBytes block{};
        writeU32(block, 0, 1);
        writeU32(block, 12, type);
        writeU32(block, 16, 596);
        // The map gives optional offsets, since the types do not share one layout. Only the fields
        // a type has are written; the rest of the block stays zero from its initialisation. The
        // source is 2 for the two certificate types, TLS and PEAP-TLS, and 5 for the others that
        // have one.
        const EapFieldMap& fields = eapFields(type);
        if (fields.source) writeU32(block, *fields.source, type == kEapTls || type == kEapPeapTls ? 2 : 5);
        if (fields.userName) writeText(block, *fields.userName, kUserNameSize, "alice");
        if (fields.password) writeText(block, *fields.password, kPasswordSize, "not shown");
        if (fields.domain) writeText(block, *fields.domain, kDomainSize, "CORP");
        if (fields.client) writeCert(block, *fields.client, alice.id());
        if (fields.root) writeCert(block, *fields.root, root.id());
        if (fields.server) writeText(block, *fields.server, kServerSize, "radius.corp.example");
        BASICPROFILE_INFO basic{};
        basic.kind = kKindPersonal;
        basic.authentication = kAuthWpa2;
        CEapSettings model;
        // The model takes the block before the sheet is built on it. A fresh model for each type
        // keeps one type's values out of the next picture, and the sheet, declared later, is
        // destroyed before its model.
        model.Init(block, 1, 1, 1, basic, api);
        const auto sheet = makeEapSheet(model, type, env);
        save(*sheet, names[type]);
    }

    // The personal list is handed Alice's certificate id, the root list a zeroed one.
    CCertSelectDlg personal(package, context, 0, alice.id());
    save(personal, "cert_select_personal");
    CCertSelectDlg roots(package, context, 1, CERT_ID{});
    save(roots, "cert_select_root");
    PAC_ENTRY none{};
    CPacListDlg pacs(package, context, none);
    save(pacs, "pac_list");

    // The adapter pages, each in a holder of its own, the parameters from the program folder's
    // Veradyn.ini.
    // An Intel adapter with both bands, its vendor's tool installed, and a few driver values.
    vdtest::FixedAdapterApi adapterApi;
    // The size limit cuts a longer text and keeps the terminating null inside the array.
    std::snprintf(adapterApi.detail.deviceDescription, sizeof adapterApi.detail.deviceDescription,
                  "Intel Wireless LAN 4222AG Adapter");
    const uint8_t mac[6] = {0x00, 0x1B, 0x77, 0xA0, 0x0F, 0x3C};
    std::copy(std::begin(mac), std::end(mac), adapterApi.detail.macAddress);
    adapterApi.version = {9, 0, 4, 39, {2006, 3, 3, 15, 10, 0, 0, 0}, u"Intel Corporation", 0};
    adapterApi.ccx = {1, 1, 0};
    adapterApi.numbers = {{"RoamAggressiveness", 4}, {"AdHocChannel24", 6}};
    vdtest::QuietAdapterHost host;
    CLogFile log;
    AdapterPageEnv adapterEnv{adapterApi, host, strings, box,  log, "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}",
                              1,          4,    true,    true, 1};
    // Loaded before the parameter page prepares itself from it, and used again by the options
    // dialog below, so it has to live until both are done.
    vdkit::CAppSettings settings;
    settings.Load(tour.programFolder());
    // The holders outlive the pages, which leave them as they go.
    std::vector<std::unique_ptr<QWidget>> holders;
    // Creates the page inside a new holder and takes the picture of the holder. When creation
    // fails the tour is marked as failed and null comes back, so a caller that wants more pictures
    // of the page must test the result. The holder reference points into the vector and stays
    // valid because nothing is appended before the lambda returns.
    auto savePage = [&](COptionPage& page, unsigned layout, const char* name) -> QWidget* {
        auto& holder = holders.emplace_back(std::make_unique<QWidget>());
        if (!PageCreateAt(&page, package, layout, {0, 0}, holder.get())) {
            tour.failed();
            return nullptr;
        }
        page.show();
        // expandedTo takes the larger value in each direction, so a hint of 380 by 340 gives 420
        // by 340. The page is then stretched to the same size: save calls adjustSize, and a widget
        // without a layout takes its size there from its children.
        holder->resize(page.sizeHint().expandedTo(QSize(420, 300)));
        page.resize(holder->size());
        save(*holder, name);
        return holder.get();
    };
    CAdapterInfoPage info(adapterEnv, package, 0x1111);
    savePage(info, kTemplateAdapterInfo, "option_adapter_info");
    CAdapterCtrlPage control(adapterEnv, package);
    savePage(control, kTemplateAdapterCtrl, "option_adapter_control");
    CAdapterBandPage band(adapterEnv, package);
    band.SetChecks(true, true);
    savePage(band, kTemplateAdapterBand, "option_adapter_band");
    CCcxPage ccx(adapterEnv, package);
    // A CCX page that declines to prepare is left out without counting as a failure. The parameter
    // page below is stricter: there a false result marks the tour as failed.
    if (ccx.Prepare()) savePage(ccx, kTemplateCcx, "option_ccx");
    CAdapterParamPage params(adapterEnv, package, adapterApi);
    if (!params.Prepare(settings)) tour.failed();
    // One page gives three pictures. ShowParameter changes the selected parameter in place, and
    // the holder is saved again each time because the page lives inside it.
    if (QWidget* holder = savePage(params, kTemplateAdapterParam, "option_adapter_params")) {
        params.ShowParameter(1);
        save(*holder, "option_adapter_params_list");
        params.ShowParameter(4);
        save(*holder, "option_adapter_params_sub");
    }

    // The options dialog of an administrator, each page selected in turn, and the password dialog.
    {
        // The rig has a scope of its own and is declared first, so it outlives the options and
        // dialogs that use its parts.
        vdtest::OptionsRig rig(vdtest::protectedWith("opensesame"));
        vddialogs::OptionContext options{package,       strings, box,         rig.rig.presenter,
                                         rig.rig.model, rig.api, rig.rig.log, rig.passState,
                                         rig.showFlags, {},      {}};
        // Filled in before the dialog is built from the options. The same fake serves as both the
        // adapter and the parameter interface.
        options.adapterApi = &adapterApi;
        options.paramApi = &adapterApi;
        options.settings = &settings;
        COptionDlg dialog(options);
        // Called by hand, as the dialog is shown without being run, and before its tree and pages
        // are used.
        dialog.OnInitDialog();
        const std::pair<uint32_t, const char*> optionPages[] = {{kItemVersion, "options_version"},
                                                                {kItemGeneral, "options_general"},
                                                                {kItemProtect, "options_protect"},
                                                                {kItemAdapterInfo, "options_adapter_info"},
                                                                {kItemAdapterControl, "options_adapter_control"},
                                                                {kItemBand, "options_adapter_band"},
                                                                {kItemParameters, "options_adapter_params"},
                                                                {kItemCcx, "options_ccx"}};
        for (const auto& [item, name] : optionPages) {
            // The item code leads to its page and the page to its tree entry. Making that entry
            // current switches pages the way a user's selection does, so the tree and the page
            // agree in the picture.
            dialog.tree()->setCurrentItem(dialog.tree()->itemOf(dialog.page(item)));
            save(dialog, name);
        }
        CPasswordDlg prompt(options, CPasswordCheck::kCheckSettings);
        prompt.OnInitDialog();
        save(prompt, "password_start");
        CPasswordDlg collect(options, CPasswordCheck::kCollect);
        // The hint and the prompt are set before OnInitDialog, ahead of the picture. The literal
        // prompt stands in only when the package has no text for string 2581.
        collect.SetShowHint(false);
        collect.SetPrompt(package.string(2581).isEmpty() ? QStringLiteral("Type the password of the profile file:")
                                                         : package.string(2581));
        collect.OnInitDialog();
        save(collect, "password_file");
    }

    vdtest::FileRig files;
    // Ids of the form 0x1nnn go into store 1 and 0x2nnn into store 2, the same split as between
    // the shared and personal profiles further down.
    files.api.store[1] = {vdtest::fileProfile(0x1001, 1, "Head office"), vdtest::fileProfile(0x1002, 3, "Warehouse")};
    files.api.store[2] = {vdtest::fileProfile(0x2001, 2, "Home"), vdtest::fileProfile(0x2002, 2, "Corner cafe"),
                          vdtest::fileProfile(0x2003, 2, "Train table", 1)};
    files.api.entries = {vdtest::fileEntry("Head office", 1), vdtest::fileEntry("Home", 1),
                         vdtest::fileEntry("Train table", 0)};
    // Set before importer.Open() below, which is given this scripted chooser through its context.
    files.chooser.openPath = QStringLiteral("/home/alice/Documents/profiles-2026.vpf");
    PackageStrings fileStrings(package);
    SecurityContext fileSecurity{api, fileStrings, box, true, 1};
    const FileDialogContext fileContext{files.api, files.owner, files.chooser, fileSecurity, files.presenter, 16};
    CExportProfileDlg exporter(package, fileContext);
    // Ticks the first profile so the picture shows a selection. This relies on the stores above
    // having filled the list, as item 0 is used without a test.
    exporter.list()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    save(exporter, "export_profiles");
    // Changed between the two dialogs because they share one context: the exporter's picture is
    // already taken, the importer is not yet built.
    files.owner.itemCode = 0x99930000;
    CImportProfileDlg importer(package, fileContext);
    importer.Open();
    save(importer, "import_profiles");

    CSelectNetworkDlg chooser(package, strings, box,
                              {{0, QStringLiteral("Corner cafe"), 0}, {3, QStringLiteral("Train table"), 1}});
    save(chooser, "select_network");

    // The profile pages on a few profiles.
    vdtest::RecordingPageHost pageHost;
    vdtest::addProfile(pageHost.profiles, 0x1001, "Corporate", "corp-wlan", kKindShared);
    vdtest::addProfile(pageHost.profiles, 0x2001, "Home", "home-net");
    vdtest::addProfile(pageHost.profiles, 0x2002, "Camping", "tent", kKindPersonal, 1);
    pageHost.profiles.sharedEditable = true;
    vdmain::CBitmapGroupList symbols;
    // The symbols are loaded once and then shared by the profile pages, the profile manager and
    // the wizard, so they must outlive all of these.
    loadProfileSymbols(package, symbols);
    const ProfilePageEnv pages{package, context, pageHost, symbols};
    CProfileGeneralPage general(pages);
    general.Load(0x2001);
    save(general, "profile_general");
    CSsidPage ssid(pages);
    ssid.Show(0x2002);
    save(ssid, "profile_ssid");
    CIpSettingsPage ipPage(pages);
    // Zeroed first, so each address not copied in below stays 0.0.0.0.
    IP_INFO fixed{};
    const uint8_t address[4] = {192, 168, 10, 20}, mask[4] = {255, 255, 255, 0}, dns[4] = {192, 168, 10, 1};
    std::copy(address, address + 4, fixed.address);
    std::copy(mask, mask + 4, fixed.mask);
    std::copy(dns, dns + 4, fixed.dns1);
    fixed.winsAuto = 1;
    ipPage.Load(fixed);
    save(ipPage, "profile_ip");
    CProfileRootPage rootPage(pages);
    rootPage.ShowRoot(kGroupPersonal);
    save(rootPage, "profile_root");
    // The security pages: WPA2-PSK, WEP keys and 802.1X.
    BASICPROFILE_INFO& home = *pageHost.profiles.basic(0x2001);
    // home refers to the host's own record, not to a copy, so these changes and the key stored
    // next must be in place before the page is shown for 0x2001.
    home.authentication = kAuthWpa2Psk;
    home.encryption = kEncAes;
    StoreNetworkKey(*pageHost.profiles.security(0x2001), "correct horse battery");
    CWepKeyPage wepPage(pages);
    CProfileEapPage eapPage(pages);
    // The security page is handed the WEP and EAP pages, so both are constructed before it and
    // destroyed after it.
    CSecurityPage securityPage(pages, wepPage, eapPage);
    securityPage.Show(0x2001);
    save(securityPage, "profile_security");
    EAP_INFO& office = *pageHost.profiles.security(0x1001);
    // The number beside each key is its character count: ten hexadecimal digits and five plain
    // characters are the two ways to write a 40-bit WEP key.
    office.keys[0] = {10, "0123456789"};
    office.keys[1] = {5, "abcde"};
    wepPage.Load(0x1001);
    save(wepPage, "profile_wep_keys");
    // The same record serves two pictures. IEEE 802.1X is switched on only after the WEP keys have
    // been saved, and before the EAP page loads the record.
    office.eap.ieee8021x = 1;
    office.eap.eapType = kEapPeapMschapv2;
    eapPage.Load(0x1001);
    save(eapPage, "profile_eap");
    // The profile manager over a work copy of four profiles, on its root and on a security page.
    vdtest::ScriptedProfileStore store;
    const std::tuple<uint32_t, const char*, const char*, uint32_t, uint32_t> profiles[] = {
        {0x1001, "Corporate", "corp-wlan", kKindShared, 0},
        {0x2001, "Home", "home-net", kKindPersonal, 0},
        {0x2002, "Cafe downtown", "cafe-free", kKindPersonal, 0},
        {0x2003, "Camping", "tent", kKindPersonal, 1}};
    for (const auto& [id, name, ssid, kind, adhoc] : profiles) {
        BASICPROFILE_INFO basic;
        EAP_INFO ext;
        vdtest::makeRecords(basic, ext, id, name, ssid, kind, adhoc);
        // The low two bits of the id vary the icons: 0x1001 and 0x2001 give 1, 0x2002 gives 2 and
        // 0x2003 gives 3.
        basic.icon = id & 3;
        store.add(basic, ext);
    }
    CLogFile managerLog;
    const ProfileManagerEnv managerEnv{package, context, store, managerLog, symbols, 20, true, {}, {}};
    CProfileManagerDlg manager(managerEnv, 0);
    // The control mode is set before Open. If Open refuses, the picture is left out.
    manager.SetControlMode(1, 1, true);
    if (manager.Open()) save(manager, "profile_manager");
    CProfileManagerDlg onSecurity(managerEnv, 0x2001);
    onSecurity.SetControlMode(1, 1, true);
    if (onSecurity.Open()) {
        onSecurity.tree()->expandAll();
        // The code combines page, group and profile id into one tree key. If no such item exists,
        // the selection stays as Open left it and the picture is still taken.
        if (QTreeWidgetItem* item = onSecurity.itemOf(itemCode(kPageSecurity, kGroupCodePersonal, 0x2001)))
            onSecurity.tree()->setCurrentItem(item);
        save(onSecurity, "profile_manager_security");
    }

    // The add-profile wizard, driven through its pages as a user would.
    const WizardEnv wizardEnv{package, context, symbols, nullptr};
    // Goes through the real button, so the page's own checks run. A page that refuses stays in
    // place, and the following picture would show it again.
    auto next = [](TourWizard& w) { w.dialog.button(CProfileWizardDlg::kNext)->click(); };
    // From the network type page to the security page of an open network with WEP.
    auto toSecurity = [&](TourWizard& w, bool pictures) {
        if (pictures) save(w.dialog, "wizard_network_type");
        next(w);
        w.dialog.page(kWizPageSsid)->find<QLineEdit>(CWizardSsidPage::kSsid)->setText(QStringLiteral("Harbour Office"));
        if (pictures) save(w.dialog, "wizard_ssid");
        next(w);
        CWizardPage* security = w.dialog.page(kWizPageSecurity);
        security->find<CItemDataCombo>(CWizardSecurityPage::kAuthentication)->SelectData(kAuthOpen);
        security->find<CItemDataCombo>(CWizardSecurityPage::kEncryption)->SelectData(kEncWep);
        if (pictures) save(w.dialog, "wizard_security");
        next(w);
    };
    {
        // Each wizard scene builds its own TourWizard in its own block, so no choices carry over
        // from the scene before.
        TourWizard w(context, wizardEnv);
        w.dialog.Prepare(-1, true, 1, 1);
        toSecurity(w, true);
        w.dialog.page(kWizPage8021x)->find<QRadioButton>(CWizard8021xPage::kUse)->setChecked(true);
        save(w.dialog, "wizard_8021x");
        // The EAP type is written straight into the wizard's record before the EAP page comes up,
        // instead of through the settings sheet. With the login asked from the user, no stored
        // password is needed, so Next can leave the page.
        w.wizard.ext().eap.eapType = kEapPeapMschapv2;
        w.wizard.ext().eap.typeData.peapMschapv2.source = kSourceUserInput;
        next(w);
        save(w.dialog, "wizard_eap");
        next(w);
        save(w.dialog, "wizard_name");
        next(w);
        save(w.dialog, "wizard_summary");
    }
    {
        TourWizard w(context, wizardEnv);
        w.dialog.Prepare(-1, false, 1, 1);
        toSecurity(w, false);
        next(w);  // no IEEE 802.1X
        // Thirteen plain characters make a 104-bit WEP key.
        w.dialog.page(kWizPageKey)->find<QLineEdit>(CWizardKeyPage::kKey)->setText(QStringLiteral("abcdefghijklm"));
        save(w.dialog, "wizard_key_wep");
    }
    {
        TourWizard w(context, wizardEnv);
        // The scripted scan result has to be in place before Prepare, which is given entry 0.
        // Because the scan already tells the security, the key page is saved directly, without a
        // click.
        w.api.scanAnswer = 3;
        w.api.scanFill = true;
        w.api.scanAuthentication = kAuthWpa2Psk;
        w.api.scanEncryption = kEncAes;
        w.host.entries[0] = vdtest::scanEntry("Harbour Office");
        w.dialog.Prepare(0, false, 1, 1);
        save(w.dialog, "wizard_key_psk");
    }

    return tour.finish();
}
