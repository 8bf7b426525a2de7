#pragma once

namespace ui {

class AlertView;

// Hears what happens to an alert view; every call is optional.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;

    // A button was tapped (before the alert goes away).
    virtual void clickedButtonAtIndex(AlertView& alertView, int buttonIndex);
    virtual void willDismissWithButtonIndex(AlertView& alertView, int buttonIndex);
    // The alert has gone (after its fade, when animated).
    virtual void didDismissWithButtonIndex(AlertView& alertView, int buttonIndex);
};

inline void AlertViewDelegate::clickedButtonAtIndex(AlertView&, int) {}
inline void AlertViewDelegate::willDismissWithButtonIndex(AlertView&, int) {}
inline void AlertViewDelegate::didDismissWithButtonIndex(AlertView&, int) {}

} // namespace ui
