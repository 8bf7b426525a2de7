/*
 * Holds what a bar shows for one screen. Each setter stores its value and then calls changed(),
 * which runs the single change handler if one is set, so the bar showing the item can refresh
 * after every edit.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

namespace ui {

NavigationItem::NavigationItem(const QString& title)
    : m_title(title)
{
}

// Notifies even when the new title equals the old one.
void NavigationItem::setTitle(const QString& title)
{
    m_title = title;
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view)
{
    m_titleView = std::move(view);
    changed();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item)
{
    m_left = std::move(item);
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item)
{
    m_right = std::move(item);
    changed();
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item)
{
    m_back = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides)
{
    m_hidesBackButton = hides;
    changed();
}

void NavigationItem::changed()
{
    // Copied: the handler may replace itself.
    if (auto handler = m_changed)
        handler();
}

} // namespace ui
