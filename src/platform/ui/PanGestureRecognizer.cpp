#include "platform/ui/PanGestureRecognizer.h"

#include <algorithm>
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

// The movement from the oldest sample inside the window to the latest, over their time apart
// (a lone latest sample is measured from the one before it: sparse moves still have a speed).
// A release where the last move left the finger keeps that speed, unless the finger rested
// there for the whole window before lifting.
Point PanGestureRecognizer::velocityInView(const View*) const
{
    if (m_samples.size() < 2)
        return {};
    const Sample& last = m_samples.back();
    if (m_restingSince >= 0 && m_liftTime - m_restingSince >= kVelocityWindow - 1e-9)
        return {};
    size_t i = 0;
    while (i + 1 < m_samples.size() && m_samples[i].time < last.time - kVelocityWindow - 1e-9)
        ++i;
    const Sample* first = &m_samples[std::min(i, m_samples.size() - 2)];
    const double dt = last.time - first->time;
    if (dt <= 0)
        return {};
    return {(last.point.x - first->point.x) / dt, (last.point.y - first->point.y) / dt};
}

void PanGestureRecognizer::sample(const Touch& touch)
{
    const double now = touch.timestamp();
    m_current = touch.locationInWindow();
    // Several events at one instant (a hand-driven clock) count as one, at the latest place.
    if (!m_samples.empty() && m_samples.back().time >= now)
        m_samples.back().point = m_current;
    else
        m_samples.push_back({now, m_current});
    // Keep one sample older than the window, so that the window's start is always covered.
    while (m_samples.size() > 2 && m_samples[1].time < now - kVelocityWindow)
        m_samples.pop_front();
}

void PanGestureRecognizer::touchesBegan(const std::vector<Touch>& touches)
{
    if (touches.empty())
        return;
    m_samples.clear();
    m_restingSince = -1;
    sample(touches.front());
    m_start = m_current;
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
    if (!touches.empty()) {
        const Touch& touch = touches.front();
        if (!m_samples.empty() && touch.locationInWindow() == m_samples.back().point) {
            // Lifted where it last moved: no new sample, only the time it rested there.
            m_restingSince = m_samples.back().time;
            m_liftTime = touch.timestamp();
        } else {
            sample(touch);
        }
    }
    if (state() == State::Began || state() == State::Changed)
        setState(State::Ended);
    else if (state() == State::Possible)
        setState(State::Failed);
}

void PanGestureRecognizer::reset()
{
    m_start = m_current = m_offset = Point{};
    m_samples.clear();
    m_restingSince = -1;
    m_liftTime = 0;
}

} // namespace ui
