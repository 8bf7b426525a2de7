#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"

#include <memory>

// Wires a button's touch-up-inside to a screen's action without keeping the screen alive.
template <typename Screen>
void wireScreenAction(ui::Button& button, const std::weak_ptr<Screen>& screen, void (Screen::*action)())
{
    button.addTarget(
        screen.lock().get(),
        [screen, action](ui::Control&) {
            if (auto self = screen.lock())
                ((*self).*action)();
        },
        ui::ControlEvent::TouchUpInside);
}
