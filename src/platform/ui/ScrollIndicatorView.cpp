/*
 * Draws the scroll indicator bars as an overlay view sized to the scroll view's bounds. flash
 * cancels any pending hide, fits the frame again, makes the overlay the topmost subview and asks
 * for a redraw. scheduleHide starts a one-shot timer in common run-loop modes that removes the
 * overlay after kLingering seconds. The bar rectangles are worked out on each draw from the scroll
 * view's offset, content size and insets, through barSpan.
 */
#include "platform/ui/ScrollIndicatorView.h"

#include "platform/foundation/Timer.h"
#include "platform/ui/ScrollView.h"

#include <QPainter>

#include <algorithm>

namespace ui {

namespace {

// Where a bar of the given track lies: its length follows the visible share of the content,
// shortened while the content is pulled past an edge.
std::pair<double, double> barSpan(double offset, double visible, double content, double insetBefore,
                                  double insetAfter, double track)
{
    // Worked example: track 100, visible 200, content 800, no insets, offset 300. The length is
    // 100 * 200/800 = 25, raised to 36. The range is 0 to 600, so progress is 0.5 and the start is
    // (100 - 36) * 0.5 = 32.
    const double total = content + insetBefore + insetAfter;
    if (total <= 0 || visible <= 0)
        return {0, 0};
    double length = track * std::min(1.0, visible / total);
    // max never falls below min, so content shorter than the view has an empty range.
    const double min = -insetBefore, max = std::max(min, content + insetAfter - visible);
    const double over = offset < min ? min - offset : offset > max ? offset - max : 0;
    // The length is raised to kMinimumLength, then shortened by the overscroll, but never below
    // twice the thickness. For example, an offset of -50 gives max(5, 36 - 50) = 5.
    length = std::max(ScrollIndicatorView::kThickness * 2, std::max(ScrollIndicatorView::kMinimumLength, length) - over);
    length = std::min(length, track);
    // With no range to scroll the bar sits at the track's start; otherwise progress is clamped, so
    // a stretched bar stays at its end.
    const double progress = max > min ? std::clamp((offset - min) / (max - min), 0.0, 1.0) : 0.0;
    return {(track - length) * progress, length};
}

} // namespace

ScrollIndicatorView::ScrollIndicatorView(ScrollView& scrollView)
    : m_scrollView(scrollView)
{
    setUserInteractionEnabled(false);
}

ScrollIndicatorView::~ScrollIndicatorView()
{
    if (m_hideTimer)
        m_hideTimer->invalidate();
}

void ScrollIndicatorView::flash()
{
    if (m_hideTimer) {
        m_hideTimer->invalidate();
        m_hideTimer.reset();
    }
    const Rect b = m_scrollView.bounds();
    setFrame(b);
    // The overlay is added on the first show or after scheduleHide removed it. Otherwise it is
    // raised above any subviews added since.
    if (superview() != &m_scrollView)
        m_scrollView.addSubview(shared_from_this());
    else if (m_scrollView.subviews().back().get() != this)
        m_scrollView.bringSubviewToFront(this);
    setNeedsDisplay();
}

void ScrollIndicatorView::scheduleHide()
{
    // A pending hide is not restarted, and an overlay that is off screen needs none. flash clears
    // the timer, so the next rest schedules a fresh one.
    if (m_hideTimer || !superview())
        return;
    // The timer holds only a weak pointer, so it never keeps the overlay alive. The destructor
    // invalidates the timer as well.
    std::weak_ptr<View> weak = weak_from_this();
    m_hideTimer = platform::Timer::scheduledTimer(
        kLingering, false,
        [weak](platform::Timer&) {
            if (auto self = weak.lock()) {
                // The timer slot is cleared before removal so that a later scheduleHide can start
                // a new timer.
                static_cast<ScrollIndicatorView&>(*self).m_hideTimer.reset();
                self->removeFromSuperview();
            }
        },
        platform::RunLoopMode::Common);
}

Rect ScrollIndicatorView::verticalBar() const
{
    const ScrollView& sv = m_scrollView;
    const Rect b = sv.bounds();
    const EdgeInsets in = sv.contentInset();
    // Content that fits shows no bar, even where it bounces.
    if (!superview() || !sv.showsVerticalScrollIndicator() || sv.contentSize().height + in.top + in.bottom <= b.height())
        return {};
    // The track runs between the top and bottom insets, with a margin at each end.
    const double track = b.height() - in.top - in.bottom - 2 * kMargin;
    const auto [start, length] = barSpan(b.y(), b.height(), sv.contentSize().height, in.top, in.bottom, track);
    if (length <= 0)
        return {};
    // b.y() is the content offset, so the bar stays on screen as the bounds move. It hugs the
    // right edge.
    return {b.maxX() - kMargin - kThickness, b.y() + in.top + kMargin + start, kThickness, length};
}

Rect ScrollIndicatorView::horizontalBar() const
{
    const ScrollView& sv = m_scrollView;
    const Rect b = sv.bounds();
    const EdgeInsets in = sv.contentInset();
    if (!superview() || !sv.showsHorizontalScrollIndicator() || sv.contentSize().width + in.left + in.right <= b.width())
        return {};
    const double track = b.width() - in.left - in.right - 2 * kMargin;
    const auto [start, length] = barSpan(b.x(), b.width(), sv.contentSize().width, in.left, in.right, track);
    if (length <= 0)
        return {};
    return {b.x() + in.left + kMargin + start, b.maxY() - kMargin - kThickness, length, kThickness};
}

void ScrollIndicatorView::draw(QPainter& painter, const Rect&)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 90));
    // The bars are worked out in the scroll view's coordinates; this view lies over its bounds.
    const Point origin = frame().origin;
    for (const Rect& bar : {verticalBar(), horizontalBar()}) {
        if (bar.isEmpty())
            continue;
        // The bars are shifted from scroll-view bounds coordinates into this view's own
        // coordinates.
        const QRectF r = bar.offsetBy(-origin.x, -origin.y).toQRectF();
        painter.drawRoundedRect(r, kThickness / 2, kThickness / 2);
    }
}

} // namespace ui
