#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

#include <functional>
#include <optional>

namespace ui {

class BarButtonItem;
class Button;
class Label;
class NavigationItem;

// How a navigation bar draws its title; unset values take the bar's defaults.
struct TitleTextAttributes {
    std::optional<Color> foregroundColor;
    std::optional<Font> font;
};

// The bar at the top of a navigation stack: the top item's title (or title view) in the
// middle, its left and right bar items at the sides, or a back button on the left when the
// top screen was pushed over another. Its background reaches up behind the status bar.
// Bar items take the bar's tint colour unless they have their own.
class NavigationBar : public View {
public:
    static constexpr double kHeight = 44.0;
    static constexpr double kMargin = 8.0;

    NavigationBar();
    explicit NavigationBar(const Rect& frame);

    // A translucent bar lets screens run under it; the navigation controller follows changes.
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent);
    std::optional<Color> barTintColor() const { return m_barTintColor; }
    void setBarTintColor(const Color& color);
    TitleTextAttributes titleTextAttributes() const { return m_titleAttributes; }
    void setTitleTextAttributes(const TitleTextAttributes& attributes);

    // The items shown: the top one, and the one below it (null at the root of the stack),
    // whose back item titles the back button.
    void setItems(std::shared_ptr<NavigationItem> top, std::shared_ptr<NavigationItem> below);
    NavigationItem* topItem() const { return m_top.get(); }
    NavigationItem* backItem() const { return m_below.get(); }
    // What a tap on the back button does (the navigation controller pops).
    void setBackAction(std::function<void()> action) { m_backAction = std::move(action); }
    void setTranslucencyHandler(std::function<void()> handler) { m_translucencyChanged = std::move(handler); }

    // The views shown now (null when absent).
    Label* titleLabel() const;
    View* titleView() const;
    Button* backButton() const;
    View* leftItemView() const;
    View* rightItemView() const;
    // The back button's title: the item below's back item title, else its title, else "Back".
    QString backTitle() const;

    void layoutSubviews() override;

private:
    void updateBackground();
    void refresh();
    void show(const std::shared_ptr<View>& view);

    bool m_translucent = true;
    std::optional<Color> m_barTintColor;
    TitleTextAttributes m_titleAttributes;
    std::shared_ptr<NavigationItem> m_top;
    std::shared_ptr<NavigationItem> m_below;
    std::function<void()> m_backAction;
    std::function<void()> m_translucencyChanged;
    std::shared_ptr<View> m_background;
    std::shared_ptr<View> m_hairline;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Button> m_backButton;
    // Views taken from the items, in the bar while shown.
    std::shared_ptr<View> m_left;
    std::shared_ptr<View> m_right;
    std::shared_ptr<View> m_titleView;
    std::shared_ptr<BarButtonItem> m_leftItem;
    std::shared_ptr<BarButtonItem> m_rightItem;
};

} // namespace ui
