#pragma once
// The adapter's option pages as widgets: each shows its logic's state in the controls of its
// layout, hands the user's changes to the logic and tells the dialog of every change.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/dialogs/adapter_pages.h"
#include "app/dialogs/adapter_params.h"
#include "app/dialogs/page_tree.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;

namespace vdkit {
class CAppSettings;
class ResourcePackage;
}  // namespace vdkit

namespace vddialogs {

// Layouts of the pages and the editors.
enum AdapterPageTemplate : unsigned {
    kTemplateAdapterInfo = 295,
    kTemplateAdapterCtrl = 299,
    kTemplateAdapterBand = 300,
    kTemplateAdapterParam = 425,
    kTemplateCcx = 428,
    kTemplateParamEdit = 426,
    kTemplateParamCombo = 413,
    kTemplateParamSlider = 427,
};

// Loads the page background of the option pages.
void setPageBackground(vdmain::CSettingPage& page, const vdkit::ResourcePackage& package);

class CAdapterInfoPage final : public COptionPage {
public:
    CAdapterInfoPage(AdapterPageEnv& env, const vdkit::ResourcePackage& package, uint32_t supportedBands,
                     QWidget* parent = nullptr);
    bool IsModified() override { return false; }
    bool Apply() override { return true; }

protected:
    void OnInitDialog() override;

private:
    AdapterPageEnv& env_;
    const vdkit::ResourcePackage& package_;
    uint32_t supported_;
};

class CCcxPage final : public COptionPage {
public:
    CCcxPage(AdapterPageEnv& env, const vdkit::ResourcePackage& package, QWidget* parent = nullptr);
    // Reads the options; false: the page is not offered and must not be created.
    bool Prepare() { return logic_.Init(env_); }
    bool IsModified() override;
    bool Apply() override;
    CCcxLogic& logic() { return logic_; }

protected:
    void OnInitDialog() override;

private:
    void read();
    void showValues();
    AdapterPageEnv& env_;
    const vdkit::ResourcePackage& package_;
    CCcxLogic logic_;
    QCheckBox *enable_ = nullptr, *radioMgr_ = nullptr, *mixedCell_ = nullptr;
};

class CAdapterCtrlPage final : public COptionPage {
public:
    CAdapterCtrlPage(AdapterPageEnv& env, const vdkit::ResourcePackage& package, QWidget* parent = nullptr);
    void SetCcxPage(CCcxPage* page) { ccx_ = page; }
    bool IsModified() override;
    bool Apply() override;

protected:
    void OnInitDialog() override;

private:
    void read();
    void showValues();
    AdapterPageEnv& env_;
    const vdkit::ResourcePackage& package_;
    CAdapterCtrlLogic logic_;
    CCcxPage* ccx_ = nullptr;
    QRadioButton *thisProgram_ = nullptr, *vendorTool_ = nullptr;
    QCheckBox *windowsMode_ = nullptr, *agentIcon_ = nullptr, *indicator_ = nullptr;
};

class CAdapterBandPage final : public COptionPage {
public:
    CAdapterBandPage(AdapterPageEnv& env, const vdkit::ResourcePackage& package, QWidget* parent = nullptr);
    // The checks from the current bands, before the page is created.
    void SetChecks(bool a, bool bg) { logic_.Init(a, bg); }
    bool IsModified() override;
    bool Apply() override;

protected:
    void OnInitDialog() override;

private:
    void read();
    AdapterPageEnv& env_;
    const vdkit::ResourcePackage& package_;
    CAdapterBandLogic logic_;
    QCheckBox *a_ = nullptr, *bg_ = nullptr;
};

// One parameter's editor: the controls of its layout over the editor's state.
class CParamEditorWidget final : public QWidget {
public:
    // subHolder takes the sub-editors of a list with sub-parameters.
    CParamEditorWidget(CParamEditor& editor, const vdkit::ResourcePackage& package, QWidget* subHolder,
                       std::function<void()> changed, QWidget* parent);
    bool created() const { return created_; }
    // The editor's state into the controls.
    void Sync();
    // Shows or hides the editor with the sub-editor of its choice.
    void ShowEditor(bool on);
    CParamEditor& editor() const { return editor_; }
    QWidget* control(unsigned id) const;

private:
    void edited();
    void spun(int action);
    void chose(int index);
    CParamEditor& editor_;
    std::function<void()> changed_;
    bool created_ = false;
    bool syncing_ = false;
    QLineEdit* edit_ = nullptr;
    QScrollBar* spin_ = nullptr;
    QComboBox* combo_ = nullptr;
    QSlider* slider_ = nullptr;
    QCheckBox* check_ = nullptr;
    std::vector<CParamEditorWidget*> subs_;  // children of the sub holder, one per choice
};

class CAdapterParamPage final : public COptionPage {
public:
    CAdapterParamPage(AdapterPageEnv& env, const vdkit::ResourcePackage& package, IAdapterParamApi& api,
                      QWidget* parent = nullptr);
    // Loads the vendor's parameters; false: none, the page is not offered.
    bool Prepare(const vdkit::CAppSettings& settings);
    bool IsModified() override { return model_.IsModified(); }
    bool Apply() override;
    // The Default button.
    void ResetAll();
    void ShowParameter(int index);
    CAdapterParamModel& model() { return model_; }
    CParamEditorWidget* editorWidget(size_t index) const { return index < editors_.size() ? editors_[index] : nullptr; }

protected:
    void OnInitDialog() override;

private:
    AdapterPageEnv& env_;
    const vdkit::ResourcePackage& package_;
    IAdapterParamApi& api_;
    CAdapterParamModel model_;
    std::vector<CParamEditorWidget*> editors_;  // in list order; null where none was made
    QListWidget* list_ = nullptr;
    QLabel* help_ = nullptr;
    int shownWidget_ = -1;
};

}  // namespace vddialogs
