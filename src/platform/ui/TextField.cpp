#include "platform/ui/TextField.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <functional>

namespace ui {

// The hosted editor. It takes keys only while its field is the first responder (there is no
// keyboard otherwise), hands the return key to the field and reports presses and focus.
class TextFieldEditor : public QLineEdit {
public:
    explicit TextFieldEditor(TextField* field)
        : m_field(field)
    {
        setFrame(false);
        setTextMargins(0, 0, 0, 0);
        setAutoFillBackground(false);
        setFocusPolicy(Qt::StrongFocus);
    }

    TextField* m_field;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (m_field && !m_field->editorPressed()) {
            event->accept();
            return;
        }
        QLineEdit::mousePressEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (!m_field || !m_field->isFirstResponder()) {
            event->ignore();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            m_field->returnKeyPressed();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

    void inputMethodEvent(QInputMethodEvent* event) override
    {
        if (!m_field || !m_field->isFirstResponder()) {
            event->ignore();
            return;
        }
        QLineEdit::inputMethodEvent(event);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        // Presses are handled in mousePressEvent; keyboard navigation arrives only here.
        if (m_field && (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason))
            m_field->editorFocusedByKeyboard();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        if (m_field && event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
            m_field->editorLostFocus();
    }
};

namespace {

// The platform's placeholder grey.
const Color kDefaultPlaceholderColor = Color::fromRgb(199 / 255.0, 199 / 255.0, 205 / 255.0);

Qt::InputMethodHints hintsFor(KeyboardType type)
{
    switch (type) {
    case KeyboardType::NumberPad: return Qt::ImhDigitsOnly;
    case KeyboardType::PhonePad: return Qt::ImhDialableCharactersOnly;
    case KeyboardType::DecimalPad: return Qt::ImhFormattedNumbersOnly;
    case KeyboardType::EmailAddress: return Qt::ImhEmailCharactersOnly;
    case KeyboardType::Url: return Qt::ImhUrlCharactersOnly;
    default: return Qt::ImhNone;
    }
}

// What the keypad of a keyboard type can type; null where any text goes.
std::function<bool(QChar)> keypadFor(KeyboardType type)
{
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    switch (type) {
    case KeyboardType::NumberPad: return digit;
    case KeyboardType::PhonePad:
        return [digit](QChar c) { return digit(c) || c == u'+' || c == u'*' || c == u'#'; };
    default: return {};
    }
}

Qt::Alignment alignmentFor(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case TextAlignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// The part of `before` that an edit replaced to give `after`, anchored at the cursor after
// the edit so that typing a letter next to the same letter reports the right place.
TextRange changedRange(const QString& before, const QString& after, qsizetype cursor, QString* replacement)
{
    qsizetype suffix = after.size() - cursor;
    if (suffix < 0 || suffix > before.size() || !before.endsWith(QStringView(after).right(suffix))) {
        suffix = 0;
        while (suffix < before.size() && suffix < after.size()
               && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
            ++suffix;
    }
    const qsizetype limit = std::min(before.size(), after.size()) - suffix;
    qsizetype prefix = 0;
    while (prefix < limit && before[prefix] == after[prefix])
        ++prefix;
    *replacement = after.mid(prefix, after.size() - suffix - prefix);
    return {prefix, before.size() - suffix - prefix};
}

} // namespace

TextField::TextField()
    : TextField(Rect())
{
}

TextField::TextField(const Rect& frame)
    : Control(frame)
    , m_editor(new TextFieldEditor(this))
    , m_placeholderColor(kDefaultPlaceholderColor)
{
    m_editor->setFont(m_font.toQFont());
    m_editor->setAlignment(alignmentFor(m_alignment));
    QObject::connect(m_editor, &QLineEdit::textEdited, m_editor, [this] { editorTextEdited(); });
    setHostsNativeWidget(m_editor);
    updatePalette();
}

TextField::~TextField()
{
    // The editor outlives this body (the view deletes it): it must not call back.
    m_editor->m_field = nullptr;
}

std::shared_ptr<TextField> TextField::create(const Rect& frame) { return std::make_shared<TextField>(frame); }

QLineEdit* TextField::lineEdit() const { return m_editor; }

QString TextField::text() const { return m_deciding ? m_acceptedText : m_editor->text(); }

void TextField::setText(const QString& text)
{
    m_acceptedText = text;
    m_editor->setText(text);
}

QString TextField::placeholder() const { return m_editor->placeholderText(); }

void TextField::setPlaceholder(const QString& placeholder) { m_editor->setPlaceholderText(placeholder); }

void TextField::setPlaceholderColor(const Color& color)
{
    m_placeholderColor = color;
    updatePalette();
}

void TextField::setFont(const Font& font)
{
    m_font = font;
    m_editor->setFont(font.toQFont());
}

void TextField::setTextColor(const Color& color)
{
    m_textColor = color;
    updatePalette();
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    m_editor->setAlignment(alignmentFor(alignment));
}

void TextField::setSecureTextEntry(bool secure)
{
    m_secure = secure;
    m_editor->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

void TextField::setKeyboardType(KeyboardType type)
{
    m_keyboardType = type;
    m_editor->setInputMethodHints(hintsFor(type));
}

void TextField::setBorderStyle(TextBorderStyle style)
{
    m_borderStyle = style;
    setNeedsDisplay();
}

void TextField::updatePalette()
{
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Text, m_textColor.toQColor());
    palette.setColor(QPalette::HighlightedText, m_textColor.toQColor());
    palette.setColor(QPalette::PlaceholderText, m_placeholderColor.toQColor());
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    // Qt draws the cursor in the text colour; the tint shows in the selection.
    QColor selection = tintColor().toQColor();
    selection.setAlphaF(0.3f);
    palette.setColor(QPalette::Highlight, selection);
    m_editor->setPalette(palette);
}

void TextField::tintColorDidChange()
{
    Control::tintColorDidChange();
    updatePalette();
}

// --- editing ---------------------------------------------------------------------------

bool TextField::canBecomeFirstResponder() const { return isEnabled() && window() != nullptr; }

bool TextField::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    const auto keep = shared_from_this();
    const auto d = delegate();
    if (d && !d->textFieldShouldBeginEditing(*this))
        return false;
    if (!Responder::becomeFirstResponder())
        return false;
    if (m_clearsOnBeginEditing)
        setText(QString());
    m_editor->setFocus(Qt::OtherFocusReason);
    if (d)
        d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEvent::EditingDidBegin);
    return true;
}

bool TextField::resignFirstResponder()
{
    if (!isFirstResponder())
        return Responder::resignFirstResponder();
    const auto keep = shared_from_this();
    const auto d = delegate();
    if (d && !d->textFieldShouldEndEditing(*this))
        return false;
    endEditingNow();
    return true;
}

void TextField::endEditingNow()
{
    Responder::resignFirstResponder();
    m_editor->deselect();
    m_editor->clearFocus();
    if (const auto d = delegate())
        d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEvent::EditingDidEnd);
}

void TextField::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    if (!enabled && isFirstResponder())
        endEditingNow();
}

void TextField::didMoveToWindow()
{
    Control::didMoveToWindow();
    // A field taken out of its window loses the keyboard whatever its delegate says.
    if (!window() && isFirstResponder())
        endEditingNow();
}

bool TextField::editorPressed()
{
    if (becomeFirstResponder())
        return true;
    m_editor->clearFocus();
    // The press moved Qt's focus here; a field that kept the keyboard takes it back.
    if (auto* editing = dynamic_cast<TextField*>(Responder::firstResponder()))
        editing->m_editor->setFocus(Qt::OtherFocusReason);
    return false;
}

void TextField::editorFocusedByKeyboard()
{
    if (!becomeFirstResponder())
        m_editor->clearFocus();
}

void TextField::editorLostFocus()
{
    if (!isFirstResponder())
        return;
    // A press on a plain view moves Qt's focus to the window; the field keeps the keyboard
    // until it resigns, so it takes the focus back. Another editor keeps what it took.
    QMetaObject::invokeMethod(
        m_editor,
        [this] {
            QWidget* top = m_editor->window();
            QWidget* now = top->focusWidget();
            if (isFirstResponder() && (!now || now == top))
                m_editor->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void TextField::editorTextEdited()
{
    QString now = m_editor->text();
    if (now == m_acceptedText)
        return;
    // A keypad types only its own keys: whatever else was typed or pasted is dropped.
    if (const auto typable = keypadFor(m_keyboardType)) {
        QString inserted;
        const TextRange range = changedRange(m_acceptedText, now, m_editor->cursorPosition(), &inserted);
        QString kept;
        for (QChar c : std::as_const(inserted)) {
            if (typable(c))
                kept += c;
        }
        if (kept != inserted) {
            // Nothing typable at all: the keypad could not have made this edit.
            now = m_acceptedText;
            if (!kept.isEmpty())
                now.replace(range.location, range.length, kept);
            m_editor->setText(now);
            m_editor->setCursorPosition(int(kept.isEmpty() ? range.location + range.length : range.location + kept.size()));
            if (now == m_acceptedText)
                return;
        }
    }
    const auto keep = shared_from_this();
    if (const auto d = delegate()) {
        QString replacement;
        const QString before = m_acceptedText;
        const TextRange range = changedRange(before, now, m_editor->cursorPosition(), &replacement);
        // While the delegate decides, the field still holds the text before the change.
        m_deciding = true;
        const bool allowed = d->shouldChangeCharactersInRange(*this, range, replacement);
        m_deciding = false;
        // A text the delegate set meanwhile wins over the edit.
        if (!allowed || m_acceptedText != before) {
            m_editor->setText(m_acceptedText);
            m_editor->setCursorPosition(int(std::min(range.location + range.length, m_acceptedText.size())));
            return;
        }
    }
    m_acceptedText = now;
    sendActionsForControlEvents(ControlEvent::EditingChanged);
}

void TextField::returnKeyPressed()
{
    const auto keep = shared_from_this();
    if (const auto d = delegate(); d && !d->textFieldShouldReturn(*this))
        return;
    // As on the phone, a field with a target for end-on-exit closes the keyboard itself.
    const bool exits = actionCount(ControlEvent::EditingDidEndOnExit) > 0;
    sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
    if (exits)
        resignFirstResponder();
}

void TextField::draw(QPainter& painter, const Rect& rect)
{
    Control::draw(painter, rect);
    if (m_borderStyle == TextBorderStyle::None)
        return;
    const QRectF box = bounds().toQRectF().adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_borderStyle == TextBorderStyle::RoundedRect) {
        painter.setPen(QColor(204, 204, 204));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(box, 5, 5);
    } else {
        painter.setPen(m_borderStyle == TextBorderStyle::Line ? QColor(Qt::black) : QColor(128, 128, 128));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
    }
}

} // namespace ui
