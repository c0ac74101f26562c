#pragma once
// The notifier popup's slide out of the taskbar, its stay and its slide back, apart from the
// window: geometry in screen pixels, timers by id, the window placed through a callback.
//
// States, each changed in one place (Popup, OnTimer, StartHiding):
//
//   Hidden    --Popup------------------------> Appearing
//   Appearing --grown to full size-----------> Staying
//   Staying   --stay over, or StartHiding----> Hiding     (Appearing --StartHiding--> Hiding)
//   Staying   --Popup------------------------> Staying    (the stay starts again)
//   Hiding    --Popup------------------------> Staying    (at full size at once)
//
// Hiding stays the state once the window has shrunk to nothing, so the next Popup shows it at
// full size at once.
#include <cstdint>
#include <functional>

namespace vdagent {

// A rectangle as the system gives it: right and bottom exclusive.
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The window's place: position and size.
struct PopupPlace {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PopupPlace&, const PopupPlace&) = default;
};

enum class NotifierState : uint32_t { Hidden = 0, Appearing = 1, Staying = 2, Hiding = 3 };
enum class TaskbarEdge : uint32_t { Left = 0, Top = 1, Right = 2, Bottom = 3 };

// The popup's timers by id; arming an armed one restarts it.
class INotifierTimers {
public:
    static constexpr uint32_t kAppear = 1, kStay = 2, kHide = 3;
    virtual ~INotifierTimers() = default;
    virtual void setTimer(uint32_t id, uint32_t milliseconds) = 0;
    virtual void killTimer(uint32_t id) = 0;
};

// The edge a taskbar of this rectangle sits at, on a screen this wide.
TaskbarEdge edgeOf(const ScreenRect& taskbar, int screenWidth);

// Steps of one slide: the delay between steps and the pixels per step. Always at least one step.
struct SlideSteps {
    uint32_t delay = 0;
    int increment = 0;
};
SlideSteps slideSteps(uint32_t milliseconds, uint32_t stepTime, int dimension);

class CNotifierAnimation {
public:
    // place: the window moves (and is shown without activation) to this place, topmost.
    CNotifierAnimation(INotifierTimers& timers, std::function<void(const PopupPlace&)> place, uint32_t stepTime = 10)
        : timers_(timers), place_(std::move(place)), stepTime_(stepTime) {}

    void setSkinSize(int width, int height) {
        skinWidth_ = width;
        skinHeight_ = height;
    }
    bool hasSkin() const { return skinWidth_ > 0 && skinHeight_ > 0; }

    // False without a skin: there is no popup then.
    bool Popup(const ScreenRect& taskbar, int screenWidth, uint32_t appearMs, uint32_t stayMs, uint32_t hideMs);
    void OnTimer(uint32_t id);
    void StartHiding();

    NotifierState state() const { return state_; }
    TaskbarEdge edge() const { return edge_; }
    const PopupPlace& place() const { return current_; }
    SlideSteps appear() const { return appear_; }
    SlideSteps hide() const { return hide_; }

private:
    bool horizontal() const { return edge_ == TaskbarEdge::Top || edge_ == TaskbarEdge::Bottom; }
    int& animated() { return horizontal() ? current_.height : current_.width; }
    int full() const { return horizontal() ? skinHeight_ : skinWidth_; }
    // Grows (positive) or shrinks the animated dimension, moving the edge away from the taskbar.
    void resize(int delta);
    void StartPosition(const ScreenRect& taskbar);
    void FullSize(const ScreenRect& taskbar);

    INotifierTimers& timers_;
    std::function<void(const PopupPlace&)> place_;
    const uint32_t stepTime_;
    int skinWidth_ = 0, skinHeight_ = 0;
    NotifierState state_ = NotifierState::Hidden;
    TaskbarEdge edge_ = TaskbarEdge::Bottom;
    uint32_t stayMs_ = 0;
    SlideSteps appear_, hide_;
    PopupPlace current_;
};

}  // namespace vdagent
