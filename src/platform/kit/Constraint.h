#pragma once

#include "platform/kit/LayoutAttribute.h"

#include <optional>

namespace ui {
class View;
struct Rect;
} // namespace ui

namespace kit {

// One relation: an attribute of the constrained view equals a constant, or an attribute of
// another view (its superview or a sibling), plus an offset. A bare constant sets a width or
// height; for an edge or centre it is measured from the superview's same attribute.
class Constraint {
public:
    explicit Constraint(LayoutAttribute attribute)
        : m_attribute(attribute)
    {
    }

    Constraint& equalTo(double constant);
    // The same attribute of `view`.
    Constraint& equalTo(const ui::View& view);
    Constraint& equalTo(const ViewAttribute& other);
    Constraint& offset(double amount);
    // An offset towards the inside: positive for left and top, negative for right and bottom.
    Constraint& inset(double amount);

    LayoutAttribute attribute() const { return m_attribute; }
    // The other view, or null for a constant (or when that view is gone).
    std::shared_ptr<const ui::View> secondView() const;
    // The value the attribute takes, in `superview`'s coordinates; none when the other view
    // is gone.
    std::optional<double> valueIn(const ui::View& superview) const;

    // The attribute read from a rectangle.
    static double attributeOf(const ui::Rect& rect, LayoutAttribute attribute);

private:
    LayoutAttribute m_attribute;
    std::optional<ViewAttribute> m_second;
    double m_constant = 0;
    double m_offset = 0;
};

} // namespace kit
