/*
 * Runs the recogniser's state machine and delivers its target-actions. View and TouchDispatcher
 * pass touch phases through deliver(), which stores the current touches and calls the matching
 * overridable hook. Subclasses move the state with setState(). That lets a gesture leave Possible
 * only when the delegate block, the owning view and the touched view all agree, and then it calls
 * the targets. finishSequence() returns the recogniser to Possible without calling any target.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/View.h"

#include <algorithm>

namespace ui {

// The action is stored under a null target, and removeTarget(nullptr) removes every target in any
// case.
GestureRecognizer::GestureRecognizer(Action action) { addTarget(nullptr, std::move(action)); }

void GestureRecognizer::addTarget(const void* target, Action action)
{
    // Empty actions are dropped, so every stored action can be called.
    if (action)
        m_targets.push_back({target, std::move(action)});
}

void GestureRecognizer::removeTarget(const void* target)
{
    m_targets.erase(std::remove_if(m_targets.begin(), m_targets.end(),
                                   [&](const Target& t) { return !target || t.target == target; }),
                    m_targets.end());
}

void GestureRecognizer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // Disabling ends a begun or changing gesture with Cancelled, which calls the targets. A
    // gesture still in Possible keeps its state.
    if (!enabled && (m_state == State::Began || m_state == State::Changed))
        setState(State::Cancelled);
}

void GestureRecognizer::setShouldReceiveTouch(std::function<bool(GestureRecognizer&, const Touch&)> block)
{
    m_shouldReceiveTouch = std::move(block);
}

void GestureRecognizer::setShouldRecognizeSimultaneously(std::function<bool(GestureRecognizer&, GestureRecognizer&)> block)
{
    m_shouldRecognizeSimultaneously = std::move(block);
}

bool GestureRecognizer::shouldReceiveTouch(const Touch& touch)
{
    return !m_shouldReceiveTouch || m_shouldReceiveTouch(*this, touch);
}

bool GestureRecognizer::canRecognizeSimultaneouslyWith(GestureRecognizer& other)
{
    // A yes from either side's block is enough. With neither block set, the answer is no.
    return (m_shouldRecognizeSimultaneously && m_shouldRecognizeSimultaneously(*this, other))
        || (other.m_shouldRecognizeSimultaneously && other.m_shouldRecognizeSimultaneously(other, *this));
}

Point GestureRecognizer::locationInView(const View* view) const
{
    if (m_touches.empty())
        return {};
    Point sum;
    for (const Touch& t : m_touches)
        sum = sum + t.locationInView(view);
    // Averages the positions: touches at (0, 0) and (10, 20) give (5, 10).
    return {sum.x / double(m_touches.size()), sum.y / double(m_touches.size())};
}

void GestureRecognizer::touchesBegan(const std::vector<Touch>&) {}
void GestureRecognizer::touchesMoved(const std::vector<Touch>&) {}
void GestureRecognizer::touchesEnded(const std::vector<Touch>&) {}
void GestureRecognizer::touchesCancelled(const std::vector<Touch>&)
{
    // A begun gesture reports Cancelled to its targets, while one still in Possible fails without
    // calling them.
    if (m_state == State::Began || m_state == State::Changed)
        setState(State::Cancelled);
    else if (m_state == State::Possible)
        setState(State::Failed);
}
void GestureRecognizer::reset() {}

bool GestureRecognizer::allowedToBegin()
{
    if (m_shouldBegin && !m_shouldBegin(*this))
        return false;
    View* own = view();
    if (own && !own->gestureRecognizerShouldBegin(*this))
        return false;
    // The touched view has a say too (an enabled control keeps its taps).
    View* touched = m_touches.empty() ? nullptr : m_touches.front().view();
    return !touched || touched == own || touched->gestureRecognizerShouldBegin(*this);
}

void GestureRecognizer::setState(State state)
{
    // Only a move out of Possible to Began or Recognized is checked. Because Ended equals
    // Recognized, a direct move from Possible to Ended is checked too. A refusal turns the new
    // state into Failed.
    if (m_state == State::Possible && (state == State::Began || state == State::Recognized) && !allowedToBegin())
        state = State::Failed;
    m_state = state;
    // Possible and Failed never call targets. Began, Changed, Ended and Cancelled do.
    if (state == State::Possible || state == State::Failed)
        return;
    // keep holds the recogniser while actions run, in case one of them drops its last owner. It is
    // null when no shared_ptr owns the recogniser.
    const auto keep = weak_from_this().lock();
    std::vector<Action> actions;
    // The actions are copied first, so an action may add or remove targets without disturbing this
    // loop.
    for (const Target& t : m_targets)
        actions.push_back(t.action);
    for (const Action& action : actions)
        action(*this);
}

void GestureRecognizer::deliver(Touch::Phase phase, const std::vector<Touch>& touches)
{
    m_touches = touches;
    switch (phase) {
    case Touch::Phase::Began:
        touchesBegan(touches);
        break;
    case Touch::Phase::Moved:
    // Stationary touches are handled like moved ones.
    case Touch::Phase::Stationary:
        touchesMoved(touches);
        break;
    case Touch::Phase::Ended:
        touchesEnded(touches);
        break;
    case Touch::Phase::Cancelled:
        touchesCancelled(touches);
        break;
    }
}

void GestureRecognizer::finishSequence()
{
    // The state is set directly rather than through setState, so no target is called.
    m_state = State::Possible;
    m_touches.clear();
    reset();
}

} // namespace ui
