#pragma once

#include <QString>

namespace ui {
class View;
}

// The account screens' short message: a text overlay over the screen's view, gone after two
// seconds.
class AccountMessage {
public:
    AccountMessage() = delete;

    static void show(ui::View& view, const QString& text);
};
