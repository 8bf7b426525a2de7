/*
 * Each setter stores its value and tells the owning view through layerDidChange. Only the masking
 * setter skips unchanged values, and only it passes true.
 */
#include "platform/ui/Layer.h"

#include "platform/ui/View.h"

namespace ui {

void Layer::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    m_owner.layerDidChange(false);
}

void Layer::setBorderWidth(double width)
{
    m_borderWidth = width;
    m_owner.layerDidChange(false);
}

void Layer::setBorderColor(const Color& color)
{
    m_borderColor = color;
    m_owner.layerDidChange(false);
}

void Layer::setMasksToBounds(bool masks)
{
    if (m_masksToBounds == masks)
        return;
    m_masksToBounds = masks;
    m_owner.layerDidChange(true);
}

} // namespace ui
