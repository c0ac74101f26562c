/*
 * Cuts a strip into per-state pictures, derives the button's shape from the first, and paints the
 * picture that fits the current state with an optional caption on top. Mouse events maintain the
 * hover flag, while the pressed, disabled and focused states are asked of Qt at each paint.
 * Colours come from strings in the resource package, which the button only points to, so the
 * package must outlive it.
 */
#include "app/kit/bitmap_button.h"

#include "app/kit/resource_package.h"

#include <QMouseEvent>
#include <QPainter>

namespace vdkit {
namespace {

// Alpha is left out, so 0xFFFF00FF and 0x00FF00FF count as the same mask colour.
bool sameColour(QRgb a, QRgb b) { return (a & 0xFFFFFF) == (b & 0xFFFFFF); }

}  // namespace

ButtonImage imageFor(const ButtonState& state) {
    if (state.pressed) return ButtonImage::Pressed;
    if (state.disabled) return ButtonImage::Disabled;
    if (state.hovered) return ButtonImage::Hovered;
    if (state.focused) return ButtonImage::Focused;
    return ButtonImage::Normal;
}

QRegion regionFromImage(const QImage& strip, int index, QSize imageSize, QRgb mask) {
    // Converted to 32 bits so that each pixel can be read as one QRgb, whatever the strip's
    // format.
    const QImage image =
        strip.copy(QRect(QPoint(index * imageSize.width(), 0), imageSize)).convertToFormat(QImage::Format_RGB32);
    QRegion region;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // The body advances x itself, by one masked pixel or by a whole run.
        for (int x = 0; x < image.width();) {
            if (sameColour(row[x], mask)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width() && !sameColour(row[x], mask)) ++x;
            // With pixels 2 to 4 unmasked, start is 2 and x stops at 5, giving a run 3 wide.
            region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

QColor colourFromText(const QString& decimal) {
    const quint32 value = decimal.trimmed().toUInt();
    // Red is the lowest byte: 255 reads as pure red, 16711680 (0xFF0000) as pure blue.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Without tracking, Qt sends move events only while a mouse button is held, and hovering would go
// unnoticed.
CBitmapButtonEx::CBitmapButtonEx(QWidget* parent) : QPushButton(parent) { setMouseTracking(true); }

CBitmapButtonEx::CBitmapButtonEx(const ResourcePackage& resources, unsigned bitmapId, QSize imageSize, QRgb mask,
                                 Caption caption, QWidget* parent)
    : QPushButton(parent), resources_(&resources), caption_(caption), drawText_(false) {
    setMouseTracking(true);
    setStrip(resources.image(bitmapId), imageSize, mask);
}

void CBitmapButtonEx::setStrip(const QImage& strip, QSize imageSize, QRgb mask) {
    images_.clear();
    // An unusable strip leaves the button without pictures but keeps its previous size and
    // outline.
    if (strip.isNull() || imageSize.isEmpty()) return;
    // Takes whole pictures only: a strip 250 wide with images 50 wide gives five, one 240 wide
    // gives four.
    for (int i = 0; (i + 1) * imageSize.width() <= strip.width(); ++i) {
        // ARGB32 has an alpha channel, so the masked pixels set to 0 below become fully
        // transparent.
        QImage image =
            strip.copy(QRect(QPoint(i * imageSize.width(), 0), imageSize)).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (sameColour(row[x], mask)) row[x] = 0;
        }
        images_ << QPixmap::fromImage(image);
    }
    // All states share the first picture's outline, so parts of another picture outside it are
    // clipped.
    outline_ = regionFromImage(strip, 0, imageSize, mask);
    setFixedSize(imageSize);
    setMask(outline_);
}

bool CBitmapButtonEx::setTextStyle(bool drawText, const std::optional<QFont>& font, int colourStringId) {
    const bool previous = drawText_;
    drawText_ = drawText;
    font_ = font;
    // A button built without a package keeps its present colours; the flag and font still change.
    if (resources_) {
        colour_ = colourFromText(resources_->string(colourStringId == -1 ? 4000 : unsigned(colourStringId)));
        disabledColour_ = colourFromText(resources_->string(colourStringId == -1 ? 4001 : unsigned(colourStringId)));
    }
    update();
    return previous;
}

void CBitmapButtonEx::showCaption(bool drawText) {
    drawText_ = drawText;
    update();
}

void CBitmapButtonEx::addToolTip() { setToolTip(text()); }

void CBitmapButtonEx::enableWindowKeepFocus(bool enable) {
    // Done before setEnabled, because Qt takes the focus from a widget as it is disabled and
    // hasFocus would then be false.
    if (!enable && hasFocus() && parentWidget()) {
        const QObjectList& siblings = parentWidget()->children();
        // Searches only the children after this one, without wrapping round; if none fits, Qt
        // decides where the focus goes.
        for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size(); ++i) {
            auto* next = qobject_cast<QWidget*>(siblings[i]);
            // A hidden window cannot hold the focus here; it is passed over.
            if (next && !next->isWindow() && next->isEnabled() && next->isVisible()) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    setEnabled(enable);
}

ButtonImage CBitmapButtonEx::currentImage() const { return imageFor({isDown(), !isEnabled(), hovered_, hasFocus()}); }

void CBitmapButtonEx::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto index = qsizetype(currentImage());
    // A strip with fewer than five pictures may lack this state; then no picture is drawn, but the
    // caption still is.
    if (index < images_.size()) painter.drawPixmap(0, 0, images_[index]);
    if (drawText_) drawCaption(painter);
}

void CBitmapButtonEx::drawCaption(QPainter& painter) const {
    const QColor colour = isEnabled() ? colour_ : disabledColour_;
    if (caption_ == Caption::Smooth) {
        QFont bold = font();
        bold.setWeight(QFont::Bold);
        bold.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferAntialias));
        painter.setFont(bold);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        const int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        // The shadow goes first, one pixel right and down, so that the caption covers it.
        painter.setPen(QColor(0, 0, 0, 0xC6));
        painter.drawText(rect().translated(1, 1), flags, text());
        painter.setPen(colour);
        painter.drawText(rect(), flags, text());
        return;
    }
    QFont plain = font_.value_or(font());
    // Bold applies only to the button's own font; a font given to setTextStyle keeps its weight.
    if (!font_) plain.setWeight(QFont::Bold);
    plain.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(plain);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(colour);
    // Measured with the font that paints, and with mnemonics on, so that the ampersand marker does
    // not count towards the width.
    const QString shown = QFontMetrics(plain).elidedText(text(), Qt::ElideRight, width(), Qt::TextShowMnemonic);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, shown);
}

void CBitmapButtonEx::mouseMoveEvent(QMouseEvent* event) {
    QPushButton::mouseMoveEvent(event);
    // Repaints only on the first move after entering, not on each one.
    if (!hovered_) {
        hovered_ = true;
        update();
    }
}

void CBitmapButtonEx::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    hovered_ = false;
    update();
}

}  // namespace vdkit
