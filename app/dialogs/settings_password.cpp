/*
 * Lets the user protect the settings with a password and asks for that password later.
 * CProtectSettings holds the logic on two records, the stored one and the working one, and their
 * difference decides what is modified and which controls are enabled. CProtectPage copies its
 * widgets into the working record on each user change and shows the result. CPasswordDlg leaves
 * the decision on typed text to CPasswordCheck. Both sides record their outcome in the context's
 * passState.
 */
#include "app/dialogs/settings_password.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cstring>

#include "app/dialogs/security_choices.h"
#include "app/kit/agent_messages.h"
#include "app/kit/message_dialog.h"
#include "app/kit/resource_package.h"
#include "app/main/error_presentation.h"
#include "app/main/network_model.h"
#include "common/log_file.h"

namespace vddialogs {

namespace {

constexpr unsigned kPasswordBackground = 277;

std::string passwordOf(const PROTECT_INFO& record) {
    // The recorded length may exceed the field, because take keeps the full typed length, so it is
    // capped by the field size; strnlen also stops at an earlier zero.
    const size_t length = std::min<size_t>(record.passwordLength, sizeof record.password);
    return std::string(record.password, strnlen(record.password, length));
}

void showId(OptionContext& context, uint32_t id, unsigned type = vdkit::mb::kOk | vdkit::mb::kIconExclamation) {
    context.box.show(context.strings.text(id), type);
}

}  // namespace

// The protect page's logic.

void CProtectSettings::Load() {
    char password[kPasswordMax + 1] = {};
    context_.model.CopyProtectInfo(working_, password);
    // Kept apart from the records because ApplyProtectInfo needs it to save other fields without a
    // new password.
    storedPassword_.assign(password, strnlen(password, kPasswordMax));
    // With protection off both locks are preset, so switching it on starts with everything locked.
    // The copy to stored_ comes afterwards, so the preset does not count as a change.
    if (working_.protect == 0) working_.lock1 = working_.lock2 = 1;
    stored_ = working_;
    changePassword_ = false;
    newPassword_ = false;
}

ProtectControls CProtectSettings::controls() const {
    return {working_.protect != 0, working_.lock1 != 0, working_.lock2 != 0, changePassword_, passwordOf(working_)};
}

void CProtectSettings::take(const ProtectControls& shown) {
    working_.protect = shown.protect ? 1 : 0;
    working_.lock1 = shown.lock1 ? 1 : 0;
    working_.lock2 = shown.lock2 ? 1 : 0;
    changePassword_ = shown.changePassword;
    // The full length is kept, so that a text longer than the field is still refused.
    working_.passwordLength = uint32_t(shown.password.size());
    // Without the wipe, a shorter text would leave the tail of a longer one behind it.
    std::memset(working_.password, 0, sizeof working_.password);
    std::memcpy(working_.password, shown.password.data(), std::min<size_t>(shown.password.size(), kPasswordMax));
}

ProtectEnables CProtectSettings::enables() const {
    const bool was = stored_.protect != 0, is = working_.protect != 0;
    // Switching protection on opens the password field at once and leaves the change box disabled.
    // If it was on already, the field opens only after the change box is ticked. With protection
    // off all three are disabled.
    return {was && is, is && (!was || changePassword_), is};
}

bool CProtectSettings::IsModified() const {
    if (working_.protect != stored_.protect) return true;
    // While protection is and was off, the locks have no effect, so differences in them are not
    // offered for saving.
    if (working_.protect == 0) return false;
    if (working_.lock2 != stored_.lock2 || working_.lock1 != stored_.lock1) return true;
    return changePassword_;
}

bool CProtectSettings::Validate() {
    const bool switchingOn = stored_.protect == 0 && working_.protect != 0;
    // Apply hands this flag to ApplyProtectInfo, so Validate has to run first. Without a new
    // password the field is not checked and may be empty.
    newPassword_ = switchingOn || (working_.protect != 0 && changePassword_);
    if (!newPassword_) return true;
    const uint32_t length = working_.passwordLength;
    // The length is judged first because passwordOf returns no more than the field holds; a text
    // that is too long would look acceptable there.
    if (length >= kPasswordMin && length <= kPasswordMax) {
        if (IsSingleByteText(passwordOf(working_))) return true;
        showId(context_, kMsgPasswordDoubleByte);
        return false;
    }
    context_.box.show(context_.strings.text(kMsgPasswordLength).arg(kPasswordMin).arg(kPasswordMax),
                      vdkit::mb::kOk | vdkit::mb::kIconExclamation);
    return false;
}

uint32_t CProtectSettings::ApplyProtectInfo(PROTECT_INFO record, bool newPassword) {
    context_.log.Info("Apply ProtectInfo");
    // The caller's record has no usable password in this case, so the known one is put back before
    // saving.
    if (!newPassword) {
        std::memset(record.password, 0, sizeof record.password);
        std::memcpy(record.password, storedPassword_.data(), storedPassword_.size());
        record.passwordLength = uint32_t(storedPassword_.size());
    }
    const uint32_t result = context_.model.SaveProtectInfo(record, newPassword);
    if (result != 0) {
        // The model has shown its own refusal.
        if (result != vdmain::CNetworkModel::kRefused) context_.presenter.ShowErrorMessage(result, kMsgProtectStore);
        return result;
    }
    stored_ = record;
    // Taken from record, since the copy in stored_ is wiped next.
    if (newPassword) storedPassword_ = passwordOf(record);
    // The page's copies never hold the password once it is stored.
    stored_.passwordLength = 0;
    std::memset(stored_.password, 0, sizeof stored_.password);
    if (context_.notifyAgent) context_.notifyAgent(vdkit::SYNCMSG_PROTECT_CHANGE, 0);
    return 0;
}

uint32_t CProtectSettings::ApplyIpSetting(uint32_t applyIp) {
    // Starts from the stored record, so unsaved edits on the protect page are not saved along with
    // this one field.
    PROTECT_INFO record = stored_;
    record.applyIp = applyIp;
    const uint32_t result = ApplyProtectInfo(record, false);
    if (result == 0) working_.applyIp = applyIp;
    return result;
}

bool CProtectSettings::Apply() {
    if (!IsModified()) return true;
    if (!Validate()) return false;
    // The general page's field is the stored one.
    PROTECT_INFO record = working_;
    record.applyIp = stored_.applyIp;
    if (ApplyProtectInfo(record, newPassword_) != 0) return false;
    // Takes over the wiped record, so the password field is empty when the page shows its controls
    // again.
    working_ = stored_;
    working_.passwordLength = 0;
    changePassword_ = false;
    // Whoever has just set the protection counts as having given the password; with protection off
    // there is nothing to ask.
    context_.passState = record.protect != 0 ? kPassGiven : kPassNotAsked;
    return true;
}

// Keeps the rule that lock2 implies lock1, starting from the state after the click. Ticking lock2
// alone sets both, clearing lock1 clears both; ticking lock1 or clearing lock2 leaves the other as
// it is.
void clickLock(ProtectControls& controls, unsigned check) {
    if (check == kCheckLock2 && controls.lock2) controls.lock1 = true;
    if (check == kCheckLock1 && !controls.lock1) controls.lock2 = false;
}

// The protect page.

void CProtectPage::OnInitDialog() {
    change_ = control<QAbstractButton>(this, kCheckChangePassword);
    lock1_ = control<QAbstractButton>(this, kCheckLock1);
    lock2_ = control<QAbstractButton>(this, kCheckLock2);
    protect_ = control<QAbstractButton>(this, kCheckProtect);
    password_ = control<QLineEdit>(this, kEditProtectPassword);
    if (password_) {
        password_->setEchoMode(QLineEdit::Password);
        for (QLabel* label : findChildren<QLabel*>())
            if (label->buddy() == password_) passwordLabel_ = label;
        // textEdited and clicked report the user's actions only, so showControls can set the
        // widgets without starting UpdateControls.
        connect(password_, &QLineEdit::textEdited, this, [this] { UpdateControls(); });
    }
    for (auto [b, id] : {std::pair{change_, kCheckChangePassword}, std::pair{lock1_, kCheckLock1},
                         std::pair{lock2_, kCheckLock2}, std::pair{protect_, kCheckProtect}})
        if (b) connect(b, &QAbstractButton::clicked, this, [this, id = unsigned(id)] { onClick(id); });
    settings_.Load();
    // Must come before UpdateControls, which reads the widgets back and would otherwise overwrite
    // the loaded settings with blank controls.
    showControls(settings_.controls());
    UpdateControls();
}

ProtectControls CProtectPage::read() const {
    ProtectControls c;
    c.protect = protect_ && protect_->isChecked();
    c.lock1 = lock1_ && lock1_->isChecked();
    c.lock2 = lock2_ && lock2_->isChecked();
    c.changePassword = change_ && change_->isChecked();
    if (password_) c.password = password_->text().toStdString();
    return c;
}

void CProtectPage::showControls(const ProtectControls& shown) {
    if (protect_) protect_->setChecked(shown.protect);
    if (lock1_) lock1_->setChecked(shown.lock1);
    if (lock2_) lock2_->setChecked(shown.lock2);
    if (change_) change_->setChecked(shown.changePassword);
    const QString text = QString::fromStdString(shown.password);
    // setText moves the cursor and drops the undo history, so an equal text is left alone.
    if (password_ && password_->text() != text) password_->setText(text);
}

void CProtectPage::UpdateControls() {
    settings_.take(read());
    const ProtectEnables e = settings_.enables();
    if (change_) change_->setEnabled(e.changePassword);
    if (password_) password_->setEnabled(e.password);
    if (passwordLabel_) passwordLabel_->setEnabled(e.password);
    if (lock1_) lock1_->setEnabled(e.locks);
    if (lock2_) lock2_->setEnabled(e.locks);
    PageNotifyModified(this);
}

void CProtectPage::onClick(unsigned check) {
    ProtectControls c = read();
    clickLock(c, check);
    if (lock1_) lock1_->setChecked(c.lock1);
    if (lock2_) lock2_->setChecked(c.lock2);
    UpdateControls();
}

bool CProtectPage::IsModified() {
    // Without a window there are no widgets to read, and reading them would turn every setting off
    // in the working record.
    if (!IsWindow()) return false;
    settings_.take(read());
    return settings_.IsModified();
}

bool CProtectPage::Apply() {
    if (!IsWindow()) return true;
    settings_.take(read());
    if (!settings_.Apply()) return false;
    // After a save this empties the password field and unticks the change box; UpdateControls then
    // adjusts what is enabled.
    showControls(settings_.controls());
    UpdateControls();
    return true;
}

// The password dialog.

void CPasswordCheck::Init() {
    if (mode_ == kCheckSettings) context_.passState = kPassNotAsked;
}

bool CPasswordCheck::Ok(const std::string& typed) {
    // In other modes the dialog only collects the text, and any input is accepted.
    if (mode_ != kCheckSettings) return true;
    if (!context_.model.CheckPassword(typed)) {
        showId(context_, kMsgWrongPassword);
        return false;
    }
    context_.passState = kPassGiven;
    return true;
}

void CPasswordCheck::Cancel() {
    if (mode_ != kCheckSettings) return;
    // Giving up on the settings password does not just close the dialog: the model is switched to
    // restricted.
    context_.model.SetRestricted(true);
    context_.passState = kPassCancelled;
}

CPasswordDlg::CPasswordDlg(OptionContext& context, uint32_t mode, QWidget* parent)
    : QDialog(parent), check_(context, mode), context_(context) {}

void CPasswordDlg::OnInitDialog() {
    // exec calls this as well, so a caller may have run it before; a second pass would load the
    // template and connect the buttons twice.
    if (initialised_) return;
    initialised_ = true;
    const vdkit::ResourcePackage& package = context_.package;
    QWidget* content = package.loadDialog(kPasswordTemplate, this, imageButtons(package, {1, 2}));
    if (content) {
        edit_ = content->findChild<QLineEdit*>(QString::number(kEditPassword));
        if (auto* ok = content->findChild<QAbstractButton*>(QStringLiteral("1")))
            connect(ok, &QAbstractButton::clicked, this, &CPasswordDlg::accept);
        if (auto* cancel = content->findChild<QAbstractButton*>(QStringLiteral("2")))
            connect(cancel, &QAbstractButton::clicked, this, &CPasswordDlg::reject);
        if (auto* hint = content->findChild<QWidget*>(QString::number(kStaticHint))) hint->setVisible(showHint_);
        if (auto* prompt = content->findChild<QLabel*>(QString::number(kStaticPrompt)); prompt && !prompt_.isEmpty())
            prompt->setText(prompt_);
    }
    if (edit_) {
        edit_->setEchoMode(QLineEdit::Password);
        edit_->setFocus();
    }
    QPalette p = palette();
    const QImage background = package.image(kPasswordBackground);
    if (!background.isNull()) {
        p.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(background)));
        setPalette(p);
        setAutoFillBackground(true);
    }
    check_.Init();
}

int CPasswordDlg::exec() {
    OnInitDialog();
    return QDialog::exec();
}

void CPasswordDlg::accept() {
    password_ = edit_ ? edit_->text() : QString();
    // A wrong password keeps the dialog open, because QDialog::accept is not reached; the field is
    // emptied for another try.
    if (!check_.Ok(password_.toStdString())) {
        if (edit_) {
            edit_->clear();
            edit_->setFocus();
        }
        return;
    }
    QDialog::accept();
}

// Escape and closing the window also arrive here in Qt, so each of them counts as a cancel like
// the button.
void CPasswordDlg::reject() {
    check_.Cancel();
    QDialog::reject();
}

}  // namespace vddialogs
