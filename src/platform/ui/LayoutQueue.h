#pragma once

#include <memory>
#include <vector>

namespace ui {

class View;

// The views that asked for layout. They are laid out together before the next frame is drawn,
// or on the next turn of the event loop when that comes first: as the phone lays out once per
// run-loop pass, and always before it displays.
class LayoutQueue {
public:
    static void schedule(const std::shared_ptr<View>& view);
    // Lays out the views that asked, and those that ask while these are laid out; a window
    // calls it before it draws a frame.
    static void flush();
};

} // namespace ui
