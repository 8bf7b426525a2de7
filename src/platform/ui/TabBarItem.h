#pragma once

#include "platform/ui/Image.h"

#include <QString>

#include <functional>

namespace ui {

// A screen's entry in a tab bar: title, image and the image shown while selected. The tab bar
// showing it follows every change.
class TabBarItem {
public:
    TabBarItem() = default;
    TabBarItem(const QString& title, ImagePtr image, ImagePtr selectedImage = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    ImagePtr image() const { return m_image; }
    void setImage(ImagePtr image);
    // Falls back to the image when unset.
    ImagePtr selectedImage() const { return m_selectedImage ? m_selectedImage : m_image; }
    void setSelectedImage(ImagePtr image);
    long tag() const { return m_tag; }
    void setTag(long tag) { m_tag = tag; }

    // The tab bar showing this item listens here.
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    void changed();

    QString m_title;
    ImagePtr m_image;
    ImagePtr m_selectedImage;
    long m_tag = 0;
    std::function<void()> m_changed;
};

} // namespace ui
