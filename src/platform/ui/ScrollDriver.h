#pragma once

#include "platform/ui/Geometry.h"

namespace ui {

class ScrollView;

// Drives scroll views as a user would, for tests: drags go through TouchDriver (hit testing,
// gesture recognisers, run-loop modes) with the manual clock advanced between the moves, and
// the motion after a release is run out on the clock, frame by frame.
class ScrollDriver {
public:
    // Drags the finger by `movement` from the centre of the scroll view's visible area (a
    // finger moving up, negative y, scrolls the content towards its end) in `steps` moves over
    // `seconds`. With `fling` the finger lifts while moving at that pace, so the content
    // decelerates on; without it the finger rests a moment before lifting and nothing is left
    // to decelerate but a bounce back or page settling.
    static void drag(ScrollView& scrollView, const Point& movement, double seconds = 0.3, int steps = 10,
                     bool fling = true);
    // The same drag, the finger lifting `pause` seconds after its last move, where it stands
    // (a real finger lifts a few milliseconds after it last moved).
    static void dragAndLiftAfter(ScrollView& scrollView, const Point& movement, double seconds, int steps,
                                 double pause);
    // The same drag with the finger kept down at its end (the run loop stays in tracking mode).
    static void dragAndHold(ScrollView& scrollView, const Point& movement, double seconds = 0.3, int steps = 10);
    // Lifts a finger held by dragAndHold where it stands.
    static void lift(ScrollView& scrollView);
    // Advances the manual clock one frame at a time until the scroll view rests (no
    // deceleration or animation), for at most `limit` seconds; true when it rests.
    static bool settle(ScrollView& scrollView, double limit = 10.0);

private:
    static Point startPoint(ScrollView& scrollView);
};

} // namespace ui
