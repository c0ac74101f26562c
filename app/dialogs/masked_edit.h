#pragma once
// Edits for secrets. CMaskedEdit keeps its real text apart and shows a fixed run of mask
// characters until the user types; CSecretEdit holds a stored secret behind a mask until the user
// types a new one. Neither ever shows a secret: a typed one is echoed as a password.
#include <QLineEdit>

#include <cstddef>
#include <optional>

namespace vddialogs {

class CMaskedEdit : public QLineEdit {
public:
    static constexpr int kMaskLength = 20;

    explicit CMaskedEdit(QWidget* parent = nullptr);

    // Takes the control's password echo as the mask (the window being bound to the class).
    void PreSubclassWindow();
    // Nonzero: masking on with that character; 0: off.
    void SetMaskChar(char mask);
    // nullopt empties the text and the control.
    bool SetRealText(const std::optional<QString>& text);
    const QString& realText() const { return real_; }
    bool masking() const { return masking_; }
    // The real text into buffer, at most size - 1 bytes and a NUL; answers the bytes copied.
    size_t GetText(char* buffer, size_t size) const;

private:
    void edited();

    char mask_ = '*';
    bool masking_ = false;
    bool password_ = false;  // a password field: typed text is echoed masked
    QString real_;
};

class CSecretEdit : public QLineEdit {
public:
    static constexpr int kStoredMaskLength = 10;

    explicit CSecretEdit(QWidget* parent = nullptr);

    // Shows a stored secret as 10 mask characters; an empty one as an empty field.
    void SetSecret(const QString& secret);
    // The stored secret while the user has not typed, else the typed text.
    QString GetSecret() const { return typed_ ? text() : secret_; }
    bool typed() const { return typed_; }

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    QString secret_;
    bool typed_ = false;
};

}  // namespace vddialogs
