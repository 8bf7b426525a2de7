/*
 * Runs timers against the time given by Clock, filtered by the loop's current mode: only timers
 * whose mode is Common or matches the current mode are due or used to arm the driver. The driver
 * is a single-shot QTimer that is rearmed for the earliest admitted date after each change; its
 * timeout fires the due timers. With a manual clock the driver stays off and advanceTo moves time
 * instead. Blocks asked for the default mode wait until the loop returns to it.
 */
#include "platform/foundation/RunLoop.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

RunLoop& RunLoop::main()
{
    // Allocated once and never deleted, so the reference stays valid for the rest of the process.
    static RunLoop* loop = new RunLoop();
    return *loop;
}

RunLoop::RunLoop() = default;

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer, RunLoopMode mode)
{
    if (!timer || !timer->isValid())
        return;
    for (Entry& e : m_timers) {
        if (e.timer == timer) {
            // Added again in another mode: it now fires in both.
            if (e.mode != mode)
                e.mode = RunLoopMode::Common;
            timersChanged();
            return;
        }
    }
    m_timers.push_back({timer, mode});
    timersChanged();
}

void RunLoop::setCurrentMode(RunLoopMode mode)
{
    // Common is a timer mode that admits every mode, not a mode the loop can be in, so it is
    // ignored here.
    if (mode == RunLoopMode::Common || mode == m_mode)
        return;
    m_mode = mode;
    if (m_mode == RunLoopMode::Default) {
        // The list is moved out first, so it is empty while the blocks run; the mode is already
        // Default, so any block they queue runs at once.
        auto waiting = std::move(m_waitingForDefault);
        m_waitingForDefault.clear();
        for (auto& block : waiting) {
            if (block)
                block();
        }
        // Timers held back while another mode was current may be overdue and fire now.
        runDueTimers();
    }
    scheduleDriver();
}

void RunLoop::performInDefaultMode(std::function<void()> block)
{
    if (m_mode == RunLoopMode::Default)
        block();
    else
        m_waitingForDefault.push_back(std::move(block));
}

bool RunLoop::admits(RunLoopMode timerMode) const
{
    return timerMode == RunLoopMode::Common || timerMode == m_mode;
}

std::shared_ptr<Timer> RunLoop::nextDue(double limit) const
{
    std::shared_ptr<Timer> best;
    for (const Entry& e : m_timers) {
        if (!e.timer->isValid() || !admits(e.mode) || e.timer->fireDate() > limit)
            continue;
        if (!best || e.timer->fireDate() < best->fireDate())
            best = e.timer;
    }
    return best;
}

void RunLoop::runDueTimers()
{
    if (m_firing)
        return;
    m_firing = true;
    const double now = Clock::now();
    // A timer rescheduled into the past fires once per pass, not in a tight loop.
    std::vector<Timer*> fired;
    while (auto t = nextDue(now)) {
        // A timer that comes up a second time ends the pass, such as a repeating one whose next
        // date is still in the past; scheduleDriver then arms with no delay, so it runs on a later
        // turn.
        if (std::find(fired.begin(), fired.end(), t.get()) != fired.end())
            break;
        fired.push_back(t.get());
        t->fireScheduled();
    }
    m_firing = false;
    prune();
    scheduleDriver();
}

void RunLoop::advanceTo(double target)
{
    m_firing = true;
    // Step through every due date in order, so each timer sees the clock at its own date.
    while (auto t = nextDue(target)) {
        // The clock only moves forward: starting from 0, with timers due at 1 and 3 and a target
        // of 5, it is set to 1, then 3, then 5.
        Clock::setManualNow(std::max(Clock::now(), t->fireDate()));
        t->fireScheduled();
    }
    Clock::setManualNow(std::max(Clock::now(), target));
    m_firing = false;
    prune();
}

int RunLoop::scheduledTimerCount() const
{
    return int(std::count_if(m_timers.begin(), m_timers.end(),
                             [](const Entry& e) { return e.timer->isValid(); }));
}

void RunLoop::timersChanged()
{
    // Entries are removed only outside a pass; runDueTimers and advanceTo prune when they finish.
    if (!m_firing)
        prune();
    scheduleDriver();
}

void RunLoop::clockModeChanged() { scheduleDriver(); }

void RunLoop::prune()
{
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                  [](const Entry& e) { return !e.timer->isValid(); }),
                   m_timers.end());
}

void RunLoop::scheduleDriver()
{
    if (!m_driver) {
        m_driver = new QTimer(this);
        m_driver->setSingleShot(true);
        m_driver->setTimerType(Qt::PreciseTimer);
        connect(m_driver, &QTimer::timeout, this, &RunLoop::runDueTimers);
    }
    // During a pass, the pass rearms the driver itself when it ends; a manual clock leaves all
    // timing to advanceTo.
    if (Clock::isManual() || m_firing) {
        if (Clock::isManual())
            m_driver->stop();
        return;
    }
    double earliest = std::numeric_limits<double>::infinity();
    for (const Entry& e : m_timers) {
        if (e.timer->isValid() && admits(e.mode))
            earliest = std::min(earliest, e.timer->fireDate());
    }
    if (!std::isfinite(earliest) || earliest >= Clock::distantFuture) {
        m_driver->stop();
        return;
    }
    const double delayMs = std::max(0.0, (earliest - Clock::now()) * 1000.0);
    // The delay is capped at one day so it fits an int of milliseconds. A positive delay gets one
    // extra millisecond because the int conversion truncates: a 2.4 ms wait becomes 3 ms, so the
    // timer is already due when the driver fires.
    m_driver->start(int(std::min(delayMs, 24.0 * 3600 * 1000)) + (delayMs > 0 ? 1 : 0));
}

} // namespace platform
