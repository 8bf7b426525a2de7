#pragma once

#include <functional>

class QObject;

namespace platform {

// Blocks for the main thread: `async` runs at the event loop's next turn; `asyncAfter` runs
// after a delay on the run loop's clock (in every mode).
class MainQueue {
public:
    static void async(std::function<void()> block);
    // With a context: the block is dropped when the context object is destroyed first.
    static void async(QObject* context, std::function<void()> block);
    static void asyncAfter(double seconds, std::function<void()> block);
};

} // namespace platform
