#pragma once

#include <QVariantMap>

#include <memory>

namespace ui {
class ViewController;
}

// The sign-in that follows an accepted registration or reset, with that step's very parameters
// (number, code and password hash). It is sent on a later turn of the main loop; accepted, it
// stores the user, tells the session and presents a fresh tab shell over the screen, or over
// the topmost screen of the window when the user has left this one meanwhile. Refused,
// the screen stays and shows the reply's message, if any.
class AutoSignIn {
public:
    AutoSignIn() = delete;

    static void queue(const std::shared_ptr<ui::ViewController>& screen, const QVariantMap& parameters);
};
