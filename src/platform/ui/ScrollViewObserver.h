#pragma once

namespace ui {

class ScrollView;

// Helpers attached to a scroll view (the refresh header and footer) follow it through this,
// alongside its one delegate. Observers are held weakly.
class ScrollViewObserver {
public:
    virtual ~ScrollViewObserver() = default;

    virtual void scrollViewContentOffsetDidChange(ScrollView&) {}
    virtual void scrollViewContentSizeDidChange(ScrollView&) {}
    virtual void scrollViewDraggingDidBegin(ScrollView&) {}
    // Told after the release, before the delegate hears of it: a change of the content inset
    // made here is what the content settles against.
    virtual void scrollViewDraggingDidEnd(ScrollView&) {}
    // The scroll view laid out its subviews (its size may have changed).
    virtual void scrollViewDidLayout(ScrollView&) {}
};

} // namespace ui
