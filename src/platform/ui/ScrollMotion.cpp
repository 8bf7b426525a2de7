/*
 * Advances one axis of post-release scrolling in substeps of at most 1/240 second. A motion either
 * decelerates freely, keeping kDecelerationRate of its velocity per millisecond, or follows a
 * critically damped spring. The spring is used when a target is set, or when the position is past
 * the range and the motion bounces. It finishes within half a point and below kRestingSpeed.
 * Motions that do not bounce are clamped to the range. The static helpers map finger distance to
 * rubber-band stretch and back, and choose the page a paging drag settles on.
 */
#include "platform/ui/ScrollMotion.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// Small steps keep the spring stable whatever the frame rate.
constexpr double kSubstep = 1.0 / 240;
constexpr double kRestingDistance = 0.5;
constexpr double kRubberBandCoefficient = 0.55;

// How far the content goes for a finger `distance` past the edge: less and less, never more
// than the view's size.
double rubberBand(double distance, double dimension)
{
    if (dimension <= 0)
        return 0;
    // For example, a distance of 100 in a dimension of 500 gives 100 * 0.55 / 500 = 0.11, so the
    // stretch is (1 - 1/1.11) * 500, about 49.5. The stretch approaches the dimension but never
    // reaches it.
    return (1 - 1 / (distance * kRubberBandCoefficient / dimension + 1)) * dimension;
}

// The finger distance that gave a content `stretch` past the edge.
double unrubberBand(double stretch, double dimension)
{
    // This is the inverse of rubberBand, so 49.5 in 500 maps back to about 100. A stretch at or
    // beyond the dimension has no finite inverse and is returned unchanged.
    if (dimension <= 0 || stretch >= dimension)
        return stretch;
    return (1 / (1 - stretch / dimension) - 1) * dimension / kRubberBandCoefficient;
}
} // namespace

double ScrollMotion::rubberBanded(double value, double min, double max, double dimension, bool bounces)
{
    if (value < min)
        return bounces ? min - rubberBand(min - value, dimension) : min;
    if (value > max)
        return bounces ? max + rubberBand(value - max, dimension) : max;
    return value;
}

double ScrollMotion::unrubberBanded(double value, double min, double max, double dimension)
{
    if (value < min)
        return min - unrubberBand(min - value, dimension);
    if (value > max)
        return max + unrubberBand(value - max, dimension);
    return value;
}

double ScrollMotion::pageTarget(double position, double velocity, double dragStart, double pageSize, double min,
                                double max)
{
    // A page size of zero or less means no paging, so the position stays where it is.
    if (pageSize <= 0)
        return position;
    const double current = position / pageSize;
    double target = std::round(current);
    // Example: page 375, position 500 (page 1.33). A slow release rounds to page 1. A release at
    // 400 points a second flicks to floor + 1 = 2, but a drag that began at 0 is limited to pages
    // -1 to 1, which gives 375.
    if (velocity > kPagingFlickSpeed)
        target = std::floor(current) + 1;
    else if (velocity < -kPagingFlickSpeed)
        target = std::ceil(current) - 1;
    const double startPage = std::round(dragStart / pageSize);
    target = std::clamp(target, startPage - 1, startPage + 1);
    // A max below min is treated as min, so the result always lies within the scrollable range.
    return std::clamp(target * pageSize, min, std::max(min, max));
}

ScrollMotion::ScrollMotion(double position, double velocity, bool bounces)
    : m_position(position)
    , m_velocity(velocity)
    , m_bounces(bounces)
{
}

ScrollMotion ScrollMotion::decelerating(double position, double velocity, bool bounces)
{
    return ScrollMotion(position, velocity, bounces);
}

ScrollMotion ScrollMotion::settling(double position, double velocity, double target, bool bounces)
{
    ScrollMotion motion(position, velocity, bounces);
    motion.m_hasTarget = true;
    motion.m_target = target;
    return motion;
}

ScrollMotion ScrollMotion::resting(double position)
{
    ScrollMotion motion(position, 0, true);
    motion.m_finished = true;
    return motion;
}

void ScrollMotion::shift(double delta)
{
    m_position += delta;
    // The target moves with the position, so a settling spring keeps the same distance to go.
    m_target += delta;
}

void ScrollMotion::springTowards(double anchor, double dt)
{
    const double w = kSpringFrequency;
    // The damping of 2w makes the spring critically damped. Velocity is updated before position,
    // which keeps small steps stable.
    const double acceleration = -w * w * (m_position - anchor) - 2 * w * m_velocity;
    m_velocity += acceleration * dt;
    m_position += m_velocity * dt;
    // Within 0.5 points and below kRestingSpeed, the position snaps onto the anchor and the motion
    // ends.
    if (std::abs(m_position - anchor) < kRestingDistance && std::abs(m_velocity) < kRestingSpeed) {
        m_position = anchor;
        m_velocity = 0;
        m_finished = true;
    }
}

void ScrollMotion::step(double dt, double min, double max)
{
    // A max below min collapses the range to min.
    max = std::max(min, max);
    // For example, a dt of 1/60 runs four substeps of 1/240. The 1e-12 guard ends the loop despite
    // rounding in `left`, and the loop stops early once the motion finishes.
    for (double left = dt; left > 1e-12 && !m_finished; left -= kSubstep) {
        const double h = std::min(left, kSubstep);
        if (m_hasTarget) {
            springTowards(m_target, h);
        } else if (m_position < min || m_position > max) {
            const double edge = m_position < min ? min : max;
            if (!m_bounces) {
                m_position = edge;
                m_velocity = 0;
                m_finished = true;
            } else {
                springTowards(edge, h);
            }
        } else {
            // At 0.998 per millisecond, one second of free motion keeps 0.998^1000, about 13.5
            // percent of the speed.
            m_velocity *= std::pow(kDecelerationRate, h * 1000);
            m_position += m_velocity * h;
            if (!m_bounces && (m_position < min || m_position > max)) {
                m_position = std::clamp(m_position, min, max);
                m_velocity = 0;
            }
            // Resting counts only inside the range. A slow motion outside it springs back on later
            // substeps instead.
            if (std::abs(m_velocity) < kRestingSpeed && m_position >= min && m_position <= max) {
                m_velocity = 0;
                m_finished = true;
            }
        }
        // A non-bouncing motion, settling springs included, never leaves the range. A target
        // within half a point of the clamped edge counts as reached.
        if (!m_bounces && (m_position < min || m_position > max)) {
            m_position = std::clamp(m_position, min, max);
            if (m_hasTarget && std::abs(m_position - m_target) < kRestingDistance) {
                m_position = m_target;
                m_finished = true;
            }
            m_velocity = 0;
        }
    }
}

} // namespace ui
