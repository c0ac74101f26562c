#pragma once
// The add-profile wizard's window: the frame with Back, Next and Cancel and one page at a time
// in the place of its placeholder. The logic (CProfileWizard) decides; the pages read and fill
// their controls.
#include <QDialog>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/dialogs/profile_wizard.h"
#include "app/main/small_controls.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;

class CLogFile;

namespace vdkit {
class ModalSection;
class ResourcePackage;
}  // namespace vdkit

namespace vddialogs {

class CItemDataCombo;
class CStateImageListCtrl;

struct WizardEnv {
    const vdkit::ResourcePackage& resources;
    const SecurityContext& context;
    const vdmain::CBitmapGroupList& symbols;  // the profile symbols the name page offers
    // The main program's busy section around a run; none in tests.
    vdkit::ModalSection* busy = nullptr;
};

// One page: a child of the wizard made from its dialog layout.
class CWizardPage : public vdmain::CSettingPage {
public:
    CWizardPage(unsigned dialogId, CProfileWizard& wizard, const WizardEnv& env, QWidget* parent);
    // Fills the controls from the work records.
    virtual void Load() {}
    // Checks the controls and writes the work records; false keeps the page.
    virtual bool Save() { return true; }

    template <class T>
    T* find(unsigned id) const {
        return findChild<T*>(QString::number(id));
    }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QString text(uint32_t id) const { return env_.context.strings.text(id); }
    CProfileWizard& wizard_;
    const WizardEnv& env_;
};

class CWizardNetTypePage final : public CWizardPage {
public:
    static constexpr unsigned kDialog = 141, kInfrastructure = 1013, kAdhoc = 1015;
    CWizardNetTypePage(CProfileWizard& wizard, const WizardEnv& env, QWidget* parent);
    void Load() override;
    bool Save() override;
};

class CWizardSsidPage final : public CWizardPage {
public:
    static constexpr unsigned kDialog = 142, kSsid = 1016;
    CWizardSsidPage(CProfileWizard& wizard, const WizardEnv& env, QWidget* parent);
    void Load() override;
    bool Save() override;
};

class CWizardSecurityPage final : public CWizardPage {
public:
    static constexpr unsigned kDialog = 145, kAuthentication = 1027, kEncryption = 1028;
    CWizardSecurityPage(CProfileWizard& wizard, const WizardEnv& env, QWidget* parent);
    void Load() override;
    bool Save() override;
    void OnAuthenticationChange();

private:
    CItemDataCombo* auth_ = nullptr;
    CItemDataCombo* enc_ = nullptr;
};

class CWizard8021xPage final : public CWizardPage {
public:
    static constexpr unsigned kDialog = 147, kUse = 1029, kDoNotUse = 1030;
    CWizard8021xPage(CProfileWizard& wizard, const WizardEnv& env, QWidget* parent);
    void Load() override;
    bool Save() override;
};

class CWizardKeyPage final : public CWizardPage {
public:
    static constexpr unsigned kDialog = 148, kKey = 1030, kIndex = 1051, kIndexLabel = 1179, kKeyLabel = 1149,
                              kHint = 1142, kLength = 1177;
    CWizardKeyPage(CProfileWizard& wizard, const WizardEnv& env, QWidget* parent);
    void Load() override;
    bool Save() override;
    void OnKeyChange();

private:
    bool psk_ = false;
};

class CWizardEapPage final : public CWizardPage {
public:
    static constexpr unsigned kDialog = 150, kType = 1032, kAsComputer = 1033, kAsGuest = 1034, kSettings = 1071;
    CWizardEapPage(CProfileWizard& wizard, const WizardEnv& env, QWidget* parent);
    void Load() override;
    bool Save() override;
    void OnSettings();
    void ApplyVisibility();

    // The EAP sheet; the real one unless a test puts its own in. Answers the sheet's result.
    using EapEditor = std::function<int(CEapSettings& model, uint32_t type)>;
    void setEditor(EapEditor editor) { editor_ = std::move(editor); }

private:
    std::optional<uint32_t> selectedType() const;
    CItemDataCombo* type_ = nullptr;
    EapEditor editor_;
};

class CWizardNamePage final : public CWizardPage {
public:
    static constexpr unsigned kDialog = 153, kName = 1037, kIcons = 1036, kAutomatic = 1212, kShared = 1000;
    CWizardNamePage(CProfileWizard& wizard, const WizardEnv& env, QWidget* parent);
    void Load() override;
    bool Save() override;
    void OnAutomatic();

private:
    CStateImageListCtrl* icons_ = nullptr;
};

class CWizardSummaryPage final : public CWizardPage {
public:
    static constexpr unsigned kDialog = 151, kList = 1034;
    CWizardSummaryPage(CProfileWizard& wizard, const WizardEnv& env, QWidget* parent);
    void Load() override { Show(); }
    void Show();
};

class CProfileWizardDlg final : public QDialog {
public:
    static constexpr unsigned kDialog = 196, kPlaceholder = 1102, kCancel = 2, kBack = 3, kNext = 160;

    CProfileWizardDlg(CProfileWizard& wizard, const WizardEnv& env, CLogFile& log, QWidget* parent = nullptr);
    ~CProfileWizardDlg() override;

    // The whole run: the busy section, the start page, the modal dialog. True when a profile was
    // added; the wizard's work record then holds it with its id.
    bool Run(int item, bool sharedEditable, uint32_t controlMode, uint32_t vendor);
    // The steps of a run before the dialog is shown: false when no wizard may open.
    bool Prepare(int item, bool sharedEditable, uint32_t controlMode, uint32_t vendor);

    void OnNext();
    void OnBack();

    CWizardPage* page(uint32_t index) const { return pages_[index]; }
    CWizardPage* shownPage() const;
    QAbstractButton* button(unsigned id) const;

    // Only a finished write ends the wizard with OK; Enter presses Next.
    void accept() override {}

private:
    void showPage(uint32_t index, bool load);
    void updateButtons();

    CProfileWizard& wizard_;
    const WizardEnv& env_;
    CLogFile& log_;
    QWidget* placeholder_ = nullptr;
    std::array<CWizardPage*, kWizPageCount> pages_{};
};

}  // namespace vddialogs
