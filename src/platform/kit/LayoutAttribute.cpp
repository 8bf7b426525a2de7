/*
 * Pairs a view with one of its layout attributes, for the second item of a constraint.
 */
#include "platform/kit/LayoutAttribute.h"

#include "platform/ui/View.h"

namespace kit {

namespace {

// weak_from_this is empty for a view that no shared pointer owns, so the attribute then names no
// view.
ViewAttribute attributeOf(const ui::View& view, LayoutAttribute attribute) { return {view.weak_from_this(), attribute}; }

} // namespace

ViewAttribute leftOf(const ui::View& view) { return attributeOf(view, LayoutAttribute::Left); }
ViewAttribute rightOf(const ui::View& view) { return attributeOf(view, LayoutAttribute::Right); }
ViewAttribute topOf(const ui::View& view) { return attributeOf(view, LayoutAttribute::Top); }
ViewAttribute bottomOf(const ui::View& view) { return attributeOf(view, LayoutAttribute::Bottom); }
ViewAttribute widthOf(const ui::View& view) { return attributeOf(view, LayoutAttribute::Width); }
ViewAttribute heightOf(const ui::View& view) { return attributeOf(view, LayoutAttribute::Height); }
ViewAttribute centerXOf(const ui::View& view) { return attributeOf(view, LayoutAttribute::CenterX); }
ViewAttribute centerYOf(const ui::View& view) { return attributeOf(view, LayoutAttribute::CenterY); }

} // namespace kit
