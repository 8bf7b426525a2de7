#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Touch.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class View;

// Watches the touches that begin in its view (or the view's subviews) and reports a gesture
// through its actions. The state machine: Possible, then Began/Changed/Ended for continuous
// gestures or Recognized (Ended) for discrete ones, or Failed; Cancelled ends a begun gesture.
// Once one recogniser of a touch recognises, the others fail unless allowed to recognise
// simultaneously. A recognised gesture cancels the view's touches when cancelsTouchesInView.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    explicit GestureRecognizer(Action action);
    virtual ~GestureRecognizer() = default;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    // `target` identifies the owner for removeTarget only.
    void addTarget(const void* target, Action action);
    void removeTarget(const void* target);

    State state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouchesInView = cancels; }
    bool delaysTouchesBegan() const { return false; }

    View* view() const { return m_view.lock().get(); }
    // The centre of the touches being followed, in `view`'s coordinates (null: the window's).
    Point locationInView(const View* view) const;
    int numberOfTouches() const { return int(m_touches.size()); }

    // Delegate decisions, as blocks.
    void setShouldBegin(std::function<bool(GestureRecognizer&)> block) { m_shouldBegin = std::move(block); }
    void setShouldReceiveTouch(std::function<bool(GestureRecognizer&, const Touch&)> block);
    void setShouldRecognizeSimultaneously(std::function<bool(GestureRecognizer&, GestureRecognizer&)> block);
    bool shouldReceiveTouch(const Touch& touch);
    bool canRecognizeSimultaneouslyWith(GestureRecognizer& other);

protected:
    // Subclasses follow the touches and move the state.
    virtual void touchesBegan(const std::vector<Touch>& touches);
    virtual void touchesMoved(const std::vector<Touch>& touches);
    virtual void touchesEnded(const std::vector<Touch>& touches);
    virtual void touchesCancelled(const std::vector<Touch>& touches);
    // Back to Possible after the touch sequence; subclasses clear what they followed.
    virtual void reset();
    void setState(State state);
    const std::vector<Touch>& touches() const { return m_touches; }

private:
    friend class View;
    friend class TouchDispatcher;
    struct Target {
        const void* target;
        Action action;
    };
    bool allowedToBegin();
    void deliver(Touch::Phase phase, const std::vector<Touch>& touches);
    void finishSequence();

    std::weak_ptr<View> m_view;
    std::vector<Target> m_targets;
    std::vector<Touch> m_touches;
    State m_state = State::Possible;
    bool m_enabled = true;
    bool m_cancelsTouchesInView = true;
    std::function<bool(GestureRecognizer&)> m_shouldBegin;
    std::function<bool(GestureRecognizer&, const Touch&)> m_shouldReceiveTouch;
    std::function<bool(GestureRecognizer&, GestureRecognizer&)> m_shouldRecognizeSimultaneously;
};

} // namespace ui
