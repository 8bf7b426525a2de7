#pragma once

#include "platform/ui/ScrollMotion.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <vector>

namespace kit {
class AutoRefreshFooter;
class RefreshHeader;
}

namespace ui {

class DisplayLink;
class PanGestureRecognizer;
class ScrollIndicatorView;
class ScrollPanGestureRecognizer;
class ScrollViewDelegate;
class ScrollViewObserver;

// A view that shows a part of a larger content and moves it under the finger. The content
// offset is the bounds origin, so the subviews move with it. A drag follows the finger (the
// run loop is in tracking mode meanwhile), rubber-bands past the edges when bouncing, and after
// the release decelerates on the run loop's clock; with paging it settles on the nearest page
// (a release faster than kPagingFlickSpeed goes on to the next page that way), never more than
// one page from where the drag began. A touch stops a moving content. The desktop wheel
// scrolls it too.
class ScrollView : public View {
public:
    static constexpr double kPagingFlickSpeed = ScrollMotion::kPagingFlickSpeed;
    static constexpr double kAnimationDuration = 0.3;

    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;
    static std::shared_ptr<ScrollView> create(const Rect& frame = {});

    Size contentSize() const { return m_contentSize; }
    void setContentSize(const Size& size);
    Point contentOffset() const { return bounds().origin; }
    // Animated: moves there on the clock and ends with scrollViewDidEndScrollingAnimation.
    void setContentOffset(const Point& offset, bool animated = false);
    EdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(const EdgeInsets& inset);
    // Scrolls the least that shows `rect` (content coordinates).
    void scrollRectToVisible(const Rect& rect, bool animated);

    // The range of the content offset, from the content size and inset.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    // Whether a drag moves the content along that axis (the content exceeds the view, or the
    // view bounces always along it).
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool always) { m_alwaysBounceVertical = always; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool always) { m_alwaysBounceHorizontal = always; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontalIndicator = shows; }
    bool showsVerticalScrollIndicator() const { return m_showsVerticalIndicator; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVerticalIndicator = shows; }
    // Kept for the screens that set it; this window has no status bar to tap.
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool scrolls) { m_scrollsToTop = scrolls; }

    // A finger is down on the content (from touch-down to lift-off).
    bool isTracking() const { return m_tracking; }
    // The content follows a moving finger.
    bool isDragging() const { return m_dragging; }
    // The content moves on after a release (fling, bounce back or page settling).
    bool isDecelerating() const { return m_motion == Motion::Decelerating; }
    // An animated setContentOffset is under way.
    bool isScrollAnimating() const { return m_motion == Motion::Animating; }

    std::shared_ptr<ScrollViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { m_delegate = std::move(delegate); }

    void addScrollObserver(std::weak_ptr<ScrollViewObserver> observer);
    void removeScrollObserver(const ScrollViewObserver* observer);

    // The pull-to-refresh header and the auto-loading footer (owned here, as subviews).
    std::shared_ptr<kit::RefreshHeader> header() const { return m_header; }
    void setHeader(std::shared_ptr<kit::RefreshHeader> header);
    std::shared_ptr<kit::AutoRefreshFooter> footer() const { return m_footer; }
    void setFooter(std::shared_ptr<kit::AutoRefreshFooter> footer);

    PanGestureRecognizer* panGestureRecognizer() const;
    // The indicator bars, while shown (null otherwise).
    ScrollIndicatorView* scrollIndicators() const;

    void layoutSubviews() override;
    bool scrollWheel(const Point& delta) override;
    void didMoveToSuperview() override;
    void willRemoveSubview(View* subview) override;

protected:
    // The offset moved: subclasses place what depends on it (before observers and delegate).
    virtual void contentOffsetDidChange() {}
    // The last touch-down stopped a moving content (such a touch selects nothing).
    bool touchStoppedScrolling() const { return m_touchStoppedScrolling; }

private:
    friend class ScrollPanGestureRecognizer;
    enum class Motion { None, Decelerating, Animating };

    bool contentExceedsWidth() const;
    bool contentExceedsHeight() const;
    void handlePan(PanGestureRecognizer& pan);
    void touchDown();
    void touchUp();
    void endDragging(const Point& velocity);
    Point draggedOffset(const Point& translation) const;
    Point pagingTarget(const Point& velocity) const;
    // Settles what is left out of range (or between pages) after a touch without a drag.
    void settle(const Point& velocity);
    void startMotion(Motion motion);
    void stopMotion();
    void tick();
    void finishMotion();
    // Brings an offset left past the end of shrunk content back to the end, when at rest.
    void keepOffsetInRange();
    // Moves the offset and tells everyone.
    void applyOffset(const Point& offset);
    void updateIndicators();

    Size m_contentSize;
    EdgeInsets m_contentInset;
    bool m_scrollEnabled = true;
    bool m_pagingEnabled = false;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    bool m_showsHorizontalIndicator = true;
    bool m_showsVerticalIndicator = true;
    bool m_scrollsToTop = true;

    bool m_tracking = false;
    bool m_dragging = false;
    bool m_touchStoppedScrolling = false;
    Point m_dragStartOffset;
    Motion m_motion = Motion::None;
    std::optional<ScrollMotion> m_motionX;
    std::optional<ScrollMotion> m_motionY;
    Point m_animationFrom;
    Point m_animationTo;
    double m_animationStart = 0;
    double m_lastFrame = 0;
    std::shared_ptr<DisplayLink> m_displayLink;

    std::shared_ptr<ScrollPanGestureRecognizer> m_pan;
    std::shared_ptr<ScrollIndicatorView> m_indicators;
    std::weak_ptr<ScrollViewDelegate> m_delegate;
    std::vector<std::weak_ptr<ScrollViewObserver>> m_observers;
    std::shared_ptr<kit::RefreshHeader> m_header;
    std::shared_ptr<kit::AutoRefreshFooter> m_footer;
};

} // namespace ui
