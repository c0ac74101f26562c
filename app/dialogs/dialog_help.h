#pragma once
// Context help of the dialogs: F1 on a control, or the title bar's help request on one, becomes a
// help request of the innermost dialog or page that holds the control, which goes to the
// program's context help.
#include <QObject>

#include <functional>
#include <optional>

class QWidget;

namespace vddialogs {

// A help request: the dialog's help id, the request's own context (0: none), the control (-1: one
// without an id, 0: the dialog itself) and, for a label, the control it labels.
struct HelpInfo {
    quint32 dialogHelpId = 0;
    quint32 context = 0;
    int controlId = 0;
    std::optional<int> labelledControl = {};
};
using ContextHelp = std::function<void(quint32 context)>;
// Hands the request to the program's context help; always true.
bool SharedOnHelpInfo(const HelpInfo& info, const ContextHelp& help);

// What a dialog or page answers for the help hit test: its layout's template id.
void setDialogHelpId(QWidget* dialog, quint32 helpId);
// The request on control, inside dialog: the help id of the innermost dialog or page that holds
// it and the control's id.
HelpInfo helpRequestOn(QWidget* control, QWidget* dialog);

// Answers the help requests in a dialog and the pages it holds that do not answer their own.
class CDialogHelp final : public QObject {
public:
    // A page's own rule: the request's context for a control id (0: none).
    using ContextRule = std::function<quint32(int controlId)>;

    // Owned by dialog; sets its help id. A dialog window gets the title bar's help button.
    CDialogHelp(QWidget* dialog, quint32 helpId, ContextHelp help, ContextRule rule = {});

    // The request on control (null: the focused one), handed to SharedOnHelpInfo.
    void Request(QWidget* control = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* dialog_;
    ContextHelp help_;
    ContextRule rule_;
};

}  // namespace vddialogs
