/*
 * Pauses and resumes a timer by moving its fire date: the distant future holds it off without
 * invalidating it, and now, or now plus an interval, lets it fire again. Each shared-pointer
 * overload skips a null pointer and forwards to the reference overload, which skips an invalid
 * timer.
 */
#include "util/TimerAddition.h"

#include "platform/foundation/Clock.h"

using platform::Clock;
using platform::Timer;

void pauseTimer(Timer& timer)
{
    if (timer.isValid())
        timer.setFireDate(Clock::distantFuture);
}

void pauseTimer(const std::shared_ptr<Timer>& timer)
{
    if (timer)
        pauseTimer(*timer);
}

void resumeTimer(Timer& timer)
{
    if (timer.isValid())
        timer.setFireDate(Clock::now());
}

void resumeTimer(const std::shared_ptr<Timer>& timer)
{
    if (timer)
        resumeTimer(*timer);
}

void resumeTimerAfterTimeInterval(Timer& timer, double interval)
{
    if (timer.isValid())
        timer.setFireDate(Clock::now() + interval);
}

void resumeTimerAfterTimeInterval(const std::shared_ptr<Timer>& timer, double interval)
{
    if (timer)
        resumeTimerAfterTimeInterval(*timer, interval);
}

void stopTimer(Timer& timer)
{
    if (timer.isValid())
        timer.invalidate();
}

void stopTimer(const std::shared_ptr<Timer>& timer)
{
    if (timer)
        stopTimer(*timer);
}
