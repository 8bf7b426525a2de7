/*
 * Adds a pan recognizer to a navigation controller's view, so that a rightward drag anywhere pops
 * the top controller interactively. Both closures hold the controller weakly, so the recognizer
 * does not keep it alive and does nothing once it is gone.
 */
#include "platform/kit/FullscreenPopGesture.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"

#include <cmath>

namespace kit {

namespace {

using ui::GestureRecognizer;

std::shared_ptr<ui::NavigationController> navigationOf(const std::weak_ptr<ui::ViewController>& weak)
{
    // The static cast relies on install having taken this pointer from a NavigationController.
    return std::static_pointer_cast<ui::NavigationController>(weak.lock());
}

} // namespace

std::shared_ptr<ui::PanGestureRecognizer> FullscreenPopGesture::install(ui::NavigationController& navigation)
{
    const std::weak_ptr<ui::ViewController> weak = navigation.weak_from_this();
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->setShouldBegin([weak](GestureRecognizer& recognizer) {
        auto nav = navigationOf(weak);
        // Needs a controller to pop back to and no transition under way.
        if (!nav || nav->viewControllers().size() < 2 || nav->isTransitioning())
            return false;
        // Turning off the system pop gesture turns this one off too.
        if (auto* system = nav->interactivePopGestureRecognizer(); system && !system->isEnabled())
            return false;
        // Only a drag to the right that is more across than up or down.
        const ui::Point t = static_cast<ui::PanGestureRecognizer&>(recognizer).translationInView(nullptr);
        // A translation of (30, -20) begins the pop; (10, 15) does not.
        return t.x > 0 && t.x >= std::abs(t.y);
    });
    pan->addTarget(nullptr, [weak](GestureRecognizer& recognizer) {
        auto nav = navigationOf(weak);
        if (!nav)
            return;
        auto& drag = static_cast<ui::PanGestureRecognizer&>(recognizer);
        const double width = nav->view()->bounds().width();
        // Progress as a fraction of the view's width; a zero width gives 0 instead of dividing.
        const double fraction = width > 0 ? drag.translationInView(nullptr).x / width : 0;
        switch (recognizer.state()) {
        case GestureRecognizer::State::Began:
            // Progress is reported only if the pop actually started.
            if (nav->beginInteractivePop())
                nav->updateInteractivePop(fraction);
            break;
        case GestureRecognizer::State::Changed:
            nav->updateInteractivePop(fraction);
            break;
        case GestureRecognizer::State::Ended:
            // Completes past kPopFraction of the width, or on a rightward flick of at least
            // kFlickVelocity; otherwise the pop is undone.
            nav->endInteractivePop(fraction >= kPopFraction || drag.velocityInView(nullptr).x >= kFlickVelocity);
            break;
        case GestureRecognizer::State::Cancelled:
        case GestureRecognizer::State::Failed:
            nav->endInteractivePop(false);
            break;
        default:
            break;
        }
    });
    navigation.view()->addGestureRecognizer(pan);
    return pan;
}

} // namespace kit
