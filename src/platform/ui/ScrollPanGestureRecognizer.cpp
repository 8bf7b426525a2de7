/*
 * Connects a scroll view to its pan recogniser. The action target forwards each state change to
 * handlePan. The shouldBegin test accepts a pan only along an axis the view can scroll. The
 * touch-down and reset hooks report the finger going down and the sequence ending. Every call
 * checks the pointer, which detach sets to null.
 */
#include "platform/ui/ScrollPanGestureRecognizer.h"

#include "platform/ui/ScrollView.h"

#include <cmath>

namespace ui {

ScrollPanGestureRecognizer::ScrollPanGestureRecognizer(ScrollView& scrollView)
    : m_scrollView(&scrollView)
{
    addTarget(this, [](GestureRecognizer& g) {
        auto& pan = static_cast<ScrollPanGestureRecognizer&>(g);
        // After detach the pointer is null, so a recogniser that outlives its view does nothing.
        if (pan.m_scrollView)
            pan.m_scrollView->handlePan(pan);
    });
    setShouldBegin([](GestureRecognizer& g) {
        auto& pan = static_cast<ScrollPanGestureRecognizer&>(g);
        ScrollView* sv = pan.m_scrollView;
        if (!sv)
            return false;
        const Point t = pan.translationInView(sv);
        const bool horizontal = sv->canScrollHorizontally(), vertical = sv->canScrollVertically();
        // When both axes scroll, any direction begins.
        if (horizontal && vertical)
            return true;
        // Ties begin. With only horizontal scrolling, a translation of (5, 5) begins but (3, 8)
        // does not.
        if (horizontal)
            return std::abs(t.x) >= std::abs(t.y);
        if (vertical)
            return std::abs(t.y) >= std::abs(t.x);
        return false;
    });
}

void ScrollPanGestureRecognizer::touchesBegan(const std::vector<Touch>& touches)
{
    PanGestureRecognizer::touchesBegan(touches);
    if (m_scrollView)
        m_scrollView->touchDown();
}

void ScrollPanGestureRecognizer::reset()
{
    PanGestureRecognizer::reset();
    // Every recogniser of a touch is reset when the sequence ends, whatever became of it.
    if (m_scrollView)
        m_scrollView->touchUp();
}

} // namespace ui
