#pragma once

namespace ui {

class ScrollView;

// What a scroll view tells its delegate; every call is optional.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;

    // The content offset changed (a drag, a deceleration, an animation or a direct set).
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    // `decelerate`: the content keeps moving after the release (a fling, a bounce back or a
    // page settling); scrollViewDidEndDecelerating follows when it rests.
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*decelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    // An animated setContentOffset (or scroll to a rect or row) came to its end.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

} // namespace ui
