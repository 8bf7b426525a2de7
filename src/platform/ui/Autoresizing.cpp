/*
 * Computes a subview's new frame after its superview resizes, one axis at a time. Each axis splits
 * the size change among the flexible margin before, the length and the margin after, in proportion
 * to their current sizes.
 */
#include "platform/ui/Autoresizing.h"

namespace ui {

namespace {

void resizeAxis(double& position, double& length, double oldParentLength, double delta, bool flexibleBefore,
                bool flexibleLength, bool flexibleAfter)
{
    // `after` is the trailing margin, measured in the old parent length.
    const double before = position, after = oldParentLength - position - length;
    const int count = int(flexibleBefore) + int(flexibleLength) + int(flexibleAfter);
    // Nothing flexible: the axis keeps its position and length.
    if (count == 0)
        return;
    const double total = (flexibleBefore ? before : 0) + (flexibleLength ? length : 0) + (flexibleAfter ? after : 0);
    // Example: old width 300, x 50, width 100 (so after is 150), width and right margin flexible,
    // delta +50: total is 250, so width grows by 20 and the right margin takes the other 30.
    auto share = [&](double part) { return total > 0 ? delta * part / total : delta / count; };
    // Only position and length are written; the after margin gets its share implicitly.
    if (flexibleBefore)
        position += share(before);
    if (flexibleLength)
        length += share(length);
}

} // namespace

Rect autoresizedFrame(const Rect& frame, AutoresizingMask mask, const Size& oldSize, const Size& newSize)
{
    Rect f = frame;
    // x uses left, width and right; y below uses top, height and bottom.
    resizeAxis(f.origin.x, f.size.width, oldSize.width, newSize.width - oldSize.width,
               mask.testFlag(Autoresizing::FlexibleLeftMargin), mask.testFlag(Autoresizing::FlexibleWidth),
               mask.testFlag(Autoresizing::FlexibleRightMargin));
    resizeAxis(f.origin.y, f.size.height, oldSize.height, newSize.height - oldSize.height,
               mask.testFlag(Autoresizing::FlexibleTopMargin), mask.testFlag(Autoresizing::FlexibleHeight),
               mask.testFlag(Autoresizing::FlexibleBottomMargin));
    return f;
}

} // namespace ui
