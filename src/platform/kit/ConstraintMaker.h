#pragma once

#include "platform/kit/Constraint.h"

#include <deque>
#include <vector>

namespace kit {

// Collects the constraints of one view inside a makeConstraints block:
//   make.left().equalTo(rightOf(*other)).offset(60);
//   make.width().equalTo(85);
class ConstraintMaker {
public:
    Constraint& left() { return add(LayoutAttribute::Left); }
    Constraint& right() { return add(LayoutAttribute::Right); }
    Constraint& top() { return add(LayoutAttribute::Top); }
    Constraint& bottom() { return add(LayoutAttribute::Bottom); }
    Constraint& width() { return add(LayoutAttribute::Width); }
    Constraint& height() { return add(LayoutAttribute::Height); }
    Constraint& centerX() { return add(LayoutAttribute::CenterX); }
    Constraint& centerY() { return add(LayoutAttribute::CenterY); }

    std::vector<Constraint> constraints() const { return {m_constraints.begin(), m_constraints.end()}; }

private:
    // A deque keeps earlier references valid while later ones are added.
    Constraint& add(LayoutAttribute attribute) { return m_constraints.emplace_back(attribute); }

    std::deque<Constraint> m_constraints;
};

} // namespace kit
