/*
 * Sends synthetic left-button mouse events to a window's host widget, so tests go through the same
 * handling as real input. A tap is a press and a release at one point, and a drag adds
 * interpolated moves between them.
 */
#include "platform/ui/TouchDriver.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/InteractionBlock.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewWidget.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace ui {

namespace {

void send(Window& window, QEvent::Type type, const Point& point, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QWidget* widget = window.hostWidget();
    if (!widget)
        return;
    const QPointF local = point.toQPointF();
    // Events sent this way are not spontaneous, so the dispatcher stamps them with the clock.
    QMouseEvent event(type, local, local, widget->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

void TouchDriver::press(Window& window, const Point& point)
{
    send(window, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
}

void TouchDriver::moveTo(Window& window, const Point& point)
{
    // No button changes, but the left one is held, which is what makes a move drag the touch.
    send(window, QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton);
}

void TouchDriver::release(Window& window, const Point& point)
{
    send(window, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
}

void TouchDriver::tapAt(Window& window, const Point& point)
{
    // The tap may close the window, so it is kept alive until both events are done.
    const auto keep = window.weak_from_this().lock();
    press(window, point);
    release(window, point);
}

bool TouchDriver::tap(View& view)
{
    Window* window = view.window();
    if (!window)
        return false;
    const auto keepWindow = window->weak_from_this().lock();
    window->layoutIfNeeded();
    const Rect b = view.bounds();
    const Point point = view.convertPointToView(b.center(), nullptr);
    View* hit = window->hitTest(point);
    // Worked out before the tap, which may move or remove the view; under an interaction block the
    // events are still sent, but the result is false.
    const bool reaches = hit && hit->isDescendantOfView(&view) && !InteractionBlock::isIgnoringInteraction();
    tapAt(*window, point);
    return reaches;
}

void TouchDriver::drag(Window& window, const Point& from, const Point& to, int steps, double seconds)
{
    const auto keep = window.weak_from_this().lock();
    // Example: 2 steps from (0,0) to (10,0) move to (5,0) and (10,0), and with a manual clock half
    // of `seconds` passes before each move.
    steps = std::max(1, steps);
    press(window, from);
    for (int i = 1; i <= steps; ++i) {
        if (platform::Clock::isManual())
            platform::Clock::advance(seconds / steps);
        const double t = double(i) / steps;
        moveTo(window, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    release(window, to);
}

} // namespace ui
