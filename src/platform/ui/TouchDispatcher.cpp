/*
 * Turns left-button mouse input on a window into at most one tracked Touch held in m_touch. A
 * press either goes to a hosted native widget, which then gets the moves and release that follow,
 * or begins a touch. begin hit-tests once, counts taps, collects recognisers from the hit view
 * upward and delivers to them before the view. move and end repeat that delivery. end also records
 * the tap, finishes each recogniser and resets the run loop mode. The wheel and pinch walk up from
 * the hit view until one view uses them.
 */
#include "platform/ui/TouchDispatcher.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/InteractionBlock.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewWidget.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

bool isActive(GestureRecognizer::State state)
{
    // Ended counts as holding the touch, so a gesture recognised on this very phase still excludes
    // the others and cancels the view's touches.
    return state == GestureRecognizer::State::Began || state == GestureRecognizer::State::Changed
        || state == GestureRecognizer::State::Ended;
}

bool isDone(GestureRecognizer::State state)
{
    // A recogniser in one of these states gets no further phases until finishSequence.
    return state == GestureRecognizer::State::Ended || state == GestureRecognizer::State::Cancelled
        || state == GestureRecognizer::State::Failed;
}

Point pointOf(const QPointF& p) { return {p.x(), p.y()}; }

} // namespace

TouchDispatcher::TouchDispatcher(Window& window)
    : m_window(window)
{
}

TouchDispatcher::~TouchDispatcher()
{
    // A window closed under a finger must not leave the run loop tracking.
    if (m_touch)
        platform::RunLoop::main().setCurrentMode(platform::RunLoopMode::Default);
}

// --- mouse input ------------------------------------------------------------------------

void TouchDispatcher::mousePressed(QMouseEvent& event)
{
    // m_forwarding is set while a copy goes to a native widget; if the widget ignores it, it
    // bubbles back here and must not start a touch.
    if (m_forwarding || event.button() != Qt::LeftButton)
        return;
    // Accepted before the block check, so a blocked press is swallowed rather than passed to the
    // parent.
    event.accept();
    if (InteractionBlock::isIgnoringInteraction())
        return;
    // A touch may close the window that owns this dispatcher; it lives until the event is done.
    const auto keep = m_window.weak_from_this().lock();
    const Point location = pointOf(event.position());
    // Pending layout is applied first so the hit test sees views where they will be drawn.
    m_window.layoutIfNeeded();
    if (QWidget* native = nativeTargetAt(location, true)) {
        m_nativeTarget = native;
        if (native->focusPolicy() & Qt::ClickFocus)
            native->setFocus(Qt::MouseFocusReason);
        forward(native, event);
        return;
    }
    // If a press arrives while a touch is still tracked, because its release never came, the old
    // touch is first cancelled at its last location.
    if (m_touch)
        end(m_touch->locationInWindow(), true, platform::Clock::now());
    // These are the base times that timestampOf measures later events from.
    m_pressEventTime = event.timestamp();
    m_pressClockTime = platform::Clock::now();
    begin(location);
}

void TouchDispatcher::mouseMoved(QMouseEvent& event)
{
    if (m_forwarding)
        return;
    event.accept();
    const auto keep = m_window.weak_from_this().lock();
    // Once a press went native, every move follows it, whatever the buttons.
    if (m_nativeTarget)
        return forward(m_nativeTarget, event);
    // Moves without the left button held (hover) do not move a touch.
    if (m_touch && (event.buttons() & Qt::LeftButton))
        move(pointOf(event.position()), timestampOf(event));
}

void TouchDispatcher::mouseReleased(QMouseEvent& event)
{
    if (m_forwarding || event.button() != Qt::LeftButton)
        return;
    event.accept();
    const auto keep = m_window.weak_from_this().lock();
    if (m_nativeTarget) {
        // Cleared before forwarding, so the native pairing ends here; if the widget was destroyed,
        // the QPointer is null and the release is dropped.
        QPointer<QWidget> target = m_nativeTarget;
        m_nativeTarget.clear();
        if (target)
            forward(target, event);
        return;
    }
    if (m_touch)
        end(pointOf(event.position()), false, timestampOf(event));
}

double TouchDispatcher::timestampOf(const QInputEvent& event) const
{
    const double now = platform::Clock::now();
    // Input from the window system carries the time it happened, which a busy loop may read
    // much later: a touch keeps the real spacing of its events, so that its speed is the
    // finger's. Events made by hand (tests) and a hand-driven clock use the clock.
    if (!event.spontaneous() || platform::Clock::isManual() || event.timestamp() < m_pressEventTime)
        return now;
    // Example: press at 1000 ms with clock 5.0, move stamped 1250 ms gives 5.25, capped at the
    // current clock. The earlier check keeps the unsigned subtraction from wrapping.
    return std::min(now, m_pressClockTime + double(event.timestamp() - m_pressEventTime) / 1000.0);
}

void TouchDispatcher::wheel(QWheelEvent& event)
{
    if (m_forwarding)
        return;
    const Point location = pointOf(event.position());
    if (QWidget* native = nativeTargetAt(location, false)) {
        // Same event, with its position mapped into the native widget's coordinates.
        QWheelEvent forwarded(native->mapFrom(m_window.widget(), event.position()), event.globalPosition(),
                              event.pixelDelta(), event.angleDelta(), event.buttons(), event.modifiers(),
                              event.phase(), event.inverted());
        m_forwarding = true;
        QCoreApplication::sendEvent(native, &forwarded);
        m_forwarding = false;
        return;
    }
    // One notch of the wheel scrolls 40 points; positive moves the content up.
    const QPoint pixels = event.pixelDelta();
    // Example: angleDelta y of -120 gives delta y of 40. A device that reports pixels, such as a
    // trackpad, is used as is, with the sign flipped.
    const Point delta = pixels.isNull() ? Point{-event.angleDelta().x() / 3.0, -event.angleDelta().y() / 3.0}
                                        : Point{-double(pixels.x()), -double(pixels.y())};
    // The first view from the hit view upward whose scrollWheelAt returns true consumes the
    // scroll; the point is converted from window coordinates. The event is accepted even if no
    // view takes it.
    for (View* v = m_window.hitTest(location); v; v = v->superview()) {
        if (v->scrollWheelAt(delta, v->convertPointFromView(location, nullptr)))
            break;
    }
    event.accept();
}

void TouchDispatcher::nativeGesture(QNativeGestureEvent& event)
{
    // Only the trackpad's pinch has a meaning here; its value is the change of scale.
    if (event.gestureType() != Qt::ZoomNativeGesture)
        return;
    const Point location = pointOf(event.position());
    for (View* v = m_window.hitTest(location); v; v = v->superview()) {
        // Example: a value of 0.1 is passed as a factor of 1.1, with the location left in window
        // coordinates.
        if (v->magnify(1.0 + event.value(), location))
            break;
    }
    event.accept();
}

QWidget* TouchDispatcher::nativeTargetAt(const Point& location, bool press) const
{
    // The first ancestor hosting a visible widget that contains the point decides.
    for (View* v = m_window.hitTest(location); v; v = v->superview()) {
        QWidget* native = v->hostedNativeWidget();
        // Without the window's widget the point cannot be mapped, so the view is skipped.
        if (!native || !native->isVisible() || !m_window.widget())
            continue;
        const QPoint local = native->mapFrom(m_window.widget(), location.toQPointF().toPoint());
        if (!native->rect().contains(local))
            continue;
        // For a press, a view that takes presses itself ends the search, so the press becomes a
        // touch; the wheel skips this check.
        if (press && !v->nativeWidgetTakesPresses())
            return nullptr;
        // The deepest child under the point takes it (the web engine's own input widget).
        QWidget* child = native->childAt(local);
        return child ? child : native;
    }
    return nullptr;
}

void TouchDispatcher::forward(QWidget* target, QMouseEvent& event)
{
    const QPointF local = target->mapFrom(m_window.widget(), event.position());
    QMouseEvent forwarded(event.type(), local, event.scenePosition(), event.globalPosition(), event.button(),
                          event.buttons(), event.modifiers());
    // An event the native widget ignores bubbles back up to the window's widget: ignore it there.
    m_forwarding = true;
    QCoreApplication::sendEvent(target, &forwarded);
    m_forwarding = false;
}

// --- touches ----------------------------------------------------------------------------

void TouchDispatcher::begin(const Point& location)
{
    // A press on no view starts no touch; with m_touch empty, its moves and release are dropped.
    View* hit = m_window.hitTest(location);
    if (!hit)
        return;
    const double now = platform::Clock::now();
    Touch touch;
    touch.m_identifier = m_nextIdentifier++;
    touch.m_phase = Touch::Phase::Began;
    touch.m_timestamp = now;
    touch.m_location = touch.m_previousLocation = location;
    touch.m_view = hit->weak_from_this();
    touch.m_window = m_window.weak_from_this();
    const Point d = location - m_lastTapLocation;
    // Example: last tap at 10.0 at (100,100), press at 10.3 at (110,105): 0.3 ≤ 0.35 and a
    // distance of about 11.2 ≤ 20, so the count grows by one. A time of -1 means no earlier tap.
    const bool repeated = m_lastTapTime >= 0 && now - m_lastTapTime <= kMultiTapInterval
        && std::hypot(d.x, d.y) <= kMultiTapDistance;
    touch.m_tapCount = repeated ? m_lastTapCount + 1 : 1;
    m_touch = touch;

    platform::RunLoop::main().setCurrentMode(platform::RunLoopMode::Tracking);
    m_recognizers.clear();
    // Collected once from the hit view upward; this order is also the delivery order.
    for (View* v = hit; v; v = v->superview()) {
        for (const auto& recognizer : v->gestureRecognizers()) {
            if (recognizer->isEnabled() && recognizer->shouldReceiveTouch(touch))
                m_recognizers.push_back(recognizer);
        }
    }
    m_viewReceives = true;
    deliverToRecognizers(Touch::Phase::Began);
    // Delivery can reach code that ends the touch, such as cancelTracking, so the touch is checked
    // again.
    if (!m_touch)
        return;
    const auto view = m_touch->m_view.lock();
    bool cancelledAlready = false;
    for (const auto& r : m_recognizers)
        cancelledAlready |= isActive(r->state()) && r->cancelsTouchesInView();
    // When a recogniser cancelling view touches is already active on Began, the view never sees
    // this touch, not even a cancel.
    if (cancelledAlready) {
        m_viewReceives = false;
    } else if (view) {
        view->touchesBegan({*m_touch});
    }
}

void TouchDispatcher::move(const Point& location, double timestamp)
{
    // Callers call this only while a touch is tracked.
    Touch& touch = *m_touch;
    touch.m_previousLocation = touch.m_location;
    touch.m_location = location;
    touch.m_timestamp = timestamp;
    touch.m_phase = Touch::Phase::Moved;
    deliverToRecognizers(Touch::Phase::Moved);
    cancelViewTouchesIfRecognized();
    // Delivery may have ended the touch, or a recogniser may have cut the view off.
    if (!m_touch || !m_viewReceives)
        return;
    if (const auto view = m_touch->m_view.lock())
        view->touchesMoved({*m_touch});
}

void TouchDispatcher::end(const Point& location, bool cancelled, double timestamp)
{
    Touch& touch = *m_touch;
    touch.m_previousLocation = touch.m_location;
    touch.m_location = location;
    touch.m_timestamp = timestamp;
    touch.m_phase = cancelled ? Touch::Phase::Cancelled : Touch::Phase::Ended;
    deliverToRecognizers(touch.m_phase);
    cancelViewTouchesIfRecognized();
    // A copy, so the view gets the final state even if a callback changes m_touch.
    const Touch finished = *m_touch;
    if (m_viewReceives) {
        if (const auto view = finished.m_view.lock()) {
            if (cancelled)
                view->touchesCancelled({finished});
            else
                view->touchesEnded({finished});
        }
    }
    // Cancelled touches do not count toward repeated taps.
    if (!cancelled) {
        m_lastTapTime = finished.m_timestamp;
        m_lastTapLocation = location;
        m_lastTapCount = finished.m_tapCount;
    }
    // The list is emptied before finishSequence, so whatever those calls trigger finds no
    // recognisers of the finished touch.
    const auto recognizers = std::move(m_recognizers);
    m_recognizers.clear();
    for (const auto& r : recognizers)
        r->finishSequence();
    m_touch.reset();
    m_viewReceives = false;
    platform::RunLoop::main().setCurrentMode(platform::RunLoopMode::Default);
}

void TouchDispatcher::cancelTracking()
{
    if (m_touch)
        end(m_touch->m_location, true, platform::Clock::now());
}

void TouchDispatcher::deliverToRecognizers(Touch::Phase phase)
{
    // A copy, because delivery can end the touch and clear m_recognizers.
    const auto recognizers = m_recognizers;
    for (const auto& r : recognizers) {
        if (isDone(r->state()))
            continue;
        // Once one recogniser has the touch, the others fail unless they may share it.
        bool excluded = false;
        for (const auto& other : recognizers) {
            if (other != r && isActive(other->state()) && !r->canRecognizeSimultaneouslyWith(*other))
                excluded = true;
        }
        // Only a Possible recogniser is failed, and it is set directly without delivery; one
        // already recognising keeps getting phases.
        if (excluded && r->state() == GestureRecognizer::State::Possible) {
            r->m_state = GestureRecognizer::State::Failed;
            continue;
        }
        r->deliver(phase, {*m_touch});
    }
}

void TouchDispatcher::cancelViewTouchesIfRecognized()
{
    if (!m_viewReceives)
        return;
    for (const auto& r : m_recognizers) {
        if (isActive(r->state()) && r->cancelsTouchesInView()) {
            m_viewReceives = false;
            // Only the view's copy is marked Cancelled; from here on the view gets nothing more of
            // this touch.
            Touch cancelled = *m_touch;
            cancelled.m_phase = Touch::Phase::Cancelled;
            if (const auto view = cancelled.m_view.lock())
                view->touchesCancelled({cancelled});
            return;
        }
    }
}

} // namespace ui
