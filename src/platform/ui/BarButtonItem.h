#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ui {

class Button;
class View;

// A button of a navigation bar: an image, a title or a custom view, with its action as a
// block. The bar draws it as a button (view()) that takes taps through the usual hit testing.
// Images are tinted with the item's tint colour, else the bar's; the image insets shrink the
// image's room inside the button, and the image is fitted into that room.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    enum class Style { Plain, Bordered, Done };
    using Action = std::function<void()>;

    // Width of an item without content of its own to measure; also the least tap width.
    static constexpr double kMinimumWidth = 44.0;

    BarButtonItem(ImagePtr image, Style style, Action action = {});
    BarButtonItem(const QString& title, Style style, Action action = {});
    explicit BarButtonItem(std::shared_ptr<View> customView);
    static std::shared_ptr<BarButtonItem> withImage(ImagePtr image, Style style = Style::Plain, Action action = {});
    static std::shared_ptr<BarButtonItem> withTitle(const QString& title, Style style = Style::Plain,
                                                    Action action = {});
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    ImagePtr image() const { return m_image; }
    void setImage(ImagePtr image);
    std::shared_ptr<View> customView() const { return m_customView; }
    Style style() const { return m_style; }
    void setStyle(Style style);
    EdgeInsets imageInsets() const { return m_imageInsets; }
    void setImageInsets(const EdgeInsets& insets);
    std::optional<Color> tintColor() const { return m_tintColor; }
    void setTintColor(const Color& color);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    long tag() const { return m_tag; }
    void setTag(long tag) { m_tag = tag; }

    // The block runs on a tap. `target` only identifies the owner (as with Control); the block
    // should hold what it needs weakly.
    void setAction(Action action) { m_action = std::move(action); }
    void setTarget(const void* target, Action action);
    const void* target() const { return m_target; }
    // What a tap does.
    void performAction();

    // The view drawn in the bar: the custom view, or a button made on first use.
    std::shared_ptr<View> view();
    // The item's size in a bar of the given height.
    Size sizeInBar(double barHeight) const;

private:
    void update();

    QString m_title;
    ImagePtr m_image;
    std::shared_ptr<View> m_customView;
    Style m_style = Style::Plain;
    EdgeInsets m_imageInsets;
    std::optional<Color> m_tintColor;
    bool m_enabled = true;
    long m_tag = 0;
    const void* m_target = nullptr;
    Action m_action;
    std::shared_ptr<Button> m_button;
};

} // namespace ui
