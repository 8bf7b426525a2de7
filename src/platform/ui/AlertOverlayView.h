#pragma once

#include "platform/ui/View.h"

#include <QString>

#include <functional>
#include <vector>

namespace ui {

class Button;
class Label;

// What alerts and action sheets draw: a dimmed view over the whole window holding a box with
// the title, the message and the buttons. An alert's box is centred, its buttons side by
// side when there are two and stacked otherwise; a sheet's box sits at the bottom with the
// cancel button apart. Buttons report their own index, whatever their place.
class AlertOverlayView : public View {
public:
    enum class Style { Alert, Sheet };
    enum class ButtonKind { Default, Cancel, Destructive };
    struct ButtonEntry {
        QString title;
        ButtonKind kind = ButtonKind::Default;
        int index = 0;
    };

    static constexpr double kAlertWidth = 270.0;
    static constexpr double kButtonHeight = 44.0;

    // `buttons` in the order they are drawn (left to right, top to bottom).
    AlertOverlayView(const Rect& frame, Style style, const QString& title, const QString& message,
                     std::vector<ButtonEntry> buttons, std::function<void(int)> tapped);

    View* box() const { return m_box.get(); }
    Label* titleLabel() const { return m_title.get(); }
    Label* messageLabel() const { return m_message.get(); }
    // The button of the given index (as reported), or null.
    Button* buttonForIndex(int index) const;

    void layoutSubviews() override;

private:
    // Title and message in a box `width` wide from `y` down; returns the bottom of the text.
    double layoutText(double width, double y);
    void layoutAlert();
    void layoutSheet();

    Style m_style;
    std::vector<ButtonEntry> m_entries;
    std::shared_ptr<View> m_box;
    std::shared_ptr<View> m_cancelBox;
    std::shared_ptr<Label> m_title;
    std::shared_ptr<Label> m_message;
    std::vector<std::shared_ptr<Button>> m_buttons;
    std::vector<std::shared_ptr<View>> m_separators;
};

} // namespace ui
