/*
 * Draws and runs a small frameless window in which up to three network symbols and the own PC's
 * symbol are skinned buttons, with a roll-out button bar and information panel. Input handlers
 * pass commands to CSimpleModeLogic, which works back on the window through SimpleModeView, for
 * example by way of showWheel, animateTurn or setTimer. Pictures are loaded once into
 * SimplePictures and shared by the symbols and the window's painting. Labels and connection lines
 * are painted by the window itself, so a change of symbols needs a repaint of the window. The
 * logic is built last in the constructor and destroyed first.
 */
#include "app/main/simple_window.h"

#include <QGuiApplication>
#include <QHeaderView>

#include <algorithm>

#include <QKeyEvent>
#include <QMenu>
#include <QMovie>
#include <QPainter>
#include <QScreen>
#include <QVariantAnimation>
#include <QWindow>

#include "app/kit/resource_package.h"
#include "app/kit/timer_bridge.h"
#include "app/kit/ui_post.h"
#include "app/main/animation_widget.h"
#include "app/main/connection_manager.h"
#include "app/main/error_presentation.h"
#include "app/main/frame_logic.h"
#include "app/main/list_pictures.h"
#include "app/main/search_animation_widget.h"
#include "app/main/status_view.h"
#include "common/log_file.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"

namespace vdmain {

using vdkit::ButtonState;

namespace {

constexpr unsigned kSymbolMenu = 191;
constexpr int kAdapterMenuPosition = 9;
constexpr QRgb kStatusColour = 0xFF666666;

// The frames of a skin's strip with the cut colour made transparent, and with the rendering's
// blend of an edge into the cut colour (a purple fringe) taken off along the cut.
QList<QPixmap> skinFrames(const QImage& strip, int width) {
    // A width of zero or less must stop here: the cutting loop below advances by width and would
    // never end.
    if (strip.isNull() || width <= 0) return {};
    const QImage source = strip.convertToFormat(QImage::Format_ARGB32);
    // The tests read source while the changes go into clean. With one image for both, a fringe
    // pixel just erased would count as cut for its neighbour, and the erasing could eat its way
    // into the picture.
    QImage clean = source;
    // Pixels outside the strip count as cut, so the strip's outer border is treated as an edge
    // too. The masks leave the alpha byte out of the comparison.
    auto cut = [&](int x, int y) {
        return x < 0 || y < 0 || x >= source.width() || y >= source.height() ||
               (source.pixel(x, y) & 0xFFFFFF) == (vdkit::kMaskColour & 0xFFFFFF);
    };
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QRgb c = source.pixel(x, y);
            if (cut(x, y)) {
                clean.setPixel(x, y, 0);
                continue;
            }
            const bool edge = cut(x - 1, y) || cut(x + 1, y) || cut(x, y - 1) || cut(x, y + 1);
            // A purple tint means that red and blue both exceed green by more than 30. At an edge
            // (200, 100, 180) is erased, as both pass 130, while (200, 100, 120) stays because its
            // blue doesn't.
            if (edge && qRed(c) > qGreen(c) + 30 && qBlue(c) > qGreen(c) + 30) clean.setPixel(x, y, 0);
        }
    }
    QList<QPixmap> frames;
    // A remainder narrower than a frame is dropped: a strip 160 wide with width 50 gives frames at
    // 0, 50 and 100, and the last 10 columns are left out.
    for (int x = 0; x + width <= clean.width(); x += width)
        frames << QPixmap::fromImage(clean.copy(x, 0, width, clean.height()));
    return frames;
}

// Gives an empty pixmap when the image is missing or narrower than one frame, so callers can draw
// the result without a test.
QPixmap firstFrame(const vdkit::ResourcePackage& package, unsigned id, int width) {
    const QList<QPixmap> frames = skinFrames(package.image(id), width);
    return frames.isEmpty() ? QPixmap() : frames.front();
}

QFont boldFont(const QWidget& widget) {
    QFont font = widget.font();
    font.setPixelSize(13);
    font.setWeight(QFont::Bold);
    return font;
}

// The place depends on the text's width in the painter's current font, so the caller sets the font
// first. A name that isn't centred is shortened with an ellipsis to the width of its rectangle.
// The pen is left black.
void drawLabel(QPainter& painter, QPoint symbol, const QString& name) {
    if (name.isEmpty()) return;
    const simple::LabelPlace place = simple::labelPlace(symbol, painter.fontMetrics().horizontalAdvance(name));
    painter.setPen(Qt::black);
    const QString shown = place.centred ? name
                                        : painter.fontMetrics().elidedText(name, Qt::ElideRight, place.rect.width());
    painter.drawText(place.rect,
                     Qt::TextSingleLine | Qt::AlignVCenter | (place.centred ? Qt::AlignHCenter : Qt::AlignLeft), shown);
}

// The halo goes down first so that the dots lie on top of it.
void drawLine(QPainter& painter, const SimplePictures& pictures, QPoint symbol) {
    const simple::ConnectionLine line = simple::connectionLine(symbol);
    painter.drawPixmap(line.halo, pictures.halo);
    for (const QPoint& dot : line.dots) painter.drawPixmap(dot, pictures.dot);
}

}  // namespace

// Pictures.

SimplePictures SimplePictures::load(const vdkit::ResourcePackage& package) {
    SimplePictures p;
    p.background = QPixmap::fromImage(package.image(214));
    for (unsigned i = 0; i < 5; ++i) p.mySymbol[i] = skinFrames(package.image(500 + i), 153);
    // The profile pictures are numbered without gaps from 5001 and the first missing one ends the
    // list. That keeps the index equal to id - 5001, which symbol() relies on: picture 5003 is at
    // index 2.
    for (unsigned id = 5001;; ++id) {
        const QImage strip = package.image(id);
        if (strip.isNull()) break;
        p.profileSymbols << skinFrames(strip, simple::kSymbolSize);
    }
    p.networkSymbols[0] = skinFrames(package.image(5201), simple::kSymbolSize);
    p.networkSymbols[1] = skinFrames(package.image(5202), simple::kSymbolSize);
    p.encrypted = firstFrame(package, 238, 16);
    p.unusable = package.icon(431).pixmap(16, 16);
    p.halo = firstFrame(package, 215, 90);
    p.dot = firstFrame(package, 242, 6);
    // One outline serves all network symbols. If the picture is missing the region stays empty,
    // and CNetSymbolButton then sets no mask and remains a full square.
    const QImage first = package.image(5001);
    if (!first.isNull())
        p.symbolShape = vdkit::regionFromImage(first, 0, {simple::kSymbolSize, simple::kSymbolSize},
                                               vdkit::kMaskColour);
    return p;
}

// Returns a reference into the loaded lists, or to a shared empty pixmap for an unknown picture or
// a state without a frame. The reference is valid as long as this object and its lists are
// unchanged.
const QPixmap& SimplePictures::symbol(unsigned picture, int state) const {
    static const QPixmap none;
    const QList<QPixmap>* list = nullptr;
    // The two network pictures are tested first, since their numbers are also above 5001 and would
    // otherwise be taken for indexes 200 and 201 of the profile list.
    if (picture == 5201 || picture == 5202) list = &networkSymbols[picture - 5201];
    else if (picture >= 5001 && picture - 5001 < unsigned(profileSymbols.size()))
        list = &profileSymbols[picture - 5001];
    if (!list || state < 0 || state >= list->size()) return none;
    return (*list)[state];
}

// Buttons.

ButtonState CSkinButton::buttonState() const { return {isDown(), !isEnabled(), isHovered(), hasFocus()}; }

void CSkinButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture());
}

// Cuts the strip into frames as wide as the button and keeps no more than images of them. The
// image function turns the button's state into a frame index at each painting, so it may also
// depend on things outside the button.
CStripButton::CStripButton(const vdkit::ResourcePackage& package, unsigned bitmap, QSize size, int images,
                           std::function<int(const ButtonState&)> image, QWidget* parent)
    : CSkinButton(parent), image_(std::move(image)) {
    showCaption(false);
    const QImage strip = package.image(bitmap);
    images_ = skinFrames(strip, size.width());
    while (images_.size() > images) images_.removeLast();
    setFixedSize(size);
    // The shape is taken once from the strip and holds for all frames, so the frames of a strip
    // should share one outline.
    if (!strip.isNull()) setMask(vdkit::regionFromImage(strip, 0, size, vdkit::kMaskColour));
    // A default name from the bitmap number; most owners replace it with the control id by which
    // they look the button up.
    setObjectName(QString::number(bitmap));
}

QPixmap CStripButton::picture() const {
    const int index = image_(buttonState());
    // An index without a frame gives an empty pixmap, so a strip with too few frames or none
    // leaves the button blank.
    return index >= 0 && index < images_.size() ? images_[index] : QPixmap();
}

// Adds repeating to a held button: the first repeat comes 500 ms after the press, the next ones
// 200 ms apart. Held for one second it calls onRepeat at about 500, 700 and 900 ms; the normal
// click on release comes on top of these.
CRepeatButton::CRepeatButton(const vdkit::ResourcePackage& package, unsigned bitmap, QSize size, QWidget* parent)
    : CStripButton(
          package, bitmap, size, 5, [](const ButtonState& s) { return int(vdkit::imageFor(s)); }, parent) {
    repeat_.setSingleShot(true);
    connect(this, &QAbstractButton::pressed, this, [this] { repeat_.start(500); });
    connect(this, &QAbstractButton::released, this, [this] { repeat_.stop(); });
    connect(&repeat_, &QTimer::timeout, this, &CRepeatButton::tick);
}

void CRepeatButton::tick() {
    // Armed again before the callback, so that a release handled during the callback still stops
    // the timer. The timer is single-shot and would otherwise fire just once.
    repeat_.start(200);
    // When the pointer is dragged off the held button isDown() turns false: the timer keeps
    // running, but nothing is repeated until the pointer returns.
    if (isDown() && onRepeat) onRepeat();
}

CSymbolButton::CSymbolButton(CSimpleModeDlg& window, QWidget* parent) : CSkinButton(parent), window_(window) {
    showCaption(false);
}

// Gaining the focus is what activates a symbol, whether it comes by keyboard, mouse or setFocus().
// The derived classes say through Activate() what that means for them.
void CSymbolButton::focusInEvent(QFocusEvent* event) {
    CSkinButton::focusInEvent(event);
    Activate();
}

void CSymbolButton::mousePressEvent(QMouseEvent* event) {
    // The symbol is activated before its menu opens, so the logic already knows which symbol is
    // meant while the menu is up.
    if (event->button() == Qt::RightButton) {
        Activate();
        ShowContextMenu(event->position().toPoint());
    }
    CSkinButton::mousePressEvent(event);
}

void CSymbolButton::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Connect();
    else CSkinButton::mouseDoubleClickEvent(event);
}

void CSymbolButton::keyReleaseEvent(QKeyEvent* event) {
    // The key gives no pointer position, so the menu opens at a fixed point inside the symbol.
    if (window_.isEnabled() && event->key() == Qt::Key_Space) {
        ShowContextMenu({10, 10});
        return;
    }
    CSkinButton::keyReleaseEvent(event);
}

std::unique_ptr<QMenu> CSymbolButton::buildMenu(int sub, int index, bool mySymbol) {
    const std::optional<QList<vdkit::MenuEntry>> menus = window_.package().menuDescription(kSymbolMenu);
    if (!menus || sub >= menus->size()) return nullptr;
    CSimpleModeLogic& logic = window_.logic();
    auto fill = [&](QMenu& menu, const QList<vdkit::MenuEntry>& entries, bool top) {
        std::vector<MenuItem> items;
        for (const vdkit::MenuEntry& e : entries)
            if (e.kind == vdkit::MenuEntry::Kind::Item) items.push_back({e.command, e.text, true, false});
        items = logic.FixMenu(std::move(items), index);
        for (int position = 0; position < entries.size(); ++position) {
            const vdkit::MenuEntry& e = entries[position];
            if (e.kind == vdkit::MenuEntry::Kind::Separator) {
                // Dropped items could leave separators at the top or side by side. One is added
                // only after a real entry, so if everything between two separators was dropped
                // just the first remains.
                if (!menu.isEmpty() && !menu.actions().back()->isSeparator()) menu.addSeparator();
            } else if (e.kind == vdkit::MenuEntry::Kind::Item) {
                const auto fixed = std::find_if(items.begin(), items.end(),
                                                [&](const MenuItem& m) { return m.command == e.command; });
                if (fixed == items.end()) continue;
                QAction* action = menu.addAction(fixed->text);
                action->setData(fixed->command);
                action->setEnabled(fixed->enabled);
                // Sort and view commands are checkable even while unmarked; other commands become
                // checkable only when the logic reports them as checked. This is set before
                // setChecked, since a mark shows only on a checkable action.
                action->setCheckable(logic.isChecked(fixed->command) ||
                                     (e.command >= simplecmd::kSortFirst && e.command <= simplecmd::kViewLast));
                action->setChecked(fixed->checked);
            } else if (top && mySymbol && position == kAdapterMenuPosition) {
                QMenu* adapters = menu.addMenu(e.text);
                CManagerFrameCommands commands(window_.manager(), window_.model());
                const std::string selected(platform::fieldText(window_.model().GetAdapterId().name));
                const std::vector<AdapterMenuItem> list = adapterMenu(commands.GetAdapterNames(), selected);
                for (const AdapterMenuItem& a : list) {
                    QAction* action = adapters->addAction(a.text);
                    action->setData(a.command);
                    action->setEnabled(a.enabled);
                    action->setCheckable(true);
                    action->setChecked(a.checked);
                }
                // The submenu is greyed when there are no entries or when the first one is
                // disabled.
                adapters->menuAction()->setEnabled(!list.empty() && list.front().enabled);
            } else {
                QMenu* child = menu.addMenu(e.text);
                std::vector<MenuItem> subItems;
                // Only plain items of the submenu are taken over: separators and deeper levels are
                // skipped. These entries are always checkable.
                for (const vdkit::MenuEntry& c : e.children)
                    if (c.kind == vdkit::MenuEntry::Kind::Item) subItems.push_back({c.command, c.text, true, false});
                for (const MenuItem& m : logic.FixMenu(std::move(subItems), index)) {
                    QAction* action = child->addAction(m.text);
                    action->setData(m.command);
                    action->setCheckable(true);
                    action->setChecked(m.checked);
                }
            }
        }
    };
    auto menu = std::make_unique<QMenu>(this);
    fill(*menu, (*menus)[sub].children, true);
    return menu;
}

// Shows the menu and waits for the choice. The actions belong to the menu, so it has to live until
// the chosen action's data has been read. A cancelled menu gives null, and an action without a
// command is ignored.
void CSymbolButton::runMenu(int sub, int index, bool mySymbol, QPoint at) {
    const std::unique_ptr<QMenu> menu = buildMenu(sub, index, mySymbol);
    if (!menu) return;
    CSimpleModeLogic& logic = window_.logic();
    QAction* chosen = menu->exec(mapToGlobal(at));
    update();
    if (chosen && chosen->data().isValid()) logic.onSymbolCommand(chosen->data().toUInt(), index, mySymbol);
}

CNetSymbolButton::CNetSymbolButton(CSimpleModeDlg& window, QWidget* parent) : CSymbolButton(window, parent) {
    setFixedSize(simple::kSymbolSize, simple::kSymbolSize);
    if (!window.pictures().symbolShape.isEmpty()) setMask(window.pictures().symbolShape);
}

// Takes a copy of the item, so later changes in the model don't show until the window calls this
// again through showWheel.
void CNetSymbolButton::SetItem(const SymbolItem& item) {
    item_ = item;
    setToolTip(simple::netSymbolTip(window_.strings(), item_.item(), item_.index >= 0, item_.linked));
    update();
}

// The number of loaded profile pictures goes into the choice, and symbol() checks the result once
// more, so a missing picture draws nothing.
QPixmap CNetSymbolButton::picture() const {
    const unsigned picture = simple::netSymbolPicture(item_.item(), unsigned(window_.pictures().profileSymbols.size()));
    return window_.pictures().symbol(picture, simple::netSymbolState(buttonState()));
}

// Paints just the picture and its two marks, which lie within the button. The name and the
// connection line are left to DrawOnParent, because a widget can't paint beyond its own area.
void CNetSymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture());
    if (item_.encrypted) painter.drawPixmap(60, 0, window_.pictures().encrypted);
    if (item_.unusable) painter.drawPixmap(45, 0, window_.pictures().unusable);
}

void CNetSymbolButton::keyReleaseEvent(QKeyEvent* event) {
    if (window_.isEnabled() && event->key() == Qt::Key_Delete) {
        window_.logic().onSymbolCommand(simplecmd::kDelete, item_.index, false);
        return;
    }
    CSymbolButton::keyReleaseEvent(event);
}

void CNetSymbolButton::Activate() { window_.logic().SymbolActivated(item_.index, false); }

void CNetSymbolButton::ShowContextMenu(QPoint at) {
    if (item_.index < 0) return;
    // Submenu 0 is for an item with a profile, 1 for one without; the own PC's symbol uses 2.
    runMenu(item_.profile ? 0 : 1, item_.index, false, at);
}

void CNetSymbolButton::Connect() { window_.logic().ConnectFromSymbol(item_.index); }

// Draws a symbol without a widget, for the frames of a turn where it stands between the fixed
// places. The line comes first so that the picture covers its end; the painter's font must already
// be set for the label.
void CNetSymbolButton::DrawSymbol(QPainter& painter, const SimplePictures& pictures, QPoint at, int state,
                                  const SymbolItem& item) {
    if (item.linked) drawLine(painter, pictures, at);
    const unsigned picture = simple::netSymbolPicture(item.item(), unsigned(pictures.profileSymbols.size()));
    painter.drawPixmap(at, pictures.symbol(picture, state));
    drawLabel(painter, at, item.name);
    if (item.encrypted) painter.drawPixmap(at + QPoint(60, 0), pictures.encrypted);
}

// Called from the window's paintEvent with a painter on the window, which is why pos(), a point in
// the parent's coordinates, is the right origin. A hidden symbol leaves neither label nor line.
void CNetSymbolButton::DrawOnParent(QPainter& painter) const {
    if (!isVisible()) return;
    if (item_.linked) drawLine(painter, window_.pictures(), pos());
    if (item_.index < 0) return;
    drawLabel(painter, pos(), item_.name);
}

CMySymbolButton::CMySymbolButton(CSimpleModeDlg& window, QWidget* parent) : CSymbolButton(window, parent) {
    setFixedSize(153, 140);
    // The outline of every status's picture: each draws a part of its own (the waves).
    QRegion outline;
    for (unsigned id = 500; id <= 504; ++id)
        if (const QImage strip = window.package().image(id); !strip.isNull())
            outline += vdkit::regionFromImage(strip, 0, {153, 140}, vdkit::kMaskColour);
    if (!outline.isEmpty()) setMask(outline);
}

// Returns true only if the mark changed, so a caller can tell a new problem from a repeated
// report.
bool CMySymbolButton::SetMark(bool problem) {
    if (problem == problem_) return false;
    problem_ = problem;
    update();
    return true;
}

// Nothing here follows the model by itself: showWheel and updateBarButtons call this whenever the
// status or the linked network may have changed.
void CMySymbolButton::refreshTip() {
    CNetworkModel& model = window_.model();
    const NETWORK_ITEM linked = model.GetLinkedItem();
    const QString name = QString::fromUtf8(linked.GetName().data(), qsizetype(linked.GetName().size()));
    setToolTip(simple::mySymbolTip(window_.strings(), model.GetStatus(), name,
                                   model.IsValidIndex(model.GetLinkedIndex()), text()));
}

QPixmap CMySymbolButton::picture() const {
    const AdaptorStatus status = window_.model().GetStatus();
    const unsigned picture = simple::mySymbolPicture(status, problem_);
    // Zero stands for no picture. Other numbers must lie between 500 and 504, as they index the
    // five lists directly: 502 reads mySymbol[2].
    if (picture == 0) return {};
    const QList<QPixmap>& images = window_.pictures().mySymbol[picture - 500];
    const int index = simple::mySymbolImage(buttonState());
    return index < images.size() ? images[index] : QPixmap();
}

void CMySymbolButton::Activate() { window_.logic().SymbolActivated(-1, true); }

// The own symbol's menu works on the linked network, whose index is read at the moment the menu
// opens.
void CMySymbolButton::ShowContextMenu(QPoint at) { runMenu(2, window_.model().GetLinkedIndex(), true, at); }

void CMySymbolButton::Connect() { window_.logic().MySymbolActivated(); }

// The button bar.

CSimpleButtonBar::CSimpleButtonBar(const vdkit::ResourcePackage& package, const IStrings& strings, QWidget* parent)
    : QWidget(parent), background_(QPixmap::fromImage(package.image(207))), strings_(strings) {
    setObjectName(QStringLiteral("129"));
    setFixedSize(simple::kBarRect.size());
    setMask(simple::barRegion(QRect(QPoint(0, 0), simple::kBarRect.size())));
    auto plain = [](const ButtonState& s) { return int(vdkit::imageFor(s)); };
    struct ButtonPlace {
        int id;
        unsigned bitmap;
        int x;
        uint32_t tip;
    };
    for (const ButtonPlace& s :
         {ButtonPlace{1008, 202, 45, 1146}, ButtonPlace{1009, 203, 107, 1147}, ButtonPlace{1010, 200, 169, 0},
          ButtonPlace{1011, 204, 231, 1148}, ButtonPlace{1013, 243, 293, 1149}}) {
        CStripButton* button = s.id == 1010
                                   ? new CStripButton(
                                         package, s.bitmap, {55, 25}, 10,
                                         [this](const ButtonState& st) {
                                             // The radio button has ten frames because its picture
                                             // also depends on the radio's state. The callback is
                                             // set by the window after construction, so it may
                                             // still be empty, which counts as not usable.
                                             return simple::adapterStateImage(st, radioUsable && radioUsable());
                                         },
                                         this)
                                   : new CStripButton(package, s.bitmap, {55, 25}, 5, plain, this);
        // The control id becomes the object name, replacing the bitmap number set by CStripButton,
        // and button() finds the button by it.
        button->setObjectName(QString::number(s.id));
        button->move(s.x, 6);
        if (s.tip != 0) button->setToolTip(strings.text(s.tip));
        // The id is copied into the handler, since the list the loop runs over is gone by the time
        // of a click.
        connect(button, &QAbstractButton::clicked, this, [this, id = uint32_t(s.id)] {
            if (onCommand) onCommand(id);
        });
    }
}

QAbstractButton* CSimpleButtonBar::button(int id) const {
    return findChild<QAbstractButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

// Brings the bar in line with the model. The buttons are used without a test for null, so the ids
// 1008 to 1010 must stay in the constructor's table.
void CSimpleButtonBar::UpdateButtons(const CNetworkModel& model) {
    const bool editing = !model.IsRestricted(CNetworkModel::kRestrictEditing);
    button(1008)->setEnabled(editing);
    button(1009)->setEnabled(editing);
    auto* radio = static_cast<vdkit::CBitmapButtonEx*>(button(1010));
    radio->enableWindowKeepFocus(model.GetStatus() != AdaptorStatus::NoCard);
    radio->setToolTip(strings_.text(simple::adapterStateTip(model.IsRadioUsable())));
    // The picture is chosen from the radio's state, which Qt knows nothing about, so the repaint
    // has to be asked for.
    radio->update();
}

void CSimpleButtonBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (background_.isNull()) painter.fillRect(rect(), QColor(0xB7, 0xE2, 0xD4));
    else painter.fillRect(rect(), QBrush(background_));
}

// The information panel.

CNetworkInfoPanel::CNetworkInfoPanel(const vdkit::ResourcePackage& package, CNetworkModel& model, IListApi& api,
                                     const IStrings& strings, CLogFile& log, QWidget* parent)
    : QWidget(parent),
      model_(model),
      strings_(strings),
      background_(QPixmap::fromImage(package.image(223))),
      modes_(stripFrames(package.image(236), 50)),
      signals_(stripFrames(package.image(237), 50)),
      title_(new QLabel(this)),
      message_(new QLabel(this)),
      mode_(new QLabel(this)),
      signal_(new QLabel(this)),
      details_(new CNetworkDetailList(model, api, strings, log, this)),
      close_(new CStripButton(
          package, 231, {20, 22}, 5, [](const ButtonState& s) { return int(vdkit::imageFor(s)); }, this)) {
    setObjectName(QStringLiteral("159"));
    const QSize size = simple::kPanelRect.size();
    setFixedSize(size);
    setMask(simple::panelRegion(QRect(QPoint(0, 0), size)));
    close_->setObjectName(QStringLiteral("2"));
    close_->move(195, 6);
    close_->setToolTip(strings.text(1142));
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (onClose) onClose();
    });
    title_->setObjectName(QStringLiteral("1119"));
    QFont bold = title_->font();
    bold.setWeight(QFont::Bold);
    title_->setFont(bold);
    title_->setTextFormat(Qt::PlainText);
    const int h = title_->sizeHint().height();
    title_->setGeometry(9, 30, 207, h);
    // Everything below the title hangs on its height. With h = 16 the icons and the message start
    // at 51, and the details at 111 with a height of 253; the details always end at 364.
    const int y = h + 35;
    mode_->setObjectName(QStringLiteral("1117"));
    mode_->setGeometry(10, y, 50, 50);
    signal_->setObjectName(QStringLiteral("1118"));
    signal_->setGeometry(65, y, 50, 50);
    message_->setObjectName(QStringLiteral("1105"));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message_->setGeometry(9, y, 207, 4 * h);
    details_->setObjectName(QStringLiteral("1097"));
    details_->setGeometry(9, y + 60, 207, 364 - (y + 60));
    QPalette palette = details_->palette();
    palette.setColor(QPalette::Base, QColor(235, 235, 237));
    details_->setPalette(palette);
    // The panel's width is fixed: a smaller font keeps the values whole.
    details_->FitToWidth(10);
    details_->verticalHeader()->setDefaultSectionSize(14);
    details_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    details_->setFrameShape(QFrame::NoFrame);
    // The list reports its latest signal record here, or null when it has none, which is treated
    // as an rssi of 0. The bars then pick the signal picture; a value without a picture gives an
    // empty one.
    details_->SetCallback([this](const SIGNAL_RECORD* record) {
        bars_ = int(CNetworkModel::SignalToBars(record ? record->rssi : 0));
        signal_->setPixmap(signals_.value(bars_));
    });
    show({});
}

// Switches the parts on or off by the content alone. It doesn't fill the details or set the signal
// picture: ShowNetwork does that first.
void CNetworkInfoPanel::show(const simple::PanelContent& content) {
    content_ = content;
    message_->setVisible(content.message != 0);
    message_->setText(content.message != 0 ? strings_.text(content.message) : QString());
    details_->setVisible(content.details);
    mode_->setVisible(content.icons);
    signal_->setVisible(content.icons);
    mode_->setPixmap(modes_.value(content.mode));
    title_->setText(content.title);
}

void CNetworkInfoPanel::ShowNetwork(int index, bool linked) {
    const simple::PanelContent content = simple::panelNetwork(model_, strings_, index, linked);
    if (content.details) {
        // The bars are cleared before Fill, so the previous network's signal doesn't linger, and a
        // record that Fill may report through the callback isn't overwritten.
        bars_ = 0;
        signal_->setPixmap(signals_.value(0));
        details_->Fill(index, linked);
    }
    show(content);
}

void CNetworkInfoPanel::ShowMessage(uint32_t text, uint32_t title) {
    show(simple::panelMessage(strings_, text, title));
}

uint32_t CNetworkInfoPanel::RefreshStatus() { return details_->RefreshStatus(); }

void CNetworkInfoPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (background_.isNull()) painter.fillRect(rect(), QColor(0xB7, 0xE2, 0xD4));
    else painter.fillRect(rect(), QBrush(background_));
}

void CNetworkInfoPanel::keyPressEvent(QKeyEvent* event) {
    // Returning without ignoring the event ends it here, so Escape doesn't travel on to the parent
    // window.
    if (event->key() == Qt::Key_Escape) return;
    QWidget::keyPressEvent(event);
}

// The window.

CSimpleModeDlg::CSimpleModeDlg(SimpleWindowParts parts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      p_(std::move(parts)),
      pictures_(SimplePictures::load(p_.package)),
      clips_(std::make_unique<PackageClips>(p_.package)) {
    setObjectName(QStringLiteral("102"));
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowIcon(p_.package.icon(128));
    setFixedSize(simple::windowSize(false, false));
    setMask(simple::windowRegion(false, false));
    // The timers must exist before the logic, which sets them through setTimer. The handler uses
    // logic_ without a test, which holds because timers fire from the event loop and not during
    // the constructor.
    timers_ = std::make_unique<vdkit::TimerBridge>([this](uint32_t id) { logic_->onTimer(id); }, this);

    auto plain = [](const ButtonState& s) { return int(vdkit::imageFor(s)); };
    auto top = [&](int id, unsigned bitmap, QSize size, QPoint at, uint32_t tip) {
        auto* button = new CStripButton(p_.package, bitmap, size, 5, plain, this);
        button->setObjectName(QString::number(id));
        button->move(at);
        addButtonTip(button, tip);
        return button;
    };
    connect(top(1130, 210, {44, 24}, {290, 5}, 1140), &QAbstractButton::clicked, this,
            [this] { logic_->onCommand(simplecmd::kListMode); });
    connect(top(57670, 209, {24, 24}, {345, 5}, 1141), &QAbstractButton::clicked, this, [this] {
        if (p_.showHelp) p_.showHelp();
    });
    connect(top(1000, 213, {24, 24}, {370, 5}, 1142), &QAbstractButton::clicked, this,
            [this] { logic_->onCommand(simplecmd::kClose); });
    toggle_ = new CStripButton(
        p_.package, 212, {44, 23}, 8,
        [this](const ButtonState& s) { return simple::viewToggleImage(s, !logic_ || !logic_->IsButtonBarVisible()); },
        this);
    toggle_->setObjectName(QStringLiteral("1001"));
    toggle_->move(350, 406);
    addButtonTip(toggle_, 1143);
    connect(toggle_, &QAbstractButton::clicked, this, [this] { logic_->onCommand(simplecmd::kViewToggle); });
    for (int k = 0; k < 3; ++k) {
        symbols_[size_t(k)] = new CNetSymbolButton(*this, this);
        symbols_[size_t(k)]->setObjectName(QString::number(1004 + k));
        symbols_[size_t(k)]->hide();
    }
    back_ = new CRepeatButton(p_.package, 208, {81, 56}, this);
    back_->setObjectName(QStringLiteral("1007"));
    back_->move(285, 330);
    addButtonTip(back_, 1144);
    forward_ = new CRepeatButton(p_.package, 211, {51, 87}, this);
    forward_->setObjectName(QStringLiteral("1003"));
    forward_->move(15, 60);
    addButtonTip(forward_, 1145);
    // A click and each repeat send the same command, so holding an arrow keeps turning the wheel.
    // The id is captured as id = id because a structured binding can't be captured by its plain
    // name before C++20.
    for (auto [button, id] : {std::pair{back_, simplecmd::kBack}, std::pair{forward_, simplecmd::kForward}}) {
        connect(button, &QAbstractButton::clicked, this, [this, id = id] { logic_->onCommand(id); });
        button->onRepeat = [this, id = id] { logic_->onCommand(id); };
        button->hide();
    }
    mySymbol_ = new CMySymbolButton(*this, this);
    mySymbol_->setObjectName(QStringLiteral("1002"));
    // This text isn't painted, as the symbol shows just its picture; refreshTip() reads it back
    // for the tooltip.
    mySymbol_->setText(strings().text(1150));
    mySymbol_->move(10, 263);
    mySymbol_->hide();

    bar_ = new CSimpleButtonBar(p_.package, strings(), this);
    bar_->move(simple::kBarRect.topLeft());
    bar_->hide();
    bar_->onCommand = [this](uint32_t id) { logic_->onBarCommand(id); };
    bar_->radioUsable = [this] { return p_.model.IsRadioUsable(); };
    panel_ = new CNetworkInfoPanel(p_.package, p_.model, p_.listApi, strings(), p_.log, this);
    panel_->move(simple::kPanelRect.topLeft());
    panel_->hide();
    panel_->onClose = [this] { logic_->HideInfoPanel(false); };
    animation_ = new CSearchAnimationDlg(&p_.package, clips_.get(), this);
    animation_->hide();

    // Built last, because it gets this window as its view and can call methods that use the
    // controls created above.
    logic_ = std::make_unique<CSimpleModeLogic>(SimpleParts{p_.model, p_.manager, p_.settings, p_.presenter, p_.busy,
                                                            p_.interrupt, p_.log, vdkit::postTo(this), p_.refreshMs,
                                                            p_.allRefreshMs},
                                                static_cast<SimpleModeView&>(*this));
}

CSimpleModeDlg::~CSimpleModeDlg() {
    // The workers go before the widgets they post to.
    logic_.reset();
}

const IStrings& CSimpleModeDlg::strings() const { return p_.presenter.strings(); }

void CSimpleModeDlg::addButtonTip(QWidget* button, uint32_t text) { button->setToolTip(strings().text(text)); }

QAbstractButton* CSimpleModeDlg::control(int id) const {
    // Searches direct children only, so buttons inside the bar or the panel aren't found here even
    // though they are named by number too.
    return findChild<QAbstractButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CSimpleModeDlg::start(bool firstStart, QPoint corner, const std::function<int()>& offerFirstProfile) {
    move(corner);
    show();
    update();
    logic_->Start(firstStart, offerFirstProfile);
}

void CSimpleModeDlg::shutdown(bool listModeTakesOver) { logic_->Shutdown(listModeTakesOver); }

// Calls nest: after two with true and one with false the depth is 1 and the wait cursor stays. At
// depth 0 it still stays while the logic reports itself busy.
void CSimpleModeDlg::setCursorWait(bool on) {
    cursorDepth_ += on ? 1 : -1;
    if (cursorDepth_ > 0 || logic_->busyCursor()) setCursor(Qt::WaitCursor);
    else unsetCursor();
}

// Collects what a symbol needs into a copy of its own, so painting doesn't go back to the model's
// item. An invalid index gives a default item.
SymbolItem CSimpleModeDlg::symbolItem(int index) const {
    SymbolItem out;
    if (!p_.model.IsValidIndex(index)) return out;
    const NETWORK_ITEM item = p_.model.GetItem(index);
    out.index = index;
    if (item.scan) out.scan = *item.scan;
    if (item.profile) out.profile = *item.profile;
    out.shared = item.shared;
    out.linked = p_.model.IsLinked(index);
    out.encrypted = item.scan && item.scan->privacy != 0;
    if (item.profile) {
        const uint32_t flags = item.profile->modeChkFlags;
        // Without a card the profile counts as unusable and the library isn't asked. Items without
        // a profile don't get this mark here.
        out.unusable = p_.model.GetStatus() == AdaptorStatus::NoCard ||
                       p_.model.CallLibrary([&] { return p_.api.IsInvalidProfile(flags); }) != 0;
    }
    out.name = QString::fromUtf8(item.GetName().data(), qsizetype(item.GetName().size()));
    return out;
}

// Two steps lead to a network: layout.position[k] is a place in order, and order holds the model's
// index. With position 2 and order {4, 0, 7} the button shows item 7. A place outside order
// empties and hides the button.
void CSimpleModeDlg::showWheel(const simple::WheelLayout& layout, const std::vector<int>& order) {
    for (size_t k = 0; k < symbols_.size(); ++k) {
        const int position = layout.position[k];
        CNetSymbolButton* symbol = symbols_[k];
        if (position >= 0 && size_t(position) < order.size()) {
            symbol->SetItem(symbolItem(order[size_t(position)]));
            symbol->move(layout.topLeft[k]);
            symbol->show();
        } else {
            symbol->SetItem({});
            symbol->hide();
        }
    }
    forward_->setVisible(layout.forward);
    back_->setVisible(layout.back);
    mySymbol_->refreshTip();
    // Names and lines belong to the window's own painting, so moving the buttons alone would leave
    // the old ones on screen.
    update();
}

// Paints background and symbols as one picture. Each entry pairs a place in order with an angle,
// which wheelPoint turns into a position; places outside order are skipped.
void CSimpleModeDlg::drawFrame(QPainter& painter, const simple::RevolveFrame& frame, const std::vector<int>& order) {
    painter.drawPixmap(0, 0, pictures_.background);
    painter.setFont(boldFont(*this));
    for (size_t i = 0; i < frame.position.size(); ++i) {
        const int position = frame.position[i];
        if (position < 0 || size_t(position) >= order.size()) continue;
        CNetSymbolButton::DrawSymbol(painter, pictures_, simple::wheelPoint(frame.degrees[i]), 0,
                                     symbolItem(order[size_t(position)]));
    }
}

// Plays the turn to its end before returning, sleeping 15 ms after each frame. The network symbols
// are still hidden afterwards, and showWheel has to follow to put them in their new places.
void CSimpleModeDlg::animateTurn(int first, bool forward, const std::vector<int>& order) {
    bool hadFocus = false;
    for (CNetSymbolButton* symbol : symbols_) {
        // Asked before hiding, because a hidden widget loses the focus. Afterwards the focus goes
        // to the arrow of the turn's direction, so the keyboard user isn't left without one.
        hadFocus = hadFocus || symbol->hasFocus();
        symbol->hide();
    }
    mySymbol_->update();
    for (int f = 0; f < simple::kRevolveFrames; ++f) {
        QPixmap pixmap(simple::kBackgroundSize);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        drawFrame(painter, simple::revolveFrame(first, forward, f), order);
        // The painter has to be finished before the pixmap it paints on is moved away.
        painter.end();
        frame_ = std::move(pixmap);
        // repaint() paints at once. update() would only queue the painting, and the event loop
        // doesn't run during this method, so no frame would appear.
        repaint(simple::kWheelArea);
        platform::clock().sleep(15);
    }
    frame_.reset();
    if (hadFocus) (forward ? static_cast<QWidget*>(forward_) : back_)->setFocus();
}

void CSimpleModeDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // During a turn the prepared frame replaces background, labels and lines. The status line is
    // drawn in both cases, after font and pen are set anew, since drawLabel leaves the pen black.
    if (frame_) {
        painter.drawPixmap(0, 0, *frame_);
    } else {
        painter.drawPixmap(0, 0, pictures_.background);
        painter.setFont(boldFont(*this));
        for (const CNetSymbolButton* symbol : symbols_) symbol->DrawOnParent(painter);
    }
    QFont font = this->font();
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(kStatusColour));
    const QString status = painter.fontMetrics().elidedText(statusText(), Qt::ElideRight, simple::kStatusLine.width());
    painter.drawText(simple::kStatusLine, Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter, status);
}

// The text passed in isn't kept: paintEvent asks statusText() when it draws, so marking the line
// for repainting is enough.
void CSimpleModeDlg::setStatusLine(const QString&, bool invalidate) {
    if (invalidate) update(simple::kStatusLine);
}

void CSimpleModeDlg::setTimer(uint32_t id, int32_t ms) { timers_->setTimer(id, ms); }

// Rolls a child out (show) or in over 200 ms by growing or shrinking the part of its shape that
// shows: downwards or to the right. A shape change asked for meanwhile waits for the end.
void CSimpleModeDlg::roll(QWidget* child, const QRegion& shape, bool show, bool animate, bool vertical) {
    if (roll_) {
        roll_->stop();
        roll_.reset();
    }
    // Starts from the full shape, as an interrupted roll may have left a partial mask behind.
    child->setMask(shape);
    if (!animate) {
        child->setVisible(show);
        return;
    }
    // Needed for rolling in as well as out: the child has to be visible while it shrinks and is
    // hidden at the end.
    child->show();
    roll_ = std::make_unique<QVariantAnimation>();
    roll_->setDuration(200);
    roll_->setStartValue(show ? 0.0 : 1.0);
    roll_->setEndValue(show ? 1.0 : 0.0);
    // The shape is captured by value because these handlers run long after the call has returned.
    // For a shape 100 high, t = 0.25 shows the top 25 rows. The minimum of 1 keeps the part from
    // becoming empty at t = 0, as Qt takes an empty mask for no mask and would show the whole
    // child.
    connect(roll_.get(), &QVariantAnimation::valueChanged, child, [child, shape, vertical](const QVariant& value) {
        const double t = value.toDouble();
        const QRect all = shape.boundingRect();
        const QRect part = vertical ? QRect(all.x(), all.y(), all.width(), std::max(1, int(all.height() * t)))
                                    : QRect(all.x(), all.y(), std::max(1, int(all.width() * t)), all.height());
        child->setMask(shape.intersected(part));
    });
    connect(roll_.get(), &QVariantAnimation::finished, this, [this, child, shape, show] {
        child->setMask(shape);
        child->setVisible(show);
        if (pendingShape_) {
            const auto [bar, panel] = *pendingShape_;
            // Cleared before it is applied, so the same request can't be carried out again by a
            // later roll.
            pendingShape_.reset();
            setShape(bar, panel);
        }
    });
    roll_->start();
}

void CSimpleModeDlg::rollBar(bool show, bool animate) {
    roll(bar_, simple::barRegion(QRect(QPoint(0, 0), simple::kBarRect.size())), show, animate, true);
    // The toggle's picture depends on whether the logic counts the bar as visible, so it is
    // repainted with each change.
    toggle_->update();
}

void CSimpleModeDlg::rollPanel(bool show, bool animate) {
    roll(panel_, simple::panelRegion(QRect(QPoint(0, 0), simple::kPanelRect.size())), show, animate, false);
}

void CSimpleModeDlg::applyShape(bool bar, bool panel) {
    // A shape that shrinks waits for the roll-in that runs.
    if (roll_ && roll_->state() == QAbstractAnimation::Running &&
        simple::windowSize(bar, panel).width() * simple::windowSize(bar, panel).height() < width() * height()) {
        pendingShape_ = std::pair{bar, panel};
        return;
    }
    setShape(bar, panel);
}

void CSimpleModeDlg::setShape(bool bar, bool panel) {
    const QSize size = simple::windowSize(bar, panel);
    setFixedSize(size);
    setMask(simple::windowRegion(bar, panel));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Both rectangles are passed with their right and bottom edges exclusive. QRect::right()
        // is the last column inside, 1919 for an area 1920 wide from 0, hence the + 1.
        const WindowRect fitted = fitToWorkArea({x(), y(), x() + size.width(), y() + size.height()},
                                                {area.left(), area.top(), area.right() + 1, area.bottom() + 1});
        if (fitted.left != x() || fitted.top != y()) move(fitted.left, fitted.top);
    }
}

void CSimpleModeDlg::updateBarButtons() {
    bar_->UpdateButtons(p_.model);
    mySymbol_->refreshTip();
    mySymbol_->setEnabled(true);
}

// Locks the window while the animation plays: input is off and symbols and arrows are hidden. The
// cursor is set directly, without counting in cursorDepth_, and endAnimation has to undo all this.
void CSimpleModeDlg::beginAnimation(const SearchAnimation& a) {
    setCursor(Qt::WaitCursor);
    setEnabled(false);
    for (CNetSymbolButton* symbol : symbols_) symbol->hide();
    mySymbol_->hide();
    forward_->hide();
    back_->hide();
    // The clip's place comes in window coordinates and is shifted into those of the animation
    // widget. QRect's two-point form includes the second point, so left 10 and right 110 must
    // become 10 to 109 for a width of 100.
    if (QLabel* clip = animation_->clipLabel())
        clip->setGeometry(
            QRect(QPoint(a.left, a.top), QPoint(a.right - 1, a.bottom - 1)).translated(-animation_->pos()));
    animation_->Start(a.clipId, a.fill);
    animation_->raise();
}

// Network symbols and arrows aren't shown again here, since which of them appear depends on the
// layout passed to showWheel.
void CSimpleModeDlg::endAnimation() {
    animation_->Stop();
    mySymbol_->show();
    update(simple::kWheelArea);
    // Comes before setFocus, as a widget in a disabled window can't take the focus.
    setEnabled(true);
    // The own PC takes the focus unless a network symbol holds it.
    if (!dynamic_cast<CNetSymbolButton*>(focusWidget())) mySymbol_->setFocus();
    // A wait asked for through setCursorWait that is still open keeps its cursor.
    if (cursorDepth_ == 0) unsetCursor();
}

void CSimpleModeDlg::writeInfoReport() {
    if (p_.writeInfoReport) p_.writeInfoReport();
}

void CSimpleModeDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    // QDialog would answer Escape with reject() and close the window, so the key stops here.
    case Qt::Key_Escape: return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!isEnabled()) return;
        // Enter connects the focused symbol, whether network or own PC. With the focus elsewhere
        // the key does nothing, and QDialog doesn't get to press a default button.
        if (auto* symbol = dynamic_cast<CSymbolButton*>(focusWidget())) symbol->Connect();
        return;
    default: QDialog::keyPressEvent(event);
    }
}

void CSimpleModeDlg::wheelEvent(QWheelEvent* event) {
    logic_->onMouseWheel(event->angleDelta().y());
    event->accept();
}

void CSimpleModeDlg::mousePressEvent(QMouseEvent* event) {
    // The window has no frame, so a band along its top serves for dragging and the platform
    // carries out the move. windowHandle() is null until the native window exists.
    if (event->button() == Qt::LeftButton && event->position().y() < simple::kDragBand && windowHandle())
        windowHandle()->startSystemMove();
    QDialog::mousePressEvent(event);
}

// Ends the dialog with result 2 instead of QDialog's usual 0, so the caller can tell this way of
// closing apart.
void CSimpleModeDlg::reject() { done(2); }

}  // namespace vdmain
