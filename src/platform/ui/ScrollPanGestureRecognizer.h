#pragma once

#include "platform/ui/PanGestureRecognizer.h"

namespace ui {

class ScrollView;

// The pan recogniser a scroll view drags its content with. Besides the pan itself it tells the
// scroll view when a finger goes down on it and when the touch sequence is over (a touch
// stops the content moving; isTracking lasts until the finger lifts), and it begins only for a
// movement along an axis the scroll view can scroll, so that a nested scroll view lets the
// other direction go to its outer one.
class ScrollPanGestureRecognizer : public PanGestureRecognizer {
public:
    explicit ScrollPanGestureRecognizer(ScrollView& scrollView);

    ScrollView* scrollView() const { return m_scrollView; }
    // The scroll view is going away.
    void detach() { m_scrollView = nullptr; }

protected:
    void touchesBegan(const std::vector<Touch>& touches) override;
    void reset() override;

private:
    ScrollView* m_scrollView;
};

} // namespace ui
