/*
 * Draws and drives a row of page dots. Setters clamp the page count and current page and mark the
 * control for redraw, and a tap steps the page by one and reports ValueChanged. When the painter
 * only translates, drawing paints the circles once into an image cached under every input that
 * affects its pixels. It then copies that image onto whole device pixels; otherwise it paints the
 * circles directly.
 */
#include "platform/ui/PageControl.h"

#include "platform/ui/Touch.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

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
    // Re-clamps the current page: with 3 pages a current page of 5 becomes 2. With 0 pages it
    // becomes 0.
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
    // A single page is shown unless hidesForSinglePage is set, and zero pages are never shown.
    return m_numberOfPages > 1 || (m_numberOfPages == 1 && !m_hidesForSinglePage);
}

Size PageControl::sizeForNumberOfPages(long pages)
{
    if (pages <= 0)
        return {0, kHeight};
    // Example: 3 pages give 3*7 + 2*9 = 39 points wide.
    return {pages * kDotDiameter + (pages - 1) * kDotSpacing, kHeight};
}

Size PageControl::sizeThatFits(const Size&) const { return sizeForNumberOfPages(m_numberOfPages); }

Rect PageControl::indicatorRect(long page) const
{
    const Rect b = bounds();
    const double width = sizeForNumberOfPages(m_numberOfPages).width;
    // The row is centred: in bounds 100 wide with 3 pages, page 0 starts at 50 - 19.5 = 30.5 and
    // page 1 at 46.5.
    const double x = b.midX() - width / 2 + page * (kDotDiameter + kDotSpacing);
    return {x, b.midY() - kDotDiameter / 2, kDotDiameter, kDotDiameter};
}

bool PageControl::pointInside(const Point& point) const
{
    // Hidden dots take no touches, so taps pass to views behind.
    return isShowingPageIndicators() && Control::pointInside(point);
}

void PageControl::endTracking(const Touch& touch)
{
    const Point p = touch.locationInView(this);
    if (!bounds().contains(p))
        return;
    // Example: on page 0 a tap on the left half clamps back to 0. The early return below then
    // sends no event.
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
    // Copied pixels match drawn ones only for a plain move at full opacity over the default
    // composition; anything else draws the circles where they are.
    const QTransform& device = painter.deviceTransform();
    if (device.type() > QTransform::TxTranslate || painter.opacity() < 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        drawDots(painter);
        return;
    }
    // At least one page exists here, because the indicators are showing.
    const Rect dots = indicatorRect(0).united(indicatorRect(m_numberOfPages - 1));
    // The copy lands on whole device pixels; the circles keep their place within a pixel.
    // One pixel of margin holds the antialiased edge.
    const QPointF at = device.map(dots.toQRectF().topLeft()) - QPointF(1, 1);
    // Example: a device x of 10.3 gives a fraction of 0.3, and the copy below lands at x 10.
    const QPointF fraction(at.x() - std::floor(at.x()), at.y() - std::floor(at.y()));
    DrawnDots& cached = m_drawnDots;
    // Any change to the count, page, colours, place or sub-pixel offset redraws the cached image.
    if (cached.image.isNull() || cached.pages != m_numberOfPages || cached.current != m_currentPage
        || cached.color != m_pageIndicatorTintColor || cached.currentColor != m_currentPageIndicatorTintColor
        || cached.dots != dots || cached.fraction != fraction) {
        // Example: a fraction of 0.3 and a row 39 wide give ceil(39.3) + 2 = 42 pixels, one pixel
        // of margin on each side.
        const QSize size(int(std::ceil(fraction.x() + dots.width())) + 2, int(std::ceil(fraction.y() + dots.height())) + 2);
        cached = {m_numberOfPages, m_currentPage, m_pageIndicatorTintColor, m_currentPageIndicatorTintColor,
                  dots, fraction, QImage(size, QImage::Format_ARGB32_Premultiplied)};
        cached.image.fill(Qt::transparent);
        QPainter onImage(&cached.image);
        // Puts the row's top-left at (1, 1) plus the fraction, the same sub-pixel place it has on
        // the device.
        onImage.translate(fraction + QPointF(1, 1) - dots.toQRectF().topLeft());
        drawDots(onImage);
    }
    // Under a pure translation this lands at the floor of the device point, so pixels copy one to
    // one.
    painter.drawImage(dots.toQRectF().topLeft() - QPointF(1, 1) - fraction, cached.image);
}

void PageControl::drawDots(QPainter& painter) const
{
    // Sets the painter state each time, because the painter may be the caller's or the cache
    // image's.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (long page = 0; page < m_numberOfPages; ++page) {
        const Color color = page == m_currentPage ? m_currentPageIndicatorTintColor : m_pageIndicatorTintColor;
        painter.setBrush(color.toQColor());
        painter.drawEllipse(indicatorRect(page).toQRectF());
    }
}

} // namespace ui
