#pragma once

#include "platform/kit/ConstraintMaker.h"

#include <functional>
#include <vector>

namespace ui {
class View;
}

namespace kit {

// The layout-constraint builder. A view's constraints are kept on the view; they are solved
// each time its superview lays out, and the results are written to the view's frame.
// Per axis, a width (or height) given outright wins; otherwise it follows from two edges, or an
// edge and the centre, or else from the view's fitting size. Then the leading edge places the
// view, else the trailing edge, else the centre; a view constrained by neither keeps its place.
class Constraints {
public:
    using Builder = std::function<void(ConstraintMaker&)>;

    // Adds to the view's constraints.
    static void makeConstraints(ui::View& view, const Builder& build);
    // Replaces all of them.
    static void remakeConstraints(ui::View& view, const Builder& build);
    // Replaces the ones on the same attributes and keeps the rest.
    static void updateConstraints(ui::View& view, const Builder& build);
    static void removeConstraints(ui::View& view);
    static std::vector<Constraint> constraintsOf(const ui::View& view);

    // Places the constrained subviews of `superview`; runs on its own when it lays out.
    static void apply(ui::View& superview);

private:
    static void install(ui::View& view, std::vector<Constraint> constraints);
    static void place(ui::View& view, const std::vector<Constraint>& constraints, const ui::View& superview);
};

} // namespace kit
