/*
 * Computes each constraint's value in the superview's coordinates. A reference to another view
 * reads that view's rectangle. A bare constant is either a size or is measured from the
 * superview's bounds. The setters return the constraint itself, so target and offset chain in one
 * expression.
 */
#include "platform/kit/Constraint.h"

#include "platform/ui/View.h"

namespace kit {

namespace {

bool isSize(LayoutAttribute attribute)
{
    return attribute == LayoutAttribute::Width || attribute == LayoutAttribute::Height;
}

// Where `view` lies in `superview`'s coordinates.
ui::Rect rectIn(const ui::View& view, const ui::View& superview)
{
    // The superview is read by its bounds, not by its frame in its own parent.
    if (&view == &superview)
        return superview.bounds();
    if (view.superview() == &superview)
        return view.frame();
    return view.convertRectToView(view.bounds(), &superview);
}

} // namespace

Constraint& Constraint::equalTo(double constant)
{
    // Clearing the reference lets a later constant override an earlier view target.
    m_second.reset();
    m_constant = constant;
    return *this;
}

Constraint& Constraint::equalTo(const ui::View& view) { return equalTo(ViewAttribute{view.weak_from_this(), m_attribute}); }

Constraint& Constraint::equalTo(const ViewAttribute& other)
{
    m_second = other;
    // With a view target only the offset is added, so an earlier constant is dropped.
    m_constant = 0;
    return *this;
}

Constraint& Constraint::offset(double amount)
{
    m_offset = amount;
    return *this;
}

Constraint& Constraint::inset(double amount)
{
    const bool far = m_attribute == LayoutAttribute::Right || m_attribute == LayoutAttribute::Bottom;
    // inset(10) on Right gives -10, pulling the edge inward.
    m_offset = far ? -amount : amount;
    return *this;
}

std::shared_ptr<const ui::View> Constraint::secondView() const
{
    return m_second ? m_second->view.lock() : nullptr;
}

std::optional<double> Constraint::valueIn(const ui::View& superview) const
{
    if (m_second) {
        const auto other = m_second->view.lock();
        if (!other)
            return std::nullopt;
        return attributeOf(rectIn(*other, superview), m_second->attribute) + m_offset;
    }
    // A size ignores the superview: width equalTo(85).offset(5) gives 90.
    if (isSize(m_attribute))
        return m_constant + m_offset;
    // An edge is measured from the superview: top equalTo(20) with bounds minY 0 gives 20.
    return attributeOf(superview.bounds(), m_attribute) + m_constant + m_offset;
}

double Constraint::attributeOf(const ui::Rect& rect, LayoutAttribute attribute)
{
    switch (attribute) {
    case LayoutAttribute::Left: return rect.minX();
    case LayoutAttribute::Right: return rect.maxX();
    case LayoutAttribute::Top: return rect.minY();
    case LayoutAttribute::Bottom: return rect.maxY();
    case LayoutAttribute::Width: return rect.width();
    case LayoutAttribute::Height: return rect.height();
    case LayoutAttribute::CenterX: return rect.midX();
    case LayoutAttribute::CenterY: return rect.midY();
    }
    // Any value outside the listed attributes gives 0.
    return 0;
}

} // namespace kit
