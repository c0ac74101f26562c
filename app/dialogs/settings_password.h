#pragma once
// The settings password: the protect page of the options dialog (protection on and off, the two
// locks, a new password) and the password dialog, which checks the password at start (mode 0)
// or only collects one (mode 1).
#include <QDialog>

#include <cstdint>
#include <string>

#include "app/dialogs/options_context.h"
#include "app/dialogs/page_tree.h"
#include "common/settings.h"

class QAbstractButton;
class QLineEdit;
class QLabel;

namespace vddialogs {

enum ProtectId : unsigned {
    kProtectTemplate = 190,
    kCheckChangePassword = 1104,
    kEditProtectPassword = 1053,
    kCheckLock1 = 1046,
    kCheckLock2 = 1048,
    kCheckProtect = 1101,
    kMsgPasswordLength = 2610,
    kMsgWrongPassword = 2611,
    kMsgPasswordDoubleByte = 2613,
    kMsgProtectStore = 2632,
};

inline constexpr uint32_t kPasswordMin = 6, kPasswordMax = 32;

// What the protect page's controls show.
struct ProtectControls {
    bool protect = false;
    bool lock1 = false;
    bool lock2 = false;
    bool changePassword = false;
    std::string password;
};

struct ProtectEnables {
    bool changePassword = false;
    bool password = false;  // the edit and its label
    bool locks = false;
};

// The protect page as logic: the working record, the record as last loaded or stored, and the
// stored password as the network model returned it.
class CProtectSettings {
public:
    explicit CProtectSettings(OptionContext& context) : context_(context) {}

    // From the network model; a protection that is off starts with both locks on.
    void Load();

    ProtectControls controls() const;
    // Saving data exchange: the controls into the working record (+8, +12, +16, +20, +24).
    void take(const ProtectControls& shown);
    ProtectEnables enables() const;

    bool IsModified() const;
    bool Validate();
    bool Apply();
    // Stores record; without a new password the stored one goes back into it. 0 or the status.
    uint32_t ApplyProtectInfo(PROTECT_INFO record, bool newPassword);
    // Stores only the apply-IP field of the stored record; the rest stays as stored.
    uint32_t ApplyIpSetting(uint32_t applyIp);

    const PROTECT_INFO& working() const { return working_; }
    const PROTECT_INFO& stored() const { return stored_; }

private:
    OptionContext& context_;
    PROTECT_INFO working_{};
    PROTECT_INFO stored_{};
    std::string storedPassword_;
    bool changePassword_ = false;
    bool newPassword_ = false;
};

// Lock 2 implies lock 1: clicking lock 2 on sets lock 1, clicking lock 1 off clears lock 2.
void clickLock(ProtectControls& controls, unsigned check);

class CProtectPage final : public COptionPage {
public:
    explicit CProtectPage(OptionContext& context, QWidget* parent = nullptr)
        : COptionPage(parent), settings_(context) {}

    bool IsModified() override;
    bool Apply() override;
    CProtectSettings& settings() { return settings_; }

protected:
    void OnInitDialog() override;

private:
    ProtectControls read() const;
    void showControls(const ProtectControls& shown);
    void UpdateControls();
    void onClick(unsigned check);

    CProtectSettings settings_;
    QAbstractButton* change_ = nullptr;
    QAbstractButton* lock1_ = nullptr;
    QAbstractButton* lock2_ = nullptr;
    QAbstractButton* protect_ = nullptr;
    QLineEdit* password_ = nullptr;
    QWidget* passwordLabel_ = nullptr;
};

enum PasswordDlgId : unsigned {
    kPasswordTemplate = 193,
    kEditPassword = 1101,
    kStaticPrompt = 1251,
    kStaticHint = 1252,
};

// The password dialog's answers, apart from the window.
class CPasswordCheck {
public:
    enum Mode : uint32_t { kCheckSettings = 0, kCollect = 1 };
    CPasswordCheck(OptionContext& context, uint32_t mode) : context_(context), mode_(mode) {}
    void Init();
    // True ends the dialog with OK; false: the password was wrong (message shown).
    bool Ok(const std::string& typed);
    void Cancel();
    uint32_t mode() const { return mode_; }

private:
    OptionContext& context_;
    uint32_t mode_;
};

class CPasswordDlg final : public QDialog {
public:
    CPasswordDlg(OptionContext& context, uint32_t mode, QWidget* parent = nullptr);
    void SetShowHint(bool show) { showHint_ = show; }
    void SetPrompt(const QString& text) { prompt_ = text; }
    // Binds the layout and runs the initialisation; exec() does it when not done.
    void OnInitDialog();
    int exec() override;
    void accept() override;
    void reject() override;
    QString password() const { return password_; }
    QLineEdit* edit() const { return edit_; }

private:
    CPasswordCheck check_;
    OptionContext& context_;
    QLineEdit* edit_ = nullptr;
    QString password_;
    QString prompt_;
    bool showHint_ = true;
    bool initialised_ = false;
};

}  // namespace vddialogs
