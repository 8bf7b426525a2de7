#pragma once

#include "platform/foundation/RunLoopMode.h"

#include <functional>
#include <memory>

namespace platform {
class RunLoop;
class Timer;
}

namespace ui {

// A tick source in step with the display: 60 frames a second, calling its block every
// `frameInterval` frames once added to a run loop. It runs on the run loop's clock, so a
// manual clock drives it. The run loop keeps it (and what its block holds) until invalidate().
class DisplayLink : public std::enable_shared_from_this<DisplayLink> {
public:
    using Block = std::function<void(DisplayLink&)>;
    static constexpr double kFrameDuration = 1.0 / 60;

    static std::shared_ptr<DisplayLink> create(Block block);
    ~DisplayLink();

    int frameInterval() const { return m_frameInterval; }
    // At least 1; 60 means once a second.
    void setFrameInterval(int interval);
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);

    void addToRunLoop(platform::RunLoop& runLoop, platform::RunLoopMode mode);
    // Stops the ticks for good and releases the block.
    void invalidate();
    bool isValid() const { return m_valid; }

    // Links ticking at every frame now (something on screen is moving: a scroll coasting or
    // animating, a page flicked); work that may hold the main thread waits while any runs.
    static int everyFrameCount();

    // Clock time of the last tick, and the time between ticks.
    double timestamp() const { return m_timestamp; }
    double duration() const { return kFrameDuration * m_frameInterval; }

private:
    explicit DisplayLink(Block block);
    void schedule();
    void tick();
    void setCounted(bool counted);

    Block m_block;
    int m_frameInterval = 1;
    bool m_paused = false;
    bool m_valid = true;
    bool m_added = false;
    platform::RunLoop* m_runLoop = nullptr;
    platform::RunLoopMode m_mode = platform::RunLoopMode::Default;
    double m_timestamp = 0;
    bool m_counted = false;
    std::shared_ptr<platform::Timer> m_timer;
};

} // namespace ui
