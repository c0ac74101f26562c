/*
 * Computes positions, image numbers, regions and tooltip or panel texts for the simple-mode window
 * and draws nothing itself. The functions keep no state, so each result follows from its arguments
 * and the constants here. A symbol's place starts as an angle, which wheelPoint turns into a
 * top-left corner; label and connection line are then derived from such a corner. The resting
 * angles in layoutWheel and the moving ones in revolveFrame must agree, or symbols jump when a
 * turn starts or ends.
 */
#include "app/main/simple_wheel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/kit/text_format.h"

namespace vdmain::simple {

namespace {

constexpr double kRadius = 270;
constexpr int kArcLeft = 15, kArcBottom = 330;
constexpr int kHubX = 50, kHubY = 350;  // the own PC's end of a connection line

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// A rectangle with its corners cut as ellipses of the given size.
QRegion roundRect(const QRect& r, int corner) {
    // Two crossed bars leave the four corners open and an ellipse fills each. QRect::right() and
    // bottom() are the last pixel inside, hence the + 1 before subtracting c.
    const int c = std::min({corner, r.width(), r.height()});
    const int h = c / 2;
    QRegion region(r.adjusted(h, 0, -h, 0));
    region += QRegion(r.adjusted(0, h, 0, -h));
    region += QRegion(r.left(), r.top(), c, c, QRegion::Ellipse);
    region += QRegion(r.right() + 1 - c, r.top(), c, c, QRegion::Ellipse);
    region += QRegion(r.left(), r.bottom() + 1 - c, c, c, QRegion::Ellipse);
    region += QRegion(r.right() + 1 - c, r.bottom() + 1 - c, c, c, QRegion::Ellipse);
    return region;
}

enum : uint32_t {
    kTextPersonal = 1120,
    kTextShared = 1121,
    kTextOther = 1122,
    kTextInRange = 1124,
    kTextNoCard = 1125,
    kTextWaveOff = 1126,
    kTextLinkOff = 1127,
    kTextLinkedTo = 1128,
    kTextLinked = 1131,
    kPanelNotLinked = 411,
    kPanelLinkedTitle = 4101,
};

}  // namespace

// The angle runs counterclockwise from the right; the sine is subtracted because y grows downward.
// 0 degrees gives (285, 330).
QPoint wheelPoint(double degrees) {
    const double a = radians(degrees);
    return {int(std::trunc(std::cos(a) * kRadius + kArcLeft)), int(std::trunc(kArcBottom - std::sin(a) * kRadius))};
}

WheelLayout layoutWheel(int orderLength, int first, bool relayout) {
    WheelLayout out;
    const int c = relayout ? orderLength : 0;
    // Keeps the last page full: 5 entries with first 4 give 2. The outer max covers lists shorter
    // than three, where the upper limit is negative.
    out.first = relayout ? std::max(0, std::min(first, c - kVisibleSymbols)) : first;
    out.shown = std::min(c, kVisibleSymbols);
    out.forward = out.first + kVisibleSymbols < orderLength;
    out.back = out.first >= 1;
    // Integer division spreads the shown symbols over the quarter circle: three give step 22 and
    // angles 68, 46 and 24, one sits at 45. Without relayout nothing is shown, yet the arrows
    // still follow orderLength.
    const int step = 90 / (out.shown + 1);
    for (int k = 0; k < kVisibleSymbols; ++k) {
        out.topLeft[size_t(k)] = wheelPoint(90 - (k + 1) * step);
        const int position = out.first + k;
        out.position[size_t(k)] = k < out.shown && position < orderLength ? position : -1;
    }
    return out;
}

// With three entries or fewer, 0 is the only target that can pass. The limits also keep the fourth
// symbol of a one-step turn inside the order.
bool canRevolve(int target, int first, int orderLength) {
    return target >= 0 && target <= orderLength - kVisibleSymbols && target != first;
}

RevolveFrame revolveFrame(int first, bool forward, int frame) {
    RevolveFrame out{};
    for (int i = 0; i < 4; ++i) {
        if (forward) {
            out.position[size_t(i)] = first + i;
            // Frame 0 matches the resting angles 68, 46, 24, with the incoming symbol at 2. Frame
            // 7 reaches 89, 67, 45, 23, one degree short of the next rest.
            out.degrees[size_t(i)] = 68 - 22 * i + 3 * frame;
        } else {
            out.position[size_t(i)] = first - 1 + i;
            // Starts one position earlier, with the incoming symbol at 90; frame 7 ends at 69, 47,
            // 25, 3.
            out.degrees[size_t(i)] = 90 - 22 * i - 3 * frame;
        }
    }
    return out;
}

LabelPlace labelPlace(QPoint symbol, int textWidth) {
    if (textWidth < kSymbolSize) return {QRect(symbol.x(), symbol.y() - 13, kSymbolSize, 13), true};
    return {QRect(symbol.x(), symbol.y() - 13, kLabelRight - symbol.x(), 13), false};
}

ConnectionLine connectionLine(QPoint symbol) {
    ConnectionLine out;
    out.halo = symbol - QPoint(7, 7);
    const int cx = (symbol.x() + symbol.x() + kSymbolSize) / 2;
    const int cy = (symbol.y() + symbol.y() + kSymbolSize) / 2;
    // Angle from the hub to the symbol's centre, with y flipped as in wheelPoint. The dots lie 99
    // to 220 pixels from the hub, whatever the symbol's distance.
    const double t = std::atan2(double(kHubY - cy), double(cx - kHubX));
    for (int i = 0; i < 12; ++i) {
        const double d = 99 + 11 * i;
        out.dots[size_t(i)] = {int(std::trunc(d * std::cos(t) + kHubX)), int(std::trunc(kHubY - d * std::sin(t)))};
    }
    return out;
}

int netSymbolState(const vdkit::ButtonState& s) {
    if (s.pressed) return 2;
    if (s.hovered) return 3;
    if (s.focused) return 1;
    return 0;
}

int mySymbolImage(const vdkit::ButtonState& s) {
    // Pressed wins over disabled, and disabled over hover and focus.
    if (s.pressed) return 2;
    if (s.disabled) return 4;
    if (s.hovered) return 3;
    if (s.focused) return 1;
    return 0;
}

int viewToggleImage(const vdkit::ButtonState& s, bool barHidden) { return netSymbolState(s) + (barHidden ? 4 : 0); }

// Five images per set, so the second set starts at 5; viewToggleImage has four per set.
int adapterStateImage(const vdkit::ButtonState& s, bool radioUsable) {
    return mySymbolImage(s) + (radioUsable ? 0 : 5);
}

unsigned mySymbolPicture(AdaptorStatus status, bool problem) {
    switch (status) {
    case AdaptorStatus::NoCard: return 500;
    case AdaptorStatus::WaveOff: return 501;
    case AdaptorStatus::LinkOff: return 502;
    case AdaptorStatus::LinkOn: return problem ? 503 : 504;
    default: return 0;
    }
}

unsigned netSymbolPicture(const NETWORK_ITEM& item, unsigned profileIcons) {
    if (item.profile) return 5001 + (item.profile->icon < profileIcons ? item.profile->icon : 0);
    return item.GetNetworkType() == 1 ? 5202 : 5201;
}

QRegion barRegion(const QRect& bar) {
    QRegion region = roundRect(bar.adjusted(0, 0, 1, 1), 15);
    // Squares the top and left halves again, which leaves the rounding at the lower right.
    region += QRegion(bar.x(), bar.y(), bar.width(), bar.height() / 2);
    region += QRegion(bar.x(), bar.y(), bar.width() / 2, bar.height());
    return region;
}

QRegion panelRegion(const QRect& panel) {
    QRegion region = roundRect(panel, 17);
    region += QRegion(panel.x(), panel.y(), panel.width() / 2, panel.height() - 1);
    return region;
}

QRegion windowRegion(bool bar, bool panel) {
    // Bar and panel each overlap this rectangle by one pixel row or column, so the shapes join.
    QRegion region = roundRect(kWindowRect, 15);
    if (bar) region += barRegion(kBarRect);
    if (panel) region += panelRegion(kPanelRect);
    return region;
}

QSize windowSize(bool bar, bool panel) {
    // The region starts at (0, 0), so the last pixel plus one is the size: 406 x 431 alone, 631 x
    // 469 with both.
    const QRect box = windowRegion(bar, panel).boundingRect();
    return {box.right() + 1, box.bottom() + 1};
}

uint32_t showWithPanels(uint32_t show, bool bar, bool panel) {
    // Clears both bits first so a hidden part loses its old bit; other bits stay. Show 7 with only
    // the panel gives 6.
    show &= ~(kShowBar | kShowPanel);
    return show | (bar ? kShowBar : 0) | (panel ? kShowPanel : 0);
}

QString netSymbolTip(const vdkit::IStrings& strings, const NETWORK_ITEM& item, bool valid, bool linked) {
    if (!valid) return {};
    // Shared takes precedence over having a profile, and below, linked over being found in the
    // scan.
    const QString kind = strings.text(item.shared ? kTextShared : item.profile ? kTextPersonal : kTextOther);
    QString state = kind;
    if (linked) state = vdkit::formatText(strings.text(kTextLinked), kind);
    else if (item.scan) state = vdkit::formatText(strings.text(kTextInRange), kind);
    return QString::fromUtf8(item.GetName().data(), qsizetype(item.GetName().size())) + QLatin1Char('\n') + state;
}

QString mySymbolTip(const vdkit::IStrings& strings, AdaptorStatus status, const QString& linkedName, bool valid,
                    const QString& windowText) {
    switch (status) {
    case AdaptorStatus::NoCard: return strings.text(kTextNoCard);
    case AdaptorStatus::WaveOff: return strings.text(kTextWaveOff);
    case AdaptorStatus::LinkOff: return strings.text(kTextLinkOff);
    default: return valid ? vdkit::formatText(strings.text(kTextLinkedTo), linkedName) : windowText;
    }
}

PanelContent panelMessage(const vdkit::IStrings& strings, uint32_t text, uint32_t title) {
    PanelContent out;
    out.message = text;
    out.title = title != 0 ? strings.text(title) : QString();
    return out;
}

PanelContent panelNetwork(const CNetworkModel& model, const vdkit::IStrings& strings, int index, bool linked) {
    if (!model.IsValidIndex(index)) {
        // A linked request without a valid index explains itself with a message; any other gets
        // empty content.
        if (linked) return panelMessage(strings, kPanelNotLinked, kPanelLinkedTitle);
        return {};
    }
    const NETWORK_ITEM item = model.GetItem(index);
    PanelContent out;
    out.details = true;
    out.icons = true;
    out.mode = item.GetNetworkType() == 1 ? 0 : 1;
    out.index = index;
    out.linked = linked;
    out.title = linked ? strings.text(kPanelLinkedTitle)
                       : QString::fromUtf8(item.GetName().data(), qsizetype(item.GetName().size()));
    return out;
}

}  // namespace vdmain::simple
