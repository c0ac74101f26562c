/*
 * Puts the export and import logic behind Qt dialogs and hooks them to the profile manager's
 * buttons. bindProfileFileDialogs stores two callbacks; each builds the file interface, book
 * access, file chooser and error presenter for one run and opens a dialog over them. The dialogs
 * fill a checkable list from their logic object, turn the checked rows back into profile ids or
 * entry indexes, and close with OK when the logic reports success. Export lists its rows in the
 * constructor, while import reads its file in Open(), which exec() calls if needed.
 */
#include "app/dialogs/profile_file_dialogs.h"

#include "app/dialogs/dialog_help.h"
#include "app/dialogs/profile_manager.h"
#include "app/dialogs/settings_password.h"
#include "app/main/error_presentation.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

namespace vddialogs {

namespace {

enum ColumnString : uint32_t { kColumnName = 184, kColumnSsid = 185, kColumnType = 183 };

// Has to run after the rows are added, and again after each refill, since it touches just the
// items present. It also clears earlier checks.
void makeCheckable(QTreeWidget* list) {
    if (!list) return;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The flag alone shows no box; Qt draws one once the item has a check state.
        item->setCheckState(0, Qt::Unchecked);
    }
}

// The numbers of the checked rows, in row order.
std::vector<int> checkedNumbers(const QTreeWidget* list) {
    std::vector<int> numbers;
    if (!list) return numbers;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        // Takes the number stored with the item, not its position i, because import rows carry
        // entry indexes that may differ from their positions.
        if (item->checkState(0) == Qt::Checked) numbers.push_back(item->data(0, Qt::UserRole).toInt());
    }
    return numbers;
}

std::optional<QString> runFileDialog(QWidget* owner, const FileChoice& choice, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(owner, choice.title);
    dialog.setAcceptMode(mode);
    // Opening demands a file that exists; saving has to accept a name that does not exist yet.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(fileDialogFilter(choice.filter));
    dialog.setDefaultSuffix(choice.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
}

}  // namespace

std::optional<QString> CQtFileChooser::SavePath(const FileChoice& choice) {
    return runFileDialog(owner_, choice, QFileDialog::AcceptSave);
}

std::optional<QString> CQtFileChooser::OpenPath(const FileChoice& choice) {
    return runFileDialog(owner_, choice, QFileDialog::AcceptOpen);
}

std::optional<QString> CQtFileChooser::Password(const QString& prompt) {
    // Calling an empty std::function would throw, so having no prompt counts as a cancel.
    if (!password_) return std::nullopt;
    return password_(prompt);
}

PasswordPrompt collectingPasswordPrompt(OptionContext& context, QWidget* owner) {
    // The prompt keeps a reference to context and the bare owner pointer, so both must outlive it.
    return [&context, owner](const QString& prompt) -> std::optional<QString> {
        CPasswordDlg dialog(context, CPasswordCheck::kCollect, owner);
        dialog.SetShowHint(false);
        dialog.SetPrompt(prompt);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.password();
    };
}

void CQtFileChooser::SetWaitCursor(bool on) {
    // Override cursors stack in Qt, so each call with true needs one with false.
    if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

PasswordPrompt maskedPasswordPrompt(QWidget* owner) {
    return [owner](const QString& prompt) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(owner, QStringLiteral("Veradynite "), prompt, QLineEdit::Password,
                                                   QString(), &ok);
        // The flag tells a cancel from an empty entry: OK on an empty field returns an empty
        // string, not nullopt.
        if (!ok) return std::nullopt;
        return text;
    };
}

void bindProfileFileDialogs(ProfileManagerEnv& env, const IStrings& strings, IMessageBox& box, CLogFile& log) {
    // Each call runs one dialog over the manager that owns it; what it names outlives the manager.
    const auto run = [resources = &env.resources, security = &env.context, strings = &strings, box = &box, log = &log,
                      maxItems = env.maxItems](QWidget* owner, const auto& body) {
        // A null owner, or one that is not the profile manager, opens nothing and returns false.
        auto* manager = dynamic_cast<CProfileManagerDlg*>(owner);
        if (!manager) return false;
        CLibraryProfileFileApi api;
        CBookFileOwner book(manager->book(), manager->currentCode(), [manager] { manager->SetModified(); });
        CQtFileChooser chooser(owner, maskedPasswordPrompt(owner));
        vdmain::CErrorPresenter presenter(*strings, *box, *log);
        // The context refers to the locals above, so the dialog must be built and finished inside
        // body; nothing may keep the context after it returns.
        const FileDialogContext context{api, book, chooser, *security, presenter, maxItems};
        return body(*resources, context, owner);
    };
    env.runExport = [run](QWidget* owner) {
        run(owner, [](const vdkit::ResourcePackage& resources, const FileDialogContext& context, QWidget* parent) {
            CExportProfileDlg dialog(resources, context, parent);
            return dialog.exec() == QDialog::Accepted;
        });
    };
    env.runImport = [run](QWidget* owner, bool& vendorMode) {
        return run(owner, [&vendorMode](const vdkit::ResourcePackage& resources, const FileDialogContext& context,
                                        QWidget* parent) {
            CImportProfileDlg dialog(resources, context, parent);
            if (dialog.exec() != QDialog::Accepted) return false;
            // Read while the dialog still exists, and only after OK: a cancelled import leaves the
            // caller's value as it was.
            vendorMode = dialog.VendorModeAgreed();
            return true;
        });
    };
}

CExportProfileDlg::CExportProfileDlg(const vdkit::ResourcePackage& resources, const FileDialogContext& context,
                                     QWidget* parent)
    : CListDialog(resources, kTemplate, kList, parent), logic_(context) {
    new CDialogHelp(this, kTemplate, context.security.help);
    const IStrings& strings = context.security.strings;
    password_ = findChild<QLineEdit*>(QString::number(kPassword));
    if (password_) {
        password_->setMaxLength(int(CExportProfiles::kPasswordLimit));
        password_->setEchoMode(QLineEdit::Password);
    }
    // Done before the check for the list control, so filled() reports the logic's result even if
    // the layout has no list.
    filled_ = logic_.FillList();
    if (!list_) return;
    list_->setHeaderLabels({strings.text(kColumnName), strings.text(kColumnSsid), strings.text(kColumnType)});
    // Row numbers are indexes into the logic's rows; the ids are looked up from there.
    for (size_t i = 0; i < logic_.rows().size(); ++i) {
        const ExportRow& row = logic_.rows()[i];
        addRow({row.name, row.ssid, row.type}, int(i));
    }
    makeCheckable(list_);
    fitColumns({140, 120, 120});
}

std::vector<uint32_t> CExportProfileDlg::checkedIds() const {
    std::vector<uint32_t> ids;
    // If rows 0 and 2 are checked and the logic's rows have the ids 12, 5 and 31, the result is 12
    // and 31. This relies on the logic's rows staying as they were when the list was filled.
    for (const int row : checkedNumbers(list_)) ids.push_back(logic_.rows().at(size_t(row)).profileId);
    return ids;
}

int CExportProfileDlg::exec() {
    if (!filled_) return QDialog::Rejected;
    return QDialog::exec();
}

void CExportProfileDlg::accept() {
    const std::vector<uint32_t> ids = checkedIds();
    // Any other result leaves the dialog open with its checks intact. A layout without the
    // password field exports with an empty password.
    if (logic_.Export(ids, password_ ? password_->text() : QString()) == DialogEnd::Ok) QDialog::accept();
}

CImportProfileDlg::CImportProfileDlg(const vdkit::ResourcePackage& resources, const FileDialogContext& context,
                                     QWidget* parent)
    : CListDialog(resources, kTemplate, kList, parent), logic_(context) {
    new CDialogHelp(this, kTemplate, context.security.help);
    const IStrings& strings = context.security.strings;
    shared_ = findChild<QRadioButton*>(QString::number(kShared));
    personal_ = findChild<QRadioButton*>(QString::number(kPersonal));
    path_ = findChild<QLabel*>(QString::number(kPath));
    // Plain text keeps a path that contains markup-like characters from being drawn as rich text.
    if (path_) path_->setTextFormat(Qt::PlainText);
    if (shared_) shared_->setEnabled(logic_.SharedTargetAllowed());
    if (list_) list_->setHeaderLabels({strings.text(kColumnName), strings.text(kColumnSsid)});
    const auto follow = [this](QRadioButton* radio, uint32_t target) {
        if (!radio) return;
        // Uses clicked, which setChecked does not emit; the setChecked calls in showTarget
        // therefore do not come back here.
        connect(radio, &QRadioButton::clicked, this, [this, target] {
            logic_.SetTarget(target);
            showTarget();
        });
    };
    follow(shared_, CImportProfiles::kShared);
    follow(personal_, CImportProfiles::kPersonal);
}

bool CImportProfileDlg::Open() {
    // The first result is kept, so calling Open() and then exec() does not read the file a second
    // time, and a failed first attempt is not repeated.
    if (opened_) return openResult_;
    opened_ = true;
    openResult_ = logic_.Open();
    if (path_) path_->setText(logic_.path());
    showTarget();
    return openResult_;
}

void CImportProfileDlg::showTarget() {
    // The buttons are set from the logic's target, not from the one clicked, so they show what the
    // logic holds.
    if (shared_) shared_->setChecked(logic_.target() == CImportProfiles::kShared);
    if (personal_) personal_->setChecked(logic_.target() == CImportProfiles::kPersonal);
    if (!list_) return;
    list_->clear();
    // The number is the row's entry index: if the rows shown carry entries 1 and 3 and both are
    // checked, checkedEntries() gives 1 and 3, not 0 and 1. Changing the target rebuilds the list
    // and loses the checks.
    for (const ImportRow& row : logic_.rows()) addRow({row.name, row.ssid}, row.entry);
    makeCheckable(list_);
    fitColumns({200, 130});
}

std::vector<int> CImportProfileDlg::checkedEntries() const { return checkedNumbers(list_); }

int CImportProfileDlg::exec() {
    if (!Open()) return QDialog::Rejected;
    return QDialog::exec();
}

void CImportProfileDlg::accept() {
    const std::vector<int> entries = checkedEntries();
    // As with export, a result other than Ok keeps the dialog open, so the user can change the
    // selection or target and try again.
    if (logic_.Import(entries) == DialogEnd::Ok) QDialog::accept();
}

}  // namespace vddialogs
