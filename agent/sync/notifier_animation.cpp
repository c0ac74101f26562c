/*
 * Slides a popup out from the screen edge where the taskbar sits, holds it and slides it back, by
 * changing one dimension of current_ and passing the result to place_. Popup works out the edge
 * and the step sizes and arms the first timer; from there OnTimer leads from kAppear through kStay
 * to kHide. The skin size must be set before Popup, because it is the full size that the steps run
 * towards.
 */
#include "agent/sync/notifier_animation.h"

#include <algorithm>
#include <cstdlib>

namespace vdagent {

namespace {
constexpr int kEdgeSlack = 20;
bool near(int value, int target) { return std::abs(value - target) <= kEdgeSlack; }
}  // namespace

// A taskbar that spans the screen's width is at the top or bottom, anything else at a side. On a
// screen 1920 wide, {0, 1040, 1920, 1080} spans the width and its top is far from 0, so the answer
// is Bottom.
TaskbarEdge edgeOf(const ScreenRect& taskbar, int screenWidth) {
    if (near(taskbar.left, 0) && near(taskbar.right, screenWidth))
        return near(taskbar.top, 0) ? TaskbarEdge::Top : TaskbarEdge::Bottom;
    return near(taskbar.left, 0) ? TaskbarEdge::Left : TaskbarEdge::Right;
}

SlideSteps slideSteps(uint32_t milliseconds, uint32_t stepTime, int dimension) {
    const int whole = std::max(dimension, 1);
    if (stepTime == 0 || milliseconds <= stepTime) return {std::max<uint32_t>(stepTime, 1), whole};
    // There are never more steps than pixels, so the increment cannot fall to 0 and stall the
    // slide. With 1000 ms, a step time of 10 and 40 pixels, 100 steps are cut to 40, which gives
    // 25 ms and 1 pixel per step.
    const uint32_t steps = std::clamp<uint32_t>(milliseconds / stepTime, 1, uint32_t(whole));
    return {milliseconds / steps, whole / int(steps)};
}

void CNotifierAnimation::resize(int delta) {
    int& size = animated();
    size += delta;
    // At these two edges the origin moves back by what the size gains, so the side next to the
    // taskbar stays where it is.
    if (edge_ == TaskbarEdge::Right) current_.x -= delta;
    if (edge_ == TaskbarEdge::Bottom) current_.y -= delta;
}

void CNotifierAnimation::StartPosition(const ScreenRect& taskbar) {
    current_ = {0, 0, skinWidth_, skinHeight_};
    switch (edge_) {
    case TaskbarEdge::Left:
        current_.x = taskbar.right;
        current_.y = taskbar.bottom - skinHeight_ - 2;
        current_.width = 0;
        break;
    case TaskbarEdge::Top:
        current_.x = taskbar.right - skinWidth_ - 2;
        current_.y = taskbar.bottom;
        current_.height = 0;
        break;
    case TaskbarEdge::Right:
        current_.x = taskbar.left - 2;
        current_.y = taskbar.bottom - skinHeight_ - 2;
        current_.width = 0;
        break;
    case TaskbarEdge::Bottom:
        current_.x = taskbar.right - skinWidth_ - 2;
        current_.y = taskbar.top - 2;
        current_.height = 0;
        break;
    }
}

// Sets only the sliding axis; the other coordinate stays as StartPosition left it.
void CNotifierAnimation::FullSize(const ScreenRect& taskbar) {
    switch (edge_) {
    case TaskbarEdge::Left:
        current_.x = taskbar.right;
        current_.width = skinWidth_;
        break;
    case TaskbarEdge::Top:
        current_.y = taskbar.bottom;
        current_.height = skinHeight_;
        break;
    case TaskbarEdge::Right:
        current_.x = taskbar.left - skinWidth_;
        current_.width = skinWidth_;
        break;
    case TaskbarEdge::Bottom:
        current_.y = taskbar.top - skinHeight_;
        current_.height = skinHeight_;
        break;
    }
}

bool CNotifierAnimation::Popup(const ScreenRect& taskbar, int screenWidth, uint32_t appearMs, uint32_t stayMs,
                               uint32_t hideMs) {
    if (!hasSkin()) return false;
    stayMs_ = stayMs;
    edge_ = edgeOf(taskbar, screenWidth);
    appear_ = slideSteps(appearMs, stepTime_, full());
    hide_ = slideSteps(hideMs, stepTime_, full());
    switch (state_) {
    case NotifierState::Hidden:
        StartPosition(taskbar);
        place_(current_);
        timers_.setTimer(INotifierTimers::kAppear, appear_.delay);
        state_ = NotifierState::Appearing;
        break;
    case NotifierState::Appearing: break;  // the new text shows as it grows
    case NotifierState::Staying: timers_.setTimer(INotifierTimers::kStay, stayMs_); break;
    case NotifierState::Hiding:
        timers_.killTimer(INotifierTimers::kHide);
        timers_.setTimer(INotifierTimers::kStay, stayMs_);
        FullSize(taskbar);
        place_(current_);
        state_ = NotifierState::Staying;
        break;
    }
    return true;
}

void CNotifierAnimation::OnTimer(uint32_t id) {
    switch (id) {
    case INotifierTimers::kAppear: {
        state_ = NotifierState::Appearing;
        // The last step is cut to what is left, so the size lands exactly on full().
        resize(std::min(appear_.increment, full() - animated()));
        if (animated() >= full()) {
            timers_.killTimer(INotifierTimers::kAppear);
            state_ = NotifierState::Staying;
            timers_.setTimer(INotifierTimers::kStay, stayMs_);
        }
        place_(current_);
        break;
    }
    case INotifierTimers::kStay:
        // The timers repeat, so the stay is killed here to fire only once.
        timers_.killTimer(INotifierTimers::kStay);
        timers_.setTimer(INotifierTimers::kHide, hide_.delay);
        break;
    case INotifierTimers::kHide:
        state_ = NotifierState::Hiding;
        if (animated() > 0) resize(-std::min(hide_.increment, animated()));
        if (animated() <= 0) timers_.killTimer(INotifierTimers::kHide);
        // The last call passes a zero dimension, on which CTaskbarNotifier::Place hides the
        // window.
        place_(current_);
        break;
    default: break;
    }
}

// The slide back starts from whatever size has been reached; a popup that is hidden or already
// hiding is left alone.
void CNotifierAnimation::StartHiding() {
    if (state_ == NotifierState::Appearing) timers_.killTimer(INotifierTimers::kAppear);
    else if (state_ == NotifierState::Staying) timers_.killTimer(INotifierTimers::kStay);
    else return;
    timers_.setTimer(INotifierTimers::kHide, hide_.delay);
}

}  // namespace vdagent
