#include "platform/ui/PanGestureRecognizer.h"

#include <cmath>

namespace ui {

std::shared_ptr<PanGestureRecognizer> PanGestureRecognizer::create(Action action)
{
    return std::make_shared<PanGestureRecognizer>(std::move(action));
}

// Without rotation or scaling, a movement reads the same in every view's coordinates.
Point PanGestureRecognizer::translationInView(const View*) const { return m_current - m_start + m_offset; }

void PanGestureRecognizer::setTranslation(const Point& translation, const View*)
{
    m_offset = translation - (m_current - m_start);
}

Point PanGestureRecognizer::velocityInView(const View*) const { return m_velocity; }

void PanGestureRecognizer::sample(const Touch& touch)
{
    const double dt = touch.timestamp() - m_lastTime;
    const Point p = touch.locationInWindow();
    if (dt > 0)
        m_velocity = {(p.x - m_lastPoint.x) / dt, (p.y - m_lastPoint.y) / dt};
    m_lastPoint = p;
    m_lastTime = touch.timestamp();
    m_current = p;
}

void PanGestureRecognizer::touchesBegan(const std::vector<Touch>& touches)
{
    if (touches.empty())
        return;
    m_start = m_current = m_lastPoint = touches.front().locationInWindow();
    m_lastTime = touches.front().timestamp();
}

void PanGestureRecognizer::touchesMoved(const std::vector<Touch>& touches)
{
    if (touches.empty())
        return;
    sample(touches.front());
    if (state() == State::Possible) {
        const Point d = m_current - m_start;
        if (std::hypot(d.x, d.y) >= kHysteresis)
            setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const std::vector<Touch>& touches)
{
    if (!touches.empty())
        sample(touches.front());
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else if (state() == State::Possible)
        setState(State::Failed);
}

void PanGestureRecognizer::reset()
{
    m_start = m_current = m_offset = m_velocity = m_lastPoint = Point{};
    m_lastTime = 0;
}

} // namespace ui
