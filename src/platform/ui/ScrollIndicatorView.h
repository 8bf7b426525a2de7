#pragma once

#include "platform/ui/View.h"

namespace platform {
class Timer;
}

namespace ui {

class ScrollView;

// The thin bars that show where the visible part lies in a scroll view's content. The scroll
// view adds it over its content while it scrolls and it takes itself away a moment after the
// scrolling stops; it lies over the visible area and takes no touches.
class ScrollIndicatorView : public View {
public:
    static constexpr double kThickness = 2.5;
    static constexpr double kMargin = 2.5;
    static constexpr double kMinimumLength = 36.0;
    // How long the bars stay after the scrolling stopped.
    static constexpr double kLingering = 0.5;

    explicit ScrollIndicatorView(ScrollView& scrollView);
    ~ScrollIndicatorView() override;

    // Shows the bars over the scroll view's visible area as it is now.
    void flash();
    // The scroll view rests: the bars go after a moment.
    void scheduleHide();

    // The bars' rectangles in the scroll view's bounds coordinates (empty when not shown).
    Rect verticalBar() const;
    Rect horizontalBar() const;

    void draw(QPainter& painter, const Rect& rect) override;

private:
    ScrollView& m_scrollView;
    std::shared_ptr<platform::Timer> m_hideTimer;
};

} // namespace ui
