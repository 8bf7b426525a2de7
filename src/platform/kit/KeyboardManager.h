#pragma once

namespace kit {

// Settings of the keyboard toolbar helper, one shared instance. With "resign on touch outside"
// a touch outside the focused field ends editing; the automatic toolbar above the keyboard is
// a phone feature that a desktop window does not draw, so only its flags are kept.
class KeyboardManager {
public:
    static KeyboardManager& sharedManager();

    bool enable() const { return m_enable; }
    void setEnable(bool enable) { m_enable = enable; }
    bool shouldResignOnTouchOutside() const { return m_resignOnTouchOutside; }
    // Watches the application's presses once set (needs the application object).
    void setShouldResignOnTouchOutside(bool resign);
    bool shouldToolbarUsesTextFieldTintColor() const { return m_toolbarUsesTint; }
    void setShouldToolbarUsesTextFieldTintColor(bool uses) { m_toolbarUsesTint = uses; }
    bool enableAutoToolbar() const { return m_autoToolbar; }
    void setEnableAutoToolbar(bool enable) { m_autoToolbar = enable; }

    // Back to the helper's own defaults (tests).
    void reset() { *this = KeyboardManager(); }

private:
    KeyboardManager() = default;

    bool m_enable = true;
    bool m_resignOnTouchOutside = false;
    bool m_toolbarUsesTint = false;
    bool m_autoToolbar = true;
};

} // namespace kit
