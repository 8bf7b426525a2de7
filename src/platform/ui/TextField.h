#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextAttributes.h"
#include "platform/ui/TextFieldDelegate.h"

#include <QString>

#include <memory>

class QLineEdit;

namespace ui {

class TextFieldEditor;

// The keyboard the field asks for; kept for the screens that choose one (a desktop keyboard
// types anything). The values are the platform's numbering.
enum class KeyboardType {
    Default = 0,
    AsciiCapable = 1,
    NumbersAndPunctuation = 2,
    Url = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
    DecimalPad = 8,
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };

// One line of editable text. Editing is done by a hosted QLineEdit, so typing, input methods,
// selection and the clipboard behave as on the desktop; the field keeps the platform's model:
// it edits only while it is the first responder, asks its delegate before beginning, ending,
// changing and returning, and sends the editing control events.
class TextField : public Control {
public:
    TextField();
    explicit TextField(const Rect& frame);
    ~TextField() override;
    static std::shared_ptr<TextField> create(const Rect& frame = {});

    QString text() const;
    // Sets the text without asking the delegate or sending EditingChanged.
    void setText(const QString& text);
    QString placeholder() const;
    void setPlaceholder(const QString& placeholder);
    Color placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(const Color& color);
    Font font() const { return m_font; }
    void setFont(const Font& font);
    Color textColor() const { return m_textColor; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure);
    KeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(KeyboardType type);
    TextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(TextBorderStyle style);
    bool clearsOnBeginEditing() const { return m_clearsOnBeginEditing; }
    void setClearsOnBeginEditing(bool clears) { m_clearsOnBeginEditing = clears; }

    std::shared_ptr<TextFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { m_delegate = std::move(delegate); }

    bool isEditing() const { return isFirstResponder(); }
    // The hosted editor: keys typed into it edit the field.
    QLineEdit* lineEdit() const;

    // The field takes the keyboard only while it is enabled and in a window.
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void setEnabled(bool enabled) override;
    void didMoveToWindow() override;
    void draw(QPainter& painter, const Rect& rect) override;

protected:
    void tintColorDidChange() override;

private:
    friend class TextFieldEditor;

    // From the editor.
    bool editorPressed();
    void editorFocusedByKeyboard();
    void editorLostFocus();
    void editorTextEdited();
    void returnKeyPressed();
    // Gives up the keyboard without asking the delegate.
    void endEditingNow();

    void updatePalette();

    TextFieldEditor* m_editor;
    std::weak_ptr<TextFieldDelegate> m_delegate;
    // The text as last accepted: a change the delegate refuses goes back to it.
    QString m_acceptedText;
    bool m_deciding = false;
    Font m_font = Font::systemFontOfSize(17);
    Color m_textColor = Color::black();
    Color m_placeholderColor;
    TextAlignment m_alignment = TextAlignment::Natural;
    bool m_secure = false;
    KeyboardType m_keyboardType = KeyboardType::Default;
    TextBorderStyle m_borderStyle = TextBorderStyle::None;
    bool m_clearsOnBeginEditing = false;
};

} // namespace ui
