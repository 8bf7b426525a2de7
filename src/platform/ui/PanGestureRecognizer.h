#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// Recognises a drag: it begins once the touch has moved a few points, changes with every
// move and ends on release. Translation and velocity are read in a view's coordinates.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kHysteresis = 10.0;

    using GestureRecognizer::GestureRecognizer;
    static std::shared_ptr<PanGestureRecognizer> create(Action action);

    // Movement since the touch went down (or since setTranslation).
    Point translationInView(const View* view) const;
    void setTranslation(const Point& translation, const View* view);
    // Points per second over the latest moves.
    Point velocityInView(const View* view) const;

protected:
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void reset() override;

private:
    void sample(const Touch& touch);

    Point m_start;
    Point m_current;
    Point m_offset;
    Point m_velocity;
    Point m_lastPoint;
    double m_lastTime = 0;
};

} // namespace ui
