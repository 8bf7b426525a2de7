#include "platform/foundation/Timer.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// The platform treats intervals below a tenth of a millisecond as that.
constexpr double kMinimumInterval = 0.0001;
} // namespace

Timer::Timer(double interval, bool repeats, Block block)
    : m_interval(std::max(interval, kMinimumInterval))
    , m_repeats(repeats)
    , m_block(std::move(block))
{
}

std::shared_ptr<Timer> Timer::timer(double interval, bool repeats, Block block)
{
    std::shared_ptr<Timer> t(new Timer(interval, repeats, std::move(block)));
    t->m_fireDate = Clock::now() + t->m_interval;
    return t;
}

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Block block, RunLoopMode mode)
{
    auto t = timer(interval, repeats, std::move(block));
    RunLoop::main().addTimer(t, mode);
    return t;
}

void Timer::setFireDate(double date)
{
    if (!m_valid)
        return;
    m_fireDate = date;
    RunLoop::main().timersChanged();
}

void Timer::fire()
{
    if (!m_valid)
        return;
    auto keep = shared_from_this();
    if (m_block)
        m_block(*this);
    if (!m_repeats)
        invalidate();
}

void Timer::invalidate()
{
    if (!m_valid)
        return;
    m_valid = false;
    // Dropping the block releases whatever it holds, as an invalidated timer releases its target.
    Block dropped = std::move(m_block);
    m_block = nullptr;
    RunLoop::main().timersChanged();
}

void Timer::fireScheduled()
{
    if (!m_valid)
        return;
    auto keep = shared_from_this();
    if (m_repeats) {
        // Reschedule from the planned date, not the actual one; skip dates already missed.
        double next = m_fireDate + m_interval;
        const double now = Clock::now();
        if (next <= now && !Clock::isManual())
            next = now + m_interval - std::fmod(now - m_fireDate, m_interval);
        m_fireDate = next;
    }
    if (m_block) {
        Block block = m_block;
        block(*this);
    }
    if (!m_repeats)
        invalidate();
}

} // namespace platform
