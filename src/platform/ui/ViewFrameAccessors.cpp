/*
 * Reads and sets one component of a view's frame at a time. Each setter copies the whole frame,
 * changes one origin or size field, and writes it back through setFrame, so the other three values
 * are kept and the view applies the change in one call.
 */
#include "platform/ui/ViewFrameAccessors.h"

#include "platform/ui/View.h"

namespace ui {

double x(const View& view) { return view.frame().x(); }

void setX(View& view, double x)
{
    Rect f = view.frame();
    f.origin.x = x;
    view.setFrame(f);
}

double y(const View& view) { return view.frame().y(); }

void setY(View& view, double y)
{
    Rect f = view.frame();
    f.origin.y = y;
    view.setFrame(f);
}

double width(const View& view) { return view.frame().width(); }

void setWidth(View& view, double width)
{
    Rect f = view.frame();
    f.size.width = width;
    view.setFrame(f);
}

double height(const View& view) { return view.frame().height(); }

void setHeight(View& view, double height)
{
    Rect f = view.frame();
    f.size.height = height;
    view.setFrame(f);
}

} // namespace ui
