/*
 * Builds the row of tab buttons, one per item, each showing the item's image over its title, and
 * keeps it in step with the selection and with later changes to the items. setItems drops the old
 * buttons and change handlers, makes new buttons whose taps pass their index to the selection
 * handler, and subscribes to each item so that a change redraws the bar. refresh marks the
 * selected button and recolours every button. layoutSubviews splits the width evenly under a
 * hairline along the top.
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarItem.h"

namespace ui {

namespace {

const Color kDefaultBarColor = Color::fromRgb(0.97, 0.97, 0.97, 0.95);
const Color kUnselectedColor = Color::fromRgb(0.57, 0.57, 0.57);
constexpr double kImageSide = 30.0;
constexpr double kTitleHeight = 14.0;

// One tab: the item's image above its title.
class TabBarButton : public Control {
public:
    TabBarButton()
        : m_image(ImageView::create())
        , m_title(Label::create())
    {
        m_image->setContentMode(ContentMode::ScaleAspectFit);
        m_image->setTintsAutomaticImages(true);
        m_title->setFont(Font::systemFontOfSize(10));
        m_title->setTextAlignment(TextAlignment::Center);
        addSubview(m_image);
        addSubview(m_title);
    }

    void show(const TabBarItem& item, const Color& selectedColor)
    {
        const Color color = isSelected() ? selectedColor : kUnselectedColor;
        m_image->setImage(isSelected() ? item.selectedImage() : item.image());
        m_image->setTintColor(color);
        m_title->setText(item.title());
        m_title->setTextColor(color);
        setNeedsLayout();
    }

    void layoutSubviews() override
    {
        Control::layoutSubviews();
        const Rect b = bounds();
        // An empty title takes no height, so the image is centred in the whole button.
        const double titleHeight = m_title->text().isEmpty() ? 0 : kTitleHeight;
        // The image keeps 4 points clear of the title and shrinks in a short bar: a 49-point bar
        // with a title leaves 49 - 14 - 4 = 31, so the full 30-point side fits.
        const double side = std::min(kImageSide, b.height() - titleHeight - 4);
        // Centred in the space above the title: (49 - 14 - 30) / 2 = 2.5 from the top.
        m_image->setFrame(Rect(b.midX() - side / 2, (b.height() - titleHeight - side) / 2, side, side));
        m_title->setFrame(Rect(0, b.height() - titleHeight - 2, b.width(), titleHeight));
    }

private:
    std::shared_ptr<ImageView> m_image;
    std::shared_ptr<Label> m_title;
};

} // namespace

TabBar::TabBar()
    : TabBar(Rect(0, Screen::main().bounds().height() - kHeight, Screen::main().bounds().width(), kHeight))
{
}

TabBar::TabBar(const Rect& frame)
    : View(frame)
    , m_hairline(View::create(Rect(0, 0, frame.width(), 0.5)))
{
    setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
    setBackgroundColor(kDefaultBarColor);
    m_hairline->setBackgroundColor(Color::fromRgb(0, 0, 0, 0.3));
    m_hairline->setAutoresizingMask(Autoresizing::FlexibleWidth);
    addSubview(m_hairline);
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items)
{
    // Old items are detached first, so a change to an item that has left the bar no longer
    // refreshes it.
    for (const auto& item : m_items)
        item->setChangeHandler({});
    for (const auto& button : m_buttons)
        button->removeFromSuperview();
    m_buttons.clear();
    m_items = std::move(items);
    // The closures hold the bar weakly, so a button or item keeping its handler does not keep the
    // bar alive; once the bar is gone they do nothing.
    const std::weak_ptr<View> weak = weak_from_this();
    for (size_t i = 0; i < m_items.size(); ++i) {
        auto button = std::make_shared<TabBarButton>();
        // The index is captured by value, so a tap reports the button's position as of this call.
        button->addTarget(this, [weak, i](Control&) {
            auto bar = std::static_pointer_cast<TabBar>(weak.lock());
            if (bar && bar->m_selectionHandler)
                bar->m_selectionHandler(int(i));
        }, ControlEvent::TouchUpInside);
        addSubview(button);
        m_buttons.push_back(button);
        m_items[i]->setChangeHandler([weak] {
            if (auto bar = std::static_pointer_cast<TabBar>(weak.lock()))
                bar->refresh();
        });
    }
    // A selection past the new end falls back to the first tab, or to -1 with no items; an index
    // still in range is kept even if another item now sits there.
    if (m_selected >= int(m_items.size()))
        m_selected = m_items.empty() ? -1 : 0;
    refresh();
}

void TabBar::setSelectedIndex(int index)
{
    // Any out-of-range index, negative ones included, clears the selection.
    m_selected = index >= 0 && index < int(m_items.size()) ? index : -1;
    refresh();
}

// Relies on m_selected being -1 or a valid index, as setItems and setSelectedIndex keep it.
TabBarItem* TabBar::selectedItem() const { return m_selected >= 0 ? m_items[size_t(m_selected)].get() : nullptr; }

void TabBar::setBarTintColor(const Color& color)
{
    m_barTintColor = color;
    setBackgroundColor(color);
}

Control* TabBar::buttonAtIndex(int index) const
{
    return index >= 0 && index < int(m_buttons.size()) ? m_buttons[size_t(index)].get() : nullptr;
}

void TabBar::refresh()
{
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        // Every entry of m_buttons is made by setItems as a TabBarButton, which is what makes this
        // cast hold.
        auto& button = static_cast<TabBarButton&>(*m_buttons[i]);
        button.setSelected(int(i) == m_selected);
        // The selected state is set before show, because show picks the image and colour from
        // isSelected.
        button.show(*m_items[i], tintColor());
    }
    setNeedsLayout();
}

void TabBar::layoutSubviews()
{
    View::layoutSubviews();
    const Rect b = bounds();
    m_hairline->setFrame(Rect(0, 0, b.width(), 0.5));
    // Buttons share the width equally: a 375-point bar with 5 items gives 75-point buttons at x =
    // 0, 75, … 300; the empty case avoids a division by zero.
    const double width = m_buttons.empty() ? 0 : b.width() / double(m_buttons.size());
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setFrame(Rect(width * double(i), 0, width, b.height()));
}

} // namespace ui
