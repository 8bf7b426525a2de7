/*
 * A multi-line editable text view whose editing is done by a hosted QTextEdit subclass. A press
 * reaches that editor only if the view agrees to become first responder, and keys and input-method
 * text reach it only while the view is first responder. The font and colours are kept on the view
 * and pushed to the editor through setFont and updatePalette. Attributed text applies its font and
 * colour, then sets every block's line height when its paragraph style has a positive line
 * spacing.
 */
#include "platform/ui/TextView.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace ui {

// Takes keys only while its view is the first responder; a press makes it so.
class TextViewEditor : public QTextEdit {
public:
    explicit TextViewEditor(TextView* view)
        : m_view(view)
    {
        // Pasted or dropped text arrives as plain text, so the view's single font and palette
        // colour stay the only styling.
        setAcceptRichText(false);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // With the transparent Base and Window set in updatePalette, the view's own background
        // shows through the editor.
        viewport()->setAutoFillBackground(false);
    }

    TextView* m_view;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // A refused request, for example when the view has no window, swallows the press. Being
        // accepted, it does not reach the parent, and the caret and selection stay put.
        if (m_view && !m_view->becomeFirstResponder()) {
            event->accept();
            return;
        }
        QTextEdit::mousePressEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // An ignored key goes on to the parent widget, so the text changes only while the view is
        // first responder.
        if (!m_view || !m_view->isFirstResponder()) {
            event->ignore();
            return;
        }
        QTextEdit::keyPressEvent(event);
    }

    void inputMethodEvent(QInputMethodEvent* event) override
    {
        // The same gate applies to pre-edit and committed input-method text.
        if (!m_view || !m_view->isFirstResponder()) {
            event->ignore();
            return;
        }
        QTextEdit::inputMethodEvent(event);
    }
};

TextView::TextView()
    : TextView(Rect())
{
}

TextView::TextView(const Rect& frame)
    : View(frame)
    , m_editor(new TextViewEditor(this))
    , m_placeholderColor(Color::fromRgb(199 / 255.0, 199 / 255.0, 205 / 255.0))
{
    m_editor->setFont(m_font.toQFont());
    setHostsNativeWidget(m_editor);
    updatePalette();
}

// With the back pointer cleared, later keys are ignored and presses go to QTextEdit alone, without
// calling into the destroyed view.
TextView::~TextView() { m_editor->m_view = nullptr; }

std::shared_ptr<TextView> TextView::create(const Rect& frame) { return std::make_shared<TextView>(frame); }

QTextEdit* TextView::textEdit() const { return m_editor; }

QString TextView::text() const { return m_editor->toPlainText(); }

void TextView::setText(const QString& text)
{
    // setPlainText replaces the document, which also removes any block line heights; the stored
    // style is dropped so attributedText stops reporting that spacing.
    m_paragraphStyle.reset();
    m_editor->setPlainText(text);
}

// The view's current font and colour stand for the whole text, since the editor holds one plain
// string.
AttributedString TextView::attributedText() const { return {text(), m_font, m_textColor, m_paragraphStyle}; }

void TextView::setAttributedText(const AttributedString& text)
{
    // A font or colour the string lacks leaves the view's current one in place.
    if (text.font)
        setFont(*text.font);
    if (text.foregroundColor)
        setTextColor(*text.foregroundColor);
    m_editor->setPlainText(text.string);
    m_paragraphStyle = text.paragraphStyle;
    // An absent, zero or negative spacing keeps the default layout, although the style itself is
    // still stored.
    const double spacing = m_paragraphStyle ? m_paragraphStyle->lineSpacing : 0;
    if (spacing <= 0)
        return;
    // Every paragraph's lines, its last one included, are followed by the spacing.
    QTextCursor cursor(m_editor->document());
    // Example: spacing 4 on "a\nb" gives two blocks, and each gets 4 points after its lines,
    // including "b".
    for (QTextBlock block = m_editor->document()->begin(); block.isValid(); block = block.next()) {
        // Placing the cursor at the block's start makes setBlockFormat change that block only.
        cursor.setPosition(block.position());
        QTextBlockFormat format = block.blockFormat();
        format.setLineHeight(spacing, QTextBlockFormat::LineDistanceHeight);
        cursor.setBlockFormat(format);
    }
}

QString TextView::placeholder() const { return m_editor->placeholderText(); }

void TextView::setPlaceholder(const QString& placeholder) { m_editor->setPlaceholderText(placeholder); }

void TextView::setPlaceholderColor(const Color& color)
{
    m_placeholderColor = color;
    updatePalette();
}

void TextView::setFont(const Font& font)
{
    m_font = font;
    m_editor->setFont(font.toQFont());
}

void TextView::setTextColor(const Color& color)
{
    m_textColor = color;
    updatePalette();
}

bool TextView::becomeFirstResponder()
{
    if (!Responder::becomeFirstResponder())
        return false;
    // Qt focus follows the responder state so that typed keys reach the editor; it is given only
    // after the base call agreed.
    m_editor->setFocus(Qt::OtherFocusReason);
    return true;
}

bool TextView::resignFirstResponder()
{
    // Read before the base call, which clears the state; a view that was not editing leaves Qt
    // focus alone.
    const bool was = isFirstResponder();
    if (!Responder::resignFirstResponder())
        return false;
    if (was)
        m_editor->clearFocus();
    return true;
}

void TextView::didMoveToWindow()
{
    View::didMoveToWindow();
    // A view without a window cannot be first responder, so it gives up the keyboard when it
    // leaves one.
    if (!window() && isFirstResponder())
        resignFirstResponder();
}

void TextView::tintColorDidChange()
{
    View::tintColorDidChange();
    updatePalette();
}

void TextView::updatePalette()
{
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Text, m_textColor.toQColor());
    // Selected text keeps the text colour on a 30% tint highlight.
    palette.setColor(QPalette::HighlightedText, m_textColor.toQColor());
    palette.setColor(QPalette::PlaceholderText, m_placeholderColor.toQColor());
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    QColor selection = tintColor().toQColor();
    selection.setAlphaF(0.3f);
    palette.setColor(QPalette::Highlight, selection);
    m_editor->setPalette(palette);
}

} // namespace ui
