/*
 * Moves the stack's bar during one slide. barHiddenChanged works out, from the start state and the
 * latest request, whether the bar rides with the leaving screen, the arriving one or neither, and
 * gives it that screen's items and place in the stacking. follow keeps it at that screen's x, and
 * end puts it back at rest in front of both screens and returns the hidden state that holds.
 */
#include "platform/ui/NavigationSlide.h"

#include "platform/ui/Animator.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

#include <utility>

namespace ui {

NavigationSlide::NavigationSlide(std::shared_ptr<NavigationBar> bar, std::shared_ptr<View> leaving,
                                 std::shared_ptr<View> arriving, Items leavingItems, Items arrivingItems,
                                 bool barHidden, bool interactive)
    : m_bar(std::move(bar))
    , m_leaving(std::move(leaving))
    , m_arriving(std::move(arriving))
    , m_leavingItems(std::move(leavingItems))
    , m_arrivingItems(std::move(arrivingItems))
    , m_hiddenAtStart(barHidden)
    , m_hidden(barHidden)
    , m_interactive(interactive)
{
}

View* NavigationSlide::riddenScreen() const
{
    switch (m_ride) {
    case Ride::Leaving:
        return m_leaving.get();
    case Ride::Arriving:
        return m_arriving.get();
    case Ride::None:
        break;
    }
    return nullptr;
}

void NavigationSlide::barHiddenChanged(bool hidden)
{
    m_hidden = hidden;
    // Example: the bar is hidden at the start and the top screen asks for it shown, so it rides
    // with the arriving screen. If it is shown at the start and asked hidden, it rides with the
    // leaving screen. Asking again for the start state ends the ride.
    const Ride ride = hidden == m_hiddenAtStart ? Ride::None : hidden ? Ride::Leaving : Ride::Arriving;
    // m_hidden is already updated, so end still sees the latest request.
    if (ride == m_ride)
        return;
    m_ride = ride;
    const bool leavingItems = ride == Ride::Leaving || (ride == Ride::None && m_interactive);
    const Items& items = leavingItems ? m_leavingItems : m_arrivingItems;
    m_bar->setItems(items.top, items.below);
    View* screen = riddenScreen();
    if (View* container = m_bar->superview()) {
        // Over the screen it goes with, under the other one when that slides above.
        if (screen)
            container->insertSubviewAbove(m_bar, screen);
        else
            container->bringSubviewToFront(m_bar.get());
    }
    // A ridden bar stays visible while it slides with its screen. Without a ride the requested
    // state equals the start state.
    m_bar->setHidden(screen ? false : hidden);
    // Where the screen is drawn now: before the slide, its start.
    placeBar(screen ? screen->presentationFrame().x() : 0);
}

void NavigationSlide::follow()
{
    if (View* screen = riddenScreen()) {
        const Rect f = m_bar->frame();
        m_bar->setFrame(Rect(screen->frame().x(), f.y(), f.width(), f.height()));
    }
}

bool NavigationSlide::end(bool leavingWent)
{
    // When the leaving screen stayed (a let-go interactive pop), requests made during the slide
    // are dropped.
    const bool hidden = leavingWent ? m_hidden : m_hiddenAtStart;
    if (View* container = m_bar->superview())
        container->bringSubviewToFront(m_bar.get());
    // With no ride the bar already sits at rest in its start state.
    if (m_ride != Ride::None) {
        m_bar->setHidden(hidden);
        placeBar(0);
    }
    return hidden;
}

void NavigationSlide::placeBar(double x)
{
    // Also ends a slide of the bar up or down that was under way.
    Animator::shared().removeAnimations(*m_bar);
    // Only x varies; y sits just below the status bar.
    const Rect rest(x, NavigationController::kStatusBarHeight, m_bar->frame().width(), NavigationBar::kHeight);
    View::performWithoutAnimation([&] { m_bar->setFrame(rest); });
}

} // namespace ui
