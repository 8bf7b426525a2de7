#pragma once

#include "platform/ui/Geometry.h"

namespace ui {

// The phone's screen: its bounds come from the run command's screen size (375 x 667 unless
// set); tests may set them. Every size that scales with the width reads them when used.
class Screen {
public:
    static Screen& main();

    Rect bounds() const;
    double scale() const { return 2.0; }

    // Overrides the configured size (tests: 320, 375 or 414 points wide).
    static void setMainBounds(const Size& size);
    // Back to the configured size.
    static void resetMainBounds();

private:
    Screen() = default;
};

} // namespace ui
