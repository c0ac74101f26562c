#pragma once
// The page of each EAP type: loads the model's fields into its controls, enables them by the
// credential source and the mode, checks the texts and saves into a checked copy of the model.
// Certificate and PAC choices go into the model at once.
#include <QDialog>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/dialogs/eap_settings.h"
#include "app/dialogs/security_api.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace vdkit {
class ResourcePackage;
}

namespace vddialogs {

class CItemDataCombo;
class CSecretEdit;

// The control ids of a page; 0 where the page lacks the control.
struct EapPageLayout {
    uint32_t type = 0;
    unsigned dialog = 0;
    unsigned source = 0, userName = 0, password = 0, domain = 0, secondText = 0, server = 0;
    unsigned rootName = 0, rootButton = 0, rootCheck = 0;
    unsigned clientName = 0, clientButton = 0;
    unsigned option = 0;  // the client option, the type option or the EAP-SIM flag
    unsigned pacName = 0, pacButton = 0, pacLess = 0;
};
const EapPageLayout& eapPageLayout(uint32_t type);

enum EapLabel : unsigned {
    kLabelUserName = 1232,
    kLabelPassword = 1226,
    kLabelDomain = 1236,
    kLabelSecondText = 1237,
    kLabelClient = 1230,
    kLabelRoot = 1231,
    kLabelServer = 1233,
};

struct CertChoice {
    CERT_ID id{};
    QString name;
};
// Runs the selection dialog (mode 0 personal, 1 roots) from the stored identity; nullopt on Cancel.
using CertChooser = std::function<std::optional<CertChoice>(uint32_t mode, const CERT_ID& current)>;
// Runs the PAC list from the stored PAC; nullopt on Cancel.
using PacChooser = std::function<std::optional<PAC_ENTRY>(const PAC_ENTRY& current)>;
// The root that issued a client certificate (zero when not found).
using RootFinder = std::function<CERT_ID(const CERT_ID& client)>;

// What the pages work with. Empty choosers run the real dialogs.
struct EapPageEnv {
    const vdkit::ResourcePackage& resources;
    const SecurityContext& context;
    CertChooser chooseCertificate;
    PacChooser choosePac;
    RootFinder findRoot;
};

class CEapPage : public QWidget {
public:
    CEapPage(CEapSettings& model, uint32_t type, const EapPageEnv& env, QWidget* parent = nullptr);
    ~CEapPage() override;

    // Text check, save and model check; false keeps the sheet open.
    bool OnApply();
    bool modified() const { return modified_; }
    uint32_t type() const { return layout_.type; }

    QWidget* control(unsigned id) const;
    CItemDataCombo* sourceList() const { return source_; }

    // The buttons' handlers, reachable for the widget tests.
    void OnClientCertificate();
    void OnRootCertificate();
    void OnRootCheck();
    void OnPac();
    void UpdateControls();

private:
    template <class T>
    T* find(unsigned id) const;
    bool usable(QWidget* widget) const;
    void enableField(unsigned edit, unsigned label, bool on);
    void enableRootControls(bool on);
    void startRules();
    void Load();
    bool CheckTexts();
    bool Save();
    QString text(unsigned id) const;
    void setText(unsigned id, const QString& text);
    void showPac(const PAC_ENTRY& pac);
    std::optional<CertChoice> chooseCertificate(uint32_t mode, const CERT_ID& current);
    void markModified() { modified_ = true; }

    CEapSettings& model_;
    const EapPageLayout& layout_;
    const EapFieldMap& fields_;
    const EapPageEnv& env_;
    CItemDataCombo* source_ = nullptr;
    CSecretEdit* password_ = nullptr;
    CERT_ID rootCopy_{};
    bool modified_ = false;
};

// The one-page sheet: OK applies the page, Cancel leaves the model as the page left it.
class CEapSheet : public QDialog {
public:
    CEapSheet(const QString& caption, std::unique_ptr<CEapPage> page, ContextHelp help, QWidget* parent = nullptr);
    CEapPage* page() const { return page_; }
    void accept() override;

private:
    CEapPage* page_;
};

// Converts the model to the type, shows its page in a sheet; 1 OK, 2 Cancel, 0 for a type
// outside 1 to 8.
int EditEap(CEapSettings& model, uint32_t type, const EapPageEnv& env, QWidget* parent = nullptr);
// The sheet ready to run, or null for a type outside 1 to 8 (the tests and the tour show it).
std::unique_ptr<CEapSheet> makeEapSheet(CEapSettings& model, uint32_t type, const EapPageEnv& env,
                                        QWidget* parent = nullptr);

}  // namespace vddialogs
