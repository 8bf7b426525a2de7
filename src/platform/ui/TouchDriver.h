#pragma once

#include "platform/ui/Geometry.h"

namespace ui {

class View;
class Window;

// Drives the interface as a user would, for tests: presses, moves and releases are sent as
// mouse events to the window's widget, so they take the same way as real input (hit testing,
// gesture recognisers, controls). A view that is hidden or covered therefore does not get them.
class TouchDriver {
public:
    // A tap at the centre of the view as it stands in its window. True when the press landed
    // on the view or one of its subviews.
    static bool tap(View& view);
    // A tap at a point in window coordinates.
    static void tapAt(Window& window, const Point& point);
    // Press at `from`, `steps` moves to `to`, release there; with a manual clock, `seconds`
    // pass evenly over the moves.
    static void drag(Window& window, const Point& from, const Point& to, int steps = 10, double seconds = 0.2);

    static void press(Window& window, const Point& point);
    static void moveTo(Window& window, const Point& point);
    static void release(Window& window, const Point& point);
};

} // namespace ui
