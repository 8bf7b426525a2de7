#pragma once

namespace platform {

// The one clock of the main run loop. In the app it follows real time; a test switches it to
// manual and moves it by hand, which fires timers, display links, animations and delayed
// blocks in time order without waiting.
class Clock {
public:
    // Seconds since an arbitrary reference point.
    static double now();

    static bool isManual();
    static void setManual(bool manual);

    // Manual mode only: moves time forward by `seconds`, stepping through every timer that
    // falls due on the way.
    static void advance(double seconds);

    // A date far beyond any run (used for paused timers).
    static constexpr double distantFuture = 63113904000.0;

private:
    friend class RunLoop;
    static void setManualNow(double now);
};

} // namespace platform
