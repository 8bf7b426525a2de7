#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

#include <QString>

#include <optional>

namespace ui {

// How the lines of a paragraph are set.
struct ParagraphStyle {
    // Points added between the bottom of one line and the top of the next.
    double lineSpacing = 0;
};

// A text with one set of attributes over its whole length; an attribute left empty takes the
// showing view's own.
struct AttributedString {
    QString string;
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
    std::optional<ParagraphStyle> paragraphStyle;
};

} // namespace ui
