#pragma once

#include "platform/ui/Control.h"

#include <QImage>

namespace ui {

// A row of dots, one per page, centred in the bounds; the current page's dot has its own
// colour. A tap on the left half goes back a page, on the right half forward a page, and
// sends ValueChanged when the page changed. With hidesForSinglePage and at most one page it
// shows nothing and takes no touches.
class PageControl : public Control {
public:
    static constexpr double kDotDiameter = 7.0;
    static constexpr double kDotSpacing = 9.0;
    static constexpr double kHeight = 37.0;

    PageControl();
    explicit PageControl(const Rect& frame);
    static std::shared_ptr<PageControl> create(const Rect& frame = {});

    long numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(long pages);
    // Kept within 0 ... numberOfPages - 1.
    long currentPage() const { return m_currentPage; }
    void setCurrentPage(long page);
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool hides);
    Color pageIndicatorTintColor() const { return m_pageIndicatorTintColor; }
    void setPageIndicatorTintColor(const Color& color);
    Color currentPageIndicatorTintColor() const { return m_currentPageIndicatorTintColor; }
    void setCurrentPageIndicatorTintColor(const Color& color);

    // Whether the dots are on show (not for a single page that hides them).
    bool isShowingPageIndicators() const;
    static Size sizeForNumberOfPages(long pages);
    // The dot of a page, in bounds coordinates.
    Rect indicatorRect(long page) const;

    Size sizeThatFits(const Size& size) const override;
    bool pointInside(const Point& point) const override;
    void endTracking(const Touch& touch) override;
    void draw(QPainter& painter, const Rect& rect) override;

private:
    void drawDots(QPainter& painter) const;
    // The row of dots as last drawn: the carousel repaints them on every frame of a slide,
    // and filling antialiased circles costs far more than copying their pixels.
    struct DrawnDots {
        long pages = 0;
        long current = 0;
        Color color;
        Color currentColor;
        Rect dots;
        QPointF fraction;
        QImage image;
    };
    DrawnDots m_drawnDots;
    long m_numberOfPages = 0;
    long m_currentPage = 0;
    bool m_hidesForSinglePage = false;
    Color m_pageIndicatorTintColor = Color::fromRgb(1, 1, 1, 0.35);
    Color m_currentPageIndicatorTintColor = Color::white();
};

} // namespace ui
