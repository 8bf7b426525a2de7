#include "platform/foundation/FrameFlush.h"

#include <utility>
#include <vector>

namespace platform {

namespace {
std::vector<std::function<void()>>& waiting()
{
    static std::vector<std::function<void()>> blocks;
    return blocks;
}

// The blocks of the frame being drawn.
std::vector<std::function<void()>>& inFrame()
{
    static std::vector<std::function<void()>> blocks;
    return blocks;
}
} // namespace

void FrameFlush::afterNext(std::function<void()> block) { waiting().push_back(std::move(block)); }

void FrameFlush::frameBegins()
{
    auto& frame = inFrame();
    for (auto& block : std::exchange(waiting(), {}))
        frame.push_back(std::move(block));
}

void FrameFlush::flushed()
{
    // Blocks may wait for the frame after this one.
    const auto blocks = std::exchange(inFrame(), {});
    for (const auto& block : blocks)
        block();
}

void FrameFlush::reset()
{
    waiting().clear();
    inFrame().clear();
}

} // namespace platform
