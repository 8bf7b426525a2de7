#pragma once

#include <QFlags>

namespace ui {

// Options of View::animateWithDuration. The curve is one of the four; the other flags combine.
enum class AnimationOption : unsigned {
    CurveEaseInOut = 0,
    CurveEaseIn = 1u << 16,
    CurveEaseOut = 2u << 16,
    CurveLinear = 3u << 16,
    AllowUserInteraction = 1u << 1,
    BeginFromCurrentState = 1u << 2,
};
Q_DECLARE_FLAGS(AnimationOptions, AnimationOption)

} // namespace ui

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::AnimationOptions)
