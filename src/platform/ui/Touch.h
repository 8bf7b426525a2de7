#pragma once

#include "platform/ui/Geometry.h"

#include <memory>

namespace ui {

class View;
class Window;

// One finger (here: the mouse) on the screen during one press. The dispatcher updates it as the
// press moves and ends; views and gesture recognisers receive copies of its current state.
class Touch {
public:
    enum class Phase { Began, Moved, Stationary, Ended, Cancelled };

    quint64 identifier() const { return m_identifier; }
    Phase phase() const { return m_phase; }
    int tapCount() const { return m_tapCount; }
    double timestamp() const { return m_timestamp; }

    // The view the touch began in (the hit-test view), and its window.
    View* view() const { return m_view.lock().get(); }
    Window* window() const;

    Point locationInWindow() const { return m_location; }
    Point previousLocationInWindow() const { return m_previousLocation; }
    // Location in the coordinates of `view`; a null view means the window's.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;

private:
    friend class TouchDispatcher;
    Point toView(const View* view, const Point& windowPoint) const;

    quint64 m_identifier = 0;
    Phase m_phase = Phase::Began;
    int m_tapCount = 1;
    double m_timestamp = 0;
    Point m_location;
    Point m_previousLocation;
    std::weak_ptr<View> m_view;
    std::weak_ptr<View> m_window;
};

} // namespace ui
