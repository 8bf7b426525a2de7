#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

#include <QString>

#include <map>
#include <optional>

namespace ui {

class ImageView;
class Label;

enum class ButtonType { Custom, System };

// A control with a title and an image per state. A state without its own value shows the
// normal state's. The image sits left of the title, both centred in the content rectangle
// (bounds less the content insets), each shifted by its own insets. System buttons tint their
// title and template images and fade while pressed; custom buttons darken their image.
class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::Custom);
    static std::shared_ptr<Button> create(ButtonType type = ButtonType::Custom);

    ButtonType buttonType() const { return m_type; }

    void setTitle(const QString& title, ControlStates state = ControlState::Normal);
    QString titleForState(ControlStates state) const;
    void setTitleColor(const Color& color, ControlStates state = ControlState::Normal);
    Color titleColorForState(ControlStates state) const;
    void setImage(ImagePtr image, ControlStates state = ControlState::Normal);
    ImagePtr imageForState(ControlStates state) const;
    void setBackgroundImage(ImagePtr image, ControlStates state = ControlState::Normal);
    ImagePtr backgroundImageForState(ControlStates state) const;

    QString currentTitle() const { return titleForState(state()); }
    Color currentTitleColor() const { return titleColorForState(state()); }
    ImagePtr currentImage() const { return imageForState(state()); }
    ImagePtr currentBackgroundImage() const { return backgroundImageForState(state()); }

    Label* titleLabel() const { return m_titleLabel.get(); }
    ImageView* imageView() const { return m_imageView.get(); }

    EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(const EdgeInsets& insets);
    EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const EdgeInsets& insets);

    bool adjustsImageWhenHighlighted() const { return m_adjustsWhenHighlighted; }
    void setAdjustsImageWhenHighlighted(bool adjusts) { m_adjustsWhenHighlighted = adjusts; updateContent(); }
    bool adjustsImageWhenDisabled() const { return m_adjustsWhenDisabled; }
    void setAdjustsImageWhenDisabled(bool adjusts) { m_adjustsWhenDisabled = adjusts; updateContent(); }

    // The rectangles of the layout, in bounds coordinates.
    virtual Rect contentRectForBounds(const Rect& bounds) const;
    virtual Rect imageRectForContentRect(const Rect& contentRect) const;
    virtual Rect titleRectForContentRect(const Rect& contentRect) const;

    void layoutSubviews() override;
    Size sizeThatFits(const Size& size) const override;
    void draw(QPainter& painter, const Rect& rect) override;

protected:
    void stateDidChange() override;
    void tintColorDidChange() override;

private:
    template <typename T>
    static const T* lookup(const std::map<unsigned, T>& values, ControlStates state);
    void updateContent();
    Size imageSize(const Rect& available) const;
    Size titleSize() const;
    // Horizontal start of the image-and-title group inside `available`.
    double groupX(const Rect& available, double groupWidth) const;
    double alignedY(const Rect& available, double height) const;

    ButtonType m_type;
    std::map<unsigned, QString> m_titles;
    std::map<unsigned, Color> m_titleColors;
    std::map<unsigned, ImagePtr> m_images;
    std::map<unsigned, ImagePtr> m_backgroundImages;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<ImageView> m_imageView;
    EdgeInsets m_contentInsets;
    EdgeInsets m_imageInsets;
    EdgeInsets m_titleInsets;
    bool m_adjustsWhenHighlighted = true;
    bool m_adjustsWhenDisabled = true;
};

} // namespace ui
