#pragma once

#include "platform/ui/View.h"

#include <QFlags>

#include <functional>

namespace ui {

enum class ControlEvent : unsigned {
    TouchDown = 1u << 0,
    TouchDownRepeat = 1u << 1,
    TouchDragInside = 1u << 2,
    TouchDragOutside = 1u << 3,
    TouchDragEnter = 1u << 4,
    TouchDragExit = 1u << 5,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    EditingDidBegin = 1u << 16,
    EditingChanged = 1u << 17,
    EditingDidEnd = 1u << 18,
    EditingDidEndOnExit = 1u << 19,
    AllTouchEvents = 0x00000FFFu,
    AllEditingEvents = 0x000F0000u,
    AllEvents = 0xFFFFFFFFu,
};
Q_DECLARE_FLAGS(ControlEvents, ControlEvent)

// Normal is the empty set; the others combine.
enum class ControlState : unsigned {
    Normal = 0,
    Highlighted = 1u << 0,
    Disabled = 1u << 1,
    Selected = 1u << 2,
};
Q_DECLARE_FLAGS(ControlStates, ControlState)

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that turns touches into target-actions per control event. While a touch is tracked
// the control is highlighted as long as the touch stays inside (with the platform's slack
// around the control); releasing inside sends TouchUpInside, elsewhere TouchUpOutside.
class Control : public View {
public:
    using Action = std::function<void(Control&)>;
    // How far outside its bounds a tracked touch still counts as inside.
    static constexpr double kTrackingSlack = 70.0;

    Control();
    explicit Control(const Rect& frame);

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    ControlStates state() const;
    bool isTracking() const { return m_tracking; }
    bool isTouchInside() const { return m_touchInside; }

    ContentHorizontalAlignment contentHorizontalAlignment() const { return m_horizontalAlignment; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment alignment);
    ContentVerticalAlignment contentVerticalAlignment() const { return m_verticalAlignment; }
    void setContentVerticalAlignment(ContentVerticalAlignment alignment);

    // `target` identifies the owner for removeTarget (it is not kept alive or called); the
    // action should capture weak pointers to what it needs.
    void addTarget(const void* target, Action action, ControlEvents events);
    // Removes the target's actions for the events; a null target removes every target's.
    void removeTarget(const void* target, ControlEvents events = ControlEvent::AllEvents);
    ControlEvents allControlEvents() const;
    int actionCount(ControlEvents events) const;
    void sendActionsForControlEvents(ControlEvents events);

    // Tracking hooks for subclasses; returning false from begin/continue stops tracking.
    virtual bool beginTracking(const Touch& touch);
    virtual bool continueTracking(const Touch& touch);
    virtual void endTracking(const Touch& touch);
    virtual void cancelTracking();

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;
    // A tap recogniser above an enabled control does not take its taps.
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

protected:
    // The state changed (enabled, selected or highlighted): subclasses update their look.
    virtual void stateDidChange();

private:
    struct Target {
        const void* target;
        Action action;
        ControlEvents events;
    };
    bool touchIsInside(const Touch& touch) const;

    std::vector<Target> m_targets;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_touchInside = false;
    ContentHorizontalAlignment m_horizontalAlignment = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment m_verticalAlignment = ContentVerticalAlignment::Center;
};

} // namespace ui

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::ControlEvents)
Q_DECLARE_OPERATORS_FOR_FLAGS(ui::ControlStates)
