/*
 * Scrolls by moving the view's bounds origin, the content offset. There are three sources: drags
 * from the pan recogniser, per-axis ScrollMotion pairs run on a display link after release, and a
 * timed ease-in-out animation towards a requested offset. m_motion records which clock-driven
 * motion is under way and m_dragging whether a finger drags. Together they decide how offset
 * changes, content changes and wheel events combine. Every offset change goes through applyOffset,
 * which updates the indicator overlay, then tells the weakly held observers (over a copy of the
 * list), then the delegate. The refresh header and footer are kept as subviews and forgotten when
 * removed.
 */
#include "platform/ui/ScrollView.h"

#include "platform/kit/AutoRefreshFooter.h"
#include "platform/kit/RefreshHeader.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/ScrollIndicatorView.h"
#include "platform/ui/ScrollPanGestureRecognizer.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ScrollViewObserver.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// This is a quadratic ease: t = 0.25 gives 0.125 and t = 0.75 gives 0.875, symmetric about the
// midpoint.
double easeInOut(double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }

// Points within a millionth on each axis count as equal, so rounding does not start motions or
// callbacks.
bool near(const Point& a, const Point& b) { return std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6; }

} // namespace

ScrollView::ScrollView()
    : ScrollView(Rect())
{
}

ScrollView::ScrollView(const Rect& frame)
    : View(frame)
    , m_pan(std::make_shared<ScrollPanGestureRecognizer>(*this))
{
    // Clipping hides content scrolled outside the bounds.
    setClipsToBounds(true);
    addGestureRecognizer(m_pan);
}

ScrollView::~ScrollView()
{
    // The recogniser is shared and may outlive this view; detaching stops it from calling
    // handlePan, touchDown or touchUp on freed memory.
    m_pan->detach();
    // Stops the display link so that no frame fires for this view.
    if (m_displayLink)
        m_displayLink->invalidate();
}

std::shared_ptr<ScrollView> ScrollView::create(const Rect& frame) { return std::make_shared<ScrollView>(frame); }

// --- content ----------------------------------------------------------------------------

void ScrollView::setContentSize(const Size& size)
{
    // An unchanged size sends no observer notifications.
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    // Keeps the view alive while observers run, in case one of them drops the last owner.
    const auto keep = weak_from_this().lock();
    keepOffsetInRange();
    // The list is copied so that an observer may add or remove observers during its callback.
    const auto observers = m_observers;
    for (const auto& weak : observers) {
        if (auto observer = weak.lock())
            observer->scrollViewContentSizeDidChange(*this);
    }
}

void ScrollView::setContentInset(const EdgeInsets& inset)
{
    m_contentInset = inset;
    keepOffsetInRange();
    // Bars already on screen are redrawn for the new insets; hidden bars are not shown.
    if (scrollIndicators())
        m_indicators->flash();
}

void ScrollView::setContentOffset(const Point& offset, bool animated)
{
    const Point current = contentOffset();
    if (animated) {
        // An animated request is ignored while a finger drags or when the view is already there.
        // No end-of-animation callback follows in that case.
        if (m_dragging || near(offset, current))
            return;
        m_animationFrom = current;
        m_animationTo = offset;
        m_animationStart = platform::Clock::now();
        startMotion(Motion::Animating);
        return;
    }
    // A drag or a deceleration carries on from the new place; an animation gives way.
    if (m_dragging) {
        // The drag start shifts by the same amount, so the finger keeps its translation from the
        // new place. For example, a start of 40, a current offset of 100 and a new offset of 150
        // give a start of 90.
        m_dragStartOffset = m_dragStartOffset + (offset - current);
    } else if (m_motion == Motion::Decelerating) {
        if (m_motionX)
            m_motionX->shift(offset.x - current.x);
        if (m_motionY)
            m_motionY->shift(offset.y - current.y);
    } else if (m_motion == Motion::Animating) {
        // The animation ends through stopMotion, so scrollViewDidEndScrollingAnimation is not
        // sent.
        stopMotion();
    }
    applyOffset(offset);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated)
{
    const Rect b = bounds();
    Point target = b.origin;
    // Bottom and right edges are checked first, then top and left, so the top-left wins for a rect
    // larger than the view. For example, with bounds 0 to 600 and a rect from 100 to 900, the
    // target is first 300, then 100.
    if (rect.maxX() > b.maxX())
        target.x = rect.maxX() - b.width();
    if (rect.minX() < target.x)
        target.x = rect.minX();
    if (rect.maxY() > b.maxY())
        target.y = rect.maxY() - b.height();
    if (rect.minY() < target.y)
        target.y = rect.minY();
    const Point min = minimumContentOffset(), max = maximumContentOffset();
    // The target is clamped to the scrollable range, so an animated scroll never lands on a
    // stretch.
    target = {std::clamp(target.x, min.x, max.x), std::clamp(target.y, min.y, max.y)};
    setContentOffset(target, animated);
}

Point ScrollView::minimumContentOffset() const { return {-m_contentInset.left, -m_contentInset.top}; }

// max never falls below min. Content smaller than the view yields max equal to min.
Point ScrollView::maximumContentOffset() const
{
    const Point min = minimumContentOffset();
    const Size size = bounds().size;
    return {std::max(min.x, m_contentSize.width + m_contentInset.right - size.width),
            std::max(min.y, m_contentSize.height + m_contentInset.bottom - size.height)};
}

bool ScrollView::contentExceedsWidth() const
{
    // The 1e-9 margin keeps content that exactly fits from counting as scrollable through
    // rounding.
    return m_contentSize.width + m_contentInset.left + m_contentInset.right > bounds().width() + 1e-9;
}

bool ScrollView::contentExceedsHeight() const
{
    return m_contentSize.height + m_contentInset.top + m_contentInset.bottom > bounds().height() + 1e-9;
}

bool ScrollView::canScrollHorizontally() const
{
    // alwaysBounceHorizontal allows scrolling only while bouncing is on, and nothing scrolls while
    // scrolling is disabled.
    return m_scrollEnabled && (contentExceedsWidth() || (m_bounces && m_alwaysBounceHorizontal));
}

bool ScrollView::canScrollVertically() const
{
    return m_scrollEnabled && (contentExceedsHeight() || (m_bounces && m_alwaysBounceVertical));
}

void ScrollView::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
    // Disabling scrolling also disables the pan, so a drag can neither begin nor carry on.
    m_pan->setEnabled(enabled);
}

// Content that shrank under a resting offset would leave the view showing past its end until
// the next drag; a drag or a motion under way meets the new edge by itself.
void ScrollView::keepOffsetInRange()
{
    // Only the upper end is pulled in; an offset below the minimum is left where it is.
    if (m_dragging || m_motion != Motion::None)
        return;
    const Point offset = contentOffset(), max = maximumContentOffset();
    const Point inRange{std::min(offset.x, max.x), std::min(offset.y, max.y)};
    if (!near(inRange, offset))
        applyOffset(inRange);
}

// --- observers and attachments ------------------------------------------------------------

void ScrollView::addScrollObserver(std::weak_ptr<ScrollViewObserver> observer)
{
    // An observer that has already expired is ignored.
    const auto* raw = observer.lock().get();
    if (!raw)
        return;
    // Removing the entry first prevents duplicates; the same pass also prunes expired entries.
    removeScrollObserver(raw);
    m_observers.push_back(std::move(observer));
}

void ScrollView::removeScrollObserver(const ScrollViewObserver* observer)
{
    std::erase_if(m_observers, [&](const std::weak_ptr<ScrollViewObserver>& weak) {
        const auto locked = weak.lock();
        return !locked || locked.get() == observer;
    });
}

void ScrollView::setHeader(std::shared_ptr<kit::RefreshHeader> header)
{
    if (header == m_header)
        return;
    // The member is cleared before removal so that willRemoveSubview finds nothing to reset.
    if (auto old = std::exchange(m_header, nullptr))
        old->removeFromSuperview();
    m_header = std::move(header);
    if (m_header)
        insertSubview(m_header, 0);
}

void ScrollView::setFooter(std::shared_ptr<kit::AutoRefreshFooter> footer)
{
    if (footer == m_footer)
        return;
    if (auto old = std::exchange(m_footer, nullptr))
        old->removeFromSuperview();
    m_footer = std::move(footer);
    if (m_footer)
        addSubview(m_footer);
}

void ScrollView::willRemoveSubview(View* subview)
{
    // A header or footer removed by any path is forgotten here, so the member never names a
    // detached view.
    if (m_header && subview == m_header.get())
        m_header.reset();
    if (m_footer && subview == m_footer.get())
        m_footer.reset();
    View::willRemoveSubview(subview);
}

PanGestureRecognizer* ScrollView::panGestureRecognizer() const { return m_pan.get(); }

ScrollIndicatorView* ScrollView::scrollIndicators() const
{
    // The overlay object is kept after scheduleHide removes it, but it only counts as shown while
    // it is a subview.
    return m_indicators && m_indicators->superview() == this ? m_indicators.get() : nullptr;
}

void ScrollView::layoutSubviews()
{
    View::layoutSubviews();
    const auto observers = m_observers;
    for (const auto& weak : observers) {
        if (auto observer = weak.lock())
            observer->scrollViewDidLayout(*this);
    }
}

void ScrollView::didMoveToSuperview()
{
    View::didMoveToSuperview();
    // Added during construction, the recogniser could not learn its view yet.
    if (!m_pan->view())
        addGestureRecognizer(m_pan);
}

// --- dragging ---------------------------------------------------------------------------

void ScrollView::touchDown()
{
    // A finger on moving content stops it at once, and m_touchStoppedScrolling records that it
    // did.
    m_tracking = true;
    m_touchStoppedScrolling = m_motion != Motion::None;
    if (m_motion != Motion::None)
        stopMotion();
}

void ScrollView::touchUp()
{
    m_tracking = false;
    // A touch that ended without a drag, such as a tap that stopped a motion, pulls a stretched or
    // off-page offset back through settle with zero velocity.
    if (!m_dragging && m_motion == Motion::None)
        settle({});
}

void ScrollView::handlePan(PanGestureRecognizer& pan)
{
    // Keeps the view alive while delegate, observer and offset callbacks run.
    const auto keep = weak_from_this().lock();
    switch (pan.state()) {
    case GestureRecognizer::State::Began: {
        // Any remaining motion or animation is dropped before dragging takes over.
        stopMotion();
        m_dragging = true;
        // Starting on a stretched edge, the finger takes the stretch over where it stands.
        const Point offset = contentOffset(), min = minimumContentOffset(), max = maximumContentOffset();
        m_dragStartOffset = {ScrollMotion::unrubberBanded(offset.x, min.x, max.x, bounds().width()),
                             ScrollMotion::unrubberBanded(offset.y, min.y, max.y, bounds().height())};
        // The content keeps the point that went down under the finger.
        if (auto d = delegate())
            d->scrollViewWillBeginDragging(*this);
        const auto observers = m_observers;
        for (const auto& weak : observers) {
            if (auto observer = weak.lock())
                observer->scrollViewDraggingDidBegin(*this);
        }
        // The translation gathered before the recogniser began is applied at once, so the content
        // does not lag the finger.
        applyOffset(draggedOffset(pan.translationInView(this)));
        break;
    }
    case GestureRecognizer::State::Changed:
        applyOffset(draggedOffset(pan.translationInView(this)));
        break;
    case GestureRecognizer::State::Ended: {
        applyOffset(draggedOffset(pan.translationInView(this)));
        const Point v = pan.velocityInView(this);
        // Velocity is negated because the offset moves opposite to the finger. A finger moving up
        // (negative y) scrolls towards larger offsets.
        endDragging({-v.x, -v.y});
        break;
    }
    default:
        if (m_dragging)
            endDragging({});
        break;
    }
}

Point ScrollView::draggedOffset(const Point& translation) const
{
    const Point current = contentOffset(), min = minimumContentOffset(), max = maximumContentOffset();
    // For example, a drag start of y = 0 and a translation of -100 give a wanted offset of 100,
    // then rubber-banded if past the range.
    const Point wanted = m_dragStartOffset - translation;
    // An axis that cannot scroll keeps its current offset.
    return {canScrollHorizontally() ? ScrollMotion::rubberBanded(wanted.x, min.x, max.x, bounds().width(), m_bounces) : current.x,
            canScrollVertically() ? ScrollMotion::rubberBanded(wanted.y, min.y, max.y, bounds().height(), m_bounces) : current.y};
}

Point ScrollView::pagingTarget(const Point& velocity) const
{
    const Point offset = contentOffset(), min = minimumContentOffset(), max = maximumContentOffset();
    const auto axis = &ScrollMotion::pageTarget;
    const Rect b = bounds();
    // Each scrollable axis uses the bounds dimension as its page size.
    return {canScrollHorizontally() ? axis(offset.x, velocity.x, m_dragStartOffset.x, b.width(), min.x, max.x) : offset.x,
            canScrollVertically() ? axis(offset.y, velocity.y, m_dragStartOffset.y, b.height(), min.y, max.y) : offset.y};
}

void ScrollView::endDragging(const Point& velocity)
{
    m_dragging = false;
    const Point offset = contentOffset(), min = minimumContentOffset(), max = maximumContentOffset();
    // An axis that cannot scroll keeps no speed.
    Point v{canScrollHorizontally() ? velocity.x : 0, canScrollVertically() ? velocity.y : 0};
    if (!m_bounces) { // against an edge that holds, the speed is spent
        if ((offset.x <= min.x && v.x < 0) || (offset.x >= max.x && v.x > 0))
            v.x = 0;
        if ((offset.y <= min.y && v.y < 0) || (offset.y >= max.y && v.y > 0))
            v.y = 0;
    }
    bool decelerate = false;
    // With paging on, both axes spring towards the page target. Motion is reported only when the
    // target differs from the offset; otherwise stopMotion discards the springs.
    if (m_pagingEnabled) {
        const Point target = pagingTarget(v);
        m_motionX = ScrollMotion::settling(offset.x, v.x, target.x, m_bounces);
        m_motionY = ScrollMotion::settling(offset.y, v.y, target.y, m_bounces);
        decelerate = !near(target, offset);
    } else {
        auto moves = [](double position, double speed, double lo, double hi) {
            // An axis keeps moving if it is fast enough to outlast the resting speed, or if it
            // lies past the range and must come back.
            return std::abs(speed) >= ScrollMotion::kRestingSpeed || position < lo || position > hi;
        };
        const bool x = moves(offset.x, v.x, min.x, max.x), y = moves(offset.y, v.y, min.y, max.y);
        m_motionX = x ? ScrollMotion::decelerating(offset.x, v.x, m_bounces) : ScrollMotion::resting(offset.x);
        m_motionY = y ? ScrollMotion::decelerating(offset.y, v.y, m_bounces) : ScrollMotion::resting(offset.y);
        decelerate = x || y;
    }
    if (decelerate)
        startMotion(Motion::Decelerating);
    else
        stopMotion();

    const auto observers = m_observers;
    for (const auto& weak : observers) {
        if (auto observer = weak.lock())
            observer->scrollViewDraggingDidEnd(*this);
    }
    if (auto d = delegate())
        d->scrollViewDidEndDragging(*this, decelerate);
    // The didEndDragging callback may change the motion, for example by starting an animation, so
    // willBeginDecelerating is sent only if deceleration is still under way.
    if (decelerate && m_motion == Motion::Decelerating) {
        if (auto d = delegate())
            d->scrollViewWillBeginDecelerating(*this);
    }
    // Without any motion the bars go after the lingering delay; a motion hides them when it
    // finishes.
    if (m_motion == Motion::None && m_indicators)
        m_indicators->scheduleHide();
}

void ScrollView::settle(const Point& velocity)
{
    const Point offset = contentOffset(), min = minimumContentOffset(), max = maximumContentOffset();
    // The target starts as the offset clamped into range. With paging on, the current offset
    // becomes the drag start, so pageTarget chooses among the neighbouring pages.
    Point target{std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
    if (m_pagingEnabled) {
        m_dragStartOffset = offset;
        target = pagingTarget(velocity);
    }
    if (near(target, offset))
        return;
    m_motionX = ScrollMotion::settling(offset.x, velocity.x, target.x, m_bounces);
    m_motionY = ScrollMotion::settling(offset.y, velocity.y, target.y, m_bounces);
    startMotion(Motion::Decelerating);
    if (auto d = delegate())
        d->scrollViewWillBeginDecelerating(*this);
}

// --- motion on the clock ------------------------------------------------------------------

void ScrollView::startMotion(Motion motion)
{
    m_motion = motion;
    // The frame clock restarts, so the first tick measures dt from this moment.
    m_lastFrame = platform::Clock::now();
    // An existing display link is kept; only the kind of motion changes.
    if (m_displayLink)
        return;
    std::weak_ptr<View> weak = weak_from_this();
    m_displayLink = DisplayLink::create([weak](DisplayLink&) {
        if (auto self = weak.lock())
            static_cast<ScrollView&>(*self).tick();
    });
    // Common modes: the content keeps moving while another touch is tracked.
    m_displayLink->addToRunLoop(platform::RunLoop::main(), platform::RunLoopMode::Common);
}

void ScrollView::stopMotion()
{
    m_motion = Motion::None;
    m_motionX.reset();
    m_motionY.reset();
    if (m_displayLink) {
        m_displayLink->invalidate();
        m_displayLink.reset();
    }
}

void ScrollView::tick()
{
    const double now = platform::Clock::now();
    // dt is limited to 0 to 0.1 seconds, so a stalled frame or a big clock jump advances the
    // motion by at most 0.1 second.
    const double dt = std::clamp(now - m_lastFrame, 0.0, 0.1);
    m_lastFrame = now;
    if (m_motion == Motion::Animating) {
        const double t = (now - m_animationStart) / kAnimationDuration;
        if (t >= 1.0 - 1e-9) {
            applyOffset(m_animationTo);
            // The last frame lands exactly on the target before the end callback.
            return finishMotion();
        }
        const double e = easeInOut(std::clamp(t, 0.0, 1.0));
        applyOffset({m_animationFrom.x + (m_animationTo.x - m_animationFrom.x) * e,
                     m_animationFrom.y + (m_animationTo.y - m_animationFrom.y) * e});
        return;
    }
    // A decelerating state without both axis motions cannot advance, so it is stopped.
    if (m_motion != Motion::Decelerating || !m_motionX || !m_motionY)
        return stopMotion();
    const Point min = minimumContentOffset(), max = maximumContentOffset();
    m_motionX->step(dt, min.x, max.x);
    m_motionY->step(dt, min.y, max.y);
    // Finished is read before applyOffset because its callbacks may change the motion, and
    // m_motion is checked again afterwards.
    const bool finished = m_motionX->isFinished() && m_motionY->isFinished();
    applyOffset({m_motionX->position(), m_motionY->position()});
    if (finished && m_motion == Motion::Decelerating)
        finishMotion();
}

void ScrollView::finishMotion()
{
    // The kind is saved first because stopMotion resets it, and the delegate callback depends on
    // it.
    const Motion was = m_motion;
    stopMotion();
    if (m_indicators)
        m_indicators->scheduleHide();
    // Keeps the view alive while the delegate runs.
    const auto keep = weak_from_this().lock();
    if (auto d = delegate()) {
        if (was == Motion::Decelerating)
            d->scrollViewDidEndDecelerating(*this);
        else if (was == Motion::Animating)
            d->scrollViewDidEndScrollingAnimation(*this);
    }
}

// --- offset -------------------------------------------------------------------------------

void ScrollView::applyOffset(const Point& offset)
{
    // An unchanged offset sends no callbacks.
    if (offset == contentOffset())
        return;
    const auto keep = weak_from_this().lock();
    Rect b = bounds();
    b.origin = offset;
    // Moving the bounds origin shifts every subview on screen; this is the scroll itself.
    setBounds(b);
    updateIndicators();
    contentOffsetDidChange();
    const auto observers = m_observers;
    for (const auto& weak : observers) {
        if (auto observer = weak.lock())
            observer->scrollViewContentOffsetDidChange(*this);
    }
    if (auto d = delegate())
        d->scrollViewDidScroll(*this);
}

void ScrollView::updateIndicators()
{
    // Bars appear only while dragging or in motion. At rest they are updated only if already
    // shown.
    const bool interactive = m_dragging || m_motion != Motion::None;
    if (!interactive && !scrollIndicators())
        return;
    // Bars are wanted only when some axis has a visible indicator and content exceeding the view.
    const bool wanted = (m_showsVerticalIndicator && contentExceedsHeight())
        || (m_showsHorizontalIndicator && contentExceedsWidth());
    if (!wanted) {
        if (m_indicators)
            m_indicators->removeFromSuperview();
        return;
    }
    if (!m_indicators)
        m_indicators = std::make_shared<ScrollIndicatorView>(*this);
    m_indicators->flash();
}

bool ScrollView::scrollWheel(const Point& delta)
{
    // The wheel does nothing while scrolling is disabled or a finger drags, and reports false.
    if (!m_scrollEnabled || m_dragging)
        return false;
    const Size size = bounds().size;
    const bool horizontal = delta.x != 0 && contentExceedsWidth();
    const bool vertical = delta.y != 0 && contentExceedsHeight();
    if (!horizontal && !vertical)
        return false;
    const Point offset = contentOffset(), min = minimumContentOffset(), max = maximumContentOffset();
    Point target = offset;
    if (m_pagingEnabled) {
        // A notch turns one page.
        if (m_motion == Motion::Animating)
            return true;
        auto page = [](double position, double d, double pageSize, double lo, double hi) {
            if (pageSize <= 0)
                return position;
            // For example, with a page of 600 and a position of 590, a downward notch gives (1 +
            // 1) * 600 = 1200, clamped to the range.
            return std::clamp((std::round(position / pageSize) + (d > 0 ? 1 : -1)) * pageSize, lo, hi);
        };
        if (horizontal)
            target.x = page(offset.x, delta.x, size.width, min.x, max.x);
        if (vertical)
            target.y = page(offset.y, delta.y, size.height, min.y, max.y);
        if (near(target, offset))
            return false;
        setContentOffset(target, true);
        return true;
    }
    if (horizontal)
        target.x = std::clamp(offset.x + delta.x, std::min(min.x, offset.x), std::max(max.x, offset.x));
    if (vertical)
        target.y = std::clamp(offset.y + delta.y, std::min(min.y, offset.y), std::max(max.y, offset.y));
    if (near(target, offset))
        return false;
    // Wheel scrolling ends any deceleration or animation under way, with no end callback.
    stopMotion();
    if (!m_indicators)
        m_indicators = std::make_shared<ScrollIndicatorView>(*this);
    // Bars flash only for an axis that scrolled and shows its indicator.
    if ((m_showsVerticalIndicator && vertical) || (m_showsHorizontalIndicator && horizontal))
        m_indicators->flash();
    applyOffset(target);
    // The bars go after the lingering delay unless more wheel events keep them.
    m_indicators->scheduleHide();
    return true;
}

} // namespace ui
