/*
 * Plain value types for points, sizes, insets and rectangles, with conversions to and from Qt's
 * floating-point point and rectangle types.
 */
#pragma once

#include <QPointF>
#include <QRectF>

#include <algorithm>

namespace ui {

// Geometry in points, as doubles, kept exactly as set (fractions included).
struct Point {
    double x = 0, y = 0;
    QPointF toQPointF() const { return QPointF(x, y); }
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
    // Equality compares the doubles exactly, so a coordinate of 0.1 + 0.2 does not equal 0.3.
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    // A zero or negative value in either dimension counts as empty, so a 10 by -5 size is empty.
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    bool contains(const Point& p) const
    {
        // The rectangle is half-open: for Rect(0, 0, 10, 10) the point (0, 0) is inside but (10,
        // 5) is not.
        return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    Point center() const { return {midX(), midY()}; }
    bool isEmpty() const { return size.isEmpty(); }
    Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
    Rect insetBy(double dx, double dy) const
    {
        // Takes dx from each horizontal side and dy from each vertical side, and negative values
        // grow the rectangle. Insetting a 10-wide rectangle by 6 leaves width -2, which counts as
        // empty.
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
    Rect insetBy(const EdgeInsets& i) const
    {
        // Each inset applies only to its own side, so left 5 and right 3 take 8 from the width.
        return {origin.x + i.left, origin.y + i.top, size.width - i.left - i.right,
                size.height - i.top - i.bottom};
    }
    // Smallest rectangle holding both; an empty rectangle adds nothing.
    Rect united(const Rect& o) const
    {
        if (o.isEmpty())
            return *this;
        if (isEmpty())
            return o;
        // For (0,0,10,10) and (5,5,10,10), left and top are 0 and the maxima are 15, so the result
        // is (0,0,15,15).
        const double l = std::min(minX(), o.minX()), t = std::min(minY(), o.minY());
        return {l, t, std::max(maxX(), o.maxX()) - l, std::max(maxY(), o.maxY()) - t};
    }
    bool intersects(const Rect& o) const
    {
        // Edges that only touch do not intersect: (0,0,10,10) and (10,0,5,5) share x = 10 but give
        // false. An empty rectangle never intersects anything.
        return !isEmpty() && !o.isEmpty() && minX() < o.maxX() && o.minX() < maxX()
            && minY() < o.maxY() && o.minY() < maxY();
    }
    QRectF toQRectF() const { return QRectF(origin.x, origin.y, size.width, size.height); }
    static Rect fromQRectF(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }
    bool operator==(const Rect&) const = default;
};

} // namespace ui
