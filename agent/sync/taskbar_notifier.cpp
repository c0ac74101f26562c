/*
 * Shows notices in a skinned window that slides out beside the desktop panel. Popup stores the
 * text, lays out the controls and hands over to animation_, which calls back into Place at each
 * step, while paintEvent draws whatever part of the skin fits the current size. A skin must be
 * loaded before Popup can show anything. The tick box only writes the user's setting: Popup does
 * not consult it, so callers ask IsNotifierEnabled themselves.
 */
#include "agent/sync/taskbar_notifier.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include "platform/registry/registry.h"

namespace vdagent {

namespace {

constexpr const char* kSettingsKey = "Software\\KORVINE\\Veradynite\\V2.0";
constexpr const char* kDisableValue = "DisableNotifier";
constexpr QRgb kMagenta = 0xFFFF00FF;
constexpr QSize kButtonSize{99, 22};
constexpr int kTextTop = 38;

// An unknown id gives a null pixmap, and paintEvent then draws no icon.
QPixmap systemIcon(int id) {
    QStyle::StandardPixmap which;
    switch (id) {
    case CTaskbarNotifier::kIconInformation: which = QStyle::SP_MessageBoxInformation; break;
    case CTaskbarNotifier::kIconWarning: which = QStyle::SP_MessageBoxWarning; break;
    case CTaskbarNotifier::kIconError: which = QStyle::SP_MessageBoxCritical; break;
    default: return {};
    }
    return QApplication::style()->standardIcon(which).pixmap(16, 16);
}

}  // namespace

// Notices are on by default: a key that cannot be opened, a value that cannot be read and a value
// of 0 all count as enabled.
bool IsNotifierEnabled() {
    using namespace platform::registry;
    Key key;
    if (Key::open(Hive::CurrentUser, kSettingsKey, Access::Read, key)) return true;
    uint32_t value = 0;
    return key.readDword(kDisableValue, value) != platform::kErrorSuccess || value == 0;
}

void SetNotifierEnabled(bool enabled) {
    using namespace platform::registry;
    Key key;
    if (Key::create(Hive::CurrentUser, kSettingsKey, key)) return;
    // The box shows again at the next notice: nothing is lost.
    static_cast<void>(key.setDword(kDisableValue, enabled ? 0 : 1));
}

// The panel is the strip by which the available area falls short of the screen, tested in the
// order bottom, top, left, right. A 1920 x 1080 screen with 1920 x 1040 available from the origin
// gives {0, 1040, 1920, 1080}. The far sides are computed as position plus size because
// QRect::right() and bottom() are one less, while ScreenRect is exclusive.
std::optional<ScreenRect> panelOf(const QRect& g, const QRect& a) {
    const int right = g.x() + g.width(), bottom = g.y() + g.height();
    if (a.y() + a.height() < bottom) return ScreenRect{g.x(), a.y() + a.height(), right, bottom};
    if (a.y() > g.y()) return ScreenRect{g.x(), g.y(), right, a.y()};
    if (a.x() > g.x()) return ScreenRect{g.x(), g.y(), a.x(), bottom};
    if (a.x() + a.width() < right) return ScreenRect{a.x() + a.width(), g.y(), right, bottom};
    return std::nullopt;
}

// Without a panel the answer is a strip of no height along the bottom, such as {0, 1080, 1920,
// 1080}. edgeOf takes that for Bottom, so the popup rises from the screen's lower edge.
ScreenRect taskbarOf(const QRect& geometry, const QRect& available) {
    if (const auto panel = panelOf(geometry, available)) return *panel;
    const int bottom = geometry.y() + geometry.height();
    return {geometry.x(), bottom, geometry.x() + geometry.width(), bottom};
}

class CTaskbarNotifier::Timers final : public INotifierTimers {
public:
    // Only a reference to the owner is captured, so this can be built before animation_, which is
    // not used until a timer fires.
    explicit Timers(CTaskbarNotifier& owner)
        : bridge_([&owner](uint32_t id) { owner.animation_.OnTimer(id); }, &owner) {}
    void setTimer(uint32_t id, uint32_t milliseconds) override { bridge_.setTimer(id, int(milliseconds)); }
    void killTimer(uint32_t id) override { bridge_.killTimer(id); }

private:
    vdkit::TimerBridge bridge_;
};

// timers_ has to be initialised before animation_, which receives *timers_; the order of the
// members in the class decides this.
CTaskbarNotifier::CTaskbarNotifier(const vdkit::ResourcePackage& resources, QWidget* owner, uint32_t stepTime)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      resources_(resources),
      font_(QApplication::font()),
      timers_(std::make_unique<Timers>(*this)),
      animation_(
          *timers_, [this](const PopupPlace& place) { Place(place); }, stepTime) {
    setObjectName(QStringLiteral("TaskbarNotifierClass"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    check_ = new QCheckBox(resources.string(kCheckText), this);
    check_->setObjectName(QString::number(kCheckId));
    helpButton_ = new vdkit::CBitmapButtonEx(resources, kButtonBitmap, kButtonSize, kMagenta,
                                             vdkit::CBitmapButtonEx::Caption::Plain, this);
    helpButton_->setObjectName(QString::number(kHelpId));
    helpButton_->setText(resources.string(kHelpText));
    closeButton_ = new vdkit::CBitmapButtonEx(resources, kButtonBitmap, kButtonSize, kMagenta,
                                              vdkit::CBitmapButtonEx::Caption::Plain, this);
    closeButton_->setObjectName(QString::number(kCloseId));
    closeButton_->setText(resources.string(kCloseText));
    for (QWidget* control :
         {static_cast<QWidget*>(check_), static_cast<QWidget*>(helpButton_), static_cast<QWidget*>(closeButton_)})
        control->setFocusPolicy(Qt::NoFocus);

    // The box means "do not show again", so a tick stores disabled.
    connect(check_, &QCheckBox::toggled, this, [](bool ticked) { SetNotifierEnabled(!ticked); });
    connect(helpButton_, &QPushButton::clicked, this, [this] {
        if (help_) help_(QString::fromLatin1(kHelpTopic));
        StartHiding();
    });
    connect(closeButton_, &QPushButton::clicked, this, [this] { StartHiding(); });
    // Called at each Popup, so a panel that has moved since the last notice is found. Without a
    // screen the rectangle is empty.
    taskbar_ = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? taskbarOf(screen->geometry(), screen->availableGeometry()) : ScreenRect{};
    };
}

CTaskbarNotifier::~CTaskbarNotifier() = default;

// The size is in tenths of a point, so 90 is 9 points. Style is a set of bits: 1 bold, 2 italic, 4
// underline, so 3 is bold italic.
void CTaskbarNotifier::SetFonts(const QString& face, int pointSizeTimes10, int style) {
    QFont font(face);
    font.setPointSizeF(pointSizeTimes10 / 10.0);
    font.setWeight((style & 1) ? QFont::Bold : QFont::Normal);
    font.setItalic((style & 2) != 0);
    font.setUnderline((style & 4) != 0);
    font_ = font;
    check_->setFont(font);
    helpButton_->setFont(font);
    closeButton_->setFont(font);
}

bool CTaskbarNotifier::LoadSkinBitmap(unsigned id, int red, int green, int blue) {
    skin_ = resources_.image(id);
    if (skin_.isNull()) {
        // A size of zero makes hasSkin() false, so the animation refuses to start.
        animation_.setSkinSize(0, 0);
        return false;
    }
    animation_.setSkinSize(skin_.width(), skin_.height());
    // Each load resets the text area to the whole skin, so a narrower one must be set afterwards.
    textRect_ = skin_.rect();
    // A component of -1 means that no mask is wanted.
    if (red != -1 && green != -1 && blue != -1)
        setMask(vdkit::regionFromImage(skin_, 0, skin_.size(), qRgb(red, green, blue)));
    return true;
}

bool CTaskbarNotifier::Popup(const QString& text, uint32_t appearMs, uint32_t stayMs, uint32_t hideMs) {
    if (skin_.isNull()) return false;
    text_ = text;
    // Text and controls are set before the animation starts, since it may place the window at full
    // size within the call.
    PlaceControls();
    QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 0;
    const bool shown = animation_.Popup(taskbar_(), screenWidth, appearMs, stayMs, hideMs);
    update();
    return shown;
}

void CTaskbarNotifier::PlaceControls() {
    const int w = skin_.width(), h = skin_.height();
    // The box is as tall as its text needs, so nothing of it is cut.
    check_->setGeometry(15, h - 50, w - 20, std::max(14, check_->sizeHint().height()));
    // Centres each button in its half of the skin. At a width of 400, left is (400 - 198) / 4 =
    // 50, and the buttons start at 50 and 250.
    const int left = (w - 2 * kButtonSize.width()) / 4;
    helpButton_->setGeometry(QRect(QPoint(left, h - 30), kButtonSize));
    closeButton_->setGeometry(QRect(QPoint(left + w / 2, h - 30), kButtonSize));
    helpButton_->setTextStyle(true, font_);
    closeButton_->setTextStyle(true, font_);
    for (QWidget* control :
         {static_cast<QWidget*>(check_), static_cast<QWidget*>(helpButton_), static_cast<QWidget*>(closeButton_)})
        control->show();
}

void CTaskbarNotifier::Place(const PopupPlace& place) {
    // A slide begins and ends with one dimension at zero, and this is what takes the window off
    // the screen.
    if (place.width <= 0 || place.height <= 0) {
        hide();
        return;
    }
    setGeometry(place.x, place.y, place.width, place.height);
    if (!isVisible()) show();
    raise();
}

QRect CTaskbarNotifier::TextArea() const {
    QRect area = textRect_;
    // setTop moves only the upper side, so the area gets shorter and its bottom stays. This keeps
    // text below the icon, which ends at 22.
    if (area.top() < kTextTop) area.setTop(kTextTop);
    return area;
}

void CTaskbarNotifier::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Only the part of the skin that the window covers is drawn, from its top left corner. The
    // text is laid out in its full area and clipped, so it does not wrap anew as the window grows.
    painter.drawImage(QPoint(0, 0), skin_, QRect(0, 0, width(), height()));
    painter.setFont(font_);
    painter.setPen(colour_);
    painter.drawText(TextArea(), format_, text_);
    if (const QPixmap icon = systemIcon(icon_); !icon.isNull()) painter.drawPixmap(QRect(16, 6, 16, 16), icon);
}

// The skin comes first, because the text area is derived from its size. The height less 94 ends
// the text at h - 56, 6 pixels above the tick box at h - 50.
bool SetupAgentNotifier(CTaskbarNotifier& notifier) {
    if (!notifier.LoadSkinBitmap(CTaskbarNotifier::kSkinBitmap, 255, 0, 0)) return false;
    notifier.SetFonts(QApplication::font().family(), 90, 0);
    notifier.SetTextColor(QColor(0, 0, 255));
    notifier.SetTextRect(QRect(12, 38, notifier.skin().width() - 24, notifier.skin().height() - 94));
    return true;
}

}  // namespace vdagent
