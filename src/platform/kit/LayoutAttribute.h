#pragma once

#include <memory>

namespace ui {
class View;
}

namespace kit {

// The edges, sizes and centre lines that layout constraints relate.
enum class LayoutAttribute { Left, Right, Top, Bottom, Width, Height, CenterX, CenterY };

// An attribute of a particular view, the second item of a constraint. The view is held weakly:
// a constraint does not keep the views it mentions alive.
struct ViewAttribute {
    std::weak_ptr<const ui::View> view;
    LayoutAttribute attribute = LayoutAttribute::Left;
};

ViewAttribute leftOf(const ui::View& view);
ViewAttribute rightOf(const ui::View& view);
ViewAttribute topOf(const ui::View& view);
ViewAttribute bottomOf(const ui::View& view);
ViewAttribute widthOf(const ui::View& view);
ViewAttribute heightOf(const ui::View& view);
ViewAttribute centerXOf(const ui::View& view);
ViewAttribute centerYOf(const ui::View& view);

} // namespace kit
