/*
 * Recognises a tap by storing the window location of the first touch when it begins, failing once
 * that touch moves more than kAllowableMovement away, and on release recognising only if the
 * touch's tap count reaches the required number.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

namespace ui {

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::create(Action action)
{
    return std::make_shared<TapGestureRecognizer>(std::move(action));
}

void TapGestureRecognizer::touchesBegan(const std::vector<Touch>& touches)
{
    if (!touches.empty())
        m_start = touches.front().locationInWindow();
}

void TapGestureRecognizer::touchesMoved(const std::vector<Touch>& touches)
{
    if (state() != State::Possible || touches.empty())
        return;
    const Point d = touches.front().locationInWindow() - m_start;
    if (std::hypot(d.x, d.y) > kAllowableMovement)
        setState(State::Failed);
}

void TapGestureRecognizer::touchesEnded(const std::vector<Touch>& touches)
{
    if (state() != State::Possible || touches.empty())
        return;
    // A release with too few taps fails instead of waiting for more.
    setState(touches.front().tapCount() >= m_tapsRequired ? State::Recognized : State::Failed);
}

} // namespace ui
