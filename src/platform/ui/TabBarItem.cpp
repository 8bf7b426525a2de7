/*
 * Each setter stores its value and then calls changed(), which runs the change handler when one is
 * set.
 */
#include "platform/ui/TabBarItem.h"

namespace ui {

TabBarItem::TabBarItem(const QString& title, ImagePtr image, ImagePtr selectedImage)
    : m_title(title)
    , m_image(std::move(image))
    , m_selectedImage(std::move(selectedImage))
{
}

void TabBarItem::setTitle(const QString& title)
{
    m_title = title;
    changed();
}

void TabBarItem::setImage(ImagePtr image)
{
    m_image = std::move(image);
    changed();
}

void TabBarItem::setSelectedImage(ImagePtr image)
{
    m_selectedImage = std::move(image);
    changed();
}

void TabBarItem::changed()
{
    // Copying the handler first lets it replace itself while running.
    if (auto handler = m_changed)
        handler();
}

} // namespace ui
