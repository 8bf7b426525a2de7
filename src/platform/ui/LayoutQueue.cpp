#include "platform/ui/LayoutQueue.h"

#include "platform/foundation/MainQueue.h"
#include "platform/ui/View.h"

#include <utility>

namespace ui {

namespace {
// A layout may resize other views, which then ask for layout too: they are laid out in the same
// pass, for a few rounds at most, so that a view that asks again every time cannot hold a frame
// back for ever.
constexpr int kRounds = 8;

struct Pending {
    std::vector<std::weak_ptr<View>> views;
    bool scheduled = false;
};

Pending& pending()
{
    static Pending p;
    return p;
}
} // namespace

void LayoutQueue::schedule(const std::shared_ptr<View>& view)
{
    Pending& p = pending();
    p.views.push_back(view);
    if (p.scheduled)
        return;
    p.scheduled = true;
    platform::MainQueue::async(&LayoutQueue::flush);
}

void LayoutQueue::flush()
{
    Pending& p = pending();
    for (int round = 0; round < kRounds && !p.views.empty(); ++round) {
        const auto views = std::exchange(p.views, {});
        for (const auto& weak : views) {
            if (auto view = weak.lock()) {
                view->m_layoutQueued = false;
                view->layoutIfNeeded();
            }
        }
    }
    // What still asks waits for the next turn.
    p.scheduled = !p.views.empty();
    if (p.scheduled)
        platform::MainQueue::async(&LayoutQueue::flush);
}

} // namespace ui
