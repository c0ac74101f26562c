// The programs' message box: the text, a system icon and up to three buttons whose captions come
// from the package. The main program's form has image buttons on a patterned background and holds
// the busy section while it exists; the agent's form has plain buttons and a check box.
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QFontMetrics;
class QLabel;

namespace vdkit {

class ResourcePackage;

// Message box types and answers, as the system numbers them.
namespace mb {
inline constexpr unsigned kOk = 0, kOkCancel = 1, kAbortRetryIgnore = 2, kYesNoCancel = 3, kYesNo = 4, kRetryCancel = 5;
inline constexpr unsigned kIconHand = 0x10, kIconQuestion = 0x20, kIconExclamation = 0x30, kIconAsterisk = 0x40;
inline constexpr int kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6, kIdNo = 7;
}  // namespace mb

enum class MessageIcon { None, Hand, Question, Exclamation, Information };

struct MessageButton {
    unsigned captionId;
    int result;
};

// The buttons of a type, first to third (none: hidden), and what Esc and the close box answer
// (none: they do nothing and the close box is off).
struct MessageButtonSet {
    std::array<std::optional<MessageButton>, 3> buttons;
    std::optional<int> closeResult;
};

MessageButtonSet buttonSetFor(unsigned type);
// A type without icon bits: OK and OK/Cancel warn, Yes/No(/Cancel) ask; the others stay plain.
unsigned withDefaultIcon(unsigned type);
MessageIcon iconFor(unsigned type);

// The widest the text may grow before it wraps: 0.7 of the desktop, the desktop taken as at most
// 1024 pixels wide.
int wrapWidthFor(int desktopWidth);
// The size of the text box: the text word-wrapped at the wrap width.
QSize textBoxSize(const QString& text, const QFontMetrics& metrics, int desktopWidth);

// Held from the dialog's construction to its destruction (the main program's busy section).
class ModalSection {
public:
    virtual ~ModalSection() = default;
    virtual void enter() = 0;
    virtual void leave() = 0;
};

class CMessageDlg : public QDialog {
    Q_OBJECT
public:
    enum class Form { Main, Agent };
    static constexpr unsigned kMainTemplate = 197, kAgentTemplate = 460;
    static constexpr unsigned kText = 1105, kIcon = 1104, kFirst = 1045, kSecond = 1107, kThird = 1108, kCheck = 1337;
    static constexpr unsigned kButtonStrip = 233, kBackground = 277;

    // desktopWidth 0: the width of the screen the dialog opens on.
    CMessageDlg(const ResourcePackage& resources, Form form, QWidget* parent = nullptr, ModalSection* busy = nullptr,
                int desktopWidth = 0);
    ~CMessageDlg() override;

    // Sets the dialog up for the message without running it.
    void prepare(const QString& text, const QString& caption, unsigned type, unsigned value = 0);
    // prepare, then runs the dialog modally; answers the button's result.
    int showMessage(const QString& text, const QString& caption, unsigned type, unsigned value = 0);

    // The agent's answer about its check box: 0 when the first button of a Yes/No(/Cancel) box
    // ended it with the box ticked, 1 when not ticked; 0 otherwise.
    int checkValue() const { return checkValue_; }
    unsigned type() const { return type_; }
    std::optional<int> closeResult() const { return set_.closeResult; }

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void press(int index);

    const ResourcePackage& resources_;
    Form form_;
    ModalSection* busy_;
    int desktopWidth_;
    QLabel* text_ = nullptr;
    QLabel* icon_ = nullptr;
    std::array<QAbstractButton*, 3> buttons_{};
    QCheckBox* check_ = nullptr;
    unsigned type_ = 0;
    unsigned value_ = 0;
    MessageButtonSet set_;
    int checkValue_ = 0;
};

// The one door of every message box of both programs. The programs put the dialog behind it at
// start; a test puts its own answers there.
struct MessageRequest {
    QString text;
    QString caption;
    unsigned type = mb::kOk;
    CMessageDlg::Form form = CMessageDlg::Form::Main;
};
struct MessageAnswer {
    int result = 0;      // 0: nobody answered
    int checkValue = 0;  // the agent's check box
};
using MessagePresenter = std::function<MessageAnswer(QWidget* parent, const MessageRequest&)>;

class MessageBoxes {
public:
    static MessageAnswer show(QWidget* parent, const MessageRequest& request);

    // The presenter stays until the scope ends; then the one before comes back.
    class [[nodiscard]] Scope {
    public:
        explicit Scope(MessagePresenter presenter);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        MessagePresenter previous_;
    };
};

// Shows each request in a CMessageDlg of the request's form.
MessagePresenter dialogPresenter(const ResourcePackage& resources, ModalSection* busy);

}  // namespace vdkit
