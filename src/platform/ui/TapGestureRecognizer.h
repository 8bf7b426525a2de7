#pragma once

#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

namespace ui {

// Recognises a tap: a press released without moving further than the platform allows, with
// the required number of taps in quick succession (the touch's tap count).
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kAllowableMovement = 10.0;

    using GestureRecognizer::GestureRecognizer;
    static std::shared_ptr<TapGestureRecognizer> create(Action action);

    int numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(int taps) { m_tapsRequired = std::max(1, taps); }

protected:
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;

private:
    int m_tapsRequired = 1;
    Point m_start;
};

} // namespace ui
