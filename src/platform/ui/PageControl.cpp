#include "platform/ui/PageControl.h"

#include "platform/ui/Touch.h"

#include <QPainter>

#include <algorithm>

namespace ui {

PageControl::PageControl() = default;

PageControl::PageControl(const Rect& frame)
    : Control(frame)
{
}

std::shared_ptr<PageControl> PageControl::create(const Rect& frame) { return std::make_shared<PageControl>(frame); }

void PageControl::setNumberOfPages(long pages)
{
    m_numberOfPages = std::max(0L, pages);
    m_currentPage = std::clamp(m_currentPage, 0L, std::max(0L, m_numberOfPages - 1));
    setNeedsDisplay();
}

void PageControl::setCurrentPage(long page)
{
    m_currentPage = std::clamp(page, 0L, std::max(0L, m_numberOfPages - 1));
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides)
{
    m_hidesForSinglePage = hides;
    setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(const Color& color)
{
    m_pageIndicatorTintColor = color;
    setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(const Color& color)
{
    m_currentPageIndicatorTintColor = color;
    setNeedsDisplay();
}

bool PageControl::isShowingPageIndicators() const
{
    return m_numberOfPages > 1 || (m_numberOfPages == 1 && !m_hidesForSinglePage);
}

Size PageControl::sizeForNumberOfPages(long pages)
{
    if (pages <= 0)
        return {0, kHeight};
    return {pages * kDotDiameter + (pages - 1) * kDotSpacing, kHeight};
}

Size PageControl::sizeThatFits(const Size&) const { return sizeForNumberOfPages(m_numberOfPages); }

Rect PageControl::indicatorRect(long page) const
{
    const Rect b = bounds();
    const double width = sizeForNumberOfPages(m_numberOfPages).width;
    const double x = b.midX() - width / 2 + page * (kDotDiameter + kDotSpacing);
    return {x, b.midY() - kDotDiameter / 2, kDotDiameter, kDotDiameter};
}

bool PageControl::pointInside(const Point& point) const
{
    return isShowingPageIndicators() && Control::pointInside(point);
}

void PageControl::endTracking(const Touch& touch)
{
    const Point p = touch.locationInView(this);
    if (!bounds().contains(p))
        return;
    const long page = std::clamp(m_currentPage + (p.x < bounds().midX() ? -1 : 1), 0L,
                                 std::max(0L, m_numberOfPages - 1));
    if (page == m_currentPage)
        return;
    setCurrentPage(page);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void PageControl::draw(QPainter& painter, const Rect&)
{
    if (!isShowingPageIndicators())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (long page = 0; page < m_numberOfPages; ++page) {
        const Color color = page == m_currentPage ? m_currentPageIndicatorTintColor : m_pageIndicatorTintColor;
        painter.setBrush(color.toQColor());
        painter.drawEllipse(indicatorRect(page).toQRectF());
    }
}

} // namespace ui
