/*
 * Turns touches on a web view into page scrolling and clicks. A pan recogniser may begin only
 * along an axis the page can scroll, and it sets the scroll position to the position at drag start
 * minus the finger's translation. On release, the finger's velocity starts two ScrollMotion values
 * that a display link steps each frame until both have finished. Scrolls reach the page as script
 * calls, so the handler keeps the position it last asked for and counts the scripts not yet
 * answered. m_alive cuts off callbacks that arrive after the handler is gone.
 */
#include "platform/web/WebTouchHandler.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>

namespace web {

WebTouchHandler::WebTouchHandler(ui::View& view, QWebEngineView& engineView)
    : m_view(view)
    , m_engineView(engineView)
    , m_pan(ui::PanGestureRecognizer::create({}))
{
    m_pan->addTarget(this, [this](ui::GestureRecognizer& g) { handlePan(static_cast<ui::PanGestureRecognizer&>(g)); });
    m_pan->setShouldBegin([this](ui::GestureRecognizer& g) {
        return canScroll(static_cast<ui::PanGestureRecognizer&>(g).translationInView(&m_view));
    });
    // A position the page reports by itself (a new page, a script, the wheel) is where the
    // next drag starts; while this handler's own scrolls are on their way it knows better.
    QObject::connect(page(), &QWebEnginePage::scrollPositionChanged, &m_engineView, [this, alive = std::weak_ptr<bool>(m_alive)] {
        // The page's own report replaces the remembered position only when no script scroll is
        // unanswered, nothing is coasting and no drag is tracked; otherwise it could be a stale
        // echo of this handler's scrolls.
        if (!alive.expired() && m_pendingScrolls == 0 && !isDecelerating() && m_pan->state() == ui::GestureRecognizer::State::Possible)
            m_position.reset();
    });
}

WebTouchHandler::~WebTouchHandler()
{
    // A touch sequence under way may keep the recogniser a little longer than this.
    m_pan->removeTarget(this);
    // The recogniser may outlive the handler, so its callback into canScroll is cleared along with
    // the target.
    m_pan->setShouldBegin({});
    stopDecelerating();
}

QWebEnginePage* WebTouchHandler::page() const { return m_engineView.page(); }

void WebTouchHandler::touchDown(const ui::Point& point)
{
    m_touchDown = point;
    stopDecelerating();
}

void WebTouchHandler::touchUp(const ui::Point& point)
{
    const ui::Point moved = point - m_touchDown;
    // The lift counts as a tap only when the finger moved less than the pan hysteresis; for
    // example, a move of (3, 4) is 5 points.
    if (std::hypot(moved.x, moved.y) < ui::PanGestureRecognizer::kHysteresis)
        click(point);
}

void WebTouchHandler::click(const ui::Point& point)
{
    // The engine's own input widget takes the click, as it would a press of the mouse.
    const QPoint local = point.toQPointF().toPoint();
    // The child widget under the point is the engine's input widget. Without one, the focus proxy
    // or the view itself takes the click.
    QWidget* target = m_engineView.childAt(local);
    if (!target)
        target = m_engineView.focusProxy() ? m_engineView.focusProxy() : &m_engineView;
    // The point is mapped into the target's coordinates, and the press (left button down) and
    // release (no buttons) are sent synchronously, in that order.
    const QPointF at = target->mapFrom(&m_engineView, QPointF(local));
    const QPointF global = target->mapToGlobal(at);
    target->setFocus(Qt::MouseFocusReason);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

ui::Point WebTouchHandler::maximumPosition() const
{
    // A zoom factor of zero or less is treated as 1 so the division below stays finite.
    const double zoom = page()->zoomFactor() > 0 ? page()->zoomFactor() : 1.0;
    const QSizeF content = page()->contentsSize();
    const ui::Size viewport = m_view.bounds().size;
    // Content size is in page units, so the viewport is divided by the zoom. For example, content
    // 2000 high with a 600 viewport at zoom 2 gives 2000 - 300 = 1700. Content smaller than the
    // viewport gives 0.
    return {std::max(0.0, content.width() - viewport.width / zoom),
            std::max(0.0, content.height() - viewport.height / zoom)};
}

ui::Point WebTouchHandler::currentPosition() const
{
    if (m_position)
        return *m_position;
    const QPointF p = page()->scrollPosition();
    return {p.x(), p.y()};
}

bool WebTouchHandler::canScroll(const ui::Point& t) const
{
    const ui::Point max = maximumPosition();
    // The larger component picks the axis, and ties count as vertical. For example, a translation
    // of (10, -3) may begin only if the page scrolls sideways.
    if (std::abs(t.x) > std::abs(t.y))
        return max.x > 0;
    return max.y > 0;
}

void WebTouchHandler::scrollTo(const ui::Point& position)
{
    // Asking for the same position again sends no script and leaves the pending count unchanged.
    if (m_position && *m_position == position)
        return;
    m_position = position;
    // The count rises before the script is sent and falls in its callback, but only while the
    // handler is alive.
    ++m_pendingScrolls;
    // In the application's own script world, where the page's scripts cannot replace scrollTo.
    page()->runJavaScript(QStringLiteral("window.scrollTo(%1, %2)").arg(position.x).arg(position.y),
                          QWebEngineScript::ApplicationWorld,
                          [this, alive = std::weak_ptr<bool>(m_alive)](const QVariant&) {
                              if (!alive.expired())
                                  --m_pendingScrolls;
                          });
}

void WebTouchHandler::handlePan(ui::PanGestureRecognizer& pan)
{
    const ui::Point max = maximumPosition();
    auto follow = [&] {
        // The finger's translation moves the page the opposite way: dragging 50 points down from y
        // 300 asks for y 250. The result is clamped to [0, max].
        const ui::Point wanted = m_dragStart - pan.translationInView(&m_view);
        scrollTo({std::clamp(wanted.x, 0.0, max.x), std::clamp(wanted.y, 0.0, max.y)});
    };
    switch (pan.state()) {
    case ui::GestureRecognizer::State::Began:
        stopDecelerating();
        m_dragStart = currentPosition();
        follow();
        break;
    case ui::GestureRecognizer::State::Changed:
        follow();
        break;
    case ui::GestureRecognizer::State::Ended: {
        follow();
        const ui::Point v = pan.velocityInView(&m_view);
        // The finger's velocity is negated because the content coasts against the finger's motion.
        startDecelerating({-v.x, -v.y});
        break;
    }
    default:
        break;
    }
}

void WebTouchHandler::startDecelerating(const ui::Point& velocity)
{
    const ui::Point max = maximumPosition(), at = currentPosition();
    const auto kResting = ui::ScrollMotion::kRestingSpeed;
    // An axis coasts only if it can scroll and is at least resting speed. The other axis rests at
    // its current position, so both motions always exist while coasting.
    const bool x = max.x > 0 && std::abs(velocity.x) >= kResting;
    const bool y = max.y > 0 && std::abs(velocity.y) >= kResting;
    if (!x && !y)
        return;
    m_motionX = x ? ui::ScrollMotion::decelerating(at.x, velocity.x, false) : ui::ScrollMotion::resting(at.x);
    m_motionY = y ? ui::ScrollMotion::decelerating(at.y, velocity.y, false) : ui::ScrollMotion::resting(at.y);
    m_lastFrame = platform::Clock::now();
    // The link may call back after the handler is gone, hence the alive check.
    m_displayLink = ui::DisplayLink::create([this, alive = std::weak_ptr<bool>(m_alive)](ui::DisplayLink&) {
        if (!alive.expired())
            tick();
    });
    // Common modes: the page keeps coasting while another touch is tracked elsewhere.
    m_displayLink->addToRunLoop(platform::RunLoop::main(), platform::RunLoopMode::Common);
}

void WebTouchHandler::stopDecelerating()
{
    m_motionX.reset();
    m_motionY.reset();
    if (auto link = std::exchange(m_displayLink, nullptr))
        link->invalidate();
}

void WebTouchHandler::tick()
{
    // Missing motions mean coasting was stopped, so the link is torn down.
    if (!m_motionX || !m_motionY)
        return stopDecelerating();
    const double now = platform::Clock::now();
    // The step is clamped to [0, 0.1] s: a 0.5 s stall advances only 0.1 s, and a clock that went
    // backwards advances nothing.
    const double dt = std::clamp(now - m_lastFrame, 0.0, 0.1);
    m_lastFrame = now;
    // The bounds are read every frame because the page's content size can change while it coasts.
    const ui::Point max = maximumPosition();
    m_motionX->step(dt, 0, max.x);
    m_motionY->step(dt, 0, max.y);
    scrollTo({m_motionX->position(), m_motionY->position()});
    // Coasting ends only once both axes have finished.
    if (m_motionX->isFinished() && m_motionY->isFinished())
        stopDecelerating();
}

} // namespace web
