/*
 * Lays out and paints read-only text. Setters that change the text, font, line count or break mode
 * drop the cached layout through textLayoutChanged, while colour, alignment and enabled state only
 * ask for a repaint. drawn() rebuilds a Drawn record when the cache was dropped or the bounds size
 * differs: the lines come from layoutLines, with their advances and pre-shaped static texts.
 * draw() then only places and paints those lines. sizeThatFits runs the same layoutLines on its
 * own metrics and leaves the cache alone.
 */
#include "platform/ui/Label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStaticText>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace ui {

namespace {

// The truncating modes map to Qt's elision sides. The wrapping and clipping modes get ElideNone,
// so their last kept line is cut off rather than ended with an ellipsis.
Qt::TextElideMode elideMode(LineBreakMode mode)
{
    switch (mode) {
    case LineBreakMode::ByTruncatingHead:
        return Qt::ElideLeft;
    case LineBreakMode::ByTruncatingMiddle:
        return Qt::ElideMiddle;
    case LineBreakMode::ByTruncatingTail:
        return Qt::ElideRight;
    default:
        return Qt::ElideNone;
    }
}

} // namespace

// A label takes no touches of its own.
Label::Label() { setUserInteractionEnabled(false); }

Label::Label(const Rect& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

std::shared_ptr<Label> Label::create(const Rect& frame) { return std::make_shared<Label>(frame); }

// The isNull comparison tells a null text from an empty one, so setting an empty text over a null
// one still counts as a change.
void Label::setText(const QString& text)
{
    // Cells set their texts again on every reload: the same text keeps what was laid out.
    if (text == m_text && (text.isNull() == m_text.isNull()))
        return;
    m_text = text;
    textLayoutChanged();
}

void Label::setFont(const Font& font)
{
    // An equal font keeps the cached lines.
    if (font == m_font)
        return;
    m_font = font;
    textLayoutChanged();
}

void Label::setTextColor(const Color& color)
{
    // Colour is applied as the pen in draw(), not baked into the shaped lines, so the layout cache
    // survives.
    m_textColor = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    // Negative counts become 0, which means as many lines as the height holds.
    m_numberOfLines = std::max(0, lines);
    textLayoutChanged();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    m_lineBreakMode = mode;
    textLayoutChanged();
}

void Label::setEnabled(bool enabled)
{
    m_enabled = enabled;
    setNeedsDisplay();
}

void Label::textLayoutChanged()
{
    // With the cache empty, the next drawn() lays the text out again.
    m_drawn.reset();
    setNeedsDisplay();
}

const Label::Drawn& Label::drawn() const
{
    const Size size = bounds().size;
    // The cache is also keyed by size, so a resize re-wraps the text even when no setter was
    // called.
    if (m_drawn && m_drawn->size == size)
        return *m_drawn;
    const QFont font = m_font.toQFont();
    // The QFont, its metrics and the line height are kept with the lines, so draw() does not
    // convert the Font again.
    m_drawn.emplace(Drawn{size, font, QFontMetricsF(font), m_font.lineHeight(), {}, {}});
    if (!m_text.isEmpty()) {
        int maxLines = m_numberOfLines;
        // With 0 lines, the count comes from the height. A 50-point-high label with 20-point lines
        // gives int(2.5) = 2 lines, and a label shorter than one line still gets 1.
        if (maxLines == 0)
            maxLines = std::max(1, int(size.height / m_drawn->lineHeight));
        m_drawn->lines = layoutLines(m_drawn->metrics, font, size.width, maxLines);
        for (const QString& line : std::as_const(m_drawn->lines)) {
            m_drawn->advances.append(m_drawn->metrics.horizontalAdvance(line));
            // Shaped once here, not again on every frame the label is painted in.
            QStaticText shaped(line);
            shaped.setTextFormat(Qt::PlainText);
            shaped.prepare(QTransform(), font);
            m_drawn->shaped.append(shaped);
        }
    }
    return *m_drawn;
}

// One-line labels flatten newlines and elide the whole text to the width. Otherwise QTextLayout
// wraps the text, and maxLines (0 for no limit) caps the result.
QStringList Label::layoutLines(const QFontMetricsF& metrics, const QFont& font, double width, int maxLines) const
{
    const Qt::TextElideMode elide = elideMode(m_lineBreakMode);
    if (m_numberOfLines == 1) {
        // "a\nb" becomes "a b" on one line.
        const QString line = QString(m_text).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return {elide == Qt::ElideNone ? line : metrics.elidedText(line, elide, width)};
    }
    // Wrap each paragraph; the last line that is kept takes the rest of the text, truncated.
    QStringList lines;
    QList<int> starts;
    QString flat = m_text;
    // Line separators force a break inside the single QTextLayout, so each paragraph wraps on its
    // own.
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(m_lineBreakMode == LineBreakMode::ByCharWrapping ? QTextOption::WrapAnywhere
                                                                        : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // Each line gets the full width. Its start offset is kept so that truncation can take the
    // remaining text from that point on.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.append(line.textStart());
        // The separator that ended the line is not part of the displayed string.
        lines.append(flat.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator));
    }
    layout.endLayout();
    if (maxLines > 0 && lines.size() > maxLines) {
        lines = lines.mid(0, maxLines);
        const QString rest = flat.mid(starts[maxLines - 1]).replace(QChar::LineSeparator, QLatin1Char(' '));
        lines.last() = elide == Qt::ElideNone ? lines.last() : metrics.elidedText(rest, elide, width);
    }
    return lines;
}

// Builds the cache when needed, so the result matches the current bounds.
QStringList Label::displayedLines() const { return drawn().lines; }

Size Label::sizeThatFits(const Size& size) const
{
    // A null or empty text measures zero.
    if (m_text.isEmpty())
        return {0, 0};
    const QFont font = m_font.toQFont();
    const QFontMetricsF metrics(font);
    const double lineHeight = m_font.lineHeight();
    if (m_numberOfLines == 1) {
        const QString line = QString(m_text).replace(QLatin1Char('\n'), QLatin1Char(' '));
        // A single line reports its full, unelided width, rounded up.
        return {std::ceil(metrics.horizontalAdvance(line)), lineHeight};
    }
    // A width of zero or less means no limit. The huge width lets only newlines break lines.
    const double width = size.width > 0 ? size.width : std::numeric_limits<double>::max() / 4;
    // A line count of 0 gives no cap here, unlike drawn(), which caps by the bounds height.
    const QStringList lines = layoutLines(metrics, font, width, m_numberOfLines);
    double widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return {std::ceil(widest), lineHeight * lines.size()};
}

void Label::draw(QPainter& painter, const Rect& rect)
{
    const Drawn& d = drawn();
    const QStringList& lines = d.lines;
    if (lines.isEmpty())
        return;
    const double lineHeight = d.lineHeight;
    // Lines are centred vertically. For one 20-point line in a 44-point rect, y = rect.y() + 12.
    double y = rect.y() + (rect.height() - lineHeight * lines.size()) / 2;
    painter.setFont(d.font);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor color = m_textColor.toQColor();
    // A disabled label draws at 44% of its colour's alpha.
    if (!m_enabled)
        color.setAlphaF(color.alphaF() * 0.44f);
    painter.setPen(color);
    // Elided lines already fit the width. Without elision, wider lines are clipped to the rect.
    if (m_lineBreakMode == LineBreakMode::ByClipping || elideMode(m_lineBreakMode) == Qt::ElideNone)
        painter.setClipRect(rect.toQRectF(), Qt::IntersectClip);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double advance = d.advances.at(i);
        double x = rect.x();
        // Natural and Left both start at the left edge. Centred, a 60-point line in a 100-point
        // rect starts 20 points in.
        if (m_alignment == TextAlignment::Center)
            x += (rect.width() - advance) / 2;
        else if (m_alignment == TextAlignment::Right)
            x += rect.width() - advance;
        painter.drawStaticText(QPointF(x, y), d.shaped.at(i));
        y += lineHeight;
    }
}

} // namespace ui
