/*
 * Posts blocks to the main event loop, or runs them later from a one-shot run-loop timer; an empty
 * block is accepted and skipped.
 */
#include "platform/foundation/MainQueue.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

#include <QMetaObject>

namespace platform {

void MainQueue::async(std::function<void()> block)
{
    async(&RunLoop::main(), std::move(block));
}

void MainQueue::async(QObject* context, std::function<void()> block)
{
    QMetaObject::invokeMethod(context, [b = std::move(block)] { if (b) b(); }, Qt::QueuedConnection);
}

void MainQueue::asyncAfter(double seconds, std::function<void()> block)
{
    // Common mode lets the timer fire whatever mode the run loop is in.
    Timer::scheduledTimer(seconds, false, [b = std::move(block)](Timer&) { if (b) b(); },
                          RunLoopMode::Common);
}

} // namespace platform
