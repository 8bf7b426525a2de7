#pragma once

#include "platform/foundation/RunLoopMode.h"

#include <functional>
#include <memory>

namespace platform {

// A timer on the main run loop's clock. A scheduled timer is kept by the run loop until it is
// invalidated (a one-shot timer invalidates itself after firing).
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Block = std::function<void(Timer&)>;

    // Made and added to the main run loop in `mode`, first firing `interval` seconds from now.
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Block block,
                                                 RunLoopMode mode = RunLoopMode::Default);
    // Made but not scheduled; RunLoop::addTimer schedules it.
    static std::shared_ptr<Timer> timer(double interval, bool repeats, Block block);

    double fireDate() const { return m_fireDate; }
    void setFireDate(double date);
    double timeInterval() const { return m_interval; }
    bool repeats() const { return m_repeats; }
    bool isValid() const { return m_valid; }

    // Fires now, outside of its schedule; a one-shot timer is then invalidated.
    void fire();
    void invalidate();

private:
    friend class RunLoop;
    Timer(double interval, bool repeats, Block block);
    void fireScheduled();

    double m_interval;
    bool m_repeats;
    Block m_block;
    double m_fireDate = 0.0;
    bool m_valid = true;
};

} // namespace platform
