/*
 * Stores each view's constraints as an immutable shared vector in an associated value, and solves
 * them when a superview lays out, through a layout observer added the first time constraints are
 * installed. make, update and remake each store a new vector and ask the superview to lay out
 * again. apply places siblings that others refer to first. place turns each view's values into a
 * frame, solving one axis at a time.
 */
#include "platform/kit/Constraints.h"

#include "platform/ui/View.h"

#include <algorithm>
#include <map>
#include <set>

namespace kit {

namespace {

const std::string kConstraintsKey = "kit.constraints";
using Stored = std::shared_ptr<const std::vector<Constraint>>;

Stored storedOn(const ui::View& view)
{
    const std::any value = view.associatedValue(kConstraintsKey);
    // A missing key, or a value of another type, reads as no constraints.
    const Stored* stored = std::any_cast<Stored>(&value);
    return stored ? *stored : nullptr;
}

void hookIntoLayout()
{
    // One observer serves every view for the life of the process.
    static bool hooked = false;
    if (hooked)
        return;
    hooked = true;
    ui::View::addLayoutObserver([](ui::View& view) { Constraints::apply(view); });
}

// One axis: the attributes of its leading edge, trailing edge, length and centre.
struct Axis {
    LayoutAttribute lead, trail, length, centre;
};

// Solves one axis: the origin and length of the view along it.
std::pair<double, double> solve(const std::map<LayoutAttribute, double>& values, const Axis& axis,
                                double currentOrigin, const std::function<double()>& fittingLength)
{
    auto get = [&](LayoutAttribute a) -> std::optional<double> {
        auto it = values.find(a);
        return it == values.end() ? std::nullopt : std::optional<double>(it->second);
    };
    const auto lead = get(axis.lead), trail = get(axis.trail), length = get(axis.length), centre = get(axis.centre);
    double size;
    // Left 10 and right 110 give a width of 100 at origin 10; centre 50 with lead 20 gives a size
    // of 60.
    if (length)
        size = *length;
    else if (lead && trail)
        size = *trail - *lead;
    else if (centre && lead)
        size = 2 * (*centre - *lead);
    else if (centre && trail)
        size = 2 * (*trail - *centre);
    else
        size = fittingLength();
    // With no lead, trail or centre the view keeps its origin on this axis.
    double origin = currentOrigin;
    if (lead)
        origin = *lead;
    else if (trail)
        origin = *trail - size;
    else if (centre)
        origin = *centre - size / 2;
    return {origin, size};
}

} // namespace

void Constraints::makeConstraints(ui::View& view, const Builder& build)
{
    ConstraintMaker maker;
    build(maker);
    std::vector<Constraint> all;
    if (const Stored stored = storedOn(view))
        all = *stored;
    // Earlier constraints stay, so two on one attribute can both be stored; place keeps the later
    // one, because it overwrites values.
    for (const Constraint& constraint : maker.constraints())
        all.push_back(constraint);
    install(view, std::move(all));
}

void Constraints::remakeConstraints(ui::View& view, const Builder& build)
{
    ConstraintMaker maker;
    build(maker);
    install(view, maker.constraints());
}

void Constraints::updateConstraints(ui::View& view, const Builder& build)
{
    ConstraintMaker maker;
    build(maker);
    const std::vector<Constraint> updates = maker.constraints();
    std::vector<Constraint> all;
    if (const Stored stored = storedOn(view))
        all = *stored;
    // Drops every stored constraint on an attribute that an update names.
    std::erase_if(all, [&](const Constraint& c) {
        return std::any_of(updates.begin(), updates.end(), [&](const Constraint& u) { return u.attribute() == c.attribute(); });
    });
    all.insert(all.end(), updates.begin(), updates.end());
    install(view, std::move(all));
}

// An empty value makes storedOn find nothing, so apply leaves the frame where it is; no relayout
// is requested here.
void Constraints::removeConstraints(ui::View& view) { view.setAssociatedValue(kConstraintsKey, {}); }

std::vector<Constraint> Constraints::constraintsOf(const ui::View& view)
{
    const Stored stored = storedOn(view);
    return stored ? *stored : std::vector<Constraint>();
}

void Constraints::install(ui::View& view, std::vector<Constraint> constraints)
{
    hookIntoLayout();
    // A fresh vector replaces the old one instead of changing it, so a Stored copy taken earlier
    // keeps its contents.
    view.setAssociatedValue(kConstraintsKey, Stored(std::make_shared<const std::vector<Constraint>>(std::move(constraints))));
    if (ui::View* superview = view.superview())
        superview->setNeedsLayout();
}

void Constraints::apply(ui::View& superview)
{
    std::map<ui::View*, Stored> pending;
    for (const auto& subview : superview.subviews()) {
        if (Stored stored = storedOn(*subview))
            pending[subview.get()] = std::move(stored);
    }
    if (pending.empty())
        return;
    // A sibling that a constraint refers to is placed first; a cycle reads the frame as it is.
    std::set<ui::View*> visiting;
    std::function<void(ui::View*)> visit = [&](ui::View* view) {
        auto it = pending.find(view);
        // Returns for views already placed, unconstrained, or still on the current path; the last
        // case breaks a cycle.
        if (it == pending.end() || !visiting.insert(view).second)
            return;
        const Stored constraints = it->second;
        for (const Constraint& constraint : *constraints) {
            // Only siblings are visited first; the superview or views elsewhere are read as they
            // stand.
            if (auto other = constraint.secondView(); other && other->superview() == &superview)
                visit(const_cast<ui::View*>(other.get()));
        }
        place(*view, *constraints, superview);
        pending.erase(view);
    };
    const auto subviews = superview.subviews();
    for (const auto& subview : subviews)
        visit(subview.get());
}

void Constraints::place(ui::View& view, const std::vector<Constraint>& constraints, const ui::View& superview)
{
    std::map<LayoutAttribute, double> values;
    for (const Constraint& constraint : constraints) {
        // A constraint whose other view is gone is left out, so the axis falls back to its other
        // values.
        if (const auto value = constraint.valueIn(superview))
            values[constraint.attribute()] = *value;
    }
    std::optional<ui::Size> fitting;
    // sizeThatFits runs at most once, and only if an axis needs a fitting length.
    auto fitted = [&]() -> const ui::Size& {
        if (!fitting)
            fitting = view.sizeThatFits({});
        return *fitting;
    };
    const ui::Rect frame = view.frame();
    const auto [x, width] = solve(values, {LayoutAttribute::Left, LayoutAttribute::Right, LayoutAttribute::Width,
                                           LayoutAttribute::CenterX},
                                  frame.x(), [&] { return fitted().width; });
    const auto [y, height] = solve(values, {LayoutAttribute::Top, LayoutAttribute::Bottom, LayoutAttribute::Height,
                                            LayoutAttribute::CenterY},
                                   frame.y(), [&] { return fitted().height; });
    view.setFrame(ui::Rect(x, y, width, height));
}

} // namespace kit
