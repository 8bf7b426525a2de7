#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"

// The house screen's sizes: s × k with s = W / 375, and the body font (16 points on screens
// wider than 375, else 15).
inline double houseScaled(double k) { return ui::Screen::main().bounds().size.width * k / 375.0; }

inline ui::Font houseBodyFont()
{
    return ui::Font::systemFontOfSize(ui::Screen::main().bounds().size.width > 375 ? 16 : 15);
}
