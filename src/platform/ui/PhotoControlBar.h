#pragma once

#include "platform/ui/View.h"

#include <QString>

#include <memory>

namespace ui {

class Button;

// The dark, see-through strip along the bottom of the photo screens (camera, editor) and its
// white title buttons.
class PhotoControlBar : public View {
public:
    PhotoControlBar();

    // A white 17-point title button, added to the bar; the caller places it.
    std::shared_ptr<Button> addTitleButton(const QString& title);
};

} // namespace ui
