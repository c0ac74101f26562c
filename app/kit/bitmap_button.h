// The image button of the skinned windows: five same-sized pictures side by side in one strip
// (normal, focused, pressed, hovered, disabled), the outline cut from the first one by a mask
// colour, the caption drawn over the picture.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPushButton>
#include <QRegion>

#include <optional>

namespace vdkit {

class ResourcePackage;

inline constexpr QRgb kMaskColour = 0xFFFF00FF;  // magenta, the cut colour of every strip

enum class ButtonImage { Normal = 0, Focused = 1, Pressed = 2, Hovered = 3, Disabled = 4 };

struct ButtonState {
    bool pressed = false;
    bool disabled = false;
    bool hovered = false;
    bool focused = false;
};

// Pressed wins over disabled, disabled over hovered, hovered over focused.
ButtonImage imageFor(const ButtonState& state);

// The pixels of image `index` of the strip whose colour is not the mask colour, as runs one pixel
// high, in the image's own coordinates (top row first).
QRegion regionFromImage(const QImage& strip, int index, QSize imageSize, QRgb mask);

// A colour stored as the decimal number of a 0x00BBGGRR value; text that is no number reads as 0.
QColor colourFromText(const QString& decimal);

class CBitmapButtonEx : public QPushButton {
    Q_OBJECT
public:
    // Smooth: the main program's caption, anti-aliased and bold with a shadow. Plain: the agent's,
    // drawn once without anti-aliasing on one line, cut with an ellipsis.
    enum class Caption { Smooth, Plain };

    // Pictures loaded later by a derived button (setStrip); caption on.
    explicit CBitmapButtonEx(QWidget* parent = nullptr);
    // Pictures from bitmap `bitmapId` of the package; caption off until setTextStyle.
    CBitmapButtonEx(const ResourcePackage& resources, unsigned bitmapId, QSize imageSize, QRgb mask, Caption caption,
                    QWidget* parent = nullptr);

    // Caption on or off, the agent's caption font, and the colours from the decimal strings of the
    // package: id -1 the caption colour from 4000 and the disabled one from 4001, another id both
    // from that string. Answers the previous flag.
    bool setTextStyle(bool drawText, const std::optional<QFont>& font = std::nullopt, int colourStringId = -1);
    // Caption on or off, colours unchanged.
    void showCaption(bool drawText);
    // The tooltip is the caption.
    void addToolTip();
    // Disabling the button that has the focus first hands the focus to the next enabled sibling.
    void enableWindowKeepFocus(bool enable);

    ButtonImage currentImage() const;
    bool isHovered() const { return hovered_; }
    QColor captionColour() const { return colour_; }
    QColor disabledCaptionColour() const { return disabledColour_; }
    bool drawsText() const { return drawText_; }

protected:
    // Takes the pictures and the outline from a strip; the button takes the size of one image.
    void setStrip(const QImage& strip, QSize imageSize, QRgb mask);

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void drawCaption(QPainter& painter) const;

    const ResourcePackage* resources_ = nullptr;
    Caption caption_ = Caption::Smooth;
    QList<QPixmap> images_;
    QRegion outline_;
    bool drawText_ = true;
    std::optional<QFont> font_;
    QColor colour_{0, 0, 0};
    QColor disabledColour_{0xC0, 0xC0, 0xC0};
    bool hovered_ = false;
};

}  // namespace vdkit
