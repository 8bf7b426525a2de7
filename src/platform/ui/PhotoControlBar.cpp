/*
 * Gives the bar a 60%-opaque black background and makes white 17-point custom title buttons, each
 * added as a subview and returned for the caller to position.
 */
#include "platform/ui/PhotoControlBar.h"

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace ui {

PhotoControlBar::PhotoControlBar()
{
    setBackgroundColor(Color::fromRgb(0, 0, 0, 0.6));
}

std::shared_ptr<Button> PhotoControlBar::addTitleButton(const QString& title)
{
    auto button = Button::create(ButtonType::Custom);
    button->setTitle(title);
    button->setTitleColor(Color::white());
    button->titleLabel()->setFont(Font::systemFontOfSize(17));
    addSubview(button);
    return button;
}

} // namespace ui
