// The edits for secrets.
#include "app/dialogs/masked_edit.h"

#include <QTimer>

#include <algorithm>
#include <cstring>

namespace vddialogs {

CMaskedEdit::CMaskedEdit(QWidget* parent) : QLineEdit(parent) {
    // textEdited fires for the user's edits but not for setText, so SetRealText can fill the
    // control without running edited().
    connect(this, &QLineEdit::textEdited, this, [this] { edited(); });
}

void CMaskedEdit::PreSubclassWindow() {
    password_ = echoMode() == QLineEdit::Password;
    SetMaskChar(password_ ? '*' : 0);
}

void CMaskedEdit::SetMaskChar(char mask) {
    masking_ = mask != 0;
    mask_ = mask;
    setEchoMode(QLineEdit::Normal);
    SetRealText(masking_ ? real_ : text());
}

bool CMaskedEdit::SetRealText(const std::optional<QString>& text) {
    if (!text) {
        real_.clear();
        QLineEdit::setText(QString());
        return true;
    }
    real_ = *text;
    QLineEdit::setText(masking_ ? QString(kMaskLength, QChar(mask_)) : real_);
    return true;
}

size_t CMaskedEdit::GetText(char* buffer, size_t size) const {
    if (!buffer || size == 0) return 0;
    const QByteArray bytes = (masking_ ? real_ : text()).toLocal8Bit();
    // The last byte is kept for the NUL: a size of 8 and a text of 10 bytes copies 7 and ends at
    // buffer[7].
    const size_t length = std::min(size - 1, size_t(bytes.size()));
    std::memcpy(buffer, bytes.constData(), length);
    buffer[length] = '\0';
    return length;
}

void CMaskedEdit::edited() {
    if (masking_ && hasFocus()) {
        // Masking has to end before SetRealText, which would otherwise show a new run of mask
        // characters instead of the empty text.
        masking_ = false;
        if (password_) setEchoMode(QLineEdit::Password);
        SetRealText(QString());
        return;
    }
    if (!masking_) real_ = text();
}

CSecretEdit::CSecretEdit(QWidget* parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
    connect(this, &QLineEdit::textEdited, this, [this] { typed_ = true; });
}

void CSecretEdit::SetSecret(const QString& secret) {
    secret_ = secret;
    typed_ = false;
    // The fixed length keeps the field from telling how long the stored secret is.
    setText(secret.isEmpty() ? QString() : QString(kStoredMaskLength, QChar('*')));
}

void CSecretEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The zero timer runs after the current event, since the mouse press that gave the focus would
    // otherwise drop the selection.
    if (!typed_) QTimer::singleShot(0, this, &QLineEdit::selectAll);  // typing replaces the mask
}

}  // namespace vddialogs
