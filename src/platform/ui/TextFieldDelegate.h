#pragma once

#include <QString>

namespace ui {

class TextField;

// A span of a text in UTF-16 code units.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;
    bool operator==(const TextRange&) const = default;
};

// What a text field asks of its owner while it is edited. Every answer has the platform's
// default, so a delegate overrides only what it decides.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;

    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // Asked before a change by the user (typing, deleting, pasting, a committed input-method
    // text): `replacement` would take the place of `range` of the current text.
    virtual bool shouldChangeCharactersInRange(TextField&, TextRange, const QString&) { return true; }
    // The return key was pressed.
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

} // namespace ui
