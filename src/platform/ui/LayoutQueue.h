#pragma once

#include <memory>
#include <vector>

namespace ui {

class View;

// The views that asked for layout; they are laid out together on the next turn of the event
// loop, as the phone lays out once per run-loop pass.
class LayoutQueue {
public:
    static void schedule(const std::shared_ptr<View>& view);

private:
    static void flush();
};

} // namespace ui
