#pragma once
// The agent's notifier popup: a skinned window that slides out of the taskbar with a short
// message, a "do not show again" box and the help and close buttons, stays a while and slides
// back. The animation itself is CNotifierAnimation; this window draws and forwards.
#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "agent/sync/notifier_animation.h"
#include "app/kit/bitmap_button.h"
#include "app/kit/resource_package.h"
#include "app/kit/timer_bridge.h"

class QScreen;

namespace vdagent {

// 1 unless the user's DisableNotifier value is set (HKCU Software\KORVINE\Veradynite\V2.0).
bool IsNotifierEnabled();
void SetNotifierEnabled(bool enabled);

// The panel a screen keeps free of windows, from its full and available geometry; none when the
// two are equal (the desktop does not tell).
std::optional<ScreenRect> panelOf(const QRect& geometry, const QRect& available);
// Where the popup slides from: the panel, or a bar of no height along the screen's bottom, so
// that the popup appears at the bottom right.
ScreenRect taskbarOf(const QRect& geometry, const QRect& available);

class CTaskbarNotifier : public QWidget {
public:
    static constexpr unsigned kSkinBitmap = 901, kButtonBitmap = 233;
    static constexpr unsigned kCheckText = 61209, kHelpText = 61210, kCloseText = 61211;
    static constexpr int kCheckId = 101, kHelpId = 102, kCloseId = 103;
    static constexpr int kIconInformation = 32516, kIconWarning = 32515, kIconError = 32513;
    static constexpr const char* kHelpTopic = "::/Basic/Radio.htm";

    explicit CTaskbarNotifier(const vdkit::ResourcePackage& resources, QWidget* owner = nullptr,
                              uint32_t stepTime = 10);
    ~CTaskbarNotifier() override;

    // style: 1 bold, 2 italic, 4 underline; the controls take the font too.
    void SetFonts(const QString& face, int pointSizeTimes10, int style);
    void SetTextColor(const QColor& colour) { colour_ = colour; }
    void SetTextRect(const QRect& rect) { textRect_ = rect; }
    void SetTextFormat(int qtFlags) { format_ = qtFlags; }
    void SetIcon(int systemIcon) { icon_ = systemIcon; }
    // The skin and, unless a colour value is -1, the window's outline without that colour.
    bool LoadSkinBitmap(unsigned id, int red, int green, int blue);

    // False when there is no skin: no popup then.
    bool Popup(const QString& text, uint32_t appearMs, uint32_t stayMs, uint32_t hideMs);
    void StartHiding() { animation_.StartHiding(); }

    // Where the taskbar is; by default from the primary screen.
    void setTaskbar(std::function<ScreenRect()> taskbar) { taskbar_ = std::move(taskbar); }
    // Opens a help topic; the frame shows its own message when that fails.
    void setHelp(std::function<void(const QString& topic)> help) { help_ = std::move(help); }

    const QString& text() const { return text_; }
    const CNotifierAnimation& animation() const { return animation_; }
    CNotifierAnimation& animation() { return animation_; }
    QCheckBox* checkBox() const { return check_; }
    vdkit::CBitmapButtonEx* helpButton() const { return helpButton_; }
    vdkit::CBitmapButtonEx* closeButton() const { return closeButton_; }
    const QImage& skin() const { return skin_; }
    // The popup's place on screen as last set (it may be of no size).
    const PopupPlace& place() const { return animation_.place(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Timers;
    void Place(const PopupPlace& place);
    void PlaceControls();
    QRect TextArea() const;

    const vdkit::ResourcePackage& resources_;
    QFont font_;
    QColor colour_{Qt::black};
    int icon_ = 0;
    QImage skin_;
    QString text_;
    QRect textRect_;
    int format_ = Qt::AlignCenter | Qt::TextWordWrap;
    QCheckBox* check_ = nullptr;
    vdkit::CBitmapButtonEx* helpButton_ = nullptr;
    vdkit::CBitmapButtonEx* closeButton_ = nullptr;
    std::unique_ptr<Timers> timers_;
    CNotifierAnimation animation_;
    std::function<ScreenRect()> taskbar_;
    std::function<void(const QString&)> help_;
};

// The agent's popup as its frame sets it up: skin 901 with red cut out, the application's font,
// blue text above the check box and the buttons. False without the skin.
bool SetupAgentNotifier(CTaskbarNotifier& notifier);

}  // namespace vdagent
