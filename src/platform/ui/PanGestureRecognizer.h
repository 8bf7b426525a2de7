#pragma once

#include "platform/ui/GestureRecognizer.h"

#include <deque>

namespace ui {

// Recognises a drag: it begins once the touch has moved a few points, changes with every
// move and ends on release. Translation and velocity are read in a view's coordinates.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kHysteresis = 10.0;
    // The velocity is the movement over this last stretch of time, read up to the latest
    // move: a finger lifted within it after its last move keeps its speed, one held still
    // for this long before lifting has none.
    static constexpr double kVelocityWindow = 0.1;

    using GestureRecognizer::GestureRecognizer;
    static std::shared_ptr<PanGestureRecognizer> create(Action action);

    // Movement since the touch went down (or since setTranslation).
    Point translationInView(const View* view) const;
    void setTranslation(const Point& translation, const View* view);
    // Points per second over the latest moves (see kVelocityWindow).
    Point velocityInView(const View* view) const;

protected:
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void reset() override;

private:
    struct Sample {
        double time;
        Point point;
    };
    void sample(const Touch& touch);

    Point m_start;
    Point m_current;
    Point m_offset;
    // The touch's recent positions, oldest first, covering at least kVelocityWindow.
    std::deque<Sample> m_samples;
    // A release where the last move left the finger: since when it rested there, and when it
    // lifted (-1: not resting).
    double m_restingSince = -1;
    double m_liftTime = 0;
};

} // namespace ui
