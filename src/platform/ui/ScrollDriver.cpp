/*
 * Simulates finger drags on a scroll view through TouchDriver. The finger presses at the centre of
 * the visible area, makes evenly spaced moves, then releases. When the clock is manual, it
 * advances by an equal share of the duration before each move, so the pan sees the intended pace.
 * dragAndHold stores where the finger ends so that lift can release it there. settle runs the
 * clock out one display frame at a time.
 */
#include "platform/ui/ScrollDriver.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {
// Where the held finger of dragAndHold stands, in window coordinates.
Point& heldPoint()
{
    static Point point;
    return point;
}
} // namespace

Point ScrollDriver::startPoint(ScrollView& scrollView)
{
    if (Window* window = scrollView.window())
        window->layoutIfNeeded();
    // Layout runs first so that the centre is taken from the view's current frame. A null target
    // view converts to window coordinates, which is where the press and moves are sent.
    return scrollView.convertPointToView(scrollView.bounds().center(), nullptr);
}

void ScrollDriver::dragAndHold(ScrollView& scrollView, const Point& movement, double seconds, int steps)
{
    Window* window = scrollView.window();
    if (!window)
        return;
    // Holds the window alive until the drag returns, even if touch handling drops its other
    // owners.
    const auto keep = window->weak_from_this().lock();
    // Zero or negative steps still make one move, straight to the end point.
    steps = std::max(1, steps);
    const Point from = startPoint(scrollView);
    TouchDriver::press(*window, from);
    for (int i = 1; i <= steps; ++i) {
        if (platform::Clock::isManual())
            platform::Clock::advance(seconds / steps);
        // For example, with 10 steps and a movement of y = -200, the third move goes to from.y -
        // 60.
        const double t = double(i) / steps;
        TouchDriver::moveTo(*window, {from.x + movement.x * t, from.y + movement.y * t});
    }
    heldPoint() = from + movement;
}

void ScrollDriver::lift(ScrollView& scrollView)
{
    if (Window* window = scrollView.window())
        TouchDriver::release(*window, heldPoint());
}

void ScrollDriver::drag(ScrollView& scrollView, const Point& movement, double seconds, int steps, bool fling)
{
    Window* window = scrollView.window();
    if (!window)
        return;
    const auto keep = window->weak_from_this().lock();
    dragAndHold(scrollView, movement, seconds, steps);
    // A finger that rests before lifting leaves no speed behind.
    if (!fling && platform::Clock::isManual())
        platform::Clock::advance(0.1);
    lift(scrollView);
}

void ScrollDriver::dragAndLiftAfter(ScrollView& scrollView, const Point& movement, double seconds, int steps,
                                    double pause)
{
    Window* window = scrollView.window();
    if (!window)
        return;
    const auto keep = window->weak_from_this().lock();
    dragAndHold(scrollView, movement, seconds, steps);
    if (platform::Clock::isManual())
        platform::Clock::advance(pause);
    lift(scrollView);
}

bool ScrollDriver::settle(ScrollView& scrollView, double limit)
{
    // The state is checked before each frame, so a view already at rest returns true without the
    // clock moving. The check after the loop covers the last frame advanced.
    for (double waited = 0; waited < limit; waited += DisplayLink::kFrameDuration) {
        if (!scrollView.isDecelerating() && !scrollView.isScrollAnimating())
            return true;
        platform::Clock::advance(DisplayLink::kFrameDuration);
    }
    return !scrollView.isDecelerating() && !scrollView.isScrollAnimating();
}

} // namespace ui
