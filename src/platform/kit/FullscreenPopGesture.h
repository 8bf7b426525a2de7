#pragma once

#include <memory>

namespace ui {
class NavigationController;
class PanGestureRecognizer;
} // namespace ui

namespace kit {

// The swipe-back of every navigation stack: a rightward drag that starts anywhere on a pushed
// screen moves it off to the right and pops it when let go past a third of the width, or
// flicked; otherwise the screen snaps back. It does nothing at the root of the stack, while
// a transition runs, or when the stack's interactive pop recogniser is disabled. Navigation
// controllers install it themselves when their view loads.
class FullscreenPopGesture {
public:
    static constexpr double kPopFraction = 1.0 / 3;
    // Points per second to the right that pop whatever the distance.
    static constexpr double kFlickVelocity = 500.0;

    // Adds the drag recogniser to the controller's view and returns it.
    static std::shared_ptr<ui::PanGestureRecognizer> install(ui::NavigationController& navigation);
};

} // namespace kit
