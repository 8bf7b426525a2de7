/*
 * A bar item holds its title, image, style, insets, tint, enabled state and action. Its button is
 * built lazily in view(), and every setter pushes the state into it through update(), which does
 * nothing until the button exists. Taps reach performAction through a weak reference, so the
 * button does not keep the item alive. sizeInBar measures with the same font and fitting the
 * button draws with. A custom view bypasses all of this and is returned and measured as it is.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QFontMetricsF>

#include <algorithm>

namespace ui {

namespace {

// Padding on each side of a title.
constexpr double kTitlePadding = 8.0;

Font titleFont(BarButtonItem::Style style)
{
    return style == BarButtonItem::Style::Done ? Font::boldSystemFontOfSize(17) : Font::systemFontOfSize(17);
}

// The image scaled down (never up) to fit `room`, keeping its proportions.
Size fitted(const Size& image, const Size& room)
{
    if (image.isEmpty() || room.width <= 0 || room.height <= 0)
        return {0, 0};
    // The 1.0 keeps an image from scaling up: 40×40 in a 1e9×24 room scales by 0.6, to 24×24.
    const double scale = std::min({1.0, room.width / image.width, room.height / image.height});
    return {image.width * scale, image.height * scale};
}

// The item's button: its image fitted and centred in the bounds less the item's insets.
class BarItemButton : public Button {
public:
    BarItemButton()
        : Button(ButtonType::System)
    {
    }
    EdgeInsets insets;

    Rect imageRectForContentRect(const Rect& contentRect) const override
    {
        const ImagePtr image = currentImage();
        if (!image)
            return {};
        // With a title the button's usual layout is used; the item's insets apply only to
        // image-only items.
        if (!currentTitle().isEmpty())
            return Button::imageRectForContentRect(contentRect);
        const Rect room = contentRect.insetBy(insets);
        const Size size = fitted(image->size(), room.size);
        return {room.midX() - size.width / 2, room.midY() - size.height / 2, size.width, size.height};
    }
};

} // namespace

BarButtonItem::BarButtonItem(ImagePtr image, Style style, Action action)
    : m_image(std::move(image))
    , m_style(style)
    , m_action(std::move(action))
{
}

BarButtonItem::BarButtonItem(const QString& title, Style style, Action action)
    : m_title(title)
    , m_style(style)
    , m_action(std::move(action))
{
}

BarButtonItem::BarButtonItem(std::shared_ptr<View> customView)
    : m_customView(std::move(customView))
{
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(ImagePtr image, Style style, Action action)
{
    return std::make_shared<BarButtonItem>(std::move(image), style, std::move(action));
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(const QString& title, Style style, Action action)
{
    return std::make_shared<BarButtonItem>(title, style, std::move(action));
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view)
{
    return std::make_shared<BarButtonItem>(std::move(view));
}

void BarButtonItem::setTitle(const QString& title)
{
    m_title = title;
    update();
}

void BarButtonItem::setImage(ImagePtr image)
{
    m_image = std::move(image);
    update();
}

void BarButtonItem::setStyle(Style style)
{
    m_style = style;
    update();
}

void BarButtonItem::setImageInsets(const EdgeInsets& insets)
{
    m_imageInsets = insets;
    update();
}

void BarButtonItem::setTintColor(const Color& color)
{
    m_tintColor = color;
    update();
}

void BarButtonItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    update();
}

void BarButtonItem::setTarget(const void* target, Action action)
{
    m_target = target;
    m_action = std::move(action);
}

void BarButtonItem::performAction()
{
    if (!m_enabled)
        return;
    // The strong reference keeps the item alive through its own action, and the action is copied,
    // so setAction or dropping the item inside it does not destroy the running block.
    const auto keep = weak_from_this().lock();
    if (auto action = m_action)
        action();
}

std::shared_ptr<View> BarButtonItem::view()
{
    if (m_customView)
        return m_customView;
    if (!m_button) {
        m_button = std::make_shared<BarItemButton>();
        // A weak capture, so item, button and closure do not own each other in a cycle.
        std::weak_ptr<BarButtonItem> weak = weak_from_this();
        m_button->addTarget(this, [weak](Control&) {
            if (auto item = weak.lock())
                item->performAction();
        }, ControlEvent::TouchUpInside);
        // Pushes the state set before the button existed.
        update();
    }
    return m_button;
}

void BarButtonItem::update()
{
    if (!m_button)
        return;
    // The static_cast holds because m_button is only ever made as a BarItemButton, in view().
    static_cast<BarItemButton&>(*m_button).insets = m_imageInsets;
    m_button->setImage(m_image);
    m_button->setTitle(m_title);
    m_button->titleLabel()->setFont(titleFont(m_style));
    // Without an item tint the button keeps the tint it already has.
    if (m_tintColor)
        m_button->setTintColor(*m_tintColor);
    m_button->setEnabled(m_enabled);
    // Layout runs again, so the image rect is recomputed with the new insets and image.
    m_button->setNeedsLayout();
}

Size BarButtonItem::sizeInBar(double barHeight) const
{
    // A custom view keeps its own frame size, whatever the bar height.
    if (m_customView)
        return m_customView->frame().size;
    double width = 0;
    if (!m_title.isEmpty()) {
        // Title width plus padding, with the image's unscaled width added when there is one.
        width = QFontMetricsF(titleFont(m_style).toQFont()).horizontalAdvance(m_title) + 2 * kTitlePadding;
        if (m_image)
            width += m_image->size().width;
    } else if (m_image) {
        // Only the height limits the image: bar 44 with top and bottom insets of 10 leaves 24, so
        // a 40×40 image takes 24 plus the left and right insets.
        const Size room{1e9, barHeight - m_imageInsets.top - m_imageInsets.bottom};
        width = fitted(m_image->size(), room).width + m_imageInsets.left + m_imageInsets.right;
    }
    // At least kMinimumWidth wide; the height is always the bar's.
    return {std::max(kMinimumWidth, width), barHeight};
}

} // namespace ui
