#pragma once

namespace ui {

// Horizontal placement of text in its rectangle; Natural is left for the system's scripts.
enum class TextAlignment { Left, Center, Right, Justified, Natural };

// What happens to text that does not fit: wrapping, clipping or truncation with an ellipsis.
enum class LineBreakMode {
    ByWordWrapping,
    ByCharWrapping,
    ByClipping,
    ByTruncatingHead,
    ByTruncatingTail,
    ByTruncatingMiddle,
};

} // namespace ui
