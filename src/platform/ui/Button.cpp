/*
 * A button that keeps a title, title colour, image and background image per control state, each in
 * a map keyed by the state's flag bits. A state with no entry of its own falls back to the entry
 * under key 0. Every setter, state change and tint change goes through updateContent, which copies
 * the current state's values into the owned label and image view and applies the highlight and
 * disabled fades. layoutSubviews then places both subviews as one left-to-right group inside the
 * content rectangle, and draw paints only the background image.
 */
#include "platform/ui/Button.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPainter>

namespace ui {

namespace {
// Alpha given to both the image and the title of a system button while it is highlighted.
constexpr double kSystemHighlightAlpha = 0.2;
constexpr double kCustomHighlightDimming = 0.3;
constexpr double kDisabledImageAlpha = 0.5;
// Title colour for a disabled system button that has no colour set for its state or for key 0.
const Color kSystemDisabledTitleColor = Color::fromRgb(0.55, 0.55, 0.58);
} // namespace

Button::Button(ButtonType type)
    : m_type(type)
    , m_titleLabel(std::make_shared<Label>())
    , m_imageView(std::make_shared<ImageView>())
{
    // The label and image view are set up and added, image view first, before updateContent fills
    // them from the still-empty maps. This leaves both hidden until a title or image is set.
    m_titleLabel->setFont(Font::systemFontOfSize(15));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setLineBreakMode(LineBreakMode::ByTruncatingMiddle);
    m_imageView->setContentMode(ContentMode::ScaleToFill);
    addSubview(m_imageView);
    addSubview(m_titleLabel);
    updateContent();
}

std::shared_ptr<Button> Button::create(ButtonType type) { return std::make_shared<Button>(type); }

template <typename T>
const T* Button::lookup(const std::map<unsigned, T>& values, ControlStates state)
{
    // An exact match on the combined flags is tried first, then key 0 only. There is no partial
    // matching, so Highlighted|Selected with entries only for Highlighted and 0 yields the key-0
    // value. Returns null when neither key exists.
    auto it = values.find(unsigned(state.toInt()));
    if (it == values.end())
        it = values.find(0u);
    return it == values.end() ? nullptr : &it->second;
}

// --- per-state values -------------------------------------------------------------------

void Button::setTitle(const QString& title, ControlStates state)
{
    // A null title removes the state's entry so the state falls back again. An empty but non-null
    // title is stored and shows as a hidden label.
    if (title.isNull())
        m_titles.erase(unsigned(state.toInt()));
    else
        m_titles[unsigned(state.toInt())] = title;
    updateContent();
}

QString Button::titleForState(ControlStates state) const
{
    const QString* title = lookup(m_titles, state);
    return title ? *title : QString();
}

void Button::setTitleColor(const Color& color, ControlStates state)
{
    // Colours have no remove path: once set, a state keeps its own colour.
    m_titleColors[unsigned(state.toInt())] = color;
    updateContent();
}

Color Button::titleColorForState(ControlStates state) const
{
    // Without an entry for the state or for key 0, custom buttons use white. System buttons use
    // the fixed grey whenever the Disabled bit is set, and otherwise the current tint colour.
    if (const Color* color = lookup(m_titleColors, state))
        return *color;
    if (m_type == ButtonType::Custom)
        return Color::white();
    return state.testFlag(ControlState::Disabled) ? kSystemDisabledTitleColor : tintColor();
}

void Button::setImage(ImagePtr image, ControlStates state)
{
    // A null image erases the entry rather than storing null, so the state falls back to the key-0
    // image. A state therefore cannot be given no image over a key-0 image.
    if (image)
        m_images[unsigned(state.toInt())] = std::move(image);
    else
        m_images.erase(unsigned(state.toInt()));
    updateContent();
}

ImagePtr Button::imageForState(ControlStates state) const
{
    const ImagePtr* image = lookup(m_images, state);
    return image ? *image : nullptr;
}

void Button::setBackgroundImage(ImagePtr image, ControlStates state)
{
    // Same erase-on-null rule as for images.
    if (image)
        m_backgroundImages[unsigned(state.toInt())] = std::move(image);
    else
        m_backgroundImages.erase(unsigned(state.toInt()));
    updateContent();
}

ImagePtr Button::backgroundImageForState(ControlStates state) const
{
    const ImagePtr* image = lookup(m_backgroundImages, state);
    return image ? *image : nullptr;
}

void Button::setContentEdgeInsets(const EdgeInsets& insets)
{
    m_contentInsets = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets)
{
    m_imageInsets = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets)
{
    m_titleInsets = insets;
    setNeedsLayout();
}

// Replaces Control's handler; its setNeedsDisplay is still reached through updateContent.
void Button::stateDidChange() { updateContent(); }

void Button::tintColorDidChange()
{
    // The base class runs first. The system title colour fallback reads tintColor, so the label
    // colour is refreshed afterwards.
    Control::tintColorDidChange();
    updateContent();
}

void Button::updateContent()
{
    const ControlStates s = state();
    const QString title = titleForState(s);
    m_titleLabel->setText(title);
    m_titleLabel->setTextColor(titleColorForState(s));
    // An empty title, including one from a missing entry, hides the label. titleSize and
    // titleRectForContentRect treat it as absent too.
    m_titleLabel->setHidden(title.isEmpty());
    const ImagePtr image = imageForState(s);
    m_imageView->setImage(image);
    m_imageView->setHidden(!image);
    m_imageView->setTintsAutomaticImages(m_type == ButtonType::System);

    // Checks the exact state key only, not the fallback. A custom button highlighted with only a
    // key-0 image gets dimming 0.3, but one with its own highlighted image gets 0 and shows that
    // image unaltered.
    const bool ownStateImage = m_images.count(unsigned(s.toInt())) > 0;
    double contentAlpha = 1.0, dimming = 0.0;
    // System buttons fade both image and title to 0.2 when highlighted and ignore the two adjusts
    // flags. Custom buttons change only the image: it is dimmed when highlighted and set to alpha
    // 0.5 when disabled, while the title stays at alpha 1.
    if (m_type == ButtonType::System) {
        if (isHighlighted())
            contentAlpha = kSystemHighlightAlpha;
    } else {
        if (isHighlighted() && m_adjustsWhenHighlighted && !ownStateImage)
            dimming = kCustomHighlightDimming;
        if (!isEnabled() && m_adjustsWhenDisabled && !ownStateImage)
            contentAlpha = kDisabledImageAlpha;
    }
    performWithoutAnimation([&] {
        m_imageView->setDimming(dimming);
        m_imageView->setAlpha(contentAlpha);
        m_titleLabel->setAlpha(m_type == ButtonType::System ? contentAlpha : 1.0);
    });
    // Both the group layout and the background image may change with the state.
    setNeedsLayout();
    setNeedsDisplay();
}

// --- layout -----------------------------------------------------------------------------

Rect Button::contentRectForBounds(const Rect& bounds) const { return bounds.insetBy(m_contentInsets); }

Size Button::imageSize(const Rect& available) const
{
    const ImagePtr image = currentImage();
    if (!image)
        return {0, 0};
    // An image larger than its room is squeezed into it.
    const Size s = image->size();
    // Each side is the smaller of the room and the natural size, and never below zero: a 40x40
    // image in a 30x50 room gives 30x40.
    return {std::clamp(available.width(), 0.0, s.width), std::clamp(available.height(), 0.0, s.height)};
}

Size Button::titleSize() const
{
    if (currentTitle().isEmpty())
        return {0, 0};
    // The label's own fitted size, asked with a zero size. The label must already hold the current
    // title, which updateContent sets.
    return m_titleLabel->sizeThatFits({0, 0});
}

// Group width is image plus title. With a room starting at x 10 and 100 wide, a 60-wide group
// starts at 10 for Left and at 50 for Right. Any other alignment centres it, starting at 30.
double Button::groupX(const Rect& available, double groupWidth) const
{
    switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Left:
        return available.minX();
    case ContentHorizontalAlignment::Right:
        return available.maxX() - groupWidth;
    default:
        return available.minX() + (available.width() - groupWidth) / 2;
    }
}

double Button::alignedY(const Rect& available, double height) const
{
    // Each subview is aligned vertically on its own height, unlike the shared horizontal group.
    switch (contentVerticalAlignment()) {
    case ContentVerticalAlignment::Top:
        return available.minY();
    case ContentVerticalAlignment::Bottom:
        return available.maxY() - height;
    default:
        return available.minY() + (available.height() - height) / 2;
    }
}

Rect Button::imageRectForContentRect(const Rect& contentRect) const
{
    if (!currentImage())
        return {};
    const Rect available = contentRect.insetBy(m_imageInsets);
    const Size image = imageSize(available);
    const Rect titleRoom = contentRect.insetBy(m_titleInsets);
    // The image's start depends on the title width it shares the row with: the title is cut to
    // what its inset room leaves after the image. With a 200-wide content rect, no insets, a
    // 20-wide image and a 50-wide title, the group is 70 wide and starts at 65, so the image sits
    // at 65.
    const double title = std::min(titleSize().width, std::max(0.0, titleRoom.width() - image.width));
    return {groupX(available, image.width + title), alignedY(available, image.height), image.width, image.height};
}

Rect Button::titleRectForContentRect(const Rect& contentRect) const
{
    if (currentTitle().isEmpty())
        return {};
    const Rect available = contentRect.insetBy(m_titleInsets);
    const double image = imageSize(contentRect.insetBy(m_imageInsets)).width;
    const Size fitted = titleSize();
    const double width = std::min(fitted.width, std::max(0.0, available.width() - image));
    // Height is capped to the room too, and never below zero.
    const double height = std::min(fitted.height, std::max(0.0, available.height()));
    // The title follows the image in the same group: continuing the example, groupX gives 65 and
    // the title starts at 85. Image and title use differently inset rooms, so unequal insets shift
    // the two parts relative to each other.
    return {groupX(available, image + width) + image, alignedY(available, height), width, height};
}

void Button::layoutSubviews()
{
    Control::layoutSubviews();
    const Rect content = contentRectForBounds(bounds());
    m_imageView->setFrame(imageRectForContentRect(content));
    m_titleLabel->setFrame(titleRectForContentRect(content));
}

// Uses the image's natural size, not the squeezed one, and adds only the content insets; the size
// argument is not read. A 24x24 image, a 60x18 title and 8-point content insets on every side give
// 100x40.
Size Button::sizeThatFits(const Size&) const
{
    const ImagePtr image = currentImage();
    const Size imageSize = image ? image->size() : Size{0, 0};
    const Size title = titleSize();
    return {imageSize.width + title.width + m_contentInsets.left + m_contentInsets.right,
            std::max(imageSize.height, title.height) + m_contentInsets.top + m_contentInsets.bottom};
}

void Button::draw(QPainter& painter, const Rect& rect)
{
    const ImagePtr background = currentBackgroundImage();
    // Nothing is drawn without a current background image that holds pixel data.
    if (!background || background->qimage().isNull())
        return;
    // save and restore keep the smoothing hint from leaking into later drawing on the same
    // painter. The image is stretched over the whole given rect.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect.toQRectF(), background->qimage());
    painter.restore();
}

} // namespace ui
