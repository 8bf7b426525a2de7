/*
 * Calls a block from a repeating run-loop timer whose period is the frame duration times the frame
 * interval. Every change to pausing, the interval or the run loop goes through schedule(), which
 * discards the old timer and builds a new one. The timer's closure owns the link, and invalidate()
 * breaks that cycle. A file-wide counter tracks how many links tick at every frame.
 */
#include "platform/ui/DisplayLink.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

#include <algorithm>

namespace ui {

namespace {
int g_everyFrame = 0;
} // namespace

int DisplayLink::everyFrameCount() { return g_everyFrame; }

void DisplayLink::setCounted(bool counted)
{
    // The guard keeps g_everyFrame balanced: each link adds at most one to it and only removes
    // what it added.
    if (counted == m_counted)
        return;
    m_counted = counted;
    g_everyFrame += counted ? 1 : -1;
}

DisplayLink::DisplayLink(Block block)
    : m_block(std::move(block))
{
}

DisplayLink::~DisplayLink()
{
    setCounted(false);
    if (m_timer)
        m_timer->invalidate();
}

std::shared_ptr<DisplayLink> DisplayLink::create(Block block)
{
    // Uses plain new because the constructor is private, and std::make_shared cannot reach it.
    return std::shared_ptr<DisplayLink>(new DisplayLink(std::move(block)));
}

void DisplayLink::setFrameInterval(int interval)
{
    // Zero or negative intervals become 1. An interval of 2 gives a period of 1/30 second.
    interval = std::max(1, interval);
    if (interval == m_frameInterval)
        return;
    m_frameInterval = interval;
    schedule();
}

void DisplayLink::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    schedule();
}

void DisplayLink::addToRunLoop(platform::RunLoop& runLoop, platform::RunLoopMode mode)
{
    // After invalidate(), adding is ignored. A second add replaces the run loop, and a different
    // mode widens the mode to Common.
    if (!m_valid)
        return;
    // Added again in another mode: it ticks in both.
    if (m_added && m_mode != mode)
        mode = platform::RunLoopMode::Common;
    m_added = true;
    m_runLoop = &runLoop;
    m_mode = mode;
    schedule();
}

void DisplayLink::schedule()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    // The link is counted only when it will really tick at every frame: it is valid, added, not
    // paused and has an interval of 1.
    setCounted(m_valid && m_added && !m_paused && m_frameInterval == 1);
    if (!m_valid || !m_added || m_paused)
        return;
    // The timer holds the link, as the run loop retains what is added to it.
    auto self = shared_from_this();
    m_timer = platform::Timer::timer(duration(), true, [self](platform::Timer&) { self->tick(); });
    m_runLoop->addTimer(m_timer, m_mode);
}

void DisplayLink::tick()
{
    if (!m_valid || !m_block)
        return;
    m_timestamp = platform::Clock::now();
    // A copy, so the block may invalidate the link (and release itself) while it runs.
    const Block block = m_block;
    const auto keep = shared_from_this();
    block(*this);
}

void DisplayLink::invalidate()
{
    if (!m_valid)
        return;
    // Clearing validity and the count first means a tick or schedule reached during teardown does
    // nothing. The block's captures are released when dropped goes out of scope.
    m_valid = false;
    setCounted(false);
    Block dropped = std::move(m_block);
    m_block = nullptr;
    if (m_timer) {
        auto timer = std::move(m_timer);
        m_timer.reset();
        timer->invalidate();
    }
}

} // namespace ui
