#pragma once
// The export and import dialogs over their logic (profile_files.h): lists with a check box per
// row, each row carrying its profile id (export) or entry index (import).
#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

#include "app/dialogs/list_dialog.h"
#include "app/dialogs/profile_files.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class CLogFile;

namespace vddialogs {

struct OptionContext;

// The password of a protected file; none: cancelled.
using PasswordPrompt = std::function<std::optional<QString>(const QString& prompt)>;
// The settings password dialog in its collecting form, its hint hidden.
PasswordPrompt collectingPasswordPrompt(OptionContext& context, QWidget* owner);
// A masked line of text under the prompt, for an owner that has no settings context.
PasswordPrompt maskedPasswordPrompt(QWidget* owner);

struct ProfileManagerEnv;
// The profile manager's export and import buttons open these dialogs over its records.
void bindProfileFileDialogs(ProfileManagerEnv& env, const IStrings& strings, IMessageBox& box, CLogFile& log);

// The file dialogs owned by the profile manager's window, the wait cursor and the password prompt.
class CQtFileChooser final : public IFileChooser {
public:
    CQtFileChooser(QWidget* owner, PasswordPrompt password) : owner_(owner), password_(std::move(password)) {}
    std::optional<QString> SavePath(const FileChoice& choice) override;
    std::optional<QString> OpenPath(const FileChoice& choice) override;
    std::optional<QString> Password(const QString& prompt) override;
    void SetWaitCursor(bool on) override;

private:
    QWidget* owner_;
    PasswordPrompt password_;
};

class CExportProfileDlg : public CListDialog {
public:
    static constexpr unsigned kTemplate = 439, kList = 1253, kPassword = 1309;

    CExportProfileDlg(const vdkit::ResourcePackage& resources, const FileDialogContext& context,
                      QWidget* parent = nullptr);

    // False when the work copy could not be listed: the dialog ends with Cancel at once.
    bool filled() const { return filled_; }
    // The ids of the checked rows, in row order.
    std::vector<uint32_t> checkedIds() const;
    QLineEdit* passwordEdit() const { return password_; }

    int exec() override;
    void accept() override;

private:
    CExportProfiles logic_;
    QLineEdit* password_ = nullptr;
    bool filled_ = false;
};

class CImportProfileDlg : public CListDialog {
public:
    static constexpr unsigned kTemplate = 438, kList = 1250, kShared = 1188, kPersonal = 1189, kPath = 1190;

    CImportProfileDlg(const vdkit::ResourcePackage& resources, const FileDialogContext& context,
                      QWidget* parent = nullptr);

    // Picks the target and reads the file; false: the dialog ends with Cancel. exec() runs it
    // when it has not run yet.
    bool Open();
    // The entry indexes of the checked rows, in row order.
    std::vector<int> checkedEntries() const;
    const CImportProfiles& logic() const { return logic_; }
    // Read by the root page after OK.
    bool VendorModeAgreed() const { return logic_.VendorModeAgreed(); }

    int exec() override;
    void accept() override;

private:
    void showTarget();

    CImportProfiles logic_;
    QRadioButton* shared_ = nullptr;
    QRadioButton* personal_ = nullptr;
    QLabel* path_ = nullptr;
    bool opened_ = false;
    bool openResult_ = false;
};

}  // namespace vddialogs
