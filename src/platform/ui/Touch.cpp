/*
 * Converts a touch's window locations into a view's coordinates, using the window the touch began
 * in. A null view gets the window point unchanged.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

// The window is held as a View; the cast yields null once it is gone.
Window* Touch::window() const { return dynamic_cast<Window*>(m_window.lock().get()); }

Point Touch::toView(const View* view, const Point& windowPoint) const
{
    if (!view)
        return windowPoint;
    return view->convertPointFromView(windowPoint, m_window.lock().get());
}

Point Touch::locationInView(const View* view) const { return toView(view, m_location); }

Point Touch::previousLocationInView(const View* view) const { return toView(view, m_previousLocation); }

} // namespace ui
