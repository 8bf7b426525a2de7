/*
 * Measures main-thread stalls: a background thread posts one queued call at a time to the
 * application object. When that call runs, it measures how late it is on the shared clock and
 * raises longestUs.
 */
#include "StallWatch.h"

#include <QCoreApplication>

namespace bench {

StallWatch::StallWatch()
{
    m_state->clock.start();
    start();
}

StallWatch::~StallWatch() { stop(); }

void StallWatch::stop()
{
    // The wait loop in run also checks this flag, so stop returns even when the main thread is the
    // caller and cannot run the pending call.
    m_stopping = true;
    wait();
}

void StallWatch::run()
{
    while (!m_stopping) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        const qint64 posted = m_state->clock.nsecsElapsed();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state = m_state, done, posted] {
                const qint64 late = (state->clock.nsecsElapsed() - posted) / 1000;
                qint64 seen = state->longestUs.load();
                // compare_exchange_weak reloads seen when it fails, so the loop retries only while
                // this lateness is still the larger value.
                while (late > seen && !state->longestUs.compare_exchange_weak(seen, late)) {
                }
                *done = true;
            },
            Qt::QueuedConnection);
        // The next call goes once this one has run: a stall is one long wait, not many.
        while (!*done && !m_stopping)
            QThread::usleep(500);
        QThread::msleep(2);
    }
}

} // namespace bench
