/*
 * Keeps the single process-wide time source. In real mode that is a monotonic elapsed timer plus
 * an offset; in manual mode it is a stored value. Switching modes carries the current reading
 * across, so now() does not jump, and then tells the main run loop. advance leaves the stepping to
 * RunLoop, which moves manualNow through the friend setter.
 */
#include "platform/foundation/Clock.h"

#include "platform/foundation/RunLoop.h"

#include <QElapsedTimer>

namespace platform {

namespace {

struct ClockState {
    QElapsedTimer elapsed;
    double realOffset = 0.0;
    bool manual = false;
    double manualNow = 0.0;

    ClockState() { elapsed.start(); }
    // Nanoseconds since start, converted to seconds and shifted by the offset.
    double realNow() const { return realOffset + double(elapsed.nsecsElapsed()) / 1e9; }
};

ClockState& state()
{
    static ClockState s;
    return s;
}

} // namespace

double Clock::now()
{
    ClockState& s = state();
    return s.manual ? s.manualNow : s.realNow();
}

bool Clock::isManual() { return state().manual; }

void Clock::setManual(bool manual)
{
    ClockState& s = state();
    if (s.manual == manual)
        return;
    if (manual) {
        s.manualNow = s.realNow();
    } else {
        // Real time carries on from wherever the hand-driven clock stood.
        s.realOffset = s.manualNow - double(s.elapsed.nsecsElapsed()) / 1e9;
    }
    s.manual = manual;
    RunLoop::main().clockModeChanged();
}

void Clock::advance(double seconds)
{
    // Ignored in real mode and for negative steps.
    if (!state().manual || seconds < 0)
        return;
    RunLoop::main().advanceTo(state().manualNow + seconds);
}

void Clock::setManualNow(double now) { state().manualNow = now; }

} // namespace platform
