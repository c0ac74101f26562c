/*
 * Implements the masked secret edit, the coloured label, the icon and bitmap lists filled from
 * runs of resource ids, and the page background. The edit turns on typed_: while it is false the
 * stored secret counts and the field holds just a mask or nothing, and once it is true the field's
 * own text counts. The lists append images in id order and find them again by group arithmetic, so
 * the order of loading fixes the indices.
 */
#include "app/main/small_controls.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include "app/kit/resource_package.h"

namespace vdmain {

size_t copySecret(std::string_view text, std::span<char> buffer) {
    if (buffer.empty()) return 0;
    // One byte is kept for the terminator. With "aé" (61 C3 A9) and a buffer of 3, n starts at 2,
    // where text[2] is a continuation byte, so it drops to 1 and just "a" is copied.
    size_t n = std::min(text.size(), buffer.size() - 1);
    // Back off over continuation bytes so that a character is never split.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::copy_n(text.data(), n, buffer.data());
    buffer[n] = '\0';
    return n;
}

CSecretEdit::CSecretEdit(QWidget* parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
    connect(this, &QLineEdit::textChanged, this, &CSecretEdit::onEdited);
}

// setText emits textChanged before it returns; ownChange_ keeps onEdited from taking the mask, or
// the emptied field, for the user's typing.
void CSecretEdit::showOwn(const QString& text) {
    ownChange_ = true;
    setText(text);
    ownChange_ = false;
}

void CSecretEdit::SetSecret(std::string_view text, int count, char mask) {
    if (text.empty()) {
        // A secret stored before must not come back through GetSecret.
        typed_ = true;
        secret_.clear();
        showOwn({});
        return;
    }
    typed_ = false;
    secret_ = std::string(text);
    // The mask has count characters whatever the secret's length, so the field does not reveal it.
    mask_ = QString(count, QLatin1Char(mask));
    showOwn(mask_);
}

std::string CSecretEdit::GetSecret() const { return typed_ ? text().toStdString() : secret_; }

void CSecretEdit::onEdited() {
    if (typed_ || ownChange_) return;
    typed_ = true;
}

// Drops the stored secret for good. Later calls return at once, so Backspace in typed text deletes
// as usual.
void CSecretEdit::touch() {
    if (typed_) return;
    typed_ = true;
    secret_.clear();
    showOwn({});
}

void CSecretEdit::focusInEvent(QFocusEvent* event) {
    // Emptied so that the first key typed starts a new text instead of adding to the mask;
    // GetSecret still answers the stored secret until then.
    if (!typed_) showOwn({});
    QLineEdit::focusInEvent(event);
}

void CSecretEdit::focusOutEvent(QFocusEvent* event) {
    if (!typed_) showOwn(mask_);
    QLineEdit::focusOutEvent(event);
}

void CSecretEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) touch();
    QLineEdit::keyPressEvent(event);
}

void CSecretEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    touch();
    QLineEdit::mouseDoubleClickEvent(event);
}

// The lowest byte is red: 0xAABF55 gives red 0x55, green 0xBF, blue 0xAA.
QColor colorOf(uint32_t colorRef) { return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF); }

CSmoothLabel::CSmoothLabel(QWidget* parent, uint32_t textColor, uint32_t lineColor, bool shadow, int fontHeight)
    : QLabel(parent), text_(textColor), line_(lineColor), shadow_(shadow), height_(fontHeight) {
    setTextFormat(Qt::PlainText);
}

uint32_t CSmoothLabel::SetTextColor(uint32_t color) {
    // The swap leaves the former colour in the parameter, which is what the caller gets back.
    std::swap(text_, color);
    update();
    return color;
}

uint32_t CSmoothLabel::SetLineColor(uint32_t color) {
    std::swap(line_, color);
    update();
    return color;
}

QFont CSmoothLabel::drawingFont() const {
    QFont f = font();
    if (height_ == -1) {
        // QFontInfo gives the resolved pixel size; QFont::pixelSize() would be -1 for a font set
        // in points.
        f.setPixelSize(QFontInfo(f).pixelSize() + 1);
        f.setBold(true);
    } else {
        f.setPixelSize(height_);
    }
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void CSmoothLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRect r = rect();
    if (line_ != kNoLine) {
        painter.setPen(QPen(colorOf(line_), 1));
        painter.drawLine(0, r.height() - 1, r.width(), r.height() - 1);
    }
    painter.setFont(drawingFont());
    const int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    // Drawn before the text, one pixel right and down, so the text covers all but its edge.
    if (shadow_) {
        painter.setPen(QColor(0, 0, 0, 0xC6));
        painter.drawText(r.translated(1, 1), flags, text());
    }
    painter.setPen(colorOf(text_));
    painter.drawText(r, flags, text());
}

// Each run records the list's size before it loads: three icons, then the second group, give
// first_ 0 and second_ 3 on an empty list. An empty run still gets a start, which is then not its
// own icon.
void CIconGroupList::LoadGroups(const vdkit::ResourcePackage& package, unsigned firstId, unsigned secondId) {
    auto run = [&](unsigned id) {
        const int start = count();
        for (;; ++id) {
            const QIcon icon = package.icon(id);
            if (icon.isNull()) break;
            icons_.append(icon);
        }
        return start;
    };
    first_ = run(firstId);
    second_ = run(secondId);
}

void CBitmapGroupList::append(const QImage& image) {
    // Magenta marks what is left transparent.
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    // Done before the smooth scaling, which would blend magenta into the edges and defeat the
    // exact comparison.
    for (int y = 0; y < masked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFF00FF) line[x] = 0;
    }
    // A strip as wide as several images of the list's shape adds one image per frame.
    const int frameWidth = masked.height() > 0 ? masked.height() * size_.width() / size_.height() : 0;
    // For 80 by 80 images, a 320 by 40 strip has a frame width of 40 and yields 8 frames. A width
    // that does not divide evenly is taken as one image and stretched to the list's size.
    const int frames = frameWidth > 0 && masked.width() % frameWidth == 0 ? masked.width() / frameWidth : 1;
    for (int i = 0; i < frames; ++i) {
        const QImage frame = frames == 1 ? masked : masked.copy(i * frameWidth, 0, frameWidth, masked.height());
        images_.append(QPixmap::fromImage(frame.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
}

// perGroup counts images after strips are split, not resource ids.
void CBitmapGroupList::LoadGroups(const vdkit::ResourcePackage& package, unsigned firstId, uint32_t perGroup) {
    for (const QImage& image : package.imageRun(firstId)) append(image);
    perGroup_ = perGroup;
}

QPixmap CBitmapGroupList::pixmap(int index) const { return index >= 0 && index < count() ? images_[index] : QPixmap(); }

void CSettingPage::SetBackground(const QImage& picture) {
    QPalette p = palette();
    p.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(picture)));
    setPalette(p);
    // A null picture switches the filling off again.
    setAutoFillBackground(!picture.isNull());
}

}  // namespace vdmain
