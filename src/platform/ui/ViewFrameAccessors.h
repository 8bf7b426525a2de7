#pragma once

namespace ui {

class View;

// The components of a view's frame, read and set one at a time; setting one keeps the other
// three.
double x(const View& view);
void setX(View& view, double x);
double y(const View& view);
void setY(View& view, double y);
double width(const View& view);
void setWidth(View& view, double width);
double height(const View& view);
void setHeight(View& view, double height);

} // namespace ui
