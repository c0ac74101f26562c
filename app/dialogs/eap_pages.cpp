// The EAP pages and the sheet that shows one of them.
#include "app/dialogs/eap_pages.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/dialogs/cert_select_dialog.h"
#include "app/dialogs/masked_edit.h"
#include "app/dialogs/pac_list_dialog.h"
#include "app/dialogs/security_choices.h"
#include "app/kit/resource_package.h"

namespace vddialogs {

namespace {

// Builds the widget page of one EAP type from a row of control ids, and runs it in a one-page
// dialog. makeEapSheet first converts the shared CEapSettings to the type, then the page copies
// fields from the model's byte block into its controls. Edits stay in the controls until OK
// reaches OnApply, which measures the texts, writes them into a copy of the model and assigns that
// copy back once it validates. The row gives the control ids and eapFields gives the matching byte
// offsets, so both tables must stay indexed by the same type number.
const EapPageLayout kLayouts[9] = {
    {},
    {.type = kEapTls,
     .dialog = 416,
     .source = 1271,
     .userName = 1274,
     .server = 1277,
     .rootName = 1275,
     .rootButton = 1276,
     .rootCheck = 1318,
     .clientName = 1272,
     .clientButton = 1273,
     .option = 1278},
    {.type = kEapPeapMschapv2,
     .dialog = 419,
     .source = 1296,
     .userName = 1297,
     .password = 1298,
     .domain = 1299,
     .secondText = 1300,
     .server = 1303,
     .rootName = 1301,
     .rootButton = 1302,
     .rootCheck = 1317,
     .option = 1270},
    {.type = kEapPeapTls,
     .dialog = 420,
     .source = 1213,
     .userName = 1215,
     .secondText = 1222,
     .server = 1217,
     .rootName = 1216,
     .rootButton = 1046,
     .rootCheck = 1316,
     .clientName = 1214,
     .clientButton = 1197,
     .option = 1218},
    {.type = kEapTtls,
     .dialog = 417,
     .source = 1279,
     .userName = 1280,
     .password = 1281,
     .domain = 1282,
     .secondText = 1283,
     .server = 1286,
     .rootName = 1284,
     .rootButton = 1285},
    {.type = kEapLeap,
     .dialog = 421,
     .source = 1304,
     .userName = 1305,
     .password = 1306,
     .domain = 1307,
     .option = 1308},
    {.type = kEapFast,
     .dialog = 422,
     .source = 1213,
     .userName = 1215,
     .password = 1219,
     .domain = 1221,
     .option = 1229,
     .pacName = 1258,
     .pacButton = 1202,
     .pacLess = 1200},
    {.type = kEapPeapGtc,
     .dialog = 418,
     .source = 1287,
     .userName = 1288,
     .password = 1289,
     .domain = 1290,
     .secondText = 1291,
     .server = 1292,
     .rootName = 1293,
     .rootButton = 1294},
    {.type = kEapSim, .dialog = 423, .userName = 1215, .option = 1194},
};

// One byte less than the fields hold, which leaves room for the closing zero: in the LEAP row of
// the field table the user name runs from 24 to 88, 64 bytes, and the domain from 152 to 172, 20
// bytes.
constexpr int kNameLimit = 63, kDomainLimit = 19, kServerLimit = 256;
constexpr uint32_t kStrSheetCaption = 360;
constexpr int kSheetMinimumWidth = 360;

// The block stores text in the local 8-bit encoding, so one character can take several bytes.
// Lengths are therefore measured on this result and not on the QString.
std::string bytes(const QString& text) { return text.toLocal8Bit().toStdString(); }

// The option checks that are saved only while the user can reach them.
bool savedOnlyWhenUsable(unsigned option) { return option == 1278 || option == 1218 || option == 1270; }

}  // namespace

// A type above kEapSim gets the empty row 0, whose zero ids make find return null for its
// controls.
const EapPageLayout& eapPageLayout(uint32_t type) { return type <= kEapSim ? kLayouts[type] : kLayouts[0]; }

// Keeps references to model and env, so both must outlive the page. The model must already have
// been converted to type, since the source list and the offsets used below depend on it.
CEapPage::CEapPage(CEapSettings& model, uint32_t type, const EapPageEnv& env, QWidget* parent)
    : QWidget(parent), model_(model), layout_(eapPageLayout(type)), fields_(eapFields(type)), env_(env) {
    const IStrings& strings = env.context.strings;
    env.resources.loadDialog(layout_.dialog, this, [&](const QString& className, const QString& name, QWidget* p) {
        const unsigned id = name.toUInt();
        // Names that are not numbers give id 0, and 0 also marks a control the layout lacks.
        // Without the test for 0, a combo box with a textual name would become the source list on
        // a page that has none.
        if (className == "QComboBox" && id != 0 && id == layout_.source)
            return static_cast<QWidget*>(new CItemDataCombo(strings, p));
        if (className == "QLineEdit" && id != 0 && id == layout_.password)
            return static_cast<QWidget*>(new CSecretEdit(p));
        return static_cast<QWidget*>(nullptr);
    });
    source_ = find<CItemDataCombo>(layout_.source);
    password_ = find<CSecretEdit>(layout_.password);
    new CDialogHelp(this, layout_.dialog, env.context.help);

    // The list must be filled before Load, which selects the stored source among its items.
    if (source_) source_->FillCredentialSources(model_);
    // setMaxLength counts characters, so it is just a first barrier; CheckTexts measures the bytes
    // again on OK.
    for (auto [id, limit] : {std::pair{layout_.userName, kNameLimit},
                             {layout_.password, kNameLimit},
                             {layout_.domain, kDomainLimit},
                             {layout_.secondText, kNameLimit},
                             {layout_.server, kServerLimit}})
        if (auto* edit = find<QLineEdit>(id)) edit->setMaxLength(limit);
    // Load comes first because UpdateControls reads the source it selected. startRules comes last,
    // and its settings survive later source changes because UpdateControls leaves those controls
    // alone.
    Load();
    UpdateControls();
    startRules();

    // textEdited, like clicked and activated below, is sent for user actions and not for setText
    // or setChecked, so values set by the program do not mark the page as modified.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::textEdited, this, [this] { markModified(); });
    for (QCheckBox* check : findChildren<QCheckBox*>())
        connect(check, &QCheckBox::clicked, this, [this] { markModified(); });
    if (source_) {
        connect(source_, &QComboBox::activated, this, [this] {
            markModified();
            UpdateControls();
        });
    }
    if (layout_.type == kEapSim) {
        if (auto* flag = find<QCheckBox>(layout_.option))
            connect(flag, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    }
    // Buttons the layout lacks are skipped. QAbstractButton covers push buttons and the root check
    // box alike.
    auto onClick = [this](unsigned id, void (CEapPage::*handler)()) {
        if (auto* button = find<QAbstractButton>(id)) connect(button, &QAbstractButton::clicked, this, handler);
    };
    onClick(layout_.clientButton, &CEapPage::OnClientCertificate);
    onClick(layout_.rootButton, &CEapPage::OnRootCertificate);
    onClick(layout_.rootCheck, &CEapPage::OnRootCheck);
    onClick(layout_.pacButton, &CEapPage::OnPac);
}

CEapPage::~CEapPage() = default;

// Controls are named by their decimal id. A control of another class than T also gives null, which
// setText uses to tell an edit from a label.
template <class T>
T* CEapPage::find(unsigned id) const {
    return id == 0 ? nullptr : findChild<T*>(QString::number(id));
}

QWidget* CEapPage::control(unsigned id) const { return find<QWidget>(id); }

// Visibility is taken relative to the page, so a control counts as usable while the page itself is
// not on screen yet. CheckTexts and Save rely on this to skip fields the user cannot reach.
bool CEapPage::usable(QWidget* widget) const { return widget && widget->isEnabled() && widget->isVisibleTo(this); }

QString CEapPage::text(unsigned id) const {
    auto* edit = find<QLineEdit>(id);
    return edit ? edit->text() : QString();
}

void CEapPage::setText(unsigned id, const QString& text) {
    if (auto* edit = find<QLineEdit>(id)) edit->setText(text);
    else if (auto* label = find<QLabel>(id)) label->setText(text);
}

// The label ids are shared by the pages, so the label is switched only when this layout has the
// field it belongs to.
void CEapPage::enableField(unsigned edit, unsigned label, bool on) {
    if (QWidget* w = control(edit)) w->setEnabled(on);
    if (edit != 0) {
        if (QWidget* w = control(label)) w->setEnabled(on);
    }
}

// The server field follows the root controls except for PEAP-MSCHAP-V2 in mode 2, where it stays
// disabled even with the root check ticked.
void CEapPage::enableRootControls(bool on) {
    enableField(layout_.rootName, kLabelRoot, on);
    if (QWidget* w = control(layout_.rootButton)) w->setEnabled(on);
    const bool server = on && !(layout_.type == kEapPeapMschapv2 && model_.GetEffectiveMode() == 2);
    enableField(layout_.server, kLabelServer, server);
}

// Besides filling the controls, this can change the model: it sets the PEAP-GTC option and clears
// certificates that give no display name. Those changes remain after Cancel.
void CEapPage::Load() {
    auto& block = model_.block();
    // Offset 24 is the typeOption field of PEAP-GTC. The page has no control for it, so the value
    // is set here and Save leaves it as it is.
    if (layout_.type == kEapPeapGtc) writeU32(block, 24, 2);
    if (source_ && fields_.source) {
        // A stored source that the list does not offer leaves the list blank, and CheckTexts then
        // refuses OK until the user picks one.
        if (source_->SelectData(readU32(block, *fields_.source)) < 0) source_->setCurrentIndex(-1);
    }
    auto load = [&](unsigned id, std::optional<uint32_t> field, uint32_t size) {
        if (id != 0 && field) setText(id, QString::fromLocal8Bit(readText(block, *field, size)));
    };
    load(layout_.userName, fields_.userName, kUserNameSize);
    load(layout_.domain, fields_.domain, kDomainSize);
    // In mode 2 the second text of PEAP-TLS is not entered by the user: UpdateControls disables
    // the field and Save fills it from the user name. The edit therefore starts without the stored
    // copy.
    if (!(layout_.type == kEapPeapTls && model_.GetEffectiveMode() == 2))
        load(layout_.secondText, fields_.secondText, kSecondTextSize);
    load(layout_.server, fields_.server, kServerSize);
    // The password goes through SetSecret and is read back with GetSecret; the edit's plain text
    // is not used for it.
    if (password_ && fields_.password)
        password_->SetSecret(QString::fromLocal8Bit(readText(block, *fields_.password, kPasswordSize)));

    const IStrings& strings = env_.context.strings;
    if (layout_.clientName && fields_.client) {
        QString name;
        // A client certificate without a display name is cleared from the model too, so validation
        // sees it as missing instead of accepting an identity the page could not show.
        if (GetCertDisplayName(0, readCert(block, *fields_.client), strings, name)) setText(layout_.clientName, name);
        else writeCert(block, *fields_.client, CERT_ID{});
    }
    if (layout_.rootName && fields_.root) {
        QString name;
        if (GetCertDisplayName(1, readCert(block, *fields_.root), strings, name)) {
            setText(layout_.rootName, name);
        } else {
            writeCert(block, *fields_.root, CERT_ID{});
            rootCopy_ = CERT_ID{};
        }
    }
    // An unchecked root has no flag of its own; it is stored as the special length
    // kRootNotChecked. rootCopy_ keeps the real identity beside it, or an empty one if the page
    // opened unchecked, for OnRootCheck to put back.
    if (auto* check = find<QCheckBox>(layout_.rootCheck)) {
        const CERT_ID root = readCert(block, *fields_.root);
        const bool checked = root.length != kRootNotChecked;
        rootCopy_ = checked ? root : CERT_ID{};
        check->setChecked(checked);
        // Outside mode 0 a ticked check is locked, because the validators reject an unchecked root
        // in modes 1 and 2. An unticked one stays enabled so that the user can tick it.
        check->setEnabled(!(model_.GetEffectiveMode() != 0 && checked));
        enableRootControls(checked);
    }
    if (auto* option = find<QCheckBox>(layout_.option)) {
        // The two certificate types keep this check in clientOption, the others in typeOption.
        // Save must choose the field in the same way.
        const auto field = fields_.clientOption ? fields_.clientOption : fields_.typeOption;
        option->setChecked(field && readU32(block, *field) != 0);
    }
    if (auto* pacLess = find<QCheckBox>(layout_.pacLess)) pacLess->setChecked(readU32(block, *fields_.pacLess) != 0);
}

// Works from the source now selected in the list, not the stored one, since the list reaches the
// model only in Save. Enabling also decides what is saved: Save skips the text of fields disabled
// here.
void CEapPage::UpdateControls() {
    const uint32_t mode = model_.GetEffectiveMode();
    const uint32_t vendor = model_.GetVendorNumber();
    uint32_t source = 0;
    if (source_) source_->GetSelData(source);
    // Sources 3 and 4 take no typed credentials on most password pages. With source 5 on the LEAP
    // page locked is false, so user name, password and domain open, and validation then demands
    // the first two.
    const bool locked = source == 3 || source == 4;
    auto credentials = [&](bool user, bool password, bool domain) {
        enableField(layout_.userName, kLabelUserName, user);
        enableField(layout_.password, kLabelPassword, password);
        enableField(layout_.domain, kLabelDomain, domain);
    };
    auto client = [&](bool label, bool name, bool button) {
        if (QWidget* w = control(kLabelClient)) w->setEnabled(label);
        if (QWidget* w = control(layout_.clientName)) w->setEnabled(name);
        if (QWidget* w = control(layout_.clientButton)) w->setEnabled(button);
    };
    QWidget* option = control(layout_.option);
    switch (layout_.type) {
    case kEapTls:
        // Source 1 closes the certificate and user name controls. In mode 0 just the certificate
        // button can be live: source 2 gives client(false, false, true).
        if (mode != 0) {
            if (option) option->setEnabled(false);
            client(source != 1, source != 1, source != 1);
            enableField(layout_.userName, kLabelUserName, source != 1);
        } else {
            client(false, false, source != 1);
            enableField(layout_.userName, kLabelUserName, false);
        }
        break;
    case kEapPeapMschapv2:
        if (mode == 0) {
            credentials(false, false, false);
            enableField(layout_.secondText, kLabelSecondText, false);
            // The option is shown in mode 0 and hidden in modes 1 and 2. Save writes it only while
            // usable, so hiding it keeps the stored value.
            if (option) option->setVisible(true);
        } else if (mode <= 2) {
            credentials(!locked, !locked, !locked);
            if (option) option->setVisible(false);
        }
        break;
    case kEapPeapTls:
        if (mode == 0) {
            client(true, true, true);
            enableField(layout_.userName, kLabelUserName, false);
            enableField(layout_.secondText, kLabelSecondText, false);
        } else if (mode <= 2) {
            if (option) option->setEnabled(false);
            client(true, true, true);
            enableField(layout_.userName, kLabelUserName, true);
            // Disabling the second text here is what makes Save copy the user name into it.
            if (mode == 2) enableField(layout_.secondText, kLabelSecondText, false);
        }
        break;
    case kEapTtls:
        credentials(!locked, !locked, !locked);
        if (vendor == 2) enableField(layout_.secondText, kLabelSecondText, !locked);
        break;
    case kEapLeap:
    case kEapFast: credentials(!locked, !locked, !locked); break;
    // Source 4 depends on the vendor: vendor 1 closes the three credentials, while vendor 2 opens
    // user name and domain but not the password, matching ValidatePeapGtc, which demands a user
    // name there. Other sources than 3 to 5 leave the fields as they were.
    case kEapPeapGtc:
        if (source == 3) {
            enableField(layout_.userName, kLabelUserName, false);
            enableField(layout_.password, kLabelPassword, false);
            if (vendor == 1) enableField(layout_.domain, kLabelDomain, false);
        } else if (source == 4) {
            if (vendor == 1) credentials(false, false, false);
            if (vendor == 2) credentials(true, false, true);
        } else if (source == 5) {
            credentials(true, true, true);
        }
        break;
    // Matches ValidateSim, which can require a user name in mode 1 alone; for this type the mode
    // is the vendor number.
    case kEapSim: enableField(layout_.userName, kLabelUserName, vendor == 1); break;
    default: break;
    }
}

// Rules that do not depend on the selected source, so the constructor applies them once.
void CEapPage::startRules() {
    const uint32_t mode = model_.GetEffectiveMode();
    if ((layout_.type == kEapTtls || layout_.type == kEapPeapGtc) && mode == 2)
        enableField(layout_.server, kLabelServer, false);
    // With vendor 2 the option is ticked and locked. Its ids, 1308 and 1229, are not in
    // savedOnlyWhenUsable, so Save still writes 1 although the check is disabled.
    if ((layout_.type == kEapLeap || layout_.type == kEapFast) && model_.GetVendorNumber() == 2) {
        if (auto* option = find<QCheckBox>(layout_.option)) {
            option->setChecked(true);
            option->setEnabled(false);
        }
    }
    if (layout_.type == kEapFast) {
        showPac(readPac(model_.block(), *fields_.pac));
        const uint32_t kind = model_.GetProfileKind();
        if (QWidget* button = control(layout_.pacButton)) button->setEnabled(kind != kKindShared && kind != kKindLocal);
    }
}

// Without a stored PAC (aidLength 0) the PAC-less check is ticked and locked. A stored PAC unlocks
// it but does not untick it; that is left to the user. Save writes the check whether it is enabled
// or not.
void CEapPage::showPac(const PAC_ENTRY& pac) {
    const QString first = pacText(pac.text1);
    setText(layout_.pacName, first.isEmpty() ? env_.context.strings.text(kStrNoPac) : first);
    if (auto* pacLess = find<QCheckBox>(layout_.pacLess)) {
        const bool stored = pac.aidLength != 0;
        if (!stored) pacLess->setChecked(true);
        pacLess->setEnabled(stored);
    }
}

std::optional<CertChoice> CEapPage::chooseCertificate(uint32_t mode, const CERT_ID& current) {
    if (env_.chooseCertificate) return env_.chooseCertificate(mode, current);
    CCertSelectDlg dialog(env_.resources, env_.context, mode, current, this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    CertChoice choice;
    dialog.GetSelectedHash(choice.id);
    choice.name = dialog.GetSelectedName();
    return choice;
}

// Writes straight to the model, not to Save's copy. A cancelled choice returns before anything is
// touched.
void CEapPage::OnClientCertificate() {
    auto& block = model_.block();
    const std::optional<CertChoice> choice = chooseCertificate(0, readCert(block, *fields_.client));
    if (!choice) return;
    setText(layout_.clientName, choice->name);
    writeCert(block, *fields_.client, choice->id);
    if (layout_.type == kEapPeapTls) {
        // PEAP-TLS also stores the issuing root. It is written after each new choice, whatever the
        // search returned, so the issuer of the previous certificate does not stay behind.
        CERT_ID issuer{};
        if (env_.findRoot) issuer = env_.findRoot(choice->id);
        else rootHashOf(choice->id, issuer);
        writeCert(block, kPeapTlsIssuer, issuer);
    }
    markModified();
}

void CEapPage::OnRootCertificate() {
    auto& block = model_.block();
    const std::optional<CertChoice> choice = chooseCertificate(1, readCert(block, *fields_.root));
    if (!choice) return;
    setText(layout_.rootName, choice->name);
    writeCert(block, *fields_.root, choice->id);
    // Keeps the copy in step with the choice, so unticking and ticking the check brings back this
    // root and not the one loaded at the start.
    if (layout_.rootCheck) rootCopy_ = choice->id;
    markModified();
}

// Unticking writes nothing here, as Save stores the marker. Ticking must write the copy back,
// because Save leaves the root alone when the check is ticked and the model may still hold the
// marker. With root A loaded, untick and tick again stores A.
void CEapPage::OnRootCheck() {
    auto* check = find<QCheckBox>(layout_.rootCheck);
    if (!check) return;
    enableRootControls(check->isChecked());
    if (check->isChecked()) writeCert(model_.block(), *fields_.root, rootCopy_);
}

// Like the certificate choices, the new PAC goes into the model before OK. showPac then updates
// the name and unlocks or locks the PAC-less check to suit it.
void CEapPage::OnPac() {
    auto& block = model_.block();
    const PAC_ENTRY current = readPac(block, *fields_.pac);
    std::optional<PAC_ENTRY> chosen;
    if (env_.choosePac) {
        chosen = env_.choosePac(current);
    } else {
        CPacListDlg dialog(env_.resources, env_.context, current, this);
        if (dialog.exec() == QDialog::Accepted) {
            chosen.emplace();
            dialog.GetSelectedPac(*chosen);
        }
    }
    if (!chosen) return;
    writePac(block, *fields_.pac, *chosen);
    showPac(*chosen);
    markModified();
}

// Checks bytes where the edits limit characters: in a UTF-8 locale 40 letters of two bytes each
// fit the 63 characters of a user name but make 80 bytes, and are refused. Stops at the first
// problem with one message.
bool CEapPage::CheckTexts() {
    const SecurityContext& context = env_.context;
    if (source_ && source_->currentIndex() < 0) {
        showMessage(context, kMsgSourceUnavailable);
        return false;
    }
    struct Limit {
        unsigned id;
        size_t limit;
        uint32_t message;
    };
    const Limit limits[] = {{layout_.userName, kNameLimit, kMsgUserNameLong},
                            {layout_.password, kNameLimit, kMsgPasswordLong},
                            {layout_.domain, kDomainLimit, kMsgDomainLong},
                            {layout_.secondText, kNameLimit, kMsgSecondLong},
                            {layout_.server, kServerLimit, kMsgServerLong}};
    for (const Limit& limit : limits) {
        QWidget* edit = control(limit.id);
        // Unreachable fields are not saved from their controls, so their length must not block OK.
        if (!usable(edit)) continue;
        const QString value = edit == password_ ? password_->GetSecret() : text(limit.id);
        if (bytes(value).size() > limit.limit) {
            showMessage(context, limit.message);
            return false;
        }
    }
    return true;
}

// Works on a copy, so a refusal by Validate leaves the model as it was. The type test comes first
// because the page's offsets would hit other fields in a block of another type.
bool CEapPage::Save() {
    if (model_.GetEapType() != layout_.type) return false;
    CEapSettings copy = model_;
    auto& block = copy.block();
    uint32_t source = 0;
    if (source_ && fields_.source && source_->GetSelData(source) >= 0) writeU32(block, *fields_.source, source);
    auto save = [&](unsigned id, std::optional<uint32_t> field, uint32_t size) {
        // A field the user cannot reach keeps its stored text instead of being overwritten by what
        // the control shows.
        if (field && usable(control(id))) writeText(block, *field, size, bytes(text(id)));
    };
    save(layout_.userName, fields_.userName, kUserNameSize);
    save(layout_.domain, fields_.domain, kDomainSize);
    save(layout_.server, fields_.server, kServerSize);
    // With the second text out of reach, mode 2 stores the user name in its place: user name "ann"
    // gives second text "ann". In mode 0 the stored second text is kept.
    if (layout_.type == kEapPeapTls && !usable(control(layout_.secondText))) {
        if (copy.GetEffectiveMode() == 2)
            writeText(block, *fields_.secondText, kSecondTextSize, bytes(text(layout_.userName)));
    } else {
        save(layout_.secondText, fields_.secondText, kSecondTextSize);
    }
    if (fields_.password && usable(password_))
        writeText(block, *fields_.password, kPasswordSize, bytes(password_->GetSecret()));
    if (auto* option = find<QCheckBox>(layout_.option)) {
        const auto field = fields_.clientOption ? fields_.clientOption : fields_.typeOption;
        if (field && (!savedOnlyWhenUsable(layout_.option) || usable(option)))
            writeU32(block, *field, option->isChecked() ? 1 : 0);
    }
    if (auto* pacLess = find<QCheckBox>(layout_.pacLess))
        writeU32(block, *fields_.pacLess, pacLess->isChecked() ? 1 : 0);
    // Replaces the whole identity, hash included, with the marker. This happens in the copy alone,
    // so the root is not lost if validation fails.
    if (auto* check = find<QCheckBox>(layout_.rootCheck); check && !check->isChecked()) {
        CERT_ID none{};
        none.length = kRootNotChecked;
        writeCert(block, *fields_.root, none);
    }
    // Passing the context lets the check show its message or ask about an empty user name;
    // answering No also keeps the sheet open.
    if (!copy.Validate(&env_.context)) return false;
    model_ = copy;
    return true;
}

// The length check must pass first, because writeText cuts overlong text without telling anyone.
bool CEapPage::OnApply() { return CheckTexts() && Save(); }

CEapSheet::CEapSheet(const QString& caption, std::unique_ptr<CEapPage> page, ContextHelp help, QWidget* parent)
    : QDialog(parent), page_(page.get()) {
    // The sheet has no layout of its own to answer for; its page answers for its controls.
    new CDialogHelp(this, 0, std::move(help));
    setWindowTitle(caption);
    setMinimumWidth(kSheetMinimumWidth);
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    // Read before release() empties the pointer. From addTab on the tab widget owns the page, and
    // page_ just refers to it.
    const QString title = page->windowTitle();
    tabs->addTab(page.release(), title);
    layout->addWidget(tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
    // accept is virtual, so this connection reaches CEapSheet::accept and with it the page's
    // checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CEapSheet::accept() {
    if (page_->OnApply()) QDialog::accept();
}

// The conversion must precede the page, which fills its source list and fields from the converted
// block. It is done on the caller's model, so it stays even if the sheet is cancelled or not run.
// env must outlive the returned sheet.
std::unique_ptr<CEapSheet> makeEapSheet(CEapSettings& model, uint32_t type, const EapPageEnv& env, QWidget* parent) {
    if (type < kEapTls || type > kEapSim) return nullptr;
    model.Copy(model.ConvertToType(type));
    auto page = std::make_unique<CEapPage>(model, type, env);
    return std::make_unique<CEapSheet>(env.context.strings.text(kStrSheetCaption), std::move(page), env.context.help,
                                       parent);
}

// A result of 2 does not mean an unchanged model: the conversion and certificate or PAC choices
// made before Cancel remain in it.
int EditEap(CEapSettings& model, uint32_t type, const EapPageEnv& env, QWidget* parent) {
    const std::unique_ptr<CEapSheet> sheet = makeEapSheet(model, type, env, parent);
    if (!sheet) return 0;
    return sheet->exec() == QDialog::Accepted ? 1 : 2;
}

}  // namespace vddialogs
