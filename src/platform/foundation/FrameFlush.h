#pragma once

#include <functional>

namespace platform {

// Work that waits for a frame to reach the screen: every view of the window painted and the
// window's pixels flushed, not merely the window's own paint event begun.
class FrameFlush {
public:
    // Runs `block` once, right after the next frame of any window has been flushed.
    static void afterNext(std::function<void()> block);
    // Called by the window as a frame is drawn: what waits until now belongs to this frame;
    // what asks later waits for the one after.
    static void frameBegins();
    // Called by the window once a frame has been flushed: runs what belongs to it.
    static void flushed();
    // Drops what waits (tests start from nothing).
    static void reset();
};

} // namespace platform
