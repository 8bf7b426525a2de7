/*
 * A touch-driven control. Three flags make up its state bits, and each setter that changes one
 * calls stateDidChange for subclasses. Targets are kept as entries of an owner pointer, an action
 * and event bits, and sendActionsForControlEvents calls every entry matching any requested bit.
 * Only the first touch is tracked: touchesBegan highlights and sends TouchDown, touchesMoved
 * follows the finger inside a slack area, and touchesEnded or touchesCancelled clear tracking
 * before sending their final event. Untracked touches go to View.
 */
#include "platform/ui/Control.h"

#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace ui {

Control::Control() = default;

Control::Control(const Rect& frame)
    : View(frame)
{
}

ControlStates Control::state() const
{
    // An empty set is the normal state, which is key 0 in Button's per-state maps.
    ControlStates s;
    if (m_highlighted)
        s |= ControlState::Highlighted;
    if (!m_enabled)
        s |= ControlState::Disabled;
    if (m_selected)
        s |= ControlState::Selected;
    return s;
}

void Control::setEnabled(bool enabled)
{
    // Setting the current value is a no-op, so stateDidChange runs only on a real change; the
    // other two setters follow the same rule.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    stateDidChange();
}

void Control::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    stateDidChange();
}

void Control::stateDidChange() { setNeedsDisplay(); }

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment alignment)
{
    m_horizontalAlignment = alignment;
    setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment alignment)
{
    m_verticalAlignment = alignment;
    setNeedsLayout();
}

// --- target-actions ---------------------------------------------------------------------

void Control::addTarget(const void* target, Action action, ControlEvents events)
{
    if (!action || !events)
        return;
    // Entries are not merged, so adding the same target twice calls it twice.
    m_targets.push_back({target, std::move(action), events});
}

void Control::removeTarget(const void* target, ControlEvents events)
{
    for (auto it = m_targets.begin(); it != m_targets.end();) {
        // A null target matches every entry. Only the given bits are removed, and an entry is
        // erased once it has no bits left. Removing TouchDown from TouchDown|TouchUpInside keeps
        // the entry for TouchUpInside.
        if (!target || it->target == target) {
            it->events &= ~events;
            if (!it->events) {
                it = m_targets.erase(it);
                continue;
            }
        }
        ++it;
    }
}

ControlEvents Control::allControlEvents() const
{
    ControlEvents all;
    for (const Target& t : m_targets)
        all |= t.events;
    return all;
}

int Control::actionCount(ControlEvents events) const
{
    return int(std::count_if(m_targets.begin(), m_targets.end(), [&](const Target& t) { return bool(t.events & events); }));
}

void Control::sendActionsForControlEvents(ControlEvents events)
{
    // A snapshot: an action may add or remove targets, or release the control's owner.
    std::vector<Action> actions;
    for (const Target& t : m_targets) {
        if (t.events & events)
            actions.push_back(t.action);
    }
    // Keeps the control alive until every action has run, when it is owned by a shared_ptr.
    const auto keep = weak_from_this().lock();
    for (const Action& action : actions)
        action(*this);
}

// --- tracking ---------------------------------------------------------------------------

bool Control::beginTracking(const Touch&) { return true; }
// The default hooks accept every touch and do nothing on end or cancel.
bool Control::continueTracking(const Touch&) { return true; }
void Control::endTracking(const Touch&) {}
void Control::cancelTracking() {}

bool Control::touchIsInside(const Touch& touch) const
{
    // Grows the bounds by kTrackingSlack on every side, so a finger slightly outside still counts
    // as inside.
    const Rect area = bounds().insetBy(-kTrackingSlack, -kTrackingSlack);
    return area.contains(touch.locationInView(this));
}

void Control::touchesBegan(const std::vector<Touch>& touches)
{
    if (!m_enabled || touches.empty())
        return View::touchesBegan(touches);
    const Touch& touch = touches.front();
    m_tracking = true;
    m_touchInside = true;
    setHighlighted(true);
    ControlEvents events = ControlEvent::TouchDown;
    // A tap count above 1 adds TouchDownRepeat to the same send.
    if (touch.tapCount() > 1)
        events |= ControlEvent::TouchDownRepeat;
    sendActionsForControlEvents(events);
    // An action may have ended tracking already, in which case beginTracking is not asked.
    if (m_tracking)
        m_tracking = beginTracking(touch);
}

void Control::touchesMoved(const std::vector<Touch>& touches)
{
    if (!m_tracking || touches.empty())
        return View::touchesMoved(touches);
    const Touch& touch = touches.front();
    const bool inside = touchIsInside(touch);
    const bool wasInside = m_touchInside;
    m_touchInside = inside;
    setHighlighted(inside);
    ControlEvents events = inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
    // Enter and exit are added only on a change. Leaving gives TouchDragOutside|TouchDragExit;
    // staying outside gives only TouchDragOutside.
    if (inside != wasInside)
        events |= inside ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit;
    sendActionsForControlEvents(events);
    // A false from continueTracking stops tracking, so the later end goes to View and no TouchUp
    // event is sent.
    if (m_tracking && !continueTracking(touch)) {
        m_tracking = false;
        setHighlighted(false);
    }
}

void Control::touchesEnded(const std::vector<Touch>& touches)
{
    if (!m_tracking || touches.empty())
        return View::touchesEnded(touches);
    const Touch& touch = touches.front();
    const bool inside = touchIsInside(touch);
    // State is cleared before endTracking and the actions run, so they see the control
    // unhighlighted and not tracking.
    m_tracking = false;
    m_touchInside = false;
    setHighlighted(false);
    endTracking(touch);
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const std::vector<Touch>& touches)
{
    if (!m_tracking)
        return View::touchesCancelled(touches);
    m_tracking = false;
    m_touchInside = false;
    setHighlighted(false);
    cancelTracking();
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

bool Control::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    auto* tap = dynamic_cast<TapGestureRecognizer*>(&recognizer);
    // While enabled and holding any touch action, the control refuses single-tap recognizers
    // attached to other views, so its own touch events are not lost to them.
    if (m_enabled && tap && tap->view() != this && tap->numberOfTapsRequired() == 1
        && actionCount(ControlEvent::AllTouchEvents) > 0)
        return false;
    return View::gestureRecognizerShouldBegin(recognizer);
}

} // namespace ui
