#pragma once

#include "platform/ui/Color.h"

namespace ui {

class View;

// The look of a view's backing: corner radius, border and clipping. Values are kept exactly
// as set; each change redraws the view.
class Layer {
public:
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    Color borderColor() const { return m_borderColor; }
    void setBorderColor(const Color& color);
    // Clips the view's drawing and its subviews to its bounds (rounded by the corner radius).
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks);

private:
    friend class View;
    explicit Layer(View& owner)
        : m_owner(owner)
    {
    }

    View& m_owner;
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    Color m_borderColor = Color::black();
    bool m_masksToBounds = false;
};

} // namespace ui
