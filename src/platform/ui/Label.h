#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/TextAttributes.h"
#include "platform/ui/View.h"

#include <QFontMetricsF>
#include <QStaticText>
#include <QString>
#include <QStringList>

#include <optional>

namespace ui {

// Read-only text: one line by default, or `numberOfLines` lines (0 for as many as fit),
// centred vertically in the bounds and truncated as its line break mode says.
class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);
    static std::shared_ptr<Label> create(const Rect& frame = {});

    QString text() const { return m_text; }
    void setText(const QString& text);
    Font font() const { return m_font; }
    void setFont(const Font& font);
    Color textColor() const { return m_textColor; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // The lines as drawn in the current bounds (after wrapping and truncation).
    QStringList displayedLines() const;

    Size sizeThatFits(const Size& size) const override;
    void draw(QPainter& painter, const Rect& rect) override;

private:
    // What drawing needs, kept until the text, the font, the wrapping or the size changes.
    struct Drawn {
        Size size;
        QFont font;
        QFontMetricsF metrics;
        double lineHeight = 0;
        QStringList lines;
        QList<double> advances;
        QList<QStaticText> shaped;
    };
    const Drawn& drawn() const;
    void textLayoutChanged();
    QStringList layoutLines(const QFontMetricsF& metrics, const QFont& font, double width, int maxLines) const;

    QString m_text;
    Font m_font = Font::systemFontOfSize(17);
    Color m_textColor = Color::black();
    TextAlignment m_alignment = TextAlignment::Natural;
    int m_numberOfLines = 1;
    LineBreakMode m_lineBreakMode = LineBreakMode::ByTruncatingTail;
    bool m_enabled = true;
    mutable std::optional<Drawn> m_drawn;
};

} // namespace ui
