/*
 * Four line edits in a row hold one IPv4 address, and value and setValue convert between them and
 * an IpField, where -1 marks an octet without a number. The control filters the events of its
 * edits: a typed point moves to the next field, and a gained focus may fill in a proposed mask.
 * The proposal reads the linked control through a plain pointer, so that control has to stay alive
 * while it is linked.
 */
#include "app/dialogs/ip_address_ctrl.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace vddialogs {

CIpAddressCtrlEx::CIpAddressCtrlEx(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (i > 0) row->addWidget(new QLabel(QStringLiteral("."), this));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("octet%1").arg(i));
        edit->setValidator(new QIntValidator(0, 255, edit));
        edit->setMaxLength(3);
        edit->setAlignment(Qt::AlignCenter);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
        edit->installEventFilter(this);
        // A full field moves on to the next one.
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            // textEdited is sent for typing but not for setText, so setValue leaves the focus
            // alone. Typing 192 moves on, while 10 waits for a point.
            if (text.size() == 3 && i + 1 < fields_.size()) fields_[i + 1]->setFocus();
        });
        fields_[i] = edit;
        row->addWidget(edit, 1);
    }
    setFocusProxy(fields_[0]);
}

IpField CIpAddressCtrlEx::value() const {
    IpField out;
    for (size_t i = 0; i < fields_.size(); ++i) {
        bool ok = false;
        const int n = fields_[i]->text().toInt(&ok);
        out.octets[i] = ok && n >= 0 && n <= 255 ? n : -1;
    }
    return out;
}

void CIpAddressCtrlEx::setValue(const IpField& value) {
    for (size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->setText(value.octets[i] < 0 ? QString() : QString::number(value.octets[i]));
}

void CIpAddressCtrlEx::proposeMask() {
    // Only a wholly blank control is filled, so a mask the user has begun is kept.
    if (!linked_ || !isBlank()) return;
    const IpField address = linked_->value();
    if (!address.complete()) return;
    const auto bytes = address.bytes();
    if (const auto mask = ClassMask(bytes.data())) {
        IpField proposed;
        for (size_t i = 0; i < 4; ++i) proposed.octets[i] = (*mask)[i];
        setValue(proposed);
    }
}

bool CIpAddressCtrlEx::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        proposeMask();
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* edit = static_cast<QLineEdit*>(watched);
        // The point is swallowed in every field and never becomes text. It moves on only from a
        // field with text, so a second point does not skip an empty octet, and in the last field
        // it does nothing.
        if (key->text() == QStringLiteral(".")) {
            for (size_t i = 0; i + 1 < fields_.size(); ++i)
                if (fields_[i] == edit && !edit->text().isEmpty()) fields_[i + 1]->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vddialogs
