#pragma once

namespace ui {

class ActionSheet;

// Hears which button of an action sheet was tapped.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;

    // Told before the sheet goes away.
    virtual void clickedButtonAtIndex(ActionSheet& actionSheet, int buttonIndex) = 0;
};

} // namespace ui
