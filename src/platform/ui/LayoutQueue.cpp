#include "platform/ui/LayoutQueue.h"

#include "platform/foundation/MainQueue.h"
#include "platform/ui/View.h"

namespace ui {

namespace {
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
    p.scheduled = false;
    const auto views = std::move(p.views);
    p.views.clear();
    for (const auto& weak : views) {
        if (auto view = weak.lock()) {
            view->m_layoutQueued = false;
            view->layoutIfNeeded();
        }
    }
}

} // namespace ui
