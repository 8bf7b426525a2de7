#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <optional>

namespace ui {

class Control;
class TabBarItem;

// The bar of a tab bar controller: one button per item (image over title), the selected one
// in the tint colour. A tap on a button asks the controller to select its tab.
class TabBar : public View {
public:
    static constexpr double kHeight = 49.0;

    TabBar();
    explicit TabBar(const Rect& frame);

    void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return m_items; }
    // -1 when none.
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    TabBarItem* selectedItem() const;
    std::optional<Color> barTintColor() const { return m_barTintColor; }
    void setBarTintColor(const Color& color);

    // The button drawn for the item at `index`, or null.
    Control* buttonAtIndex(int index) const;
    void setSelectionHandler(std::function<void(int)> handler) { m_selectionHandler = std::move(handler); }

    void layoutSubviews() override;

private:
    void refresh();

    std::vector<std::shared_ptr<TabBarItem>> m_items;
    std::vector<std::shared_ptr<Control>> m_buttons;
    std::shared_ptr<View> m_hairline;
    int m_selected = -1;
    std::optional<Color> m_barTintColor;
    std::function<void(int)> m_selectionHandler;
};

} // namespace ui
