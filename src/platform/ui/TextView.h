#pragma once

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

#include <QString>

#include <memory>

class QTextEdit;

namespace ui {

class TextViewEditor;

// Several lines of editable text with a placeholder shown while empty, or an attributed text
// with its own font, colour and line spacing. A hosted QTextEdit (plain text only) does the
// editing; as with text fields, the view edits only while it is the first responder, which a
// tap on it makes it.
class TextView : public View {
public:
    TextView();
    explicit TextView(const Rect& frame);
    ~TextView() override;
    static std::shared_ptr<TextView> create(const Rect& frame = {});

    QString text() const;
    void setText(const QString& text);
    QString placeholder() const;
    void setPlaceholder(const QString& placeholder);
    Color placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(const Color& color);
    Font font() const { return m_font; }
    void setFont(const Font& font);
    Color textColor() const { return m_textColor; }
    void setTextColor(const Color& color);
    // The text with its attributes: its font and colour become the view's, and its line
    // spacing separates every line, paragraphs included. Setting plain text drops the spacing.
    AttributedString attributedText() const;
    void setAttributedText(const AttributedString& text);

    // The hosted editor: keys typed into it edit the view.
    QTextEdit* textEdit() const;

    bool canBecomeFirstResponder() const override { return window() != nullptr; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void didMoveToWindow() override;

protected:
    void tintColorDidChange() override;

private:
    friend class TextViewEditor;
    void updatePalette();

    TextViewEditor* m_editor;
    Font m_font = Font::systemFontOfSize(12);
    Color m_textColor = Color::black();
    Color m_placeholderColor;
    std::optional<ParagraphStyle> m_paragraphStyle;
};

} // namespace ui
