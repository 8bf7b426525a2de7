#pragma once

namespace ui {

// One axis of a scroll view's motion after the finger lifts, advanced frame by frame on the
// clock: free deceleration at the platform's rate, and a critically damped spring that pulls
// the content back inside its range or onto a target (a page). The static helpers give the
// geometry of a drag along one axis: the rubber band past the edges and the page to settle on.
class ScrollMotion {
public:
    // Velocity kept per millisecond of free deceleration.
    static constexpr double kDecelerationRate = 0.998;
    // Below this speed (points a second) the content rests.
    static constexpr double kRestingSpeed = 10.0;
    // Angular frequency of the spring: a bounce back takes about half a second.
    static constexpr double kSpringFrequency = 12.0;
    // A release faster than this (points a second) turns the page that way.
    static constexpr double kPagingFlickSpeed = 300.0;

    // Where a drag leaves the content for a finger at `value`: past the range [min, max] it
    // follows less and less (or not at all without bouncing).
    static double rubberBanded(double value, double min, double max, double dimension, bool bounces);
    // The finger position that gave a content at `value` (a drag that starts on a stretch).
    static double unrubberBanded(double value, double min, double max, double dimension);
    // The page a paging drag released at `position` settles on: the nearest one, or the next
    // one in the direction of a flick, never more than one page from where the drag began.
    static double pageTarget(double position, double velocity, double dragStart, double pageSize, double min,
                             double max);

    // Free deceleration from `position` at `velocity` (points a second). Past the range it
    // springs back when bouncing, and stops at the edge when not.
    static ScrollMotion decelerating(double position, double velocity, bool bounces);
    // A spring onto `target`.
    static ScrollMotion settling(double position, double velocity, double target, bool bounces);
    // No motion at all.
    static ScrollMotion resting(double position);

    // Advances by `dt` seconds against the range [min, max] (read anew every frame, as the
    // content inset may change meanwhile).
    void step(double dt, double min, double max);
    // The content was moved by hand meanwhile: the motion carries on from there.
    void shift(double delta);

    double position() const { return m_position; }
    double velocity() const { return m_velocity; }
    bool isFinished() const { return m_finished; }

private:
    ScrollMotion(double position, double velocity, bool bounces);
    void springTowards(double anchor, double dt);

    double m_position = 0;
    double m_velocity = 0;
    bool m_bounces = true;
    bool m_hasTarget = false;
    double m_target = 0;
    bool m_finished = false;
};

} // namespace ui
