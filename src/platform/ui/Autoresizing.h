#pragma once

#include "platform/ui/Geometry.h"

#include <QFlags>

namespace ui {

// How a subview follows a change of its superview's size.
enum class Autoresizing : unsigned {
    None = 0,
    FlexibleLeftMargin = 1u << 0,
    FlexibleWidth = 1u << 1,
    FlexibleRightMargin = 1u << 2,
    FlexibleTopMargin = 1u << 3,
    FlexibleHeight = 1u << 4,
    FlexibleBottomMargin = 1u << 5,
};
Q_DECLARE_FLAGS(AutoresizingMask, Autoresizing)

// The frame a subview takes when its superview goes from `oldSize` to `newSize`: the change
// is spread over the flexible margins and lengths in proportion to their current values
// (evenly when they are all zero).
Rect autoresizedFrame(const Rect& frame, AutoresizingMask mask, const Size& oldSize, const Size& newSize);

} // namespace ui

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::AutoresizingMask)
