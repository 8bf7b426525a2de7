#pragma once

#include "platform/foundation/RunLoopMode.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace platform {

class Timer;

// The main thread's run loop: it keeps the scheduled timers, knows its current mode and fires
// what falls due on the clock. Real time drives it through a Qt timer; a manual clock drives
// it through Clock::advance.
class RunLoop : public QObject {
    Q_OBJECT
public:
    static RunLoop& main();

    void addTimer(const std::shared_ptr<Timer>& timer, RunLoopMode mode);

    RunLoopMode currentMode() const { return m_mode; }
    // Tracking while a touch or drag is followed; back to Default fires what waited.
    void setCurrentMode(RunLoopMode mode);

    // Runs `block` now when the loop is in its default mode, otherwise as soon as it returns
    // to it (network replies wait while a drag is tracked).
    void performInDefaultMode(std::function<void()> block);

    // Fires every timer due now that the current mode admits.
    void runDueTimers();

    // Number of valid scheduled timers (tests check that nothing keeps ticking).
    int scheduledTimerCount() const;

private:
    friend class Clock;
    friend class Timer;
    RunLoop();
    void timersChanged();
    void clockModeChanged();
    void advanceTo(double target);
    bool admits(RunLoopMode timerMode) const;
    std::shared_ptr<Timer> nextDue(double limit) const;
    void scheduleDriver();
    void prune();

    struct Entry {
        std::shared_ptr<Timer> timer;
        RunLoopMode mode;
    };
    std::vector<Entry> m_timers;
    RunLoopMode m_mode = RunLoopMode::Default;
    std::vector<std::function<void()>> m_waitingForDefault;
    QTimer* m_driver = nullptr;
    bool m_firing = false;
};

} // namespace platform
