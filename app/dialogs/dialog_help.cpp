/*
 * Turns F1 and What's This events on a dialog into one help request. An event filter on the dialog
 * picks the control, helpRequestOn climbs its parents to the nearest widget carrying a help id and
 * works out the control's number, and an optional rule adds a context before the callback receives
 * the combined id. Help ids live in a dynamic property on the widgets, so a page nested in a
 * dialog can answer for its own controls.
 */
#include "app/dialogs/dialog_help.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVariant>
#include <QWidget>

#include "app/kit/help.h"

namespace vddialogs {

namespace {

constexpr const char* kHelpIdProperty = "vdHelpId";

// An unset property differs from a stored 0: a widget given 0 still ends the parent search in
// helpRequestOn.
std::optional<quint32> helpIdOf(const QWidget* widget) {
    const QVariant id = widget->property(kHelpIdProperty);
    if (!id.isValid()) return std::nullopt;
    return id.toUInt();
}

std::optional<int> numericId(const QWidget* widget) {
    bool ok = false;
    const int id = widget->objectName().toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
}

// The parts of a composite control (an item view's viewport, a combo box's or spin box's edit)
// stand for the control.
QWidget* controlOf(QWidget* widget) {
    // A part with a numeric name of its own is kept; only unnumbered parts give way to their
    // parent.
    if (numericId(widget)) return widget;
    QWidget* parent = widget->parentWidget();
    if (parent && (qobject_cast<QAbstractScrollArea*>(parent) || qobject_cast<QComboBox*>(parent) ||
                   qobject_cast<QAbstractSpinBox*>(parent)))
        return parent;
    return widget;
}

}  // namespace

bool SharedOnHelpInfo(const HelpInfo& info, const ContextHelp& help) {
    if (help) help(vdkit::contextHelpId(info.dialogHelpId, info.context, info.controlId, info.labelledControl));
    return true;
}

void setDialogHelpId(QWidget* dialog, quint32 helpId) {
    if (dialog) dialog->setProperty(kHelpIdProperty, helpId);
}

HelpInfo helpRequestOn(QWidget* control, QWidget* dialog) {
    QWidget* holder = dialog;
    for (QWidget* w = control; w && w != dialog; w = w->parentWidget()) {
        if (helpIdOf(w)) {
            holder = w;
            break;
        }
    }
    HelpInfo info;
    if (holder) info.dialogHelpId = helpIdOf(holder).value_or(0);
    // Help on the holder itself carries just its help id, with no control looked up.
    if (!control || control == holder) return info;
    QWidget* target = controlOf(control);
    const std::optional<int> id = numericId(target);
    // The layout loaded into the dialog stands for the dialog itself.
    if (id && target->parentWidget() == holder && quint32(*id) == info.dialogHelpId) return info;
    info.controlId = id.value_or(-1);
    if (!id) {
        // An unnumbered label passes on the number of its buddy, the field it labels.
        if (auto* label = qobject_cast<QLabel*>(target); label && label->buddy())
            if (const std::optional<int> labelled = numericId(label->buddy())) info.labelledControl = labelled;
    }
    return info;
}

CDialogHelp::CDialogHelp(QWidget* dialog, quint32 helpId, ContextHelp help, ContextRule rule)
    : QObject(dialog), dialog_(dialog), help_(std::move(help)), rule_(std::move(rule)) {
    setDialogHelpId(dialog, helpId);
    if (qobject_cast<QDialog*>(dialog) && dialog->isWindow()) dialog->setWindowFlag(Qt::WindowContextHelpButtonHint);
    dialog->installEventFilter(this);
}

void CDialogHelp::Request(QWidget* control) {
    if (!control) {
        QWidget* focus = QApplication::focusWidget();
        // Focus outside this dialog is ignored in favour of the widget that last had focus within
        // it.
        control = focus && dialog_->isAncestorOf(focus) ? focus : dialog_->focusWidget();
    }
    HelpInfo info = helpRequestOn(control ? control : dialog_, dialog_);
    // The rule needs the resolved control number, so it runs after helpRequestOn and before the
    // request is sent.
    if (rule_) info.context = rule_(info.controlId);
    SharedOnHelpInfo(info, help_);
}

bool CDialogHelp::eventFilter(QObject* watched, QEvent* event) {
    if (watched != dialog_) return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
        Request();
        event->accept();
        return true;
    }
    case QEvent::QueryWhatsThis: event->accept(); return true;
    case QEvent::WhatsThis: {
        QWidget* at = dialog_->childAt(static_cast<QHelpEvent*>(event)->pos());
        // A click on bare dialog area passes the dialog, because null would make Request use the
        // focused control instead.
        Request(at ? at : dialog_);
        event->accept();
        return true;
    }
    default: return false;
    }
}

}  // namespace vddialogs
