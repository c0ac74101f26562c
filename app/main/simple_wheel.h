#pragma once
// The geometry and pictures of the simple-mode window: where the wheel's symbols sit and how a
// turn moves them, the label and connection line of a network symbol, the image of each button
// in each state, the shapes of the window with its button bar and information panel, and the
// texts of the symbols' tooltips.
#include <array>
#include <cstdint>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include "app/kit/bitmap_button.h"
#include "app/kit/program_ui.h"
#include "app/main/network_model.h"

namespace vdmain::simple {

inline constexpr int kSymbolSize = 80;
inline constexpr int kVisibleSymbols = 3;
inline constexpr QSize kBackgroundSize{405, 430};
// (66, 47)-(366, 330) and (10, 411)-(350, 430), right and bottom exclusive.
inline const QRect kWheelArea{66, 47, 300, 283};
inline const QRect kStatusLine{10, 411, 340, 19};
inline const QRect kWindowRect{0, 0, 406, 431};
inline const QRect kBarRect{9, 430, 387, 38};
inline const QRect kPanelRect{405, 33, 226, 371};
inline constexpr int kLabelRight = 366;
inline constexpr int kDragBand = 33;  // a press above this drags the window

// The top-left corner of a symbol at an angle of the arc (degrees), truncated toward zero.
QPoint wheelPoint(double degrees);

// LayoutWheel: which symbols show where, and which arrows.
struct WheelLayout {
    int first = 0;                                          // clamped with relayout
    int shown = 0;                                          // symbols shown
    std::array<int, kVisibleSymbols> position{-1, -1, -1};  // display position of each symbol
    std::array<QPoint, kVisibleSymbols> topLeft{};
    bool forward = false;  // 1003
    bool back = false;     // 1007
};
WheelLayout layoutWheel(int orderLength, int first, bool relayout);

// Whether a turn to target happens at all.
bool canRevolve(int target, int first, int orderLength);
// The four symbols of animation frame f (0 to 7) of a turn from first: display positions and angles.
struct RevolveFrame {
    std::array<int, 4> position;
    std::array<int, 4> degrees;
};
RevolveFrame revolveFrame(int first, bool forward, int frame);
inline constexpr int kRevolveFrames = 8;

// The label over a symbol at left, top for a text w pixels wide: centred over the symbol when
// narrower than it, else from its left edge up to kLabelRight.
struct LabelPlace {
    QRect rect;
    bool centred;
};
LabelPlace labelPlace(QPoint symbolTopLeft, int textWidth);

// The connection line from the own PC to a symbol: the halo's corner and the twelve dots' corners.
struct ConnectionLine {
    QPoint halo;
    std::array<QPoint, 12> dots;
};
ConnectionLine connectionLine(QPoint symbolTopLeft);

// Images of the buttons by state. Network symbols: pressed, hover, focus, normal (0 to 3) of
// picture `symbol` (4 images each).
int netSymbolState(const vdkit::ButtonState& state);
inline int netSymbolImage(int symbol, int state) { return 4 * symbol + state; }
int mySymbolImage(const vdkit::ButtonState& state);
int viewToggleImage(const vdkit::ButtonState& state, bool barHidden);
int adapterStateImage(const vdkit::ButtonState& state, bool radioUsable);
// The own-PC symbol's picture for the adaptor status (500 to 504); 0 for a status it cannot draw.
unsigned mySymbolPicture(AdaptorStatus status, bool problem);

// The picture of a network symbol: a profile's icon (5001 + icon, icon 0 when out of range of
// the profileIcons pictures), else 5201 infrastructure or 5202 ad hoc.
unsigned netSymbolPicture(const NETWORK_ITEM& item, unsigned profileIcons);

// Shapes in the window's client coordinates.
QRegion barRegion(const QRect& bar);      // only the lower-right corner round
QRegion panelRegion(const QRect& panel);  // only the right-hand corners round
QRegion windowRegion(bool bar, bool panel);
// The window's size for its shape: the bounding box of the region.
QSize windowSize(bool bar, bool panel);

// Bits 0 (bar) and 1 (panel) of Show.
inline constexpr uint32_t kShowBar = 0x1, kShowPanel = 0x2;
uint32_t showWithPanels(uint32_t show, bool bar, bool panel);

// Tooltips.
QString netSymbolTip(const vdkit::IStrings& strings, const NETWORK_ITEM& item, bool valid, bool linked);
QString mySymbolTip(const vdkit::IStrings& strings, AdaptorStatus status, const QString& linkedName, bool valid,
                    const QString& windowText);
inline uint32_t adapterStateTip(bool radioUsable) { return radioUsable ? 1129 : 1130; }

// What the information panel shows.
struct PanelContent {
    QString title;
    uint32_t message = 0;  // string id; 0: the message is hidden
    bool details = false;  // the details list, filled for index with linked
    bool icons = false;    // the mode and signal icons
    int mode = 1;          // 0 ad hoc, 1 infrastructure
    int index = -1;
    bool linked = false;
    friend bool operator==(const PanelContent&, const PanelContent&) = default;
};
PanelContent panelMessage(const vdkit::IStrings& strings, uint32_t text, uint32_t title);
PanelContent panelNetwork(const CNetworkModel& model, const vdkit::IStrings& strings, int index, bool linked);

}  // namespace vdmain::simple
