#include "platform/ui/InteractionBlock.h"

namespace ui {

namespace {
int& blocks()
{
    static int count = 0;
    return count;
}
} // namespace

InteractionBlock::Token InteractionBlock::begin()
{
    ++blocks();
    // Released with the last copy, however the transition ends (finished, or its owner gone).
    return Token(nullptr, [](void*) { --blocks(); });
}

bool InteractionBlock::isIgnoringInteraction() { return blocks() > 0; }

} // namespace ui
