#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace ui {

class BarButtonItem;
class View;

// What a navigation bar shows while a screen is on top of its stack: the title (or a title
// view), the left and right bar items, and the back item that the screen pushed next shows.
// The bar showing the item follows every change.
class NavigationItem : public std::enable_shared_from_this<NavigationItem> {
public:
    explicit NavigationItem(const QString& title = {});

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    // Shown in place of the title when set.
    std::shared_ptr<View> titleView() const { return m_titleView; }
    void setTitleView(std::shared_ptr<View> view);

    // A left item replaces the back button.
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return m_left; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return m_right; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);
    // The back button of the screen pushed over this one takes this item's title.
    std::shared_ptr<BarButtonItem> backBarButtonItem() const { return m_back; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides);

    // The bar showing this item listens here (one listener at a time).
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    void changed();

    QString m_title;
    std::shared_ptr<View> m_titleView;
    std::shared_ptr<BarButtonItem> m_left;
    std::shared_ptr<BarButtonItem> m_right;
    std::shared_ptr<BarButtonItem> m_back;
    bool m_hidesBackButton = false;
    std::function<void()> m_changed;
};

} // namespace ui
