#pragma once

#include <memory>

namespace ui {

// While a screen transition animates (push, pop, presentation, dismissal), the application
// ignores new touches, as the platform does: a tap on a screen still sliding in would act on a
// screen that is not yet in place. A block lasts as long as any copy of its token.
class InteractionBlock {
public:
    using Token = std::shared_ptr<void>;

    static Token begin();
    static bool isIgnoringInteraction();
};

} // namespace ui
