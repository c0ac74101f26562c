/*
 * Builds and runs the message box of both programs. A request enters at MessageBoxes::show(), goes
 * to the presenter installed by the innermost Scope, and with dialogPresenter() gets a CMessageDlg
 * of its own. The constructor takes the widgets from the resource package or builds plain ones,
 * prepare() fits them to the message type, and a click ends the dialog through press() with the
 * button's result. The type's low four bits choose the buttons and the next four the icon; the
 * button set also decides whether Esc and the close box work.
 */
#include "app/kit/message_dialog.h"

#include "app/kit/bitmap_button.h"
#include "app/kit/resource_package.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <QBoxLayout>

#include <climits>

namespace vdkit {
namespace {

// The agent runs without the package too; its message box then stands on these.
QWidget* builtInLayout(QWidget* host, bool withCheck) {
    auto* content = new QWidget(host);
    auto* body = new QVBoxLayout(content);
    // The layout keeps the widget at its size hint, so the box follows the text and the buttons
    // that prepare() shows or hides.
    body->setSizeConstraint(QLayout::SetFixedSize);
    body->setContentsMargins(15, 15, 15, 12);
    body->setSpacing(12);
    auto* message = new QHBoxLayout;
    message->setSpacing(12);
    auto* icon = new QLabel(content);
    // Object names are the control ids in decimal; the constructor finds the widgets by them,
    // whichever layout supplied them.
    icon->setObjectName(QString::number(CMessageDlg::kIcon));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* text = new QLabel(content);
    text->setObjectName(QString::number(CMessageDlg::kText));
    // Markup in a message is shown as typed, in line with textBoxSize(), which measures it as
    // plain text.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    message->addWidget(icon);
    message->addWidget(text);
    message->addStretch();
    body->addLayout(message);
    if (withCheck) {
        auto* check = new QCheckBox(QStringLiteral("Do not show this icon again"), content);
        check->setObjectName(QString::number(CMessageDlg::kCheck));
        body->addWidget(check);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addStretch();
    for (unsigned id : {CMessageDlg::kFirst, CMessageDlg::kSecond, CMessageDlg::kThird}) {
        auto* button = new QPushButton(content);
        button->setObjectName(QString::number(id));
        row->addWidget(button);
    }
    row->addStretch();
    body->addLayout(row);
    auto* fill = new QVBoxLayout(host);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->setSizeConstraint(QLayout::SetFixedSize);
    fill->addWidget(content);
    return content;
}

// Stands in when the package has no string for a caption id; an id not listed gives an empty
// caption.
QString builtInCaption(unsigned id) {
    switch (id) {
    case 402: return QStringLiteral("Cancel");
    case 403: return QStringLiteral("OK");
    case 405: return QStringLiteral("&Abort");
    case 406: return QStringLiteral("&Retry");
    case 407: return QStringLiteral("&Ignore");
    case 408: return QStringLiteral("&Yes");
    case 409: return QStringLiteral("&No");
    default: return {};
    }
}

}  // namespace

MessageButtonSet buttonSetFor(unsigned type) {
    using namespace mb;
    // Type 0x24 has button kind 4, so it offers Yes and No. Sets without a Cancel answer leave
    // closeResult empty and force a choice, except the lone OK, where closing counts as OK.
    switch (type & 0xF) {
    case kOkCancel: return {{MessageButton{403, kIdOk}, MessageButton{402, kIdCancel}, std::nullopt}, kIdCancel};
    case kAbortRetryIgnore:
        return {{MessageButton{405, kIdAbort}, MessageButton{406, kIdRetry}, MessageButton{407, kIdIgnore}},
                std::nullopt};
    case kYesNoCancel:
        return {{MessageButton{408, kIdYes}, MessageButton{409, kIdNo}, MessageButton{402, kIdCancel}}, kIdCancel};
    case kYesNo: return {{MessageButton{408, kIdYes}, MessageButton{409, kIdNo}, std::nullopt}, std::nullopt};
    case kRetryCancel: return {{MessageButton{406, kIdRetry}, MessageButton{402, kIdCancel}, std::nullopt}, kIdCancel};
    default:  // OK, and any set the system does not know, which would otherwise offer no way out
        return {{MessageButton{403, kIdOk}, std::nullopt, std::nullopt}, kIdOk};
    }
}

unsigned withDefaultIcon(unsigned type) {
    // An icon given by the caller is kept. Without one, Yes/No (4) becomes 0x24 and OK/Cancel (1)
    // becomes 0x31, while Retry/Cancel (5) stays 5.
    if (type & 0xF0) return type;
    switch (type & 0xF) {
    case mb::kOk:
    case mb::kOkCancel: return type | mb::kIconExclamation;
    case mb::kYesNoCancel:
    case mb::kYesNo: return type | mb::kIconQuestion;
    default: return type;
    }
}

MessageIcon iconFor(unsigned type) {
    switch (type & 0xF0) {
    case mb::kIconHand: return MessageIcon::Hand;
    case mb::kIconQuestion: return MessageIcon::Question;
    case mb::kIconExclamation: return MessageIcon::Exclamation;
    case mb::kIconAsterisk: return MessageIcon::Information;
    default: return MessageIcon::None;
    }
}

// Integer arithmetic: 800 gives 560, and 1920 is capped to 1024 and gives 716.
int wrapWidthFor(int desktopWidth) { return std::min(desktopWidth, 1024) * 7 / 10; }

QSize textBoxSize(const QString& text, const QFontMetrics& metrics, int desktopWidth) {
    // The height is practically unlimited, so only the width makes the text wrap.
    const QRect box = metrics.boundingRect(QRect(0, 0, wrapWidthFor(desktopWidth), INT_MAX / 2), Qt::TextWordWrap,
                                           text);
    return {box.width() + 1, box.height()};
}

CMessageDlg::CMessageDlg(const ResourcePackage& resources, Form form, QWidget* parent, ModalSection* busy,
                         int desktopWidth)
    : QDialog(parent),
      resources_(resources),
      form_(form),
      busy_(form == Form::Main ? busy : nullptr),
      desktopWidth_(desktopWidth) {
    // busy_ is null for the agent's form, whatever was passed. The destructor's leave() pairs with
    // this call.
    if (busy_) busy_->enter();
    const WidgetFactory imageButtons = [this](const QString&, const QString& name, QWidget* parent) -> QWidget* {
        const unsigned id = name.toUInt();
        // Only the three answer buttons become image buttons; for other names the factory returns
        // null.
        if (id != kFirst && id != kSecond && id != kThird) return nullptr;
        auto* button = new CBitmapButtonEx(resources_, kButtonStrip, QSize(99, 22), kMaskColour,
                                           CBitmapButtonEx::Caption::Smooth, parent);
        button->showCaption(true);
        return button;
    };
    const bool main = form == Form::Main;
    QWidget* content = resources.loadDialog(main ? kMainTemplate : kAgentTemplate, this,
                                            main ? imageButtons : WidgetFactory{});
    // The check box belongs to the agent's form, so the built-in layout gets one only there.
    if (!content) content = builtInLayout(this, !main);
    // A template may lack any of these widgets. The pointers then stay null, and later code tests
    // them before use.
    text_ = content->findChild<QLabel*>(QString::number(kText));
    icon_ = content->findChild<QLabel*>(QString::number(kIcon));
    check_ = content->findChild<QCheckBox*>(QString::number(kCheck));
    const std::array<unsigned, 3> ids{kFirst, kSecond, kThird};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = content->findChild<QAbstractButton*>(QString::number(ids[i]));
        if (!buttons_[i]) continue;
        // Enter is the dialog's: it presses whichever button has the focus.
        if (auto* push = qobject_cast<QPushButton*>(buttons_[i])) push->setAutoDefault(false);
        connect(buttons_[i], &QAbstractButton::clicked, this, [this, i] { press(i); });
    }
    if (main) {
        QPalette palette = this->palette();
        palette.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(resources.image(kBackground))));
        setPalette(palette);
        setAutoFillBackground(true);
    }
    // The box starts ticked, so answering with the first button straight away gives check value 0.
    if (check_) check_->setChecked(true);
}

CMessageDlg::~CMessageDlg() {
    if (busy_) busy_->leave();
}

void CMessageDlg::prepare(const QString& text, const QString& caption, unsigned type, unsigned value) {
    // The completed type is stored, and the button set and icon are both derived from it. press()
    // later reads its button kind.
    type_ = withDefaultIcon(type);
    value_ = value;
    set_ = buttonSetFor(type_);
    setWindowTitle(caption);

    if (icon_) {
        static constexpr std::array<QStyle::StandardPixmap, 4> pixmaps{QStyle::SP_MessageBoxCritical,
                                                                       QStyle::SP_MessageBoxQuestion,
                                                                       QStyle::SP_MessageBoxWarning,
                                                                       QStyle::SP_MessageBoxInformation};
        const MessageIcon icon = iconFor(type_);
        icon_->setVisible(icon != MessageIcon::None);
        if (icon != MessageIcon::None)
            icon_->setPixmap(style()->standardIcon(pixmaps[int(icon) - 1], nullptr, this).pixmap(32, 32));
    }

    QAbstractButton* first = nullptr;
    for (int i = 0; i < 3; ++i) {
        if (!buttons_[i]) continue;
        // Visibility is set both ways, so a dialog prepared again shows buttons that an earlier
        // type had hidden.
        buttons_[i]->setVisible(set_.buttons[i].has_value());
        if (!set_.buttons[i]) continue;
        const QString caption = resources_.string(set_.buttons[i]->captionId);
        // The package's caption comes first, the built-in one only when that is empty.
        buttons_[i]->setText(caption.isEmpty() ? builtInCaption(set_.buttons[i]->captionId) : caption);
        if (!first) first = buttons_[i];
    }
    // CustomizeWindowHint turns off the default title bar buttons, so the close box appears only
    // if the type has an answer for it.
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if (set_.closeResult) flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    // The first button shown gets the focus and is therefore the one Enter presses at the start.
    if (first) first->setFocus(Qt::OtherFocusReason);

    if (text_) {
        // The width given to the constructor wins, then the screen's, then 1024 when there is no
        // screen.
        const int desktop = desktopWidth_ > 0 ? desktopWidth_ : (screen() ? screen()->geometry().width() : 1024);
        text_->setText(text);
        text_->setFixedSize(textBoxSize(text, text_->fontMetrics(), desktop));
    }
    // Comes last, since the size depends on the captions, the hidden widgets and the text box set
    // above.
    adjustSize();
}

int CMessageDlg::showMessage(const QString& text, const QString& caption, unsigned type, unsigned value) {
    prepare(text, caption, type, value);
    // exec() returns the value that press(), reject() or closeEvent() handed to done().
    return exec();
}

void CMessageDlg::press(int index) {
    if (!set_.buttons[index]) return;
    const unsigned kind = type_ & 0xF;
    // Just the first button of a Yes/No or Yes/No/Cancel box records the tick; other answers leave
    // checkValue_ as it was. It is written before done(), so it is in place when exec() returns.
    if (check_ && index == 0 && (kind == mb::kYesNoCancel || kind == mb::kYesNo))
        checkValue_ = check_->isChecked() ? 0 : 1;
    done(set_.buttons[index]->result);
}

void CMessageDlg::reject() {
    // QDialog sends Esc here. Without a close result the base class is not called either, so the
    // dialog stays open.
    if (set_.closeResult) done(*set_.closeResult);
}

void CMessageDlg::closeEvent(QCloseEvent* event) {
    if (!set_.closeResult) {
        // Ignoring the event keeps the window open even if the window system sends a close request
        // without a close box.
        event->ignore();
        return;
    }
    event->accept();
    done(*set_.closeResult);
}

void CMessageDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Posted, as the system posts the command of the focused control.
        for (QAbstractButton* button : buttons_)
            if (button && button == focusWidget() && button->isVisible())
                QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
        // Accepted even when no button has the focus, for example on the check box; Enter then
        // does nothing and QDialog does not see it.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace {

// A function-local static is built on first use, so a Scope created during static initialisation
// finds it ready. It starts empty.
MessagePresenter& presenter() {
    static MessagePresenter current;
    return current;
}

}  // namespace

MessageAnswer MessageBoxes::show(QWidget* parent, const MessageRequest& request) {
    // With no presenter installed the answer is the default one, result 0, and no dialog appears.
    if (!presenter()) return {};
    return presenter()(parent, request);
}

// Each scope restores what it found, so nested scopes must end in reverse order of creation.
MessageBoxes::Scope::Scope(MessagePresenter next) : previous_(std::exchange(presenter(), std::move(next))) {}

MessageBoxes::Scope::~Scope() { presenter() = std::move(previous_); }

MessagePresenter dialogPresenter(const ResourcePackage& resources, ModalSection* busy) {
    // The resources and the busy section are captured by reference and pointer, so both must
    // outlive the presenter. The dialog is local to the call, so the busy section is left once the
    // message is answered.
    return [&resources, busy](QWidget* parent, const MessageRequest& request) {
        CMessageDlg dialog(resources, request.form, parent, busy);
        const int result = dialog.showMessage(request.text, request.caption, request.type);
        return MessageAnswer{result, dialog.checkValue()};
    };
}

}  // namespace vdkit
