/*
 * Checks a Qt button that is drawn from a strip of pictures: the choice of picture, the outline,
 * the caption with its colours, and what happens to the focus on disabling. The free functions are
 * tested by themselves; tests of the widget in place go through Host, a shown window with two such
 * buttons, and compare pixels taken with grab(). Pictures and strings come from resource packages,
 * so the expected colours and outlines hold only as long as the packages keep their contents.
 */
#include "app/kit/bitmap_button.h"

#include "tests/kit/kit_package.h"

#include <QMouseEvent>
#include <QSet>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using vdkit::ButtonImage;
using vdkit::ButtonState;
using vdkit::CBitmapButtonEx;

namespace {

// The braces of a state list pressed, disabled, hovered and focused in that order.
struct PrecedenceCase {
    ButtonState state;
    ButtonImage image;
};
void PrintTo(const PrecedenceCase& c, std::ostream* os) {
    *os << "pressed " << c.state.pressed << " disabled " << c.state.disabled << " hovered " << c.state.hovered
        << " focused " << c.state.focused;
}
class ButtonImagePrecedence : public testing::TestWithParam<PrecedenceCase> {};
TEST_P(ButtonImagePrecedence, PressedThenDisabledThenHoveredThenFocused) {
    EXPECT_EQ(vdkit::imageFor(GetParam().state), GetParam().image);
}
// Rows with several flags set prove the order. Disabled with hovered gives Disabled, and all four
// together give Pressed, so even a disabled button shows its pressed picture while the pressed
// flag is set.
INSTANTIATE_TEST_SUITE_P(States, ButtonImagePrecedence,
                         testing::Values(PrecedenceCase{{false, false, false, false}, ButtonImage::Normal},
                                         PrecedenceCase{{false, false, false, true}, ButtonImage::Focused},
                                         PrecedenceCase{{false, false, true, true}, ButtonImage::Hovered},
                                         PrecedenceCase{{false, true, true, false}, ButtonImage::Disabled},
                                         PrecedenceCase{{false, true, false, false}, ButtonImage::Disabled},
                                         PrecedenceCase{{true, false, true, true}, ButtonImage::Pressed},
                                         PrecedenceCase{{true, true, true, true}, ButtonImage::Pressed}));

// The strip of the test package: 8 x 6 images; image 0 lacks an L at its top left (row 0 x 0-2,
// row 1 x 0) and its bottom right pixel; the other images are whole.
QRegion expectedOutline() {
    // One rectangle for each run of equal rows. Together they cover 5 + 7 + 24 + 7 = 43 pixels,
    // which is the 48 of the image less the 5 masked ones.
    QRegion region;
    region += QRect(3, 0, 5, 1);
    region += QRect(1, 1, 7, 1);
    region += QRect(0, 2, 8, 3);
    region += QRect(0, 5, 7, 1);
    return region;
}

TEST(BitmapButtonRegion, IsCutFromTheFirstImageTheRightWayUp) {
    const QImage strip = vdtest::testPackage().image(900);
    const QRegion region = vdkit::regionFromImage(strip, 0, QSize(8, 6), vdkit::kMaskColour);
    EXPECT_EQ(region, expectedOutline());
    // The cut corners do not shrink the bounding rectangle, since rows 0 and 5 still hold pixels
    // and rows 2 to 4 span the full width. A region turned upside down would pass this check,
    // which is why the exact comparison stands before it.
    EXPECT_EQ(region.boundingRect(), QRect(0, 0, 8, 6));
    EXPECT_EQ(vdkit::regionFromImage(strip, 1, QSize(8, 6), vdkit::kMaskColour), QRegion(0, 0, 8, 6));
    // an image made only of the mask colour has no outline at all
    QImage blank(8, 6, QImage::Format_RGB32);
    // The fill has to equal kMaskColour for the region to come out empty.
    blank.fill(QColor(255, 0, 255));
    EXPECT_TRUE(vdkit::regionFromImage(blank, 0, QSize(8, 6), vdkit::kMaskColour).isEmpty());
}

struct Host {
    Host() {
        window.resize(60, 30);
        // The window is the parent and deletes both buttons, so the raw pointers are valid as long
        // as the Host lives.
        button = new CBitmapButtonEx(vdtest::testPackage(), 900, QSize(8, 6), vdkit::kMaskColour,
                                     CBitmapButtonEx::Caption::Smooth, &window);
        button->move(10, 10);
        // Created after the first button, so it follows it in the tab order; the focus test relies
        // on this.
        next = new CBitmapButtonEx(vdtest::testPackage(), 900, QSize(8, 6), vdkit::kMaskColour,
                                   CBitmapButtonEx::Caption::Smooth, &window);
        next->move(30, 10);
        // Shown last, so the buttons appear with the window. A child added to a window already
        // shown needs its own show(), as the caption test does.
        window.show();
    }
    // The mask drops the alpha byte, so the result compares directly with 0xRRGGBB.
    QRgb drawnAt(QPoint p) { return button->grab().toImage().pixel(p) & 0xFFFFFF; }
    void hover() {
        // The event is sent straight to the button and does not depend on where the real pointer
        // is. The point (4, 3) lies inside the outline, clear of the cut corners.
        QMouseEvent move(QEvent::MouseMove, QPointF(4, 3), button->mapToGlobal(QPointF(4, 3)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &move);
    }
    QWidget window;
    CBitmapButtonEx* button;
    CBitmapButtonEx* next;
};

TEST(BitmapButton, TakesTheSizeAndOutlineOfItsFirstImage) {
    Host h;
    EXPECT_EQ(h.button->size(), QSize(8, 6));
    EXPECT_EQ(h.button->mask(), expectedOutline());
    // clicks in a cut corner reach the window behind
    EXPECT_EQ(h.window.childAt(10, 10), nullptr);
    // The window point (14, 13) is (4, 3) in the button, inside its mask; (10, 10) is its cut
    // corner (0, 0).
    EXPECT_EQ(h.window.childAt(14, 13), h.button);
    EXPECT_FALSE(h.button->drawsText());
}

TEST(BitmapButton, DrawsThePictureOfItsState) {
    Host h;
    EXPECT_EQ(h.drawnAt({4, 3}), 0x102030u);
    h.hover();
    EXPECT_TRUE(h.button->isHovered());
    EXPECT_EQ(h.button->currentImage(), ButtonImage::Hovered);
    EXPECT_EQ(h.drawnAt({4, 3}), 0xFFFF00u);
    // The button is still hovered here, so the colour also shows that pressed wins over hovered.
    h.button->setDown(true);
    EXPECT_EQ(h.drawnAt({4, 3}), 0x0000FFu);
    h.button->setDown(false);
    h.button->setEnabled(false);
    EXPECT_EQ(h.button->currentImage(), ButtonImage::Disabled) << "disabled under the mouse";
    EXPECT_EQ(h.drawnAt({4, 3}), 0x808080u);
    // A Leave event ends the hover even while the button is disabled.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(h.button, &leave);
    EXPECT_FALSE(h.button->isHovered());
}

TEST(BitmapButton, CaptionIsDrawnOnlyWithTheTextFlag) {
    CBitmapButtonEx button(vdtest::testPackage(), 233, QSize(99, 22), vdkit::kMaskColour,
                           CBitmapButtonEx::Caption::Smooth);
    (void)button;  // the test package has no 233: no pictures, nothing drawn, no crash
    Host h;
    // The default window of 60 x 30 is too small for a button 99 pixels wide.
    h.window.resize(200, 60);
    auto* wide = new CBitmapButtonEx(vdtest::programPackage(), 233, QSize(99, 22), vdkit::kMaskColour,
                                     CBitmapButtonEx::Caption::Smooth, &h.window);
    wide->setText("&Caption");
    wide->show();
    // The caption text is set but its flag is still off, so this picture is the base for both
    // comparisons.
    const QImage without = wide->grab().toImage();
    // setTextStyle returns the flag that was in force before the call: false here, true on the
    // next change.
    EXPECT_FALSE(wide->setTextStyle(true));
    EXPECT_NE(wide->grab().toImage(), without);
    EXPECT_TRUE(wide->setTextStyle(false));
    EXPECT_EQ(wide->grab().toImage(), without);
}

// The colours a caption puts on a flat white picture: the agent's caption adds its own colour
// alone; the main program's blends its edges and lays a shadow under it.
struct CaptionCase {
    CBitmapButtonEx::Caption caption;
    bool blended;
};
void PrintTo(const CaptionCase& c, std::ostream* os) {
    *os << (c.caption == CBitmapButtonEx::Caption::Smooth ? "smooth" : "plain");
}
class CaptionDrawing : public testing::TestWithParam<CaptionCase> {};
TEST_P(CaptionDrawing, IsAntiAliasedOnlyInTheMainProgram) {
    CBitmapButtonEx button(vdtest::testPackage(), 910, QSize(80, 24), vdkit::kMaskColour, GetParam().caption);
    button.setText("Wg&y");
    button.setTextStyle(true);  // caption colour 255: red
    const QImage picture = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Counts distinct colours. A plain caption on white gives two, white and red; blended edges
    // and a shadow add more, so anything above two means a smooth caption.
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) colours.insert(picture.pixel(x, y));
    EXPECT_TRUE(colours.contains(qRgb(255, 0, 0)));
    EXPECT_EQ(colours.size() > 2, GetParam().blended) << colours.size() << " colours";
}
INSTANTIATE_TEST_SUITE_P(Forms, CaptionDrawing,
                         testing::Values(CaptionCase{CBitmapButtonEx::Caption::Smooth, true},
                                         CaptionCase{CBitmapButtonEx::Caption::Plain, false}));

TEST(BitmapButton, TheAgentsCaptionStaysOnOneLineAndEndsInAnEllipsis) {
    CBitmapButtonEx button(vdtest::testPackage(), 910, QSize(80, 24), vdkit::kMaskColour,
                           CBitmapButtonEx::Caption::Plain);
    button.setTextStyle(true);
    button.setText("Short");
    const QImage shortCaption = button.grab().toImage();
    button.setText("A caption far too long for the button");
    const QImage longCaption = button.grab().toImage();
    // the long caption is cut to the button's width: its first and last columns stay clear
    auto columnClear = [](const QImage& image, int x) {
        for (int y = 0; y < image.height(); ++y)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return false;
        return true;
    };
    EXPECT_TRUE(columnClear(longCaption, 0));
    // The button is 80 pixels wide, so 79 is its last column.
    EXPECT_TRUE(columnClear(longCaption, 79));
    EXPECT_NE(shortCaption, longCaption);
}

TEST(BitmapButton, ColoursComeFromTheDecimalStrings) {
    Host h;
    h.button->setTextStyle(true);  // 4000 and 4001
    // The lowest byte of the decimal number is red, so 255 is pure red.
    EXPECT_EQ(h.button->captionColour(), QColor(255, 0, 0));
    EXPECT_EQ(h.button->disabledCaptionColour(), QColor(0, 255, 0));
    // With one string given, the disabled caption takes the same colour as the enabled one.
    h.button->setTextStyle(true, std::nullopt, 4100);  // both from one string
    EXPECT_EQ(h.button->captionColour(), QColor(0, 0, 255));
    EXPECT_EQ(h.button->disabledCaptionColour(), QColor(0, 0, 255));
    h.button->setTextStyle(true, std::nullopt, 4999);  // missing: 0
    EXPECT_EQ(h.button->captionColour(), QColor(0, 0, 0));
    // 12632256 is 0xC0C0C0, and the blanks around it are skipped. Text that is no number gives 0,
    // black, as a missing string does.
    EXPECT_EQ(vdkit::colourFromText(" 12632256 "), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(vdkit::colourFromText("green"), QColor(0, 0, 0));
}

TEST(BitmapButton, DisablingTheFocusedButtonHandsTheFocusOn) {
    Host h;
    h.window.activateWindow();
    h.button->setFocus();
    // focusWidget() tells which child holds the focus within this window, so the check does not
    // need the window to be the active one.
    ASSERT_EQ(h.window.focusWidget(), h.button);
    h.button->enableWindowKeepFocus(false);
    EXPECT_FALSE(h.button->isEnabled());
    // The focus moves on as part of the call; no event loop has to run first.
    EXPECT_EQ(h.window.focusWidget(), h.next);

    // without the focus the focus stays where it is
    h.button->enableWindowKeepFocus(true);
    h.next->setFocus();
    h.button->enableWindowKeepFocus(false);
    EXPECT_EQ(h.window.focusWidget(), h.next);

    // no enabled sibling after it: the focus is not moved
    h.button->enableWindowKeepFocus(true);
    // With the second button disabled there is no candidate left, and the focus must not land on
    // it.
    h.next->setEnabled(false);
    h.button->setFocus();
    h.button->enableWindowKeepFocus(false);
    EXPECT_NE(h.window.focusWidget(), h.next);
}

}  // namespace
